/*
 * Turns a RichiestaLista into the SELECT behind the customer list, with the searched text passed
 * as bound values and never written into the SQL. statement_lista() picks the columns, asks
 * clausola() for the filter and adds the order from kOrdini. Text filters compare through an SQL
 * function that piega() implements, so registra_confronto_testo() must have succeeded on the open
 * connection before such a statement runs; date filters and unfiltered lists do not need it.
 */
#include "customers/listaclienti.h"

#include "core/dateconversion.h"
#include "customers/archivioclienti.h"

#include <QSqlDriver>

#include <sqlite3.h>

namespace {

// RichiestaLista::ordine is an index into this table, so moving a row changes what a given number
// sorts by. Row 0 is also the fallback for an index out of range.
const OpzioneOrdine kOrdini[] = {
    {"ORD_Indice", "Indice", "codice"},
    {"ORD_data_creazione", "Data creazione", "DATA_Creazione"},
    {"ORD_cognome", "Cognome", "Cognome"},
    {"ORD_nome", "Nome", "Nome"},
    {"ORD_citta", "Citta", "Citta"},
    {"ORD_Cap", "CAP", "CAP"},
    {"ORD_QVserial", "Numero di serie scheda", "Qvserial"},
    {"ORD_Matricola", "Matricola", "Boiler_Sernum"},
    {"ORD_modello", "Modello", "Boiler_modello"},
    {"ORD_Potenza", "Potenza", "Boiler_potenza"},
    {"ORD_Versione", "Versione", "Boiler_versione"},
    {"ORD_IP", "Indirizzo IP", "QVIP"},
};

// Entry i belongs to RichiestaLista::filtri[i]. A second column, where given, is searched as an
// alternative to the first; the last member marks columns compared as dates.
const FiltroLista kFiltri[kNumeroFiltri] = {
    {"Vista_Nome", "Nome", "Nome", nullptr, false},
    {"Vista_Cognome", "Cognome", "Cognome", nullptr, false},
    {"Vista_Citta", "Citta", "Citta", nullptr, false},
    {"Vista_QVIP", "IP Address", "QVIP", nullptr, false},
    {"Vista_Passwd_RORW", "RO && RW", "Passwd_RO", "Passwd_RW", false},
    {"Vista_Passwd_UROURW", "URO && URW", "Passwd_URO", "Passwd_URW", false},
    {"Vista_FW_VER_MB_VER", "FW_VER && MB_VER", "FW_VER", nullptr, false},
    {"Vista_DATA_Creazione", "DATA_Creazione", "DATA_Creazione", nullptr, true},
    {"Vista_DATA_LastConn", "DATA ultima conn.", "DATA_LastConn", nullptr, true},
    {"Vista_Matricola", "Matricola", "Boiler_Sernum", nullptr, false},
};

const char* const kFunzionePiega = "quarvel_piega";

QString confronto(const FiltroLista& f, const char* colonna)
{
    const QString c = QLatin1String(colonna);
    if (f.data)
        return c + QStringLiteral(" = ?");
    // Both sides are folded, so "rossi" finds "ROSSI". It is an equality on the whole value:
    // "ross" does not find "Rossi".
    return QStringLiteral("%1(%2) = %1(?)").arg(QLatin1String(kFunzionePiega), c);
}

// The filter clause of the first checked box, empty when none is checked.
QString clausola(const RichiestaLista& r, QVariantList& valori, QString& errore)
{
    // The first checked box in table order decides and returns; further checked boxes have no
    // effect.
    for (int i = 0; i < kNumeroFiltri; ++i) {
        if (!r.filtri[static_cast<std::size_t>(i)])
            continue;
        const FiltroLista& f = kFiltri[i];
        QVariant valore = r.ricerca;
        if (f.data) {
            // The typed date is rewritten in the database's text form, since the comparison is
            // made on text. An unreadable date sets errore; the empty clause returned with it
            // looks the same as no filter, so the caller has to test for the error.
            const std::optional<QDateTime> d = data_digitata(r.ricerca);
            if (!d) {
                errore = QStringLiteral("Data non valida: ") + r.ricerca;
                return QString();
            }
            valore = db_date_text(*d);
        }
        QString sql = QStringLiteral(" WHERE ") + confronto(f, f.colonna);
        valori.append(valore);
        if (f.colonna_o) {
            sql += QStringLiteral(" OR ") + confronto(f, f.colonna_o);
            // The OR adds a second placeholder, and placeholders are bound by position, so the
            // same value goes in twice.
            valori.append(valore);
        }
        return sql;
    }
    return QString();
}

void piega(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // Null stays Null, and a comparison with Null is not true in SQL, so rows without a value are
    // left out of a text filter.
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // sqlite3_value_text() comes first because it may convert the value to UTF-8, and
    // sqlite3_value_bytes() then gives the length of that converted text.
    const auto* testo = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QByteArray piegato = QString::fromUtf8(testo, sqlite3_value_bytes(argv[0])).toCaseFolded().toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, as piegato is destroyed when this function
    // returns.
    sqlite3_result_text(ctx, piegato.constData(), static_cast<int>(piegato.size()), SQLITE_TRANSIENT);
}

} // namespace

