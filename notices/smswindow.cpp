/*
 * Runs a window with two jobs: a server, which is a timer that raises request flags, and a test
 * send, which opens the serial port and talks to the phone. The send waits inside btnSend_Click
 * while events keep running, so a non-null dialogue_ marks it as under way, and a close that
 * arrives meanwhile is put off through close_after_send_. An unconfirmed send hands its dialogue
 * over to awaiting_, which a second timer polls with the port still open until an answer, the time
 * limit or end_awaiting. Server state and port number are kept through the settings functions, not
 * in the window.
 */
#include "notices/smswindow.h"

#include "core/services.h"
#include "coreui/windowframe.h"
#include "datawindow/twips.h"
#include "datawindow/windowtexts.h"
#include "link/richieste.h"
#include "link/rs485dialog.h"
#include "link/serialline.h"
#include "notices/emailserver.h"
#include "notices/smsserver.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QUrl>

namespace {

// Sizes are in twips, as the geometry helpers expect, not in pixels.
constexpr int kFrameWidth = 6000;
constexpr int kServerHeight = 2130;
constexpr int kTestHeight = 1590;
constexpr int kLogHeight = 2400;

const char* const kCommModes[] = {"9600,N,8,1", "19200,N,8,1", "38400,N,8,1", "57600,N,8,1"};
// An index into kCommModes, so the window opens with "19200,N,8,1"; reordering the list changes
// the default.
constexpr int kDefaultCommMode = 1;
// A phone may confirm a text minutes after taking it; its answer is awaited
// this long after the final reads.
constexpr int kLateReplyPollMs = 1000;
// At one poll per 1000 ms, 180 polls give the phone about three minutes.
constexpr int kLateReplyTicks = 180;

const QString kDefaultTestNumber = QStringLiteral("+390000000000");
const QString kDefaultTestMessage = QStringLiteral("This is a test message. Have a nice day!");

constexpr WindowText kSmsTexts[] = {
    {"FORM", "form_caption", "SMS Server", on_window(), TextPath::CodePage},
    {"FORM", "Frame_server", "Server setup", on_control("Frame_server"), TextPath::CodePage},
    {"FORM", "Frame_test", "Server SMS test", on_control("Frame_test"), TextPath::CodePage},
    {"FORM", "btnstart", "Start server", on_control("btnstart"), TextPath::CodePage},
    {"FORM", "btnQuit", "Stop server", on_control("btnQuit"), TextPath::CodePage},
    {"FORM", "btnSend", "Invio msg test", on_control("btnSend"), TextPath::CodePage},
    {"FORM", "Label_phone_test", "Numero telefono:", on_control("Label_phone_test"), TextPath::CodePage},
    {"FORM", "Label_msg_test", "Messaggio:", on_control("Label_msg_test"), TextPath::CodePage},
};

// The captions the window is designed with where they differ from the
// language file's defaults.
constexpr InitialCaption kSmsInitialCaptions[] = {
    {on_window(), "Send SMS"},
    {on_control("Frame_server"), "Server SMS"},
    {on_control("Frame_test"), "Test SMS"},
    {on_control("btnstart"), "Start"},
    {on_control("btnQuit"), "Quit"},
    {on_control("btnSend"), "Send"},
};

// Names and places a new widget and hands it back with its own type. The names match those given
// to on_control in the text tables, so a rename has to be made in both places.
template <typename W>
W* named(W* widget, const char* name, const TwipsRect& place)
{
    widget->setObjectName(QLatin1String(name));
    set_twips_geometry(widget, place);
    return widget;
}

} // namespace

