// The mail sender without a usable transport module: the send fails and says
// why; with the module where the program looks for it, sends go ahead.
#include "notices/mailsender.h"
#include "notices/mailtransportloader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What the two signals of one send reported; both fields keep their defaults if neither signal
// came.
struct Outcome {
    QString failure;
    bool succeeded = false;
};

// Runs one send with a host that is refused, so the failure text tells how far the send got: a
// loader reason, or the host check behind it. No event loop runs here, so the outcome has to be
// signalled before send returns.
Outcome send_one()
{
    MailSender sender;
    Outcome out;
    QObject::connect(&sender, &MailSender::SendFailed, [&](const QString& e) { out.failure = e; });
    QObject::connect(&sender, &MailSender::SendSuccesful, [&] { out.succeeded = true; });
    MailJob job;
    job.smtp_host = QStringLiteral("bad host"); // refused before any traffic
    job.from_email = QStringLiteral("a@example.test");
    job.to_email = QStringLiteral("b@example.test");
    sender.send(job);
    EXPECT_FALSE(sender.busy());
    return out;
}

class MailTransportLoadTest : public ::testing::Test {
protected:
    // The folder list is shared by the whole process, so it is put back after each test.
    void TearDown() override { set_mail_transport_folders({}); }
};

TEST_F(MailTransportLoadTest, UnusableModuleFailsTheSendWithTheReason)
{
    QTemporaryDir empty;
    QTemporaryDir garbage;
    // The junk file carries the module's file name, so it is found and then fails to load, unlike
    // the empty folder where nothing is found.
    QFile junk(QDir(garbage.path()).filePath(QStringLiteral(QUARVEL_MAIL_TRANSPORT_FILE)));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a shared object\n");
    junk.close();
    const struct {
        const char* name;
        QString folder;
        QString why; // a part of the reason
    } cases[] = {
        {"missing", empty.path(), QStringLiteral("No such file")},
        {"not a library", garbage.path(), junk.fileName()},
        {"other version", QStringLiteral(QUARVEL_WRONG_VERSION_DIR),
         QStringLiteral("is version %1, the program needs version %2").arg(kMailTransportVersion + 1).arg(kMailTransportVersion)},
    };
    for (const auto& c : cases) {
        // The list holds just this case's folder, so a usable module elsewhere cannot hide the
        // failure.
        set_mail_transport_folders({c.folder});
        const Outcome out = send_one();
        EXPECT_FALSE(out.succeeded) << c.name;
        EXPECT_TRUE(out.failure.startsWith(QStringLiteral("The mail transport could not be loaded: "))) << c.name;
        EXPECT_TRUE(out.failure.contains(c.why)) << c.name << ": " << out.failure.toStdString();
    }
}

TEST_F(MailTransportLoadTest, ModuleIsFoundWhereTheProgramLooks)
{
    // An empty list stands for the program's own places. The host error proves that the module was
    // loaded, because a loading failure would have been reported instead.
    set_mail_transport_folders({});
    const Outcome out = send_one();
    EXPECT_FALSE(out.succeeded);
    EXPECT_EQ(out.failure, QStringLiteral("SMTP host not valid: \"bad host\""));
}

// The well-known ports of TLS from the first byte: 465 for mail submission,
// 995 for POP3; every other port starts in clear.
TEST(MailServerAddress, TheImplicitTlsPortGetsTheTlsScheme)
{
    const struct {
        const char* host;
        MailProtocol protocol;
        QByteArray url;
    } cases[] = {
        {"mail.example.test", MailProtocol::Smtp, "smtp://mail.example.test"},
        {"mail.example.test:25", MailProtocol::Smtp, "smtp://mail.example.test:25"},
        {"mail.example.test:587", MailProtocol::Smtp, "smtp://mail.example.test:587"},
        {"mail.example.test:465", MailProtocol::Smtp, "smtps://mail.example.test:465"},
        {"192.0.2.7:465", MailProtocol::Smtp, "smtps://192.0.2.7:465"},
        {"[2001:db8::1]:465", MailProtocol::Smtp, "smtps://[2001:db8::1]:465"},
        {"mail.example.test:4650", MailProtocol::Smtp, "smtp://mail.example.test:4650"},
        {"mail.example.test:995", MailProtocol::Smtp, "smtp://mail.example.test:995"},
        {"pop.example.test", MailProtocol::Pop3, "pop3://pop.example.test/"},
        {"pop.example.test:110", MailProtocol::Pop3, "pop3://pop.example.test:110/"},
        {"pop.example.test:995", MailProtocol::Pop3, "pop3s://pop.example.test:995/"},
        {"pop.example.test:465", MailProtocol::Pop3, "pop3://pop.example.test:465/"},
    };
    // The last two arguments are the TLS ports for SMTP and POP3, and each protocol looks at its
    // own: 995 stays "smtp" and 465 stays "pop3". The port is compared as a whole number, so 4650
    // does not match 465, and the colons inside an IPv6 bracket are not taken for a port.
    for (const auto& c : cases)
        EXPECT_EQ(indirizzo_server(QString::fromLatin1(c.host), c.protocol, 465, 995), c.url) << c.host;
    // The TLS ports are parameters, not constants: with 2465 given, that port gets "smtps".
    EXPECT_EQ(indirizzo_server(QStringLiteral("127.0.0.1:2465"), MailProtocol::Smtp, 2465, 995),
              QByteArray("smtps://127.0.0.1:2465"));
}

} // namespace
