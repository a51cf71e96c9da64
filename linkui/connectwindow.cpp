/*
 * Builds the TCP connection window in code and passes data between its boxes and the link, leaving
 * the opening and closing of connections to the link's own functions. The constructor creates the
 * controls, registers the window in link_ports.Connect and then loads fonts, texts and the values
 * of a link that is already open. User clicks and program calls meet in press_Command1, which
 * hands the current box contents to the link. In the other direction the link writes messages,
 * button captions and the download button's visibility through the registered sink. Closing asks
 * query_unload first, and a flag tells it whether the user or the program is closing.
 */
#include "linkui/connectwindow.h"

#include "core/language.h"
#include "core/programsettings.h"
#include "core/textfile.h"
#include "coreui/languageui.h"
#include "coreui/widgetnames.h"
#include "link/boilerlayout.h"
#include "link/protocolversion.h"
#include "link/login.h"
#include "link/makerservers.h"
#include "link/tcplink.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QUrl>
#include <QValidator>

namespace {

// Positions below are written in twips and divided down to pixels when the controls are placed.
constexpr int kTwipsPerPixel = 15;

// Integer division drops the remainder: a width of 700 becomes 46 pixels, while 285 becomes
// exactly 19.
QRect twips(int left, int top, int width, int height)
{
    return {left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel, height / kTwipsPerPixel};
}

// The password key filter over a whole box: upper-case hexadecimal digits,
// at most four.
class PasswordValidator final : public QValidator {
public:
    using QValidator::QValidator;
    // There is no Intermediate result: an edit that password_text refuses is Invalid, so the line
    // edit rejects it. Otherwise input is overwritten with the text password_text returned, so the
    // box may show something other than what was typed.
    State validate(QString& input, int&) const override
    {
        const std::optional<QString> kept = password_text(input);
        if (!kept)
            return Invalid;
        input = *kept;
        return Acceptable;
    }
};

const QString kCaption = QStringLiteral("Vormex TCP/IP connect");

// The key finds the label in the language file's "Connect" section; the text is what the label
// shows until a translation replaces it.
struct LabelText {
    const char* key;
    const char* text;
};
// The order must match label_places in build(), since both are read with the same index as
// Label1_.
constexpr std::array<LabelText, 6> kLabels{{{"Host_IP", "Host IP:"},
                                            {"Port", "Port:"},
                                            {"Password_RO", "Passwd RO:"},
                                            {"Password_RW", "Passwd RW:"},
                                            {"Password_URO", "Passwd URO:"},
                                            {"Password_URW", "Passwd URW:"}}};

} // namespace

// The order matters: the sink methods use the trace box and buttons that build() creates, so the
// window is registered only after it.
ConnectWindow::ConnectWindow(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Connect"));
    open_browser = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    build();
    link_ports.Connect = this;
    load();
}

ConnectWindow::~ConnectWindow()
{
    // The pointer is cleared only if it still names this window, so destroying an old window
    // doesn't unregister another one that has taken its place.
    if (link_ports.Connect == this)
        link_ports.Connect = nullptr;
}

