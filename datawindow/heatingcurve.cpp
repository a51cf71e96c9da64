#include "datawindow/heatingcurve.h"

#include "core/programlog.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QLineSeries>
#include <QValueAxis>

#include <cstdlib>
#include <limits>
#include <utility>

namespace {

// A value held in tenths of a degree as text: "27.2", "48", "-0.5".
QString tenths_text(qint64 tenths)
{
    const QString sign = tenths < 0 ? QStringLiteral("-") : QString();
    const qint64 magnitude = std::llabs(tenths);
    QString text = sign + QString::number(magnitude / 10);
    if (magnitude % 10 != 0)
        text += QLatin1Char('.') + QString::number(magnitude % 10);
    return text;
}

// One point: 20 + product / 10 + correction, the upper limit tested first.
// Worked in whole tenths, so a value that meets a limit is exactly that limit.
HeatingCurvePoint curve_point(qint32 product, qint16 correction, const HeatingCurveInput& in)
{
    const qint64 tenths = 200 + qint64{product} + 10 * qint64{correction};
    if (tenths >= 10 * qint64{in.upper_limit})
        return {double(in.upper_limit), QString::number(in.upper_limit), true};
    if (tenths <= 10 * qint64{in.lower_limit})
        return {double(in.lower_limit), QString::number(in.lower_limit), true};
    return {double(tenths) / 10.0, tenths_text(tenths), false};
}

// A round tick step that cuts a span into at most eight parts.
int tick_step(int span)
{
    int step = 1;
    for (int decade = 1; span / step > 8; decade *= 10) {
        for (const int m : {1, 2, 5}) {
            step = m * decade;
            if (span / step <= 8)
                break;
        }
    }
    return step;
}

bool fits_16_bits(qint32 value)
{
    return value >= std::numeric_limits<qint16>::min() && value <= std::numeric_limits<qint16>::max();
}

} // namespace

QString HeatingCurve::log_line() const
{
    if (!overflow_row)
        return {};
    return QStringLiteral("Aggiorna_grafico() 6 Overflow");
}

HeatingCurve compute_heating_curve(const HeatingCurveInput& in)
{
    HeatingCurve curve;
    curve.axis_min = int{in.lower_limit} - 5;
    curve.axis_max = int{in.upper_limit} + 5;
    if (curve.axis_min > curve.axis_max)
        std::swap(curve.axis_min, curve.axis_max);
    for (int row = 0; row < HeatingCurve::kRows; ++row) {
        curve.outdoor[static_cast<size_t>(row)] = heating_curve_outdoor(row);
        curve.labels << QString::number(heating_curve_outdoor(row));
    }
    for (int row = 0; row < HeatingCurve::kRows; ++row) {
        // The slope product is a 16-bit quantity: beyond it the curve is not
        // defined, and the series end at this row.
        const qint32 product = (20 - heating_curve_outdoor(row)) * qint32{in.slope};
        if (!fits_16_bits(product)) {
            curve.overflow_row = row;
            break;
        }
        curve.day.push_back(curve_point(product, in.day_correction, in));
        curve.night.push_back(curve_point(product, in.night_correction, in));
    }
    return curve;
}

HeatingCurveView::HeatingCurveView(QWidget* parent)
    : QChartView(parent)
{
    setObjectName(QStringLiteral("MSChart1"));
    setRenderHint(QPainter::Antialiasing);
    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(2, 2, 2, 2));
    day_ = new QLineSeries(chart);
    day_->setName(QStringLiteral("Giorno"));
    night_ = new QLineSeries(chart);
    night_->setName(QStringLiteral("Notte"));
    chart->addSeries(day_);
    chart->addSeries(night_);
    categories_ = new QBarCategoryAxis(chart);
    values_ = new QValueAxis(chart);
    values_->setLabelFormat(QStringLiteral("%d"));
    values_->setTickInterval(tick_step(10));
    values_->setRange(-5, 5);
    values_->setTickAnchor(0);
    values_->setTickType(QValueAxis::TicksDynamic);
    chart->addAxis(categories_, Qt::AlignBottom);
    chart->addAxis(values_, Qt::AlignLeft);
    for (QLineSeries* series : {day_, night_}) {
        series->attachAxis(categories_);
        series->attachAxis(values_);
    }
    setChart(chart);
    show_curve(compute_heating_curve({}));
    day_->clear();
    night_->clear();
}

void HeatingCurveView::draw(const HeatingCurveInput& in)
{
    const HeatingCurve curve = compute_heating_curve(in);
    if (curve.overflow_row && drawn_ != in)
        write_log_program(curve.log_line());
    drawn_ = in;
    show_curve(curve);
}

void HeatingCurveView::show_curve(const HeatingCurve& curve)
{
    categories_->setCategories(curve.labels);
    // A flat range is drawn one degree wider on each side. The range and the
    // tick step change in the order that never puts more ticks on the axis
    // than either the old or the new pair does.
    const bool flat = curve.axis_min == curve.axis_max;
    const int step = tick_step(curve.axis_max - curve.axis_min);
    const bool wider = step >= values_->tickInterval();
    if (wider)
        values_->setTickInterval(step);
    values_->setRange(curve.axis_min - (flat ? 1 : 0), curve.axis_max + (flat ? 1 : 0));
    if (!wider)
        values_->setTickInterval(step);
    const auto fill = [](QLineSeries* series, const std::vector<HeatingCurvePoint>& points) {
        QList<QPointF> xy;
        for (size_t i = 0; i < points.size(); ++i)
            xy << QPointF(double(i), points[i].value);
        series->replace(xy);
    };
    fill(day_, curve.day);
    fill(night_, curve.night);
}
