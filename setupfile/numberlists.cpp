#include "setupfile/numberlists.h"

#include "setupfile/setupbuffer.h"

#include <algorithm>

int scan_parm(QString& text, NumeriLista& numbers)
{
    if (text.isEmpty())
        return 0;
    text += QLatin1Char(' ');
    const QStringList tokens = text.split(QLatin1Char(' '));
    int count = 0;
    for (qsizetype i = 0; i + 1 < tokens.size() && count < kScanParmMax; ++i) {
        const std::optional<qint16> value = numero_setup(tokens.at(i));
        if (!value || *value <= 0)
            continue;
        numbers[static_cast<std::size_t>(count++)] = *value;
    }
    return count;
}

QList<int> numeri_in_lista(QString text, int last)
{
    NumeriLista numbers{};
    const int count = scan_parm(text, numbers);
    QList<int> out;
    for (int i = 0; i < count; ++i) {
        const int n = numbers[static_cast<std::size_t>(i)];
        if (n >= 1 && n <= last)
            out.append(n);
    }
    return out;
}

int ultimo_numero(int range_last, int count)
{
    return std::min(range_last, count);
}

bool tasto_lista_ammesso(QChar c, bool backspace)
{
    return backspace || c == QLatin1Char(' ') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}
