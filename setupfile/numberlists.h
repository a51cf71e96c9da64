#pragma once
// The number lists of the setup dialogs: recipe, clock-event and valve
// numbers typed as text, separated by blanks.

#include "link/datamap_arrays.h"
#include "link/registermap.h"

#include <QList>
#include <QString>
#include <QStringList>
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

// The ranges the dialogs accept: every recipe and valve of the controller's
// arrays, the last record included, and the clock events below the clock's
// registers.
constexpr int kListaRicetteMax = kRicetteLast + 1;
constexpr int kListaOrologioMax = kClockEventRoom;
constexpr int kListaValvoleMax = kValvoleLast + 1;

// The last number a list takes for a controller (or a file) that has count
// records of its kind: the dialog's range, cut to the count.
int ultimo_numero(int range_last, int count);

// The numbers of a list that a job takes, in list order, duplicates kept:
// within 1 to the source's count (at most range_last) and, when presente is
// given, held by the source. The other positive numbers are skipped, each
// named once in list order.
struct NumeriScelti {
    QList<int> prese;
    QList<int> saltate;
};
NumeriScelti numeri_scelti(QString text, int range_last, int count, const std::function<bool(int)>& presente = {});
using RicetteScelte = NumeriScelti;
// The same for the recipe lists (at most kListaRicetteMax).
RicetteScelte ricette_scelte(QString text, int count, const std::function<bool(int)>& presente = {});
// The numbers as a list holds them: blanks between.
QString testo_numeri(const QList<int>& numbers);
// How a job names the entries of a numbered array when it says which it
// skipped or took: the plural, the participles that agree with it, where the
// import's room for them ends (%1 the last number it takes), and "none".
struct NomiElementi {
    QString plurale;
    QString saltati;
    QString oltre;
    QString importati;
    QString nessuno;
};
inline const NomiElementi kNomiRicette{QStringLiteral("Ricette"), QStringLiteral("saltate"),
                                       QStringLiteral("oltre le %1 del controllore"),
                                       QStringLiteral("importate"), QStringLiteral("nessuna")};
inline const NomiElementi kNomiEventi{QStringLiteral("Eventi orologio"), QStringLiteral("saltati"),
                                      QStringLiteral("oltre i %1 importabili"), QStringLiteral("importati"),
                                      QStringLiteral("nessuno")};
inline const NomiElementi kNomiValvole{QStringLiteral("Valvole miscelatrici"), QStringLiteral("saltate"),
                                       QStringLiteral("oltre le %1 importabili"), QStringLiteral("importate"),
                                       QStringLiteral("nessuna")};
// What a job says of the entries it skipped because their source (the
// controller, or the file) does not hold them; empty when it skipped none.
QString avviso_saltati(const NomiElementi& nomi, const QList<int>& saltati, bool file);
QString avviso_ricette_saltate(const QList<int>& saltate, bool file);
// What the import says of entries a file holds past the last number it
// takes (ultimo): they have no slot to go to; empty when none.
QString avviso_oltre(const NomiElementi& nomi, const QList<int>& oltre, int ultimo);

// What a job says of the clock events of its list, as numeri_scelti split
// it: one line for the events past those below the clock's registers when
// its source reports count events (or, from a file, holds the numbers oltre
// past them), then one for the other listed numbers it skipped because the
// source does not hold them. Nothing when the list named no number.
QStringList avvisi_eventi(const NumeriScelti& scelti, int count, bool file, const QList<int>& oltre = {});

// Whether a typed character passes the key filter of the recipe and clock
// lists: digits, the blank and backspace.
bool tasto_lista_ammesso(QChar c, bool backspace);
