// The SMS window's test send on a real serial layer: "COM 1" at one end of a
// socat pty pair, the scripted GSM modem at the other, real waits.

#include "notices/smsserver.h"
#include "notices/smswindow.h"
#include "tests/support/cputime.h"
#include "tests/support/helperprocess.h"
#include "tests/support/ptypair.h"
#include "tests/support/ptypeer.h"
#include "tests/support/testsupport.h"

#include "core/wait.h"
#include "link/serialline.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

constexpr int kStartMs = kHelperReadyMs;

class SmsPty : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        ASSERT_TRUE(ptys_.start()) << "socat pty pair";
    }
    void TearDown() override
    {
        delete window_.data();
        modem_.stop();
        ServicesFixture::TearDown();
    }
    void start_modem(const QByteArray& scenario)
    {
        const QString path = ptys_.filePath(QStringLiteral("scenario.txt"));
        write_file(path, scenario);
        ASSERT_TRUE(modem_.start(QStringLiteral(GSM_MODEM), {QStringLiteral("--device"), ptys_.device_end(),
                                                             QStringLiteral("--scenario"), path}));
        SmsSettingsAccess settings;
        settings.server_active = [] { return false; };
        window_ = new SMS_server(settings,
                                 std::make_unique<QSerialLine>(SerialPortNaming{ptys_.path(), QStringLiteral("ttyS")}));
        window_->findChild<QLineEdit*>(QStringLiteral("comport"))->setText(QStringLiteral("1"));
        window_->findChild<QLineEdit*>(QStringLiteral("txtNumber"))->setText(QStringLiteral("+39555"));
        window_->findChild<QLineEdit*>(QStringLiteral("txtMessage"))->setText(QStringLiteral("Caldaia OK"));
    }
    // Every byte the modem has received so far.
    QByteArray received()
    {
        for (const QByteArray& line : modem_.read_lines()) {
            if (line.startsWith("RX "))
                received_ += QByteArray::fromHex(line.mid(3));
        }
        return received_;
    }
    bool modem_received(const QByteArray& bytes)
    {
        return wait_until([&] { return received() == bytes; }, kStartMs);
    }
    void send() { window_->findChild<QPushButton*>(QStringLiteral("btnSend"))->click(); }
    // A window in place of the modem's whose Start and Stop keep the
    // server's switch in active.
    void server_window()
    {
        SmsSettingsAccess settings;
        settings.server_active = [this] { return active; };
        settings.set_server_active = [this](bool on) { active = on; };
        delete window_.data();
        window_ = new SMS_server(
            settings, std::make_unique<QSerialLine>(SerialPortNaming{ptys_.path(), QStringLiteral("ttyS")}));
    }
    void expect_cleaned_up()
    {
        for (const char* name : {"btnSend", "btnQuit"})
            EXPECT_TRUE(window_->findChild<QPushButton*>(QLatin1String(name))->isEnabled()) << name;
        EXPECT_TRUE(window_->findChild<QLineEdit*>(QStringLiteral("txtNumber"))->isEnabled());
        // The port is closed again: a second line can open it.
        QSerialLine other{SerialPortNaming{ptys_.path(), QStringLiteral("ttyS")}};
        EXPECT_TRUE(other.open(QStringLiteral("1"), QStringLiteral("19200,N,8,1")).ok());
    }

    PtyPair ptys_;
    PtyPeer modem_;
    QByteArray received_;
    QPointer<SMS_server> window_;
    bool active = false;
};

const QByteArray kAllCommands = "AT\rAT+CMGF=1\rAT+CMGS=\"+39555\"\r\nCaldaia OK\x1a";

TEST_F(SmsPty, QuickModemPassesEveryStep)
{
    start_modem("reply 0 AT\\r\\r\\nOK\\r\\n\n"
                "reply 50 \\r\\nOK\\r\\n\n"
                "reply 20 \\r\\n>\\s\n"
                "reply 50 \\r\\n+CMGS: 4\\r\\n\\r\\nOK\\r\\n\n");
    send();
    EXPECT_TRUE(modem_received(kAllCommands)) << received().toStdString();
    EXPECT_EQ(notes.messages, QStringList{QStringLiteral("Message was submitted successfully.")});
    expect_cleaned_up();
}

TEST_F(SmsPty, FinalReplyAfterFourSeconds)
{
    start_modem("reply 0 \\r\\nOK\\r\\n\nreply 0 \\r\\nOK\\r\\n\nreply 0 \\r\\n>\\s\n"
                "reply 4000 \\r\\n+CMGS: 4\\r\\n\\r\\nOK\\r\\n\n");
    send();
    EXPECT_EQ(notes.messages, QStringList{QStringLiteral("Message was submitted successfully.")});
    EXPECT_TRUE(modem_received(kAllCommands));
    expect_cleaned_up();
}

