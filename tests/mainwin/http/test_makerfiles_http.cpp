/*
 * Fetches the maker's two setup files over HTTP from a responder on the loopback address and
 * checks what each fetch leaves behind. A test gives the responder its bodies, calls the email or
 * server fetch with an Inet, then compares the Inet status, the program log and the global
 * settings records. A failed fetch ends with a non-zero status, while a server file that arrives
 * but is refused ends with status 0 and empty settings. The settings are globals and the log is a
 * file on disk, so loops over cases reset the settings on each pass, and those that check the log
 * delete it too.
 */
#include "core/programlog.h"
#include "tests/mainwin/httpresponder.h"
#include "tests/mainwin/makerfilesfixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>

namespace {

// Responder and Inet are new for each test, so paths served and a status left by one test do not
// reach the next; the settings globals are reset by the base fixture.
class MakerFilesHttp : public MakerFilesFixture {
protected:
    // Until this is called the responder answers 404 on both paths, which
    // NotFoundIsAFailureAndChangesNothing relies on.
    void serve_both()
    {
        http.set(kServerSetupPath, kServerFile);
        http.set(kEmailSetupPath, kEmailFile);
    }
    // The log without the get_field lines of missing keys.
    QStringList fetch_lines() const
    {
        QStringList out;
        // The remaining lines keep their log order, so a test can compare the whole sequence of a
        // fetch.
        for (const QString& l : log_texts()) {
            if (!l.startsWith("ERROR (get_field)"))
                out.append(l);
        }
        return out;
    }