SMS_server::SMS_server(SmsSettingsAccess settings, std::unique_ptr<SerialLine> line, QWidget* parent)
    : QWidget(parent), settings_(std::move(settings)), line_(std::move(line))
{
    setObjectName(kSmsWindow);
    // Without a line from the caller the window works on a real serial port.
    if (!line_)
        line_ = std::make_unique<QSerialLine>();
    // Only a QSerialLine has a port whose errors can be connected; with another kind of line,
    // serial_event_error is not reached from here.
    if (auto* serial = dynamic_cast<QSerialLine*>(line_.get())) {
        QSerialPort* port = &serial->port();
        // The line hears of its errors first: a read error that is the device
        // failing is reported as that once the line has closed.
        connect(port, &QSerialPort::errorOccurred, this, [this, port](QSerialPort::SerialPortError error) {
            if (error == QSerialPort::ReadError && line_->failure().ok())
                serial_event_error(kSerialReadErrorNumber, port->errorString());
        });
    }
    open_address = [](const QString& address) { QDesktopServices::openUrl(QUrl(address)); };
    build();

    timer1_.setObjectName(QStringLiteral("Timer1"));
    timer1_.setInterval(kSmsTimerMs);
    connect(&timer1_, &QTimer::timeout, this, &SMS_server::Timer1_Timer);
    late_reply_timer_.setInterval(kLateReplyPollMs);
    connect(&late_reply_timer_, &QTimer::timeout, this, &SMS_server::late_reply_tick);

    // Window load.
    redraw_form();
    set_language();
    const qint16 com = settings_.server_com ? settings_.server_com() : qint16{0};
    // A stored port of 0 or less leaves the "4" that build() put in the box.
    if (com > 0)
        comport_->setText(QString::number(com));
    // Called directly because textChanged stays silent when the text does not change: with no
    // stored port, or a stored 4, the device label would stay empty.
    show_device();
    for (const char* mode : kCommModes)
        comm_mode_->addItem(QLatin1String(mode));
    // Selecting the entry also replaces the "9600,N,8,1" that build() wrote into the editable box.
    comm_mode_->setCurrentIndex(kDefaultCommMode);
    txtNumber_->selectAll();
    if (controllore_connesso()) {
        // A server left running starts again only on a device it can open.
        if (server_active()) {
            if (port_to_start())
                start_connection();
            else if (settings_.set_server_active)
                settings_.set_server_active(false);
        }
    } else {
        // With no controller connected nothing can be asked for, so a request left in this
        // window's row is dropped as well.
        timer1_.stop();
        cancella_campi();
        richieste_query[kSmsRow][0] = 0;
    }
}

SMS_server::~SMS_server()
{
    // The dialogues go before the line is closed: each holds a reference to the line and clears
    // the line's callback in its destructor, so the line must still exist, and closing it then
    // reaches no dialogue.
    if (dialogue_)
        dialogue_->cancel();
    dialogue_.reset();
    awaiting_.reset();
    if (line_)
        line_->close();
}

// Creates the controls with their designed sizes. The test frame and the log are both put at the
// top here; redraw_form stacks them afterwards.
void SMS_server::build()
{
    Frame_server_ = named(new QGroupBox(this), "Frame_server", {0, 100, kFrameWidth, kServerHeight});
    Label_comport_ = named(new QLabel(Frame_server_), "Label_comport", {120, 330, 1900, 255});
    Label_comport_->setText(QStringLiteral("Com Port (1..4):"));
    comport_ = named(new QLineEdit(Frame_server_), "comport", {2100, 300, 735, 315});
    comport_->setText(QStringLiteral("4"));
    // Lets eventFilter see the key presses of this box before the box does.
    comport_->installEventFilter(this);
    // The device the port number means, on the frame's free last row.
    comport_device_ = named(new QLabel(Frame_server_), "comport_device", {2640, 1680, 3200, 255});
    connect(comport_, &QLineEdit::textChanged, this, &SMS_server::show_device);
    Label_commode_ = named(new QLabel(Frame_server_), "Label_commode", {120, 750, 1900, 255});
    Label_commode_->setText(QStringLiteral("Com mode:"));
    comm_mode_ = named(new QComboBox(Frame_server_), "comm_mode", {2100, 720, 1800, 315});
    comm_mode_->setEditable(true);
    comm_mode_->setEditText(QStringLiteral("9600,N,8,1"));
    btnstart_ = named(new QPushButton(Frame_server_), "btnstart", {4200, 270, 1650, 375});
    btnQuit_ = named(new QPushButton(Frame_server_), "btnQuit", {4200, 720, 1650, 375});
    btnQuit_->setEnabled(false);
    Check_conn_lost_ = named(new QCheckBox(Frame_server_), "Check_conn_lost", {120, 1230, 4500, 300});
    Check_conn_lost_->setText(QStringLiteral("Connessione persa con Vormex"));
    Abilita_LOg_ = named(new QCheckBox(Frame_server_), "Abilita_LOg", {120, 1650, 2400, 300});
    Abilita_LOg_->setText(QStringLiteral("Log enable"));

    Frame_test_ = named(new QGroupBox(this), "Frame_test", {0, 0, kFrameWidth, kTestHeight});
    Label_phone_test_ = named(new QLabel(Frame_test_), "Label_phone_test", {120, 330, 1900, 255});
    txtNumber_ = named(new QLineEdit(Frame_test_), "txtNumber", {2100, 300, 2000, 315});
    txtNumber_->setText(kDefaultTestNumber);
    Label_msg_test_ = named(new QLabel(Frame_test_), "Label_msg_test", {120, 780, 1900, 255});
    txtMessage_ = named(new QLineEdit(Frame_test_), "txtMessage", {120, 1080, 5730, 315});
    txtMessage_->setText(kDefaultTestMessage);
    btnSend_ = named(new QPushButton(Frame_test_), "btnSend", {4200, 270, 1650, 375});

    txtLog_ = named(new QPlainTextEdit(this), "txtLog", {0, 0, kFrameWidth, kLogHeight});
    txtLog_->setReadOnly(true);
    txtLog_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette pal = txtLog_->palette();
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::Text, QColor(0xC0, 0xC0, 0xC0));
    txtLog_->setPalette(pal);
    QFont log_font(QStringLiteral("Lucida Console"));
    log_font.setStyleHint(QFont::Monospace);
    log_font.setPointSizeF(9.75);
    txtLog_->setFont(log_font);

    // Has to come after the controls are created and named, and before set_language, which the
    // constructor calls later to put in the texts of the chosen language.
    apply_initial_captions(this, kSmsTexts, kSmsInitialCaptions);

    connect(btnstart_, &QPushButton::clicked, this, &SMS_server::btnstart_Click);
    connect(btnQuit_, &QPushButton::clicked, this, &SMS_server::btnQuit_Click);
    connect(btnSend_, &QPushButton::clicked, this, &SMS_server::btnSend_Click);
    // Escape starts the server, Enter sends, as the buttons' keys.
    const auto press_key = [this](const QKeySequence& keys, QPushButton* button) {
        auto* shortcut = new QShortcut(keys, this);
        // The keys work while the focus is on this window or any control inside it, but not from
        // other windows.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, button, [button] {
            if (button->isEnabled())
                button->click();
        });
    };
    press_key(QKeySequence(Qt::Key_Escape), btnstart_);
    press_key(QKeySequence(Qt::Key_Return), btnSend_);
    // Qt tells the main Return key from the keypad's Enter, so each needs its own shortcut.
    press_key(QKeySequence(Qt::Key_Enter), btnSend_);
}