// A modem that confirms the text 25 s after taking it, past the final reads:
// the window says the text is with the phone and awaits its confirmation,
// never that it was not sent, and shows the confirmation when it comes.
TEST_F(SmsPty, ConfirmationAfterTwentyFiveSecondsIsAwaitedAndShown)
{
    start_modem("reply 0 \\r\\nOK\\r\\n\nreply 0 \\r\\nOK\\r\\n\nreply 0 \\r\\n>\\s\n"
                "reply 25000 \\r\\n+CMGS: 4\\r\\n\\r\\nOK\\r\\n\n");
    send();
    EXPECT_EQ(notes.messages, QStringList{QStringLiteral("sent to the phone, no confirmation yet")});
    EXPECT_TRUE(modem_received(kAllCommands));
    EXPECT_TRUE(wait_until([&] { return notes.messages.size() == 2; }, 25000));
    EXPECT_EQ(notes.messages, (QStringList{QStringLiteral("sent to the phone, no confirmation yet"),
                                           QStringLiteral("Message was submitted successfully.")}));
    const QString log = window_->findChild<QPlainTextEdit*>(QStringLiteral("txtLog"))->toPlainText();
    EXPECT_FALSE(log.contains(QStringLiteral("No answer from phone")));
    EXPECT_TRUE(log.contains(QStringLiteral("+CMGS: 4")));
    expect_cleaned_up();
}

TEST_F(SmsPty, ErrorAfterTextModeStopsTheDialogue)
{
    start_modem("reply 0 \\r\\nOK\\r\\n\nreply 100 \\r\\nERROR\\r\\n\n");
    send();
    EXPECT_EQ(notes.messages, QStringList{QStringLiteral("Phone returned an error.")});
    EXPECT_TRUE(modem_received("AT\rAT+CMGF=1\r"));
    expect_cleaned_up();
}

TEST_F(SmsPty, SilentModemIsNoAnswer)
{
    start_modem("silent\n");
    send();
    EXPECT_EQ(notes.messages, QStringList{QStringLiteral("No answer from phone")});
    EXPECT_TRUE(modem_received("AT\r"));
    expect_cleaned_up();
}

// A port number whose device is missing: Start and Send say which device
// and why, and the server is not started.
TEST_F(SmsPty, APortWithoutItsDeviceIsReportedByStartAndSend)
{
    start_modem("silent\n");
    server_window();
    window_->findChild<QLineEdit*>(QStringLiteral("comport"))->setText(QStringLiteral("7"));
    const QString device = ptys_.filePath(QStringLiteral("ttyS6"));
    EXPECT_EQ(window_->findChild<QLabel*>(QStringLiteral("comport_device"))->text(), "Device: " + device);
    const QString error = "Error: 8002 - " + device + ": No such file or directory";
    for (const char* button : {"btnstart", "btnSend"}) {
        notes.messages.clear();
        window_->findChild<QPushButton*>(QLatin1String(button))->click();
        EXPECT_EQ(notes.messages, QStringList{error}) << button;
    }
    EXPECT_FALSE(active);
    EXPECT_TRUE(window_->findChild<QPushButton*>(QStringLiteral("btnstart"))->isEnabled());
    EXPECT_FALSE(window_->Timer1().isActive()) << "the server did not start";
}

// The modem's adapter pulled out while the test send waits for its answer:
// the dialogue ends at once, the message names the device and the system's
// reason, the controls come back, and the program goes idle.
TEST_F(SmsPty, AnAdapterPulledOutDuringATestSendEndsIt)
{
    start_modem("reply 5000 \\r\\nOK\\r\\n\n");
    bool pulled = false;
    QObject::connect(&modem_.process, &QProcess::readyReadStandardOutput, window_.data(), [&] {
        if (!pulled && received().startsWith("AT\r")) {
            pulled = true;
            ptys_.pull_out();
        }
    });
    send();
    ASSERT_TRUE(pulled);
    const QString reason = ptys_.master_end() + QStringLiteral(": No such file or directory");
    EXPECT_EQ(notes.messages, QStringList{QStringLiteral("Error: 8002 - ") + reason});
    EXPECT_TRUE(window_->findChild<QPlainTextEdit*>(QStringLiteral("txtLog"))->toPlainText().contains(reason));
    for (const char* name : {"btnSend", "btnQuit"})
        EXPECT_TRUE(window_->findChild<QPushButton*>(QLatin1String(name))->isEnabled()) << name;
    EXPECT_LT(cpu_seconds_while_idle(kIdleMeasureMs), kIdleCpuBoundSeconds);
}

// A running server whose modem's adapter is pulled out stops at its next
// tick and says which device went and why.
TEST_F(SmsPty, ARunningServerWhoseDeviceGoesStopsAndSaysSo)
{
    start_modem("silent\n");
    server_window();
    window_->findChild<QLineEdit*>(QStringLiteral("comport"))->setText(QStringLiteral("1"));
    window_->findChild<QPushButton*>(QStringLiteral("btnstart"))->click();
    ASSERT_TRUE(window_->Timer1().isActive());
    ASSERT_TRUE(active);
    notes.messages.clear();
    modem_.stop();
    ptys_.pull_out();
    EXPECT_TRUE(wait_until([&] { return !window_->Timer1().isActive(); }, 3 * kSmsTimerMs))
        << "the server still runs";
    const QString reason = ptys_.master_end() + QStringLiteral(": No such file or directory");
    EXPECT_EQ(notes.messages, QStringList{QStringLiteral("Error: 8002 - ") + reason});
    EXPECT_TRUE(window_->findChild<QPlainTextEdit*>(QStringLiteral("txtLog"))->toPlainText().contains(reason));
    EXPECT_FALSE(active);
    EXPECT_TRUE(window_->findChild<QPushButton*>(QStringLiteral("btnstart"))->isEnabled());
    EXPECT_FALSE(window_->findChild<QPushButton*>(QStringLiteral("btnQuit"))->isEnabled());
}

} // namespace
