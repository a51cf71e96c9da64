// Sends through the e-mail window to a real SMTP sink (python3-aiosmtpd) and
// a POP3 responder on ephemeral loopback ports.
#include "tests/notices/reportfixture.h"
#include "tests/support/helperprocess.h"

#include "core/programsettings.h"
#include "core/wait.h"
#include "notices/emailsetup.h"
#include "notices/mailsender.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

namespace {

// Owns one helper process for as long as a test needs it: start() launches it and blocks until its
// ports are known, port() hands them out, and the destructor ends the process, also when a failed
// assertion leaves the test early.
class Peer {
public:
    // Starts the peer and reads the ports it names, one a line.
    bool start(const QString& script, const QStringList& args, int ports = 1)
    {
        own_helper(process_);
        process_.start(QStringLiteral(QUARVEL_PYTHON3), QStringList{script} + args);
        if (!process_.waitForStarted(kHelperReadyMs))
            return false;
        // The outer loop counts ports, the inner one waits for a complete line, since one ready
        // read may bring only part of a line. kHelperReadyMs bounds each single wait, not the
        // whole start, and the wait also gives up when the process exits.
        while (ports_.size() < ports) {
            while (!process_.canReadLine()) {
                if (!process_.waitForReadyRead(kHelperReadyMs))
                    return false;
            }
            ports_.append(process_.readLine().trimmed().toInt());
            // toInt() yields 0 for text that is no number, so a line such as an error message
            // makes the start fail instead of passing for a port.
            if (ports_.last() <= 0)
                return false;
        }
        return true;
    }
    ~Peer() { end_helper(process_); }
    // An index past the ports that were read gives 0, the default of QList::value(), rather than
    // an assertion.
    int port(int i = 0) const { return ports_.value(i); }

private:
    QProcess process_;
    QList<int> ports_;
};

// A throw-away certificate for 127.0.0.1, made once for all the tests.
class Certificate {
public:
    // The static local is built on the first call and destroyed at program exit, so the openssl
    // run is paid for once and the files outlive each fixture that points a helper at them.
    static const Certificate& get()
    {
        static const Certificate made;
        return made;
    }
    bool ok() const { return ok_; }
    QString cert() const { return dir_.filePath(QStringLiteral("cert.pem")); }
    QString key() const { return dir_.filePath(QStringLiteral("key.pem")); }
    // Appended to a helper's own arguments to make it offer TLS. A helper started without them
    // speaks in clear, which the refusal tests rely on.
    QStringList peer_args() const { return {QStringLiteral("--tls-cert"), cert(), QStringLiteral("--tls-key"), key()}; }

private:
    // The members are initialised before this body runs, so dir_ already exists when key() and
    // cert() build the output paths. The constructor blocks until openssl is done.
    Certificate()
    {
        QProcess openssl;
        // The subjectAltName carries the address the tests connect to, so the host check can pass
        // once the certificate is trusted. With -nodes the key has no passphrase, so a helper can
        // load it unattended.
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                       QStringLiteral("-nodes"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                       QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-days"),
                       QStringLiteral("1"), QStringLiteral("-keyout"), key(), QStringLiteral("-out"), cert()});
        // A tool that cannot be started also makes waitForFinished() return false. The exit status
        // is tested before the code because the code means nothing after a crash.
        ok_ = openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
    }
    // Removes the certificate and the key from the disk when the object is destroyed.
    QTemporaryDir dir_;
    bool ok_ = false;
};

// The helpers get this pair on their command lines and log_in() puts the same pair in the
// settings, so both sides agree unless a test changes one of them.
const QString kPassword = QStringLiteral("Pa55-w0rd!");
const QString kUser = QStringLiteral("boiler");

