/*
 * Builds the start-up panel and centres its elements. The constructor fixes sizes and vertical
 * places from the design table; lay_out then moves the elements sideways, using the plain numbers
 * of layout_logo_intro. Places are reckoned in twips and turned into pixels only when a widget is
 * set.
 */
#include "mainwin/logointro.h"

#include "coreui/emblem.h"

#include <QPainter>
#include <QTextEdit>
#include <QTextOption>

#include <algorithm>

namespace {

struct ElementDesign {
    int left, top, width, height; // twips
};
constexpr ElementDesign kAboutRev{2160, 120, 8895, 1845};
constexpr ElementDesign kPathDbase{2160, 2040, 8895, 435};
constexpr ElementDesign kComandi{2160, 2520, 8895, 435};
constexpr ElementDesign kLogoVormex{960, 3120, 14235, 5610};
// The order must match LogoIntroLayout::left and the elements array in lay_out, which share the
// index.
constexpr ElementDesign kElements[4] = {kAboutRev, kPathDbase, kComandi, kLogoVormex};

constexpr int kPanelTop = 50;
constexpr int kPanelHeightLess = 1000;

QTextEdit* text_box(QWidget* parent, const char* name, const ElementDesign& d)
{
    auto* box = new QTextEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setAcceptRichText(false);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(14.25);
    box->setFont(font);
    box->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    box->setGeometry(twips_to_pixels(d.left), twips_to_pixels(d.top), twips_to_pixels(d.width),
                     twips_to_pixels(d.height));
    return box;
}

} // namespace

// An outer width of 16000 puts a box of 8895 at 3552 and the emblem of 14235 at 882. An element
// wider than the window starts at 0, so it is cut on the right only.
LogoIntroLayout layout_logo_intro(int outer_width, int outer_height)
{
    LogoIntroLayout l;
    l.top = kPanelTop;
    l.height = std::max(0, outer_height - kPanelHeightLess);
    for (int i = 0; i < 4; ++i) {
        const int w = kElements[i].width;
        l.left[i] = outer_width > w ? static_cast<int>((outer_width - w) / 2.0) : 0;
    }
    return l;
}

// Copies the active colours as they are now; a colour changed later needs another call.
void keep_enabled_look(QWidget* widget)
{
    QPalette pal = widget->palette();
    for (int r = 0; r < QPalette::NColorRoles; ++r) {
        const auto role = static_cast<QPalette::ColorRole>(r);
        pal.setColor(QPalette::Disabled, role, pal.color(QPalette::Active, role));
    }
    widget->setPalette(pal);
}

LogoVormex::LogoVormex(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Logo_vormex"));
    setGeometry(twips_to_pixels(kLogoVormex.left), twips_to_pixels(kLogoVormex.top),
                twips_to_pixels(kLogoVormex.width), twips_to_pixels(kLogoVormex.height));
}

void LogoVormex::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint_emblem(p, rect());
}

LogoIntro::LogoIntro(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Logo_intro"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 64));
    setPalette(pal);
    about_ = text_box(this, "About_REV", kAboutRev);
    // No typed character reaches the version box; moving and selecting still work.
    about_->setReadOnly(true);
    // Must follow setReadOnly, which resets these flags and would drop selection by keyboard.
    about_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    path_ = text_box(this, "Path_dbase", kPathDbase);
    comandi_ = text_box(this, "comandi", kComandi);
    logo_ = new LogoVormex(this);
    // Comes last, once the dark ground is in the palette it copies.
    keep_enabled_look(this);
}

void LogoIntro::lay_out(int outer_width, int outer_height, int client_width)
{
    // The outer sizes are twips but client_width is already pixels, so it is not converted. The
    // top of 50 twips becomes 3 pixels.
    const LogoIntroLayout l = layout_logo_intro(outer_width, outer_height);
    setGeometry(0, twips_to_pixels(l.top), client_width, twips_to_pixels(l.height));
    QWidget* elements[4] = {about_, path_, comandi_, logo_};
    for (int i = 0; i < 4; ++i)
        elements[i]->move(twips_to_pixels(l.left[i]), elements[i]->y());
}
