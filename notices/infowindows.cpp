/*
 * Builds two small information windows from fixed texts and twips rectangles. About_form shows an
 * emblem, a version text handed in by the caller, credit lines and a table of command line options
 * inside one frame, and fits its own size to that frame. Stelmar_web shows the host of the address
 * it was given and opens the full address on request, reporting through the notifier when that
 * fails.
 */
#include "notices/infowindows.h"

#include "core/services.h"

#include "coreui/emblem.h"
#include "coreui/widgetnames.h"
#include "datawindow/twips.h"

#include <QDesktopServices>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QUrl>

namespace {

constexpr TwipsRect kFrame1{0, 100, 6015, 6255};
constexpr TwipsRect kAboutPicture{240, 300, 2400, 840};
constexpr TwipsRect kAboutRev{240, 1260, 5535, 1170};
// Three notices at a step of 270 start at 2520, 2790 and 3060 and end at 3315, above the line at
// 3360.
constexpr int kNoticeTop = 2520;
constexpr int kNoticeStep = 270;
constexpr int kLineY = 3360;
constexpr int kHeadingTop = 3480;
constexpr int kRowsTop = 3840;
constexpr int kRowStep = 360;
constexpr int kLabelHeight = 255;

// The ownership and credit lines; they name no person or firm.
const char* const kAboutNotices[] = {
    "Supervision and set-up of biomass boiler controllers.",
    "All rights reserved by the program's authors.",
    "Built with Qt 6.",
};

// One text of the option table. index is the number in the control's object name and does not
// follow the reading order: in row 3 the option is 6 and its meaning 5. row and right decide the
// place.
struct SummaryLabel {
    int index;
    int row; // 0 for the heading
    bool right;
    const char* text;
};

constexpr SummaryLabel kSummary[] = {
    {0, 0, false, "Command line arguments:"},
    {1, 1, false, "-P work_directory"},         {3, 1, true, "set work directory,database,set"},
    {2, 2, false, "-C connect_clienti_codice"}, {4, 2, true, "Auto connect on open"},
    {6, 3, false, "-L ITA ENG FRA ES RU"},      {5, 3, true, "Language selection"},
    {7, 4, false, "-N language path files"},    {8, 4, true, "Language files dir"},
    {10, 5, false, "-S SMS server port"},       {9, 5, true, "Open SMS server port"},
    {11, 6, false, "-T sondalog sample interval"}, {12, 6, true, "Open sondalog log file"},
};

// Works out a text's place in the frame. Row 3 has its top at 3840 + 2 * 360 = 4560. The width
// runs to 120 short of the frame's right edge, so a meaning at 3600 gets 6015 - 120 - 3600 = 2295,
// while the one in row 1 starts at 2520 and gets 3375.
TwipsRect summary_place(const SummaryLabel& s)
{
    constexpr int kRight = 3600;
    constexpr int kRowOneRight = 2520;
    // Every option stands in one column (the "-T" row too), every meaning
    // in the other.
    int left = 240;
    if (s.row == 0)
        left = 600;
    else if (s.right)
        left = s.row == 1 ? kRowOneRight : kRight;
    const int top = s.row == 0 ? kHeadingTop : kRowsTop + (s.row - 1) * kRowStep;
    return {left, top, kFrame1.width - 120 - left, kLabelHeight};
}

QLabel* label(QWidget* parent, const QString& name, const QString& text, const TwipsRect& place)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    set_twips_geometry(l, place);
    return l;
}

// The site's address as the dialog shows it: without the scheme.
QString shown_address(const QString& home)
{
    // An address written without a scheme has no host for QUrl and is shown as it stands.
    const QUrl url(home);
    return url.host().isEmpty() ? home : url.host();
}

} // namespace

// Joins one title line, one line for each entry of versions and a fixed last line without a line
// end: two versions give four lines, an empty list gives two.
QString about_version_text(const QString& title, int major, int minor, int revision, const QStringList& versions)
{
    QString text = title + QStringLiteral(" - Versione %1.%2.%3\r\n").arg(major).arg(minor).arg(revision);
    for (const QString& v : versions)
        text += QStringLiteral("Vormex M3 TCP/IP Modbus support: ") + v + QStringLiteral("\r\n");
    return text + QStringLiteral("Vormex ML RS485 Modbus support: 1.3");
}

