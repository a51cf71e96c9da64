/*
 * Runs the e-mail window: its boxes edit a T_email record, options_ holds the mail options, and
 * report_ holds the text that gets sent. The constructor builds the widgets, loads the labels,
 * creates the sender, fills the form and then starts or stops the server, in that order because
 * later steps use what earlier ones set up. The timer and the Send button meet in send_mail(),
 * which returns when the sender does. The window may be closed or destroyed during that call, so
 * closing, saving and sending share a few flags.
 */
#include "notices/emailsetup.h"

#include "core/programsettings.h"
#include "coreui/languageui.h"
#include "coreui/settingtext.h"
#include "coreui/widgetnames.h"
#include "coreui/windowframe.h"
#include "datawindow/twips.h"
#include "link/richieste.h"
#include "notices/attachments.h"
#include "notices/mailsender.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>

namespace {

// Designed sizes, twips.
constexpr int kLabelWidth = 1500;
constexpr int kLabelHeight = 255;
constexpr int kBoxWidth = 4200;
constexpr int kBoxHeight = 285;
constexpr int kMsgHeight = 1500;
constexpr int kStatusHeight = 900;
constexpr int kButtonWidth = 2700;
constexpr int kButtonHeight = 360;
constexpr int kStackSpacing = 100;
constexpr int kRowSpacing = 300;
constexpr int kOptionsAboveTo = 135;

const char* const kFilter =
    "All Files (*);;HTML Files (*.htm *.html *.shtml);;Images (*.bmp *.jpg *.gif)";

Box box_of(const QWidget* w)
{
    const QRect g = w->geometry();
    return {g.x() * kTwipsPerPixel, g.y() * kTwipsPerPixel, g.width() * kTwipsPerPixel, g.height() * kTwipsPerPixel};
}

void place(QWidget* w, const Box& b)
{
    w->setGeometry(twips_to_px(b.left), twips_to_px(b.top), twips_to_px(b.width), twips_to_px(b.height));
}

// Creates a named child owned by parent. The text is used for labels, push buttons, check boxes
// and radio buttons and ignored for other types.
template <typename W>
W* make(QWidget* parent, const char* name, const QString& text = QString())
{
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    if constexpr (std::is_same_v<W, QLabel> || std::is_same_v<W, QPushButton> || std::is_same_v<W, QCheckBox> ||
                  std::is_same_v<W, QRadioButton>)
        w->setText(text);
    return w;
}

// The report keeps CR LF line ends for the mail; the message box gets this copy with plain LF.
QString shown(const QString& text)
{
    QString out = text;
    return out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

Email_setup::Email_setup(EmailSettingsAccess settings, QWidget* parent)
    : QWidget(parent), settings_(std::move(settings))
{
    setWindowTitle(QStringLiteral("Email server"));
    build_controls();
    // The server, account and address boxes become settings of the settings file.
    refuse_unkeepable_setting_text_in(this);
    set_objet_on_form(this, program_settings.font_text_combo, program_settings.font_text_label,
                      program_settings.font_button_tabs);
    // The labels must be loaded before completa_invio_dati() below builds the first report from
    // them.
    set_language();

    // Created before settings_to_form(), which asks the sender for its current encoding. As a
    // child of the window it is deleted with it.
    poSendMail_ = new MailSender(this);
    connect(poSendMail_, &MailSender::Progress, this,
            [this](int percent) { lblProgress_->setText(QString::number(percent) + QStringLiteral("% complete")); });
    connect(poSendMail_, &MailSender::SendFailed, this, [this](const QString& explanation) {
        status_line(QStringLiteral("Your attempt to send mail failed for the following reason(s): "));
        status_line(explanation);
        lblProgress_->clear();
    });
    connect(poSendMail_, &MailSender::SendSuccesful, this, [this] {
        status_line(QStringLiteral("Send Successful!"));
        lblProgress_->clear();
    });
    connect(poSendMail_, &MailSender::Status, this, &Email_setup::status_line);

    // A child of the window area: it opens at the area's corner, where the
    // area places it, not at a place of the screen.
    setFixedSize(twips_to_px(kEmailInnerWidth), twips_to_px(kEmailInnerHeight));
    // lay_out() copies this height into the frame, so it has to be set first.
    options_.frame_height = kOptionsFrameShort;
    lblProgress_->clear();
    cboPriority_->addItems({QStringLiteral("Normal"), QStringLiteral("High"), QStringLiteral("Low")});
    options_.scegli_priorita(0);
    lay_out();
    sync_options();

    settings_to_form(settings_.email_cfg ? settings_.email_cfg() : T_email{});
    completa_invio_dati();
    if (controllore_connesso()) {
        if (settings_.server_open && settings_.server_open())
            start_server();
    } else {
        // Without a link the server stays shut, and a request still marked in its row is cleared.
        // With a link but the setting off, the window keeps the state build_controls() gave it:
        // Start enabled, Quit disabled, timer idle.
        stop_server();
        richieste_query[kEmailRow][0] = 0;
    }
}

// Saves the form if no close has done so yet. The child widgets still exist here, because QWidget
// deletes them after this body has run.
Email_setup::~Email_setup()
{
    unload_steps();
}

// Creates and wires the controls without placing them; lay_out() does that. The option handlers
// hang on clicked and activated, which Qt does not emit for setChecked() or setCurrentIndex(), so
// sync_options() can write to the widgets without running a rule again.
void Email_setup::build_controls()
{
    lblServer_ = make<QLabel>(this, "lblServer", QStringLiteral("SMTP Server"));
    txtServer_ = make<QLineEdit>(this, "txtServer");
    lblPopServer_ = make<QLabel>(this, "lblPopServer", QStringLiteral("POP3 Server"));
    txtPopServer_ = make<QLineEdit>(this, "txtPopServer");
    lblFromName_ = make<QLabel>(this, "lblFromName", QStringLiteral("Sender Name"));
    txtFromName_ = make<QLineEdit>(this, "txtFromName");
    lblFrom_ = make<QLabel>(this, "lblFrom", QStringLiteral("Sender Email"));
    txtFrom_ = make<QLineEdit>(this, "txtFrom");
    lblToName_ = make<QLabel>(this, "lblToName", QStringLiteral("Recipient Name"));
    txtToName_ = make<QLineEdit>(this, "txtToName");
    lblTo_ = make<QLabel>(this, "lblTo", QStringLiteral("Recipient Email"));
    txtTo_ = make<QLineEdit>(this, "txtTo");
    lblCcName_ = make<QLabel>(this, "lblCcName", QStringLiteral("Cc: Name"));
    txtCcName_ = make<QLineEdit>(this, "txtCcName");
    lblCC_ = make<QLabel>(this, "lblCC", QStringLiteral("Cc: Email"));
    txtCc_ = make<QLineEdit>(this, "txtCc");
    lblBcc_ = make<QLabel>(this, "lblBcc", QStringLiteral("Bcc: Email"));
    txtBcc_ = make<QLineEdit>(this, "txtBcc");
    lblSubject_ = make<QLabel>(this, "lblSubject", QStringLiteral("Subject"));
    txtSubject_ = make<QLineEdit>(this, "txtSubject");
    txtSubject_->setReadOnly(true); // typed characters are dropped
    lblMsg_ = make<QLabel>(this, "lblMsg", QStringLiteral("Message"));
    txtMsg_ = make<QPlainTextEdit>(this, "txtMsg");
    txtMsg_->setReadOnly(true);
    txtMsg_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lblAttach_ = make<QLabel>(this, "lblAttach", QStringLiteral("Attachment"));
    txtAttach_ = make<QLineEdit>(this, "txtAttach");
    cmdBrowse_ = make<QPushButton>(this, "cmdBrowse", QStringLiteral("Browse..."));
    lblStatus_ = make<QLabel>(this, "lblStatus", QStringLiteral("Status"));
    lstStatus_ = make<QListWidget>(this, "lstStatus");
    lblProgress_ = make<QLabel>(this, "lblProgress");
    cmdSend_ = make<QPushButton>(this, "cmdSend", QStringLiteral("Send"));
    btnstart_ = make<QPushButton>(this, "btnstart", QStringLiteral("Start"));
    btnQuit_ = make<QPushButton>(this, "btnQuit", QStringLiteral("Quit"));
    btnQuit_->setEnabled(false);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, btnstart_, [this] {
        if (btnstart_->isEnabled())
            btnstart_->click();
    });

    fraOptions_ = new QGroupBox(QStringLiteral("Options"), this);
    fraOptions_->setObjectName(QStringLiteral("fraOptions"));
    const QString names[2] = {QStringLiteral("MIME"), QStringLiteral("UUEncode")};
    const QString tips[2] = {QStringLiteral("Use MIME encoding for Mail & Attachments."),
                             QStringLiteral("Use UU Encoding for Attachments.")};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QRadioButton(names[i], fraOptions_);
        b->setObjectName(control_array_name(QStringLiteral("optEncodeType"), i));
        b->setToolTip(tips[i]);
        optEncodeType_[static_cast<size_t>(i)] = b;
        connect(b, &QRadioButton::clicked, this, [this, i] {
            options_.scegli_codifica(i);
            sync_options();
        });
    }
    optEncodeType_[0]->setChecked(true);
    cboPriority_ = make<QComboBox>(fraOptions_, "cboPriority");
    cboPriority_->setEditable(false);
    cboPriority_->setToolTip(QStringLiteral("Sets the Prioirty of the Mail Message"));
    cboPriority_->installEventFilter(this);
    connect(cboPriority_, &QComboBox::activated, this, [this](int index) {
        options_.scegli_priorita(index);
        sync_options();
    });
    const QString login_tip = QStringLiteral("Use Login Authorization When Connecting to a Host");
    // Makes one option box tied to its rule, a member function of EmailOptions. The new tick goes
    // to the rule first, and sync_options() then sets the box from options_, so the rule has the
    // last word.
    const auto check = [this](const char* name, const QString& text, const QString& tip,
                              void (EmailOptions::*rule)(bool)) {
        auto* c = make<QCheckBox>(fraOptions_, name, text);
        c->setToolTip(tip);
        connect(c, &QCheckBox::clicked, this, [this, rule](bool ticked) {
            (options_.*rule)(ticked);
            sync_options();
        });
        return c;
    };
    ckHtml_ = check("ckHtml", QStringLiteral("Html"), QStringLiteral("Mail Body is HTML / Plain Text"), &EmailOptions::html);
    ckReceipt_ = check("ckReceipt", QStringLiteral("Receipt"), QStringLiteral("Request a Return Receipt"),
                       &EmailOptions::receipt);
    ckLogin_ = check("ckLogin", QStringLiteral("Login"), login_tip, &EmailOptions::login);
    ckPopLogin_ = check("ckPopLogin", QStringLiteral("POP Login"), login_tip, &EmailOptions::pop_login);
    Label1_ = make<QLabel>(fraOptions_, "Label1", QStringLiteral("Username:"));
    txtUserName_ = make<QLineEdit>(fraOptions_, "txtUserName");
    Label2_ = make<QLabel>(fraOptions_, "Label2", QStringLiteral("Password:"));
    txtPassword_ = make<QLineEdit>(fraOptions_, "txtPassword");
    txtPassword_->setEchoMode(QLineEdit::Password);

