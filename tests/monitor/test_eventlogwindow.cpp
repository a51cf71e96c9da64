// The event-log window offscreen: the count list, the grid it fills and the
// switch to UTC dates.

#include "monitor/eventlogwindow.h"

#include "link/eventlog.h"
#include "tests/monitor/monitorfixture.h"
#include "tests/monitor/screenshot.h"

#include <QComboBox>
#include <QRadioButton>
#include <QTableWidget>

namespace {

// Runs the real window on the fixture's database. The tests take the link's part: they set the
// request cell to 2 and call Timer_logdati_Timer() themselves, with no waiting for the timer.
class EventLogWindowTest : public MonitorDbFixture {};

TEST_F(EventLogWindowTest, OpensAsksFillsAndClearsItsCellWhenClosed)
{
    // Set before the window opens, because the count list is built from it at that moment: 62,5
    // and 125 are a quarter and a half of 250.
    scheda_connessa.MAX_EVENTI = 250;
    ASSERT_TRUE(LocalDb::exec("INSERT INTO logeventi (Qvserial,data,IDevento,Evento,dato1,dato2,descr) "
                              "VALUES (?,?,?,?,?,?,?)",
                              {scheda_connessa.serial, "2024-03-05 14:03:07", 7, "Accensione", "1", "2", "info"}));
    {
        EventLogWindow w;
        QStringList entries;
        for (int i = 0; i < w.count_list()->count(); ++i)
            entries.append(w.count_list()->itemText(i));
        EXPECT_EQ(entries, (QStringList{"20", "100", "62,5", "125", "250"}));
        EXPECT_EQ(numero_eventi, 20);
        EXPECT_EQ(richieste_query[kLogERow][kEventLogColumn], 1);
        EXPECT_TRUE(w.timer()->isActive());
        EXPECT_TRUE(w.local_option()->isChecked());

        // UTC is chosen before the fill, because the date texts are made when the rows are built.
        w.utc_option()->click();
        richieste_query[kLogERow][kEventLogColumn] = 2;
        w.Timer_logdati_Timer();
        EXPECT_FALSE(w.timer()->isActive());
        // The title row, the one event and two blank rows.
        ASSERT_EQ(w.grid()->rowCount(), 4);
        EXPECT_EQ(w.grid()->columnCount(), 6);
        EXPECT_EQ(w.grid()->item(0, 2)->text(), "Descrizione evento");
        EXPECT_EQ(w.grid()->item(1, 0)->text(), "05/03/24 14:03:07 (GMT UTC)");
        // 4000 twips at 15 to a pixel; the integer division gives 266 pixels.
        EXPECT_EQ(w.grid()->columnWidth(0), 4000 / 15);
        keep_screenshot(&w, QStringLiteral("monitor3-loge.png"));
    }
    // Checked after the inner block, when the closed window must have withdrawn its request.
    EXPECT_EQ(richieste_query[kLogERow][kEventLogColumn], 0);
}

TEST_F(EventLogWindowTest, LocalTimeStaysWithTheItalianZoneName)
{
    ASSERT_TRUE(LocalDb::exec("INSERT INTO logeventi (Qvserial,data,IDevento,Evento,dato1,dato2,descr) "
                              "VALUES (?,?,?,?,?,?,?)",
                              {scheda_connessa.serial, "2024-03-05 14:03:07", 7, "Accensione", "1", "2", "info"}));
    EventLogWindow w;
    ASSERT_TRUE(w.local_option()->isChecked());
    // The second round repeats the fill after a click on the option already chosen, to show that
    // local time stays selected.
    for (int fill = 0; fill < 2; ++fill) {
        richieste_query[kLogERow][kEventLogColumn] = 2;
        w.Timer_logdati_Timer();
        ASSERT_EQ(w.grid()->rowCount(), 4);
        EXPECT_EQ(w.grid()->item(1, 0)->text(), QString::fromUtf8("05/03/24 15:03:07 (Ora standard dell’Europa central)"));
        EXPECT_TRUE(w.local_option()->isChecked());
        EXPECT_FALSE(w.timer()->isActive()) << "no new download forced";
        w.local_option()->click();
    }
    EXPECT_TRUE(log_texts().filter("Timer_logdati").isEmpty());
}

TEST_F(EventLogWindowTest, TextsAndGridTitlesFromTheLanguageFile)
{
    program_settings.language_path = data_path("lang/");
    // The keys count the columns from 1, so Column3 is the title at index 2. A title without an
    // entry, such as the first, keeps its built-in text.
    write_file(data_path("lang/LogE.ITA"), "[FORM]\r\nform_caption=Event log\r\nDT_UTC=UTC Time\r\n"
                                          "[DATAGRID]\r\nColumn3=Event\r\n");
    EventLogWindow w;
    EXPECT_EQ(w.windowTitle(), "Event log");
    EXPECT_EQ(w.utc_option()->text(), "UTC Time");
    EXPECT_EQ(w.grid()->item(0, 2)->text(), "Event");
    EXPECT_EQ(w.grid()->item(0, 0)->text(), "Data e ora");
}

TEST_F(EventLogWindowTest, WithoutALinkTheListStaysEmptyAndNothingIsAsked)
{
    // The link must be down before the window is created, since the list is filled and the first
    // request placed at opening.
    connesso_TCP = false;
    EventLogWindow w;
    EXPECT_EQ(w.count_list()->count(), 0);
    EXPECT_EQ(richieste_query[kLogERow][kEventLogColumn], 0);
    EXPECT_FALSE(w.timer()->isActive());
}

} // namespace
