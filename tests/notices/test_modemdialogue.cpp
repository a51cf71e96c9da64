// The GSM modem dialogue on a scripted line: reply tests, error texts, the
// reads and their waits, and whole test sends.

#include "notices/modemdialogue.h"
#include "notices/smsserver.h"
#include "tests/notices/scriptedline.h"
#include "tests/support/testsupport.h"

#include "link/identity.h"
#include "link/richieste.h"
#include "link/rs485ident.h"
#include "link/tcplink.h"

#include <gtest/gtest.h>

#include <optional>

#include <QLocale>

namespace {

// The line ends on both sides belong to the answer; the reply tests below do not accept a bare
// "OK".
const QByteArray kOk = "\r\nOK\r\n";

TEST(ModemReplies, TestsAreExactAndCaseSensitive)
{
    struct Case {
        const char* reply;
        bool ok, error, cms;
    };
    // OK and ERROR need a line end before and after. The CMS error needs only the one before it,
    // since its number follows, so it is recognised even while the rest of the line is still to
    // come. The last case holds both kinds of error, and the two tests answer independently.
    const Case cases[] = {
        {"AT\r\r\nOK\r\n", true, false, false},
        {"OK", false, false, false},
        {"\r\nok\r\n", false, false, false},
        {"\r\nOK", false, false, false},
        {"\r\nERROR\r\n", false, true, false},
        {"\r\nerror\r\n", false, false, false},
        {"\r\n+CMS ERROR: 500", false, false, true},
        {"+CMS ERROR: 500\r\n", false, false, false},
        {"\r\n+CMS ERROR: 1\r\n\r\nERROR\r\n", false, true, true},
    };
    for (const Case& c : cases) {
        const QString reply = QString::fromLatin1(c.reply);
        EXPECT_EQ(reply_has_ok(reply), c.ok) << c.reply;
        EXPECT_EQ(reply_has_error(reply), c.error) << c.reply;
        EXPECT_EQ(reply_has_cms_error(reply), c.cms) << c.reply;
        EXPECT_EQ(reply_is_error(reply), c.error || c.cms) << c.reply;
    }
}

// The prompt counts only as the last two characters, ">" and the blank. Text after it, or a lone
// ">", means that the phone is not waiting for the message.
TEST(ModemReplies, PromptOnlyAtTheVeryEnd)
{
    EXPECT_TRUE(reply_ends_with(QStringLiteral("AT+CMGS=\"1\"\r\r\n> "), QStringLiteral("> ")));
    EXPECT_FALSE(reply_ends_with(QStringLiteral("\r\n> x"), QStringLiteral("> ")));
    EXPECT_FALSE(reply_ends_with(QStringLiteral(">"), QStringLiteral("> ")));
    EXPECT_FALSE(reply_ends_with(QString(), QStringLiteral("> ")));
}

// The order of the checks matters when several match: an empty reply first, then ERROR, then the
// CMS error. A reply with both errors therefore gives the ERROR text, and anything else is quoted
// as it came.
TEST(ModemReplies, ErrorTextPrecedence)
{
    EXPECT_EQ(modem_error_text(QString()), "No answer from phone");
    EXPECT_EQ(modem_error_text(QStringLiteral("\r\n+CMS ERROR: 1\r\n\r\nERROR\r\n")), "Phone returned an error.");
    EXPECT_EQ(modem_error_text(QStringLiteral("\r\n+CMS ERROR: 1")), "A network error occurred.");
    EXPECT_EQ(modem_error_text(QStringLiteral("OK")), "Unexpected response: \"OK\"");
}

// Codes without a text, such as 1005 here, give an empty string, so a caller can append the result
// without a test.
TEST(ModemReplies, LineErrorTexts)
{
    EXPECT_EQ(line_error_text(1001), "[Break Received]");
    EXPECT_EQ(line_error_text(1004), "[Framing Error]");
    EXPECT_EQ(line_error_text(1011), "[Error retrieving DCB]");
    EXPECT_EQ(line_error_text(1005), "");
    EXPECT_EQ(line_error_text(1), "");
}

// A dialogue on a scripted line whose waits move the line's clock.
class Dialogue : public ::testing::Test {
protected:
    Dialogue()
    {
        ModemDialogue::Hooks hooks;
        hooks.log_line = [this](const QString& t) { log << t; };
        hooks.show_error = [this](const QString& t) { shown << t; };
        // The wait is recorded and moves the scripted clock instead of sleeping, so the tests run
        // at once and can check the exact sequence of waits.
        hooks.wait_seconds = [this](double s) {
            waits << s;
            line.advance(s);
        };
        dialogue = std::make_unique<ModemDialogue>(line, hooks);
    }
    // Adds the answer to one command: the steps are used in the order of the writes, and the time
    // counts from the write.
    void reply_at(double after, const QByteArray& bytes) { line.script.push_back({{after, bytes}}); }
    // The modem takes the three commands before the text.
    void reach_the_text()
    {
        reply_at(0.1, kOk);
        reply_at(0.1, kOk);
        reply_at(0.1, "\r\n> ");
    }

