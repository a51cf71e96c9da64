#include "mainwin/logointro.h"

#include <QPainter>
#include <QPainterPath>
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
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    const qreal unit = std::min(area.width() / 10.0, area.height() / 4.0);
    const QPointF centre(area.center().x(), area.center().y() - unit * 0.3);

    // A ring with a flame inside it.
    const qreal ring = unit * 1.3;
    const QPointF ring_centre(centre.x() - unit * 3.0, centre.y());
    p.setPen(QPen(QColor(230, 230, 240), unit * 0.14));
    p.setBrush(QColor(0, 40, 110));
    p.drawEllipse(ring_centre, ring, ring);

    QPainterPath flame;
    const qreal fx = ring_centre.x();
    const qreal fy = ring_centre.y();
    flame.moveTo(fx, fy + unit * 0.95);
    flame.cubicTo(fx - unit * 0.95, fy + unit * 0.9, fx - unit * 0.8, fy - unit * 0.2, fx - unit * 0.05,
                  fy - unit * 1.0);
    flame.cubicTo(fx + unit * 0.05, fy - unit * 0.35, fx + unit * 0.75, fy - unit * 0.3, fx + unit * 0.55,
                  fy + unit * 0.45);
    flame.cubicTo(fx + unit * 0.45, fy + unit * 0.85, fx + unit * 0.2, fy + unit * 0.95, fx, fy + unit * 0.95);
    QLinearGradient fire(fx, fy - unit, fx, fy + unit);
    fire.setColorAt(0.0, QColor(255, 220, 60));
    fire.setColorAt(1.0, QColor(235, 90, 20));
    p.setPen(Qt::NoPen);
    p.setBrush(fire);
    p.drawPath(flame);

    // The family name and a rule under it.
    QFont name_font(QStringLiteral("Arial"));
    name_font.setBold(true);
    name_font.setPixelSize(static_cast<int>(unit * 1.3));
    p.setFont(name_font);
    p.setPen(QColor(235, 235, 245));
    const QRectF text_area(ring_centre.x() + ring + unit * 0.5, centre.y() - unit, area.width(), unit * 2.0);
    p.drawText(text_area, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("VORMEX"));
    p.setPen(QPen(QColor(235, 90, 20), unit * 0.12));
    p.drawLine(QPointF(text_area.left(), centre.y() + unit * 1.05),
               QPointF(text_area.left() + unit * 5.2, centre.y() + unit * 1.05));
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
    about_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    path_ = text_box(this, "Path_dbase", kPathDbase);
    comandi_ = text_box(this, "comandi", kComandi);
    logo_ = new LogoVormex(this);
    keep_enabled_look(this);
}

void LogoIntro::lay_out(int outer_width, int outer_height, int client_width)
{
    const LogoIntroLayout l = layout_logo_intro(outer_width, outer_height);
    setGeometry(0, twips_to_pixels(l.top), client_width, twips_to_pixels(l.height));
    QWidget* elements[4] = {about_, path_, comandi_, logo_};
    for (int i = 0; i < 4; ++i)
        elements[i]->move(twips_to_pixels(l.left[i]), elements[i]->y());
}