// Runs a fresh sink for each test and keeps the e-mail settings in cfg_, which the window reads
// and writes through access(). A test changes cfg_, then creates the window, calls send(), and
// checks both the returned status lines and the files the sink left in mail_.
class SmtpTest : public NoticeFixture {
protected:
    void SetUp() override
    {
        NoticeFixture::SetUp();
        // The program's path points into data_ for the length of the test, and TearDown() puts the
        // old one back. program_logs() reads the Log_program folder made here.
        saved_app_ = program_settings.app_path;
        program_settings.app_path = data_.path() + QLatin1Char('/');
        QDir(data_.path()).mkdir(QStringLiteral("Log_program"));
        // A fatal failure in SetUp() skips the test body but still runs TearDown(), so the saved
        // path is restored in that case too.
        ASSERT_TRUE(Certificate::get().ok()) << "the openssl tool makes the test certificate";
        // The sink names two ports: port(0) starts in clear and offers STARTTLS, port(1), asked
        // for with --smtps, expects TLS at once. The address after --reject is the one recipient
        // the failure test uses to have a send refused.
        ASSERT_TRUE(sink_.start(QStringLiteral(QUARVEL_SMTP_SINK),
                                QStringList{QStringLiteral("--dir"), mail_.path(), QStringLiteral("--user"), kUser,
                                            QStringLiteral("--password"), kPassword, QStringLiteral("--reject"),
                                            QStringLiteral("nobody@example.test"), QStringLiteral("--smtps")} +
                                    Certificate::get().peer_args(),
                                2));
        // The port travels in the ordinary host field, after a colon. To, Cc and Bcc get different
        // addresses so that the envelope check can tell them apart.
        cfg_.SMTPHost = QStringLiteral("127.0.0.1:%1").arg(sink_.port());
        cfg_.From_email = QStringLiteral("caldaia@example.test");
        cfg_.From_Name = QStringLiteral("Caldaia Rossi");
        cfg_.To_email = QStringLiteral("tecnico@example.test");
        cfg_.To_Name = QStringLiteral("Tecnico");
        cfg_.Cc_Email = QStringLiteral("ufficio@example.test");
        cfg_.BCc_Email = QStringLiteral("archivio@example.test");
    }
    void TearDown() override
    {
        program_settings.app_path = saved_app_;
        NoticeFixture::TearDown();
    }
    EmailSettingsAccess access()
    {
        // The getter returns a copy of cfg_ and the setter replaces it whole, so edits in the
        // window's fields can be read back from cfg_. The callbacks hold the fixture's pointer,
        // therefore a window must not outlive the fixture.
        return {[this] { return cfg_; }, [this](const T_email& a) { cfg_ = a; }, [] { return false; },
                [](bool) {}};
    }
    // Sends with the window's Send button; the sender trusts the test certificate.
    QStringList send(Email_setup& w)
    {
        w.poSendMail()->set_trusted_certificates(Certificate::get().cert());
        // The send runs inside click(), which returns when it has ended, so the status list read
        // below is complete, oldest line first.
        w.findChild<QPushButton*>(QStringLiteral("cmdSend"))->click();
        QStringList out;
        auto* list = w.findChild<QListWidget*>(QStringLiteral("lstStatus"));
        for (int i = 0; i < list->count(); ++i)
            out.append(list->item(i)->text());
        return out;
    }
    QByteArray file(const QString& name) const
    {
        // A missing file and an empty one both give an empty array; where the difference matters,
        // the tests ask QFile::exists() instead.
        QFile f(QDir(mail_.path()).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QByteArray program_logs() const
    {
        // Joins the files in whatever order the iterator finds them. That is enough for a search
        // for one string, not for comparing the sequence of entries.
        QByteArray all;
        QDirIterator it(data_.path() + QStringLiteral("/Log_program"), QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                all += f.readAll();
        }
        return all;
    }
    void log_in()
    {
        // Changes cfg_ alone, so the tests call it before they create the window.
        cfg_.UseAuthentication = true;
        cfg_.UserName_Auth = kUser;
        cfg_.Password_auth = kPassword;
    }
    // Bytes a peer heard in clear hold the password in no form.
    static void expect_no_password(const QByteArray& bytes)
    {
        const QByteArray pw = kPassword.toUtf8();
        // The clear text is looked for first, then its base64 form, which is what AUTH LOGIN would
        // send.
        EXPECT_FALSE(bytes.contains(pw));
        EXPECT_FALSE(bytes.contains(pw.toBase64()));
        // AUTH PLAIN encodes NUL, user, NUL, password as one string. The length 8 (1 + 6 + 1) has
        // to be given, because the literal begins with a NUL and would otherwise count as empty.
        // This form needs its own search: base64 works in groups of three bytes, and after 8 bytes
        // the password starts in the middle of a group, so its encoding differs from that of the
        // password alone.
        EXPECT_FALSE(bytes.contains((QByteArray("\0boiler\0", 8) + pw).toBase64()));
    }
    static void expect_failed(const QStringList& lines)
    {
        // Guards the index below, which would be negative for a shorter list. The heading is the
        // last line but one and the reason follows it. A failure here leaves this helper, not the
        // calling test.
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines.at(lines.size() - 2),
                  QStringLiteral("Your attempt to send mail failed for the following reason(s): "));
    }

    QTemporaryDir data_;
    QTemporaryDir mail_;
    // Declared after mail_, and members are destroyed in reverse order, so the sink is ended
    // before the folder it writes to is removed.
    Peer sink_;
    T_email cfg_;
    QString saved_app_;
};

// Follows one message from the window's fields to what the server received: the envelope first,
// then the headers, the encoded body and the attachment.
TEST_F(SmtpTest, TestSendArrivesWithHeadersBodyAndAttachments)
{
    full_size_controller();
    // This value comes back in the decoded report below as " = 72 °C".
    Stato_Runtime.Tboiler = 72;
    QTemporaryDir files;
    QFile a(files.filePath(QStringLiteral("report.txt")));
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    a.write("allegato uno\r\n");
    // Closing flushes the text to the disk before the sender opens the file by its name.
    a.close();
    Email_setup w(access());
    // The blanks around the path must be dropped, or neither opening the file nor the exact
    // filename check below would work.
    w.findChild<QLineEdit*>(QStringLiteral("txtAttach"))->setText(QStringLiteral(" ") + a.fileName() + QStringLiteral(" "));
    w.findChild<QCheckBox*>(QStringLiteral("ckReceipt"))->click();
    const QStringList lines = send(w);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), QStringLiteral("Send Successful!"));
    EXPECT_TRUE(lines.contains(QStringLiteral("DATA")));
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("txtServer"))->text(), cfg_.SMTPHost);

    // The envelope must name the Bcc recipient, or the copy would not be delivered, while the
    // message text must not show that address; the negative check on the headers is the other half
    // of this rule.
    const QByteArray env = file(QStringLiteral("msg_1.env"));
    EXPECT_EQ(env, QByteArray("FROM caldaia@example.test\nRCPT tecnico@example.test\nRCPT ufficio@example.test\n"
                              "RCPT archivio@example.test\n"));
    const QByteArray eml = file(QStringLiteral("msg_1.eml"));
    EXPECT_TRUE(eml.contains("From: \"Caldaia Rossi\" <caldaia@example.test>\r\n"));
    EXPECT_TRUE(eml.contains("To: \"Tecnico\" <tecnico@example.test>\r\n"));
    // No name is set for the Cc address, so it stands in angle brackets without the quoted part
    // that From and To have.
    EXPECT_TRUE(eml.contains("Cc: <ufficio@example.test>\r\n"));
    EXPECT_FALSE(eml.contains("archivio@example.test"));
    EXPECT_TRUE(eml.contains("Subject: 01 INFO:Vormex_#0011223344AB\r\n"));
    EXPECT_TRUE(eml.contains("X-Priority: 3\r\n"));
    EXPECT_TRUE(eml.contains("Disposition-Notification-To: <caldaia@example.test>\r\n"));
    // The body part decodes to the report, the degree sign intact.
    const qsizetype body_start = eml.indexOf("charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n");
    // Found by the part's own headers rather than by a fixed offset. The assertion keeps a -1 from
    // being used as a start position below.
    ASSERT_GE(body_start, 0);
    // The search starts inside the part's headers, so the first empty line it meets is the one
    // that ends them; the 4 skips the two CR LF pairs.
    const qsizetype from = eml.indexOf("\r\n\r\n", body_start) + 4;
    // The base64 alphabet has no hyphen, so the first "--" after the text must belong to the next
    // boundary. Line breaks inside the block do no harm, since fromBase64() skips characters
    // outside the alphabet by default.
    const QByteArray b64 = eml.mid(from, eml.indexOf("--", from) - from);
    EXPECT_TRUE(QString::fromUtf8(QByteArray::fromBase64(b64)).contains(QStringLiteral(" = 72 °C\r\n")));
    EXPECT_TRUE(eml.contains("filename=\"report.txt\""));
    // The 14 bytes of the attachment become 20 base64 characters, short enough to stand on one
    // line, so the encoded text can be searched for in one piece.
    EXPECT_TRUE(eml.contains(QByteArray("allegato uno\r\n").toBase64()));
}

