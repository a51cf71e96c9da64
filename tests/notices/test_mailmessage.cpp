/*
 * Checks three pieces of the mail path against fixed expected values: uuencoding, the building of
 * a whole message from a MailJob, and the masking of credentials in a logged server dialogue. The
 * helpers for lists, addresses and headers are tested first, then componi_messaggio, whose result
 * is compared byte for byte. The mask keeps state between calls, so the order of its sent and
 * received lines is part of that test.
 */
#include "notices/dialoguemask.h"
#include "notices/mailmessage.h"

#include "tests/support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

TEST(UuencodeTest, KnownVector)
{
    // The length character is 32 plus the byte count, so 3 bytes give "#". The 24 bits of "Cat"
    // split into 16, 54, 5 and 52, which plus 32 are "0V%T".
    EXPECT_EQ(uuencode("Cat", QStringLiteral("cat.txt")), QByteArray("begin 644 cat.txt\r\n#0V%T\r\n`\r\nend\r\n"));
    // A full 45-byte line, then the rest; zero bits are written as "`".
    const QByteArray data(46, '\0');
    // 46 bytes make a line of 45, marked "M" (32 + 45) with 60 characters, and a line of 1, marked
    // "!". The single byte is padded to three, so it still takes four characters.
    const QByteArray out = uuencode(data, QStringLiteral("z"));
    EXPECT_EQ(out, QByteArray("begin 644 z\r\nM") + QByteArray(60, '`') + "\r\n!````\r\n`\r\nend\r\n");
}

TEST(MailMessageTest, ListsAndAddresses)
{
    EXPECT_EQ(split_attachments(QStringLiteral(" /a ; ;/b;")), (QStringList{QStringLiteral("/a"), QStringLiteral("/b")}));
    MailJob job;
    job.to_email = QStringLiteral("a@x;b@x");
    job.cc_email = QStringLiteral("c@x");
    job.bcc_email = QStringLiteral("d@x");
    EXPECT_EQ(destinatari(job), (QStringList{QStringLiteral("a@x"), QStringLiteral("b@x"), QStringLiteral("c@x"),
                                             QStringLiteral("d@x")}));
    // An address must not carry blanks, line ends or angle brackets: the third bad case would
    // close the bracket and begin a command line of its own.
    EXPECT_TRUE(indirizzo_sicuro(QStringLiteral("a.b@example.test")));
    for (const char* bad : {"", "a b@x", "a@x>\r\nRCPT TO:<e@x", "a<b@x", "a@x\n"})
        EXPECT_FALSE(indirizzo_sicuro(QString::fromLatin1(bad))) << bad;
}

TEST(MailMessageTest, HeadersCannotBeInjectedAndNonAsciiIsEncoded)
{
    // The line break collapses to one blank, so the text after it stays part of the same header.
    EXPECT_EQ(header_text(QStringLiteral("ok\r\nBcc: x@y")), QByteArray("ok Bcc: x@y"));
    EXPECT_EQ(header_text(QStringLiteral("30°C")), QByteArray("=?UTF-8?B?") + QByteArray("30°C").toBase64() + "?=");
    EXPECT_EQ(mailbox(QStringLiteral("Mario \"M\" Rossi"), QStringLiteral("m@x")),
              QByteArray("\"Mario \\\"M\\\" Rossi\" <m@x>"));
    EXPECT_EQ(mailbox(QString(), QStringLiteral("m@x")), QByteArray("<m@x>"));
}

