// The SMS window offscreen on a scripted modem line: load, the server states,
// a test send with its clean-up, the port box, closing and serial errors.

#include "notices/smsserver.h"
#include "notices/smswindow.h"
#include "tests/datawindow/fieldinput.h"
#include "tests/notices/scriptedline.h"
#include "tests/support/testsupport.h"

#include "core/wait.h"
#include "link/identity.h"
#include "link/richieste.h"
#include "link/rs485ident.h"
#include "link/tcplink.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace {

const QByteArray kOk = "\r\nOK\r\n";

// Opens the window on a scripted line and keeps its settings in plain members, so a test can
// preset "active" and "com" before the load and read afterwards what the window stored. Messages
// shown to the user are collected in "notes".
class SmsWindow : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        richieste_query = {};
        settings.server_active = [this] { return active; };
        settings.set_server_active = [this](bool a) { active = a; };
        settings.server_com = [this] { return com; };
        settings.set_server_com = [this](qint16 c) { com = c; };
    }
    void TearDown() override
    {
        // The window goes first, while the services it uses still exist. If it has already deleted
        // itself the pointer is null, and deleting null does nothing.
        delete window.data();
        connesso_TCP = false;
        connesso_RS485 = false;
        scheda_connessa = {};
        richieste_query = {};
        ServicesFixture::TearDown();
    }
    void open_window()
    {
        auto owned = std::make_unique<ScriptedLine>();
        // The window takes ownership of the line, so this raw pointer is valid only as long as the
        // window lives.
        line = owned.get();
        window = new SMS_server(settings, std::move(owned));
        // The test's action runs before the clock moves, which lets a test click or close from
        // inside a running dialogue.
        window->dialogue_wait = [this](double s) {
            if (during_wait)
                during_wait();
            line->advance(s);
        };
        window->open_address = [this](const QString& a) { opened << a; };
    }
    template <typename T>
    T* child(const char* name)
    {
        return window->findChild<T*>(QLatin1String(name));
    }
    QPushButton* button(const char* name) { return child<QPushButton>(name); }
    void script_success()
    {
        // One step for each of the four writes: AT, the text mode, the number and the message.
        line->script = {{{0.1, kOk}}, {{0.1, kOk}}, {{0.1, "\r\n> "}}, {{0.1, "\r\n+CMGS: 1\r\n" + kOk}}};
    }
    // Enabled state of btnstart, btnQuit, btnSend, txtNumber, txtMessage.
    QString controls()
    {
        QString s;
        for (QWidget* w : {static_cast<QWidget*>(button("btnstart")), static_cast<QWidget*>(button("btnQuit")),
                           static_cast<QWidget*>(button("btnSend")), static_cast<QWidget*>(child<QLineEdit>("txtNumber")),
                           static_cast<QWidget*>(child<QLineEdit>("txtMessage"))})
            s += w->isEnabled() ? u'1' : u'0';
        return s;
    }

    SmsSettingsAccess settings;
    bool active = false;
    qint16 com = 3;
    QPointer<SMS_server> window;
    ScriptedLine* line = nullptr;
    std::function<void()> during_wait;
    QStringList opened;
};

TEST_F(SmsWindow, LoadWithoutControllerShowsPortAndClearsTheRefresh)
{
    // A refresh left over from earlier, which the load has to clear.
    richieste_query[kSmsRow][0] = 2;
    active = true;
    open_window();
    EXPECT_EQ(child<QLineEdit>("comport")->text(), "3");
    EXPECT_EQ(child<QComboBox>("comm_mode")->currentText(), "19200,N,8,1");
    EXPECT_EQ(child<QComboBox>("comm_mode")->count(), 4);
    EXPECT_FALSE(window->Timer1().isActive());
    EXPECT_EQ(richieste_query[kSmsRow][0], 0);
    EXPECT_EQ(window->windowTitle(), "Send SMS");
    // The setting says active, but without a controller the server stays stopped: Start is enabled
    // and Quit is not.
    EXPECT_EQ(controls(), "10111"); // stopped
}

