/*
 * Keeps a layout element's numbers as dynamic properties on its widget and turns them into
 * geometry, palette, frame and alignment. make_layout_element comes first, because it stores the
 * kind; without it element_kind answers Other, and set_element_prop and note_back_colour leave the
 * widget alone. A change passes refusal, goes into a copy of the stored properties, is stored back
 * and then shown by show_props. placement_refusal and inside_picture compute on numbers alone and
 * touch no widget.
 */
#include "synoptic/elementlook.h"

#include "datawindow/twips.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Qt creates a dynamic property on the first setProperty, so a plain QLabel or QLineEdit can carry
// these without a subclass.
const char* const kProps = "element_props";
const char* const kKind = "element_kind";
const char* const kName = "element_name";
const char* const kIndex = "element_index";
const char* const kTag = "Tag";

// Designed looks: labels in button text on the button face, transparent and
// left-aligned; boxes in window text on the window colour, 3D and centred.
constexpr qint32 kSystem = static_cast<qint32>(0x80000000u);
constexpr qint32 kButtonText = kSystem | 0x12;
constexpr qint32 kButtonFace = kSystem | 0x0F;
constexpr qint32 kWindowText = kSystem | 0x08;
constexpr qint32 kWindow = kSystem | 0x05;

// A place beyond this many twips either way is refused.
constexpr double kFarthest = 1.0e9;

// Takes the low byte of a system colour. Several indices share a role, so the mapping can't be run
// backwards; an index without a case falls back to Window.
QPalette::ColorRole system_role(int index)
{
    switch (index) {
    case 0x02: case 0x0D: return QPalette::Highlight;
    case 0x05: return QPalette::Base;
    case 0x06: case 0x15: return QPalette::Shadow;
    case 0x07: return QPalette::WindowText;
    case 0x08: case 0x13: return QPalette::Text;
    case 0x09: case 0x0E: return QPalette::HighlightedText;
    case 0x0C: case 0x10: return QPalette::Dark;
    case 0x0F: return QPalette::Button;
    case 0x11: return QPalette::PlaceholderText;
    case 0x12: return QPalette::ButtonText;
    case 0x14: return QPalette::Light;
    case 0x16: return QPalette::Midlight;
    case 0x17: return QPalette::ToolTipText;
    case 0x18: return QPalette::ToolTipBase;
    case 0x00: case 0x03: case 0x0A: case 0x0B: return QPalette::Mid;
    default: return QPalette::Window;
    }
}

// Packs red into the lowest byte: (255, 128, 0) gives 0x0080FF, or 33023. Alpha is dropped and the
// top byte stays zero, so the result never reads as a system colour.
qint32 colour_value_of(const QColor& c)
{
    return static_cast<qint32>(static_cast<quint32>(c.red()) | (static_cast<quint32>(c.green()) << 8) |
                               (static_cast<quint32>(c.blue()) << 16));
}

int whole(double v)
{
    return static_cast<int>(std::lround(v));
}