TEST_F(SmtpTest, UUEncodedAttachment)
{
    QTemporaryDir files;
    QFile a(files.filePath(QStringLiteral("cat.txt")));
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    a.write("Cat");
    a.close();
    Email_setup w(access());
    w.findChild<QLineEdit*>(QStringLiteral("txtAttach"))->setText(a.fileName());
    // Must be chosen before send(), as the encoding is applied while the message is built.
    w.findChild<QRadioButton*>(QStringLiteral("optEncodeType_1"))->click();
    EXPECT_EQ(send(w).last(), QStringLiteral("Send Successful!"));
    const QByteArray eml = file(QStringLiteral("msg_1.eml"));
    // "Cat" is 43 61 74 in hex, which splits into the six-bit values 16, 54, 5 and 52; adding 32
    // to each gives "0V%T". The leading "#" is the line's byte count, 3 + 32. The lone backquote
    // is a line of length zero, which closes the data before "end".
    EXPECT_TRUE(eml.contains("NO DATA\r\n\r\nbegin 644 cat.txt\r\n#0V%T\r\n`\r\nend\r\n"));
}

TEST_F(SmtpTest, RejectedRecipientAndClosedPortGiveTheFailedLines)
{
    // The address the sink was told to reject in SetUp().
    cfg_.To_email = QStringLiteral("nobody@example.test");
    {
        Email_setup w(access());
        expect_failed(send(w));
        // The Cc and Bcc recipients are still acceptable ones, yet no message is stored: one
        // refused recipient fails the whole send.
        EXPECT_FALSE(QFile::exists(QDir(mail_.path()).filePath(QStringLiteral("msg_1.eml"))));
    }
    // Listening on port 0 makes the system pick a free port, and closing the server leaves a
    // number nobody answers on. The number is read before close(), after which serverPort() would
    // give 0.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closed = probe.serverPort();
    probe.close();
    cfg_.To_email = QStringLiteral("tecnico@example.test");
    cfg_.SMTPHost = QStringLiteral("127.0.0.1:%1").arg(closed);
    Email_setup w(access());
    expect_failed(send(w));
}

