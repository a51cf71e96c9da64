/*
 * Tests the pieces around the server connection, mostly as pure functions: connect strings,
 * address and date parsing, and the way a driver error becomes log lines and message boxes.
 * errore_server() turns a QSqlError into a number, a text and a list of messages, and the rapporto
 * functions lay such an error out for the log and for the user. The last tests call the connection
 * functions themselves in cases that fail without a server.
 */
#include "customers/rdoconn.h"

#include "tests/support/testsupport.h"

#include <QSqlError>

namespace {

TEST(ConnectString, LayoutsTrimDriverAndDatabaseOnly)
{
    // Only the driver and the database lose their outer spaces; user, password and server keep
    // theirs, and the semicolon in the password is not escaped.
    EXPECT_EQ(connect_string_A(" lettore", "pw ;x", " db.example:3307 ", "  QMARIADB ", " vormex  "),
              "uid= lettore; pwd=pw ;x; server= db.example:3307 ; driver={QMARIADB};database=vormex; dsn=;");
    // This layout differs from the first in the Convert Zero Datetime entry between server and
    // driver.
    EXPECT_EQ(connect_string_B("u", "p", "h", "QMYSQL", "clienti"),
              "uid=u; pwd=p; server=h; Convert Zero Datetime = True; driver={QMYSQL};database=clienti; dsn=;");
    EXPECT_EQ(connect_string_A("", "", "", "", ""), "uid=; pwd=; server=; driver={};database=; dsn=;");
}

TEST(ServerAddress, HostAndOptionalPort)
{
    // Without a port 3306 is used. A port must be a number from 1 to 65535, so 0, 65536 and "abc"
    // reject the whole address, while an empty text is accepted and gives an empty host.
    const struct {
        const char* text;
        bool ok;
        const char* host;
        int port;
    } casi[] = {
        {"db.example", true, "db.example", 3306}, {"127.0.0.1:3307", true, "127.0.0.1", 3307},
        {"h:0", false, "", 0},                     {"h:65536", false, "", 0},
        {"h:abc", false, "", 0},                   {"", true, "", 3306},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.text);
        const std::optional<IndirizzoServer> a = indirizzo_server(c.text);
        // The row's host and port are compared only when an address came back, so in the rejected
        // rows they are mere fillers.
        ASSERT_EQ(a.has_value(), c.ok);
        if (a) {
            EXPECT_EQ(a->host, c.host);
            EXPECT_EQ(a->porta, c.port);
        }
    }
}

// Dates the server sends as text; anything else is no date.
TEST(ServerDate, TextFormsToWallClockFields)
{
    // Accepted are a date alone, which means midnight, and a date with full time and up to six
    // decimals. Zero dates, impossible days, hour 24, missing seconds, a leading space and seven
    // decimals are no date. Decimals beyond the third are cut and not rounded: 23:59:59.999999
    // gives .999, where rounding would move it to the next day.
    const struct {
        QVariant text;
        const char* fields; // "" for no date
    } casi[] = {
        {QVariant(), ""},
        {QString("0000-00-00 00:00:00"), ""},
        {QString("0000-00-00"), ""},
        {QString("2024-00-10 10:00:00"), ""},
        {QString("2024-02-30 10:00:00"), ""},
        {QString("2024-03-06 24:00:00"), ""},
        {QString("2024-03-06 08:00"), ""},
        {QString("06/03/2024 08:00:00"), ""},
        {QString(" 2024-03-06 08:00:00"), ""},
        {QString("2024-03-06 08:00:00.1234567"), ""},
        {QString(""), ""},
        {QString("2024-03-06 08:00:00"), "2024-03-06 08:00:00.000"},
        {QString("2024-03-31 02:30:00"), "2024-03-31 02:30:00.000"},
        {QString("2024-03-06"), "2024-03-06 00:00:00.000"},
        {QString("2024-03-06 08:00:00.5"), "2024-03-06 08:00:00.500"},
        {QString("2024-03-06 08:00:00.125"), "2024-03-06 08:00:00.125"},
        {QString("2024-03-06 23:59:59.999999"), "2024-03-06 23:59:59.999"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.text.toString().toStdString());
        const QDateTime d = data_server(c.text);
        EXPECT_EQ(d.isValid() ? d.toString("yyyy-MM-dd HH:mm:ss.zzz") : QString(), c.fields);
        // The server's clock fields are kept in a UTC value so that no daylight saving rule can
        // shift them: 2024-03-31 02:30 does not exist in zones that skip that hour, yet it must
        // survive unchanged.
        EXPECT_TRUE(!d.isValid() || d.timeSpec() == Qt::UTC);
    }
    // A backtick inside a name is doubled, both in the CAST and in the alias, so the result column
    // keeps the name of the original one.
    EXPECT_EQ(colonna_testo("a`b"), "CAST(`a``b` AS CHAR) AS `a``b`");
}

TEST(ServerError, DriverErrorBecomesNumberTextAndOneMessage)
{
    const ErroreServer e = errore_server(QSqlError("QMYSQL: Unable to connect", "Access denied for user 'u'",
                                                   QSqlError::ConnectionError, "1045"));
    // The driver delivers the server's error code as text; numero is that text as an integer,
    // while the entry in voci keeps it as a string.
    EXPECT_EQ(e.numero, 1045);
    // testo joins the driver's text and the database's text with a colon, whereas the single entry
    // in voci carries the database's text only.
    EXPECT_EQ(e.testo, "QMYSQL: Unable to connect: Access denied for user 'u'"); // the server's own text kept
    ASSERT_EQ(e.voci.size(), 1);
    EXPECT_EQ(e.voci[0].descrizione, "Access denied for user 'u'");
    EXPECT_EQ(e.voci[0].numero, "1045");
    // Without a server number the failure is never reported as 0.
    EXPECT_NE(errore_server(QSqlError("Driver not loaded", "", QSqlError::ConnectionError)).numero, 0);
}

