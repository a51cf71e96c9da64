/*
 * Shows the stored log of the connected controller as line charts and keeps asking for fresh data
 * while the window exists. Check boxes, scroll bar, slider and the download timer all lead to
 * SQL_log_dati, which reads the range, rebuilds the series, then has the dates loaded and the time
 * axis labelled. Row lists kept from the last draw let a click on a line find its sample. The
 * timer and the data-log reader share one cell of richieste_query: the constructor raises it, the
 * timer steps it on and the destructor clears it. One label over the chart serves for waiting,
 * empty and export messages.
 */
#include "monitor/chartswindow.h"

#include "core/programsettings.h"
#include "coreui/languageui.h"
#include "core/programlog.h"
#include "core/services.h"
#include "core/wait.h"
#include "datawindow/twips.h"
#include "datawindow/windowtexts.h"
#include "link/identity.h"
#include "link/richieste.h"
#include "link/tcplink.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QSqlRecord>
#include <QValueAxis>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// The check box texts come from the series table, so a new series brings its own caption key and
// default. The control names used here must match the object names set in the constructor.
std::vector<WindowText> chart_texts()
{
    std::vector<WindowText> texts = {
        {"FORM", "form_caption", "Grafici", on_window(), TextPath::Unicode},
        {"FORM", "Frame", "Grafici", on_control("Frame"), TextPath::Unicode},
        {"FORM", "Export_grafico", "Export grafico CSV", on_control("Export_grafico"), TextPath::Unicode},
    };
    for (int i = 0; i < kChartBoxes; ++i) {
        const ChartSeries& s = chart_series()[static_cast<size_t>(i)];
        texts.push_back({"OPZIONI", s.key, s.caption, on_element("Graph_check", i), TextPath::Unicode});
    }
    return texts;
}

} // namespace

// The widgets belong to their Qt parents. The two axes start without one and pass to the chart
// with addAxis, so nothing here is deleted by hand.
ChartsWindow::ChartsWindow(QWidget* parent)
    : QWidget(parent),
      frame_(new QGroupBox(QStringLiteral("Grafici"), this)),
      scroll_(new QScrollBar(Qt::Horizontal, frame_)),
      slider_(new QSlider(Qt::Horizontal, frame_)),
      view_(new QChartView(frame_)),
      message_(new QLabel(frame_)),
      export_(new QPushButton(QStringLiteral("Export grafico CSV"), frame_)),
      x_axis_(new QCategoryAxis),
      y_axis_(new QValueAxis)
{
    setObjectName(kChartsWindow);
    setWindowTitle(QStringLiteral("Grafici"));
    frame_->setObjectName(QStringLiteral("Frame"));
    scroll_->setObjectName(QStringLiteral("HScroll1"));
    slider_->setObjectName(QStringLiteral("Slider1"));
    view_->setObjectName(QStringLiteral("MSChart1"));
    message_->setObjectName(QStringLiteral("download_data"));
    export_->setObjectName(QStringLiteral("Export_grafico"));
    timer_graphics_.setObjectName(QStringLiteral("Timer_graphics"));
    timer_msg_.setObjectName(QStringLiteral("Timer_msg"));
    for (int i = 0; i < kChartBoxes; ++i) {
        auto* b = new QCheckBox(QString::fromUtf8(chart_series()[static_cast<size_t>(i)].caption), frame_);
        b->setObjectName(QStringLiteral("Graph_check_%1").arg(i));
        // Ticked before the signal is connected: toggled would otherwise call SQL_log_dati while
        // later entries of boxes_ are still null.
        b->setChecked(true);
        // Five boxes to a row, in twips: box 7 is in column 2 of the second row, at 300 + 2 * 2400
        // = 5100 and 200 + 280 = 480.
        set_twips_geometry(b, {300 + (i % 5) * 2400, 200 + (i / 5) * 280, 2300, 270});
        connect(b, &QCheckBox::toggled, this, [this] { SQL_log_dati(); });
        boxes_[static_cast<size_t>(i)] = b;
    }
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    QFont big = message_->font();
    big.setPointSizeF(15.75);
    message_->setFont(big);
    set_twips_geometry(export_, {300, 0, 2400, 400});
    {
        // Set up without firing the change events.
        const QSignalBlocker b1(scroll_);
        const QSignalBlocker b2(slider_);
        scroll_->setRange(0, 120);
        // With the slider at 128, the first draw reads idx 1 to 129.
        scroll_->setValue(1);
        slider_->setMaximum(128);
        slider_->setValue(slider_->maximum());
    }
    set_twips_geometry(slider_, {0, 0, 3000, 400});
    view_->chart()->legend()->setVisible(false);
    // One time axis and one value axis for the window's life; redraws reuse them.
    x_axis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    x_axis_->setLabelsAngle(0);
    view_->chart()->addAxis(x_axis_, Qt::AlignBottom);
    view_->chart()->addAxis(y_axis_, Qt::AlignLeft);
    // A new plot width changes how many labels fit. Before the first draw there are no dates to
    // measure or place, so the call is skipped.
    connect(view_->chart(), &QChart::plotAreaChanged, this, [this](const QRectF& plot) {
        if (!dates_.isEmpty())
            fit_time_axis(plot.width());
    });
    connect(scroll_, &QScrollBar::valueChanged, this, [this] { SQL_log_dati(); });
    connect(slider_, &QSlider::valueChanged, this, [this] { SQL_log_dati(); });
    connect(export_, &QPushButton::clicked, this, &ChartsWindow::export_clicked);
    connect(&timer_graphics_, &QTimer::timeout, this, &ChartsWindow::Timer_graphics_Timer);
    connect(&timer_msg_, &QTimer::timeout, this, &ChartsWindow::Timer_msg_Timer);
    timer_msg_.setInterval(3000);
    resize(twips_to_px(15000), twips_to_px(9000));

    // Opening.
    set_objet_on_form(this, program_settings.font_text_combo, program_settings.font_text_label,
                      program_settings.font_button_tabs);
    set_language();
    redraw_form();
    view_->hide();
    show_message(QStringLiteral("Loading data...."));
    // Raises the request before the timer starts. Ticks then do nothing until the cell becomes 2,
    // and the first redraw from the timer follows.
    richieste_query[kGraphicsRow][kDataLogColumn] = 1;
    timer_graphics_.start(2000);
    message_->raise();
    // From here on the data-log reader can reach the check boxes through the GraphCheckBoxes
    // interface.
    Graph_check = this;
}