    timer1_.setObjectName(QStringLiteral("Timer1"));
    timer1_.setInterval(kEmailTimerMs);
    connect(&timer1_, &QTimer::timeout, this, &Email_setup::Timer1_Timer);
    connect(btnstart_, &QPushButton::clicked, this, &Email_setup::start_server);
    connect(btnQuit_, &QPushButton::clicked, this, [this] {
        if (settings_.set_server_open)
            settings_.set_server_open(false);
        stop_server();
    });
    connect(cmdSend_, &QPushButton::clicked, this, &Email_setup::cmdSend_Click);
    connect(cmdBrowse_, &QPushButton::clicked, this, &Email_setup::cmdBrowse_Click);
}

void Email_setup::lay_out()
{
    // Inside the options frame, fixed places.
    place(optEncodeType_[0], {120, 240, 1080, 255});
    place(optEncodeType_[1], {1260, 240, 1380, 255});
    place(cboPriority_, {120, 600, 2460, 330});
    place(ckHtml_, {120, 1080, 1080, 255});
    place(ckReceipt_, {1260, 1080, 1380, 255});
    place(ckLogin_, {120, 1560, 1080, 255});
    place(ckPopLogin_, {1260, 1560, 1380, 255});
    // The account rows lie lowest. A frame clips its children, so whenever its height in options_
    // ends above 2565 twips these four are out of sight.
    place(Label1_, {120, 2580, 1080, 255});
    place(txtUserName_, {1260, 2565, 1320, 285});
    place(Label2_, {120, 3000, 1080, 255});
    place(txtPassword_, {1260, 2985, 1320, 285});

    // Order matters: labels_w[i] names boxes_w[i], and the enum below numbers both lists. Progress
    // comes last because it has no label, giving 14 boxes and 13 labels.
    QWidget* const boxes_w[] = {txtServer_, txtPopServer_, txtFromName_, txtFrom_, txtToName_, txtTo_,
                                txtCcName_, txtCc_,        txtBcc_,      txtSubject_, txtMsg_, txtAttach_,
                                lstStatus_, lblProgress_};
    QWidget* const labels_w[] = {lblServer_, lblPopServer_, lblFromName_, lblFrom_, lblToName_, lblTo_,
                                 lblCcName_, lblCC_,        lblBcc_,      lblSubject_, lblMsg_, lblAttach_,
                                 lblStatus_};
    std::vector<Box> boxes;
    for (QWidget* w : boxes_w) {
        int h = kBoxHeight;
        if (w == txtMsg_)
            h = kMsgHeight;
        else if (w == lstStatus_)
            h = kStatusHeight;
        else if (w == lblProgress_)
            h = kLabelHeight;
        boxes.push_back({0, 0, kBoxWidth, h});
    }
    std::vector<Box> labels(std::size(labels_w), Box{0, 0, kLabelWidth, kLabelHeight});
    Box send{0, 0, kButtonWidth, kButtonHeight};
    Box start = send, quit = send, browse = send;
    Box frame{0, 0, kButtonWidth, options_.frame_height};
    enum { Smtp, Pop, FromName, From, ToName, To, CcName, Cc, Bcc, Subject, Msg, Attach, Status, Progress };

    // stack and all_labels hold pointers into the vectors, so boxes and labels must not grow once
    // these are filled.
    Boxes stack;
    for (Box& b : boxes)
        stack.push_back(&b);
    // The boxes take 11 * 285 + 1500 + 900 + 255 = 5790 twips and their 13 gaps 1300, together
    // 7090 of the 7170 available. One more row of 285 would not fit.
    CenterControlsVertical(kStackSpacing, false, stack, kEmailInnerHeight);
    AlignControlsTop(false, boxes[Smtp], {&labels[Smtp], &send});
    // Across, 1500 + 4200 + 2700 plus two gaps of 300 make 9000 of 9390 twips.
    CenterControlsHorizontal(kRowSpacing, false, {&labels[Smtp], &boxes[Smtp], &send}, kEmailInnerWidth);
    Boxes all_labels;
    for (Box& b : labels)
        all_labels.push_back(&b);
    AlignControlsLeft(false, labels[Smtp], all_labels);
    AlignControlsLeft(false, boxes[Smtp], stack);
    for (size_t i = 0; i < labels.size(); ++i)
        CenterControlRelativeVertical(&labels[i], boxes[i]);
    CenterControlRelativeVertical(&send, boxes[Smtp]);
    CenterControlRelativeVertical(&start, boxes[Pop]);
    CenterControlRelativeVertical(&quit, boxes[From]);
    CenterControlRelativeVertical(&browse, boxes[Attach]);
    // The message and status boxes are tall, so their labels move from the middle, where the loop
    // put them, to the top. This has to follow the loop.
    AlignControlsTop(false, boxes[Msg], {&labels[Msg]});
    AlignControlsTop(false, boxes[Status], {&labels[Status]});
    frame.top = boxes[To].top - kOptionsAboveTo;
    AlignControlsLeft(true, send, {&start, &quit, &browse, &frame});

    for (size_t i = 0; i < boxes.size(); ++i)
        place(boxes_w[i], boxes[i]);
    for (size_t i = 0; i < labels.size(); ++i)
        place(labels_w[i], labels[i]);
    place(cmdSend_, send);
    place(btnstart_, start);
    place(btnQuit_, quit);
    place(cmdBrowse_, browse);
    place(fraOptions_, frame);
}

