// The clock-events window offscreen: the clock synchronisation, the time
// zone, the event fields, drops, the selector of controller and imported
// events, the request cells, and a zone being typed while the clock ticks.

#include "tests/datawindow/fieldinput.h"
#include "tests/settings/settingsfixture.h"

#include "core/services.h"
#include "coreui/valuefields.h"
#include "settings/clockwords.h"
#include "settings/rtc.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

// Stands still at the moment given: both readings come from the one local_ value, so utc_now() is
// the same instant turned to UTC and depends on the machine's time zone, while local_now() does
// not.
class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime local) : local_(std::move(local)) {}
    QDateTime local_now() const override { return local_; }
    QDateTime utc_now() const override { return local_.toUTC(); }

private:
    QDateTime local_;
};

// Plays the part of the poll for the window. A test sets the shared globals (scheda_connessa,
// file_header_parm, Evento_RTC, Date_Time), opens the window, marks a request cell and runs the
// timer handler by hand, so nothing waits for the real 1500 ms tick. In the cells the tests use 1
// for asked, 2 for read and to be drawn, and 0 for idle.
class RtcWindow : public SettingsState {
protected:
    void TearDown() override
    {
        // The window goes first, while the services it was built on are still there. A test's
        // FixedClock is a local of its body and has already ended by now, so the service pointer
        // must be cleared before another test runs.
        window.reset();
        set_clock_service(nullptr);
        SettingsState::TearDown();
    }
    // Returns a reference into the shared table, so that a test can both check what the window
    // asked and answer in the poll's place.
    static qint16& cell(int column) { return richieste_query[kRtcRow][column]; }
    static void link_up(int events)
    {
        // The login comes first, so that the event count, maker and model set below are the ones
        // that hold when the window opens.
        log_in_1_5_3();
        scheda_connessa.MAX_RTC_PROG = static_cast<qint16>(events);
        scheda_connessa.costruttore = 1;
        scheda_connessa.modello = 1;
    }
    // An import that read the file's events 1 to events.
    static void import_file(int events)
    {
        file_header_parm.MAX_RTC_PROG = static_cast<qint16>(events);
        // Emptied first because one test imports several times; otherwise the earlier event
        // numbers would stay in the list.
        file_parti_importate.eventi.clear();
        for (int n = 1; n <= events; ++n)
            file_parti_importate.eventi << n;
        // Maker 2 against the connected controller's maker 1, with the same model: the imported
        // setup comes from a different boiler than the one on the link.
        file_header_parm.CUST_ID = 2;
        file_header_parm.BOIL_ID = 1;
        file_setup_caricato = true;
    }
    // The assignment builds the new window before it lets the old one go, so a test that opens
    // twice must reset the pointer first or two windows exist for a moment.
    void open() { window = std::make_unique<RTC>(); }
    // The poll has read the events; the next tick draws them.
    void read_events()
    {
        cell(kRtcEventsColumn) = 2;
        window->Timer_RTC_Timer();
    }
    // Here p is the position in the combined list, from 0, with the controller's events before the
    // file's. With 6 controller events, p = 6 is the file's first event. Changing the index is not
    // enough: the click handler is called by hand.
    void choose(int p)
    {
        window->sel_ricetta()->setCurrentIndex(p);
        window->selector_clicked();
    }
    QWidget* field(const char* name) const { return window->control(QLatin1String(name)); }
    // Leaves the field after typing, so the checks that follow see the outcome of a finished
    // entry. A test about a half-typed value calls retype and leave_field apart.
    void enter(const char* name, const QString& text)
    {
        retype(field(name), text);
        leave_field(field(name));
    }
    void pick(const char* name, int index)
    {
        auto* list = qobject_cast<QComboBox*>(field(name));
        choose_entry(list, index);
        leave_field(list);
    }
    QStringList items() const
    {
        QStringList out;
        for (int i = 0; i < window->sel_ricetta()->count(); ++i)
            out << window->sel_ricetta()->itemText(i);
        return out;
    }
    std::unique_ptr<RTC> window;
};