const QStringList& colonne_standard()
{
    static const QStringList c =
        QStringLiteral("codice Qvserial Nome Cognome Citta QVIP Passwd_RO Passwd_RW "
                       "Passwd_URO Passwd_URW FW_VER MB_VER DATA_Creazione DATA_LastConn "
                       "DATA_Replica_WR DATA_Replica_RD DATA_Collaudo")
            .split(QLatin1Char(' '));
    return c;
}

const QStringList& colonne_produzione()
{
    static const QStringList c =
        QStringLiteral("codice DATA_Creazione Nome Cognome Citta CAP Boiler_Sernum "
                       "Boiler_modello Boiler_potenza Boiler_versione Boiler_allestimento "
                       "QVIP FW_VER Qvserial Passwd_RO Passwd_RW Passwd_URO Passwd_URW MB_VER")
            .split(QLatin1Char(' '));
    return c;
}

std::span<const OpzioneOrdine> opzioni_ordine()
{
    return kOrdini;
}
std::span<const FiltroLista> filtri_lista()
{
    return kFiltri;
}

StatementLista statement_lista(const RichiestaLista& r)
{
    StatementLista s;
    const QStringList& colonne = r.modo_R ? colonne_produzione() : colonne_standard();
    const QString dove = clausola(r, s.valori, s.errore);
    // On an invalid search sql stays empty, so the statement must be checked before it is run.
    if (!s.valido()) {
        s.valori.clear();
        return s;
    }
    const int ordine = r.ordine >= 0 && r.ordine < static_cast<int>(std::size(kOrdini)) ? r.ordine : 0;
    // The row identity is added last, so the indexes of the listed columns are the same with and
    // without it.
    const QString riga = r.con_riga ? QStringLiteral(", rowid AS ") + QLatin1String(kColonnaRiga) : QString();
    // With the Nome filter checked and ordine 2, the text ends in "FROM customer WHERE
    // quarvel_piega(Nome) = quarvel_piega(?) ORDER BY Cognome".
    s.sql = QStringLiteral("SELECT %1%2 FROM customer%3 ORDER BY %4")
                .arg(colonne.join(QStringLiteral(", ")), riga, dove, QLatin1String(kOrdini[ordine].colonna));
    return s;
}

bool registra_confronto_testo(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        return false;
    const QVariant handle = db.driver()->handle();
    // The type name is checked before the cast below, since the handle of another database driver
    // is not a sqlite3 pointer.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* sqlite = *static_cast<sqlite3* const*>(handle.data());
    // SQLite keeps functions per connection, so each newly opened one needs its own registration.
    // The deterministic flag holds because piega() depends on its argument alone.
    return sqlite && sqlite3_create_function(sqlite, kFunzionePiega, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                             nullptr, piega, nullptr, nullptr) == SQLITE_OK;
}