void SMS_server::redraw_form()
{
    if (isMinimized())
        return;
    // Heights are read back from the controls, so a resized frame moves what lies below it. With
    // the designed sizes the test frame starts at 2130 + 200 = 2330 and the log at 2330 + 1590 +
    // 200 = 4120. The log ends at 6520 and the window is 6920 high, which leaves 400 twips free at
    // the bottom.
    const TwipsRect server = twips_geometry(Frame_server_);
    set_twips_geometry(Frame_server_, {0, 100, server.width, server.height});
    const TwipsRect test = twips_geometry(Frame_test_);
    set_twips_geometry(Frame_test_, {0, server.height + 200, test.width, test.height});
    const TwipsRect log = twips_geometry(txtLog_);
    set_twips_geometry(txtLog_, {0, server.height + 200 + test.height + 200, log.width, log.height});
    resize(twips_to_px(server.width + 200), twips_to_px(test.height + server.height + log.height + 800));
}

void SMS_server::set_language()
{
    set_window_language(this, {"SMS_server", false, kSmsTexts});
}

void SMS_server::cancella_campi()
{
    txtLog_->clear();
}

bool SMS_server::server_active() const
{
    // The settings functions may be left empty. Without this getter the server counts as stopped,
    // so the close box really closes the window.
    return settings_.server_active && settings_.server_active();
}

// Opens no port: starting means running the timer and switching the buttons over.
void SMS_server::start_connection()
{
    timer1_.start();
    btnstart_->setEnabled(false);
    btnQuit_->setEnabled(true);
    btnSend_->setEnabled(false);
}

void SMS_server::stop_connection()
{
    timer1_.stop();
    // Drops a waiting dialogue first, so that closing the port no longer reaches it.
    end_awaiting();
    // Only a test send holds the port open; a stop closes it whatever it was.
    line_->close();
    btnstart_->setEnabled(true);
    btnQuit_->setEnabled(false);
    btnSend_->setEnabled(true);
}

// Reports a bad number or device itself, so callers only check for a value. "40000" is refused as
// a number, while an empty box reads as 0 and goes on to the device check.
std::optional<qint16> SMS_server::port_to_start()
{
    const std::optional<qint16> port = sms_port_number(comport_->text());
    if (!port) {
        notifier().error_message(QStringLiteral("Error: %1 - %2")
                                     .arg(kBadSettingsErrorNumber)
                                     .arg(QStringLiteral("Invalid port number: ") + comport_->text()));
        return std::nullopt;
    }
    // The server opens no port, but one it could never open is refused now.
    if (const SerialOpenResult problem = device_problem(*port); !problem.ok()) {
        report_device(problem);
        return std::nullopt;
    }
    return port;
}