// Each of the first three words holds two values, the first times 256 plus the second. For
// 14:07:09 on Wednesday 5 March 2025: 7 * 256 + 9 = 1801, 5 * 256 + 14 = 1294, and weekday 2 with
// month 3 gives 2 * 256 + 3 = 515. The year has a word of its own, and the second argument passes
// through unchanged, negative or not.
TEST(ClockWords, PacksMinuteSecondDayHourWeekdayMonthYearAndTheLastWord)
{
    const QDateTime wednesday(QDate(2025, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(clock_words(wednesday, -77), (std::array<qint16, 5>{1801, 1294, 515, 2025, -77}));
    // Sunday is 6, Monday 0.
    EXPECT_EQ(clock_words(QDateTime(QDate(2025, 3, 9), QTime(0, 0, 0)), 0)[2], 6 * 256 + 3);
    EXPECT_EQ(clock_words(QDateTime(QDate(2025, 3, 10), QTime(0, 0, 0)), 0)[2], 0 * 256 + 3);
}

TEST_F(RtcWindow, OpeningAsksEventsClockAndServerAndUnloadKeepsTheServerCell)
{
    link_up(6);
    open();
    EXPECT_EQ(cell(kRtcEventsColumn), 1);
    EXPECT_EQ(cell(kRtcClockColumn), 1);
    EXPECT_EQ(cell(kRtcServerColumn), 1);
    EXPECT_EQ(window->display_timer()->interval(), 1500);
    // No tick has run since the opening, so the 1 left in the server cell is still the opening's
    // own request.
    window->close();
    EXPECT_EQ(cell(kRtcEventsColumn), 0);
    EXPECT_EQ(cell(kRtcClockColumn), 0);
    EXPECT_EQ(cell(kRtcServerColumn), 1);
}

TEST_F(RtcWindow, ClockShownOnEveryReadAndAskedAgain)
{
    link_up(6);
    open();
    // The values stand as second, minute, hour, day, month, weekday, year, while RTclock(0) to
    // RTclock(5) show hour, minute, second, day, month, year. Weekday 2 counts from Monday as 0,
    // hence Mercoledi.
    Date_Time = {9, 7, 14, 5, 3, 2, 2025, 0};
    config_server.TIME_ZONE = 1;
    cell(kRtcClockColumn) = 2;
    // Cleared so that the 1 found after the tick can only come from that tick.
    cell(kRtcServerColumn) = 0;
    window->Timer_RTC_Timer();
    QStringList shown;
    for (int i = 0; i < 6; ++i)
        shown << window->RTclock(i)->text();
    EXPECT_EQ(shown, (QStringList{"14", "7", "9", "5", "3", "2025"}));
    EXPECT_EQ(window->LB_Giorno()->currentText(), QStringLiteral("Mercoledi"));
    EXPECT_EQ(window->Tx_TZone()->text(), QStringLiteral("1"));
    EXPECT_EQ(cell(kRtcClockColumn), 1);
    EXPECT_EQ(cell(kRtcServerColumn), 1);

    // A weekday beyond the list leaves it as it was.
    Date_Time.giorno_settimana = 12;
    // The tick before turned the cell back to 1, so it has to be marked as read again or the new
    // weekday would not be looked at.
    cell(kRtcClockColumn) = 2;
    window->Timer_RTC_Timer();
    EXPECT_EQ(window->LB_Giorno()->currentText(), QStringLiteral("Mercoledi"));
}

TEST_F(RtcWindow, SynchronisationWritesTheFiveClockWordsThenAsksTheEvents)
{
    FixedClock clock(QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9)));
    set_clock_service(&clock);
    link_up(6);
    open();
    read_events();
    // The fifth word is not taken from the PC's clock: the value last read from register 8104 is
    // written back as it was.
    Date_Time.registro_8104 = 321;
    cell(kRtcEventsColumn) = 0;
    window->Synk_date_time()->click();
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{
                                   {6, 8100, 1801}, {6, 8101, 1294}, {6, 8102, 515}, {6, 8103, 2025}, {6, 8104, 321}}));
    EXPECT_EQ(cell(kRtcEventsColumn), 1);
    EXPECT_FALSE(window->Wait_msg()->isHidden());
}