// Over STARTTLS the log-in goes through, and a wrong password fails it.
TEST_F(SmtpTest, AuthenticationPassesAndFailsAndThePasswordNeverShows)
{
    // The lines of both sends are collected in one list, so the password searches at the end cover
    // the accepted and the refused log-in alike.
    log_in();
    QStringList all;
    {
        Email_setup w(access());
        const QStringList lines = send(w);
        EXPECT_EQ(lines.last(), QStringLiteral("Send Successful!"));
        // The AUTH step has to be visible in the status list; what follows the word must not give
        // the password away, which the loop below checks.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [](const QString& l) { return l.startsWith(QStringLiteral("AUTH ")); }));
        all += lines;
    }
    // The wrong password ends with the right one, so a search for kPassword also finds a leak of
    // the wrong one. This holds for the plain base64 search too: "wrong-" is six bytes, two whole
    // base64 groups, so the encoding of the rest is unchanged.
    cfg_.Password_auth = QStringLiteral("wrong-") + kPassword;
    {
        Email_setup w(access());
        const QStringList lines = send(w);
        expect_failed(lines);
        all += lines;
    }
    // The comparison is exact, so it also shows that each send logged in once, over TLS, and that
    // the refused log-in was not repeated.
    EXPECT_EQ(file(QStringLiteral("auth.log")), QByteArray("AUTH PLAIN boiler OK tls\nAUTH PLAIN boiler FAIL tls\n"));
    const QByteArray b64 = QByteArray("\0boiler\0", 8) + kPassword.toUtf8();
    for (const QString& l : all) {
        EXPECT_FALSE(l.contains(kPassword)) << l.toStdString();
        EXPECT_FALSE(l.contains(QString::fromLatin1(kPassword.toUtf8().toBase64()))) << l.toStdString();
        EXPECT_FALSE(l.contains(QString::fromLatin1(b64.toBase64()))) << l.toStdString();
    }
    EXPECT_FALSE(program_logs().contains(kPassword.toUtf8()));
}