    // It listens from its constructor on, so url() already holds the port the system picked when a
    // test body starts.
    HttpResponder http;
    Inet inet;
};

TEST_F(MakerFilesHttp, GoodFetchOfBothFiles)
{
    serve_both();
    // The responder lives in this same thread, so the fetch has to let Qt events run while it
    // waits, and it returns only when the outcome is known: the results are read straight after
    // the call.
    Retrive_stelmar_email_setup(inet, http.url());
    Retrive_stelmar_server_setup(inet, http.url());
    EXPECT_EQ(inet.inet_status, 0);
    // The responder notes paths as requests arrive, so this proves one request per call, in call
    // order, with no retry.
    EXPECT_EQ(http.requested, (QStringList{kEmailSetupPath, kServerSetupPath}));
    EXPECT_EQ(fetch_lines(), (QStringList{
                                 "Retrive_stelmar_email_setup()....... starting",
                                 "Inet1=Connecting...",
                                 "Inet1=Connected!",
                                 "Inet1=Response Received!",
                                 "Retrive_stelmar_email_setup() = OK",
                                 "Retrive_stelmar_server_setup()....... starting",
                                 "Inet1=Connecting...",
                                 "Inet1=Connected!",
                                 "Inet1=Response Received!",
                                 "Retrive_stelmar_server_setup() = OK",
                             }));
    // kEmailFile has no bPopLogin key, and that is the one key reported missing across both files.
    // The log gives section and key in capitals, though the file writes [Email].
    EXPECT_EQ(log_texts().filter("ERROR (get_field)"),
              QStringList{"ERROR (get_field): Varname: BPOPLOGIN not found (Section=[EMAIL])"});

    const StelmarServerSetup& s = stelmar_server_setup;
    EXPECT_EQ(s.srv_PWD_CHG, "CAMBIO-42");
    EXPECT_EQ(s.srv_SQL_name_server, "dati.stelmar");
    EXPECT_EQ(s.srv_Mysql_IP_server, "mysql.example");
    EXPECT_EQ(s.srv_Mysql_User, "lettore");
    EXPECT_EQ(s.srv_Mysql_Passwd, "segreta");
    // Joined from three keys of [CHK_version]: Quarvel_Major=3, Quarvel_Minor=10 and
    // Quarvel_Release=2.
    EXPECT_EQ(s.srv_version, "3.10.2");
    EXPECT_EQ(s.srv_Demo_IP, "10.5.5.5");
    EXPECT_TRUE(s.server_setup_OK);
    const MakerServerSettings& m = maker_server_settings;
    EXPECT_EQ(m.srv_SQL_IP_server, "10.1.2.3");
    EXPECT_EQ(m.srv_SQL_IP_server2, "10.1.2.4");
    EXPECT_EQ(m.srv_NTP_IP_server, "10.9.9.9");
    // The UDP port comes first, then the rate: SQL_UDP_PORT=7001 and SQL_UDP_RATE=12.
    EXPECT_EQ(m.srv_SQL_UDP, (std::array<qint16, 2>{7001, 12}));
    EXPECT_EQ(m.srv_Demo_name, "demo.example");
    EXPECT_EQ(m.srv_Demo_TCP_PORT, "502");
    EXPECT_EQ(m.srv_Demo_Passwd_URW, "urw");
    EXPECT_TRUE(m.fetched_and_parsed);

    const T_email& e = email_server_system;
    EXPECT_EQ(e.SMTPHost, "smtp.example");
    EXPECT_EQ(e.POP3Host, "pop.example");
    EXPECT_EQ(e.BCc_Email, "bcc@example");
    EXPECT_EQ(e.Password_auth, "pw");
    // The three flags show how a flag is read: "false" gives false, while bReceipt=no and the
    // missing bPopLogin both give true.
    EXPECT_FALSE(e.UseAuthentication);
    EXPECT_TRUE(e.bReceipt) << "no is not false";
    EXPECT_TRUE(e.bPopLogin) << "missing key";

    // The service password, the database user and its password are stored by the fetch but must
    // not show up in a log line.
    for (const QString& line : log_texts()) {
        for (const char* secret : {"CAMBIO-42", "segreta", "lettore"})
            EXPECT_FALSE(line.contains(QLatin1String(secret))) << line.toStdString();
    }
}

TEST_F(MakerFilesHttp, NotFoundIsAFailureAndChangesNothing)
{
    // Both values are set beforehand so that an overwrite would show; an empty field could not
    // tell "left alone" from "cleared".
    stelmar_server_setup.srv_PWD_CHG = "prima";
    righe_ini[1] = "riga precedente";
    Retrive_stelmar_server_setup(inet, http.url());
    // Status 3 stands for a 404 here. The server was reached, so "Connected!" is logged before the
    // error line.
    EXPECT_EQ(inet.inet_status, 3);
    EXPECT_EQ(log_texts(), (QStringList{
                               "Retrive_stelmar_server_setup()....... starting",
                               "Inet1=Connecting...",
                               "Inet1=Connected!",
                               "Inet1=404:Not Found",
                               "Retrive_stelmar_server_setup() = FAILURE",
                           }));
    EXPECT_EQ(stelmar_server_setup.srv_PWD_CHG, "prima");
    EXPECT_EQ(stelmar_server_setup.srv_version, "");
    EXPECT_FALSE(stelmar_server_setup.server_setup_OK);
    EXPECT_FALSE(maker_server_settings.fetched_and_parsed);
    EXPECT_EQ(righe_ini[1], "riga precedente") << "a failed fetch leaves the buffer";
}

TEST_F(MakerFilesHttp, RefusedConnection)
{
    // Listening and closing again yields a port number that was free a moment ago and that nobody
    // serves now, so the connection is refused at once instead of timing out.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    Retrive_stelmar_email_setup(inet, QStringLiteral("http://127.0.0.1:%1").arg(port));
    EXPECT_NE(inet.inet_status, 0);
    const QStringList log = log_texts();
    // Stops the test on a wrong count, because the at() calls below must stay inside the list.
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log.at(1), "Inet1=Connecting...");
    // Just the code is compared; the text after it is left open.
    EXPECT_TRUE(log.at(2).startsWith("Inet1=1:")) << log.at(2).toStdString(); // connection refused
    EXPECT_EQ(log.at(3), "Retrive_stelmar_email_setup() = FAILURE");
    EXPECT_EQ(email_server_system.SMTPHost, "");
    // After a good fetch a missing UseAuthentication becomes true, as MissingKeysTakeTheirDefaults
    // shows, so false here means the defaults step was not reached.
    EXPECT_FALSE(email_server_system.UseAuthentication) << "no default applies on a failed fetch";
}

TEST_F(MakerFilesHttp, ServerThatNeverAnswersTimesOut)
{
    // The responder still accepts the connection and reads the request but sends nothing back, so
    // the timeout alone ends the fetch; 300 ms keeps the test short.
    http.silent = true;
    inet.timeout_ms = 300;
    Retrive_stelmar_server_setup(inet, http.url());
    EXPECT_NE(inet.inet_status, 0);
    // There is no "Connected!" line, unlike with a 404: that line does not appear when no reply
    // comes.
    EXPECT_EQ(log_texts(), (QStringList{
                               "Retrive_stelmar_server_setup()....... starting",
                               "Inet1=Connecting...",
                               "Inet1=4:Request timed out",
                               "Retrive_stelmar_server_setup() = FAILURE",
                           }));
}

