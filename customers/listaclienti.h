#pragma once
// The statement of the customer list: the column set, the filter of the
// first checked filter box with the search text bound, and the sort column.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <span>

// The two column sets; column 0 is always the customer code.
const QStringList& colonne_standard();   // 17 columns
const QStringList& colonne_produzione(); // 19 columns, with "-R"

struct OpzioneOrdine {
    const char* controllo;
    const char* didascalia;
    const char* colonna;
};
// The order options in their order; the first one is selected at design.
std::span<const OpzioneOrdine> opzioni_ordine();

struct FiltroLista {
    const char* controllo;
    const char* didascalia;
    const char* colonna;
    const char* colonna_o; // tested too, joined by OR; nullptr when none
    bool data;             // compares the stored date, not text
};
// The filter boxes in the order they are tested.
std::span<const FiltroLista> filtri_lista();
constexpr int kNumeroFiltri = 10;

// The name of the row identity when the list carries it as its last column.
inline constexpr const char* kColonnaRiga = "riga_cliente";

struct RichiestaLista {
    bool modo_R = false;
    bool con_riga = false; // the row identity follows the listed columns
    int ordine = 0;                           // index into opzioni_ordine()
    std::array<bool, kNumeroFiltri> filtri{}; // checked boxes, by filtri_lista() index
    QString ricerca;                          // the search text as typed
};

struct StatementLista {
    QString sql;
    QVariantList valori;
    QString errore; // not empty: no statement (a date filter with a text that is no date)
    bool valido() const { return errore.isEmpty(); }
};

StatementLista statement_lista(const RichiestaLista& richiesta);

// Registers on the connection the case-folding function that the text
// filters compare with; false when the connection is no SQLite one.
bool registra_confronto_testo(const QSqlDatabase& db);