    ScriptedLine line;
    QStringList log;
    QStringList shown;
    QList<double> waits;
    // Declared last so that it is destroyed first: it holds a reference to the line, and its hooks
    // write to the lists above.
    std::unique_ptr<ModemDialogue> dialogue;
};

TEST_F(Dialogue, SuccessfulSendWritesExactlyTheFourCommands)
{
    reply_at(0.05, "AT\r" + kOk);
    reply_at(0.05, "AT+CMGF=1\r" + kOk);
    reply_at(0.05, "AT+CMGS=\"+391234\"\r\r\n> ");
    reply_at(0.3, "\r\n+CMGS: 7\r\n" + kOk);
    EXPECT_EQ(dialogue->test_send(QStringLiteral("+391234"), QStringLiteral("Hello")), TestSendOutcome::Submitted);
    // The number command ends in CR LF, the two before it in CR alone. The text ends in Ctrl-Z
    // (0x1A), which tells the modem that the message is complete.
    const QList<QByteArray> expected = {"AT\r", "AT+CMGF=1\r", "AT+CMGS=\"+391234\"\r\n", "Hello\x1a"};
    EXPECT_EQ(line.written, expected);
    EXPECT_TRUE(shown.isEmpty());
    // In the log "<<" marks what was sent and ">>" what was received, echo included.
    EXPECT_EQ(log.mid(0, 2), (QStringList{QStringLiteral("<< AT\r"), QStringLiteral(">> AT\r\r\nOK\r\n")}));
}

TEST_F(Dialogue, ReadTakesWhatArrivedUntilAWaitBringsNothing)
{
    // The first wait ends at 1 s with "AT\r", the second at 2 s with the pieces from 1.5 and 1.9
    // s, and the third brings nothing and ends the read.
    line.script.push_back({{0.2, "AT\r"}, {1.5, "\r\nOK"}, {1.9, "\r\n"}});
    dialogue->modem_send(QStringLiteral("AT\r"));
    EXPECT_EQ(dialogue->modem_read(), "AT\r\r\nOK\r\n");
    EXPECT_EQ(waits, (QList<double>{1, 1, 1}));
}

TEST_F(Dialogue, ReadStopsAfterThirtySecondsOfTalk)
{
    ScriptStep chatter;
    // One character arrives in the middle of each second, so no wait is ever empty and only the
    // limit on the waits can end the read. One character per wait makes the reply as long as the
    // limit.
    for (int i = 0; i < 100; ++i)
        chatter.push_back({0.5 + i, "x"});
    line.script.push_back(chatter);
    dialogue->modem_send(QStringLiteral("AT\r"));
    EXPECT_EQ(dialogue->modem_read().size(), ModemDialogue::kMaxReadWaits);
    EXPECT_EQ(waits.size(), ModemDialogue::kMaxReadWaits);
}

TEST_F(Dialogue, SendEmptiesTheBufferAndAnswersArriveAtOnce)
{
    line.script.push_back({{0.0, "stale"}});
    dialogue->modem_send(QStringLiteral("AT\r"));
    line.advance(0);
    EXPECT_EQ(dialogue->modem_buffer(), "stale"); // taken in the serial event, no wait first
    // A new command drops what was left in the buffer, so an old answer cannot be taken for the
    // answer to this one.
    dialogue->modem_send(QStringLiteral("AT\r"));
    EXPECT_EQ(dialogue->modem_buffer(), "");
}

TEST_F(Dialogue, FailingStepsAreReportedAndStopTheDialogue)
{
    struct Case {
        const char* name;
        std::vector<ScriptStep> script;
        // The number of writes shows where the dialogue stopped: 2 means that the failure came
        // after AT+CMGF and the number was never sent.
        int commands_sent;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"silence", {{}}, 1, "No answer from phone"},
        {"bare OK", {{{0.1, "OK"}}}, 1, "Unexpected response: \"OK\""},
        {"error after CMGF", {{{0.1, kOk}}, {{0.1, "\r\nERROR\r\n"}}}, 2, "Phone returned an error."},
        {"network error", {{{0.1, kOk}}, {{0.1, "\r\n+CMS ERROR: 302"}}}, 2, "A network error occurred."},
        {"prompt then more", {{{0.1, kOk}}, {{0.1, kOk}}, {{0.1, "\r\n> x"}}}, 3, "Unexpected response: \"\r\n> x\""},
        {"one character", {{{0.1, kOk}}, {{0.1, kOk}}, {{0.1, ">"}}}, 3, "Unexpected response: \">\""},
    };
    for (const Case& c : cases) {
        ScriptedLine l;
        l.script = c.script;
        QStringList shown_here;
        // The log hook is left empty here; the dialogue runs without one.
        ModemDialogue d(l, {{}, [&](const QString& t) { shown_here << t; }, [&](double s) { l.advance(s); }});
        EXPECT_EQ(d.test_send(QStringLiteral("1"), QStringLiteral("m")), TestSendOutcome::Failed) << c.name;
        EXPECT_EQ(l.written.size(), c.commands_sent) << c.name;
        EXPECT_EQ(shown_here, QStringList{QString::fromLatin1(c.text)}) << c.name;
    }
}

