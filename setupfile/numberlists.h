#pragma once
// The number lists of the setup dialogs: recipe, clock-event and valve
// numbers typed as text, separated by blanks.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>

constexpr int kScanParmMax = 51;
using NumeriLista = std::array<qint16, kScanParmMax>;

// Parses the list: one blank is appended to text (the caller's copy too), the
// text is split at every single blank and every token but the last is read
// as the number at its start, rounded to a whole number, halves to the even
// neighbour. Values not above 0, values beyond 32767 and entries past the
// 51st are skipped. Returns the count stored from index 0; an empty text
// gives 0 and is left as it is.
int scan_parm(QString& text, NumeriLista& numbers);

// The numbers of the list within 1..last, in list order, duplicates kept.
QList<int> numeri_in_lista(QString text, int last);

// The ranges the dialogs accept.
constexpr int kListaRicetteMax = 4;
constexpr int kListaOrologioMax = 30;
constexpr int kListaValvoleMax = 20;

// The last number a list takes for a controller (or a file) that has count
// records of its kind: the dialog's range, cut to the count.
int ultimo_numero(int range_last, int count);

// Whether a typed character passes the key filter of the recipe and clock
// lists: digits, the blank and backspace.
bool tasto_lista_ammesso(QChar c, bool backspace);
