// The heating curve: the computed points, limits, axis and overflow, and the
// chart that shows them.

#include "datawindow/heatingcurve.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <QBarCategoryAxis>
#include <QChart>
#include <QLineSeries>
#include <QValueAxis>

namespace {

// Checks the heating curve first as plain numbers from compute_heating_curve(), then as Qt Charts
// content after HeatingCurveView::draw(). The expected strings fix the formula for the row
// labelled T: day is 20 + second input + first input * (20 - T) / 10, night takes the third input
// in place of the second, and both are held to the fourth and fifth inputs as lower and upper
// limit. texts(), split() and ys() turn results into lists, so that one comparison covers a whole
// series. When a product leaves 16 bits, both series stop early while the labels stay complete,
// and the view logs a line.
QStringList texts(const std::vector<HeatingCurvePoint>& points)
{
    QStringList out;
    for (const HeatingCurvePoint& p : points)
        out << p.text;
    return out;
}

// Expected lists are written with single blanks between the entries; a doubled blank would add an
// empty entry and fail the comparison.
QStringList split(const char* s) { return QString::fromLatin1(s).split(QLatin1Char(' ')); }

TEST(HeatingCurve, WorkedExample)
{
    // At T = 12 the slope adds 13 * 8 / 10 = 10.4, so day is 20 + 2 + 10.4 = 32.4 and night is 20
    // - 3 + 10.4 = 27.4. The night correction replaces the day one and is not added to it.
    const HeatingCurve c = compute_heating_curve({13, 2, -3, 25, 60});
    EXPECT_EQ(c.labels, split("20 16 12 8 4 0 -4 -8 -12 -16 -20 -24"));
    EXPECT_EQ(texts(c.day), split("25 27.2 32.4 37.6 42.8 48 53.2 58.4 60 60 60 60"));
    EXPECT_EQ(texts(c.night), split("25 25 27.4 32.6 37.8 43 48.2 53.4 58.6 60 60 60"));
    EXPECT_DOUBLE_EQ(c.day[1].value, 27.2);
    // The axis runs 5 past each limit: 25 - 5 and 60 + 5.
    EXPECT_EQ(c.axis_min, 20);
    EXPECT_EQ(c.axis_max, 65);
    EXPECT_FALSE(c.overflow_row.has_value());
    EXPECT_TRUE(c.log_line().isEmpty());
}

struct CurveCase {
    // Becomes the suffix of the test's name, so gtest needs it to be unique and free of blanks and
    // punctuation.
    const char* name;
    HeatingCurveInput in;
    const char* day;
    const char* night;
    int axis_min;
    int axis_max;
};

class HeatingCurveCases : public ::testing::TestWithParam<CurveCase> {};

TEST_P(HeatingCurveCases, PointsAndAxis)
{
    const CurveCase& k = GetParam();
    const HeatingCurve c = compute_heating_curve(k.in);
    EXPECT_EQ(texts(c.day), split(k.day));
    EXPECT_EQ(texts(c.night), split(k.night));
    EXPECT_EQ(c.axis_min, k.axis_min);
    EXPECT_EQ(c.axis_max, k.axis_max);
    EXPECT_FALSE(c.overflow_row.has_value());
}

// LowerAboveUpper: day at T = 20 is 22, short of 25, so it becomes 60; at T = 16 it is 27.2, past
// 25, so it becomes 25. Its axis ends, 60 - 5 and 25 + 5, are put in ascending order.
// NegativeTenths guards the sign between -1 and 0: night at T = 16 is 20 - 20 - 0.4 = -0.4. The
// -32000 inputs go through the same arithmetic, so a night of 20 - 32000 ends at the lower limit.
INSTANTIATE_TEST_SUITE_P(
    Edges, HeatingCurveCases,
    ::testing::Values(
        // Raw values 22 and 28 meet the limits exactly.
        CurveCase{"EqualToLimits", {5, 2, 8, 22, 28},
                  "22 24 26 28 28 28 28 28 28 28 28 28", "28 28 28 28 28 28 28 28 28 28 28 28", 17, 33},
        // Lower above upper: reaching the upper limit gives it, anything else the lower.
        CurveCase{"LowerAboveUpper", {13, 2, -3, 60, 25},
                  "60 25 25 25 25 25 25 25 25 25 25 25", "60 60 25 25 25 25 25 25 25 25 25 25", 30, 55},
        CurveCase{"FlatSlope", {0, 3, -1, 0, 100},
                  "23 23 23 23 23 23 23 23 23 23 23 23", "19 19 19 19 19 19 19 19 19 19 19 19", -5, 105},
        CurveCase{"NegativeSlope", {-5, 0, -10, -20, 100},
                  "20 18 16 14 12 10 8 6 4 2 0 -2", "10 8 6 4 2 0 -2 -4 -6 -8 -10 -12", -25, 105},
        CurveCase{"NegativeTenths", {-1, 0, -20, -20, 100},
                  "20 19.6 19.2 18.8 18.4 18 17.6 17.2 16.8 16.4 16 15.6",
                  "0 -0.4 -0.8 -1.2 -1.6 -2 -2.4 -2.8 -3.2 -3.6 -4 -4.4", -25, 105},
        CurveCase{"NoDataNightCorrection", {13, 2, -32000, 25, 60},
                  "25 27.2 32.4 37.6 42.8 48 53.2 58.4 60 60 60 60", "25 25 25 25 25 25 25 25 25 25 25 25", 20, 65},
        CurveCase{"NoDataLowerLimit", {10, 0, 0, -32000, 30},
                  "20 24 28 30 30 30 30 30 30 30 30 30", "20 24 28 30 30 30 30 30 30 30 30 30", -32005, 35},
        // The largest slope whose product stays within 16 bits at T = -24.
        CurveCase{"LargestSlope", {744, 0, 0, -32000, 32000},
                  "20 317.6 615.2 912.8 1210.4 1508 1805.6 2103.2 2400.8 2698.4 2996 3293.6",
                  "20 317.6 615.2 912.8 1210.4 1508 1805.6 2103.2 2400.8 2698.4 2996 3293.6", -32005, 32005}),
    [](const ::testing::TestParamInfo<CurveCase>& p) { return std::string(p.param.name); });

TEST(HeatingCurve, ClampedPointsAreMarked)
{
    const HeatingCurve c = compute_heating_curve({5, 2, 8, 22, 28});
    // A point that merely equals a limit counts as clamped: day[0] is 22, and day[3] is 20 + 2 + 5
    // * 12 / 10 = 28.
    EXPECT_TRUE(c.day[0].clamped);
    EXPECT_FALSE(c.day[1].clamped);
    EXPECT_TRUE(c.day[3].clamped);
}

struct OverflowCase {
    qint16 slope;
    // Index of the first row whose product overflows, which is also the number of points kept
    // before it.
    int row;
};

class HeatingCurveOverflow : public ::testing::TestWithParam<OverflowCase> {};

TEST_P(HeatingCurveOverflow, SeriesEndAtTheRow)
{
    const HeatingCurve c = compute_heating_curve({GetParam().slope, 0, 0, 20, 80});
    // Stops the test here on failure, because the next line dereferences the optional.
    ASSERT_TRUE(c.overflow_row.has_value());
    EXPECT_EQ(*c.overflow_row, GetParam().row);
    // For slope 745 the last row needs 745 * 44 = 32780, above 32767, so rows 0 to 10 remain,
    // which is 11 points.
    EXPECT_EQ(int(c.day.size()), GetParam().row);
    EXPECT_EQ(int(c.night.size()), GetParam().row);
    EXPECT_EQ(c.labels.size(), HeatingCurve::kRows);
    EXPECT_EQ(c.log_line(), QStringLiteral("Aggiorna_grafico() 6 Overflow"));
}

// 1000 overflows at T = -16; -1024 reaches -32768 at T = -12, which still fits;
// -32000 overflows on the first product that is not 0.
INSTANTIATE_TEST_SUITE_P(Slopes, HeatingCurveOverflow,
                         ::testing::Values(OverflowCase{1000, 9}, OverflowCase{-1024, 9}, OverflowCase{745, 11},
                                           OverflowCase{-32000, 1}));

class HeatingCurveViewTest : public ServicesFixture {};

QList<double> ys(QLineSeries* s)
{
    QList<double> out;
    for (const QPointF& p : s->points())
        out << p.y();
    return out;
}

TEST_F(HeatingCurveViewTest, ShowsTwelveCategoriesTwoSeriesAndTheRange)
{
    HeatingCurveView view;
    view.draw({13, 2, -3, 25, 60});
    EXPECT_EQ(view.chart()->series().size(), 2);
    EXPECT_EQ(view.category_axis()->categories(), split("20 16 12 8 4 0 -4 -8 -12 -16 -20 -24"));
    EXPECT_DOUBLE_EQ(view.value_axis()->min(), 20.0);
    EXPECT_DOUBLE_EQ(view.value_axis()->max(), 65.0);
    // List equality has no tolerance, so each plotted value must be the very double that its
    // literal gives.
    EXPECT_EQ(ys(view.day_series()),
              (QList<double>{25, 27.2, 32.4, 37.6, 42.8, 48, 53.2, 58.4, 60, 60, 60, 60}));
    EXPECT_EQ(view.night_series()->count(), 12);
    EXPECT_DOUBLE_EQ(view.night_series()->at(2).y(), 27.4);
    // x is the row's index, which puts each point on the category at the same position.
    EXPECT_DOUBLE_EQ(view.night_series()->at(2).x(), 2.0);
    EXPECT_TRUE(log_texts().isEmpty());
}

TEST_F(HeatingCurveViewTest, RedrawDoesNotDependOnThePreviousCurve)
{
    HeatingCurveView view;
    // Leaves nine points behind, so a draw that kept or extended the old series would miss the
    // count of 12 below.
    view.draw({1000, 0, 0, 20, 80});
    view.draw({13, 2, -3, 60, 25});
    EXPECT_EQ(view.day_series()->count(), 12);
    EXPECT_DOUBLE_EQ(view.value_axis()->min(), 30.0);
    EXPECT_DOUBLE_EQ(view.value_axis()->max(), 55.0);
    const QList<double> first = ys(view.day_series());
    view.draw({13, 2, -3, 60, 25});
    EXPECT_EQ(ys(view.day_series()), first);
}

TEST_F(HeatingCurveViewTest, OverflowLogsOnceAndDrawsThePartialSeries)
{
    HeatingCurveView view;
    view.draw({1000, 0, 0, 20, 80});
    EXPECT_EQ(log_texts(), QStringList{QStringLiteral("Aggiorna_grafico() 6 Overflow")});
    EXPECT_EQ(view.day_series()->count(), 9);
    EXPECT_EQ(view.night_series()->count(), 9);
    EXPECT_EQ(view.category_axis()->count(), 12);
}

TEST_F(HeatingCurveViewTest, OverflowLoggedOncePerChangeOfInput)
{
    // A window redraws its curve on every tick; the log follows the input.
    const HeatingCurveInput steep{1000, 0, 0, 20, 80};
    const HeatingCurveInput steeper{1200, 0, 0, 20, 80};
    const HeatingCurveInput gentle{13, 2, -3, 25, 60};
    const struct {
        HeatingCurveInput in;
        // Total of log lines after this draw. Steep adds a third line when it returns after
        // gentle: the preceding input decides, not whether the same input was logged at some
        // earlier time.
        int lines;
    } draws[] = {{steep, 1}, {steep, 1}, {steep, 1}, {steeper, 2}, {steeper, 2},
                 {gentle, 2}, {gentle, 2}, {steep, 3}, {steep, 3}};
    HeatingCurveView view;
    for (const auto& d : draws) {
        view.draw(d.in);
        EXPECT_EQ(log_texts().size(), d.lines) << "slope " << d.in.slope;
    }
}

TEST_F(HeatingCurveViewTest, AxisTicksAreRoundAndAFlatAxisIsWidened)
{
    HeatingCurveView view;
    view.draw({10, 0, 0, -32000, 32000});
    EXPECT_DOUBLE_EQ(view.value_axis()->min(), -32005.0);
    // The axis spans 64010, a little over six steps of 10000; the span of 45 below gets steps of
    // 10.
    EXPECT_DOUBLE_EQ(view.value_axis()->tickInterval(), 10000.0);
    view.draw({13, 2, -3, 25, 60});
    EXPECT_DOUBLE_EQ(view.value_axis()->tickInterval(), 10.0);
    // Lower limit = upper limit + 10: both axis ends are 45.
    view.draw({13, 2, -3, 50, 40});
    // Equal ends would leave an axis without length, so it is widened by 1 on each side of 45.
    EXPECT_DOUBLE_EQ(view.value_axis()->min(), 44.0);
    EXPECT_DOUBLE_EQ(view.value_axis()->max(), 46.0);
}

} // namespace