// One entry in the zone field and the writes it must queue; an empty list means that the value is
// refused.
struct ZoneCase {
    const char* typed;
    std::vector<QueuedWrite> writes;
};

// 12 and -12 are the last values taken, 13 and -13 the first refused. The server cell is asked
// after a refusal as well as after a write.
TEST_F(RtcWindow, TimeZoneWrittenOnlyFromMinus12To12AndAskedAgainEitherWay)
{
    const ZoneCase cases[] = {
        {"13", {}},
        {"-13", {}},
        {"-5", {{6, 7106, -5}}},
        {"12", {{6, 7106, 12}}},
        {"-12", {{6, 7106, -12}}},
    };
    link_up(6);
    open();
    read_events();
    for (const ZoneCase& c : cases) {
        SCOPED_TRACE(c.typed);
        // Queue and cell start afresh for each value, so a write or request of the previous round
        // cannot make this one pass.
        empty_write_queue();
        cell(kRtcServerColumn) = 0;
        enter("Tx_TZone", QLatin1String(c.typed));
        EXPECT_EQ(queued_writes(), c.writes);
        EXPECT_EQ(cell(kRtcServerColumn), 1);
    }
}

// An event takes four registers from 8000 on: hour, minute, weekday, command. The minute of event
// 2 is 8000 + 2 * 4 + 1 = 8009, and the command of event 0 is 8003. For the command the list index
// itself is the value written.
TEST_F(RtcWindow, EventFieldsWriteAtTheEventsStride)
{
    link_up(6);
    open();
    choose(2);
    read_events();
    enter("RTC_evento_1", QStringLiteral("30"));
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, 8009, 30}}));
    EXPECT_EQ(cell(kRtcEventsColumn), 1);
    // Read again and shown; "Wait..." goes.
    Evento_RTC[2].MM = 30;
    read_events();
    EXPECT_EQ(qobject_cast<QLineEdit*>(field("RTC_evento_1"))->text(), QStringLiteral("30"));
    EXPECT_TRUE(window->Wait_msg()->isHidden());

    empty_write_queue();
    choose(0);
    read_events();
    pick("LB_Comando", 4);
    EXPECT_EQ(qobject_cast<QComboBox*>(field("LB_Comando"))->currentText(), QStringLiteral("Zenta Giorno"));
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, 8003, 4}}));
}

TEST_F(RtcWindow, EventKeysDigitsOnlyZoneAlsoMinus)
{
    link_up(6);
    open();
    read_events();
    auto* hour = qobject_cast<QLineEdit*>(field("RTC_evento_0"));
    hour->clear();
    press_key(hour, Qt::Key_Minus, QStringLiteral("-"));
    press_key(hour, Qt::Key_A, QStringLiteral("a"));
    EXPECT_TRUE(hour->text().isEmpty());
    // Neither the program's clear() nor a refused key counts as an edit; the flag rises only with
    // the minus that the zone field accepts below.
    EXPECT_FALSE(window->campo_modificato());
    window->Tx_TZone()->clear();
    press_key(window->Tx_TZone(), Qt::Key_Minus, QStringLiteral("-"));
    EXPECT_EQ(window->Tx_TZone()->text(), QStringLiteral("-"));
    EXPECT_TRUE(window->campo_modificato());
}

