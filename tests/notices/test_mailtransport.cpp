// The mail sender without a usable transport module: the send fails and says
// why; with the module where the program looks for it, sends go ahead.
#include "notices/mailsender.h"
#include "notices/mailtransportloader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    QString failure;
    bool succeeded = false;
};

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
    void TearDown() override { set_mail_transport_folders({}); }
};

TEST_F(MailTransportLoadTest, UnusableModuleFailsTheSendWithTheReason)
{
    QTemporaryDir empty;
    QTemporaryDir garbage;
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
        set_mail_transport_folders({c.folder});
        const Outcome out = send_one();
        EXPECT_FALSE(out.succeeded) << c.name;
        EXPECT_TRUE(out.failure.startsWith(QStringLiteral("The mail transport could not be loaded: "))) << c.name;
        EXPECT_TRUE(out.failure.contains(c.why)) << c.name << ": " << out.failure.toStdString();
    }
}

TEST_F(MailTransportLoadTest, ModuleIsFoundWhereTheProgramLooks)
{
    set_mail_transport_folders({});
    const Outcome out = send_one();
    EXPECT_FALSE(out.succeeded);
    EXPECT_EQ(out.failure, QStringLiteral("SMTP host not valid: \"bad host\""));
}

} // namespace
