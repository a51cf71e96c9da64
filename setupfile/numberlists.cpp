/*
 * Turns typed number lists into numbers and words the notices about entries left out. scan_parm
 * does the parsing; the selecting functions filter its result by range and by what the source
 * holds, and the notice functions give an empty string when there is nothing to say.
 */
#include "setupfile/numberlists.h"

#include "setupfile/setupbuffer.h"

#include <algorithm>
#include <utility>

int scan_parm(QString& text, NumeriLista& numbers)
{
    if (text.isEmpty())
        return 0;
    // With the added blank the last token is empty, so the loop can stop before it: "3 5" becomes
    // "3", "5" and "".
    text += QLatin1Char(' ');
    const QStringList tokens = text.split(QLatin1Char(' '));
    int count = 0;
    for (qsizetype i = 0; i + 1 < tokens.size() && count < kScanParmMax; ++i) {
        const std::optional<qint16> value = numero_setup(tokens.at(i));
        // A skipped entry takes no place, so the stored numbers stay contiguous from index 0.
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

NumeriScelti numeri_scelti(QString text, int range_last, int count, const std::function<bool(int)>& presente)
{
    NumeriLista numbers{};
    const int n_numbers = scan_parm(text, numbers);
    const int last = ultimo_numero(range_last, count);
    NumeriScelti out;
    for (int i = 0; i < n_numbers; ++i) {
        const int n = numbers[static_cast<std::size_t>(i)];
        // Only the upper bound is tested, as scan_parm stores nothing below 1. With 5 records and
        // no presente, "2 9 2 9" gives prese 2, 2 and saltate 9.
        if (n <= last && (!presente || presente(n)))
            out.prese.append(n);
        else if (!out.saltate.contains(n))
            out.saltate.append(n);
    }
    return out;
}

RicetteScelte ricette_scelte(QString text, int count, const std::function<bool(int)>& presente)
{
    return numeri_scelti(std::move(text), kListaRicetteMax, count, presente);
}

QString testo_numeri(const QList<int>& numbers)
{
    QStringList list;
    for (int n : numbers)
        list << QString::number(n);
    return list.join(QLatin1Char(' '));
}

QString avviso_saltati(const NomiElementi& nomi, const QList<int>& saltati, bool file)
{
    if (saltati.isEmpty())
        return QString();
    return nomi.plurale +
           (file ? QStringLiteral(" non presenti nel file, ") : QStringLiteral(" non presenti nel controllore, ")) +
           nomi.saltati + QStringLiteral(": ") + testo_numeri(saltati);
}

QString avviso_ricette_saltate(const QList<int>& saltate, bool file)
{
    return avviso_saltati(kNomiRicette, saltate, file);
}

QString avviso_oltre(const NomiElementi& nomi, const QList<int>& oltre, int ultimo)
{
    if (oltre.isEmpty())
        return QString();
    return nomi.plurale + QLatin1Char(' ') + nomi.oltre.arg(ultimo) + QStringLiteral(", ") + nomi.saltati +
           QStringLiteral(": ") + testo_numeri(oltre);
}

QStringList avvisi_eventi(const NumeriScelti& scelti, int count, bool file, const QList<int>& oltre)
{
    if (scelti.prese.isEmpty() && scelti.saltate.isEmpty() && oltre.isEmpty())
        return {};
    QList<int> esclusi = clock_events_past_room(count);
    // The numbers found in the file join those derived from the count, without repeats; sorting
    // then merges both into one rising list.
    for (int n : oltre)
        if (n > kClockEventRoom && !esclusi.contains(n))
            esclusi.append(n);
    std::ranges::sort(esclusi);
    // Numbers already named as past the room are left out here, so none appears in both notices.
    QList<int> assenti;
    for (int n : scelti.saltate)
        if (!esclusi.contains(n))
            assenti.append(n);
    QStringList out{clock_events_left_out(esclusi), avviso_saltati(kNomiEventi, assenti, file)};
    out.removeAll(QString());
    return out;
}

int ultimo_numero(int range_last, int count)
{
    // A count of 0 gives 0, so every listed number is skipped.
    return std::min(range_last, count);
}

bool tasto_lista_ammesso(QChar c, bool backspace)
{
    return backspace || c == QLatin1Char(' ') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}
