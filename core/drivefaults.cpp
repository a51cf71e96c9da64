#include "core/drivefaults.h"

#include "core/vocabulary.h"

namespace {

// The number at the start of a row: leading blanks skipped, the decimal digits
// up to the first other character; 0 when the row starts with no digit.
qint64 row_code(const QString& row)
{
    qsizetype i = 0;
    while (i < row.size() && row.at(i) == QLatin1Char(' '))
        ++i;
    qint64 value = 0;
    for (; i < row.size() && row.at(i).isDigit() && row.at(i).unicode() < 128; ++i) {
        if (value < 1000000)
            value = value * 10 + (row.at(i).unicode() - '0');
    }
    return value;
}

const QString* find_row(qint16 code, const TextTable& list)
{
    for (const QString& row : list) {
        if (row_code(row) == code)
            return &row;
    }
    return nullptr;
}

} // namespace

QString testo_codice(qint16 code, const TextTable& list)
{
    if (const QString* row = find_row(code, list))
        return *row;
    return QStringLiteral("(CODE:") + QString::number(code) + QLatin1Char(')') + kStringNotFound;
}

QString delta_fault_text(qint16 code)
{
    if (const QString* row = find_row(code, fault_DELTA))
        return *row;
    return kStringNotFound;
}