TEST(MailMessageTest, WholeMessageWithAnAttachment)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("a.bin")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("xyz");
    f.close();
    MailJob job;
    job.from_email = QStringLiteral("from@x");
    job.from_name = QStringLiteral("Boiler");
    job.to_email = QStringLiteral("to@x");
    job.bcc_email = QStringLiteral("hidden@x");
    job.subject = QStringLiteral("S");
    job.body = QStringLiteral("T = 5 °C\r\n");
    job.attachments = f.fileName();
    job.priority = 1;
    job.receipt = true;
    // A fixed offset of 3600 s gives "+0100" whatever zone the machine is in.
    const QDateTime date(QDate(2025, 3, 7), QTime(9, 5), QTimeZone(3600));
    QString error;
    // The date and the boundary are passed in, which makes the output repeatable.
    const auto m = componi_messaggio(job, date, "B", &error);
    ASSERT_TRUE(m.has_value()) << error.toStdString();
    const QByteArray expected = "Date: Fri, 07 Mar 2025 09:05:00 +0100\r\n"
                                "From: \"Boiler\" <from@x>\r\n"
                                "To: <to@x>\r\n"
                                "Subject: S\r\n"
                                "MIME-Version: 1.0\r\n"
                                "X-Priority: 1\r\n"
                                "Disposition-Notification-To: <from@x>\r\n"
                                "X-Mailer: Quarvel\r\n"
                                "Content-Type: multipart/mixed; boundary=\"B\"\r\n\r\n"
                                "This is a multi-part message in MIME format.\r\n"
                                "--B\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                                QByteArray("T = 5 °C\r\n").toBase64() +
                                "\r\n--B\r\nContent-Type: application/octet-stream; name=\"a.bin\"\r\n"
                                "Content-Transfer-Encoding: base64\r\n"
                                "Content-Disposition: attachment; filename=\"a.bin\"\r\n\r\n"
                                "eHl6\r\n--B--\r\n";
    EXPECT_EQ(*m, expected);
    EXPECT_FALSE(m->contains("hidden@x"));

    // Without attachments there is no multipart wrapper: the body's own type follows X-Mailer
    // directly.
    job.attachments.clear();
    job.html = true;
    const auto html = componi_messaggio(job, date, "B", &error);
    ASSERT_TRUE(html.has_value());
    EXPECT_TRUE(html->contains("X-Mailer: Quarvel\r\nContent-Type: text/html; charset=UTF-8\r\n"));

    // One unreadable attachment fails the whole message, and the error names the file.
    job.attachments = dir.filePath(QStringLiteral("missing.bin"));
    EXPECT_FALSE(componi_messaggio(job, date, "B", &error).has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("missing.bin")));
}

TEST(DialogueMaskTest, CredentialsNeverShow)
{
    const QString pw = QStringLiteral("s3cret!");
    DialogueMask m({pw});
    EXPECT_EQ(m.sent(QStringLiteral("EHLO host")), QStringLiteral("EHLO host"));
    // Only what follows the mechanism name is hidden; a bare AUTH LOGIN has nothing to hide.
    EXPECT_EQ(m.sent(QStringLiteral("AUTH PLAIN AHVzZXIAczNjcmV0IQ==")), QStringLiteral("AUTH PLAIN ****"));
    EXPECT_EQ(m.sent(QStringLiteral("AUTH LOGIN")), QStringLiteral("AUTH LOGIN"));
    m.received(QStringLiteral("334 VXNlcm5hbWU6"));
    // This text is not the listed password, yet it is masked whole because it answers a 334
    // challenge.
    EXPECT_EQ(m.sent(QStringLiteral("dXNlcg==")), QStringLiteral("****"));
    m.received(QStringLiteral("334 UGFzc3dvcmQ6"));
    EXPECT_EQ(m.sent(QString::fromLatin1(pw.toUtf8().toBase64())), QStringLiteral("****"));
    // The 235 reply ends the login, so the next line sent is shown again.
    m.received(QStringLiteral("235 2.7.0 Authentication successful"));
    EXPECT_EQ(m.sent(QStringLiteral("MAIL FROM:<a@x>")), QStringLiteral("MAIL FROM:<a@x>"));
    EXPECT_EQ(m.sent(QStringLiteral("PASS s3cret!")), QStringLiteral("PASS ****"));
    EXPECT_EQ(m.received(QStringLiteral("-ERR bad s3cret!")), QStringLiteral("-ERR bad ****"));
}

} // namespace