// The log-in goes out only over an encrypted connection: a server that offers
// no STARTTLS (or one whose offer someone in the middle strips) hears no
// password, and the window says the send failed.
TEST_F(SmtpTest, LogInOverAClearConnectionIsRefusedBeforeThePasswordLeaves)
{
    // Started without the certificate arguments, so it has no STARTTLS to offer. It writes to the
    // same folder as the fixture's sink, which lets the checks for absent files at the end cover
    // both.
    Peer clear;
    const QString capture = QDir(mail_.path()).filePath(QStringLiteral("capture.bin"));
    ASSERT_TRUE(clear.start(QStringLiteral(QUARVEL_SMTP_SINK),
                            {QStringLiteral("--dir"), mail_.path(), QStringLiteral("--user"), kUser,
                             QStringLiteral("--password"), kPassword, QStringLiteral("--capture"), capture}));
    cfg_.SMTPHost = QStringLiteral("127.0.0.1:%1").arg(clear.port());
    log_in();
    Email_setup w(access());
    const QStringList lines = send(w);
    expect_failed(lines);
    EXPECT_FALSE(lines.contains(QStringLiteral("Send Successful!")));
    const QByteArray wire = file(QStringLiteral("capture.bin"));
    // Proves that the client did connect and speak; without it, the searches for absent words
    // would also pass on an empty capture.
    EXPECT_TRUE(wire.startsWith("EHLO ")) << wire.toStdString();
    EXPECT_FALSE(wire.contains("AUTH")) << wire.toStdString();
    // The mail itself is held back too, not just the log-in: the client stops before it names a
    // sender.
    EXPECT_FALSE(wire.contains("MAIL FROM")) << wire.toStdString();
    expect_no_password(wire);
    EXPECT_FALSE(QFile::exists(QDir(mail_.path()).filePath(QStringLiteral("auth.log"))));
    EXPECT_FALSE(QFile::exists(QDir(mail_.path()).filePath(QStringLiteral("msg_1.eml"))));
}

// Log-in asked for, over TLS, from a server that offers none: the mail does
// not go out unauthenticated.
TEST_F(SmtpTest, LogInAskedAndNotOfferedFailsTheSend)
{
    // Offers TLS but, with --no-auth, no log-in, so the missing log-in is the one thing that can
    // stop this send.
    Peer no_login;
    ASSERT_TRUE(no_login.start(QStringLiteral(QUARVEL_SMTP_SINK),
                               QStringList{QStringLiteral("--dir"), mail_.path(), QStringLiteral("--no-auth")} +
                                   Certificate::get().peer_args()));
    cfg_.SMTPHost = QStringLiteral("127.0.0.1:%1").arg(no_login.port());
    log_in();
    Email_setup w(access());
    const QStringList lines = send(w);
    expect_failed(lines);
    // Shows that the connection got as far as encryption, which rules out the clear-connection
    // refusal as the cause of the failure.
    EXPECT_TRUE(lines.contains(QStringLiteral("STARTTLS"))) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("Send Successful!")));
    EXPECT_FALSE(QFile::exists(QDir(mail_.path()).filePath(QStringLiteral("msg_1.eml"))));
}

// The implicit-TLS port speaks TLS from its first byte: no STARTTLS, and the
// log-in and the mail go through encrypted.
TEST_F(SmtpTest, TheImplicitTlsPortIsEncryptedFromTheStart)
{
    // The second port the sink named, the one opened for --smtps.
    cfg_.SMTPHost = QStringLiteral("127.0.0.1:%1").arg(sink_.port(1));
    log_in();
    Email_setup w(access());
    // If the client waited here for a greeting in clear, both sides would be silent, since the
    // server waits for the TLS handshake first. The time-outs keep such a wait short.
    w.poSendMail()->set_timeouts(5000, 15000);
    // The sender picks implicit TLS by port number, so it has to be told about the ephemeral one
    // before the send. The POP3 side keeps its usual port.
    w.poSendMail()->set_implicit_tls_ports(sink_.port(1), kPop3sPort);
    const QStringList lines = send(w);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), QStringLiteral("Send Successful!")) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("STARTTLS")));
    EXPECT_EQ(file(QStringLiteral("auth.log")), QByteArray("AUTH PLAIN boiler OK tls\n"));
    EXPECT_TRUE(QFile::exists(QDir(mail_.path()).filePath(QStringLiteral("msg_1.eml"))));
}