void SMS_server::report_device(const SerialOpenResult& problem)
{
    // Logged before the box, which may stay open for a while.
    log_line(problem.text);
    notifier().error_message(QStringLiteral("Error: %1 - %2").arg(problem.number()).arg(problem.text));
}

void SMS_server::btnstart_Click()
{
    const std::optional<qint16> port = port_to_start();
    if (!port)
        return;
    log_line(QStringLiteral("Server open"));
    if (settings_.set_server_active)
        settings_.set_server_active(true);
    // The port has to be stored, because Timer1_Timer checks the stored one and looks at the box
    // only when there is no getter.
    if (settings_.set_server_com)
        settings_.set_server_com(*port);
    start_connection();
}

SerialOpenResult SMS_server::device_problem(qint16 port) const
{
    const QString path = line_->device_path(QString::number(port));
    // A line that names no device path leaves nothing to check, which counts as no problem.
    return path.isEmpty() ? SerialOpenResult{} : serial_device_problem(path);
}

void SMS_server::show_device()
{
    const QString caption = serial_device_caption(line_.get(), comport_->text());
    comport_device_->setText(caption);
    // The label is only 3200 twips wide, so a long caption can be cut off; the tooltip shows it
    // whole.
    comport_device_->setToolTip(caption);
}

void SMS_server::btnQuit_Click()
{
    stop_server();
}

// Clears the stored state as well as stopping the timer, so the server does not start again with
// the next window.
void SMS_server::stop_server()
{
    if (settings_.set_server_active)
        settings_.set_server_active(false);
    stop_connection();
}

// Quit is switched along with the test fields. After a send it is enabled even if the server is
// not running, and pressing it then ends the wait for a confirmation.
void SMS_server::set_test_controls(bool enabled)
{
    txtNumber_->setEnabled(enabled);
    txtMessage_->setEnabled(enabled);
    btnSend_->setEnabled(enabled);
    btnQuit_->setEnabled(enabled);
}

void SMS_server::btnSend_Click()
{
    // Events run during a send, so this handler can be entered again while the first call is still
    // waiting; replacing dialogue_ then would destroy the object that call is using.
    if (dialogue_)
        return;
    // A new send ends the wait for the previous one's confirmation.
    end_awaiting();
    txtLog_->clear();
    set_test_controls(false);

    const std::optional<qint16> port = sms_port_number(comport_->text());
    // Stands as the result when the box holds no usable number; otherwise the outcome of open()
    // replaces it.
    SerialOpenResult opened{SerialOpenError::bad_settings, QStringLiteral("Invalid property value")};
    if (port)
        opened = line_->open(QString::number(*port), comm_mode_->currentText().trimmed());
    if (!opened.ok()) {
        notifier().error_message(QStringLiteral("Error: %1 - %2").arg(opened.number()).arg(opened.text));
    } else {
        ModemDialogue::Hooks hooks;
        hooks.log_line = [this](const QString& text) { log_line(text); };
        hooks.show_error = [](const QString& text) { notifier().error_message(text); };
        hooks.wait_seconds = dialogue_wait;
        dialogue_ = std::make_unique<ModemDialogue>(*line_, std::move(hooks));
        // Returns only when the dialogue has ended. Timer ticks and close requests are handled in
        // the meantime, so the flags and the line are looked at afresh below.
        const TestSendOutcome outcome = dialogue_->test_send(txtNumber_->text(), txtMessage_->text());
        if (outcome == TestSendOutcome::Submitted)
            notifier().message(kSubmittedText);
        else if (outcome == TestSendOutcome::DeviceLost)
            report_device(line_->failure());
        else if (outcome == TestSendOutcome::Unconfirmed && !close_after_send_) {
            // dialogue_ is still set while this message is shown, so a close request arriving then
            // cancels it, and await_confirmation notices.
            notifier().message(kUnconfirmedText);
            await_confirmation();
        }
    }

    // Clean-up, whatever happened before; an awaited confirmation keeps the
    // port open.
    dialogue_.reset();
    if (line_->is_open() && !awaiting_)
        line_->close();
    set_test_controls(true);
    // The close is queued so that this handler returns before the window goes. It counts as a
    // close by the program, so a running server does not turn it into a minimise.
    if (close_after_send_) {
        close_after_send_ = false;
        // The close that came during the send goes on now that the port is shut.
        QTimer::singleShot(0, this, [this] { unload_by_program(); });
    }
}