// Positions count from 0 and captions from 1: position 7 less the 6 controller events is file
// event 1, captioned "File n.2". It is compared with controller event 1, so minute 45 against 30
// is marked and the equal hour 6 is not.
TEST_F(RtcWindow, SixControllerAndFourFileEventsIndexSevenIsFileEventOneMarked)
{
    link_up(6);
    import_file(4);
    Evento_RTC[1] = {6, 30, 0, 1};
    file_Evento_RTC[1] = {6, 45, 0, 1};
    open();
    EXPECT_EQ(items(), (QStringList{"Vormex n.1", "Vormex n.2", "Vormex n.3", "Vormex n.4", "Vormex n.5",
                                    "Vormex n.6", "File n.1", "File n.2", "File n.3", "File n.4"}));
    choose(7);
    // The events cell still says asked here: a file event is drawn on a plain tick, without
    // waiting for the controller's read.
    window->Timer_RTC_Timer();
    EXPECT_EQ(window->shown_event(), 1);
    EXPECT_FALSE(window->Ico_tipodati(0)->isHidden());
    EXPECT_FALSE(window->Drag_vormex()->isHidden());
    auto* hour = qobject_cast<QLineEdit*>(field("RTC_evento_0"));
    auto* minute = qobject_cast<QLineEdit*>(field("RTC_evento_1"));
    EXPECT_EQ(minute->text(), QStringLiteral("45"));
    EXPECT_EQ(minute->palette().color(QPalette::Base), kDiffersColour);
    EXPECT_NE(hour->palette().color(QPalette::Base), kDiffersColour);
}

TEST_F(RtcWindow, DroppedFileDayGoesToTheSameControllerEvent)
{
    link_up(6);
    import_file(4);
    file_Evento_RTC[3] = {8, 0, 5, 1};
    open();
    // Position 9 is file event 3, whose weekday register is 8000 + 3 * 4 + 2 = 8014. Saturday is
    // 5, counted from Monday as 0.
    choose(6 + 3);
    window->Timer_RTC_Timer();
    auto* day = qobject_cast<QComboBox*>(field("LB_Day_of_week"));
    ASSERT_EQ(day->currentText(), QStringLiteral("Sabato"));
    cell(kRtcEventsColumn) = 0;
    EXPECT_TRUE(window->drop_from(day));
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, 8014, 5}}));
    EXPECT_EQ(cell(kRtcEventsColumn), 1);
}

// A file event goes only to a controller event that exists: within the
// controller's count. Events past the 25th, whose registers would lie on the
// date-and-time block (8100 on), are offered by neither source. A refusal
// says why.
TEST_F(RtcWindow, FileEventTakesNoDropWhereTheControllerHasNoSuchEvent)
{
    // Event 3 has index 2, so its hour lies at 8000 + 2 * 4 = 8008. Event 25 takes 8096 to 8099,
    // the last four registers before the clock's.
    struct Case {
        int controller_events;
        int file_events;
        int event; // from 1
        int hour_register; // 0: nothing written
    };
    for (const Case& c : {Case{3, 6, 3, 8008}, Case{3, 6, 5, 0}, Case{3, 6, 6, 0}, Case{31, 31, 25, 8096}}) {
        const std::string what = "event " + std::to_string(c.event) + " of " + std::to_string(c.file_events) +
                                 " onto " + std::to_string(c.controller_events);
        window.reset();
        empty_write_queue();
        link_up(c.controller_events);
        import_file(c.file_events);
        file_Evento_RTC[static_cast<size_t>(c.event - 1)] = {7, 30, 1, 2};
        open();
        // Looked up by caption because the position depends on the controller's count: "File n.3"
        // is at 5 after 3 controller events, "File n.25" at 49 after 25.
        const int item = window->sel_ricetta()->findText(QStringLiteral("File n.%1").arg(c.event));
        ASSERT_GE(item, 0) << what;
        choose(item);
        window->Timer_RTC_Timer();
        ASSERT_EQ(qobject_cast<QLineEdit*>(field("RTC_evento_0"))->text(), QStringLiteral("7")) << what;
        // Dropped in register order, so the queue must hold four neighbouring registers with the
        // file event's 7, 30, 1 and 2.
        for (const char* name : {"RTC_evento_0", "RTC_evento_1", "LB_Day_of_week", "LB_Comando"})
            EXPECT_EQ(window->drop_from(field(name)), c.hour_register != 0) << what << " " << name;
        if (c.hour_register) {
            EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, c.hour_register, 7},
                                                                 {6, c.hour_register + 1, 30},
                                                                 {6, c.hour_register + 2, 1},
                                                                 {6, c.hour_register + 3, 2}}))
                << what;
        } else {
            EXPECT_TRUE(queued_writes().empty()) << what;
            EXPECT_TRUE(window->drop_refused().contains(QStringLiteral("clock event %1").arg(c.event)))
                << what << ": " << window->drop_refused().toStdString();
        }
    }
}