TEST_F(SmsWindow, LoadWithControllerStartsAnActiveServer)
{
    // Both must be set before the window opens, because the load decides whether the server
    // starts.
    connesso_TCP = true;
    active = true;
    open_window();
    EXPECT_TRUE(window->Timer1().isActive());
    EXPECT_EQ(controls(), "01011"); // running
}

TEST_F(SmsWindow, StartAndStopKeepTheSettings)
{
    open_window();
    child<QLineEdit>("comport")->setText(QStringLiteral("7"));
    button("btnstart")->click();
    EXPECT_TRUE(active);
    // The port box is stored at Start; the setting was 3 until then.
    EXPECT_EQ(com, 7);
    EXPECT_TRUE(window->Timer1().isActive());
    EXPECT_TRUE(child<QPlainTextEdit>("txtLog")->toPlainText().contains(QStringLiteral("Server open")));
    EXPECT_TRUE(line->written.isEmpty()); // Start neither opens the port nor sends
    EXPECT_EQ(line->opened_port, "");
    button("btnQuit")->click();
    EXPECT_FALSE(active);
    EXPECT_FALSE(window->Timer1().isActive());
    EXPECT_EQ(controls(), "10111");
}

// 70000 does not fit the 16-bit port number, so Start stops at the error: neither setting changes
// and the timer stays off.
TEST_F(SmsWindow, PortBeyondSixteenBitsIsRefusedAtStart)
{
    open_window();
    child<QLineEdit>("comport")->setText(QStringLiteral("70000"));
    button("btnstart")->click();
    EXPECT_FALSE(active);
    EXPECT_EQ(com, 3);
    EXPECT_FALSE(window->Timer1().isActive());
    ASSERT_EQ(notes.messages.size(), 1);
    EXPECT_TRUE(notes.messages.first().startsWith(QStringLiteral("Error: 380 - "))) << notes.messages.first().toStdString();
}

TEST_F(SmsWindow, PortBoxTakesDigitsOnly)
{
    open_window();
    auto* port = child<QLineEdit>("comport");
    port->clear();
    // The letter, the sign and the blank are dropped one at a time and do not end the input, so
    // the 2 behind them still arrives.
    type_text(port, QStringLiteral("1a-2 "));
    EXPECT_EQ(port->text(), "12");
}

TEST_F(SmsWindow, TestSendOpensThePortRunsTheDialogueAndCleansUp)
{
    open_window();
    child<QLineEdit>("comport")->setText(QStringLiteral("2"));
    child<QLineEdit>("txtNumber")->setText(QStringLiteral("+39555"));
    script_success();
    QString during;
    // Only the first wait is recorded; at that moment the port is open and the dialogue is under
    // way.
    during_wait = [&] {
        if (during.isEmpty())
            during = controls();
    };
    button("btnSend")->click();
    // During a send only Start stays enabled, so a second send cannot be started from inside the
    // first one's waits.
    EXPECT_EQ(during, "10000"); // sending
    EXPECT_EQ(line->opened_port, "2");
    EXPECT_EQ(line->opened_settings, "19200,N,8,1");
    EXPECT_EQ(line->written.at(2), "AT+CMGS=\"+39555\"\r\n");
    EXPECT_FALSE(line->is_open());
    EXPECT_EQ(controls(), "11111"); // the clean-up enables Quit too
    EXPECT_EQ(notes.messages, QStringList{QStringLiteral("Message was submitted successfully.")});
    EXPECT_TRUE(child<QPlainTextEdit>("txtLog")->toPlainText().contains(QStringLiteral("<< AT+CMGF=1")));
}