void SMS_server::await_confirmation()
{
    if (!line_->is_open() || dialogue_->cancelled())
        return;
    // Moving the pointer leaves the dialogue object where it is, so its callback in the line stays
    // valid and later bytes still reach it. The clean-up in btnSend_Click then finds dialogue_
    // empty and awaiting_ set, and keeps the port open.
    awaiting_ = std::move(dialogue_);
    late_reply_ticks_ = 0;
    late_reply_timer_.start();
}

void SMS_server::late_reply_tick()
{
    if (!awaiting_)
        return;
    const std::optional<TestSendOutcome> outcome = awaiting_->take_late_reply();
    if (outcome) {
        // The port closes before the box, which may stay open a while.
        end_awaiting();
        // A failure needs no branch, as take_late_reply has already logged and shown it.
        if (*outcome == TestSendOutcome::Submitted) {
            log_line(kSubmittedText);
            notifier().message(kSubmittedText);
        }
        return;
    }
    // A lost device also shows up as cancelled. The count goes up on each poll without a verdict,
    // and text that holds neither OK nor an error does not restart it.
    if (awaiting_->cancelled() || !line_->is_open() || ++late_reply_ticks_ >= kLateReplyTicks) {
        log_line(QStringLiteral("No confirmation from the phone"));
        end_awaiting();
    }
}

// With nothing awaited this only stops the timer and leaves the port as it is. Otherwise the
// dialogue is destroyed before the port closes, so it hears nothing of the closing.
void SMS_server::end_awaiting()
{
    late_reply_timer_.stop();
    if (!awaiting_)
        return;
    awaiting_.reset();
    if (line_->is_open())
        line_->close();
}

void SMS_server::log_line(const QString& text)
{
    // insertPlainText writes at the cursor, which a click in the log can move, so it is put at the
    // end first; the second move scrolls the new line into view.
    txtLog_->moveCursor(QTextCursor::End);
    txtLog_->insertPlainText(sms_log_line(text));
    txtLog_->moveCursor(QTextCursor::End);
}

void SMS_server::serial_event_error(int number, const QString& text)
{
    // The copy keeps the address shown and the address opened the same, even if help_address_
    // changes while the box is up.
    const QString address = help_address_;
    notifier().error_message(QString::number(number) + u' ' + text + QStringLiteral("\r\n") + address);
    if (number == kSerialReadErrorNumber && open_address && !address.isEmpty())
        open_address(address);
}

void SMS_server::Timer1_Timer()
{
    // The modem's device gone (an adapter pulled out) stops the server.
    const std::optional<qint16> port = settings_.server_com ? std::optional<qint16>(settings_.server_com())
                                                            : sms_port_number(comport_->text());
    // The stored port comes first, so editing the box while the server runs does not change which
    // device is checked. Without a usable number the check is skipped and the tick still goes
    // ahead.
    if (port) {
        if (const SerialOpenResult problem = device_problem(*port); !problem.ok()) {
            report_device(problem);
            stop_server();
            return;
        }
    }
    // At 5000 ms a tick, thirteen counted ticks make one request about every 65 s.
    sms_timer_tick(tick_count_);
}

void SMS_server::unload_by_program()
{
    // Set only for the length of the close() call, so that closeEvent can tell this close from the
    // user's.
    closing_by_program_ = true;
    window_frame(this)->close();
    closing_by_program_ = false;
}

void SMS_server::closeEvent(QCloseEvent* event)
{
    if (server_active() && !closing_by_program_) {
        // The user's close box: the server keeps running, minimised.
        window_frame(this)->showMinimized();
        event->ignore();
        return;
    }
    if (dialogue_) {
        // A test send is waiting: it ends at its next wait, the port closes,
        // and then the window goes.
        dialogue_->cancel();
        close_after_send_ = true;
        event->ignore();
        return;
    }
    end_awaiting();
    // The server can be active here only when the program closes the window. stop_connection
    // leaves the stored state alone, so the next window starts the server again if a controller is
    // connected and the device passes its check.
    if (server_active())
        stop_connection();
    event->accept();
}

bool SMS_server::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == comport_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Returning true swallows the key before the box sees it. Only key presses are filtered,
        // so text pasted from the context menu still gets in and is left to sms_port_number.
        if (!rs485_key_kept(key->text()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}
