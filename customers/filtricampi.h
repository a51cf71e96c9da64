#pragma once
// Small pure helpers of the customer window: what may be typed into the
// filtered fields, two text scans and the list-column widths in twips.

#include <QChar>
#include <QString>
#include <QtGlobal>

#include <optional>

enum class FiltroTasti {
    Nessuno,  // every key is typed
    Bloccato, // the code box: no key is typed
    Data,     // what a date of the regional forms in force or of the ISO form holds
    Password, // upper-case hexadecimal; a to z become capitals first
};

inline constexpr QChar kBackspace = QChar(8);

// The character a key gives to its field, or nothing when the key is refused.
// Backspace passes wherever a key passes; other control characters (Enter,
// the copy, cut and paste shortcuts) are refused by every filter.
std::optional<QChar> filtra_tasto(FiltroTasti filtro, QChar tasto);

// A change of a filtered field's text from prima to dopo (typing, paste or a
// drop): the inserted characters pass the filter one by one, the rest stays.
// pos is the cursor, moved with the text.
QString filtra_inserimento(FiltroTasti filtro, const QString& prima, const QString& dopo, int& pos);

// 1 + the position (from 1) of the first "-", 0 when there is none.
qint16 trova_minus(const QString& testo);
// The text when it holds no blank, else its characters up to and including
// the one after the first blank.
QString get_arguments(const QString& testo);

constexpr int kTwipsPerPixel = 15;
// A width in twips rounded to a whole number, halves to even.
qint32 arrotonda_larghezza(double twips);
// A stored width in twips as pixels on the screen (at least 1).
int larghezza_pixel(qint32 twips);
// The width to store for a column shown px pixels wide: the stored width
// while the column still shows it, else px in twips. Twips are finer than
// pixels, so a width the user did not touch keeps its stored value.
qint32 larghezza_da_salvare(qint32 stored, int px);
