// The boiler window's layout editor: F9 and F10 on the layout picture, the
// drag of an element, the property panel and its Apply, the picture choice.

#include "synoptic/boilerwindow.h"

#include "core/services.h"
#include "link/linkports.h"
#include "synoptic/boilerparts.h"
#include "synoptic/elementlook.h"
#include "synoptic/picturedialog.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <tuple>

namespace {

constexpr int kRowPitch = 330;
constexpr int kRowHeight = 285;
constexpr int kCaptionLeft = 120;
constexpr int kFieldLeft = 1500;
constexpr int kFieldWidth = 1800;


int list_index(const QWidget* list)
{
    const auto* c = qobject_cast<const QComboBox*>(list);
    return c ? c->currentIndex() : -1;
}

QString place_word(ElementProp prop)
{
    switch (prop) {
    case ElementProp::Top:
        return QStringLiteral("Top");
    case ElementProp::Left:
        return QStringLiteral("Left");
    case ElementProp::Width:
        return QStringLiteral("Width");
    default:
        return QStringLiteral("Height");
    }
}

QString field_text(const QWidget* field)
{
    const auto* e = qobject_cast<const QLineEdit*>(field);
    return e ? e->text() : QString();
}

} // namespace

// The property panel: a caption Label1(n) and a field on each row, then Apply.
void Boiler::build_property_panel(QWidget* property)
{
    struct Row {
        int caption;
        const char* text;
        const char* field;
        bool list;
    };
    const Row rows[] = {{0, "Top:", "PR_top", false},          {2, "Left:", "PR_left", false},
                        {3, "Witdth:", "PR_width", false},     {4, "Height:", "PR_height", false},
                        {5, "Forecolor:", "PR_forecolor", false}, {6, "Backcolor:", "PR_backcolor", false},
                        {7, "Name:", "PR_name", false},        {8, "Apparence:", "PR_apparence", true},
                        {9, "Backstyle:", "PR_backstyle", true}, {10, "Visible:", "PR_visible", true}};
    int top = 300;
    for (const Row& r : rows) {
        QLabel* caption = boiler_parts::label(property, QLatin1String(r.text),
                                              {kCaptionLeft, top, kFieldLeft - kCaptionLeft - 60, kRowHeight});
        caption->setObjectName(QStringLiteral("Label1_%1").arg(r.caption));
        QWidget* field = r.list ? static_cast<QWidget*>(new QComboBox(property)) : new QLineEdit(property);
        set_twips_geometry(add(QLatin1String(r.field), field, true), {kFieldLeft, top, kFieldWidth, kRowHeight});
        top += kRowPitch;
    }
    if (auto* name = qobject_cast<QLineEdit*>(control(QStringLiteral("PR_name"))))
        name->setReadOnly(true);
    auto* apply = new QPushButton(QStringLiteral("Apply"), property);
    set_twips_geometry(add(QStringLiteral("BT_Apply"), apply, true), {kFieldLeft, top + 60, kFieldWidth, 360});
    connect(apply, &QPushButton::clicked, this, &Boiler::BT_Apply_Click);
    // Why the last Apply left a place or size as it was.
    const int word_width = kFieldLeft + kFieldWidth - kCaptionLeft;
    QLabel* refused = boiler_parts::label(property, QString(), {kCaptionLeft, top + 480, word_width, 600});
    refused->setWordWrap(true);
    refused->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    refused->setStyleSheet(QStringLiteral("color: #C00000;"));
    add(QStringLiteral("PR_refused"), refused, true);
}

// The layout picture's elements take their designed properties, and their
// mouse events and the picture's keys come here.
void Boiler::mark_layout_elements()
{
    const auto mark = [this](QWidget* w, ElementKind kind, const QString& name, int index) {
        if (!w)
            return;
        make_layout_element(w, kind, name, index);
        w->setMouseTracking(true);
        w->installEventFilter(this);
    };
    for (const LayoutKey& k : layout_label_keys())
        mark(control(QLatin1String(k.element)), ElementKind::Label, QLatin1String(k.element), 0);
    for (const LayoutKey& k : layout_box_keys())
        mark(control(QLatin1String(k.element)), ElementKind::Box, QLatin1String(k.element), 0);
    for (int j = 0; j < kLayoutUserElements; ++j) {
        mark(control(QStringLiteral("Label_user"), j), ElementKind::Label, QStringLiteral("Label_user"), j);
        mark(control(QStringLiteral("TEXT_user"), j), ElementKind::Box, QStringLiteral("TEXT_user"), j);
    }
    BoilerPicture* panel = layout_picture();
    panel->setFocusPolicy(Qt::StrongFocus);
    panel->installEventFilter(this);
    auto* edit = boiler_parts::label(panel, QStringLiteral("Edit mode"), {0, 30, 1200, 240});
    edit->setStyleSheet(QStringLiteral("color: #FF0000; font-weight: bold;"));
    add(QStringLiteral("Label_USER_editscreen"), edit, true)->hide();
}

