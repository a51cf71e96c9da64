/*
 * Runs the start-up of the local SQLite database against files in different states: absent,
 * current, of an older layout, locked, damaged or impossible to create. init_localdb() opens the
 * file, probes its tables step by step, creates or upgrades what a probe finds wanting and empties
 * the data log; statements then go through LocalDb until chiudi_db() closes the file. The tests
 * compare table layouts, kept rows, log lines and sometimes the bytes of the file. An error line
 * in the log can be part of a normal start, whereas a message in notes.messages goes with a start
 * that failed.
 */
#include "core/localdb.h"

#include "tests/core/localdbfaults.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <QtEndian>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

// The columns of customer in table order.
const QStringList kCustomerColumns =
    QString("codice Nome Cognome Indir CAP Citta Telf Telc Email QVIP QVSMS QVEmail Qvserial Passwd_RO "
            "Passwd_RW Passwd_URO Passwd_URW Nota FW_VER MB_VER DATA_Creazione DATA_LastConn DATA_Replica_WR "
            "DATA_Replica_RD DATA_Collaudo Boiler_collaud Boiler_Sernum Boiler_modello Boiler_potenza "
            "Boiler_versione Boiler_allestimento Boiler_schemaELE Boiler_CAT")
        .split(' ');

// The first 18 columns of customer, the layout before the version columns.
const char* const kCustomer18 =
    "CREATE TABLE customer(codice INTEGER NOT NULL,Nome VARCHAR(40) NOT NULL,Cognome VARCHAR(40) NOT NULL,"
    "Indir VARCHAR(40) NOT NULL,CAP VARCHAR(6) NOT NULL,Citta VARCHAR(40) NOT NULL,Telf VARCHAR(40) NOT NULL,"
    "Telc VARCHAR(40) NOT NULL,Email VARCHAR(40) NOT NULL,QVIP VARCHAR(40) NOT NULL,QVSMS VARCHAR(40) NOT "
    "NULL,"
    "QVEmail VARCHAR(40) NOT NULL,Qvserial VARCHAR(20),Passwd_RO VARCHAR(20),Passwd_RW VARCHAR(20),"
    "Passwd_URO VARCHAR(20),Passwd_URW VARCHAR(20),Nota VARCHAR(200) NOT NULL";
// This text and the table definition above both lack the closing bracket, so a test can append
// further columns and values before it adds ")". The 18 values match the 18 columns by position,
// and the doubled apostrophe stores l'acqua.
const char* const kCustomer18Row =
    "INSERT INTO customer VALUES (7,'Anna','Rossi','Via Roma 1','00100','Roma','06','347','a@b.it',"
    "'10.0.0.5:501','347','n@b.it','#0011AABBCCDD','','','','','l''acqua'";

// Each test may leave the database open, so it is closed before the base fixture cleans up.
// Closing is harmless for a test that has closed it already.
class LocalDatabase : public ServicesFixture {
protected:
    void TearDown() override
    {
        chiudi_db();
        ServicesFixture::TearDown();
    }

    // Builds a database file the way an older program left it.
    void build_database(const QStringList& statements)
    {
        {
            // Uses a connection of its own, apart from the program's. The inner block makes the
            // handle and the query go out of scope before removeDatabase(), which Qt requires: a
            // connection still referenced there would stay in use and cause a warning.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "setup");
            db.setDatabaseName(localdb_path());
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            for (const QString& sql : statements)
                ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
            db.close();
        }
        QSqlDatabase::removeDatabase("setup");
    }

    // Asks SQLite for the columns in table order, which matters because rows are also inserted and
    // read by position. The table name can be bound since it is an argument of a table function. A
    // table that does not exist gives an empty list.
    static QStringList columns(const QString& table)
    {
        QStringList names;
        for (const QSqlRecord& r :
             LocalDb::query("SELECT name FROM pragma_table_info(?) ORDER BY cid", {table}).rows)
            names.append(r.value(0).toString());
        return names;
    }

    // A table name after FROM cannot be bound as a value, so it is joined to the text; the callers
    // pass fixed names. A failed statement gives -1, not 0.
    static qint64 rows(const QString& table) { return LocalDb::count("SELECT * FROM " + table); }