// Five empty final reads: the text was handed to the phone, which has not
// confirmed it yet. That is what is said, never that the message was not sent.
TEST_F(Dialogue, FinalReplyMissingAfterFiveReadsIsSaidUnconfirmed)
{
    reach_the_text();
    // The fourth step has no bytes, so the phone stays silent after the text however far the clock
    // moves.
    line.script.push_back({});
    EXPECT_EQ(dialogue->test_send(QStringLiteral("1"), QStringLiteral("m")), TestSendOutcome::Unconfirmed);
    EXPECT_EQ(log.count(QStringLiteral("Nothing new received, waiting 2s...")), 5);
    EXPECT_EQ(log.last(), "sent to the phone, no confirmation yet");
    EXPECT_FALSE(log.contains(QStringLiteral("No answer from phone")));
    EXPECT_TRUE(shown.isEmpty());
    // The final reads: a one-second read and a two-second pause, five times.
    const QList<double> tail = waits.mid(waits.size() - 10);
    EXPECT_EQ(tail, (QList<double>{1, 2, 1, 2, 1, 2, 1, 2, 1, 2}));
}

// What the phone says after the final reads is still taken: its confirmation
// (in pieces too) or its refusal.
TEST_F(Dialogue, LateReplyAfterTheFinalReadsIsTaken)
{
    struct Case {
        const char* name;
        ScriptStep final_reply;
        std::optional<TestSendOutcome> outcome;
        QStringList shown;
    };
    // The final reads take five times 1 + 2 s, so an answer at 25 s comes after them. In the
    // second case the first piece comes at 12 s, within those reads, and must be kept until the OK
    // completes it.
    const std::vector<Case> cases = {
        {"confirmation at 25 s", {{25.0, "\r\n+CMGS: 9\r\n" + kOk}}, TestSendOutcome::Submitted, {}},
        {"confirmation in pieces", {{12.0, "\r\n+CMGS: 9\r\n"}, {25.0, kOk}}, TestSendOutcome::Submitted, {}},
        {"refusal at 25 s", {{25.0, "\r\n+CMS ERROR: 38\r\n"}}, TestSendOutcome::Failed,
         {QStringLiteral("A network error occurred.")}},
        {"nothing", {}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLine l;
        l.script = {{{0.1, kOk}}, {{0.1, kOk}}, {{0.1, "\r\n> "}}, c.final_reply};
        QStringList log_here;
        QStringList shown_here;
        ModemDialogue d(l, {[&](const QString& t) { log_here << t; }, [&](const QString& t) { shown_here << t; },
                            [&](double s) { l.advance(s); }});
        EXPECT_EQ(d.test_send(QStringLiteral("1"), QStringLiteral("m")), TestSendOutcome::Unconfirmed);
        // An empty optional means that there is still no verdict, so the caller may ask again
        // later.
        EXPECT_EQ(d.take_late_reply(), std::nullopt);
        l.advance(30);
        EXPECT_EQ(d.take_late_reply(), c.outcome);
        EXPECT_EQ(shown_here, c.shown);
        EXPECT_FALSE(log_here.contains(QStringLiteral("No answer from phone")));
    }
}

TEST_F(Dialogue, FinalReplyAfterFourSecondsIsSubmitted)
{
    reach_the_text();
    // The first read ends empty at 1 s and the pause at 3 s; the second read ends at 4 s with the
    // answer, hence a single "waiting" line in the log.
    reply_at(4.0, "\r\n+CMGS: 9\r\n" + kOk);
    EXPECT_EQ(dialogue->test_send(QStringLiteral("1"), QStringLiteral("m")), TestSendOutcome::Submitted);
    EXPECT_EQ(log.count(QStringLiteral("Nothing new received, waiting 2s...")), 1);
}

TEST_F(Dialogue, FinalErrorStopsTheReadsAtOnce)
{
    reach_the_text();
    // A refusal is final, so it ends the reads without a pause; only silence is waited out.
    reply_at(0.1, "\r\n+CMS ERROR: 38\r\n");
    EXPECT_EQ(dialogue->test_send(QStringLiteral("1"), QStringLiteral("m")), TestSendOutcome::Failed);
    EXPECT_EQ(log.count(QStringLiteral("Nothing new received, waiting 2s...")), 0);
    EXPECT_EQ(shown, QStringList{QStringLiteral("A network error occurred.")});
}

// For the final reply OK is looked at before the errors, the reverse of what the error text alone
// would suggest: the same reply passed to modem_error_text would read as an error.
TEST_F(Dialogue, OkAndErrorTogetherCountAsSubmitted)
{
    reach_the_text();
    reply_at(0.1, "\r\nERROR\r\n" + kOk);
    EXPECT_EQ(dialogue->test_send(QStringLiteral("1"), QStringLiteral("m")), TestSendOutcome::Submitted);
}

TEST_F(Dialogue, LineErrorsJoinTheReply)
{
    // The text of a line error goes into the same buffer as the received bytes, so it shows up in
    // the reply that is being read.
    dialogue->on_comm(1004);
    dialogue->on_comm(1); // the transmit event adds nothing
    EXPECT_EQ(dialogue->modem_buffer(), "[Framing Error]");
}

TEST(DialogueCancel, EndsTheDialogueWithoutReport)
{
    // The window cancels from inside a wait; no later step runs.
    ScriptedLine line;
    line.script = {{{0.1, kOk}}};
    QStringList shown;
    // The hook needs the dialogue before its constructor has returned, so it goes through this
    // pointer. That works because waits happen only inside test_send, after the pointer is set.
    ModemDialogue* self = nullptr;
    ModemDialogue dialogue(line, {{}, [&](const QString& t) { shown << t; }, [&](double) { self->cancel(); }});
    self = &dialogue;
    EXPECT_EQ(dialogue.test_send(QStringLiteral("1"), QStringLiteral("m")), TestSendOutcome::Cancelled);
    // The cancel comes in the first wait, so only "AT" was written, although its OK was scripted.
    EXPECT_EQ(line.written.size(), 1);
    EXPECT_TRUE(shown.isEmpty());
}

// Reading stops at the first character that is not a digit, and an empty box gives 0. A number
// above 32767 gives no value at all, which a caller must tell apart from port 0.
TEST(SmsPort, LeadingNumberOfThePortBox)
{
    EXPECT_EQ(sms_port_number(QStringLiteral("4")), qint16{4});
    EXPECT_EQ(sms_port_number(QString()), qint16{0});
    EXPECT_EQ(sms_port_number(QStringLiteral("12x")), qint16{12});
    EXPECT_EQ(sms_port_number(QStringLiteral("32767")), qint16{32767});
    EXPECT_EQ(sms_port_number(QStringLiteral("32768")), std::nullopt);
    EXPECT_EQ(sms_port_number(QStringLiteral("99999999999999999999")), std::nullopt);
}

class SmsServices : public ServicesFixture {};

TEST_F(SmsServices, LogLineIsDateTimeBlankTextCrLf)
{
    // The date part follows the default locale, so it is fixed here, and only the time and the
    // year are checked.
    QLocale::setDefault(QLocale::c());
    clock.set(QDateTime(QDate(2026, 3, 7), QTime(9, 5, 7)));
    const QString line = sms_log_line(QStringLiteral("<< AT\r"));
    // The carriage return of the command stays in the text and the line adds its own CR LF, hence
    // "\r\r\n".
    EXPECT_TRUE(line.endsWith(QStringLiteral(" 09:05:07 << AT\r\r\n"))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("2026"))) << line.toStdString();
}

