#pragma once
// The SMS window "Send SMS": the SMS server's port, settings and Start/Stop
// buttons, the test send through a GSM modem, and the dialogue log. The
// dialogue itself lives in notices/modemdialogue.h, the server's tick in
// notices/smsserver.h; this window mirrors them.

#include "link/serialline.h"
#include "notices/modemdialogue.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

inline const QString kSmsWindow = QStringLiteral("SMS_server");

// The settings the window keeps: whether the server runs (and is to run again
// at the next start) and the modem's port number.
struct SmsSettingsAccess {
    std::function<bool()> server_active;
    std::function<void(bool)> set_server_active;
    std::function<qint16()> server_com;
    std::function<void(qint16)> set_server_com;
};

// The page a read error of the serial line points the user to, under the
// program's web address.
inline const QString kSerialHelpPath = QStringLiteral("/help/serial_port_read_error.htm");

class SMS_server final : public QWidget {
public:
    // line: the modem's serial line; null builds one on the system's ports.
    explicit SMS_server(SmsSettingsAccess settings, std::unique_ptr<SerialLine> line = nullptr,
                        QWidget* parent = nullptr);
    ~SMS_server() override;

    void redraw_form();
    void set_language();
    void cancella_campi();
    void start_connection();
    void stop_connection();

    // A close that is not the user's: the server stops (its setting stays)
    // and the window unloads.
    void unload_by_program();

    // The serial line's error event: a message with the error's number, text
    // and the help page; a read error also opens the page.
    void serial_event_error(int number, const QString& text);

    void Timer1_Timer();
    QTimer& Timer1() { return timer1_; }
    qint16 tick_count() const { return tick_count_; }
    bool sending() const { return dialogue_ != nullptr; }
    ModemDialogue* dialogue() const { return dialogue_.get(); }

    // Where the help page is; the program's web address plus kSerialHelpPath.
    void set_help_address(const QString& address) { help_address_ = address; }
    // Opens an address in the browser (the desktop's default one unless replaced).
    std::function<void(const QString& address)> open_address;
    // Waits of the dialogue; null: the shared wait. Tests drive time with it.
    std::function<void(double seconds)> dialogue_wait;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void btnstart_Click();
    void btnQuit_Click();
    void btnSend_Click();
    void log_line(const QString& text);
    void set_test_controls(bool enabled);
    // After a send the phone has not confirmed: the line stays open and its
    // late answer is looked for every second, for a few minutes.
    void await_confirmation();
    void late_reply_tick();
    void end_awaiting();
    bool server_active() const;
    // What keeps the port's device from being opened, found without opening it.
    SerialOpenResult device_problem(qint16 port) const;
    // The port every start of the server checks, as the Start button does: a
    // port number and a device that can be opened; nothing (said in a
    // message and the log) otherwise.
    std::optional<qint16> port_to_start();
    void report_device(const SerialOpenResult& problem);
    // The server stops and keeps stopped at the next launch.
    void stop_server();
    void show_device();

    SmsSettingsAccess settings_;
    std::unique_ptr<SerialLine> line_;
    std::unique_ptr<ModemDialogue> dialogue_;
    std::unique_ptr<ModemDialogue> awaiting_; // the send whose confirmation is awaited
    QTimer late_reply_timer_;
    int late_reply_ticks_ = 0;
    QTimer timer1_;
    qint16 tick_count_ = 0;
    QString help_address_;
    bool closing_by_program_ = false;
    bool close_after_send_ = false;

    QGroupBox* Frame_server_;
    QLabel* Label_comport_;
    QLineEdit* comport_;
    QLabel* comport_device_;
    QLabel* Label_commode_;
    QComboBox* comm_mode_;
    QPushButton* btnstart_;
    QPushButton* btnQuit_;
    QCheckBox* Check_conn_lost_;
    QCheckBox* Abilita_LOg_;
    QGroupBox* Frame_test_;
    QLabel* Label_phone_test_;
    QLineEdit* txtNumber_;
    QLabel* Label_msg_test_;
    QLineEdit* txtMessage_;
    QPushButton* btnSend_;
    QPlainTextEdit* txtLog_;
};