About_form::About_form(const QString& version_text, QWidget* parent) : QWidget(parent)
{
    setObjectName(kAboutFormWindow);
    setWindowTitle(QStringLiteral("Info Quarvel"));
    Frame1_ = new QGroupBox(QStringLiteral("Info"), this);
    Frame1_->setObjectName(QStringLiteral("Frame1"));
    set_twips_geometry(Frame1_, kFrame1);

    auto* picture = new EmblemPicture(Frame1_);
    picture->setObjectName(QStringLiteral("Picture1"));
    set_twips_geometry(picture, kAboutPicture);

    About_REV_ = new QTextEdit(Frame1_);
    About_REV_->setObjectName(QStringLiteral("About_REV"));
    About_REV_->setAcceptRichText(false);
    // Typing is discarded; the text can still be selected and copied.
    About_REV_->setReadOnly(true);
    QFont rev_font(QStringLiteral("MS Sans Serif"));
    rev_font.setPointSizeF(9.75);
    About_REV_->setFont(rev_font);
    set_twips_geometry(About_REV_, kAboutRev);

    for (int i = 0; i < 3; ++i)
        label(Frame1_, control_array_name(QStringLiteral("Label_notice"), i), QLatin1String(kAboutNotices[i]),
              {240, kNoticeTop + i * kNoticeStep, 5535, kLabelHeight});

    auto* line = new QFrame(Frame1_);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    set_twips_geometry(line, {120, kLineY - 15, 5760, 30});

    QFont summary_font(QStringLiteral("Arial"));
    summary_font.setPointSizeF(9.75);
    for (const SummaryLabel& s : kSummary)
        label(Frame1_, control_array_name(QStringLiteral("Label2"), s.index), QLatin1String(s.text),
              summary_place(s))
            ->setFont(summary_font);

    // Load: lay out, then fill the version box.
    resize(twips_to_px(6795), twips_to_px(6735));
    // Called directly because the size just set is provisional: redraw_form() replaces it with one
    // taken from the frame.
    redraw_form();
    About_REV_->setPlainText(version_text);
}

// Puts the frame back at its corner and fits the window to it: 6015 + 200 by 6255 + 600 twips. A
// maximised window keeps its size and a minimised one is left alone. resize() can come straight
// back here through resizeEvent(), so in_redraw_ stops the nested call.
void About_form::redraw_form()
{
    if (isMinimized() || in_redraw_)
        return;
    in_redraw_ = true;
    const TwipsRect frame = twips_geometry(Frame1_);
    set_twips_geometry(Frame1_, {0, 100, frame.width, frame.height});
    if (!isMaximized())
        resize(twips_to_px(frame.width + 200), twips_to_px(frame.height + 600));
    in_redraw_ = false;
}

void About_form::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    redraw_form();
}

Stelmar_web::Stelmar_web(const QString& home, QWidget* parent) : QWidget(parent), home_(home)
{
    setObjectName(kWebSiteWindow);
    setWindowTitle(QStringLiteral("Stelmar Website"));
    // Qt::Dialog makes this a window of its own even when it has a parent.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(twips_to_px(5550), twips_to_px(3240));

    auto* picture = new EmblemPicture(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    set_twips_geometry(picture, {240, 240, 2400, 840});
    label(this, QStringLiteral("Label1"), QStringLiteral("Quarvel - biomass boiler controllers"),
          {240, 1260, 5070, 255});
    label(this, QStringLiteral("Label2"), QStringLiteral("All rights reserved by the program's authors."),
          {240, 1530, 5070, 255});
    label(this, QStringLiteral("Label_site"), shown_address(home_), {240, 1920, 5070, 255});

    Command1_ = new QPushButton(QStringLiteral("Close"), this);
    Command1_->setObjectName(QStringLiteral("Command1"));
    set_twips_geometry(Command1_, {240, 2520, 1455, 420});
    Software_download_ = new QPushButton(QStringLiteral("WEB Site"), this);
    Software_download_->setObjectName(QStringLiteral("Software_download"));
    set_twips_geometry(Software_download_, {3855, 2520, 1455, 420});

    open_address = [](const QString& address) { return QDesktopServices::openUrl(QUrl(address)); };
    connect(Command1_, &QPushButton::clicked, this, &QWidget::close);
    // open_address is read at each click, so replacing it after construction takes effect. An
    // empty one makes the click do nothing; a false result brings the error message.
    connect(Software_download_, &QPushButton::clicked, this, [this] {
        if (open_address && !open_address(home_))
            notifier().error_message(QStringLiteral("The web site could not be opened: no web browser started for ") +
                                     home_);
    });
}