void ConnectWindow::build()
{
    setWindowTitle(kCaption);
    setGeometry(twips(60, 345, 10200, 9000));
    Frame1_ = new QGroupBox(kCaption, this);
    Frame1_->setObjectName(QStringLiteral("Frame1"));
    Frame1_->setGeometry(twips(120, 0, 10095, 5535));

    // Each right-aligned label ends a little before its box, so its colon
    // stays in sight.
    const std::array<QRect, 6> label_places{twips(240, 240, 1695, 255), twips(2160, 600, 1335, 255),
                                            twips(4560, 240, 1695, 255), twips(7320, 240, 1815, 255),
                                            twips(4560, 600, 1695, 255), twips(7320, 600, 1815, 255)};
    for (std::size_t i = 0; i < Label1_.size(); ++i) {
        Label1_[i] = new QLabel(QString::fromLatin1(kLabels[i].text), Frame1_);
        Label1_[i]->setObjectName(control_array_name(QStringLiteral("Label1"), static_cast<int>(i)));
        Label1_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Label1_[i]->setGeometry(label_places[i]);
    }

    // Makes a box inside Frame1_, so the position is relative to the frame and the frame owns the
    // box.
    const auto line_edit = [this](const char* name, const QRect& place) {
        auto* box = new QLineEdit(Frame1_);
        box->setObjectName(QString::fromLatin1(name));
        box->setGeometry(place);
        return box;
    };
    Host_IP_Add_ = line_edit("Host_IP_Add", twips(2040, 240, 2295, 285));
    Host_IP_Port_ = line_edit("Host_IP_Port", twips(3720, 600, 615, 285));
    Host_IP_Port_->setText(QStringLiteral("501"));
    Passwd_RO_ = line_edit("Passwd_RO", twips(6360, 240, 700, 285));
    Passwd_RW_ = line_edit("Passwd_RW", twips(9240, 240, 700, 285));
    Passwd_URO_ = line_edit("Passwd_URO", twips(6360, 600, 700, 285));
    Passwd_URW_ = line_edit("Passwd_URW", twips(9240, 600, 700, 285));
    // All four password boxes must exist by now, because password_boxes hands each pointer to the
    // action, which uses it at once. Each validator is a child of its box and is deleted with it.
    password_boxes([](QLineEdit* box) {
        box->setEchoMode(QLineEdit::Password);
        box->setMaxLength(kPasswordDigits);
        box->setValidator(new PasswordValidator(box));
    });

    Abilita_LOg_ = new QCheckBox(QStringLiteral("Log enable"), Frame1_);
    Abilita_LOg_->setObjectName(QStringLiteral("Abilita_LOg"));
    Abilita_LOg_->setGeometry(twips(120, 600, 2055, 255));
    // Set before the signal is connected, so showing the current state doesn't write back to
    // log_enable.
    Abilita_LOg_->setChecked(log_enable == 1);
    connect(Abilita_LOg_, &QCheckBox::toggled, this, [](bool on) { log_enable = on ? 1 : 0; });

    auto* line = new QFrame(Frame1_);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(twips(120, 960, 9840, 15));

    LogTxTr_Hex_ = new QPlainTextEdit(Frame1_);
    // Until this assignment trace_ has no box and ignores text written to it.
    trace_ = TraceBox(LogTxTr_Hex_);
    LogTxTr_Hex_->setObjectName(QStringLiteral("LogTxTr_Hex"));
    LogTxTr_Hex_->setReadOnly(true);
    LogTxTr_Hex_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LogTxTr_Hex_->setGeometry(twips(120, 1080, 9855, 3855));

    const auto button = [this](const char* name, const QString& text, const QRect& place) {
        auto* b = new QPushButton(text, Frame1_);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(place);
        return b;
    };
    Command1_ = button("Command1", QStringLiteral("Open"), twips(240, 5040, 1935, 375));
    demo_board_ = button("demo_board", QStringLiteral("Connect Stelmar demo system"), twips(2760, 5040, 3495, 375));
    Software_download_ =
        button("Software_download", QStringLiteral("WEB Vormex software download"), twips(6720, 5040, 3255, 375));
    // Stays hidden until the link calls show_software_download(); cancella_campi() hides it again.
    Software_download_->hide();
    connect(Command1_, &QPushButton::clicked, this, &ConnectWindow::press_Command1);
    connect(demo_board_, &QPushButton::clicked, this, &ConnectWindow::demo_board_clicked);
    // open_browser is looked up at the click, so a replacement set after construction is the one
    // used.
    connect(Software_download_, &QPushButton::clicked, this,
            [this] { open_browser(QUrl(kSoftwareDownloadPage)); });
}

// Brings a new window in line with the link's present state. set_language() must run before the
// button is set to "Close", because it may write the CMD_Open text on the same button.
void ConnectWindow::load()
{
    set_objet_on_form(this, program_settings.font_text_combo, program_settings.font_text_label,
                      program_settings.font_button_tabs);
    set_language();
    cancella_campi();
    if (const std::optional<ConnectFields> open = fields_of_open_link()) {
        Host_IP_Add_->setText(open->host);
        Passwd_RO_->setText(open->passwd_RO);
        Passwd_RW_->setText(open->passwd_RW);
        Passwd_URO_->setText(open->passwd_URO);
        Passwd_URW_->setText(open->passwd_URW);
        Command1_->setText(QStringLiteral("Close"));
    } else {
        // With no open link, the first element of schema_caldaia is set back to 0.
        schema_caldaia[0] = 0;
    }
    redraw_form();
}

void ConnectWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Without the maker's demo settings the button would connect to nowhere;
    // the maker's file may arrive after the window was built.
    demo_board_->setEnabled(demo_settings_available());
}

