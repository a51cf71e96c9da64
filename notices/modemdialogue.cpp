/*
 * Drives a text-mode AT dialogue over a serial line. on_comm appends whatever the line delivers to
 * modem_buffer_, while the reading methods wait, take the buffer away and judge the text they have
 * gathered. test_send runs its commands in order and stops at the first bad reply; after an
 * unconfirmed send the caller keeps the object and polls take_late_reply, which goes on with the
 * same final_reply_. A cancel and a lost device both set cancelled_, which ends the waiting loops,
 * and device_lost_ only selects the outcome that is returned.
 */
#include "notices/modemdialogue.h"

#include "core/ansicodec.h"
#include "core/wait.h"
#include "link/serialline.h"

#include <array>
#include <utility>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr QChar kCtrlZ(26);

struct LineError {
    int code;
    const char* text;
};

constexpr std::array<LineError, 10> kLineErrors{{
    {1001, "[Break Received]"},
    {1002, "[CTS Timeout]"},
    {1003, "[DSR Timeout]"},
    {1004, "[Framing Error]"},
    {1006, "[Overrun Error]"},
    {1007, "[Carrier Detect Timeout]"},
    {1008, "[Receive Buffer Overflow]"},
    {1009, "[Parity Error]"},
    {1010, "[Transmit Buffer Full]"},
    {1011, "[Error retrieving DCB]"},
}};

} // namespace

bool reply_has_ok(const QString& reply)
{
    // The line breaks on both sides are part of the match: an echo, as in "AT\r\r\nOK\r\n", does
    // no harm, and a bare OK inside other text does not count.
    return reply.contains(QStringLiteral("\r\nOK\r\n"));
}

bool reply_has_error(const QString& reply)
{
    return reply.contains(QStringLiteral("\r\nERROR\r\n"));
}

bool reply_has_cms_error(const QString& reply)
{
    // No closing CR LF is required, because an error code follows the colon; the match works
    // before the rest of the line has arrived.
    return reply.contains(QStringLiteral("\r\n+CMS ERROR:"));
}

bool reply_is_error(const QString& reply)
{
    return reply_has_error(reply) || reply_has_cms_error(reply);
}

bool reply_ends_with(const QString& reply, const QString& ending)
{
    return reply.size() >= ending.size() && reply.endsWith(ending);
}

QString modem_error_text(const QString& reply)
{
    if (reply.isEmpty())
        return QStringLiteral("No answer from phone");
    if (reply_has_error(reply))
        return QStringLiteral("Phone returned an error.");
    if (reply_has_cms_error(reply))
        return QStringLiteral("A network error occurred.");
    return QStringLiteral("Unexpected response: \"") + reply + u'"';
}

QString line_error_text(int comm_event)
{
    for (const LineError& e : kLineErrors)
        if (e.code == comm_event)
            return QLatin1String(e.text);
    return {};
}

ModemDialogue::ModemDialogue(SerialLine& line, Hooks hooks) : line_(line), hooks_(std::move(hooks))
{
    // The callback captures this, so the line must outlive the dialogue. A line has a single
    // on_comm: a second dialogue on it would replace this callback, and destroying either one
    // clears it.
    line_.on_comm = [this](int event) { on_comm(event); };
}

ModemDialogue::~ModemDialogue()
{
    line_.on_comm = nullptr;
}

void ModemDialogue::on_comm(int comm_event)
{
    if (comm_event == kCommEventReceive) {
        modem_buffer_ += decode_ansi(line_.read(0));
        return;
    }
    if (comm_event == kCommEventDeviceLost) {
        device_lost_ = true;
        cancelled_ = true;
        return;
    }
    // The text becomes part of the reply. A "[Framing Error]" arriving after "> " therefore makes
    // expect_ending fail, while an OK elsewhere in the reply is still found. Events without a text
    // add nothing.
    modem_buffer_ += line_error_text(comm_event);
}

TestSendOutcome ModemDialogue::stopped_outcome() const
{
    return device_lost_ ? TestSendOutcome::DeviceLost : TestSendOutcome::Cancelled;
}

void ModemDialogue::wait_seconds(double seconds)
{
    if (cancelled_)
        return;
    if (hooks_.wait_seconds) {
        hooks_.wait_seconds(seconds);
        return;
    }
    wait_until([this] { return cancelled_; }, static_cast<int>(seconds * 1000));
}

QString ModemDialogue::take_buffer()
{
    return std::exchange(modem_buffer_, QString());
}

