/*
 * Looks values up by their position in a table and names by a search without regard to case. The
 * setup-file pair adds a decimal fallback for a number that has no row.
 */
#include "core/texttable.h"

#include <QRegularExpression>

QString get_enum_string(int n, const TextTable& table)
{
    if (n < 0 || n >= table.size())
        return kStringNotFound;
    return table.at(n);
}

int get_enum_index(const QString& name, const TextTable& table)
{
    const QString wanted = name.toUpper();
    for (qsizetype i = 0; i < table.size(); ++i) {
        if (table.at(i).toUpper() != wanted)
            continue;
        // The two truth words must still be found in the table; without such a row the answer is
        // kNoData.
        if (wanted == QLatin1String("TRUE"))
            return -1;
        if (wanted == QLatin1String("FALSE"))
            return 0;
        return static_cast<int>(i);
    }
    return kNoData;
}

QString enum_string_or_number(int n, const TextTable& table)
{
    if (n == kNoData)
        return kStringNotFound;
    if (n < 0 || n >= table.size())
        return QString::number(n);
    return table.at(n);
}

int enum_index_or_number(const QString& text, const TextTable& table)
{
    const int index = get_enum_index(text, table);
    if (index != kNoData)
        return index;
    // Five digits at most keep toInt() from overflowing; the range test then turns "40000" into
    // kNoData.
    static const QRegularExpression whole(QStringLiteral("^-?[0-9]{1,5}$"));
    const QString t = text.trimmed();
    if (!whole.match(t).hasMatch())
        return kNoData;
    const int n = t.toInt();
    return n >= -32768 && n <= 32767 ? n : kNoData;
}