TEST_F(MakerFilesHttp, GoodFetchAfterAFailedOneCountsAsGood)
{
    serve_both();
    // The extra path segment leads to a path the responder does not know, so this fetch gets a 404
    // although both files are served.
    Retrive_stelmar_email_setup(inet, http.url() + "/nowhere");
    // Proves the precondition: the same Inet enters the next fetch with status 3, which that fetch
    // has to replace with 0.
    ASSERT_EQ(inet.inet_status, 3);
    Retrive_stelmar_server_setup(inet, http.url());
    EXPECT_EQ(inet.inet_status, 0);
    EXPECT_TRUE(stelmar_server_setup.server_setup_OK);
}

TEST_F(MakerFilesHttp, MissingKeysTakeTheirDefaults)
{
    // One known key is enough for the server file to be accepted, so the other fields fall back to
    // defaults instead of the file being refused. The mail text has no section at all and is still
    // taken.
    http.set(kServerSetupPath, "[SQL_server_log]\nSQL_name_server=12345\n");
    http.set(kEmailSetupPath, "nothing here\n");
    Retrive_stelmar_email_setup(inet, http.url());
    Retrive_stelmar_server_setup(inet, http.url());
    const StelmarServerSetup& s = stelmar_server_setup;
    EXPECT_EQ(s.srv_PWD_CHG, chiavi_servizio_predefinite().PWD_CHG);
    EXPECT_EQ(s.srv_Mysql_User, chiavi_servizio_predefinite().Mysql_User);
    EXPECT_EQ(s.srv_Mysql_Passwd, chiavi_servizio_predefinite().Mysql_Passwd);
    EXPECT_EQ(s.srv_Mysql_IP_server, kDefaultMysqlIpServer);
    // The version has no default number; without [CHK_version] the field holds this marker text.
    EXPECT_EQ(s.srv_version, "*****STRING_NOT_FOUND*******");
    // "12345" is too short to count as a server name, while the 12 characters of "dati.stelmar"
    // pass in GoodFetchOfBothFiles. The flag is separate from fetched_and_parsed, which is true
    // below for the same file.
    EXPECT_FALSE(s.server_setup_OK) << "a name of exactly 5 characters";
    const MakerServerSettings& m = maker_server_settings;
    EXPECT_TRUE(m.fetched_and_parsed) << "the file was read and its defaults are valid";
    EXPECT_EQ(m.srv_SQL_IP_server, kDefaultSqlIpServer);
    EXPECT_EQ(m.srv_NTP_IP_server, kDefaultNtpIpServer);
    // Default port 9999 and default rate 60, as neither key is in the file.
    EXPECT_EQ(m.srv_SQL_UDP, (std::array<qint16, 2>{9999, 60}));
    EXPECT_EQ(m.srv_Demo_name, kDefaultDemoName);
    EXPECT_EQ(m.srv_Demo_TCP_PORT, "501");
    EXPECT_EQ(m.srv_Demo_Passwd_RO, "");
    const T_email& e = email_server_system;
    EXPECT_TRUE(e.UseAuthentication);
    EXPECT_TRUE(e.bReceipt);
    EXPECT_TRUE(e.bPopLogin);
    EXPECT_EQ(e.SMTPHost, "");

    const QStringList log = log_texts();
    // A missing section and a missing key are worded differently. [SQL_server_log] is in the file,
    // so SQL_IP_SERVER is reported as a missing key, the other two as missing sections.
    EXPECT_TRUE(log.contains("ERROR (get_field): Section: [EMAIL] not found (varname=POP3Host)"));
    EXPECT_TRUE(log.contains("ERROR (get_field): Section: [PASSWD] not found (varname=PWD_CHG)"));
    EXPECT_TRUE(log.contains("ERROR (get_field): Varname: SQL_IP_SERVER not found (Section=[SQL_SERVER_LOG])"));
    for (const QString& line : log)
        EXPECT_FALSE(line.contains(chiavi_servizio_predefinite().PWD_CHG)) << line.toStdString();
}