// Shows options_ in the widgets. The flow is one way: handlers change options_ and then call this,
// which reads back just the frame's place.
void Email_setup::sync_options()
{
    const EmailOptions& o = options_;
    const QSignalBlocker b0(optEncodeType_[0]), b1(optEncodeType_[1]), b2(cboPriority_), b3(ckHtml_),
        b4(ckReceipt_), b5(ckLogin_), b6(ckPopLogin_);
    optEncodeType_[o.mime_chosen ? 0 : 1]->setChecked(true);
    ckHtml_->setChecked(o.html_checked);
    ckReceipt_->setChecked(o.receipt_checked);
    ckLogin_->setChecked(o.login_checked);
    ckPopLogin_->setChecked(o.pop_login_checked);
    ckHtml_->setEnabled(o.html_enabled);
    ckReceipt_->setEnabled(o.receipt_enabled);
    ckLogin_->setEnabled(o.login_enabled);
    cboPriority_->setEnabled(o.priority_enabled);
    cboPriority_->setCurrentIndex(o.priority_index);
    lblPopServer_->setHidden(!o.pop_server_visible);
    txtPopServer_->setHidden(!o.pop_server_visible);
    Box frame = box_of(fraOptions_);
    frame.height = o.frame_height;
    place(fraOptions_, frame);
}