void ModemDialogue::modem_send(const QString& text)
{
    // Leftovers go before the write, so a late OK to an earlier command is not taken as the answer
    // to this one.
    modem_buffer_.clear();
    if (hooks_.log_line)
        hooks_.log_line(QStringLiteral("<< ") + text);
    line_.write(encode_ansi(text));
}

QString ModemDialogue::modem_read()
{
    QString result;
    // Only a silent wait ends the reading early: an answer that comes within the first second is
    // returned after two, and no answer at all after one.
    for (int i = 0; i < kMaxReadWaits && !cancelled_; ++i) {
        wait_seconds(1);
        const QString part = take_buffer();
        if (part.isEmpty())
            break;
        result += part;
    }
    if (!result.isEmpty() && hooks_.log_line)
        hooks_.log_line(QStringLiteral(">> ") + result);
    return result;
}

bool ModemDialogue::wait_send_result(QString& reply)
{
    // Judging the collected text finds an OK that is split between two reads. With a silent phone
    // each round takes a 1 s read and a 2 s pause, so five rounds give up after about 15 s.
    QString collected;
    for (int i = 0; i < kFinalReplyReads && !cancelled_; ++i) {
        const QString part = modem_read();
        collected += part;
        if (reply_has_ok(collected) || reply_is_error(collected))
            break;
        if (part.isEmpty()) {
            if (hooks_.log_line)
                hooks_.log_line(QStringLiteral("Nothing new received, waiting 2s..."));
            wait_seconds(2);
        }
    }
    // Filled in on failure too, so the caller can tell an error from silence.
    reply = collected;
    return reply_has_ok(reply);
}

void ModemDialogue::report_modem_error(const QString& reply, bool show)
{
    const QString text = modem_error_text(reply);
    if (hooks_.log_line)
        hooks_.log_line(text);
    if (show && hooks_.show_error)
        hooks_.show_error(text);
}

bool ModemDialogue::expect_ok(const QString& reply, bool show)
{
    if (reply_has_ok(reply))
        return true;
    report_modem_error(reply, show);
    return false;
}

bool ModemDialogue::expect_ending(const QString& reply, const QString& ending, bool show)
{
    if (reply_ends_with(reply, ending))
        return true;
    report_modem_error(reply, show);
    return false;
}

TestSendOutcome ModemDialogue::test_send(const QString& number, const QString& message)
{
    // The set-up commands must answer OK; the send command must end with the
    // prompt for the text.
    const QString prompt = QStringLiteral("> ");
    const std::array<std::pair<QString, bool>, 3> steps{{
        {QStringLiteral("AT\r"), false},
        {QStringLiteral("AT+CMGF=1\r"), false},
        {QStringLiteral("AT+CMGS=\"") + number + u'"' + kCrLf, true},
    }};
    for (const auto& [command, wants_prompt] : steps) {
        modem_send(command);
        const QString reply = modem_read();
        // Checked before the reply is judged: a stopped read returns early, and its partial text
        // would otherwise be reported as a modem error.
        if (cancelled_)
            return stopped_outcome();
        if (!(wants_prompt ? expect_ending(reply, prompt, true) : expect_ok(reply, true)))
            return TestSendOutcome::Failed;
    }

    modem_send(message + kCtrlZ);
    const bool submitted = wait_send_result(final_reply_);
    if (cancelled_)
        return stopped_outcome();
    if (submitted)
        return TestSendOutcome::Submitted;
    if (reply_is_error(final_reply_)) {
        report_modem_error(final_reply_, true);
        return TestSendOutcome::Failed;
    }
    // The phone took the text and has not answered yet: it may confirm later.
    if (hooks_.log_line)
        hooks_.log_line(kUnconfirmedText);
    return TestSendOutcome::Unconfirmed;
}

std::optional<TestSendOutcome> ModemDialogue::take_late_reply()
{
    const QString part = take_buffer();
    if (part.isEmpty())
        return std::nullopt;
    if (hooks_.log_line)
        hooks_.log_line(QStringLiteral(">> ") + part);
    // Joined to what the final reads already held, so "\r\nO" from them and "K\r\n" now still make
    // an OK.
    final_reply_ += part;
    if (reply_has_ok(final_reply_))
        return TestSendOutcome::Submitted;
    if (reply_is_error(final_reply_)) {
        report_modem_error(final_reply_, true);
        return TestSendOutcome::Failed;
    }
    return std::nullopt;
}