// The POP log-in comes before the mail and, like the SMTP one, only over TLS
// (STLS, or the implicit-TLS port).
TEST_F(SmtpTest, PopLogInComesFirstAndOnlyOverTls)
{
    const QStringList tls = Certificate::get().peer_args();
    // Each row gives the responder's extra arguments, whether the sender must be told that the
    // port is an implicit-TLS one, and the expected log. An empty log also marks the row whose
    // send has to fail.
    const struct {
        const char* name;
        QStringList args;
        bool implicit;
        QByteArray log; // the responder's log; empty: no log-in reached it
    } cases[] = {
        {"clear", {}, false, {}},
        {"STLS", tls, false, "LOGIN boiler OK tls\n"},
        {"implicit TLS", tls + QStringList{QStringLiteral("--pop3s")}, true, "LOGIN boiler OK tls\n"},
    };
    for (const auto& c : cases) {
        // Each row gets its own folder, so a log or capture of an earlier row cannot satisfy a
        // later one. The responder is declared after it and therefore ends before the folder is
        // removed.
        QTemporaryDir folder;
        const QString log = folder.filePath(QStringLiteral("pop3.log"));
        const QString capture = folder.filePath(QStringLiteral("capture.bin"));
        Peer pop;
        ASSERT_TRUE(pop.start(QStringLiteral(QUARVEL_POP3_RESPONDER),
                              QStringList{QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword,
                                          QStringLiteral("--log"), log, QStringLiteral("--capture"), capture} +
                                  c.args))
            << c.name;
        cfg_.bPopLogin = true;
        cfg_.POP3Host = QStringLiteral("127.0.0.1:%1").arg(pop.port());
        cfg_.UserName_Auth = kUser;
        cfg_.Password_auth = kPassword;
        Email_setup w(access());
        // Here it is the POP3 port that is replaced, while the SMTP port stays at its usual
        // number, so the mail itself still starts in clear and goes on through STARTTLS.
        if (c.implicit)
            w.poSendMail()->set_implicit_tls_ports(kSmtpsPort, pop.port());
        const QStringList lines = send(w);
        ASSERT_FALSE(lines.isEmpty()) << c.name;
        if (c.log.isEmpty()) {
            expect_failed(lines);
            EXPECT_FALSE(lines.contains(QStringLiteral("Send Successful!"))) << c.name;
        } else {
            EXPECT_EQ(lines.last(), QStringLiteral("Send Successful!")) << c.name;
            // The command is shown in the status list with its argument masked.
            EXPECT_TRUE(lines.contains(QStringLiteral("PASS ****"))) << c.name;
        }
        for (const QString& l : lines)
            EXPECT_FALSE(l.contains(kPassword)) << c.name << ": " << l.toStdString();
        QFile f(log);
        // A log file that was never written reads as empty, which is what the clear row expects.
        EXPECT_EQ(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), c.log) << c.name;
        QFile wire(capture);
        const QByteArray clear = wire.open(QIODevice::ReadOnly) ? wire.readAll() : QByteArray();
        EXPECT_FALSE(clear.contains("PASS")) << c.name;
        expect_no_password(clear);
    }
}

// A server that accepts and never answers: the time-outs end the send, and so
// does a close of the window while the send runs.
TEST_F(SmtpTest, SilentServerEndsByTimeOutOrByTheWindowClosing)
{
    // Accepting is left to the system: a client connects to the listening socket, but nobody sends
    // the greeting it waits for.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    cfg_.SMTPHost = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
    {
        Email_setup w(access());
        w.poSendMail()->set_timeouts(300, 600);
        QElapsedTimer clock;
        clock.start();
        expect_failed(send(w));
        // Far above the 600 set as the longer time-out, so a slow machine passes, yet low enough
        // to show that the short time-outs were used.
        EXPECT_LT(clock.elapsed(), 5000);
    }
    // Made with new because WA_DeleteOnClose deletes the window itself; the QPointer turns null
    // when that happens. This window keeps the default time-outs, so it is the close that has to
    // end the send.
    auto* w = new Email_setup(access());
    w->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<Email_setup> alive(w);
    w->findChild<QLineEdit*>(QStringLiteral("txtTo"))->setText(QStringLiteral("closing@example.test"));
    // Fires while click() is still waiting for the server, so the window is unloaded in the middle
    // of its own send. With w as context the call is dropped if the window has gone before.
    QTimer::singleShot(200, w, [w] { w->unload_by_program(); });
    w->findChild<QPushButton*>(QStringLiteral("cmdSend"))->click();
    // From here on w may be dangling, so the test looks only at cfg_ and the QPointer.
    EXPECT_EQ(cfg_.To_email, QStringLiteral("closing@example.test")); // the fields reached the settings
    // The deletion may come after click() has returned, so the test waits for it instead of
    // expecting it at once.
    ASSERT_TRUE(wait_until([&] { return alive.isNull(); }, 5000));
}

