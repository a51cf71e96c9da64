#pragma once
// The heating curve: target temperature as a function of the outdoor
// temperature, one series for day and one for night operation, held between a
// lower and an upper limit.
//
// Usage
// -----
//   HeatingCurveInput in{slope, day_corr, night_corr, lower, upper}; // raw registers
//   HeatingCurve c = compute_heating_curve(in);   // pure, no I/O
//   // c.labels: 12 texts "20" .. "-24"; c.day / c.night: up to 12 points
//   // (fewer when the slope product leaves 16 bits, see c.overflow_row);
//   // c.axis_min / c.axis_max: the fixed value axis.
//
//   auto* view = new HeatingCurveView(parent);    // a QChartView, objectName "MSChart1"
//   view->draw(in);   // computes, writes the program-log line on an overflow
//                     // (once per input: drawing the same input again logs
//                     // nothing), shows
//   view->show_curve(c); // shows an already computed curve, no log line
//
// The window that owns the view calls draw() right after it has put the record
// into its fields; every draw replaces what the view showed before.

#include <QChartView>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

class QBarCategoryAxis;
class QLineSeries;
class QValueAxis;

struct HeatingCurveInput {
    qint16 slope = 0;            // KP1, tenths of a degree per degree outdoors
    qint16 day_correction = 0;   // KG, °C
    qint16 night_correction = 0; // KN, °C
    qint16 lower_limit = 0;      // °C
    qint16 upper_limit = 0;      // °C

    bool operator==(const HeatingCurveInput&) const = default;
};

struct HeatingCurvePoint {
    double value = 0.0;
    QString text;          // a limit as its integer text, otherwise the decimal text
    bool clamped = false;  // true when the point is a limit
};

struct HeatingCurve {
    static constexpr int kRows = 12;
    std::array<int, kRows> outdoor{};  // 20, 16, ..., -24
    QStringList labels;                // the outdoor temperatures as integer text
    std::vector<HeatingCurvePoint> day;
    std::vector<HeatingCurvePoint> night;
    int axis_min = 0;                  // never above axis_max
    int axis_max = 0;
    // The first row (0-based) whose slope product left 16 bits; the series
    // end before it. Empty when the whole curve was computed.
    std::optional<int> overflow_row;
    // The program-log line of an overflow, empty without one.
    QString log_line() const;
};

// The outdoor temperature of row r (0-based): 20 - 4r.
constexpr int heating_curve_outdoor(int row) { return 20 - 4 * row; }

HeatingCurve compute_heating_curve(const HeatingCurveInput& in);

// The chart of a heating curve: two line series ("Giorno", "Notte") over 12
// labelled categories and a value axis with fixed bounds.
class HeatingCurveView : public QChartView {
public:
    explicit HeatingCurveView(QWidget* parent = nullptr);

    // Computes the curve, logs an overflow of an input other than the one
    // drawn last, and shows what was computed.
    void draw(const HeatingCurveInput& in);
    void show_curve(const HeatingCurve& curve);

    QLineSeries* day_series() const { return day_; }
    QLineSeries* night_series() const { return night_; }
    QBarCategoryAxis* category_axis() const { return categories_; }
    QValueAxis* value_axis() const { return values_; }

private:
    QLineSeries* day_ = nullptr;
    QLineSeries* night_ = nullptr;
    QBarCategoryAxis* categories_ = nullptr;
    QValueAxis* values_ = nullptr;
    std::optional<HeatingCurveInput> drawn_;
};