// The tick works on process-wide link state, so both ends of each test reset it. The default here
// is a controller of type 14 connected over TCP.
class SmsTick : public ::testing::Test {
protected:
    void SetUp() override
    {
        richieste_query = {};
        connesso_TCP = true;
        scheda_connessa.tipo_scheda = 14;
    }
    void TearDown() override
    {
        richieste_query = {};
        connesso_TCP = false;
        connesso_RS485 = false;
        scheda_connessa = {};
    }
    // The tick counter belongs to the caller and is changed through a reference.
    qint16 count = 0;
    auto& row() { return richieste_query[kSmsRow]; }
};

TEST_F(SmsTick, BlocksAskedOnEveryThirteenthCountedTick)
{
    // Ticks 1 to 12 only count; the thirteenth asks for the blocks and sets the counter back to 0.
    for (int t = 1; t <= 12; ++t) {
        sms_timer_tick(count);
        EXPECT_EQ(row()[0], 0) << t;
    }
    sms_timer_tick(count);
    EXPECT_EQ(row()[0], 1);
    EXPECT_EQ(row()[kSmsDevicesColumn], 1);
    EXPECT_EQ(row()[kSmsSolarColumn], 1);
    EXPECT_EQ(count, 0);
}

TEST_F(SmsTick, TicksWithoutAControllerAreNotCounted)
{
    connesso_TCP = false;
    // Twenty ticks would pass the thirteenth if they were counted.
    for (int t = 0; t < 20; ++t)
        sms_timer_tick(count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(row()[0], 0);
}

TEST_F(SmsTick, ReceivedRefreshIsClearedForControllersOnly)
{
    struct Case {
        qint16 tipo;
        qint16 after;
    };
    for (const Case c : {Case{4, 0}, Case{14, 0}, Case{15, 0}, Case{6, 2}}) {
        scheda_connessa.tipo_scheda = c.tipo;
        row()[0] = 2;
        // Starting from 0 keeps this tick away from the thirteenth, which would write a new
        // request into the same cell.
        count = 0;
        sms_timer_tick(count);
        EXPECT_EQ(row()[0], c.after) << c.tipo;
    }
}

} // namespace
