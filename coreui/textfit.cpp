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

} // namespace

QList<TestoTagliato> testi_tagliati(const QWidget* window)
{
    QList<TestoTagliato> cuts;
    if (window == nullptr)
        return cuts;
    for (const QWidget* control : window->findChildren<QWidget*>()) {
        if (!measured(control, window) || control->window() != window->window())
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(control))
            check_label(label, cuts);
        else if (const auto* button = qobject_cast<const QAbstractButton*>(control))
            check_button(button, cuts);
        else if (const auto* combo = qobject_cast<const QComboBox*>(control))
            check_combo(combo, cuts);
    }
    return cuts;
}
