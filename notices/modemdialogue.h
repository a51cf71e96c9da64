#pragma once
// The GSM modem dialogue of the SMS window: AT commands in text mode over a
// serial line. A test send runs "AT", "AT+CMGF=1", "AT+CMGS=" with the number
// and then the text ended by Ctrl-Z, each answer collected by modem_read and
// checked; the outcome goes to the window's log and, for a failure, to an
// error box.
//
// Received bytes are put into modem_buffer as they arrive; modem_read takes
// the buffer after each one-second wait and stops after a wait that brought
// nothing (or after 30 s while the modem keeps talking). Waits run through an
// injectable function (the shared wait by default), so tests drive time.

#include <QString>

#include <functional>
#include <optional>

class SerialLine;

// The reply tests; every comparison is exact and case-sensitive.
bool reply_has_ok(const QString& reply);        // CR LF "OK" CR LF anywhere
bool reply_has_error(const QString& reply);     // CR LF "ERROR" CR LF anywhere
bool reply_has_cms_error(const QString& reply); // CR LF "+CMS ERROR:" anywhere
bool reply_is_error(const QString& reply);
// The reply ends with ending (a shorter reply does not).
bool reply_ends_with(const QString& reply, const QString& ending);

// The text reported for a failed reply, the first case that applies: empty,
// an error, a network error, anything else.
QString modem_error_text(const QString& reply);

inline const QString kSubmittedText = QStringLiteral("Message was submitted successfully.");
// Said of a text handed to the phone that has not confirmed it within the
// final reads: the message may well leave, so it is never said unsent.
inline const QString kUnconfirmedText = QStringLiteral("sent to the phone, no confirmation yet");

// The bracketed text a line error of the serial control puts into the
// buffer ("[Framing Error]" for 1004); empty for any other event code.
QString line_error_text(int comm_event);

// The serial-event error that also opens the help page: a read error.
constexpr int kSerialReadErrorNumber = 8020;

// How a test send ended.
enum class TestSendOutcome {
    Submitted,  // the final reply held OK
    Unconfirmed, // the text went to the phone, whose confirmation has not come yet
    Failed,     // a step failed and was reported
    Cancelled,  // the dialogue was cancelled (the window is closing)
    DeviceLost, // the line's device failed and the line closed itself
};

class ModemDialogue {
public:
    // The window's side: a log line, an error box, and the wait.
    struct Hooks {
        std::function<void(const QString& text)> log_line;
        std::function<void(const QString& text)> show_error;
        // Waits the seconds with events running; returns early when the
        // dialogue is cancelled. Null: the shared wait.
        std::function<void(double seconds)> wait_seconds;
    };

    // The most one-second waits a single modem_read runs.
    static constexpr int kMaxReadWaits = 30;
    // The most reads while the final reply of a send is awaited.
    static constexpr int kFinalReplyReads = 5;

    ModemDialogue(SerialLine& line, Hooks hooks);
    ~ModemDialogue();
    ModemDialogue(const ModemDialogue&) = delete;
    ModemDialogue& operator=(const ModemDialogue&) = delete;

    // Steps 3 to 7 of a test send on an open line.
    TestSendOutcome test_send(const QString& number, const QString& message);
    // After an unconfirmed send: what the phone has said since, added to the
    // final reply. Submitted once it holds OK; Failed, reported, once it
    // holds an error; nothing while neither has come.
    std::optional<TestSendOutcome> take_late_reply();

    void modem_send(const QString& text);
    QString modem_read();
    bool wait_send_result(QString& reply);
    bool expect_ok(const QString& reply, bool show);
    bool expect_ending(const QString& reply, const QString& ending, bool show);
    void report_modem_error(const QString& reply, bool show);

    // The serial line's events: received bytes join the buffer at once; a
    // line error adds its bracketed text; a failed device ends the dialogue.
    void on_comm(int comm_event);

    // Ends the dialogue at its next wait; every later step is skipped.
    void cancel() { cancelled_ = true; }
    bool cancelled() const { return cancelled_; }

    const QString& modem_buffer() const { return modem_buffer_; }

private:
    void wait_seconds(double seconds);
    QString take_buffer();

    // Cancelled, or ended by the device.
    TestSendOutcome stopped_outcome() const;

    SerialLine& line_;
    Hooks hooks_;
    QString modem_buffer_;
    QString final_reply_; // the reply to the text, as far as it has come
    bool cancelled_ = false;
    bool device_lost_ = false;
};