// Replaces the labels only. The report already built keeps its old words until
// completa_invio_dati() runs again.
void Email_setup::set_language()
{
    labels_ = carica_etichette_report();
}

void Email_setup::settings_to_form(const T_email& r)
{
    txtPopServer_->setText(r.POP3Host);
    txtServer_->setText(r.SMTPHost);
    txtUserName_->setText(r.UserName_Auth);
    txtPassword_->setText(r.Password_auth);
    txtFrom_->setText(r.From_email);
    txtFromName_->setText(r.From_Name);
    txtTo_->setText(r.To_email);
    txtToName_->setText(r.To_Name);
    txtCc_->setText(r.Cc_Email);
    txtCcName_->setText(r.Cc_Name);
    txtBcc_->setText(r.BCc_Email);
    // The encoding is not read from the record: the sender's present one decides, 1 for UUEncode
    // and 0 for MIME.
    options_.scegli_codifica(poSendMail_->encoding() == kEncodeUU ? 1 : 0);
    // A box that changes runs its rule.
    if (options_.login_checked != r.UseAuthentication)
        options_.login(r.UseAuthentication);
    if (options_.receipt_checked != r.bReceipt)
        options_.receipt(r.bReceipt);
    if (options_.pop_login_checked != r.bPopLogin)
        options_.pop_login(r.bPopLogin);
    sync_options();
}

