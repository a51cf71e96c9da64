// The maintenance exports against a real MariaDB server: the tables each
// export replaces or adds to, and what happens while the shared connection is
// not open.

#include "customers/manutenzione.h"
#include "mainwin/makerfiles.h"
#include "mainwin/programstate.h"
#include "mainwin/quarvel_mdi.h"
#include "mainwin/settingsfile.h"

#include "core/signalsalarms.h"

#include "tests/customers/manutenzionefixture.h"
#include "tests/customers/mariadb/mariadbpeer.h"

#include <QCoreApplication>
#include <QSqlQuery>

namespace {

using namespace manutenzione;

// counts() and old_rows() return their numbers in this order, so the expected lists in the tests
// follow it: {3, 4, 2, 4, 4} means three rows in boiler_ID and two in Lang_Status_ID.
const QStringList kTables = {"boiler_ID", "Lang_events", "Lang_Status_ID", "Lang_signal", "Lang_error"};

// Gives each test a database of its own, with one marked row per table, and points the exports'
// administrator account at it. The admin connection is separate from the shared one the exports
// use, so the tables can be inspected whatever state the shared one is in.
class ManutenzioneServer : public ManutenzioneFixture<WithMariadb<ServicesFixture>> {
protected:
    void SetUp() override
    {
        ManutenzioneFixture::SetUp();
        static int n = 0;
        // The process number keeps parallel runs apart, and the counter keeps apart the tests of
        // one run.
        db = QStringLiteral("manut_%1_%2").arg(QCoreApplication::applicationPid()).arg(++n);
        // The first opening names no database because it does not exist yet; the second, after
        // CREATE DATABASE, selects it so that the later statements can use bare table names.
        // apri() gives back an error only on failure, hence ASSERT_FALSE.
        ASSERT_FALSE(admin.apri(peer.account("maint")));
        run("CREATE DATABASE " + db);
        ASSERT_FALSE(admin.apri(peer.account("maint", db)));
        run("CREATE TABLE boiler_ID (customer_ID INT, boiler_ID INT, customer VARCHAR(80), boiler VARCHAR(80))");
        for (const char* t : {"Lang_events", "Lang_Status_ID"})
            run(QStringLiteral("CREATE TABLE %1 (Language VARCHAR(8), MB_VER VARCHAR(10), IDX_NO BIGINT, "
                               "Text VARCHAR(200))")
                    .arg(t));
        for (const char* t : {"Lang_signal", "Lang_error"})
            run(QStringLiteral("CREATE TABLE %1 (Language VARCHAR(8), MB_VER VARCHAR(10), Customer_ID INT, "
                               "Boiler_ID INT, IDX_NO BIGINT, Text VARCHAR(200), IDX_no_traslated INT)")
                    .arg(t));
        // One row per table marked 'old' tells replacing from adding: it is gone after a
        // replacement and still there after an addition.
        run("INSERT INTO boiler_ID VALUES (99, 99, 'old', 'old')");
        run("INSERT INTO Lang_events VALUES ('OLD', '0', 0, 'old')");
        run("INSERT INTO Lang_Status_ID VALUES ('OLD', '0', 0, 'old')");
        run("INSERT INTO Lang_signal VALUES ('OLD', '0', 0, 0, 1, 'old', 1)");
        run("INSERT INTO Lang_error VALUES ('OLD', '0', 0, 0, 1, 'old', 1)");
        small_tables();
        accesso = true;
        manutenzione_hooks.amministratore = [this] { return peer.account("maint", db); };
    }
    void TearDown() override
    {
        // The shared connection is closed before its database is dropped. The base TearDown comes
        // last and clears the hooks, one of which captures this fixture.
        Close_RdoConn();
        if (admin.aperta())
            run("DROP DATABASE " + db);
        admin.chiudi();
        ManutenzioneFixture::TearDown();
    }
    // The ASSERT leaves only this helper, so a caller goes on after a failed statement, with the
    // failure recorded.
    void run(const QString& sql)
    {
        QSqlQuery q;
        const auto e = admin.esegui(q, sql);
        ASSERT_FALSE(e) << sql.toStdString() << ": " << e->testo.toStdString();
    }
    // A refused statement or an empty result gives an invalid QVariant, which toInt() turns into
    // 0. A zero from old_rows() therefore proves little alone, and the tests check it beside
    // counts().
    QVariant value(const QString& sql)
    {
        QSqlQuery q;
        if (admin.esegui(q, sql) || !q.next())
            return {};
        return q.value(0);
    }
    QList<int> counts()
    {
        QList<int> out;
        for (const QString& t : kTables)
            out.append(value("SELECT COUNT(*) FROM " + t).toInt());
        return out;
    }
    QList<int> old_rows()
    {
        QList<int> out;
        // boiler_ID has no Text column, so its marker is looked for in customer.
        for (const QString& t : kTables)
            out.append(value("SELECT COUNT(*) FROM " + t + " WHERE " +
                             (t == "boiler_ID" ? QString("customer") : QString("Text")) + " = 'old'")
                           .toInt());
        return out;
    }

