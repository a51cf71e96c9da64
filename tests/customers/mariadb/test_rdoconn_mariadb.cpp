/*
 * Checks the shared server connection behind Open_RdoConn, SQLcmd_RdoConn and Close_RdoConn, and
 * the separate ConnessioneServer objects, against a real MariaDB server. The shared functions
 * return 0 on success and otherwise an error number, also reporting to the log and the message
 * boxes, both of which the tests read. The shared connection outlives a single test, so the
 * fixture closes it before and after each one. Where a result must not depend on the shared
 * connection, a ConnessioneServer looks at the server independently.
 */
#include "customers/rdoconn.h"

#include "tests/support/testsupport.h"

#include "mariadbpeer.h"

#include <QCoreApplication>
#include <QSqlQuery>

namespace {

class RdoConnServer : public WithMariadb<ServicesFixture> {
protected:
    void SetUp() override
    {
        WithMariadb<ServicesFixture>::SetUp();
        Close_RdoConn();
    }
    void TearDown() override
    {
        Close_RdoConn();
        WithMariadb<ServicesFixture>::TearDown();
    }

    qint32 open(const ParametriServer& p) { return Open_RdoConn(p.user, p.password, p.server, p.driver, p.database); }
};

TEST_F(RdoConnServer, RefusedSecondStatementOfThree)
{
    ASSERT_EQ(open(peer.account("reader", "vormex")), 0);
    EXPECT_EQ(SQLcmd_RdoConn("SELECT COUNT(*) FROM conn_log"), 0);
    // 1146 is the server's own number for an unknown table, passed through unchanged. The refusal
    // must not close the connection: the next statement, with a bound value, still succeeds.
    EXPECT_EQ(SQLcmd_RdoConn("SELECT * FROM no_such_table"), 1146);
    EXPECT_EQ(SQLcmd_RdoConn("SELECT * FROM conn_log WHERE SerialNO = ?", {"00.1A.2B.3C.4D.5E"}), 0);
    EXPECT_EQ(Close_RdoConn(), 0);

    // The one refused statement accounts for both log lines and both messages; the two good ones
    // add nothing.
    ASSERT_EQ(log_texts().size(), 2);
    EXPECT_TRUE(log_texts()[0].startsWith("SQLcmd_RdoConn() ERROR 1146 ")) << log_texts()[0].toStdString();
    EXPECT_TRUE(log_texts()[1].startsWith("SQLcmd_RdoConn() ERROR:  Description: Table 'vormex.no_such_table' "
                                          "doesn't exist Number: 1146"))
        << log_texts()[1].toStdString();
    ASSERT_EQ(notes.messages.size(), 2);
    EXPECT_TRUE(notes.messages[0].startsWith("SQLcmd_RdoConn() ERROR: 1146 "));
    EXPECT_EQ(notes.messages[1], "Table 'vormex.no_such_table' doesn't exist 1146");
    EXPECT_FALSE(log_texts().join('\n').contains("SELECT")) << "the statement text is not logged";
}

TEST_F(RdoConnServer, StatementOutsideAnOpenConnectionReachesNothing)
{
    const ParametriServer maint = peer.account("maint");
    // The process number keeps parallel runs from sharing a database. The account is opened
    // without one, so the table is named in full each time.
    const QString db = "manut_" + QString::number(QCoreApplication::applicationPid());
    ASSERT_EQ(open(maint), 0);
    ASSERT_EQ(SQLcmd_RdoConn("CREATE DATABASE " + db), 0);
    ASSERT_EQ(SQLcmd_RdoConn("CREATE TABLE " + db + ".t (v INT)"), 0);
    ASSERT_EQ(Close_RdoConn(), 0);

    EXPECT_NE(SQLcmd_RdoConn("INSERT INTO " + db + ".t VALUES (1)"), 0);
    EXPECT_EQ(notes.messages.value(0), QString("SQLcmd_RdoConn() ERROR: 1 Connection not open"));

    ASSERT_EQ(open(maint), 0);
    {
        // A second connection counts the rows, which shows that the refused INSERT was neither
        // sent nor kept for the reopening. The block ends the query and then the connection before
        // the database is dropped.
        ConnessioneServer c;
        ASSERT_FALSE(c.apri(maint));
        QSqlQuery q;
        ASSERT_FALSE(c.esegui(q, "SELECT COUNT(*) FROM " + db + ".t"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 0);
    }
    EXPECT_EQ(SQLcmd_RdoConn("DROP DATABASE " + db), 0);
}

// Every column of a table through its select list: the dates as the server's
// text, read back to their fields whatever the client library's date decoding.
TEST_F(RdoConnServer, TableColumnsCarryDatesAsTextInTheTablesOrder)
{
    const QString db = "manut_d" + QString::number(QCoreApplication::applicationPid());
    ConnessioneServer c;
    ASSERT_FALSE(c.apri(peer.account("maint")));
    QSqlQuery q;
    ASSERT_FALSE(c.esegui(q, "CREATE DATABASE " + db));
    ASSERT_FALSE(c.esegui(q, "CREATE TABLE " + db + ".t (n INT, d DATETIME, f DATETIME(3), g DATE, "
                             "s TIMESTAMP NULL, `a``b` VARCHAR(9))"));
    // The second row holds zero dates and Nulls, the values that have no date to read back.
    ASSERT_FALSE(c.esegui(q, "INSERT INTO " + db + ".t VALUES (1, '2024-03-06 08:00:00', '2024-03-06 08:00:00.125', "
                             "'2024-03-06', '2024-03-06 09:30:00', 'x'), (2, '0000-00-00 00:00:00', NULL, "
                             "'0000-00-00', NULL, NULL)"));
    QString colonne;
    ASSERT_FALSE(c.colonne_testo(db + ".t", colonne));
    // The four date and time types are cast to text under their own names, while INT and VARCHAR
    // pass as they are. The backtick inside a column name stays doubled.
    EXPECT_EQ(colonne, "`n`, CAST(`d` AS CHAR) AS `d`, CAST(`f` AS CHAR) AS `f`, CAST(`g` AS CHAR) AS `g`, "
                       "CAST(`s` AS CHAR) AS `s`, `a``b`");
    // Only the columns named, in the table's order, whatever their letter case.
    QString scelte;
    // "A`B" is asked for first but comes out second, as in the table, and a name the table does
    // not have is dropped without an error.
    ASSERT_FALSE(c.colonne_testo(db + ".t", scelte, {"A`B", "D", "assente"}));
    EXPECT_EQ(scelte, "CAST(`d` AS CHAR) AS `d`, `a``b`");
    ASSERT_FALSE(c.esegui(q, "SELECT " + colonne + " FROM " + db + ".t WHERE n > ? ORDER BY n", {0}));
    QStringList righe;
    while (q.next()) {
        QStringList r{q.value(0).toString()};
        for (int i = 1; i <= 4; ++i) {
            const QDateTime d = data_server(q.value(i));
            // An invalid date is written as "-", so a zero date and a Null look alike: the second
            // row becomes 2|-|-|-|-| with an empty end for its Null text. In the first row the
            // milliseconds .125 survive and the plain DATE reads as midnight.
            r.append(d.isValid() ? d.toString("yyyy-MM-dd HH:mm:ss.zzz") : "-");
        }
        r.append(q.value(5).toString());
        righe.append(r.join('|'));
    }
    EXPECT_EQ(righe, QStringList({"1|2024-03-06 08:00:00.000|2024-03-06 08:00:00.125|2024-03-06 00:00:00.000|"
                                  "2024-03-06 09:30:00.000|x",
                                  "2|-|-|-|-|"}));
    ASSERT_FALSE(c.esegui(q, "DROP DATABASE " + db));
}

TEST_F(RdoConnServer, FailedOpenReportsStepFourAndLeavesTheConnectionClosed)
{
    ParametriServer p = peer.account("reader", "vormex");
    p.password = "wrong password";
    // 1045 is the server's refusal of the login, returned as it came. The wrong password must not
    // appear in the log.
    EXPECT_EQ(open(p), 1045);
    ASSERT_GE(notes.messages.size(), 2);
    EXPECT_TRUE(notes.messages[0].startsWith("Open_RdoConn() ERROR passo 4\r\n1045 "));
    EXPECT_TRUE(log_texts().value(1).startsWith("Open_RdoConn() ERROR passo 4 Description: Access denied"));
    EXPECT_FALSE(log_texts().join('\n').contains(p.password));
    EXPECT_NE(SQLcmd_RdoConn("SELECT 1"), 0);
}

TEST_F(RdoConnServer, BlanksAroundDriverAndDatabaseAreTrimmed)
{
    ParametriServer p = peer.account("reader", "  vormex ");
    p.driver = " QMARIADB  ";
    EXPECT_EQ(open(p), 0);
    // The table name carries no database, so this succeeds only if the trimmed name was really
    // selected.
    EXPECT_EQ(SQLcmd_RdoConn("SELECT COUNT(*) FROM conn_log"), 0);
}

} // namespace
