#include "core/texttable.h"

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
        if (wanted == QLatin1String("TRUE"))
            return -1;
        if (wanted == QLatin1String("FALSE"))
            return 0;
        return static_cast<int>(i);
    }
    return kNoData;
}