    QString db;
    ConnessioneServer admin;
};

TEST_F(ManutenzioneServer, YesReplacesEachTablesRows)
{
    notes.answer_yes = true;
    export_admin();
    EXPECT_EQ(notes.questions, QStringList{"Opzione -Q attiva cancello databse segnalie e traduzioni?"});
    EXPECT_EQ(notes.titles.value(0), "Errore!");
    // Three boilers come from the makers' lists of two, one and no models. The other tables hold
    // one row per text and protocol version: 2 events x 2 versions = 4, 1 state x 2 = 2, then 2 x
    // 2 = 4 for signals and for alarms.
    EXPECT_EQ(counts(), QList<int>({3, 4, 2, 4, 4}));
    EXPECT_EQ(old_rows(), QList<int>({0, 0, 0, 0, 0}));
    // Maker and model numbers start at 1 in the table: maker 1 with model 2 is the first maker's
    // second model, the one ending in a backslash.
    EXPECT_EQ(value("SELECT customer FROM boiler_ID WHERE customer_ID = 1 AND boiler_ID = 2").toString(),
              "Rossi's Caldaie") << "the value is bound, not the file's doubled text";
    EXPECT_EQ(value("SELECT boiler FROM boiler_ID WHERE customer_ID = 1 AND boiler_ID = 2").toString(), "Legna\\");
    EXPECT_EQ(value("SELECT IDX_NO FROM Lang_error WHERE IDX_no_traslated = 2 AND MB_VER = '1.5.3'").toLongLong(), 2);
    EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join('\n').toStdString();
    EXPECT_FALSE(RdoConn_aperta());
}

TEST_F(ManutenzioneServer, NoAddsToThem)
{
    export_admin();
    // The replacing counts plus the one seeded row in each table: 3 + 1, 4 + 1, 2 + 1, 4 + 1, 4 +
    // 1.
    EXPECT_EQ(counts(), QList<int>({4, 5, 3, 5, 5}));
    EXPECT_EQ(old_rows(), QList<int>({1, 1, 1, 1, 1}));
}

TEST_F(ManutenzioneServer, AnUnwritableLanguageFolderLeavesTheTablesAsTheyWere)
{
    // A plain file stands where the folder should be, so no file can be created under that path.
    // The answer is yes, yet the seeded rows must survive: an export that cannot write its file
    // must not have emptied its table first.
    write_file(data_path("not_a_folder"), "x");
    program_settings.language_path = data_path("not_a_folder/");
    notes.answer_yes = true;
    export_admin();
    EXPECT_EQ(counts(), QList<int>({1, 1, 1, 1, 1}));
    EXPECT_EQ(old_rows(), QList<int>({1, 1, 1, 1, 1}));
    // One error for each of the five table exports; the firmware text goes to another folder and
    // is still written.
    EXPECT_EQ(log_texts().filter("() ERROR:").size(), 5);
    EXPECT_NE(read("BIOS_OS/FW_Update.txt"), "<missing>");
}

TEST_F(ManutenzioneServer, AFailedOpenWritesEveryFileAndSendsNothing)
{
    // Only the password is spoiled, so the server is reached but refuses the login.
    manutenzione_hooks.amministratore = [this] {
        ParametriServer p = peer.account("maint", db);
        p.password = "wrong";
        return p;
    };
    notes.answer_yes = true;
    export_admin();
    EXPECT_EQ(notes.questions.size(), 1) << "asked whatever the opening gave";
    for (const QString& m : notes.messages)
        EXPECT_FALSE(m.startsWith("SQLcmd_RdoConn")) << m.toStdString();
    EXPECT_EQ(log_texts().filter("RdoConn not open").size(), 5);
    EXPECT_EQ(counts(), QList<int>({1, 1, 1, 1, 1}));
    for (const char* f : {"language/MySql_boiler_ID.ITA", "language/MySql_events.ITA", "language/MySql_Status_ID.ITA",
                          "language/MySql_Signal_0_0.ITA", "language/MySql_Errors_0_0.ITA", "BIOS_OS/FW_Update.txt"})
        EXPECT_NE(read(f), "<missing>") << f;
    // Two event texts for two versions give four lines, the same number as the rows sent when the
    // connection is open.
    EXPECT_EQ(read("language/MySql_events.ITA").count('\n'), 4);
}

TEST_F(ManutenzioneServer, AServiceModeConnectionAfterStartUpWritesTheSignalFilesOnly)
{
    notes.answer_yes = true;
    export_admin();
    const QStringList before = log_texts();
    // Maker and model of the connected board go into the file name, here Signal_2_1; the fixture's
    // blank board gives 0_0.
    scheda_connessa.costruttore = 2;
    scheda_connessa.modello = 1;
    manutenzione::export_signal_ID(); // as each connection in service mode does
    // Only log entries added since the snapshot are compared, so the lines of the full export
    // before it do not count.
    EXPECT_EQ(log_texts().mid(before.size()),
              QStringList{"export_signal_ID() RdoConn not open: no statement sent, files only"});
    EXPECT_TRUE(notes.messages.isEmpty());
    EXPECT_EQ(read("language/MySql_Signal_2_1.ITA").count('\n'), 4);
    // The counts are still those left by the full export, so the later call neither emptied nor
    // added to Lang_signal.
    EXPECT_EQ(counts(), QList<int>({3, 4, 2, 4, 4}));
}

TEST_F(ManutenzioneServer, TheMaintenanceTextMustMatchInCase)
{
    // These globals are put back by assignments at the end of the test, not by TearDown. The
    // checks here are EXPECTs, which carry on after a failure; an ASSERT would leave the changed
    // values to the next test.
    const DatiProgramma saved_dati = dati_programma;
    const ProgramState saved_state = program_state;
    const bool saved_modo_E = program_settings.modo_E;
    collega_manutenzione();
    program_settings.modo_E = true;
    program_state.BIOS_OS_path = data_path("BIOS_OS/");
    // The two texts differ only in letter case. That must count as no match: no question and
    // untouched tables, while the files are still written.
    dati_programma.chiavi.chiave_Q = "Manut_Text_Of_Program";
    program_state.argomento_Q = "manut_text_of_program";
    notes.answer_yes = true;
    export_admin();
    EXPECT_TRUE(notes.questions.isEmpty());
    EXPECT_EQ(counts(), QList<int>({1, 1, 1, 1, 1}));
    EXPECT_NE(read("language/MySql_boiler_ID.ITA"), "<missing>");
    EXPECT_NE(read("BIOS_OS/FW_Update.txt"), "<missing>");

    // The exact text asks; without an administrator account nothing opens.
    program_state.argomento_Q = "Manut_Text_Of_Program";
    export_admin();
    EXPECT_EQ(notes.questions.size(), 1);
    EXPECT_EQ(log_texts().filter("no administrator account").size(), 1);
    EXPECT_EQ(counts(), QList<int>({1, 1, 1, 1, 1}));

    dati_programma = saved_dati;
    program_state = saved_state;
    program_settings.modo_E = saved_modo_E;
    ::export_signal_ID = nullptr;
}

} // namespace