TEST_F(MakerFilesHttp, InvalidAddressReachesNothing)
{
    QByteArray file = kServerFile;
    // replace() changes nothing when the text is not found, so this string must match kServerFile
    // exactly or the test would serve the good file. 300 is above the 255 an address part can
    // hold.
    file.replace("NTP_IP_server=10.9.9.9", "NTP_IP_server=10.9.9.300");
    http.set(kServerSetupPath, file);
    Retrive_stelmar_server_setup(inet, http.url());
    EXPECT_EQ(inet.inet_status, 0);
    EXPECT_FALSE(stelmar_server_setup.server_setup_OK);
    EXPECT_FALSE(maker_server_settings.fetched_and_parsed);
    EXPECT_EQ(maker_server_settings.srv_SQL_IP_server, "") << "nothing is stored for the link";
    EXPECT_TRUE(log_texts().contains("Retrive_stelmar_server_setup() ERROR NTP_IP_server not valid: 10.9.9.300"));
}

// Server files as a maker's site may hold them: UTF-16 behind its mark, a
// line of 10,000 characters before the keys. Each is taken whole.
TEST_F(MakerFilesHttp, ServerFilesOfOtherShapesAreTaken)
{
    // The long line is "; " plus 9998 characters, 10,000 before its line end, and the complete
    // good file follows it.
    const struct {
        const char* name;
        QByteArray body;
    } cases[] = {
        {"UTF-16 with its mark", utf16le_with_bom(QString::fromLatin1(kServerFile))},
        {"a line of 10,000 characters", "; " + QByteArray(9998, 'x') + "\r\n" + kServerFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reset the second case would pass on the values the first one stored.
        reset_maker_files_state();
        http.set(kServerSetupPath, c.body);
        Retrive_stelmar_server_setup(inet, http.url());
        EXPECT_EQ(inet.inet_status, 0);
        EXPECT_FALSE(stelmar_server_setup.server_file_refused);
        EXPECT_TRUE(stelmar_server_setup.server_setup_OK);
        EXPECT_EQ(stelmar_server_setup.srv_version, "3.10.2");
        EXPECT_EQ(maker_server_settings.srv_SQL_IP_server2, "10.1.2.4");
        EXPECT_EQ(maker_server_settings.srv_Demo_Passwd_URW, "urw");
        EXPECT_TRUE(maker_server_settings.fetched_and_parsed);
    }
}

// What is no server file, or a server file with a value that fails its
// check, is refused whole: nothing of it is kept, shown or handed to the
// link, and the log says it was refused.
TEST_F(MakerFilesHttp, RefusedFileIsSaidAndNothingOfItIsKept)
{
    // The first five bodies hold no known key in its section, even where a section name is right
    // or the file is the maker's own mail file. The last four are the good file with one value
    // changed; 32768 is one more than a signed 16-bit number holds.
    const struct {
        const char* name;
        QByteArray body;
        const char* reason;
    } cases[] = {
        {"a web page", "<!DOCTYPE html>\r\n<html><head><title>Sign in</title></head>\r\n<body>[Log in] to go on.</body>"
                       "</html>\r\n", "no section or key of a server setup file in it"},
        {"a proxy's error page", "ERROR\r\nThe requested URL could not be retrieved\r\nCache=off\r\n",
         "no section or key of a server setup file in it"},
        {"an empty reply", "", "no section or key of a server setup file in it"},
        {"the mail file", kEmailFile, "no section or key of a server setup file in it"},
        {"sections without their keys", "[Passwd]\r\n[SQL_server_log]\r\nname=x\r\n[CHK_version]\r\n",
         "no section or key of a server setup file in it"},
        {"a bad address", QByteArray(kServerFile).replace("SQL_IP_server2=10.1.2.4", "SQL_IP_server2=300.1.2.3"),
         "a value is not valid"},
        {"a version above the range", QByteArray(kServerFile).replace("Quarvel_Major=3", "Quarvel_Major=99999"),
         "a value is not valid"},
        {"a release just above it", QByteArray(kServerFile).replace("Quarvel_Release=2", "Quarvel_Release=32768"),
         "a value is not valid"},
        {"a negative version", QByteArray(kServerFile).replace("Quarvel_Minor=10", "Quarvel_Minor=-1"),
         "a value is not valid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_maker_files_state();
        // Several cases share a reason, so a line left by an earlier case would satisfy the check
        // below; the log file is found by the test clock's date.
        QFile::remove(program_log_path(clock.local_now().date()));
        http.set(kServerSetupPath, c.body);
        Retrive_stelmar_server_setup(inet, http.url());
        EXPECT_EQ(inet.inet_status, 0) << "the fetch itself worked";
        const QStringList log = log_texts();
        EXPECT_TRUE(log.contains(QStringLiteral("Retrive_stelmar_server_setup() = REFUSED, ") + c.reason))
            << log.join('\n').toStdString();
        const StelmarServerSetup& s = stelmar_server_setup;
        EXPECT_EQ(s.srv_version, "") << "no version of a refused file";
        EXPECT_EQ(s.srv_SQL_name_server, "");
        EXPECT_EQ(s.srv_PWD_CHG, "");
        EXPECT_EQ(s.srv_Mysql_IP_server, "");
        EXPECT_FALSE(s.server_setup_OK);
        EXPECT_FALSE(maker_server_settings.fetched_and_parsed);
        EXPECT_EQ(maker_server_settings.srv_SQL_IP_server, "");
        EXPECT_EQ(maker_server_settings.srv_SQL_UDP, (std::array<qint16, 2>{0, 0}));
        // The good file's 3.10.2 would be newer than the 3.9.66 given here, but with srv_version
        // empty there is nothing to announce.
        EXPECT_EQ(controllo_nuova_versione(s, {3, 9, 66}, true).pannello, "") << "panel 8 keeps its text";
        // The first six lines are compared: the heading says the file was refused, the addresses
        // are blank and the port and rate are 0.
        const QStringList page =
            internet_data_text(vista_file_server(), {"NTP", "SQL1", "SQL2", "Port", "Rate"}, clock.local_now())
                .split("\r\n");
        EXPECT_EQ(page.mid(0, 6), (QStringList{"File del server rifiutato", "NTP ", "SQL1  IP: ", "SQL2  IP: ",
                                               "Port 0", "Rate 0"}));
    }
}

// A server file is small (at most 300 lines are read): a reply that holds 300
// long lines is read whole; a reply far past that is dropped as a failed
// fetch and leaves the buffer and the settings as they were.
TEST_F(MakerFilesHttp, ReplySizeIsBounded)
{
    QByteArray long_lines = "[Email]\r\nSMTPHost=smtp.example\r\n";
    // Two lines are there already, so 298 fillers of 200 bytes (2 + 196 + 2) follow, about 60 kB
    // in all, against just over 1,048,576 bytes in the other case.
    while (long_lines.count('\n') < 300)
        long_lines += "; " + QByteArray(196, 'x') + "\r\n";
    const struct {
        const char* name;
        QByteArray body;
        bool kept;
    } cases[] = {
        {"300 lines of 200 characters", long_lines, true},
        {"1 MiB", "[Email]\r\nSMTPHost=smtp.example\r\n" + QByteArray(1024 * 1024, 'x'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_maker_files_state();
        QFile::remove(program_log_path(clock.local_now().date()));
        righe_ini[1] = "riga precedente";
        http.set(kEmailSetupPath, c.body);
        Retrive_stelmar_email_setup(inet, http.url());
        const QStringList log = log_texts();
        if (c.kept) {
            EXPECT_EQ(inet.inet_status, 0);
            EXPECT_EQ(email_server_system.SMTPHost, "smtp.example");
            EXPECT_TRUE(log.contains("Retrive_stelmar_email_setup() = OK"));
            continue;
        }
        EXPECT_NE(inet.inet_status, 0);
        // The key stands at the very start of the large body, so an empty host shows that the
        // reply was dropped, not cut short and parsed.
        EXPECT_EQ(email_server_system.SMTPHost, "");
        EXPECT_EQ(righe_ini[1], "riga precedente");
        // The HTTP status was 200, yet the fetch counts as failed. The limit itself is matched as
        // any number, and the line must appear exactly once.
        EXPECT_EQ(log.filter(QRegularExpression("^Inet1=200:Reply larger than \\d+ bytes, dropped$")).size(), 1)
            << log.join('\n').toStdString();
        EXPECT_TRUE(log.contains("Retrive_stelmar_email_setup() = FAILURE"));
    }
}

} // namespace