// A server that offers STARTTLS gets it, and its certificate is checked: a
// self-signed one ends the send before anything else is said.
TEST(SmtpTlsTest, StartTlsIsUsedAndTheCertificateChecked)
{
    // This test runs without the fixture and is skipped when the tool is absent, whereas the
    // fixture's tests fail then.
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        GTEST_SKIP() << "the openssl tool makes the test certificate";
    QTemporaryDir dir;
    const QString cert = dir.filePath(QStringLiteral("cert.pem"));
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    // A certificate of its own, which is never handed to set_trusted_certificates(); that is what
    // makes the sender's check fail.
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                              QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-subj"),
                                              QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-days"), QStringLiteral("1"),
                                              QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
    ASSERT_TRUE(openssl.waitForFinished(30000));
    ASSERT_EQ(openssl.exitCode(), 0);
    Peer sink;
    ASSERT_TRUE(sink.start(QStringLiteral(QUARVEL_SMTP_SINK), {QStringLiteral("--dir"), dir.path(),
                                                              QStringLiteral("--tls-cert"), cert,
                                                              QStringLiteral("--tls-key"), key}));
    // Drives the sender directly, without the window, so its signals are the sole source of the
    // status lines and the failure text.
    MailSender sender;
    QStringList lines;
    QString failure;
    QObject::connect(&sender, &MailSender::Status, [&](const QString& l) { lines.append(l); });
    QObject::connect(&sender, &MailSender::SendFailed, [&](const QString& e) { failure = e; });
    MailJob job;
    job.smtp_host = QStringLiteral("127.0.0.1:%1").arg(sink.port());
    job.from_email = QStringLiteral("a@example.test");
    job.to_email = QStringLiteral("b@example.test");
    // Blocks until the attempt has ended, so lines and failure can be read straight after it.
    sender.send(job);
    EXPECT_TRUE(lines.contains(QStringLiteral("STARTTLS"))) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(failure.isEmpty());
    // STARTTLS present and DATA absent place the stop between the two: the message was never
    // offered.
    EXPECT_FALSE(lines.contains(QStringLiteral("DATA")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("msg_1.eml"))));
}

TEST_F(SmtpTest, RisingAlarmWordMailsTheReportOnce)
{
    full_size_controller();
    Email_setup w(access());
    // The timer sends without going through the fixture's send(), so the certificate has to be
    // trusted here.
    w.poSendMail()->set_trusted_certificates(Certificate::get().cert());
    w.start_server();
    exception_status = 1 << 3;
    richieste_query[kEmailRow][0] = 2;
    // Called directly instead of waiting for the timer, which makes each tick and its effect
    // exact.
    w.Timer1_Timer();
    ASSERT_TRUE(QFile::exists(QDir(mail_.path()).filePath(QStringLiteral("msg_1.eml"))));
    EXPECT_TRUE(file(QStringLiteral("msg_1.eml")).contains("Subject: 01 INFO:Vormex_#0011223344AB\r\n"));
    // The word that was mailed, here 8, is remembered, and the next tick is compared with it.
    EXPECT_EQ(w.server_state().exception_status_mailed, 1 << 3);
    auto* list = w.findChild<QListWidget*>(QStringLiteral("lstStatus"));
    EXPECT_EQ(list->item(list->count() - 1)->text(), QStringLiteral("Send Successful!"));
    EXPECT_NE(list->item(0)->text(), QStringLiteral("Server open")); // emptied by the send
    // The request is set again but the alarm word is still 8, so no bit has risen and no second
    // message may follow. The sink would have stored one as msg_2.eml.
    richieste_query[kEmailRow][0] = 2;
    w.Timer1_Timer();
    EXPECT_FALSE(QFile::exists(QDir(mail_.path()).filePath(QStringLiteral("msg_2.eml"))));
}

} // namespace
