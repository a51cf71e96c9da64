#pragma once
// The number lists of the setup dialogs: recipe, clock-event and valve
// numbers typed as text, separated by blanks.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>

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

// The ranges the dialogs accept: every recipe of the controller's recipe
// array, every clock event and valve the register map gives.
constexpr int kListaRicetteMax = 5;
constexpr int kListaOrologioMax = 30;
constexpr int kListaValvoleMax = 20;

// The last number a list takes for a controller (or a file) that has count
// records of its kind: the dialog's range, cut to the count.
int ultimo_numero(int range_last, int count);

// The recipe numbers of a list that a job takes, in list order, duplicates
// kept: within 1 to the source's count (at most kListaRicetteMax) and, when
// presente is given, held by the source. The other positive numbers are
// skipped, each named once in list order.
struct RicetteScelte {
    QList<int> prese;
    QList<int> saltate;
};
RicetteScelte ricette_scelte(QString text, int count, const std::function<bool(int)>& presente = {});
// The numbers as a list holds them: blanks between.
QString testo_numeri(const QList<int>& numbers);
// What a job says of the recipes it skipped (of the controller's or of the
// file's); empty when it skipped none.
QString avviso_ricette_saltate(const QList<int>& saltate, bool file);
// What the import says of recipes a file holds beyond the controller's
// recipe array (five): they have no recipe to go to; empty when none.
QString avviso_ricette_oltre(const QList<int>& oltre);

// Whether a typed character passes the key filter of the recipe and clock
// lists: digits, the blank and backspace.
bool tasto_lista_ammesso(QChar c, bool backspace);
