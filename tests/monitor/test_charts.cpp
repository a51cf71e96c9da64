// The charts window: its logic on a temporary local database and the window
// offscreen (range, messages, labels, download cycle, export, check boxes).

#include "monitor/charts.h"
#include "monitor/chartswindow.h"

#include "core/ansicodec.h"
#include "core/dateconversion.h"
#include "core/valuedisplay.h"
#include "core/vocabulary.h"
#include "tests/monitor/monitorfixture.h"
#include "tests/monitor/screenshot.h"

#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLegendMarker>
#include <QMap>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QValueAxis>
#include <QXYSeries>

namespace {

// Adds the conversion rows and two insert helpers to the monitor fixture. The tests play the
// link's part by writing the request cell richieste_query[kGraphicsRow][kDataLogColumn] by hand: 1
// is a read asked for, 2 a read answered, 0 no request. They then call the window's timer and
// query methods directly, so no test has to wait for real time to pass.
class ChartsDb : public MonitorDbFixture {
protected:
    void SetUp() override
    {
        MonitorDbFixture::SetUp();
        STR_input_conversion = builtin_rows(QStringLiteral("STR_input_conversion"));
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, so the rows do not carry over into a later test.
        STR_input_conversion.clear();
        MonitorDbFixture::TearDown();
    }
    // Samples idx first..last, one a minute from 14:00 on 5 March 2024.
    static void store_range(const QString& serial, int first, int last)
    {
        // The idx is also stored as the TempFumi value, so values()[0] tells a test exactly which
        // rows were read. The minutes count from first, not from idx 0: with first = 0, idx 5 is
        // 14:05, while with first = 1 it is 14:04.
        for (int idx = first; idx <= last; ++idx) {
            const QDateTime when = QDateTime(QDate(2024, 3, 5), QTime(14, 0)).addSecs(60 * (idx - first));
            store(serial, idx, db_date_text(when), {idx, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        }
    }
    // v must hold ten values in column order, TempFumi first and Press_vapore last; the size is
    // not checked here. The ASSERT_TRUE returns from this helper only: a failed insert marks the
    // test as failed, but the test body goes on.
    static void store(const QString& serial, int idx, const QString& date, const QList<int>& v)
    {
        ASSERT_TRUE(LocalDb::exec(QStringLiteral("INSERT INTO logdati (Qvserial,idx,data,TempFumi,TempFiamma,TempOUT,"
                                                 "TempIN,TExter,Lambda,TSolare,TBoiler,Camera_Pa,Press_vapore) "
                                                 "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                                  {serial, idx, date, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]}));
    }
};

TEST_F(ChartsDb, DownloadCycleByTheCellValue)
{
    // A step holds the next cell value, the next timer interval in milliseconds and whether to
    // draw. An answered read (2) is drawn and followed by a minute at 0; the tick after that asks
    // again with 1 and looks every 2 seconds. A pending read (1) gives no step.
    EXPECT_EQ(chart_download_cycle(true, 2), (ChartCycleStep{0, 60000, true}));
    EXPECT_EQ(chart_download_cycle(true, 0), (ChartCycleStep{1, 2000, false}));
    EXPECT_EQ(chart_download_cycle(true, 1), std::nullopt);
    for (qint16 cell : {0, 1, 2})
        EXPECT_EQ(chart_download_cycle(false, cell), std::nullopt) << cell;

    ChartsWindow w;
    // Opening the window already places the first request, before any tick has run.
    EXPECT_EQ(richieste_query[kGraphicsRow][kDataLogColumn], 1);
    EXPECT_EQ(w.graphics_timer()->interval(), 2000);
    store_range(scheda_connessa.serial, 1, 3);
    richieste_query[kGraphicsRow][kDataLogColumn] = 2;
    w.Timer_graphics_Timer();
    EXPECT_EQ(richieste_query[kGraphicsRow][kDataLogColumn], 0);
    EXPECT_EQ(w.graphics_timer()->interval(), 60000);
    EXPECT_FALSE(w.chart_view()->isHidden());
    w.Timer_graphics_Timer();
    EXPECT_EQ(richieste_query[kGraphicsRow][kDataLogColumn], 1);
    EXPECT_EQ(w.graphics_timer()->interval(), 2000);
    // With the link down, a cell of 0, which the tick would otherwise turn into 1, must stay as it
    // is.
    connesso_TCP = false;
    richieste_query[kGraphicsRow][kDataLogColumn] = 0;
    w.Timer_graphics_Timer();
    EXPECT_EQ(richieste_query[kGraphicsRow][kDataLogColumn], 0);
}

TEST_F(ChartsDb, OpeningShowsIdxOneTo129)
{
    // Rows 0 and 130 to 140 lie outside the expected range, so a bound off by one shows up in
    // front() or back(). The same rows under another serial would double the count if the query
    // did not select by serial.
    store_range(scheda_connessa.serial, 0, 140);
    store_range("#FFFFFFFFFFFF", 0, 140);
    ChartsWindow w;
    EXPECT_EQ(w.message()->text(), "Loading data....");
    EXPECT_TRUE(w.chart_view()->isHidden());
    // The scroll bar gives the first idx and the slider the distance to the last: 1 + 128 = 129,
    // both ends included, so 129 samples are read.
    EXPECT_EQ(w.scroll()->value(), 1);
    EXPECT_EQ(w.slider()->value(), 128);
    w.SQL_log_dati();
    ASSERT_EQ(w.values().size(), kChartBoxes);
    ASSERT_EQ(w.values()[0].size(), 129);
    EXPECT_EQ(w.values()[0].front(), 1);
    EXPECT_EQ(w.values()[0].back(), 129);
    EXPECT_EQ(w.chart()->series().size(), kChartBoxes);
    EXPECT_EQ(w.chart()->series()[2]->name(), "TempOUT");
    EXPECT_TRUE(w.chart()->legend()->isVisible());
    EXPECT_TRUE(w.message()->isHidden());
    w.resize(1000, 600);
    keep_screenshot(&w, QStringLiteral("monitor3-graphics.png"));

    // The point message names when the sample was taken (idx 5: 14:05).
    w.point_message(0, 4);
    // The second argument of point_message() counts from 0 within the range drawn, which starts at
    // idx 1, so 4 means idx 5.
    EXPECT_EQ(notes.messages, QStringList{"Data rilevazione:05/03/24 14:05:00\nTempFumi: 5"});

    // Moving the scroll bar or the slider redraws the range they give.
    w.scroll()->setValue(10);
    ASSERT_EQ(w.values()[0].size(), 129);
    EXPECT_EQ(w.values()[0].front(), 10);
    EXPECT_EQ(w.values()[0].back(), 138);
    // The scroll bar is still at 10, so the range becomes 10 to 10 + 5 = 15, which is six values.
    w.slider()->setValue(5);
    EXPECT_EQ(w.values()[0], (QList<double>{10, 11, 12, 13, 14, 15}));
}

// Catches axes and series that a redraw takes out of the chart without deleting them; with a
// download cycle running they would pile up for as long as the window stays open.
TEST_F(ChartsDb, RedrawsLeaveNothingOfWhatTheyReplace)
{
    store_range(scheda_connessa.serial, 1, 60);
    ChartsWindow w;
    // A QPointer turns null when its object is deleted, so an old entry that is not null still
    // points to a living object.
    QList<QPointer<QObject>> drawn;
    const auto keep_drawn = [&] {
        for (QAbstractAxis* axis : w.chart()->axes())
            drawn.append(axis);
        for (QAbstractSeries* series : w.chart()->series())
            drawn.append(series);
    };
    w.SQL_log_dati();
    keep_drawn();
    // The slider, the scroll bar, an untick and the download cycle all redraw.
    w.slider()->setValue(20);
    keep_drawn();
    w.scroll()->setValue(5);
    keep_drawn();
    w.box(3)->setChecked(false);
    keep_drawn();
    // The cell must be 2 here, because that is the one value whose step draws.
    richieste_query[kGraphicsRow][kDataLogColumn] = 2;
    w.Timer_graphics_Timer();
    // Box 3 is still unticked, hence one series fewer. Two axes are one horizontal and one
    // vertical, with no pair left from an earlier drawing.
    ASSERT_EQ(w.chart()->series().size(), kChartBoxes - 1);
    ASSERT_EQ(w.chart()->axes().size(), 2);
    for (const QPointer<QObject>& p : drawn) {
        if (p.isNull())
            continue; // deleted
        // The casts only give contains() the pointer type of each list. Nothing is called through
        // them, so it does not matter that an object is really an axis or a series and not both.
        const bool in_chart = w.chart()->axes().contains(static_cast<QAbstractAxis*>(p.data())) ||
                              w.chart()->series().contains(static_cast<QAbstractSeries*>(p.data()));
        EXPECT_TRUE(in_chart) << p->metaObject()->className() << " replaced and still alive";
    }
}

TEST_F(ChartsDb, TimeAxisLabelsFitAndNameTheirSample)
{
    // 129 samples a minute apart from 14:00 (idx 1 to 129).
    store_range(scheda_connessa.serial, 1, 140);
    ChartsWindow w;
    // How many labels fit depends on the width of the plot, so the same data is tried at three
    // widths.
    for (const QSize size : {QSize(1000, 600), QSize(640, 480), QSize(1600, 900)}) {
        SCOPED_TRACE(size.width());
        w.resize(size);
        w.show();
        w.SQL_log_dati();
        // The chart lays itself out while events are processed; plotArea() read earlier could
        // still have the size from before the resize.
        QApplication::processEvents();
        const QList<QAbstractAxis*> x = w.chart()->axes(Qt::Horizontal);
        ASSERT_EQ(x.size(), 1);
        auto* axis = qobject_cast<QCategoryAxis*>(x.front());
        ASSERT_NE(axis, nullptr);
        EXPECT_EQ(axis->labelsAngle(), 0);
        const QStringList labels = axis->categoriesLabels();
        ASSERT_GE(labels.size(), 2);
        // Side by side, every label in full within the plot's width.
        const QFontMetrics metrics(axis->labelsFont());
        // The label angle is 0, so the labels lie in one line and the sum of their text widths is
        // the least room they need.
        int widths = 0;
        for (const QString& label : labels)
            widths += metrics.horizontalAdvance(label);
        EXPECT_LE(widths, w.chart()->plotArea().width());
        // Each label is the date and time of the sample it stands at.
        for (const QString& label : labels) {
            // A label's end value is its place on the axis, where row 0 is the first sample;
            // rounding gives the nearest row. Row 10, for example, has to read 05/03/24 14:10.
            const int row = static_cast<int>(std::lround(axis->endValue(label)));
            const QTime at = QTime(14, 0).addSecs(60 * row);
            EXPECT_EQ(label, "05/03/24 " + at.toString("HH:mm")) << row;
        }
        // The rows run from 0 to 128, so a distance of 100 rules out labels bunched together at
        // one end.
        EXPECT_GE(axis->endValue(labels.back()) - axis->endValue(labels.front()), 100)
            << "the labels spread over the range";
    }
}

// A flue probe fails half way through the log, and the steam pressure holds
// another error code for one sample: an error code is a gap in its line,
// never a point, and the value axis covers the values drawn only.
TEST_F(ChartsDb, ErrorCodesAreGapsAndTheAxisCoversTheValuesDrawn)
{
    // The flue reads 151 to 155 for idx 1 to 5 and an error code from idx 6 on, so its line ends
    // early. The steam has an error code at idx 4 only, so its line must break and start again.
    // The constant -20 (Camera_Pa) and 500 (TempFiamma) are the lowest and highest real values.
    for (int idx = 1; idx <= 10; ++idx) {
        const int flue = idx <= 5 ? 150 + idx : -32001;
        const int steam = idx == 4 ? -9902 : 10 + idx;
        store(scheda_connessa.serial, idx, db_date_text(QDateTime(QDate(2024, 3, 5), QTime(14, idx))),
              {flue, 500, 60, 50, -5, 7, 40, 41, -20, steam});
    }
    ChartsWindow w;
    w.SQL_log_dati();
    double lowest = 1e9;
    double highest = -1e9;
    QMap<QString, QList<QPointF>> points; // by series name, every segment's points in order
    // A column with a gap can be drawn as several series of the same name, so the points are
    // gathered by name and not by series.
    for (QAbstractSeries* a : w.chart()->series()) {
        auto* series = qobject_cast<QXYSeries*>(a);
        ASSERT_NE(series, nullptr);
        const QList<QPointF> drawn = series->points();
        for (qsizetype i = 0; i < drawn.size(); ++i) {
            EXPECT_GE(drawn[i].y(), -20) << "a point below the real values in " << series->name().toStdString();
            EXPECT_LE(drawn[i].y(), 500);
            lowest = std::min(lowest, drawn[i].y());
            highest = std::max(highest, drawn[i].y());
            if (i > 0) {
                // Samples stand one apart on the x axis, so a larger step within one series means
                // a line drawn over a missing sample.
                EXPECT_EQ(drawn[i].x() - drawn[i - 1].x(), 1) << "a line across a gap in " << series->name().toStdString();
            }
        }
        points[series->name()] += drawn;
    }
    EXPECT_EQ(lowest, -20);
    EXPECT_EQ(highest, 500);
    QList<double> flue_rows;
    for (const QPointF& p : points.value("TempFumi"))
        flue_rows.append(p.x());
    EXPECT_EQ(flue_rows, (QList<double>{0, 1, 2, 3, 4})) << "the flue gas stops where its probe fails";
    QList<double> steam_rows;
    for (const QPointF& p : points.value("Press_vapore"))
        steam_rows.append(p.x());
    // Row 3, which is idx 4, is the only one left out; the rows after it are drawn again.
    EXPECT_EQ(steam_rows, (QList<double>{0, 1, 2, 4, 5, 6, 7, 8, 9}));
    ASSERT_EQ(w.values().size(), kChartBoxes);
    EXPECT_EQ(w.values()[0], (QList<double>{151, 152, 153, 154, 155})) << "the values drawn";
    // A point's message names its value; a gap has none.
    w.point_message(9, 4);
    // Row 4 of the steam is idx 5 with the value 15, so it gives a message.
    EXPECT_EQ(notes.messages.size(), 1);
    // Row 3 of the steam is idx 4 (-9902) and row 7 of the flue is idx 8 (-32001). Both are gaps,
    // so the number of messages must stay at 1.
    w.point_message(9, 3);
    w.point_message(0, 7);
    EXPECT_EQ(notes.messages.size(), 1) << notes.messages.join('|').toStdString();
    const QList<QAbstractAxis*> y = w.chart()->axes(Qt::Vertical);
    ASSERT_EQ(y.size(), 1);
    auto* axis = qobject_cast<QValueAxis*>(y.front());
    ASSERT_NE(axis, nullptr);
    // The small tolerance allows for floating-point rounding in the axis limits. Had an error code
    // counted as a value, the minimum would lie thousands below -20.
    EXPECT_GE(axis->min(), -20 - 1e-9) << "the axis reaches down to an error code";
    EXPECT_LE(axis->max(), 500 + 1e-9);
    // The legend names every column once.
    w.resize(1000, 600);
    w.show();
    QApplication::processEvents();
    keep_screenshot(&w, QStringLiteral("monitor8-graphics-gaps.png"));
    // Counts visible markers, not series: if each segment kept its own marker, Press_vapore would
    // stand in the legend twice and the count would exceed kChartBoxes.
    int shown = 0;
    for (QLegendMarker* m : w.chart()->legend()->markers())
        shown += m->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, kChartBoxes);
}

TEST_F(ChartsDb, NoBoxTickedGivesNoDataAndNoQuery)
{
    ChartsWindow w;
    ASSERT_TRUE(LocalDb::exec("DROP TABLE logdati")); // a query would now fail with a message
    // The signals of these boxes are blocked so that the window does not redraw while others are
    // still ticked, which would query the dropped table and add a message. Only the last untick,
    // made below with signals on, reaches the window.
    for (int i = 0; i + 1 < kChartBoxes; ++i) {
        const QSignalBlocker quiet(w.box(i));
        w.box(i)->setChecked(false);
    }
    w.box(kChartBoxes - 1)->setChecked(false);
    EXPECT_EQ(w.message()->text(), "No data");
    EXPECT_TRUE(w.chart_view()->isHidden());
    EXPECT_TRUE(notes.messages.isEmpty());
    // With a box ticked the failed query is shown.
    w.box(0)->setChecked(true);
    EXPECT_EQ(notes.messages.size(), 1);
}

TEST_F(ChartsDb, EmptyRangeWaitsWhileAskedElseNoData)
{
    ChartsWindow w;
    // No sample is stored in this test, so the cell alone decides the text: 1 means an answer is
    // still due, while 0 and 2 mean there is nothing to wait for.
    EXPECT_EQ(richieste_query[kGraphicsRow][kDataLogColumn], 1);
    w.SQL_log_dati();
    EXPECT_EQ(w.message()->text(), "wait....");
    for (qint16 cell : {0, 2}) {
        richieste_query[kGraphicsRow][kDataLogColumn] = cell;
        w.SQL_log_dati();
        EXPECT_EQ(w.message()->text(), "No data");
        EXPECT_TRUE(w.chart_view()->isHidden());
    }
    EXPECT_EQ(chart_empty_message(1), "wait....");
}

TEST_F(ChartsDb, RowLabelsByTheMinute)
{
    // In these cases the minutes 0, 10 and 20 give the full date and time, and the others only the
    // minute, without a leading zero. Seconds are dropped, not rounded: 14:09:59 gives 9 and not
    // the label of 14:10.
    const std::pair<const char*, const char*> cases[] = {
        {"2024-03-05 14:10:00", "05/03/24 14:10"},
        {"2024-03-05 14:13:00", "13"},
        {"2024-03-06 00:00:00", "06/03/24 00:00"},
        {"2024-03-05 14:09:59", "9"},
        // The controller's own times of the hour the zone skips in spring.
        {"2026-03-29 02:20:00", "29/03/26 02:20"},
        {"2026-03-29 02:25:00", "25"},
        {"2026-03-29 03:20:00", "29/03/26 03:20"},
    };
    for (const auto& [stored, label] : cases)
        EXPECT_EQ(chart_row_label(QString::fromLatin1(stored)), label) << stored;

    store(scheda_connessa.serial, 1, "2024-03-05 14:10:00", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    store(scheda_connessa.serial, 2, "2024-03-05 14:13:00", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    store(scheda_connessa.serial, 3, "2024-03-06 00:00:00", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    ChartsWindow w;
    w.SQL_log_dati();
    EXPECT_EQ(w.row_labels(), (QStringList{"05/03/24 14:10", "13", "06/03/24 00:00"}));
}

TEST_F(ChartsDb, ExportGoldenHeaderValuesErrorTextsAndMidnight)
{
    // The samples are stored with idx 2 before idx 1, and one belongs to another serial, so the
    // golden file fixes both the order and the selection of the rows written.
    store(scheda_connessa.serial, 2, "2024-03-06 00:00:00", {152, -5, 60, 50, 3, 7, 0, 0, -20, 12});
    store(scheda_connessa.serial, 1, "2024-03-05 23:59:30", {-32001, 400, 61, 51, 2, 6, 40, 41, -18, 11});
    store("#FFFFFFFFFFFF", 1, "2024-03-05 12:00:00", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    // The file name is built from this clock, with no leading zeros: 09:04:07 becomes 9_4_7.
    clock.set(QDateTime(QDate(2024, 3, 5), QTime(9, 4, 7)));
    ChartsWindow w;
    w.export_clicked();
    const QString path =
        data_path("Graphics_data/ID_NOT_FOUND_ID_NOT_FOUND_#0011223344AA_GraphicsData_2024_3_5_9_4_7.txt");
    const QByteArray once = golden("charts_export.txt");
    EXPECT_EQ(read_all(path), once);
    // These two checks look into the golden text itself, so a reference file that lost the value
    // 152 or the error text for -32001 would not pass unnoticed.
    EXPECT_TRUE(once.contains(";152 ;"));
    EXPECT_TRUE(once.contains(encode_ansi(valore_o_errore(-32001, QString(), 1.0F))));
    EXPECT_EQ(w.message()->text(), path + " OK!");
    EXPECT_FALSE(w.message()->isHidden());
    EXPECT_EQ(w.msg_timer()->interval(), 3000);
    EXPECT_TRUE(w.msg_timer()->isActive());
    // Called directly in place of waiting out the 3 seconds; it hides the message and stops its
    // own timer.
    w.Timer_msg_Timer();
    EXPECT_TRUE(w.message()->isHidden());
    EXPECT_FALSE(w.msg_timer()->isActive());
    // A second export in the same second appends, header again.
    w.export_clicked();
    EXPECT_EQ(read_all(path), once + once);
    EXPECT_TRUE(notes.messages.isEmpty());
}

TEST_F(ChartsDb, ExportThatCannotBeOpenedShowsTheError)
{
    // With its folder gone the file cannot be opened. The error goes to a message, and the timer
    // that hides the OK text must not start.
    QDir(data_path("Graphics_data")).removeRecursively();
    ChartsWindow w;
    w.export_clicked();
    EXPECT_EQ(notes.messages.size(), 1);
    EXPECT_FALSE(w.msg_timer()->isActive());
}

TEST_F(ChartsDb, AnUntickFromTheReaderRedraws)
{
    store_range(scheda_connessa.serial, 1, 5);
    ChartsWindow w;
    // The open window can be reached from outside through the Graph_check pointer, which is how
    // the reader hides and unticks a box.
    ASSERT_EQ(Graph_check, &w);
    w.SQL_log_dati();
    ASSERT_EQ(w.chart()->series().size(), kChartBoxes);
    Graph_check->set_visible(6, false);
    Graph_check->uncheck(6);
    EXPECT_TRUE(w.box(6)->isHidden());
    // SQL_log_dati() is not called again here: the untick alone must cause the redraw.
    EXPECT_EQ(w.chart()->series().size(), kChartBoxes - 1);
    EXPECT_EQ(w.values().size(), kChartBoxes - 1);
}

TEST_F(ChartsDb, BoxTwoReadsItsOwnCaptionKey)
{
    program_settings.language_path = data_path("lang/");
    // The file is written before the window is created, because the captions are read at opening.
    // Box 2 takes Temp_Caldaia and box 7 Temp_Boiler, so the two different texts reveal a swapped
    // key; box 0 has no entry and keeps its built-in text.
    write_file(data_path("lang/graphics.ITA"), "[FORM]\r\nform_caption=Charts\r\n[OPZIONI]\r\n"
                                              "Temp_Boiler=Boiler\r\nTemp_Caldaia=Boiler water\r\n");
    ChartsWindow w;
    EXPECT_EQ(w.windowTitle(), "Charts");
    EXPECT_EQ(w.box(2)->text(), "Boiler water");
    EXPECT_EQ(w.box(7)->text(), "Boiler");
    EXPECT_EQ(w.box(0)->text(), "Temp.Fumi");
}

TEST_F(ChartsDb, ClosingReleasesTheCellAndTheCheckBoxes)
{
    {
        // The inner block destroys the window before the checks. A Graph_check left set would
        // point to a dead object, and a cell left at 1 would keep asking for data for a closed
        // window.
        ChartsWindow w;
    }
    EXPECT_EQ(Graph_check, nullptr);
    EXPECT_EQ(richieste_query[kGraphicsRow][kDataLogColumn], 0);
}

} // namespace