void Boiler::Schema_caldaia_std_KeyDown(int key)
{
    if (key == Qt::Key_F9) {
        modo_edit_ = true;
        place_edit_label();
        control(QStringLiteral("Label_USER_editscreen"))->show();
        redraw_editscreen();
    } else if (key == Qt::Key_F10) {
        end_edit_mode();
        save_Schema_caldaia_std();
    }
}

// The label follows the picture's width: F9 and every change of the picture's size place it.
void Boiler::place_edit_label()
{
    QWidget* label = control(QStringLiteral("Label_USER_editscreen"));
    if (!label)
        return;
    label->move(std::max(0, layout_picture()->width() - label->width() - 4), 2);
    label->raise();
}

void Boiler::end_edit_mode()
{
    modo_edit_ = false;
    control(QStringLiteral("Label_USER_editscreen"))->hide();
    redraw_editscreen();
}

void Boiler::redraw_editscreen()
{
    if (outer()->isMinimized())
        return;
    QWidget* property = control(QStringLiteral("frame_Property"));
    property->setHidden(!modo_edit_);
    property->raise();
    const int modo = modo_edit_ ? 13 : 5;
    for (QWidget* element : layout_elements())
        setobj_prop(element, element_tag(element), modo, 0);
}

void Boiler::element_mouse_down(QWidget* element, const QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    drag_attivo_ = modo_edit_;
    elemento_sel_ = element;
    tell_refused({});
    if (modo_edit_)
        element->raise(); // dragged, it stands above the elements it crosses
    plot_property(element);
    drag_x_ = e->position().x() * kTwipsPerPixel;
    drag_y_ = e->position().y() * kTwipsPerPixel;
}

void Boiler::element_mouse_move(QWidget* element, const QMouseEvent* e)
{
    if (!drag_attivo_ || !elemento_sel_) {
        set_status_panel(8, element_name(element));
        return;
    }
    const ElementProps p = element_props(elemento_sel_);
    set_element_prop(elemento_sel_, ElementProp::Top, p.top + e->position().y() * kTwipsPerPixel - drag_y_);
    set_element_prop(elemento_sel_, ElementProp::Left, p.left + e->position().x() * kTwipsPerPixel - drag_x_);
    keep_inside(elemento_sel_);
    const ElementProps now = element_props(elemento_sel_);
    QString name = element_name(elemento_sel_);
    if (is_user_element(elemento_sel_))
        name += QStringLiteral("(%1)").arg(element_index(elemento_sel_));
    set_status_panel(8, name + QStringLiteral(": x=") + plain_number(now.left) + QStringLiteral("  y=") +
                            plain_number(now.top));
}

// An element outside the picture could never be pressed again: a drag or a
// typed place stops at the picture's edges.
void Boiler::keep_inside(QWidget* element)
{
    const QSizeF area = layout_area();
    const ElementProps p = element_props(element);
    const ElementProps q = inside_picture(p, area.width(), area.height());
    for (const auto& [prop, now, inside] : {std::tuple{ElementProp::Width, p.width, q.width},
                                            std::tuple{ElementProp::Height, p.height, q.height},
                                            std::tuple{ElementProp::Left, p.left, q.left},
                                            std::tuple{ElementProp::Top, p.top, q.top}})
        if (inside != now)
            set_element_prop(element, prop, inside);
}

void Boiler::element_mouse_up()
{
    drag_attivo_ = false;
    if (elemento_sel_)
        plot_property(elemento_sel_);
}

bool Boiler::element_event(QWidget* element, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        element_mouse_down(element, static_cast<QMouseEvent*>(event));
        if (modo_edit_)
            layout_picture()->setFocus();
        return modo_edit_;
    case QEvent::MouseMove:
        element_mouse_move(element, static_cast<QMouseEvent*>(event));
        return modo_edit_;
    case QEvent::MouseButtonRelease:
        element_mouse_up();
        return modo_edit_;
    case QEvent::MouseButtonDblClick:
        return true; // a double click on an element is not one on the picture
    default:
        return false;
    }
}

void Boiler::tell_refused(const QStringList& refused)
{
    if (auto* word = qobject_cast<QLabel*>(control(QStringLiteral("PR_refused"))))
        word->setText(refused.isEmpty() ? QString()
                                        : QStringLiteral("Not applied: ") + refused.join(QStringLiteral("; ")));
}

// The picture's size in twips: the area an element must stay in.
QSizeF Boiler::layout_area() const
{
    const QWidget* area = layout_picture();
    return {static_cast<qreal>(area->width()) * kTwipsPerPixel, static_cast<qreal>(area->height()) * kTwipsPerPixel};
}

