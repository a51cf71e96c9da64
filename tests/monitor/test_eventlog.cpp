// The event-log window's logic on a temporary local database (TZ=Europe/Rome,
// it_IT): the count list, the grid, dates, purge and the export file.

#include "monitor/eventlog.h"

#include "link/eventlog.h"
#include "tests/monitor/monitorfixture.h"

#include <QDirIterator>

namespace {

// Titles of the six grid columns in order; fill() passes them to tick(), which must return them as
// the first row.
const QStringList kTitles = {"Data e ora", "ID evento", "Descrizione evento", "Dato 1", "Dato 2",
                             "Informazioni aggiuntive"};

// Tests the event-log logic without a window. The request cell
// richieste_query[kLogERow][kEventLogColumn] is written by hand: 1 is a read asked for, 2 a read
// answered, 0 no request.
class EventLogDb : public MonitorDbFixture {
protected:
    // dato1 and dato2 are fixed and descr is built from text, so a test can foretell the whole
    // grid row from its arguments. A failed ASSERT_TRUE leaves only this helper, not the test that
    // called it.
    static void store(const QString& serial, const QString& utc_date, int id, const QString& text)
    {
        ASSERT_TRUE(LocalDb::exec(QStringLiteral("INSERT INTO logeventi (Qvserial,data,IDevento,Evento,dato1,dato2,descr) "
                                                 "VALUES (?,?,?,?,?,?,?)"),
                                  {serial, utc_date, id, text, QStringLiteral("1  1 (0x1)"),
                                   QStringLiteral("-1  65535 (0xFFFF)"), QStringLiteral("info ") + text}));
    }
    // The dates are stored in neither rising nor falling order, so the expected sequence 8, 7, 9
    // has to come from sorting. The event of the other serial is the newest of all and would stand
    // first if it were not left out.
    void store_three()
    {
        store(scheda_connessa.serial, "2024-03-05 14:03:07", 7, "Accensione");
        store(scheda_connessa.serial, "2024-03-06 00:00:00", 8, "Spegnimento");
        store(scheda_connessa.serial, "2024-03-04 23:59:59", 9, "Allarme");
        store("#FFFFFFFFFFFF", "2024-03-07 10:00:00", 1, "Altro");
    }
    EventLogState::Fill fill(bool utc = true)
    {
        // Plays the link's part: tick() fills the grid only once the cell says the read is
        // answered.
        richieste_query[kLogERow][kEventLogColumn] = 2;
        return state.tick(utc, kTitles);
    }
    QStringList exported_files() const
    {
        QStringList names;
        for (QDirIterator it(data_path("Log_dati"), QDir::Files); it.hasNext();)
            names.append(QFileInfo(it.next()).fileName());
        return names;
    }
    EventLogState state;
};

TEST_F(EventLogDb, CountListQuotientsAndTheCountTheyAsk)
{
    // The list is 20, 100, then a quarter, a half and the whole of the maximum: 250 gives 62.5,
    // 125 and 250. The decimal sign follows the locale, a comma for the default Italian one.
    EXPECT_EQ(event_count_entries(250), (QStringList{"20", "100", "62,5", "125", "250"}));
    EXPECT_EQ(event_count_entries(250, QLocale::c()), (QStringList{"20", "100", "62.5", "125", "250"}));
    EXPECT_EQ(event_count_entries(0), (QStringList{"20", "100", "0", "0", "0"}));
    // Both decimal signs are accepted, and a half goes to the even neighbour: 62.5 gives 62 but
    // 63.5 gives 64. Leading digits are enough, so 7x gives 7, and a text without a number gives
    // 0.
    const std::pair<const char*, qint32> cases[] = {{"62,5", 62}, {"62.5", 62}, {"63.5", 64}, {"125", 125},
                                                    {" 20", 20},  {"", 0},      {"abc", 0},   {"7x", 7}};
    for (const auto& [text, count] : cases)
        EXPECT_EQ(event_count_from_text(text), count) << text;

    EXPECT_EQ(state.ask_download("62,5"), 1000);
    // The count goes to the link through numero_eventi, and the cell set to 1 is the request
    // itself.
    EXPECT_EQ(numero_eventi, 62);
    EXPECT_EQ(richieste_query[kLogERow][kEventLogColumn], 1);
}

TEST_F(EventLogDb, GridHoldsTitlesEventsNewestFirstAndTwoMoreRows)
{
    store_three();
    const EventLogState::Fill f = fill();
    ASSERT_TRUE(f.done);
    EXPECT_TRUE(f.error.isEmpty());
    // Filling the grid uses up the answer, so the cell goes back to 0.
    EXPECT_EQ(richieste_query[kLogERow][kEventLogColumn], 0);
    // Three events of this serial, plus the title row and two blank rows at the end.
    ASSERT_EQ(f.rows.size(), 3 + 3);
    EXPECT_EQ(f.rows[0], kTitles);
    EXPECT_EQ(f.rows[1], (QStringList{"06/03/24 00:00:00 (GMT UTC)", "8", "Spegnimento", "1  1 (0x1)",
                                      "-1  65535 (0xFFFF)", "info Spegnimento"}));
    EXPECT_EQ(f.rows[2][1], "7");
    EXPECT_EQ(f.rows[3][1], "9");
    EXPECT_EQ(f.rows[4], QStringList(6, QString()));
    EXPECT_TRUE(notes.messages.isEmpty());
}

TEST_F(EventLogDb, TickWaitsForTheLinkAndTheReadBlock)
{
    store_three();
    richieste_query[kLogERow][kEventLogColumn] = 1;
    EXPECT_FALSE(state.tick(true, kTitles).done);
    // With the link down even an answered read is not used: the cell must stay at 2 and not drop
    // to 0.
    connesso_TCP = false;
    richieste_query[kLogERow][kEventLogColumn] = 2;
    EXPECT_FALSE(state.tick(true, kTitles).done);
    EXPECT_EQ(richieste_query[kLogERow][kEventLogColumn], 2);
}

TEST_F(EventLogDb, UtcAndLocalTextsAcrossADaylightSavingChange)
{
    // Rome moves from one to two hours ahead of UTC at 01:00 UTC on 31 March 2024, so 00:30 UTC
    // reads 01:30 and 01:30 UTC reads 03:30. It moves back at 01:00 UTC on 27 October, so 00:30
    // and 01:30 UTC both read 02:30. The last case also crosses into the next year.
    const struct {
        const char* stored;
        const char* utc;
        const char* local;
    } cases[] = {
        {"2024-03-05 14:03:07", "05/03/24 14:03:07 (GMT UTC)", "05/03/24 15:03:07 (Zona)"},
        {"2024-03-31 00:30:00", "31/03/24 00:30:00 (GMT UTC)", "31/03/24 01:30:00 (Zona)"},
        {"2024-03-31 01:30:00", "31/03/24 01:30:00 (GMT UTC)", "31/03/24 03:30:00 (Zona)"},
        // A stored time in the hour the zone's clocks skip is a time all the same.
        {"2024-03-31 02:30:00", "31/03/24 02:30:00 (GMT UTC)", "31/03/24 04:30:00 (Zona)"},
        {"2024-10-27 00:30:00", "27/10/24 00:30:00 (GMT UTC)", "27/10/24 02:30:00 (Zona)"},
        {"2024-10-27 01:30:00", "27/10/24 01:30:00 (GMT UTC)", "27/10/24 02:30:00 (Zona)"},
        {"2024-12-31 23:00:00", "31/12/24 23:00:00 (GMT UTC)", "01/01/25 00:00:00 (Zona)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(event_date_text(QString::fromLatin1(c.stored), true, "Zona"), c.utc);
        EXPECT_EQ(event_date_text(QString::fromLatin1(c.stored), false, "Zona"), c.local);
    }
    // The local grid names the zone in force (English names are plain Windows-1252).
    store(scheda_connessa.serial, "2024-07-01 10:00:00", 1, "Estate");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const EventLogState::Fill f = fill(false);
    // Put back before the ASSERT below, which would leave the test at once with the English locale
    // still set for the whole process.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    ASSERT_EQ(f.rows.size(), 4);
    // The name is the zone in force now (the fixed clock stands in March).
    EXPECT_EQ(f.rows[1][0], "01/07/2024 12:00:00 (Central European Standard Time)");
    EXPECT_FALSE(f.switch_to_utc);
}

TEST_F(EventLogDb, ZoneNamesInTheUsersLanguageShowLocalTime)
{
    // The Italian name holds a typographic apostrophe, the German one an umlaut.
    const struct {
        QLocale locale;
        const char* date;
    } cases[] = {
        {QLocale(QLocale::Italian, QLocale::Italy), "01/07/24 12:00:00 (Ora standard dell’Europa central)"},
        {QLocale(QLocale::German, QLocale::Germany), "01.07.24 12:00:00 (Mitteleuropäische Normalzeit)"},
    };
    store(scheda_connessa.serial, "2024-07-01 10:00:00", 1, "Estate");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        // The default locale decides both the date format, 01/07/24 or 01.07.24, and the language
        // of the zone name.
        QLocale::setDefault(c.locale);
        const EventLogState::Fill f = fill(false);
        EXPECT_FALSE(f.switch_to_utc);
        ASSERT_EQ(f.rows.size(), 4);
        EXPECT_EQ(f.rows[1][0], QString::fromUtf8(c.date));
    }
    EXPECT_TRUE(notes.messages.isEmpty());
    // A zone name with characters outside ASCII must not leave an error in the log either.
    EXPECT_TRUE(log_texts().filter("Timer_logdati").isEmpty());
}

TEST_F(EventLogDb, PurgeRemovesOneSerialThenTheGridEmptiesWithoutAMessage)
{
    store_three();
    ASSERT_EQ(fill().rows.size(), 6);
    EXPECT_TRUE(state.purge());
    // A purge also asks for a new download, so the cell goes to 1.
    EXPECT_EQ(richieste_query[kLogERow][kEventLogColumn], 1);
    EXPECT_EQ(LocalDb::count("SELECT * FROM logeventi WHERE Qvserial=?", {scheda_connessa.serial}), 0);
    EXPECT_EQ(LocalDb::count("SELECT * FROM logeventi WHERE Qvserial=?", {"#FFFFFFFFFFFF"}), 1);
    // An answered read with nothing stored is a normal result: the title row and the two blank
    // rows, 3 in all, and no message.
    const EventLogState::Fill f = fill();
    ASSERT_TRUE(f.done);
    EXPECT_EQ(f.rows.size(), 3);
    EXPECT_EQ(f.rows[0], kTitles);
    EXPECT_TRUE(f.error.isEmpty());
    EXPECT_TRUE(notes.messages.isEmpty());

    // Without the link the purge is refused before anything is deleted, so the event just stored
    // is still there.
    connesso_TCP = false;
    store(scheda_connessa.serial, "2024-03-05 14:03:07", 7, "Accensione");
    EXPECT_FALSE(state.purge());
    EXPECT_EQ(LocalDb::count("SELECT * FROM logeventi WHERE Qvserial=?", {scheda_connessa.serial}), 1);
}

TEST_F(EventLogDb, SerialWithAnApostropheIsBoundNotJoined)
{
    // Joined into the SQL text, the apostrophe would end the quoted value early. Bound, it is
    // plain text: the purge deletes the three events of this serial and leaves the one of the
    // other, hence the count of 1.
    scheda_connessa.serial = QStringLiteral("#00'11 OR 1=1");
    store_three();
    EXPECT_EQ(fill().rows.size(), 6);
    ASSERT_TRUE(state.purge());
    EXPECT_EQ(LocalDb::count("SELECT * FROM logeventi", {}), 1);
}

TEST_F(EventLogDb, ExportGoldenFileNameAndMessage)
{
    store_three();
    clock.set(QDateTime(QDate(2024, 3, 5), QTime(9, 4, 7)));
    const EventExportOutcome out = esporta_eventi_SDF(true);
    ASSERT_EQ(out.kind, EventExportOutcome::Kind::Written);
    // Only the end of the path is compared, as the folders before Log_dati depend on where the
    // fixture keeps its data.
    EXPECT_TRUE(out.path.endsWith("Log_dati/Log_eventi_ID_NOT_FOUND_ID_NOT_FOUND_#0011223344AA_2024_3_5_9_4_7.txt"))
        << out.path.toStdString();
    EXPECT_EQ(read_all(out.path), golden("eventlog_export.txt"));
    EXPECT_EQ(notes.messages, QStringList{"File :\r\n" + out.path + "\r\n created"});
}

TEST_F(EventLogDb, ExportWithNoStoredEventGivesNoFileAndNoMessage)
{
    // The table is not empty, but its one event belongs to another serial and must not count.
    store("#FFFFFFFFFFFF", "2024-03-07 10:00:00", 1, "Altro");
    EXPECT_EQ(esporta_eventi_SDF(true).kind, EventExportOutcome::Kind::NoEvents);
    EXPECT_TRUE(exported_files().isEmpty());
    EXPECT_TRUE(notes.messages.isEmpty());
}

TEST_F(EventLogDb, ExportThatCannotBeCreatedTellsAndLeavesNoFile)
{
    store_three();
    QDir(data_path("Log_dati")).removeRecursively();
    const EventExportOutcome out = esporta_eventi_SDF(true);
    EXPECT_EQ(out.kind, EventExportOutcome::Kind::Failed);
    ASSERT_EQ(notes.messages.size(), 1);
    EXPECT_TRUE(notes.messages[0].startsWith("esporta_eventi_SDF() "));
    // The export must not create the missing folder by itself.
    EXPECT_FALSE(QFileInfo::exists(data_path("Log_dati")));
}

TEST_F(EventLogDb, DatabaseErrorInTheFillIsLoggedAndShown)
{
    ASSERT_TRUE(LocalDb::exec("DROP TABLE logeventi"));
    const EventLogState::Fill f = fill();
    // A failed fill is done too, but has no rows at all, not even the titles. That sets it apart
    // from an empty log, which gives 3 rows.
    ASSERT_TRUE(f.done);
    EXPECT_TRUE(f.rows.isEmpty());
    ASSERT_EQ(notes.messages.size(), 1);
    EXPECT_TRUE(notes.messages[0].startsWith("LOG_E Timer_logdati_Timer() ERROR passo 1 "));
    EXPECT_TRUE(log_texts().contains(notes.messages[0]));
}

} // namespace