// A modem that confirms the text only after 25 s, past the final reads: the
// message was handed to the phone, so the window never says it was not sent;
// it says it awaits the confirmation and shows it when it comes.
TEST_F(SmsWindow, ConfirmationAfterTheWaitIsNeverSaidUnsentAndIsShownWhenItComes)
{
    open_window();
    line->script = {{{0.1, kOk}}, {{0.1, kOk}}, {{0.1, "\r\n> "}}, {{25.0, "\r\n+CMGS: 5\r\n" + kOk}}};
    button("btnSend")->click();
    ASSERT_EQ(line->written.size(), 4);
    // Guards the premise of the test: if the reads lasted longer, the confirmation would be an
    // ordinary one.
    ASSERT_LT(line->now(), 25.0); // the final reads ended before the confirmation
    // Joins the messages and the log, so a wrong statement is caught in either place.
    const auto said = [&] { return notes.messages.join('|') + '|' + child<QPlainTextEdit>("txtLog")->toPlainText(); };
    EXPECT_FALSE(said().contains(QStringLiteral("No answer from phone"))) << said().toStdString();
    EXPECT_TRUE(notes.messages.contains(QStringLiteral("sent to the phone, no confirmation yet")))
        << said().toStdString();
    EXPECT_EQ(controls(), "11111");
    // The modem's time goes on; its late confirmation is taken and shown.
    line->advance(11);
    // The final reads took 15 s and the clock was moved by 11, so the confirmation at 25 s is now
    // on the line. The window collects it from its own event loop, hence the real-time wait.
    EXPECT_TRUE(wait_until([&] { return notes.messages.contains(QStringLiteral("Message was submitted successfully.")); },
                           5000))
        << said().toStdString();
    EXPECT_TRUE(child<QPlainTextEdit>("txtLog")->toPlainText().contains(QStringLiteral("+CMGS: 5")));
    EXPECT_FALSE(said().contains(QStringLiteral("No answer from phone")));
    // Once the confirmation is taken, nothing keeps the port open any longer.
    EXPECT_TRUE(wait_until([&] { return !line->is_open(); }, 5000));
}

// While a confirmation is awaited the port stays open for it; a new send, the
// server's stop or the window's close ends the wait and closes the port.
TEST_F(SmsWindow, ANewSendAStopOrACloseEndsTheWaitForAConfirmation)
{
    // The empty fourth step leaves the message unconfirmed, and with it the port open.
    const std::vector<ScriptStep> unconfirmed = {{{0.1, kOk}}, {{0.1, kOk}}, {{0.1, "\r\n> "}}, {}};
    const std::vector<ScriptStep> confirmed = {
        {{0.1, kOk}}, {{0.1, kOk}}, {{0.1, "\r\n> "}}, {{0.1, "\r\n+CMGS: 6\r\n" + kOk}}};
    const QString awaited = QStringLiteral("sent to the phone, no confirmation yet");
    struct Caso {
        const char* nome;
        std::function<void()> fine;
    };
    const Caso casi[] = {
        {"a new send", [&] {
             // The steps are appended, so the four commands of the second send take these and not
             // the ones of the first.
             line->script.insert(line->script.end(), confirmed.begin(), confirmed.end());
             button("btnSend")->click();
             EXPECT_EQ(notes.messages,
                       (QStringList{awaited, QStringLiteral("Message was submitted successfully.")}));
         }},
        {"the stop", [&] { button("btnQuit")->click(); }},
        {"the close", [&] { window->close(); }},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        notes.messages.clear();
        open_window();
        line->script = unconfirmed;
        button("btnSend")->click();
        EXPECT_EQ(notes.messages, QStringList{awaited});
        EXPECT_TRUE(line->is_open());
        const int closes = line->closes;
        c.fine();
        EXPECT_FALSE(line->is_open());
        // The count shows that the port was really closed by this action, not only reported as not
        // open.
        EXPECT_GT(line->closes, closes);
        // The window does not delete itself on close here, and open_window would only overwrite
        // the pointer.
        delete window.data();
    }
}

TEST_F(SmsWindow, FailedOpenShowsTheSerialError)
{
    open_window();
    // The result is set before the click because the port is opened only when a send begins. The
    // number 8005 in the message stands for the port being in use.
    line->open_result = {SerialOpenError::in_use, QStringLiteral("Port already open")};
    button("btnSend")->click();
    EXPECT_EQ(notes.messages, QStringList{QStringLiteral("Error: 8005 - Port already open")});
    EXPECT_TRUE(line->written.isEmpty());
    EXPECT_EQ(controls(), "11111");
}

