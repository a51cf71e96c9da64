/*
 * Decides which characters a filtered field accepts and converts column widths between twips and
 * pixels. filtra_inserimento() isolates what a change inserted and passes each character through
 * filtra_tasto(), so typing and pasting obey the same rule. The functions keep no state.
 */
#include "customers/filtricampi.h"

#include "customers/archivioclienti.h"

#include <cmath>

std::optional<QChar> filtra_tasto(FiltroTasti filtro, QChar tasto)
{
    if (filtro == FiltroTasti::Nessuno)
        return tasto;
    if (filtro == FiltroTasti::Bloccato)
        return std::nullopt;
    if (tasto == kBackspace)
        return tasto;
    const char16_t c = tasto.unicode();
    if (c >= u'0' && c <= u'9')
        return tasto;
    if (filtro == FiltroTasti::Data) {
        if (carattere_data(tasto))
            return tasto;
        return std::nullopt;
    }
    const char16_t maiuscola = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
    if (maiuscola >= u'A' && maiuscola <= u'F')
        return QChar(maiuscola);
    return std::nullopt;
}

QString filtra_inserimento(FiltroTasti filtro, const QString& prima, const QString& dopo, int& pos)
{
    qsizetype inizio = 0;
    while (inizio < prima.size() && inizio < dopo.size() && prima[inizio] == dopo[inizio])
        ++inizio;
    qsizetype coda = 0;
    // The suffix may not overlap the prefix: from "aa" to "aaa" the prefix takes 2 and the suffix
    // 0, leaving one inserted "a".
    while (coda < prima.size() - inizio && coda < dopo.size() - inizio &&
           prima[prima.size() - 1 - coda] == dopo[dopo.size() - 1 - coda])
        ++coda;
    const QString inserito = dopo.mid(inizio, dopo.size() - inizio - coda);
    QString passato;
    // A backspace passes as a key but is never text, so it is dropped here.
    for (const QChar c : inserito)
        if (const std::optional<QChar> f = filtra_tasto(filtro, c); f && *f != kBackspace)
            passato.append(*f);
    QString risultato = dopo.left(inizio) + passato + dopo.right(coda);
    // With the password filter, "12" changed to "1G2" with the cursor at 2 gives "12" again and
    // the cursor at 1.
    if (pos >= inizio + inserito.size())
        pos -= static_cast<int>(inserito.size() - passato.size());
    else if (pos > inizio)
        pos = static_cast<int>(inizio + std::min<qsizetype>(pos - inizio, passato.size()));
    pos = std::clamp(pos, 0, static_cast<int>(risultato.size()));
    return risultato;
}

qint16 trova_minus(const QString& testo)
{
    const qsizetype i = testo.indexOf(QLatin1Char('-'));
    // "AB-C" has its dash at index 2 and gives 4.
    return i < 0 ? qint16(0) : static_cast<qint16>(i + 2);
}

QString get_arguments(const QString& testo)
{
    const qsizetype i = testo.indexOf(QLatin1Char(' '));
    // "ab cde" gives "ab c".
    return i < 0 ? testo : testo.left(i + 2);
}

qint32 arrotonda_larghezza(double twips)
{
    return static_cast<qint32>(std::nearbyint(twips));
}

int larghezza_pixel(qint32 twips)
{
    return std::max(1, static_cast<int>(std::nearbyint(static_cast<double>(twips) / kTwipsPerPixel)));
}

qint32 larghezza_da_salvare(qint32 stored, int px)
{
    // 1000 twips show as 67 pixels, which would convert back to 1005; returning the stored value
    // stops widths drifting at each save.
    if (stored > 0 && larghezza_pixel(stored) == px)
        return stored;
    return arrotonda_larghezza(static_cast<double>(px) * kTwipsPerPixel);
}
