/*
 * Shows controller values in line edits and combo boxes. The raw numbers first become a field
 * description, built by functions that either take the value alone or compare it with the
 * controller's and the file's. The text or selection is then written from that description, and
 * the background is set last.
 */
#include "coreui/valuefields.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>

namespace {

void show_value(QLineEdit* box, const ValueField& field)
{
    box->setText(field.text);
    set_field_background(box, field.background);
}

void show_choice(QComboBox* list, const ChoiceField& field)
{
    // The index is cleared first because that also changes an editable list's text. A list that
    // cannot be typed into shows its placeholder only while no row is selected.
    if (field.no_data) {
        list->setCurrentIndex(-1);
        if (list->isEditable())
            list->setEditText(kNotData);
        else
            list->setPlaceholderText(kNotData);
    } else {
        // Drops the words a previous no-data call may have left, which would otherwise reappear
        // whenever no row is selected.
        list->setPlaceholderText(QString());
        list->setCurrentIndex(field.selected);
    }
    set_field_background(list, field.background);
}

} // namespace

void set_field_background(QWidget* field, FieldBackground background)
{
    // The application's palette for this kind of widget gives the normal colours; the field's own
    // may still carry a tint from an earlier call.
    const QPalette normal = QApplication::palette(field);
    QPalette palette = field->palette();
    // A closed list that cannot be typed into paints with the button colour.
    const bool list = qobject_cast<QComboBox*>(field) != nullptr;
    if (background == FieldBackground::Normal) {
        palette.setColor(QPalette::Base, normal.color(QPalette::Base));
        if (list)
            palette.setColor(QPalette::Button, normal.color(QPalette::Button));
    } else {
        const QColor colour = background == FieldBackground::NoData ? kNoDataColour : kDiffersColour;
        palette.setColor(QPalette::Base, colour);
        if (list)
            palette.setColor(QPalette::Button, colour);
    }
    field->setPalette(palette);
}

void mostra_valore(QLineEdit* box, double v, const QString& unit, float scale)
{
    show_value(box, value_field(v, unit, scale));
}

void mostra_valore_confronto(QLineEdit* box, double v, double controller, double file, const QString& unit,
                             float scale)
{
    show_value(box, compared_value_field(v, controller, file, unit, scale));
}

void mostra_scelta(QComboBox* list, qint16 v)
{
    // The current row count goes into the choice, so the list must be filled before this call.
    show_choice(list, choice_field(list->count(), v));
}

void mostra_scelta_confronto(QComboBox* list, qint16 v, qint16 controller, qint16 file)
{
    show_choice(list, compared_choice_field(list->count(), v, controller, file));
}
