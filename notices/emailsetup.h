#pragma once
// The e-mail window "Email server": the mail account and addresses, the mail
// options, the attachments, the test send, and the notice server that runs
// inside it (its timer, the report, the Start and Quit buttons and the
// sender's events). The rules live in plain classes; this window mirrors them.

#include "notices/emaillayout.h"
#include "notices/emailoptions.h"
#include "notices/emailreport.h"
#include "notices/emailserver.h"
#include "notices/mailaccount.h"

#include <QTimer>
#include <QWidget>

#include <array>

class MailSender;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

inline const QString kEmailWindow = QStringLiteral("Email_setup");

// Client area of the window, twips.
constexpr int kEmailInnerWidth = 9390;
constexpr int kEmailInnerHeight = 7170;

class Email_setup final : public QWidget {
public:
    explicit Email_setup(EmailSettingsAccess settings, QWidget* parent = nullptr);
    ~Email_setup() override;

    void set_language();
    void settings_to_form(const T_email& record);
    void form_to_settings(T_email& record) const;

    void completa_invio_dati();
    void send_mail(const T_email& cfg, const QString& subject, const QString& message, const QString& attach);
    void start_server();
    void stop_server();
    void status_line(const QString& text);
    void Timer1_Timer();

    // A close that is not the user's: the server stops and the window unloads.
    void unload_by_program();

    MailSender* poSendMail() const { return poSendMail_; }
    EmailServerState& server_state() { return server_; }
    const EmailOptions& options() const { return options_; }
    const ReportLabels& labels() const { return labels_; }
    // The report the subject and message boxes hold (CR LF line ends).
    const Report& report() const { return report_; }
    QTimer& Timer1() { return timer1_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_controls();
    void lay_out();
    void sync_options();
    void cmdSend_Click();
    void cmdBrowse_Click();
    void unload_steps();
    void set_message(const QString& text);
    bool server_open() const { return timer1_.isActive(); }

    EmailSettingsAccess settings_;
    MailSender* poSendMail_ = nullptr;
    EmailServerState server_;
    EmailOptions options_;
    ReportLabels labels_;
    Report report_;
    QTimer timer1_;
    bool closing_by_program_ = false;
    bool close_after_send_ = false;
    bool unloaded_ = false;

    QLabel* lblServer_;
    QLineEdit* txtServer_;
    QLabel* lblPopServer_;
    QLineEdit* txtPopServer_;
    QLabel* lblFromName_;
    QLineEdit* txtFromName_;
    QLabel* lblFrom_;
    QLineEdit* txtFrom_;
    QLabel* lblToName_;
    QLineEdit* txtToName_;
    QLabel* lblTo_;
    QLineEdit* txtTo_;
    QLabel* lblCcName_;
    QLineEdit* txtCcName_;
    QLabel* lblCC_;
    QLineEdit* txtCc_;
    QLabel* lblBcc_;
    QLineEdit* txtBcc_;
    QLabel* lblSubject_;
    QLineEdit* txtSubject_;
    QLabel* lblMsg_;
    QPlainTextEdit* txtMsg_;
    QLabel* lblAttach_;
    QLineEdit* txtAttach_;
    QPushButton* cmdBrowse_;
    QLabel* lblStatus_;
    QListWidget* lstStatus_;
    QLabel* lblProgress_;
    QPushButton* cmdSend_;
    QPushButton* btnstart_;
    QPushButton* btnQuit_;
    QGroupBox* fraOptions_;
    std::array<QRadioButton*, 2> optEncodeType_{};
    QComboBox* cboPriority_;
    QCheckBox* ckHtml_;
    QCheckBox* ckReceipt_;
    QCheckBox* ckLogin_;
    QCheckBox* ckPopLogin_;
    QLabel* Label1_;
    QLineEdit* txtUserName_;
    QLabel* Label2_;
    QLineEdit* txtPassword_;
};
