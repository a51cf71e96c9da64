#include "coreui/textfit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace {

// The text as shown: "&&" is one "&", a single "&" marks the access key.
QString shown_text(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out += text.at(i);
    }
    return out;
}

int widest_line(const QFontMetrics& fm, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

bool measured(const QWidget* control, const QWidget* window)
{
    return control->isVisibleTo(window) || control == window;
}

void check_label(const QLabel* label, QList<TestoTagliato>& cuts)
{
    // A wrapping label breaks its lines to its width instead of cutting them.
    if (label->text().isEmpty() || label->wordWrap())
        return;
    const int needed = label->sizeHint().width();
    if (needed > label->width())
        cuts.append({label->objectName(), label->text(), needed, label->width()});
}

void check_button(const QAbstractButton* button, QList<TestoTagliato>& cuts)
{
    if (button->text().isEmpty())
        return;
    int needed = 0;
    if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button)) {
        // Indicator, spacing and text: the size hint has no minimum of its own.
        needed = button->sizeHint().width();
    } else {
        // Text, the style's margin and frame; the style's minimum button
        // width is no part of the text's need.
        const QStyle* style = button->style();
        needed = widest_line(button->fontMetrics(), shown_text(button->text())) +
                 style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        if (!button->icon().isNull())
            needed += button->iconSize().width() + 4;
    }
    if (needed > button->width())
        cuts.append({button->objectName(), button->text(), needed, button->width()});
}

void check_combo(const QComboBox* combo, QList<TestoTagliato>& cuts)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                        QStyle::SC_ComboBoxEditField, combo);
    // The row's text sits inside the field with a pixel (a line edit's two)
    // to spare on each side.
    const int available = field.width() - (combo->isEditable() ? 4 : 2);
    const QFontMetrics fm = combo->fontMetrics();
    for (int i = 0; i < combo->count(); ++i) {
        const QString row = combo->itemText(i);
        const int needed = fm.horizontalAdvance(row);
        if (needed > available)
            cuts.append({combo->objectName(), row, needed, available});
    }
}

// Where a label's text stands, in its parent's coordinates: as wide as the
// text (within the label), placed by the label's alignment.
QRect text_place(const QLabel* label)
{
    const QRect box = label->geometry();
    const int width = std::min(label->sizeHint().width(), box.width());
    const int height = std::min(label->fontMetrics().height(), box.height());
    const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    int left = box.left();
    if (align & Qt::AlignRight)
        left = box.right() + 1 - width;
    else if (align & Qt::AlignHCenter)
        left = box.left() + (box.width() - width) / 2;
    int top = box.top() + (box.height() - height) / 2;
    if (align & Qt::AlignTop)
        top = box.top();
    else if (align & Qt::AlignBottom)
        top = box.bottom() + 1 - height;
    return {left, top, width, height};
}

// Where a control covers or crowds a label's text: a labelled text, its own
// place for any other control.
QRect occupied(const QWidget* control)
{
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text().isEmpty() ? QRect() : text_place(label);
    return control->geometry();
}

// A label's text must stand clear of the controls beside it: no other control
// of its parent may lie over it, and a text on the same line keeps at least a
// blank's width away, so that two captions never read as one.
void check_overlap(const QLabel* label, const QWidget* window, QList<TestoTagliato>& cuts)
{
    if (label->text().isEmpty() || label->wordWrap() || label->parentWidget() == nullptr)
        return;
    const QRect text = text_place(label);
    const int blank = label->fontMetrics().horizontalAdvance(QLatin1Char(' '));
    for (const QObject* object : label->parentWidget()->children()) {
        const auto* other = qobject_cast<const QWidget*>(object);
        // The parent's own parts (a status bar's grip) are no control of the design.
        if (other == nullptr || other == label || other->isWindow() || !measured(other, window) ||
            other->objectName().isEmpty() || other->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const QRect taken = occupied(other);
        // A caption lying wholly on another control is placed there: a
        // message over an empty grid or picture, or one waiting under a panel
        // that hides to show it.
        if (taken.isEmpty() || (!qobject_cast<const QLabel*>(other) && other->geometry().contains(label->geometry())))
            continue;
        const bool crowded = qobject_cast<const QLabel*>(other) != nullptr
                                 ? text.adjusted(-blank, 0, blank, 0).intersects(taken)
                                 : text.intersects(taken);
        // Two captions run together are told once, by the first on the line.
        const bool second_caption = qobject_cast<const QLabel*>(other) != nullptr &&
                                    (taken.left() < text.left() ||
                                     (taken.left() == text.left() && other->objectName() < label->objectName()));
        if (!crowded || second_caption)
            continue;
        cuts.append({label->objectName() + QStringLiteral(" beside ") + other->objectName(), label->text(),
                     text.width(), std::max(0, taken.left() - text.left())});
    }
}

} // namespace

QList<TestoTagliato> testi_tagliati(const QWidget* window)
{
    QList<TestoTagliato> cuts;
    if (window == nullptr)
        return cuts;
    for (const QWidget* control : window->findChildren<QWidget*>()) {
        if (!measured(control, window) || control->window() != window->window())
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(control)) {
            check_label(label, cuts);
            check_overlap(label, window, cuts);
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
            check_button(button, cuts);
        } else if (const auto* combo = qobject_cast<const QComboBox*>(control)) {
            check_combo(combo, cuts);
        }
    }
    return cuts;
}