void Boiler::BT_Apply_Click()
{
    QWidget* s = elemento_sel_;
    if (!s)
        return;
    const auto text = [this](const char* name) { return field_text(control(QLatin1String(name))); };
    // A place or size that is no number, too small to press, or outside the
    // picture is refused and named; the element keeps its value and the next
    // step goes on.
    const QSizeF area = layout_area();
    QStringList refused;
    const std::pair<const char*, ElementProp> places[] = {{"PR_top", ElementProp::Top},
                                                          {"PR_left", ElementProp::Left},
                                                          {"PR_width", ElementProp::Width},
                                                          {"PR_height", ElementProp::Height}};
    for (const auto& [field, prop] : places) {
        const std::optional<double> value = typed_number(text(field));
        const std::optional<QString> why =
            placement_refusal(element_props(s), prop, value, area.width(), area.height());
        if (why) {
            const QString typed = text(field).trimmed();
            refused << QStringLiteral("%1 \"%2\" %3").arg(place_word(prop), typed, *why);
            continue;
        }
        set_element_prop(s, prop, *value);
    }
    keep_inside(s);
    // A colour that is not a number, judged whole, leaves the colour as it was.
    const std::tuple<const char*, const char*, ElementProp> colours[] = {
        {"PR_forecolor", "Forecolor", ElementProp::ForeColor}, {"PR_backcolor", "Backcolor", ElementProp::BackColor}};
    for (const auto& [field, word, prop] : colours) {
        if (const std::optional<qint32> colour = colour_value(text(field)))
            set_element_prop(s, prop, *colour);
        else
            refused << QStringLiteral("%1 \"%2\" not a number").arg(QLatin1String(word), text(field).trimmed());
    }
    tell_refused(refused);
    const char* kind_list = element_kind(s) == ElementKind::Label ? "PR_backstyle" : "PR_apparence";
    const int kind_field = list_index(control(QLatin1String(kind_list)));
    if (kind_field >= 0)
        set_element_prop(s, ElementProp::Kind, kind_field);
    const QString str = get_export_prop(s, list_index(control(QStringLiteral("PR_visible"))));
    setobj_prop(s, str, 11, 0);
    layout_edited(s);
}

// After a change of picture every element stands inside the picture, and
// after a load every element the file placed, its element string with it, so
// it can be pressed again and F10 keeps it there. Not as an edit, the save
// that follows the link's end leaves the file as it is.
int Boiler::bring_elements_inside(const std::vector<QWidget*>& elements, bool as_edit)
{
    const QSizeF area = layout_area();
    int moved = 0;
    for (QWidget* element : elements) {
        const ElementProps p = element_props(element);
        const bool live_outside = inside_picture(p, area.width(), area.height()) != p;
        // The element string: what F10 and the save bring the element back to.
        ParsedElement stored;
        const bool has_string = scan_element_string(element_tag(element), element_kind(element), stored).ok();
        const ElementProps at{stored.left, stored.top, stored.width, stored.height};
        const ElementProps inside = inside_picture(at, area.width(), area.height());
        const bool string_outside = has_string && inside != at;
        if (!live_outside && !string_outside)
            continue;
        ++moved;
        keep_inside(element);
        if (string_outside) {
            QStringList fields = element_tag(element).split(QLatin1Char(';'));
            fields[0] = whole_text(inside.left);
            fields[1] = whole_text(inside.top);
            fields[2] = whole_text(inside.width);
            fields[3] = whole_text(inside.height);
            set_element_tag(element, fields.join(QLatin1Char(';')));
        }
        if (as_edit)
            layout_edited(element);
        else
            note_changed_element(element);
    }
    return moved;
}

void Boiler::Schema_caldaia_std_DblClick(int panel)
{
    if (!modo_edit_) {
        notifier().message(QStringLiteral("press F9 for edit mode"));
        return;
    }
    const QString chosen = picture_dialog().open_file(this, schematic_path(),
                                                      QStringLiteral("Immagini (*.bmp;*.ico;*.jpg)|*.bmp;*.ico;*.jpg"));
    if (chosen.isEmpty())
        return;
    const QString name = picture_name_of(chosen);
    if (!fits_layout_file(name)) {
        notifier().message(QStringLiteral("Picture not loaded: the name %1 has characters that the layout file "
                                          "(Windows-1252 text) cannot hold: give the picture a name in Western "
                                          "European characters")
                               .arg(name));
        return;
    }
    QString error;
    // A picture that does not load leaves the panel's picture and name as they were.
    if (!load_panel_picture(panel, name, &error)) {
        notifier().message(QStringLiteral("Picture not loaded: ") + error);
        return;
    }
    panel_picture_[static_cast<size_t>(panel)] = name;
    picture_edited_ = true;
    layout_dirty_ = true;
    redraw_form();
    if (const int moved = bring_elements_inside(layout_elements(), true))
        notifier().message(QStringLiteral("%1 elements were outside the new picture and were moved inside it.")
                               .arg(moved));
}