ChartsWindow::~ChartsWindow()
{
    // Only this window's own registration is withdrawn; a pointer set since by another window
    // stays.
    if (Graph_check == this)
        Graph_check = nullptr;
    richieste_query[kGraphicsRow][kDataLogColumn] = 0;
}

QChart* ChartsWindow::chart() const
{
    return view_->chart();
}

// The frame is placed first because scroll bar, slider and export button take their positions from
// its size. Chart and message get the same rectangle, so the message covers the chart when raised.
// A minimized window has no useful size and is left alone.
void ChartsWindow::redraw_form()
{
    if (isMinimized())
        return;
    const int w = px_to_twips(width());
    const int h = px_to_twips(height());
    set_twips_geometry(frame_, {0, 100, w - 200, h - 600});
    set_twips_geometry(view_, {300, 800, w - 700, h - 1500 - 300});
    set_twips_geometry(message_, {300, 800, w - 700, h - 1800});
    const TwipsRect f = twips_geometry(frame_);
    const int bar = px_to_twips(scroll_->sizeHint().height());
    set_twips_geometry(scroll_, {100, f.height - bar - 60, f.width - 200, bar});
    const TwipsRect s = twips_geometry(slider_);
    set_twips_geometry(slider_, {f.width - s.width - 150, f.height - 2 * bar - 400, s.width, s.height});
    set_twips_geometry(export_, {300, f.height - 2 * bar - 400, 2400, 400});
}

void ChartsWindow::set_language()
{
    static const std::vector<WindowText> texts = chart_texts();
    set_window_language(this, {"graphics", false, texts});
}

void ChartsWindow::show_message(const QString& text)
{
    message_->setText(text);
    message_->show();
    message_->raise();
}