    // Asks for the index by name and for its unique flag together, as an index without that flag
    // would let duplicate events in. The column name is quoted because UNIQUE is an SQL keyword.
    static bool has_unique_event_index()
    {
        return LocalDb::count("SELECT * FROM pragma_index_list('logeventi') WHERE name = 'IDX_logeventi' AND "
                              "\"unique\" = 1") == 1;
    }

    QStringList error_lines() const { return log_texts().filter("init_localdb() ERROR"); }
};

TEST_F(LocalDatabase, EmptyFolderGetsAllTablesOwnerOnly)
{
    init_localdb();
    ASSERT_TRUE(localdb_available());

    EXPECT_EQ(columns("customer"), kCustomerColumns);
    EXPECT_EQ(columns("revision"), QStringList({"RevHi", "RevLo"}));
    EXPECT_EQ(columns("boiler"), QStringList({"modello", "pwrcal", "alim", "Qvserial"}));
    EXPECT_EQ(columns("logeventi"),
              QStringList({"PC_id", "Qvserial", "data", "IDevento", "Evento", "dato1", "dato2", "descr"}));
    EXPECT_EQ(columns("logdati"),
              QStringList({"Qvserial", "idx", "data", "TempFumi", "TempFiamma", "TempOUT", "TempIN", "TExter",
                           "Camera_Pa", "Lambda", "Press_vapore", "TSolare", "TBoiler"}));
    // A new database must carry exactly one revision row, 1.0. A second row would mean that the
    // start-up had inserted it again.
    const auto revision = LocalDb::query("SELECT RevHi, RevLo FROM revision").rows;
    ASSERT_EQ(revision.size(), 1);
    EXPECT_EQ(revision[0].value(0).toInt(), 1);
    EXPECT_EQ(revision[0].value(1).toInt(), 0);
    EXPECT_TRUE(has_unique_event_index());

    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(data_path("vormex.mdb")).constData(), &st), 0);
    // Masking with 0777 leaves the permission bits: the owner may read and write, and group and
    // others get nothing.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // On a new file these errors are the normal course. Opening fails with 14 as there is no file
    // yet, and each failed Select then shows that its table has to be created. Comparing the whole
    // list also fixes the order of the steps, and the check after it shows that none of this
    // reaches the user.
    EXPECT_EQ(log_texts(),
              QStringList({
                  "init_localdb(): init Microsoft.Jet.OLEDB.4.0",
                  "init_localdb() ERROR passo 1 SQL() :14 unable to open database file",
                  "init_localdb() ERROR passo 2 SQL(Select * from revision) :1 no such table: revision",
                  "init_localdb() ERROR passo 3 SQL(Select * from customer) :1 no such table: customer",
                  "init_localdb() ERROR passo 4 SQL(Select * from boiler) :1 no such table: boiler",
                  "init_localdb() ERROR passo 5 SQL(Select * from logeventi) :1 no such table: logeventi",
                  "init_localdb() ERROR passo 6 SQL(drop table logdati) :1 no such table: logdati",
                  "init_localdb() ERROR passo 7 SQL(Select * from logdati) :1 no such table: logdati",
              }));
    EXPECT_TRUE(notes.messages.isEmpty());
}

// SQLite counts the write transactions of a file in its header (bytes 24 to
// 27): the layout of a new database is written in one, and a restart (the
// data log dropped and made anew) in one more.
TEST_F(LocalDatabase, LayoutIsWrittenInOneTransaction)
{
    // Reads the counter from the file itself, without SQLite, so that reading cannot change it.
    // The number is stored big-endian, and a file too short to hold it gives -1, which matches
    // neither expected value.
    const auto change_counter = [] {
        QFile file(localdb_path());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray header = file.read(28);
        return header.size() < 28 ? -1 : qFromBigEndian<qint32>(header.constData() + 24);
    };
    init_localdb();
    ASSERT_TRUE(localdb_available());
    // The file is closed before its bytes are read, so that the connection has nothing left to
    // write.
    chiudi_db();
    EXPECT_EQ(change_counter(), 1);
    init_localdb();
    ASSERT_TRUE(localdb_available());
    chiudi_db();
    EXPECT_EQ(change_counter(), 2);
}