Qt::Alignment horizontal(qint16 alignment)
{
    switch (alignment) {
    case 1: return Qt::AlignRight;
    case 2: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

// Shows the stored properties on the control.
void show_props(QWidget* w, ElementKind kind, const ElementProps& p)
{
    // Rounding happens on the way to the widget; the stored doubles keep their fractions.
    set_twips_geometry(w, {whole(p.left), whole(p.top), whole(p.width), whole(p.height)});
    QPalette pal = w->palette();
    const QColor fore = shown_colour(p.forecolor);
    const QColor back = shown_colour(p.backcolor);
    // Labels draw with WindowText and Window, line edits with Text and Base, so setting both pairs
    // serves either kind.
    pal.setColor(QPalette::WindowText, fore);
    pal.setColor(QPalette::Text, fore);
    pal.setColor(QPalette::Window, back);
    pal.setColor(QPalette::Base, back);
    w->setPalette(pal);
    if (kind == ElementKind::Label) {
        // With a kind field other than 1 the label fills no background; the back colour stays
        // stored and appears once the field becomes 1.
        w->setAutoFillBackground(p.kind_field == 1);
        // setAlignment replaces both axes at once, so the vertical flags are masked out of the old
        // value and carried over.
        if (auto* l = qobject_cast<QLabel*>(w))
            l->setAlignment((l->alignment() & Qt::AlignVertical_Mask) | horizontal(p.alignment));
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setFrame(p.kind_field == 1);
        e->setAlignment((e->alignment() & Qt::AlignVertical_Mask) | horizontal(p.alignment));
    }
}

} // namespace

QColor shown_colour(qint32 value)
{
    const auto v = static_cast<quint32>(value);
    // The top bit marks a system colour: 0x80000005 looks up index 5, the palette's Base. The role
    // is resolved at call time, so the same value can give another colour after a palette change.
    if (v & 0x80000000u)
        return QApplication::palette().color(system_role(static_cast<int>(v & 0xFF)));
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

void make_layout_element(QWidget* w, ElementKind kind, const QString& name, int index)
{
    // The place is read back from the widget, so its geometry must be set before this call. The
    // designed colours and alignment are recorded here but not shown, and a second call overwrites
    // properties changed since the first.
    const TwipsRect r = twips_geometry(w);
    ElementProps p;
    p.left = r.left;
    p.top = r.top;
    p.width = r.width;
    p.height = r.height;
    if (kind == ElementKind::Label) {
        p.forecolor = kButtonText;
        p.backcolor = kButtonFace;
        p.kind_field = 0;
        p.alignment = 0;
    } else {
        p.forecolor = kWindowText;
        p.backcolor = kWindow;
        p.kind_field = 1;
        p.alignment = 2;
    }
    w->setProperty(kKind, static_cast<int>(kind));
    w->setProperty(kName, name);
    w->setProperty(kIndex, index);
    w->setProperty(kProps, QVariant::fromValue(p));
}

ElementKind element_kind(const QWidget* w)
{
    if (!w)
        return ElementKind::Other;
    const QVariant v = w->property(kKind);
    // An unmarked widget gives an invalid QVariant, whose toInt would be 0 and pass for whichever
    // kind has that value.
    return v.isValid() ? static_cast<ElementKind>(v.toInt()) : ElementKind::Other;
}

QString element_name(const QWidget* w)
{
    return w ? w->property(kName).toString() : QString();
}

int element_index(const QWidget* w)
{
    // An unmarked widget also answers 0, so the index alone doesn't prove that w is an element.
    return w ? w->property(kIndex).toInt() : 0;
}

bool is_user_element(const QWidget* w)
{
    const QString name = element_name(w);
    return name == QLatin1String("Label_user") || name == QLatin1String("TEXT_user");
}

ElementProps element_props(const QWidget* w)
{
    return w ? w->property(kProps).value<ElementProps>() : ElementProps{};
}

QString element_tag(const QWidget* w)
{
    return w ? w->property(kTag).toString() : QString();
}

void set_element_tag(QWidget* w, const QString& str)
{
    w->setProperty(kTag, str);
}

std::optional<QString> refusal(ElementKind kind, ElementProp prop, double value)
{
    if (kind == ElementKind::Other)
        return QStringLiteral("not a layout element");
    // NaN has to be caught here, since it compares false with the place and size bounds below and
    // would pass them.
    if (!std::isfinite(value))
        return QStringLiteral("invalid property value");
    switch (prop) {
    case ElementProp::Left:
    case ElementProp::Top:
        if (std::fabs(value) > kFarthest)
            return QStringLiteral("invalid property value");
        break;
    case ElementProp::Width:
    case ElementProp::Height:
        if (value < 0 || value > kFarthest)
            return QStringLiteral("invalid property value");
        break;
    case ElementProp::ForeColor:
    case ElementProp::BackColor:
        break;
    case ElementProp::Kind:
        // Fractions such as 0.5 are refused too, so the integer cast in set_element_prop loses
        // nothing.
        if (value != 0 && value != 1)
            return QStringLiteral("invalid property value");
        break;
    case ElementProp::Alignment:
        if (value != 0 && value != 1 && value != 2)
            return QStringLiteral("invalid property value");
        break;
    }
    return std::nullopt;
}

bool set_element_prop(QWidget* w, ElementProp prop, double value)
{
    const ElementKind kind = element_kind(w);
    // A null or unmarked w has kind Other and is refused here, before anything is stored. An
    // engaged optional means refusal.
    if (refusal(kind, prop, value))
        return false;
    ElementProps p = element_props(w);
    switch (prop) {
    case ElementProp::Left: p.left = value; break;
    case ElementProp::Top: p.top = value; break;
    case ElementProp::Width: p.width = value; break;
    case ElementProp::Height: p.height = value; break;
    case ElementProp::ForeColor: p.forecolor = static_cast<qint32>(value); break;
    case ElementProp::BackColor: p.backcolor = static_cast<qint32>(value); break;
    case ElementProp::Kind: p.kind_field = static_cast<qint32>(value); break;
    case ElementProp::Alignment: p.alignment = static_cast<qint16>(value); break;
    }
    w->setProperty(kProps, QVariant::fromValue(p));
    show_props(w, kind, p);
    return true;
}

// Checks one axis. With left 1000, width 500 and an area 2000 wide, a new left of 1500 ends at
// exactly 2000 and is taken, while 1600 ends at 2100 and is refused; a new width of 1100 also ends
// at 2100 and is refused.
std::optional<QString> placement_refusal(const ElementProps& p, ElementProp prop, std::optional<double> value,
                                         double area_width, double area_height)
{
    if (!value)
        return QStringLiteral("not a number");
    const double v = *value;
    double now = 0;
    double start = 0; // where the element begins along the value's axis
    double extent = 0;
    double area = 0;
    switch (prop) {
    case ElementProp::Left:
        now = p.left, extent = p.width, area = area_width;
        break;
    case ElementProp::Top:
        now = p.top, extent = p.height, area = area_height;
        break;
    case ElementProp::Width:
        now = p.width, start = p.left, area = area_width;
        break;
    case ElementProp::Height:
        now = p.height, start = p.top, area = area_height;
        break;
    // Colours, kind and alignment can't move an element, so they are not judged here.
    default:
        return std::nullopt;
    }
    // This comes before the limits, so an element already outside the picture or too small can
    // keep its value.
    if (v == now)
        return std::nullopt;
    const bool size = prop == ElementProp::Width || prop == ElementProp::Height;
    if (size && v < kSmallestElement)
        return QStringLiteral("below %1, too small to be pressed").arg(kSmallestElement);
    if (!size && v < 0)
        return QStringLiteral("outside the picture");
    if ((size ? start + v : v + extent) > area)
        return QStringLiteral("beyond the picture (%1 x %2)").arg(area_width).arg(area_height);
    return std::nullopt;
}

ElementProps inside_picture(const ElementProps& p, double area_width, double area_height)
{
    ElementProps q = p;
    // Size is settled before place, because the furthest left depends on the final width. In an
    // area 2000 wide, left 1900 and width 50 become width 120 and left 1880. The outer min wins in
    // a picture narrower than the smallest element.
    q.width = std::min(std::max(p.width, kSmallestElement), area_width);
    q.height = std::min(std::max(p.height, kSmallestElement), area_height);
    q.left = std::clamp(p.left, 0.0, std::max(0.0, area_width - q.width));
    q.top = std::clamp(p.top, 0.0, std::max(0.0, area_height - q.height));
    return q;
}

void note_back_colour(QWidget* w, const QColor& colour)
{
    if (element_kind(w) == ElementKind::Other)
        return;
    ElementProps p = element_props(w);
    // Only the stored number changes; show_props isn't called. A system colour held until now is
    // replaced by a plain red, green and blue value.
    p.backcolor = colour_value_of(colour);
    w->setProperty(kProps, QVariant::fromValue(p));
}