// Redraws from the database in full, with no reuse of earlier rows. With no column ticked or no
// record found, the chart is hidden behind a message; on a query error the last drawn chart stays
// as it is.
void ChartsWindow::SQL_log_dati()
{
    std::array<bool, kChartBoxes> ticked{};
    for (int i = 0; i < kChartBoxes; ++i)
        ticked[static_cast<size_t>(i)] = boxes_[static_cast<size_t>(i)]->isChecked();
    const QStringList columns = chart_columns(ticked);
    QChart* c = view_->chart();
    if (columns.isEmpty()) {
        show_message(QStringLiteral("No data"));
        view_->hide();
        return;
    }
    const LocalDb::Result rows = read_chart_range(scheda_connessa.serial, columns, scroll_->value(), slider_->value());
    if (!rows) {
        const QString text = QStringLiteral("SQL_log_dati() ") + rows.error_number + u' ' + rows.error_text;
        write_log_program(text);
        notifier().message(text);
        return;
    }
    if (rows.rows.isEmpty()) {
        show_message(chart_empty_message(richieste_query[kGraphicsRow][kDataLogColumn]));
        view_->hide();
        return;
    }
    message_->hide();
    // The series are replaced (the chart deletes the old ones); the two axes stay.
    c->removeAllSeries();
    values_.clear();
    row_values_.clear();
    // Kept for point_message, since the boxes may have changed by the time a click is answered.
    columns_ = columns;
    // Empty until a first value is drawn, so the value axis is not pulled towards 0 by a starting
    // value.
    std::optional<double> low;
    std::optional<double> high;
    for (int s = 0; s < columns.size(); ++s) {
        // A value that stands for a controller error is no measure: its line
        // breaks there, one line piece per run of values, all of one look
        // and named once in the legend.
        QList<double> drawn;
        // One entry per record, gaps included, so the x of a point indexes it directly. Values 20,
        // error, 25 give drawn 20, 25 and by_row 20, NaN, 25, with one piece at x 0 and another at
        // x 2.
        QList<double> by_row;
        QLineSeries* piece = nullptr;
        QLineSeries* named = nullptr;
        // Adds a line piece for the current series. The first piece stays the named one; later
        // ones copy its pen and hide their legend entry. The piece must be in the chart before
        // axes can be attached and before it has legend markers to hide.
        const auto start_piece = [&] {
            piece = new QLineSeries;
            piece->setName(columns[s]);
            connect(piece, &QLineSeries::clicked, this, [this, s](const QPointF& p) {
                // The box comes after the chart has handled its click, from the
                // event loop: neither the chart's code nor a wait of the link is
                // under it while it waits.
                after_waits(this, [this, s, row = std::lround(p.x())] { point_message(s, static_cast<int>(row)); });
            });
            c->addSeries(piece);
            piece->attachAxis(x_axis_);
            piece->attachAxis(y_axis_);
            if (named == nullptr) {
                named = piece;
                return;
            }
            piece->setPen(named->pen());
            for (QLegendMarker* marker : c->legend()->markers(piece))
                marker->setVisible(false);
        };
        // Started before any value is seen, so a series made up of errors alone still has its
        // legend entry.
        start_piece();
        for (int r = 0; r < rows.rows.size(); ++r) {
            const QVariant stored = rows.rows[r].value(s);
            if (chart_error_value(stored)) {
                by_row.append(std::numeric_limits<double>::quiet_NaN());
                // An empty piece is kept: errors at the start of the range leave the first, named
                // piece waiting for the first value.
                if (piece != nullptr && piece->count() > 0)
                    piece = nullptr; // the next value starts a piece of its own
                continue;
            }
            const double v = stored.toDouble();
            drawn.append(v);
            by_row.append(v);
            if (piece == nullptr)
                start_piece();
            piece->append(r, v);
            low = std::min(low.value_or(v), v);
            high = std::max(high.value_or(v), v);
        }
        values_.append(drawn);
        row_values_.append(by_row);
    }
    // Nothing but gaps: the axis then runs from 0 to 1.
    if (!low)
        low = high = 0.0;
    // A flat line would give an axis without height, so a constant 60 is shown from 60 to 61.
    y_axis_->setRange(*low, *high > *low ? *high : *low + 1);
    // Fills dates_, which fit_time_axis reads, so it has to come first.
    datetime_onX();
    // The axis counts rows from 0. A single record would give the range 0 to 0, hence at least 1.
    x_axis_->setRange(0, std::max<qsizetype>(rows.rows.size() - 1, 1));
    // The plot area can still have no width before the chart is laid out; the widget's width less
    // a margin stands in for it.
    fit_time_axis(c->plotArea().width() > 0 ? c->plotArea().width() : view_->width() - 100);
    view_->show();
    // Keeps the chart beneath the other controls of the frame.
    view_->lower();
}