// One error with two messages, so that the reports show how the general line and the lines per
// message follow each other.
const ErroreServer kDueVoci{2003, "Unable to connect", {{"Can't connect to server", "2003"}, {"Retry", "7"}}};

TEST(ErrorReport, SharedConnectionOperationsWithTwoMessages)
{
    // For Open the step number is written into every log line and into the first box. The other
    // two operations are given 0 and print no step.
    const RapportoErrore open = rapporto_rdo(OperazioneRdo::Open, 4, kDueVoci);
    EXPECT_EQ(open.log, QStringList({"Open_RdoConn() ERROR passo 4 2003 Unable to connect",
                                     "Open_RdoConn() ERROR passo 4 Description: Can't connect to server Number: 2003",
                                     "Open_RdoConn() ERROR passo 4 Description: Retry Number: 7"}));
    // As many boxes as log lines, in the same order. The first puts the error on a line of its own
    // after CR LF, and the others hold only description and number.
    EXPECT_EQ(open.messaggi, QStringList({"Open_RdoConn() ERROR passo 4\r\n2003 Unable to connect",
                                          "Can't connect to server 2003", "Retry 7"}));

    const RapportoErrore cmd = rapporto_rdo(OperazioneRdo::SQLcmd, 0, kDueVoci);
    // The punctuation is not uniform: the first log line has no colon after ERROR, while the
    // message lines and the first box do.
    EXPECT_EQ(cmd.log, QStringList({"SQLcmd_RdoConn() ERROR 2003 Unable to connect",
                                    "SQLcmd_RdoConn() ERROR:  Description: Can't connect to server Number: 2003",
                                    "SQLcmd_RdoConn() ERROR:  Description: Retry Number: 7"}));
    EXPECT_EQ(cmd.messaggi.first(), "SQLcmd_RdoConn() ERROR: 2003 Unable to connect");
    EXPECT_EQ(cmd.messaggi.size(), 3);

    const RapportoErrore close = rapporto_rdo(OperazioneRdo::Close, 0, kDueVoci);
    EXPECT_EQ(close.log.first(), "Close_RdoConn() ERROR 2003 Unable to connect");
    EXPECT_EQ(close.log.last(), "Close_RdoConn() ERROR:  Description: Retry Number: 7");
    EXPECT_EQ(close.messaggi.first(), "Close_RdoConn() ERROR: 2003 Unable to connect");
}

TEST(ErrorReport, LongProcedureWithAndWithoutMessages)
{
    // The last argument decides whether the single messages are reported: true gives one log line
    // and one box per message on top of the general ones, false only the general ones. The
    // statement goes between the brackets of SQL(), which stay empty when there is none.
    const RapportoErrore connessione = rapporto_procedura("init_MySql_DB", 4, "", kDueVoci, true);
    EXPECT_EQ(connessione.log,
              QStringList({"init_MySql_DB() ERROR passo 4 SQL() :2003 Unable to connect",
                           "init_MySql_DB() ERROR passo 4 Description: Can't connect to server Number: 2003",
                           "init_MySql_DB() ERROR passo 4 Description: Retry Number: 7"}));
    EXPECT_EQ(connessione.messaggi, QStringList({"init_MySql_DB() ERROR passo 4\r\n2003 Unable to connect",
                                                 "Can't connect to server 2003", "Retry 7"}));
    const RapportoErrore dati = rapporto_procedura("init_MySql_DB", 10, "SELECT ? ", kDueVoci, false);
    EXPECT_EQ(dati.log, QStringList{"init_MySql_DB() ERROR passo 10 SQL(SELECT ? ) :2003 Unable to connect"});
    EXPECT_EQ(dati.messaggi, QStringList{"init_MySql_DB() ERROR passo 10\r\n2003 Unable to connect"});
}

// These tests need no server: one names a driver that is not installed, the other runs a statement
// with no connection open.
class RdoConnOffline : public ServicesFixture {};

TEST_F(RdoConnOffline, DriverThatIsNotInstalledFailsStepFour)
{
    EXPECT_NE(Open_RdoConn("u", "secret-pw", "127.0.0.1:1", "*****STRING_NOT_FOUND*******", "vormex"), 0);
    // One box for the failed step and one for its single message, which has to name the missing
    // driver.
    ASSERT_EQ(notes.messages.size(), 2);
    EXPECT_TRUE(notes.messages[0].startsWith("Open_RdoConn() ERROR passo 4\r\n"));
    EXPECT_TRUE(notes.messages[1].contains("*****STRING_NOT_FOUND*******"));
    // The password is an argument of the failed call and must not appear in any log line.
    EXPECT_FALSE(log_texts().join('\n').contains("secret-pw"));
}

TEST_F(RdoConnOffline, StatementBeforeOpenFailsAndIsReported)
{
    // Closed first so that the result does not depend on a connection left open by an earlier
    // test.
    Close_RdoConn();
    EXPECT_NE(SQLcmd_RdoConn("DELETE FROM customer"), 0);
    // With no connection there is no driver error to report, so the number 1 and the text are set
    // by the program. value(0) gives an empty string if nothing was logged, which fails the check
    // without reading past the end.
    EXPECT_EQ(log_texts().value(0), "SQLcmd_RdoConn() ERROR 1 Connection not open");
    EXPECT_EQ(notes.messages.value(0), "SQLcmd_RdoConn() ERROR: 1 Connection not open");
}

} // namespace