TEST_F(SmsWindow, StartDuringASendRunsTheServerWhileTheSendGoesOn)
{
    open_window();
    script_success();
    bool started = false;
    // The hook runs at every wait, so the flag is set before the click and Start is pressed once.
    during_wait = [&] {
        if (!started) {
            started = true;
            button("btnstart")->click();
        }
    };
    button("btnSend")->click();
    EXPECT_TRUE(active);
    EXPECT_TRUE(window->Timer1().isActive());
    EXPECT_EQ(line->written.size(), 4);
    EXPECT_EQ(notes.messages, QStringList{QStringLiteral("Message was submitted successfully.")});
    // The clean-up enables the test controls, whatever the server does.
    EXPECT_EQ(controls(), "01111");
}

// With the server running, the close box must not end it: the window stays alive, minimised, and
// its timer goes on. With a stopped server the same call does close, as the test of the awaited
// confirmation relies on.
TEST_F(SmsWindow, CloseBoxMinimisesARunningServer)
{
    open_window();
    window->show();
    button("btnstart")->click();
    window->close();
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isMinimized());
    EXPECT_TRUE(window->Timer1().isActive());
}

TEST_F(SmsWindow, ProgramCloseStopsTheServerAndKeepsItsSetting)
{
    open_window();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    button("btnstart")->click();
    window->unload_by_program();
    // Unlike Quit, a close by the program leaves the setting on, so the next load with a
    // controller starts the server again.
    EXPECT_TRUE(active);
    process_pending_events();
    // Qt does not carry out deferred deletes in a plain pass over the events outside a running
    // loop, so they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(SmsWindow, CloseDuringASendEndsTheDialogueAndClosesThePortFirst)
{
    open_window();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    line->script = {{{0.1, kOk}}, {{0.1, kOk}}};
    bool asked = false;
    during_wait = [&] {
        if (!asked) {
            asked = true;
            window->close();
            // The click handler is still on the stack inside the window, so deleting it now would
            // pull the object away from under the dialogue.
            EXPECT_FALSE(window.isNull()); // not while the dialogue runs
        }
    };
    button("btnSend")->click();
    // The second scripted step stays unused: the close cancels the dialogue after "AT".
    EXPECT_EQ(line->written.size(), 1);
    // Checked before the events are processed, because the window owns the line and takes it along
    // when it is deleted.
    EXPECT_FALSE(line->is_open());
    EXPECT_TRUE(notes.messages.isEmpty());
    process_pending_events();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(SmsWindow, SerialReadErrorOpensTheHelpPage)
{
    open_window();
    window->set_help_address(QStringLiteral("http://help.example/serial"));
    window->serial_event_error(8020, QStringLiteral("Read error"));
    // Both errors show the help address, but only 8020, the read error, opens the page; "opened"
    // therefore holds one entry.
    window->serial_event_error(8005, QStringLiteral("Busy"));
    EXPECT_EQ(notes.messages,
              (QStringList{QStringLiteral("8020 Read error\r\nhttp://help.example/serial"),
                           QStringLiteral("8005 Busy\r\nhttp://help.example/serial")}));
    EXPECT_EQ(opened, QStringList{QStringLiteral("http://help.example/serial")});
}

TEST_F(SmsWindow, TimerTickAsksTheBlocksOfItsRow)
{
    connesso_TCP = true;
    scheda_connessa.tipo_scheda = 15;
    open_window();
    // The slot is called directly, without waiting for the timer. The count starts at 0 in a new
    // window, so the thirteenth call places the request.
    for (int t = 0; t < 13; ++t)
        window->Timer1_Timer();
    EXPECT_EQ(richieste_query[kSmsRow][0], 1);
    EXPECT_EQ(richieste_query[kSmsRow][kSmsSolarColumn], 1);
}

} // namespace
