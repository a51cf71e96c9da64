/*
 * Turns raw controller values into the text, selection and background of a field. The plain
 * functions decide whether there is data; the compared ones start from that result and change only
 * the background, so a field without data keeps its own. The shared flag file_setup_caricato
 * switches the comparison on.
 */
#include "core/valuedisplay.h"

#include "core/texttable.h"
#include "core/vocabulary.h"

#include <QLocale>

#include <cmath>

bool file_setup_caricato = false;

namespace {

QString number_text(double value, int digits)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(value, 'g', digits);
    return text.replace(QLatin1Char('e'), QLatin1Char('E'));
}

// The text without the blanks at its ends (other white space stays).
QString trim_blanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

// A file value of no data (a part the last import did not read) is nothing
// to differ from.
bool differs(double controller, double file)
{
    return file_setup_caricato && file != kNoData && controller != file;
}

} // namespace

QString single_to_text(float value)
{
    return number_text(value, 7);
}

QString double_to_text(double value)
{
    return number_text(value, 15);
}

// Packs the separate code ranges into consecutive rows: 0 to 16, 17 to 20, 21 to 26, then 27 and
// 28. For example, -10102 gives 17 + 2 = 19. The value -32000 lies just outside the third range
// and gives -1.
int reserved_error_row(qint16 value)
{
    if (value <= -9700 && value >= -9716)
        return -9700 - value;
    if (value <= -10100 && value >= -10103)
        return 17 + (-10100 - value);
    if (value <= -32001 && value >= -32006)
        return 21 + (-32001 - value);
    if (value == -9717)
        return 27;
    if (value == -9902)
        return 28;
    return -1;
}

QString valore_o_errore(qint16 v, const QString& unit, float scale)
{
    const int row = reserved_error_row(v);
    // Error codes are looked up before scaling, since scaling would turn them into plausible
    // readings.
    if (row >= 0)
        return get_enum_string(row, STR_input_conversion);
    return single_to_text(static_cast<float>(v) * scale) + QLatin1Char(' ') + unit;
}

ValueField value_field(double v, const QString& unit, float scale)
{
    if (v == kNoData)
        return {kNotData, FieldBackground::NoData};
    return {single_to_text(static_cast<float>(v) * scale) + unit, FieldBackground::Normal};
}

// The text comes from v, but the background depends on controller and file alone.
ValueField compared_value_field(double v, double controller, double file, const QString& unit, float scale)
{
    ValueField field = value_field(v, unit, scale);
    if (field.background == FieldBackground::Normal && differs(controller, file))
        field.background = FieldBackground::Differs;
    return field;
}

ChoiceField choice_field(int entries, qint16 v)
{
    // A value below -1 is no entry of any list: shown as no data.
    if (v >= entries || v == kNoData || v < -1)
        return {true, -1, FieldBackground::NoData};
    // -1 passes as data with no entry selected; with 4 entries, 0 to 3 select one.
    return {false, v, FieldBackground::Normal};
}

ChoiceField compared_choice_field(int entries, qint16 v, qint16 controller, qint16 file)
{
    ChoiceField field = choice_field(entries, v);
    if (!field.no_data && differs(controller, file))
        field.background = FieldBackground::Differs;
    return field;
}

QString centra_testo(const QString& text, const QString& fill, qint16 width)
{
    const QString trimmed = trim_blanks(text);
    // The width is measured as the trimmed text plus one blank on each side, while the text is
    // output as given: " AB " in width 10 counts as 4 and gets 3 fill characters per side.
    qsizetype length = trimmed.size();
    if (length > 0)
        length += 2;
    if (length > width)
        return trimmed;
    const auto pad = static_cast<qsizetype>(std::nearbyint((width - length) / 2.0));
    // An empty fill must be replaced, or the loop below would never advance. A longer fill is
    // added in whole pieces, so a side can exceed pad.
    const QString piece = fill.isEmpty() ? QStringLiteral(" ") : fill;
    QString side;
    for (qsizetype counter = 0; counter < pad; counter += piece.size())
        side += piece;
    return side + text + side;
}