// Leaves whatever else r holds alone, which is why callers pass a copy of the stored settings. The
// three flags come from the opt_ values in options_, not from the ticks.
void Email_setup::form_to_settings(T_email& r) const
{
    r.POP3Host = txtPopServer_->text();
    r.SMTPHost = txtServer_->text();
    r.UserName_Auth = txtUserName_->text();
    r.Password_auth = txtPassword_->text();
    r.From_email = txtFrom_->text();
    r.From_Name = txtFromName_->text();
    r.To_email = txtTo_->text();
    r.To_Name = txtToName_->text();
    r.Cc_Email = txtCc_->text();
    r.Cc_Name = txtCcName_->text();
    r.BCc_Email = txtBcc_->text();
    r.UseAuthentication = options_.opt_login != 0;
    r.bReceipt = options_.opt_receipt != 0;
    r.bPopLogin = options_.opt_pop_login != 0;
}

void Email_setup::set_message(const QString& text)
{
    report_.message = text;
    txtMsg_->setPlainText(shown(text));
}

// Rebuilds the report from the current data. The old report goes in because some controller types
// keep it unchanged. The leading :: picks the free function; without it the name would mean this
// method.
void Email_setup::completa_invio_dati()
{
    report_ = ::completa_invio_dati(labels_, report_);
    txtSubject_->setText(report_.subject);
    set_message(report_.message);
}

