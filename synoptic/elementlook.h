#pragma once
// A layout element's own properties, kept on the control itself: its kind,
// name and index, and its place, size, raw colours, kind field and alignment
// as numbers of their own (twips and 32-bit colour values), so what the
// layout file gives is what it gets back, not a value recomputed from pixels.

#include "synoptic/elementstring.h"

#include <QColor>
#include <QMetaType>
#include <QString>

#include <optional>

class QWidget;

Q_DECLARE_METATYPE(ElementProps)

// Marks w as a layout element and stores its designed properties: its place
// and size now, and the designed colours, kind field and alignment of its kind.
void make_layout_element(QWidget* w, ElementKind kind, const QString& name, int index);

ElementKind element_kind(const QWidget* w);
// The control name of the element's array ("USR_Label_pompa1", "Label_user").
QString element_name(const QWidget* w);
int element_index(const QWidget* w);
bool is_user_element(const QWidget* w);
ElementProps element_props(const QWidget* w);
// The element string last stored on the element (its Tag); empty until then.
QString element_tag(const QWidget* w);
void set_element_tag(QWidget* w, const QString& str);

// The properties in the order they are set; each can refuse a value.
enum class ElementProp { Left, Top, Width, Height, ForeColor, BackColor, Kind, Alignment };
// Why the element refuses value for prop; nothing when it takes it.
std::optional<QString> refusal(ElementKind kind, ElementProp prop, double value);
// The smallest width or height at which an element can still be pressed, twips.
constexpr double kSmallestElement = 120;
// Why a typed place or size (Left, Top, Width, Height) is refused for an
// element that now has the properties p, in a picture of the given size
// (twips): no number, a size below the smallest an element can be pressed
// at, or a place or size that would put the element outside the picture.
// A value equal to the element's own is never refused.
std::optional<QString> placement_refusal(const ElementProps& p, ElementProp prop, std::optional<double> value,
                                         double area_width, double area_height);
// The place and size that bring an element inside a picture of the given
// size (twips), as little moved and resized as can be: no smaller than an
// element can be pressed at, no larger than the picture.
ElementProps inside_picture(const ElementProps& p, double area_width, double area_height);
// Sets one property on the element (place and look follow); false when refused.
bool set_element_prop(QWidget* w, ElementProp prop, double value);

// The live view painted the element's background: its back colour becomes
// that colour's value, so the panel and the next save see what is shown.
void note_back_colour(QWidget* w, const QColor& colour);

// The colour a raw value shows: red, green and blue from its low bytes, or
// the matching role of the palette for a system colour (top bit set).
QColor shown_colour(qint32 value);