TEST_F(LocalDatabase, RestartEmptiesDataLogAndKeepsCustomersAndEvents)
{
    init_localdb();
    // Gives values for the thirteen columns that may not be null in the 18-column layout; the
    // remaining ones are left to be null.
    ASSERT_TRUE(
        LocalDb::exec("INSERT INTO customer (codice,Nome,Cognome,Indir,CAP,Citta,Telf,Telc,Email,QVIP,QVSMS,"
                      "QVEmail,Nota) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                      {1, "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"}));
    ASSERT_TRUE(LocalDb::exec("INSERT INTO logeventi (Qvserial,data,IDevento) VALUES (?,?,?)",
                              {"#0011AABBCCDD", QDateTime(QDate(2025, 3, 1), QTime(8, 0)), 100}));
    ASSERT_TRUE(LocalDb::exec("INSERT INTO logdati VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                              {"#0011AABBCCDD", 1, "2025-03-01 08:00:00", 1, 2, 3, 4, 5, 6, 7.5, 8, 9, 10}));
    chiudi_db();
    // The log goes on growing through a test, so its length is noted and only the lines of the
    // second start are compared.
    const qsizetype lines_before = log_texts().size();

    init_localdb();
    ASSERT_TRUE(localdb_available());
    EXPECT_EQ(rows("customer"), 1);
    EXPECT_EQ(rows("logeventi"), 1);
    EXPECT_EQ(rows("logdati"), 0);
    EXPECT_EQ(rows("revision"), 1);
    // A single error is left on a restart. The other tables answer their probes and the drop of
    // step 6 succeeds, so only the Select of step 7 fails, on the table just dropped, which is
    // then created empty.
    EXPECT_EQ(
        log_texts().mid(lines_before),
        QStringList({"init_localdb(): init Microsoft.Jet.OLEDB.4.0",
                     "init_localdb() ERROR passo 7 SQL(Select * from logdati) :1 no such table: logdati"}));
}

TEST_F(LocalDatabase, DuplicateEventIsRefusedByTheUniqueIndex)
{
    init_localdb();
    const QString insert = "INSERT INTO logeventi (Qvserial,data,IDevento,Evento) VALUES (?,?,?,?)";
    const QDateTime when(QDate(2025, 3, 1), QTime(8, 0, 5));
    ASSERT_TRUE(LocalDb::exec(insert, {"#0011AABBCCDD", when, 100, "Accensione"}));
    // Repeats the same serial, time, code and name. The refusal has to come back as a result with
    // an error text, so a caller can go on after it.
    const LocalDb::Result again = LocalDb::exec(insert, {"#0011AABBCCDD", when, 100, "Accensione"});
    EXPECT_FALSE(again.ok);
    EXPECT_FALSE(again.error_text.isEmpty());
    // Another time or another code is a new event.
    EXPECT_TRUE(LocalDb::exec(insert, {"#0011AABBCCDD", when.addSecs(1), 100, "Accensione"}));
    EXPECT_TRUE(LocalDb::exec(insert, {"#0011AABBCCDD", when, 101, "Spegnimento"}));
    EXPECT_EQ(rows("logeventi"), 3);
    // The row numbers start at 1 and are given by the database, since the insert leaves PC_id out.
    // The time is stored as text in the form yyyy-MM-dd hh:mm:ss, without fractions or a zone.
    const auto stored = LocalDb::query("SELECT PC_id, data FROM logeventi ORDER BY PC_id").rows;
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0].value("PC_id").toInt(), 1);
    EXPECT_EQ(stored[0].value("data").toString(), "2025-03-01 08:00:05");
}

TEST_F(LocalDatabase, CloseTwiceIsHarmlessAndStatementsThenFail)
{
    // Closing before anything was opened must be harmless too, as must the second of the two calls
    // further down.
    chiudi_db();
    init_localdb();
    ASSERT_TRUE(localdb_available());
    chiudi_db();
    chiudi_db();
    EXPECT_FALSE(localdb_available());
    EXPECT_FALSE(conn_localdb().isOpen());
    const LocalDb::Result r = LocalDb::exec("DELETE FROM logdati");
    EXPECT_FALSE(r.ok);
    // A count that cannot be made is -1. Callers can thus tell a closed database from an empty
    // table, which gives 0.
    EXPECT_EQ(LocalDb::count("SELECT * FROM customer"), -1);
    init_localdb();
    EXPECT_TRUE(localdb_available());
}

TEST_F(LocalDatabase, OlderCustomerTablesGainTheirColumnsInOrderWithRowsKept)
{
    // One older layout: the statements that build it and the upgrade lines the log has to show for
    // it.
    struct Case {
        const char* name;
        QString create;
        QString row;
        QStringList expected_log;
    };
    const QString version_cols = ",FW_VER VARCHAR(30),MB_VER VARCHAR(30)";
    // The 18-column table goes through both upgrades, the two version columns and then the 13
    // production columns, which makes 33. The 20-column table already has the first two and must
    // skip that step; adding them again would fail.
    const Case cases[] = {
        {"18 columns",
         QString(kCustomer18) + ")",
         QString(kCustomer18Row) + ")",
         {"init_localdb() alter table customer add FW_VER VARCHAR(30),MB_VER VARCHAR(30)",
          "init_localdb() alter table customer add pruduction data VER 1"}},
        {"20 columns",
         QString(kCustomer18) + version_cols + ")",
         QString(kCustomer18Row) + ",'1.2','1.5.3')",
         {"init_localdb() alter table customer add pruduction data VER 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a file of its own, because the table left by the case before is
        // already upgraded.
        QFile::remove(localdb_path());
        build_database({c.create, c.row});
        const qsizetype lines_before = log_texts().size();
        init_localdb();
        ASSERT_TRUE(localdb_available());
        EXPECT_EQ(columns("customer"), kCustomerColumns);
        EXPECT_EQ(log_texts().mid(lines_before).filter("alter table"), c.expected_log);
        const auto kept = LocalDb::query("SELECT * FROM customer").rows;
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(kept[0].value("codice").toInt(), 7);
        EXPECT_EQ(kept[0].value("Nota").toString(), "l'acqua");
        // The serial number must be readable at position 12 as well as by name, so the upgrade may
        // append columns but not move the old ones. Columns that were added are null in an old
        // row.
        EXPECT_EQ(kept[0].value(12).toString(), "#0011AABBCCDD");
        EXPECT_TRUE(kept[0].isNull("Boiler_CAT"));
        // The positional insert of a whole row fits the upgraded table.
        QVariantList whole_row;
        // Builds one value for each of the 33 columns: the number 8 for codice and "x" for the
        // other 32. The statement has the matching count, 32 times "?," and a last "?".
        for (int i = 0; i < kCustomerColumns.size(); ++i)
            whole_row.append(i == 0 ? QVariant(8) : QVariant("x"));
        EXPECT_TRUE(
            LocalDb::exec("INSERT INTO customer VALUES (" + QString("?,").repeated(32) + "?)", whole_row));
        chiudi_db();
    }
}

// A customer row keeps the identity it was given, and no later row is given
// it again, also after the last row was deleted; a file of an older program
// keeps its rows and their identities and gives new ones after them.
TEST_F(LocalDatabase, CustomerRowIdentityIsNeverGivenTwice)
{
    struct Case {
        const char* name;
        QStringList older; // the file as an older program left it; empty: a new file
        QList<qint64> kept; // the identities of the rows found in it
    };
    // Three starting points: no file, three rows without gaps, and two rows of which the first was
    // deleted. In the last one the remaining row must keep identity 2 and not be renumbered to 1
    // when the table is upgraded.
    const Case cases[] = {
        {"new file", {}, {}},
        {"18 columns with rows",
         {QString(kCustomer18) + ")", QString(kCustomer18Row) + ")", QString(kCustomer18Row) + ")",
          QString(kCustomer18Row) + ")"},
         {1, 2, 3}},
        {"33 columns after a deletion",
         {QString(kCustomer18) + ",FW_VER VARCHAR(30),MB_VER VARCHAR(30))", QString(kCustomer18Row) + ",'1','2')",
          QString(kCustomer18Row) + ",'1','2')", "DELETE FROM customer WHERE rowid = 1"},
         {2}},
    };
    // Sorted by identity, so the last element is the highest one given to a row that still exists.
    const auto identities = [] {
        QList<qint64> ids;
        for (const QSqlRecord& r : LocalDb::query("SELECT rowid FROM customer ORDER BY rowid").rows)
            ids.append(r.value(0).toLongLong());
        return ids;
    };
    const auto add = [](const QString& nome) {
        return LocalDb::exec("INSERT INTO customer (codice, Nome, Cognome, Indir, CAP, Citta, Telf, Telc, Email, "
                             "QVIP, QVSMS, QVEmail, Nota) VALUES (1, ?, '', '', '', '', '', '', '', '', '', '', '')",
                             {nome})
            .ok;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(localdb_path());
        if (!c.older.isEmpty())
            build_database(c.older);
        init_localdb();
        ASSERT_TRUE(localdb_available());
        EXPECT_EQ(identities(), c.kept);
        // The highest identity given so far, counting rows deleted since. New ones are measured
        // against this and not against the rows still present.
        qint64 highest = c.kept.isEmpty() ? 0 : c.kept.last();
        // The newest row deleted, then a new one, three times; then two rows
        // by one statement; then a restart of the program.
        for (int round = 0; round < 3; ++round) {
            ASSERT_TRUE(add(QString("N%1").arg(round)));
            const qint64 given = identities().last();
            // An ordinary SQLite rowid is the highest existing one plus 1, so after the last row
            // is deleted its number would come back. With rows 1 to 3 kept, the first new row must
            // get at least 4 and, once that is deleted, the next at least 5.
            EXPECT_GT(given, highest) << "round " << round;
            highest = std::max(highest, given);
            ASSERT_TRUE(LocalDb::exec("DELETE FROM customer WHERE rowid = ?", {given}));
        }
        // SELECT * does not include the rowid, so the copies need new identities. The row count
        // depends on the case: two copies with three rows kept, one with one row kept, and none in
        // the new file, whose rows have all been deleted.
        ASSERT_TRUE(LocalDb::exec("INSERT INTO customer SELECT * FROM customer WHERE rowid IN (SELECT rowid FROM "
                                  "customer LIMIT 2)"));
        chiudi_db();
        init_localdb();
        // Added after a restart, so the highest identity must be remembered in the file and not
        // only in the running program.
        ASSERT_TRUE(add("dopo"));
        const QList<qint64> after = identities();
        // The old rows come first with their old identities. The rest, the copies and the row
        // added after the restart, must lie above every identity used in the rounds.
        EXPECT_EQ(after.mid(0, c.kept.size()), c.kept);
        for (qsizetype i = c.kept.size(); i < after.size(); ++i)
            EXPECT_GT(after[i], highest) << "row " << i;
        EXPECT_EQ(QSet<qint64>(after.cbegin(), after.cend()).size(), after.size());
        chiudi_db();
    }
}

TEST_F(LocalDatabase, OlderEventTablesKeepTheirEvents)
{
    const QString without_descr =
        "CREATE TABLE logeventi(PC_id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,"
        "Qvserial VARCHAR(20) NOT NULL,data DATETIME,IDevento LONG,Evento VARCHAR(30),"
        "dato1 VARCHAR(30),dato2 VARCHAR(60))";
    // A layout without PC_id. Such a column cannot simply be added later, because SQLite's ALTER
    // TABLE cannot add a primary key.
    const QString without_row_number = "CREATE TABLE logeventi(Qvserial VARCHAR(20) NOT NULL,data DATETIME,"
                                       "IDevento LONG,Evento VARCHAR(60),dato1 VARCHAR(60),dato2 VARCHAR(60),"
                                       "descr VARCHAR(100))";
    const QString one_event = "INSERT INTO logeventi (Qvserial,data,IDevento) VALUES ('#0011AABBCCDD',"
                              "'2020-01-01 10:10:00',100)";
    struct Case {
        const char* name;
        QStringList statements;
        qint64 events;
        bool has_row_number;
        QStringList expected_errors;
    };
    const QString descr_line =
        "init_localdb() ERROR passo 32 SQL(select descr from logeventi) :1 no such column: descr";
    const QString pc_id_line =
        "init_localdb() ERROR passo 31 SQL(select PC_id from logeventi) :1 no such column: PC_id";
    // What happens to a table without PC_id depends on its rows. With an event in it the table
    // stays without the column, so that the event is kept; when empty it ends up with the column.
    // A missing descr is added in place and the event stays.
    const Case cases[] = {
        {"no descr, one event", {without_descr, one_event}, 1, true, {descr_line}},
        {"no row number, one event", {without_row_number, one_event}, 1, false, {pc_id_line}},
        {"no row number, empty", {without_row_number}, 0, true, {pc_id_line}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(localdb_path());
        // The customer table is there for the sake of the filter further down: "passo 3" matches
        // steps 31 and 32 but also step 3, which would log an error if that table were missing.
        build_database(QStringList{"CREATE TABLE revision(RevHi INTEGER NOT NULL,RevLo INTEGER NOT NULL)",
                                   QString(kCustomer18) + ")"} +
                       c.statements);
        const qsizetype lines_before = log_texts().size();
        init_localdb();
        ASSERT_TRUE(localdb_available());
        EXPECT_EQ(rows("logeventi"), c.events);
        EXPECT_TRUE(columns("logeventi").contains("descr"));
        EXPECT_EQ(columns("logeventi").contains("PC_id"), c.has_row_number);
        // The unique index is expected in each case, also on the table that keeps its old form
        // without PC_id.
        EXPECT_TRUE(has_unique_event_index());
        const QStringList errors = log_texts().mid(lines_before).filter("init_localdb() ERROR");
        EXPECT_EQ(errors.filter("passo 3"), c.expected_errors);
        chiudi_db();
    }
}

TEST_F(LocalDatabase, FileThatIsNotSqliteIsRefusedAndLeftAlone)
{
    // The length is given because the text contains zero bytes; without it the array would end at
    // the first of them. It counts 4 leading bytes, 15 letters and blanks, and a final zero.
    QByteArray access("\x00\x01\x00\x00Standard Jet DB\x00", 20);
    access.append(QByteArray(2048 - access.size(), '\x5A'));
    write_file(localdb_path(), access);

    init_localdb();
    EXPECT_FALSE(localdb_available());
    // A refused file must not be opened by a later statement either. CREATE TABLE is used because
    // it would write to the file if it got through.
    EXPECT_FALSE(LocalDb::exec("CREATE TABLE x(a INTEGER)").ok);
    QFile f(localdb_path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), access);
    const QString line = "init_localdb() ERROR passo 1 SQL() :26 damaged: file is not a database: " + localdb_path();
    // The user gets one message, the same line as the log, with the path in it. No further steps
    // are logged, so the start-up stopped at the first.
    EXPECT_EQ(notes.messages, QStringList{line});
    EXPECT_EQ(error_lines(), QStringList{line});
}

// Another program holds the file under a lock, from before the start or from
// later on: the statements say so, nothing in the file changes, and once the
// lock is gone the next statement finds the database again, without a restart.
TEST_F(LocalDatabase, LockByAnotherProgramIsSaidAndOutlived)
{
    struct Case {
        const char* name;
        const char* begin;
        bool from_the_start;
    };
    const Case cases[] = {
        {"write lock before the start", "BEGIN IMMEDIATE", true},
        {"exclusive lock before the start", "BEGIN EXCLUSIVE", true},
        {"exclusive lock after the start", "BEGIN EXCLUSIVE", false},
    };
    init_localdb();
    // Adds a second revision row next to the 1.0 of the start-up. The two rows found at the end of
    // each round show that the real content is read again.
    ASSERT_TRUE(LocalDb::exec("INSERT INTO revision VALUES (?, ?)", {2, 5}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chiudi_db();
        notes.messages.clear();
        const QByteArray before = read_file(localdb_path());
        // The lock lasts as long as this object. An optional lets it begin at different points of
        // a round and end in the middle of it through reset().
        std::optional<LocalDbHold> hold;
        if (c.from_the_start) {
            hold.emplace(localdb_path(), c.begin);
            init_localdb();
            EXPECT_FALSE(localdb_available());
            ASSERT_EQ(notes.messages.size(), 1);
            EXPECT_TRUE(notes.messages[0].contains("locked by another program")) << notes.messages[0].toStdString();
        } else {
            // Here the start-up succeeds first and the lock comes afterwards, so the failure has
            // to be noticed by the statement on a database that is already open.
            init_localdb();
            ASSERT_TRUE(localdb_available());
            hold.emplace(localdb_path(), c.begin);
        }
        // Even a plain read has to report the lock, with the short text a user can understand, and
        // this holds for the write lock as well as the exclusive one.
        const LocalDb::Result locked = LocalDb::query("SELECT RevHi FROM revision");
        EXPECT_FALSE(locked.ok);
        EXPECT_EQ(locked.error_text, "locked by another program");
        hold.reset();
        // The bytes are compared only when the start-up was locked out. In the other case it ran
        // normally, and it changes the file by dropping the data log and making it anew.
        if (c.from_the_start) {
            EXPECT_EQ(read_file(localdb_path()), before);
        }
        LocalDb::Result r;
        // The query is repeated, as the database need not answer at the first try after the lock
        // is gone. The last result is kept in r, so a failure can print its error text and the row
        // count can be checked afterwards.
        EXPECT_TRUE(succeeds_soon(
            [&] {
                r = LocalDb::query("SELECT RevHi FROM revision ORDER BY RevHi");
                return r.ok;
            },
            5000))
            << r.error_text.toStdString();
        EXPECT_EQ(r.rows.size(), 2);
        EXPECT_TRUE(localdb_available());
    }
}

// A file broken off midway or with a page overwritten: said damaged, to the
// start-up and to every statement, and left byte for byte as it was.
TEST_F(LocalDatabase, DamagedFileIsSaidDamagedAndLeftAlone)
{
    struct Case {
        const char* name;
        std::function<QByteArray(QByteArray)> damage;
    };
    // The cut lies 100 bytes past the middle, so the file ends inside a page. The overwriting
    // reads the page size from the file header (bytes 16 and 17, big-endian) and fills the second
    // and third pages. The first page with the header stays whole, so the file still looks like a
    // database when it is opened.
    const Case cases[] = {
        {"truncated", [](QByteArray b) { return b.left(b.size() / 2 + 100); }},
        {"a page overwritten", [](QByteArray b) {
             const qsizetype page = qFromBigEndian<quint16>(b.constData() + 16);
             for (qsizetype i = page; i < 3 * page && i < b.size(); ++i)
                 b[i] = '\x5A';
             return b;
         }},
    };
    init_localdb();
    // 200 names of 30 letters are already 6000 bytes, so the table needs more than one page of
    // 4096 and the damage has something to hit.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(LocalDb::exec("INSERT INTO customer (codice,Nome,Cognome,Indir,CAP,Citta,Telf,Telc,Email,QVIP,"
                                  "QVSMS,QVEmail,Nota) VALUES (?,?,'','','','','','','','','','','')",
                                  {i, QString(30, QChar('a' + i % 26))}));
    chiudi_db();
    const QByteArray sound = read_file(localdb_path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray broken = c.damage(sound);
        // Each case writes its damaged copy of the same sound file, so the cases do not add up.
        write_file(localdb_path(), broken);
        notes.messages.clear();
        init_localdb();
        EXPECT_FALSE(localdb_available());
        ASSERT_EQ(notes.messages.size(), 1);
        EXPECT_TRUE(notes.messages[0].contains("damaged: ")) << notes.messages[0].toStdString();
        const LocalDb::Result r = LocalDb::query("SELECT COUNT(*) FROM customer");
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error_text.startsWith("damaged: ")) << r.error_text.toStdString();
        // A statement that would write is tried as well, since the comparison below has to show
        // that nothing reached the file.
        EXPECT_FALSE(LocalDb::exec("DELETE FROM customer").ok);
        // Closed before the comparison, so that a change made while closing would be seen too.
        chiudi_db();
        EXPECT_EQ(read_file(localdb_path()), broken);
    }
}

TEST_F(LocalDatabase, FailureToCreateIsShownOnceAndLeavesTheDatabaseUnavailable)
{
    struct Case {
        const char* name;
        QString app_path;
        QString database;
    };
    const Case cases[] = {
        {"folder where the file should be", data_path("sub") + "/", "folder.mdb"},
        {"link to nowhere", data_path("sub") + "/", "dangling.mdb"},
        {"name leaving the folder", data_path("sub") + "/", "../vormex.mdb"},
        {"name with a folder", data_path("sub") + "/", "x/vormex.mdb"},
        {"empty name", data_path("sub") + "/", ""},
    };
    // SQLite cannot open a folder as a database file, and the link's target lies in a folder that
    // does not exist, so no file can be created through it.
    ASSERT_TRUE(QDir().mkpath(data_path("sub/folder.mdb")));
    ASSERT_TRUE(QFile::link(data_path("nowhere/target.mdb"), data_path("sub/dangling.mdb")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notes.messages.clear();
        // The path of the database is put together from these two settings, so changing them is
        // enough to send the next start elsewhere.
        program_settings.app_path = c.app_path;
        program_settings.DATABASE = c.database;
        init_localdb();
        EXPECT_FALSE(localdb_available());
        ASSERT_EQ(notes.messages.size(), 1);
        EXPECT_TRUE(notes.messages[0].startsWith("init_localdb() ERROR passo 1 SQL() :14 "));
        // From the folder "sub" the name "../vormex.mdb" would end up exactly here. That no file
        // appears shows that the name was refused, and not just that an error was reported.
        EXPECT_FALSE(QFileInfo::exists(data_path("vormex.mdb")));
    }
}

TEST_F(LocalDatabase, StatementsBindTheirValues)
{
    init_localdb();
    // Put into the statement as text, this name would end the value and drop the table. As a bound
    // value it is stored and found again unchanged, and the apostrophe in l'acqua needs no
    // doubling.
    const QString hostile = "x'); DROP TABLE customer; --";
    ASSERT_TRUE(LocalDb::exec(
        "INSERT INTO customer (codice,Nome,Cognome,Indir,CAP,Citta,Telf,Telc,Email,QVIP,QVSMS,"
        "QVEmail,Nota,DATA_Collaudo) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
        {3, hostile, "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l'acqua", QDate(2019, 3, 5)}));
    const auto row =
        LocalDb::query("SELECT Nome, Nota, DATA_Collaudo FROM customer WHERE Nome = ?", {hostile}).rows;
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row[0].value("Nota").toString(), "l'acqua");
    // A date without a time is stored with midnight added, so it has the same form as the date and
    // time values.
    EXPECT_EQ(row[0].value("DATA_Collaudo").toString(), "2019-03-05 00:00:00");
    // The bound number is compared as a number: the stored codice 3 is above 2 but not above 3.
    EXPECT_EQ(LocalDb::count("SELECT * FROM customer WHERE codice > ?", {2}), 1);
    EXPECT_EQ(LocalDb::count("SELECT * FROM customer WHERE codice > ?", {3}), 0);
    // One statement at a time: a second one after ";" is refused, not run.
    EXPECT_FALSE(LocalDb::exec("DELETE FROM logdati; DROP TABLE customer").ok);
    EXPECT_EQ(rows("customer"), 1);
    // The error comes back in two parts, SQLite's result code as text and the bare message without
    // any prefix.
    const LocalDb::Result bad = LocalDb::exec("SELECT nosuch FROM customer");
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.error_number, "1");
    EXPECT_EQ(bad.error_text, "no such column: nosuch");
}

TEST(SqlText, EveryApostropheIsDoubled)
{
    // Each apostrophe is doubled on its own, so a pair that is already doubled becomes four.
    // Applying the function twice to the same text would therefore change its content.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"l'acqua", "l''acqua"}, {"a'b'c", "a''b''c"}, {"''", "''''"}, {"none", "none"}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(raddoppia_apice(c.in), c.out) << c.in;
}

TEST(SqlText, CultureTagOfALanguageCode)
{
    // The codes are matched in capitals only, so "ita" does not give the Italian tag, and an
    // unlisted code such as GER is not given another language's tag.
    const struct {
        const char* code;
        const char* tag;
    } cases[] = {{"ITA", "it-IT"}, {"ENG", "en-GB"}, {"ESP", "es-ES"}, {"POR", "pt-PT"},
                 {"FRA", "fr-FR"}, {"ita", ""},      {"GER", ""},      {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(codice_cultura(c.code), c.tag) << c.code;
}

} // namespace
