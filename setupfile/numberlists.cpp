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

RicetteScelte ricette_scelte(QString text, int count, const std::function<bool(int)>& presente)
{
    NumeriLista numbers{};
    const int n_numbers = scan_parm(text, numbers);
    const int last = ultimo_numero(kListaRicetteMax, count);
    RicetteScelte out;
    for (int i = 0; i < n_numbers; ++i) {
        const int n = numbers[static_cast<std::size_t>(i)];
        if (n <= last && (!presente || presente(n)))
            out.prese.append(n);
        else if (!out.saltate.contains(n))
            out.saltate.append(n);
    }
    return out;
}

QString avviso_ricette_saltate(const QList<int>& saltate, bool file)
{
    if (saltate.isEmpty())
        return QString();
    QStringList numbers;
    for (int n : saltate)
        numbers << QString::number(n);
    return (file ? QStringLiteral("Ricette non presenti nel file, saltate: ")
                 : QStringLiteral("Ricette non presenti nel controllore, saltate: ")) +
           numbers.join(QLatin1Char(' '));
}

int ultimo_numero(int range_last, int count)
{
    return std::min(range_last, count);
}

bool tasto_lista_ammesso(QChar c, bool backspace)
{
    return backspace || c == QLatin1Char(' ') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}