// Each lookup gets the control's present text as its fallback, so a missing key leaves that text
// alone, and a failed import leaves them all. The lookups read the shared righe_file, so the
// import has to come first.
void ConnectWindow::set_language()
{
    if (IMPORT_language_file(language_file_path(QStringLiteral("connect"))) == 0)
        return;
    const auto text = [](const char* section, const char* key, const QString& fallback) {
        return get_field(QString::fromLatin1(section), QString::fromLatin1(key), righe_file, fallback, false);
    };
    set_unicode_caption(this, text("FORM", "form_caption", windowTitle()));
    set_unicode_caption(Frame1_, text("FORM", "frame_caption", Frame1_->title()));
    for (std::size_t i = 0; i < Label1_.size(); ++i)
        Label1_[i]->setText(converti_testo_lingua(text("Connect", kLabels[i].key, Label1_[i]->text())));
    set_unicode_caption(Abilita_LOg_, text("Connect", "Log_enable", Abilita_LOg_->text()));
    set_unicode_caption(Command1_, text("Connect", "CMD_Open", Command1_->text()));
    set_unicode_caption(demo_board_, text("Connect", "demo_board", demo_board_->text()));
    set_unicode_caption(Software_download_, text("Connect", "Software_download", Software_download_->text()));
}

// Holds the window at a fixed size around the frame. With the frame at 673 by 369 pixels, the
// window becomes 686 by 409. A maximized or full-screen window keeps its size and only the frame
// is moved.
void ConnectWindow::redraw_form()
{
    if (isMinimized())
        return;
    Frame1_->move(0, 100 / kTwipsPerPixel);
    if (!isMaximized() && !isFullScreen())
        resize(Frame1_->width() + 200 / kTwipsPerPixel, Frame1_->height() + 600 / kTwipsPerPixel);
}

// Clears the trace and hides the download button; the host, port and password boxes keep their
// contents.
void ConnectWindow::cancella_campi()
{
    Software_download_->hide();
    set_trace_text(QString());
}

void ConnectWindow::append_trace(const QString& text)
{
    trace_.append(text);
}

void ConnectWindow::set_trace_text(const QString& text)
{
    trace_.set_text(text);
}

void ConnectWindow::set_command1_caption(const QString& text)
{
    set_unicode_caption(Command1_, text);
}

void ConnectWindow::show_software_download()
{
    Software_download_->show();
}

// Counts the text as the link wrote it: "ab" followed by CR LF gives 4, though the box holds one
// character fewer.
qsizetype ConnectWindow::trace_length() const
{
    return trace_.length();
}

void ConnectWindow::set_fields(const ConnectFields& fields)
{
    Host_IP_Add_->setText(fields.host);
    Host_IP_Port_->setText(fields.port);
    Passwd_RO_->setText(fields.passwd_RO);
    Passwd_RW_->setText(fields.passwd_RW);
    Passwd_URO_->setText(fields.passwd_URO);
    Passwd_URW_->setText(fields.passwd_URW);
}

ConnectFields ConnectWindow::fields() const
{
    // The values are matched by position, so this order must follow the members of ConnectFields.
    return {Host_IP_Add_->text(), Host_IP_Port_->text(), Passwd_RO_->text(),
            Passwd_RW_->text(),   Passwd_URO_->text(),   Passwd_URW_->text()};
}

// The leading :: picks the link's free function; without it the method would be looked up in the
// class. The boxes are read at this moment, so fill them before calling.
void ConnectWindow::press_Command1()
{
    ::press_Command1(fields());
}

// The check for an open link comes first, so a refused click leaves the boxes as they were. The
// demo values then go through the same path as typed ones.
void ConnectWindow::demo_board_clicked()
{
    if (refuse_while_connected())
        return;
    const std::optional<ConnectFields> demo = demo_fields();
    if (!demo)
        return;
    set_fields(*demo);
    press_Command1();
}

// close() delivers the close event before it returns, so the flag is set exactly while
// closeEvent() runs. It is reset afterwards even if the close was refused, so that a later close
// by the user counts as the user's.
void ConnectWindow::unload_by_program()
{
    closing_by_program_ = true;
    close();
    closing_by_program_ = false;
}

// query_unload receives true when the user closes the window and false when the program does. If
// it returns false, the event is ignored and the window stays open.
void ConnectWindow::closeEvent(QCloseEvent* event)
{
    if (query_unload(!closing_by_program_))
        event->accept();
    else
        event->ignore();
}

// redraw_form() may resize the window and so bring control back here once more. It ends there,
// because resizing to the size the window already has sends no further event.
void ConnectWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    redraw_form();
}

void ConnectWindow::password_boxes(const std::function<void(QLineEdit*)>& action) const
{
    for (QLineEdit* box : {Passwd_RO_, Passwd_RW_, Passwd_URO_, Passwd_URW_})
        action(box);
}