// A controller and a file that report 31 events: each source offers its
// events 1 to 25, and the window says once, under the events, that the
// others lie on the clock's registers and are left out; with fewer events
// it says nothing.
TEST_F(RtcWindow, EventsPastTheTwentyFifthOfferedByNeitherSourceAndSaidOnce)
{
    const QString line = QStringLiteral("Eventi orologio 26-31 esclusi: starebbero sui registri dell'orologio (da "
                                        "8100); valgono solo gli eventi 1-25");
    link_up(31);
    import_file(31);
    open();
    read_events();
    QStringList expected;
    for (const char* source : {"Vormex n.%1", "File n.%1"})
        for (int n = 1; n <= 25; ++n)
            expected << QString::fromLatin1(source).arg(n);
    EXPECT_EQ(items(), expected);
    auto* said = window->findChild<QLabel*>(QStringLiteral("Label_eventi_esclusi"));
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->text(), line);
    EXPECT_FALSE(said->isHidden());

    // The controller has 24: only the file's line, named as the file's.
    link_up(24);
    // The counts are looked at again on a tick, so the line follows a new controller or import
    // while the window stays open.
    window->Timer_RTC_Timer();
    EXPECT_EQ(said->text(), QStringLiteral("File: ") + line);

    import_file(5);
    window->Timer_RTC_Timer();
    EXPECT_TRUE(said->isHidden());
}

TEST_F(RtcWindow, FileItemBlocksSynchronisationAndZoneButSaveStillGoes)
{
    FixedClock clock(QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9)));
    set_clock_service(&clock);
    link_up(6);
    import_file(4);
    open();
    choose(6);
    window->Timer_RTC_Timer();
    window->Synk_date_time()->click();
    enter("Tx_TZone", QStringLiteral("-5"));
    enter("RTC_evento_0", QStringLiteral("7"));
    // Checked before the save, so the single write found afterwards belongs to the save button
    // alone.
    EXPECT_TRUE(queued_writes().empty());
    window->save_button()->click();
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{5, 8, 1}}));
}

TEST_F(RtcWindow, TypedZoneSurvivesClockTicks)
{
    link_up(6);
    open();
    read_events();
    // The value a redraw would put in the field; the typed -3 must outlast three clock reads.
    config_server.TIME_ZONE = 1;
    retype(field("Tx_TZone"), QStringLiteral("-3"));
    for (int i = 0; i < 3; ++i) {
        cell(kRtcClockColumn) = 2;
        window->Timer_RTC_Timer();
    }
    EXPECT_EQ(window->Tx_TZone()->text(), QStringLiteral("-3"));
    leave_field(field("Tx_TZone"));
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, 7106, -3}}));
}

// Choosing an event must not turn an asked cell into a read one, or the tick would draw events
// that have not arrived. With no read pending the click sets 2 itself, so the next tick redraws
// from the values already held.
TEST_F(RtcWindow, SelectorClickLeavesAPendingReadAsked)
{
    link_up(6);
    open();
    ASSERT_EQ(cell(kRtcEventsColumn), 1);
    choose(3);
    EXPECT_EQ(cell(kRtcEventsColumn), 1);
    window->Timer_RTC_Timer();
    EXPECT_EQ(window->last_view(), DataSource::None);
    read_events();
    cell(kRtcEventsColumn) = 0;
    choose(4);
    EXPECT_EQ(cell(kRtcEventsColumn), 2);
}

TEST_F(RtcWindow, NoControllerNoImportEmptiesEverything)
{
    open();
    EXPECT_EQ(window->sel_ricetta()->count(), 0);
    EXPECT_EQ(window->sel_ricetta()->currentText(), QString());
    window->Timer_RTC_Timer();
    EXPECT_TRUE(qobject_cast<QLineEdit*>(field("RTC_evento_0"))->text().isEmpty());
    EXPECT_TRUE(window->RTclock(0)->text().isEmpty());
}

} // namespace
