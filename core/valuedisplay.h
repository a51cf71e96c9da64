#pragma once
// How raw controller values are shown: scaled with their unit, "Not data"
// when nothing was read, the texts of the reserved error values, and the
// background a field takes. The widgets apply these (coreui/valuefields.h).

#include <QString>
#include <QtGlobal>

// True while an imported setup file is loaded; set by the setup import.
extern bool file_setup_caricato;

inline const QString kNotData = QStringLiteral("Not data");

// A number as the system writes it: the shortest form of at most 7 (single
// precision) or 15 (double) significant digits, the decimal separator of the
// current locale and no group separator.
QString single_to_text(float value);
QString double_to_text(double value);

// The row of STR_input_conversion of a reserved error value, -1 for any other value.
int reserved_error_row(qint16 value);

// v × scale and the unit after a blank, or the text of a reserved error value.
QString valore_o_errore(qint16 v, const QString& unit, float scale);

enum class FieldBackground { Normal, NoData, Differs };

// What a text field shows.
struct ValueField {
    QString text;
    FieldBackground background = FieldBackground::Normal;
};

// v × scale immediately followed by the unit, or "Not data" for -32000.
ValueField value_field(double v, const QString& unit, float scale);
// The same, on the differs background when the controller's and the imported
// setup's values differ while a setup file is loaded.
ValueField compared_value_field(double v, double controller, double file, const QString& unit, float scale);

// What an option list shows: "Not data", or the entry to select (-1 none).
struct ChoiceField {
    bool no_data = false;
    int selected = -1;
    FieldBackground background = FieldBackground::Normal;
};

ChoiceField choice_field(int entries, qint16 v);
ChoiceField compared_choice_field(int entries, qint16 v, qint16 controller, qint16 file);

// text centred in width with fill on both sides (the printed setup's lines).
QString centra_testo(const QString& text, const QString& fill, qint16 width);