// Fills a job and hands it to the sender. Account, addresses, receipt and login flags come from
// cfg; html, encoding and priority come from options_. Account values typed in the form count only
// if the caller has put them in cfg.
void Email_setup::send_mail(const T_email& cfg, const QString& subject, const QString& message,
                            const QString& attach)
{
    lstStatus_->clear();
    MailJob job;
    job.smtp_host = cfg.SMTPHost;
    job.from_email = cfg.From_email;
    job.from_name = cfg.From_Name;
    job.to_email = cfg.To_email;
    job.to_name = cfg.To_Name;
    job.cc_email = cfg.Cc_Email;
    job.cc_name = cfg.Cc_Name;
    job.bcc_email = cfg.BCc_Email;
    job.subject = subject;
    job.body = message;
    job.attachments = attach.trimmed();
    job.html = options_.opt_html != 0;
    job.encode = options_.opt_encode;
    job.priority = options_.opt_priority;
    job.receipt = cfg.bReceipt;
    job.use_auth = cfg.UseAuthentication;
    job.pop_login = cfg.bPopLogin;
    job.user = cfg.UserName_Auth;
    job.password = cfg.Password_auth;
    job.pop3_host = cfg.POP3Host;
    // The window can be destroyed while send() runs. The pointer then turns null and the method
    // must leave without touching a member.
    const QPointer<Email_setup> alive(this);
    poSendMail_->send(job);
    if (!alive)
        return;
    txtServer_->setText(poSendMail_->smtp_host());
    // A close asked for during the send was put off by closeEvent(), which has already saved the
    // form. closing_by_program_ keeps the second closeEvent() from minimising the window.
    if (close_after_send_) {
        close_after_send_ = false;
        closing_by_program_ = true;
        // Queued rather than called, so that send_mail() and its callers return before the window
        // closes. With this as context the call is dropped if the window goes first.
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

// Starting the timer is what opens the server: server_open() just asks whether it runs. With a
// link and the tick count at 0, the first request is marked on the 13th tick, 13 * 5 s = 65 s
// after the start. Send is disabled so that a manual send cannot meet one from the timer.
void Email_setup::start_server()
{
    status_line(QStringLiteral("Server open"));
    if (settings_.set_server_open)
        settings_.set_server_open(true);
    btnstart_->setEnabled(false);
    btnQuit_->setEnabled(true);
    cmdSend_->setEnabled(false);
    timer1_.start();
}

// Leaves the stored open setting as it is; the Quit handler is what clears it. After a close by
// the program the constructor can therefore start the server again.
void Email_setup::stop_server()
{
    status_line(QStringLiteral("Server closed"));
    btnstart_->setEnabled(true);
    btnQuit_->setEnabled(false);
    cmdSend_->setEnabled(true);
    timer1_.stop();
}

void Email_setup::status_line(const QString& text)
{
    lstStatus_->addItem(text);
    // Made current so that the list can scroll to it; the highlight this brings is removed below.
    lstStatus_->setCurrentRow(lstStatus_->count() - 1);
    lstStatus_->scrollToItem(lstStatus_->currentItem());
    lstStatus_->clearSelection();
}

// The report is rebuilt when a mail is due, and the account comes from the stored settings, so
// edits in the form do not count until they are saved. The attachments do come from the form.
void Email_setup::Timer1_Timer()
{
    email_timer_tick(server_, [this] {
        completa_invio_dati();
        send_mail(settings_.email_cfg ? settings_.email_cfg() : T_email{}, report_.subject, report_.message,
                  txtAttach_->text());
    });
}

// Saves the form, then sends the report as last built, without refreshing it from the controller.
// Both buttons are off during the send, which rules out a second click and a server start in
// between.
void Email_setup::cmdSend_Click()
{
    cmdSend_->setEnabled(false);
    btnstart_->setEnabled(false);
    T_email cfg = settings_.email_cfg ? settings_.email_cfg() : T_email{};
    form_to_settings(cfg);
    if (settings_.set_email_cfg)
        settings_.set_email_cfg(cfg);
    const QPointer<Email_setup> alive(this);
    send_mail(cfg, report_.subject, report_.message, txtAttach_->text());
    if (!alive)
        return;
    cmdSend_->setEnabled(true);
    btnstart_->setEnabled(true);
}

void Email_setup::cmdBrowse_Click()
{
    const QStringList paths =
        attachment_picker().open_files(this, QStringLiteral("Select File Attachment(s)"), QLatin1String(kFilter));
    if (paths.isEmpty())
        return; // cancelled
    txtAttach_->setText(aggiungi_allegati(txtAttach_->text(), parti_dialogo(paths)));
}

// closeEvent() reads the flag to tell this close from the user's, so it must be up while close()
// runs. Lowered afterwards, it lets the close box minimise a running server again.
void Email_setup::unload_by_program()
{
    closing_by_program_ = true;
    window_frame(this)->close();
    closing_by_program_ = false;
}

// Saves the form once. Both closeEvent() and the destructor call it, and a window closed during a
// send passes closeEvent() twice; the flag makes the later calls do nothing.
void Email_setup::unload_steps()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    T_email cfg = settings_.email_cfg ? settings_.email_cfg() : T_email{};
    form_to_settings(cfg);
    if (settings_.set_email_cfg)
        settings_.set_email_cfg(cfg);
}

// Ends in one of three ways. A running server and a user's close: minimise and refuse. A send
// under way: abort it, save, refuse, and let send_mail() close the window later. Otherwise: save
// and accept.
void Email_setup::closeEvent(QCloseEvent* event)
{
    if (server_open() && !closing_by_program_) {
        // The user's close box: the server keeps running, minimised.
        window_frame(this)->showMinimized();
        event->ignore();
        return;
    }
    if (server_open())
        stop_server();
    if (poSendMail_->busy()) {
        // The window goes once the send has ended.
        poSendMail_->abort();
        close_after_send_ = true;
        unload_steps();
        event->ignore();
        return;
    }
    unload_steps();
    event->accept();
}

// Lets options_ decide what a key does to the priority. Presses go to tasto_priorita(), whose true
// result has the widgets refreshed; releases are swallowed without effect.
bool Email_setup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cboPriority_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::KeyPress && options_.tasto_priorita(key->key()))
            sync_options();
        return true; // the list sees no key of its own
    }
    // Swallowed, so turning the wheel over the list leaves the priority alone.
    if (watched == cboPriority_ && event->type() == QEvent::Wheel)
        return true;
    return QWidget::eventFilter(watched, event);
}