void ChartsWindow::fit_time_axis(qreal plot_width)
{
    // As many labels as fit side by side, each in full, horizontal.
    const QFontMetrics metrics(x_axis_->labelsFont());
    // A label takes its text width plus two font heights as a gap: 900 pixels with 100 wide labels
    // and a height of 15 give 900 / 130 = 6 labels. A result of 0 is raised to 1 by
    // chart_axis_rows.
    const int room = static_cast<int>(plot_width) /
                     (metrics.horizontalAdvance(chart_time_label(dates_.value(0))) + 2 * metrics.height());
    QStringList labels;
    QList<int> at;
    for (const int r : chart_axis_rows(dates_, room)) {
        const QString label = chart_time_label(dates_[r]);
        // Category labels must be unique on the axis, and samples within the same minute share a
        // label; the first of them keeps it.
        if (!labels.contains(label)) {
            labels.append(label);
            at.append(r);
        }
    }
    // New labels can change the plot area, whose signal calls this method again. Stopping at equal
    // labels keeps that from repeating.
    if (labels == x_axis_->categoriesLabels())
        return;
    for (const QString& label : x_axis_->categoriesLabels())
        x_axis_->remove(label);
    // Categories must be appended with rising end values, which holds because chart_axis_rows
    // returns rising rows.
    for (qsizetype i = 0; i < labels.size(); ++i)
        x_axis_->append(labels[i], at[i]);
}

QStringList ChartsWindow::datetime_onX()
{
    view_->chart()->legend()->setVisible(true);
    // Cleared before the query, so a failure leaves both lists empty instead of holding dates of
    // an earlier range.
    labels_.clear();
    dates_.clear();
    // Same bounds and order as the value query, so entry r belongs to chart row r.
    const LocalDb::Result dates = read_chart_dates(scheda_connessa.serial, scroll_->value(), slider_->value());
    if (!dates) {
        const QString text = QStringLiteral("datetime_onX() ") + dates.error_number + u' ' + dates.error_text;
        write_log_program(text);
        notifier().message(text);
        return labels_;
    }
    for (const QSqlRecord& r : dates.rows) {
        labels_.append(chart_row_label(r.value(0)));
        dates_.append(r.value(0));
    }
    return labels_;
}

void ChartsWindow::point_message(int series, int point)
{
    // The click is answered later from the event loop, when a redraw may have left fewer series or
    // rows, so both indexes are checked against the current lists. A gap has no value to show.
    if (series < 0 || series >= row_values_.size() || point < 0 || point >= row_values_[series].size() ||
        std::isnan(row_values_[series][point]))
        return;
    notifier().message(QStringLiteral("Data rilevazione:") + chart_sample_time(dates_.value(point)) + u'\n' +
                       columns_.value(series) + QStringLiteral(": ") + QString::number(row_values_[series][point]));
}

void ChartsWindow::export_clicked()
{
    const ChartExportOutcome out = esporta_grafico();
    // The export has already logged and shown its error.
    if (!out.ok)
        return;
    show_message(out.path + QStringLiteral(" OK!"));
    timer_msg_.start();
}

void ChartsWindow::Timer_graphics_Timer()
{
    qint16& cell = richieste_query[kGraphicsRow][kDataLogColumn];
    const std::optional<ChartCycleStep> step = chart_download_cycle(connesso_TCP, cell);
    if (!step)
        return;
    // Stored before the redraw, because SQL_log_dati picks its empty message by this cell: after a
    // finished download it reads 0 and says "No data" instead of "wait....".
    cell = step->cell;
    timer_graphics_.start(step->interval_ms);
    if (step->redraw)
        SQL_log_dati();
}

void ChartsWindow::Timer_msg_Timer()
{
    message_->hide();
    // The timer repeats by default; stopping it here makes each start hide the message once.
    timer_msg_.stop();
}

// Hiding a box leaves its tick, so its column is still read and drawn until uncheck is called.
void ChartsWindow::set_visible(int index, bool visible)
{
    if (index >= 0 && index < kChartBoxes)
        boxes_[static_cast<size_t>(index)]->setVisible(visible);
}

void ChartsWindow::uncheck(int index)
{
    // Clearing a ticked box fires toggled and so redraws the chart at once.
    if (index >= 0 && index < kChartBoxes)
        boxes_[static_cast<size_t>(index)]->setChecked(false);
}

void ChartsWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    redraw_form();
}
