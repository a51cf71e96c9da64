#include "customers/replica.h"

#include "core/dateconversion.h"
#include "core/inifile.h"
#include "core/localdb.h"
#include "core/programlog.h"
#include "core/programsettings.h"
#include "core/services.h"
#include "core/textfile.h"
#include "customers/archivioclienti.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

QString cfg_Mysql_IP_server;
QString cfg_Mysql_User;
QString cfg_Mysql_Passwd;
QString cfg_Mysql_Databasename;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kFileCfg = QStringLiteral("replica_mysql.cfg");
const QString kSezione = QStringLiteral("My_SQL_Server");
const QString kNessunFile = QStringLiteral("Error: Replica setup file not found replica_mysql.cfg");
const QString kSaltato = QStringLiteral("Qvserial void: Skipped!");
const QString kMai = QStringLiteral("1970-01-01 00:00:00");
constexpr int kSerialeMinimo = 6; // a serial of 5 characters or fewer counts as missing
constexpr int kMassimoCodice = 32767;

// Errors of the run's own checks, numbered as the platform numbers them.
const ErroreServer kNull{94, QStringLiteral("Invalid use of Null"), {}};
const ErroreServer kNonNumero{13, QStringLiteral("Type mismatch"), {}};
const ErroreServer kNessunaRiga{3021, QStringLiteral("No current record."), {}};
const ErroreServer kOverflow{6, QStringLiteral("Overflow"), {}};
const ErroreServer kColonnaAssente{
    3265, QStringLiteral("colonne assenti nella tabella customer del server"), {}};
const ErroreServer kColonnaInadatta{
    13, QStringLiteral("colonne della tabella customer del server che non possono tenere i valori"), {}};
const ErroreServer kConfermaMancata{3034, QStringLiteral("COMMIT non riuscito"), {}};
const ErroreServer kAvvisi{1265, QStringLiteral("il server non ha preso il valore come inviato"), {}};

bool seriale_presente(const QString& serial)
{
    return serial.size() >= kSerialeMinimo;
}

QDateTime data_mai_utc()
{
    return QDateTime(QDate(1970, 1, 1), QTime(0, 0));
}

QString ora_utc()
{
    return db_date_text(clock_service().utc_now());
}

// n placeholders joined by ", ".
QString segnaposti(qsizetype n)
{
    QStringList s;
    s.fill(QStringLiteral("?"), n);
    return s.join(QStringLiteral(", "));
}

// A text value, never Null: a Null or empty field gives the empty text.
QString testo(const QVariant& v)
{
    const QString t = nz_testo(v);
    return t.isNull() ? QStringLiteral("") : t;
}

ErroreServer errore_locale(const LocalDb::Result& r)
{
    return {r.error_number.toInt(), r.error_text, {}};
}

// The first server value that its local column cannot hold, named with its
// column; empty when every one fits.
QString oltre_colonne_locali(const QSqlRecord& s)
{
    for (const CampoCliente& campo : campi_cliente()) {
        const QString eccesso = oltre_colonna(campo, nz_testo(s.value(QLatin1String(campo.colonna))));
        if (!eccesso.isEmpty())
            return eccesso;
    }
    return QString();
}

// The program's own columns, from codice to last, that hold Null in a row,
// each found by its name wherever it stands. A column of the table's own is
// never judged, and one the table lacks holds nothing to judge.
QStringList colonne_null(const QSqlRecord& r, const QString& ultima)
{
    QStringList nulle;
    for (const QString& colonna : customer_columns()) {
        const int i = r.indexOf(colonna);
        if (i >= 0 && r.isNull(i))
            nulle.append(r.fieldName(i));
        if (colonna == ultima)
            break;
    }
    return nulle;
}

// An error of the server about one statement (its numbers lie below those of
// the client library, which tell a connection that failed).
bool rifiuto_del_server(const ErroreServer& e)
{
    constexpr int kPrimoErroreClient = 2000;
    return e.numero > 0 && e.numero < kPrimoErroreClient;
}

// The client lost the connection while waiting for the server's answer: the
// statement may have been carried out all the same.
bool risposta_persa(const ErroreServer& e)
{
    constexpr int kServerGoneError = 2006;
    constexpr int kServerLost = 2013;
    constexpr int kServerLostExtended = 2055;
    return e.numero == kServerGoneError || e.numero == kServerLost || e.numero == kServerLostExtended;
}

// A serial as the local table compares it in the read pass's lookup: letters
// A to Z in either case alike, every other character as it is.
QString chiave_locale(const QString& serial)
{
    QString k = serial;
    for (QChar& c : k)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return k;
}

// The column the write pass reads the row identity of each local customer into.
const QString kRigaLocale = QStringLiteral("riga_replica");

class Replica {
public:
    explicit Replica(VistaReplica& vista) : vista_(vista) {}
    void esegui(bool write, bool read);

private:
    void riga(const QString& testo) { vista_.accoda(testo + kCrLf); }
    // A customer a pass leaves out (named, and why), for the list that ends the run.
    void lasciato(const QString& linea) { lasciati_.append(linea); }
    void non_replicato(const QSqlRecord& r, const QString& motivo);
    bool fallisce(const ErroreServer& e);
    bool controlla_colonne(const QStringList& colonne);
    bool leggi_server(QList<QSqlRecord>& righe);
    bool scrivi_server();
    enum class Invio { Inviato, Rifiutato, Fallito };
    Invio invia_cliente(const QSqlRecord& l, const QString& serial);
    bool leggi_locale();
    bool leggi_clienti_server(const QList<QSqlRecord>& server);
    bool indicizza_locale();
    bool aggiorna_locale(const QSqlRecord& s, const QList<qint64>& righe);
    bool inserisci_locale(const QSqlRecord& s);
    bool rinumera();
    void elenca_lasciati();

    VistaReplica& vista_;
    ConnessioneServer conn_;
    int passo_ = 0;
    QString sql_ = kFileCfg;
    QString cliente_; // the customer of the statement under way, named in its error
    // The local customers the write pass could not send, by row identity:
    // the read pass of the same run leaves them as they are.
    QHash<qint64, QSqlRecord> non_inviati_;
    // What the write pass sent, by serial: a server row of that serial that
    // holds anything else is never read back over a local customer.
    QHash<QString, QList<QVariantList>> inviati_;
    // The local rows by serial as the read pass's lookup compares it.
    QHash<QString, QList<qint64>> locali_;
    qint64 prossimo_codice_ = 1; // the code the read pass gives the next customer it adds
    QStringList lasciati_;       // the customers skipped or refused, in the order met
};

// The customer a refused statement was about: its serial and its name.
QString nome_cliente(const QSqlRecord& r)
{
    return QStringLiteral("Qvserial ") + nz_testo(r.value(QStringLiteral("Qvserial"))) + QStringLiteral(" (") +
           (nz_testo(r.value(QStringLiteral("Nome"))) + QLatin1Char(' ') + nz_testo(r.value(QStringLiteral("Cognome"))))
               .trimmed() +
           QLatin1Char(')');
}

// A customer named with its code, serial and name.
QString cliente_con_codice(const QSqlRecord& r)
{
    const QVariant codice = r.value(QStringLiteral("codice"));
    return (codice.isNull() ? QStringLiteral("Null") : nz_testo(codice)) + QLatin1Char(' ') + nome_cliente(r);
}

// A customer a pass cannot copy, a local one the server refuses or a server
// one the local table cannot take: named with its code, serial and name and
// why, in the report and the log; the pass goes on with the next one.
void Replica::non_replicato(const QSqlRecord& r, const QString& motivo)
{
    const QString cliente = cliente_con_codice(r) + QStringLiteral(": ") + motivo;
    const QString linea = QStringLiteral("NON REPLICATO: ") + cliente;
    riga(linea);
    lasciato(cliente);
    write_log_program(linea);
}

bool Replica::fallisce(const ErroreServer& errore)
{
    ErroreServer e = errore;
    if (!cliente_.isEmpty())
        e.testo = cliente_ + QStringLiteral(": ") + e.testo;
    riga(QString());
    riga(QStringLiteral("ERRORE: ") + e.testo + QStringLiteral(" numero:") + QString::number(e.numero));
    RapportoErrore r = rapporto_procedura(QStringLiteral("replica_local_server"), passo_, sql_, e, true);
    constexpr int kPrimoPassoLocale = 5;
    if (passo_ >= kPrimoPassoLocale) {
        r.log = r.log.mid(0, 1);
        r.messaggi.clear();
    }
    dai_rapporto(r);
    return false;
}

void Replica::esegui(bool write, bool read)
{
    vista_.mostra(QStringLiteral("replica_mysql.cfg read ok....") + kCrLf);
    if (const std::optional<AperturaFallita> f = conn_.apri(parametri_replica())) {
        passo_ = f->passo;
        fallisce(f->errore);
    } else {
        riga(QStringLiteral("Login server OK....."));
        (void)((!write || scrivi_server()) && (!read || leggi_locale()) && rinumera());
    }
    conn_.chiudi();
    elenca_lasciati();
    vista_.imposta_stato(StatoReport::Ended);
}

// The few customers left out, together at the end, where the user looks
// when the run is over.
void Replica::elenca_lasciati()
{
    if (lasciati_.isEmpty())
        return;
    riga(QString());
    riga(QStringLiteral("Clienti saltati o rifiutati: ") + QString::number(lasciati_.size()));
    for (const QString& l : std::as_const(lasciati_))
        riga(l);
}

// Every row of the server table, read before anything is written: the
// program's columns that the table has, wherever they stand, their dates as
// the server's text. A column of the table's own is not read.
bool Replica::leggi_server(QList<QSqlRecord>& righe)
{
    const QString tabella = QStringLiteral("customer");
    QString colonne;
    if (const std::optional<ErroreServer> e = conn_.colonne_testo(tabella, colonne, customer_columns()))
        return fallisce(*e);
    QSqlQuery q;
    if (const std::optional<ErroreServer> e =
            conn_.esegui(q, QStringLiteral("SELECT ") + colonne + QStringLiteral(" FROM ") + tabella))
        return fallisce(*e);
    while (q.next())
        righe.append(q.record());
    return true;
}

// The program's columns the read pass takes from the server; the dates of
// the last connection and of the replica are the program's own and are
// never read.
QStringList colonne_lette()
{
    QStringList lette = customer_columns();
    for (const char* propria : {"DATA_LastConn", "DATA_Replica_WR", "DATA_Replica_RD"})
        lette.removeAll(QLatin1String(propria));
    return lette;
}

// Before a pass touches a row: every column it takes or writes is on the
// server and can hold what the program keeps in it. A column that is not, or
// cannot, would blank, cut or convert that value on every customer: the run
// stops, naming each such column.
bool Replica::controlla_colonne(const QStringList& colonne)
{
    QList<ColonnaServer> server;
    if (const std::optional<ErroreServer> e = conn_.colonne_tabella(QStringLiteral("customer"), server))
        return fallisce(*e);
    const EsameColonne esame = esamina_colonne(server, colonne);
    if (esame.mancanti.isEmpty() && esame.inadatte.isEmpty())
        return true;
    QStringList parti;
    if (!esame.mancanti.isEmpty())
        parti.append(kColonnaAssente.testo + QStringLiteral(": ") + esame.mancanti.join(QStringLiteral(", ")));
    if (!esame.inadatte.isEmpty())
        parti.append(kColonnaInadatta.testo + QStringLiteral(": ") + esame.inadatte.join(QStringLiteral(", ")));
    return fallisce({esame.mancanti.isEmpty() ? kColonnaInadatta.numero : kColonnaAssente.numero,
                     parti.join(QStringLiteral("; ")),
                     {}});
}

bool Replica::scrivi_server()
{
    riga(QStringLiteral("Update server from local DB....."));
    passo_ = 5;
    const LocalDb::Result locali =
        LocalDb::query(QStringLiteral("SELECT *, rowid AS ") + kRigaLocale + QStringLiteral(" FROM customer ORDER BY rowid"));
    if (!locali)
        return fallisce(errore_locale(locali));
    passo_ = 6;
    if (!locali.rows.isEmpty()) {
        passo_ = 10;
        QList<QSqlRecord> righe_server;
        if (!controlla_colonne(customer_columns()) || !leggi_server(righe_server))
            return false;
        // The serials the server held when the pass began, compared exactly.
        QSet<QString> server;
        for (const QSqlRecord& s : std::as_const(righe_server))
            server.insert(nz_testo(s.value(QStringLiteral("Qvserial"))));
        passo_ = 11;
        for (const QSqlRecord& l : locali.rows) {
            const QStringList nulle = colonne_null(l, QStringLiteral("Nota"));
            const QString nulle_testo = kNull.testo + QStringLiteral(": ") + nulle.join(QStringLiteral(", "));
            const qint64 riga_locale = l.value(kRigaLocale).toLongLong();
            if (l.isNull(QStringLiteral("Qvserial"))) {
                non_replicato(l, nulle_testo);
                non_inviati_.insert(riga_locale, l);
                continue;
            }
            const QString serial = l.value(QStringLiteral("Qvserial")).toString();
            if (server.contains(serial)) {
                passo_ = 12;
                riga(QStringLiteral("NON REPLICATO: ") + serial + QStringLiteral(" Codice già presente"));
                continue;
            }
            passo_ = 13;
            if (!seriale_presente(serial)) {
                riga(kSaltato);
                lasciato(cliente_con_codice(l) + QStringLiteral(": ") + kSaltato);
                continue;
            }
            if (!nulle.isEmpty()) {
                non_replicato(l, nulle_testo);
                non_inviati_.insert(riga_locale, l);
                continue;
            }
            const Invio invio = invia_cliente(l, serial);
            if (invio == Invio::Fallito)
                return false;
            if (invio == Invio::Rifiutato)
                non_inviati_.insert(riga_locale, l);
        }
    }
    riga(QStringLiteral("Update server from local DONE!"));
    riga(QString());
    return true;
}

// One local customer added to the server. A row the server refuses is named
// and left (the pass goes on); a connection that fails ends the run.
Replica::Invio Replica::invia_cliente(const QSqlRecord& l, const QString& serial)
{
    QVariantList valori;
    for (const QString& colonna : customer_columns()) {
        const QVariant v = l.value(colonna);
        if (colonna == QLatin1String("codice"))
            valori.append(v);
        else if (colonna == QLatin1String("DATA_Creazione") || colonna == QLatin1String("DATA_Collaudo"))
            valori.append(data_sql(v, false, data_mai_utc()));
        else if (colonna == QLatin1String("DATA_Replica_WR"))
            valori.append(ora_utc());
        else if (colonna.startsWith(QLatin1String("DATA_")))
            valori.append(kMai);
        else
            valori.append(testo(v));
    }
    // The columns are named: a server table with columns of its own (added
    // on the server, in any place) takes the row, its own columns getting
    // their defaults.
    sql_ = QStringLiteral("INSERT INTO customer (") + customer_columns().join(QStringLiteral(", ")) +
           QStringLiteral(") VALUES (") + segnaposti(valori.size()) + QStringLiteral(")");
    QSqlQuery q;
    cliente_ = nome_cliente(l);
    // The insert stands only when the server took the row without a word: a
    // warning or a note means a value it did not keep as sent, and the row
    // goes back.
    conn_.inizia_transazione();
    QStringList avvisi;
    std::optional<ErroreServer> e = conn_.esegui(q, sql_, valori);
    if (!e)
        e = conn_.avvisi(avvisi);
    q = QSqlQuery();
    if (e || !avvisi.isEmpty())
        conn_.annulla_transazione();
    else if (!conn_.conferma_transazione())
        e = kConfermaMancata;
    if (e) {
        if (!rifiuto_del_server(*e)) {
            fallisce(*e);
            return Invio::Fallito;
        }
        cliente_.clear();
        non_replicato(l, e->testo + QStringLiteral(" numero:") + QString::number(e->numero));
        return Invio::Rifiutato;
    }
    cliente_.clear();
    if (!avvisi.isEmpty()) {
        non_replicato(l, kAvvisi.testo + QStringLiteral(": ") + avvisi.join(QStringLiteral("; ")));
        return Invio::Rifiutato;
    }
    inviati_[serial].append(valori);
    riga(QStringLiteral("Insert server ") + serial);
    return Invio::Inviato;
}

// The columns in which a server row holds other than what was sent in any
// of the rows sent with its serial (those of the first); empty when it holds
// one of them as sent. Dates are compared as instants.
QStringList colonne_diverse(const QSqlRecord& s, const QList<QVariantList>& inviati)
{
    QStringList prime;
    for (const QVariantList& valori : inviati) {
        QStringList diverse;
        for (qsizetype i = 0; i < customer_columns().size() && i < valori.size(); ++i) {
            const QString& colonna = customer_columns()[i];
            const QVariant server = s.value(colonna);
            const bool uguale = colonna.startsWith(QLatin1String("DATA_"))
                                    ? data_server(server).isValid() && data_server(server) == data_server(valori[i])
                                    : !server.isNull() && nz_testo(server) == nz_testo(valori[i]);
            if (!uguale)
                diverse.append(colonna);
        }
        if (diverse.isEmpty())
            return {};
        if (prime.isEmpty())
            prime = diverse;
    }
    return prime;
}

// The local rows by serial, read once for the whole pass.
bool Replica::indicizza_locale()
{
    const LocalDb::Result r = LocalDb::query(QStringLiteral("SELECT rowid, Qvserial, codice FROM customer"));
    if (!r)
        return fallisce(errore_locale(r));
    qint64 massimo = 0;
    for (const QSqlRecord& l : r.rows) {
        massimo = std::max(massimo, l.value(2).toLongLong());
        if (!l.isNull(1))
            locali_[chiave_locale(l.value(1).toString())].append(l.value(0).toLongLong());
    }
    prossimo_codice_ = massimo + 1;
    return true;
}

bool Replica::leggi_locale()
{
    riga(QStringLiteral("Update local DB from server....."));
    passo_ = 20;
    QList<QSqlRecord> server;
    if (!controlla_colonne(colonne_lette()) || !leggi_server(server))
        return false;
    passo_ = 21;
    // The pass holds the local table from its lookup to its last statement:
    // another instance adding a customer meanwhile waits for it, so no code
    // is given twice. What was written before a failure stays written.
    if (const LocalDb::Result inizio = LocalDb::exec(QStringLiteral("BEGIN IMMEDIATE")); !inizio)
        return fallisce(errore_locale(inizio));
    const bool letti = indicizza_locale() && leggi_clienti_server(server);
    if (const LocalDb::Result fine = LocalDb::exec(QStringLiteral("COMMIT")); !fine) {
        LocalDb::exec(QStringLiteral("ROLLBACK"));
        return letti ? fallisce(errore_locale(fine)) : false;
    }
    if (!letti)
        return false;
    riga(QStringLiteral("Update local DB from server DONE!"));
    riga(QString());
    return true;
}

bool Replica::leggi_clienti_server(const QList<QSqlRecord>& server)
{
    for (const QSqlRecord& s : server) {
        const QString serial = nz_testo(s.value(QStringLiteral("Qvserial")));
        // A short serial would match every customer without one.
        if (!seriale_presente(serial)) {
            riga(kSaltato);
            lasciato(cliente_con_codice(s) + QStringLiteral(": ") + kSaltato);
            continue;
        }
        // A row the local table cannot take is named and left on the server.
        if (const QStringList nulle = colonne_null(s, QStringLiteral("MB_VER")); !nulle.isEmpty()) {
            non_replicato(s, kNull.testo + QStringLiteral(": ") + nulle.join(QStringLiteral(", ")));
            continue;
        }
        bool numero = false;
        s.value(QStringLiteral("codice")).toString().toLongLong(&numero);
        if (!numero) {
            non_replicato(s, kNonNumero.testo + QStringLiteral(": codice"));
            continue;
        }
        // What the local table would keep but the editor could not show whole
        // stays on the server; the customer is named and the pass goes on.
        if (const QString eccesso = oltre_colonne_locali(s); !eccesso.isEmpty()) {
            riga(QStringLiteral("NON REPLICATO: ") + serial + QLatin1Char(' ') + eccesso);
            lasciato(cliente_con_codice(s) + QStringLiteral(": ") + eccesso);
            continue;
        }
        // A customer this run sent that the server keeps otherwise (a trigger,
        // a default of its own) stays on the server: the local row keeps what
        // the user made.
        if (const auto inviato = inviati_.constFind(serial); inviato != inviati_.cend()) {
            if (const QStringList diverse = colonne_diverse(s, *inviato); !diverse.isEmpty()) {
                non_replicato(s, QStringLiteral("il server tiene valori diversi da quelli inviati: ") +
                                     diverse.join(QStringLiteral(", ")));
                continue;
            }
        }
        passo_ = 22;
        // The local lookup ignores case, as the local table always has.
        QList<qint64> trovati = locali_.value(chiave_locale(serial));
        passo_ = 23;
        // A local customer the write pass could not send keeps its own data:
        // the server's customer of a like serial is another one.
        QList<qint64> tenuti;
        for (const qint64 r : std::as_const(trovati))
            if (non_inviati_.contains(r))
                tenuti.append(r);
        for (const qint64 r : std::as_const(tenuti)) {
            trovati.removeAll(r);
            non_replicato(non_inviati_.value(r),
                          QStringLiteral("non inviato al server, non aggiornato con il cliente del server ") +
                              cliente_con_codice(s));
        }
        cliente_ = nome_cliente(s);
        if (!trovati.isEmpty()) {
            passo_ = 24;
            if (!aggiorna_locale(s, trovati))
                return false;
            riga(QStringLiteral("Update local ") + serial);
        } else if (tenuti.isEmpty()) {
            passo_ = 25;
            if (!inserisci_locale(s))
                return false;
            riga(QStringLiteral("Insert local ") + serial);
        }
        cliente_.clear();
    }
    return true;
}

// A local date from a server date, in the local database's ISO form; Null
// and a zero date read as never.
QString data_locale(const QVariant& v)
{
    const QDateTime d = data_server(v);
    return db_date_text(d.isValid() ? d : data_mai_utc());
}

bool Replica::aggiorna_locale(const QSqlRecord& s, const QList<qint64>& righe)
{
    QStringList assegnazioni;
    QVariantList valori;
    for (const QString& colonna : customer_columns()) {
        if (colonna == QLatin1String("codice") || colonna == QLatin1String("Qvserial") ||
            colonna == QLatin1String("DATA_LastConn") || colonna == QLatin1String("DATA_Replica_WR"))
            continue;
        assegnazioni.append(colonna + QStringLiteral(" = ?"));
        if (colonna == QLatin1String("DATA_Replica_RD"))
            valori.append(ora_utc());
        else if (colonna.startsWith(QLatin1String("DATA_")))
            valori.append(data_locale(s.value(colonna)));
        else
            valori.append(testo(s.value(colonna)));
    }
    const QString sql =
        QStringLiteral("UPDATE customer SET ") + assegnazioni.join(QStringLiteral(", ")) + QStringLiteral(" WHERE rowid = ?");
    for (const qint64 r : righe) {
        QVariantList questa = valori;
        questa.append(r);
        if (const LocalDb::Result u = LocalDb::exec(sql, questa); !u)
            return fallisce(errore_locale(u));
    }
    return true;
}

// A server customer added locally takes the next free local code, not the
// server's: a local customer may have that one, and a run that ends before
// the renumbering must leave every customer a code of its own. The pass
// holds the table, so the code it counts on stays free.
bool Replica::inserisci_locale(const QSqlRecord& s)
{
    QVariantList valori;
    for (const QString& colonna : customer_columns()) {
        if (colonna == QLatin1String("codice"))
            valori.append(prossimo_codice_);
        else if (colonna == QLatin1String("DATA_Replica_RD"))
            valori.append(ora_utc());
        else if (colonna == QLatin1String("DATA_Creazione") || colonna == QLatin1String("DATA_Collaudo"))
            valori.append(data_locale(s.value(colonna)));
        else if (colonna.startsWith(QLatin1String("DATA_")))
            valori.append(kMai);
        else
            valori.append(testo(s.value(colonna)));
    }
    const LocalDb::Result r =
        LocalDb::exec(QStringLiteral("INSERT INTO customer (") + customer_columns().join(QStringLiteral(", ")) +
                          QStringLiteral(") VALUES (") + segnaposti(valori.size()) + QStringLiteral(")"),
                      valori);
    if (!r)
        return fallisce(errore_locale(r));
    ++prossimo_codice_;
    // A later server row of a like serial updates this customer.
    const LocalDb::Result id = LocalDb::query(QStringLiteral("SELECT last_insert_rowid()"));
    if (id && !id.rows.isEmpty())
        locali_[chiave_locale(nz_testo(s.value(QStringLiteral("Qvserial"))))].append(id.rows.first().value(0).toLongLong());
    return true;
}

// Codes 1 to n in table order, each row by its own identity. The codes are
// given in one transaction that holds the write lock from before the rows are
// read: another instance on the same data folder sees the old codes or the
// new ones, never a half-way state in which two customers share one, and it
// adds its customer before or after, with a code free then. A failure
// anywhere leaves every code as it was.
bool Replica::rinumera()
{
    passo_ = 30;
    riga(QStringLiteral("Generate local INDEX DB....."));
    passo_ = 31;
    if (const LocalDb::Result inizio = LocalDb::exec(QStringLiteral("BEGIN IMMEDIATE")); !inizio)
        return fallisce(errore_locale(inizio));
    const auto annulla = [this](const ErroreServer& e) {
        LocalDb::exec(QStringLiteral("ROLLBACK"));
        return fallisce(e);
    };
    const LocalDb::Result righe = LocalDb::query(QStringLiteral("SELECT rowid FROM customer ORDER BY rowid"));
    if (!righe)
        return annulla(errore_locale(righe));
    passo_ = 32;
    if (righe.rows.isEmpty())
        return annulla(kNessunaRiga);
    int codice = 1;
    for (const QSqlRecord& r : righe.rows) {
        if (codice > kMassimoCodice)
            return annulla(kOverflow);
        const LocalDb::Result u =
            LocalDb::exec(QStringLiteral("UPDATE customer SET codice = ? WHERE rowid = ?"), {codice, r.value(0)});
        if (!u)
            return annulla(errore_locale(u));
        ++codice;
    }
    if (const LocalDb::Result fine = LocalDb::exec(QStringLiteral("COMMIT")); !fine)
        return annulla(errore_locale(fine));
    return true;
}

} // namespace

EsameColonne esamina_colonne(const QList<ColonnaServer>& server, const QStringList& colonne)
{
    static const QStringList kTesti{QStringLiteral("varchar"), QStringLiteral("tinytext"), QStringLiteral("text"),
                                    QStringLiteral("mediumtext"), QStringLiteral("longtext")};
    static const QStringList kInteri{QStringLiteral("smallint"), QStringLiteral("mediumint"), QStringLiteral("int"),
                                     QStringLiteral("bigint")};
    constexpr qint64 kByteCarattere = 4; // the longest UTF-8 character
    constexpr qint64 kCifreCodice = 11;  // a 32-bit number with its sign
    EsameColonne esame;
    for (const QString& colonna : colonne) {
        const auto c = std::find_if(server.cbegin(), server.cend(), [&](const ColonnaServer& s) {
            return s.nome.compare(colonna, Qt::CaseInsensitive) == 0;
        });
        if (c == server.cend()) {
            esame.mancanti.append(colonna);
            continue;
        }
        const auto testo_di = [&](qint64 caratteri, bool ogni_carattere) {
            return kTesti.contains(c->tipo_dato) && c->caratteri >= caratteri &&
                   (!ogni_carattere || (c->set_caratteri == QLatin1String("utf8mb4") &&
                                        c->byte >= caratteri * kByteCarattere));
        };
        bool adatta = false;
        if (colonna == QLatin1String("codice")) {
            adatta = kInteri.contains(c->tipo_dato) || testo_di(kCifreCodice, false);
        } else if (colonna.startsWith(QLatin1String("DATA_"))) {
            adatta = c->tipo_dato == QLatin1String("datetime");
        } else {
            const auto campo = std::find_if(campi_cliente().begin(), campi_cliente().end(),
                                            [&](const CampoCliente& f) { return colonna == QLatin1String(f.colonna); });
            adatta = campo != campi_cliente().end() && testo_di(campo->lunghezza, true);
        }
        if (!adatta)
            esame.inadatte.append(c->nome + QStringLiteral(" (") + c->tipo +
                                  (c->set_caratteri.isEmpty() ? QString() : QLatin1Char(' ') + c->set_caratteri) +
                                  QLatin1Char(')'));
    }
    return esame;
}

bool leggi_replica_cfg()
{
    // Kept by hand: a password or a name may hold a comma.
    if (IMPORT_ini_file(QDir(program_settings.app_path).filePath(kFileCfg)) == 0)
        return false;
    cfg_Mysql_IP_server = get_field(kSezione, QStringLiteral("Mysql_IP_server"), righe_file, QStringLiteral("NoServer"), true);
    cfg_Mysql_User = get_field(kSezione, QStringLiteral("Mysql_User"), righe_file, QStringLiteral("NoUser"), true);
    cfg_Mysql_Passwd = get_field(kSezione, QStringLiteral("Mysql_Passwd"), righe_file, QStringLiteral("AbsentCode"), true);
    cfg_Mysql_Databasename =
        get_field(kSezione, QStringLiteral("Mysql_Databasename"), righe_file, QStringLiteral("NoName"), true);
    return true;
}

ParametriServer parametri_replica()
{
    return {cfg_Mysql_User, cfg_Mysql_Passwd, cfg_Mysql_IP_server, program_settings.ODBC_MYSQL_CONNECTOR,
            cfg_Mysql_Databasename};
}

void replica_local_server(VistaReplica& vista, bool write, bool read)
{
    if (!leggi_replica_cfg()) {
        notifier().message(kNessunFile);
        return;
    }
    Replica(vista).esegui(write, read);
}

namespace {

// Both ways "never" is written: 1 January 1970 00:00:00 UTC, and an empty
// date box saved, that moment in local time.
bool data_mai_scritta(const QString& utc)
{
    return utc == kMai || utc == db_date_text(LocalTimeToUTC(data_mai_utc()));
}

// Whether a field of the editor holds what a server value holds: texts as
// they are, Null as the empty field; dates as the editor shows them, as the
// same instant, or both meaning never.
bool concorda(const CampoCliente& campo, const QString& modulo, const QVariant& server)
{
    if (campo.tipo != TipoCampo::Data)
        return modulo == nz_testo(server);
    if (modulo == data_mostrata(server))
        return true;
    const QDateTime data = data_server(server);
    QString errore;
    const std::optional<QString> utc = data_campo_utc(modulo, errore);
    if (utc && data_mai_scritta(*utc) && (!data.isValid() || data_mai_scritta(db_date_text(data))))
        return true;
    return utc && data.isValid() && *utc == db_date_text(data);
}

// The server row the form must not reach: one of another customer.
const QSqlRecord* riga_di_altro_cliente(const QList<QSqlRecord>& server, const SchedaCliente& scheda, bool nuovo,
                                        const std::optional<ClienteAperto>& aperto)
{
    // A new form, or a serial changed since the row was opened: the server's
    // customer of that serial is another one.
    const bool altro_seriale = nuovo || (aperto && aperto->scheda.Qvserial != scheda.Qvserial);
    for (const QSqlRecord& s : server)
        if (altro_seriale || nz_testo(s.value(QStringLiteral("Qvserial"))) != scheda.Qvserial)
            return &s;
    return nullptr;
}

// A column the opened row held as Null that the form still leaves as it
// showed it: nothing of it is the user's, so nothing of it is sent.
bool mai_tenuto(const CampoCliente& campo, const SchedaCliente& scheda, const std::optional<ClienteAperto>& aperto)
{
    return aperto && aperto->colonne_null.contains(QLatin1String(campo.colonna)) &&
           aperto->scheda.*campo.valore == scheda.*campo.valore;
}

} // namespace

void Aggiorna_dati_clienti(VistaReplica& vista, const SchedaCliente& scheda, bool nuovo,
                           const std::optional<ClienteAperto>& aperto)
{
    if (!leggi_replica_cfg()) {
        notifier().message(kNessunFile);
        return;
    }
    vista.mostra(QStringLiteral("replica_mysql.cfg read ok....") + kCrLf);
    const QString nome = QStringLiteral("Aggiorna_dati_clienti");
    QString sql = kFileCfg;
    const auto errore = [&](int passo, const ErroreServer& e) {
        RapportoErrore r = rapporto_procedura(nome, passo, sql, e, false);
        r.messaggi = r.log; // one line, the same in the log and the box
        dai_rapporto(r);
    };
    // An empty or short serial would reach every server row without one.
    if (!seriale_presente(scheda.Qvserial)) {
        notifier().message(QStringLiteral("Aggiorna_dati_clienti(): Qvserial void, nothing sent"));
        return;
    }
    ConnessioneServer conn;
    if (const std::optional<AperturaFallita> f = conn.apri(parametri_replica())) {
        errore(f->passo, f->errore);
        return;
    }
    constexpr int kPasso = 5;
    // The server's rows of this serial as they are now.
    const QString tabella = QStringLiteral("customer");
    QString colonne;
    if (const std::optional<ErroreServer> e = conn.colonne_testo(tabella, colonne)) {
        errore(kPasso, *e);
        return;
    }
    sql = QStringLiteral("SELECT ") + colonne + QStringLiteral(" FROM ") + tabella + QStringLiteral(" WHERE Qvserial = ?");
    QList<QSqlRecord> server;
    {
        QSqlQuery q;
        if (const std::optional<ErroreServer> e = conn.esegui(q, sql, {testo(scheda.Qvserial)})) {
            errore(kPasso, *e);
            return;
        }
        while (q.next())
            server.append(q.record());
    }
    if (server.isEmpty()) {
        notifier().message(QStringLiteral("Aggiorna_dati_clienti(): no server row has serial ") + scheda.Qvserial +
                           QStringLiteral(", nothing written"));
        return;
    }
    // The form never takes the place of another customer on the server.
    if (const QSqlRecord* s = riga_di_altro_cliente(server, scheda, nuovo, aperto)) {
        notifier().message(QStringLiteral("Aggiorna_dati_clienti(): serial %1 is already held on the server by "
                                          "customer %2 (%3), nothing sent")
                               .arg(nz_testo(s->value(QStringLiteral("Qvserial"))),
                                    nz_testo(s->value(QStringLiteral("codice"))),
                                    (nz_testo(s->value(QStringLiteral("Nome"))) + QLatin1Char(' ') +
                                     nz_testo(s->value(QStringLiteral("Cognome"))))
                                        .trimmed()));
        return;
    }
    // Every column in which the editor and a server row disagree is sent;
    // the others keep on the server whatever they hold, Null and dates
    // included. A column an older server table lacks cannot be sent: it is
    // named when the update ends.
    QStringList assegnazioni;
    QStringList inviate;
    QStringList assenti;
    QVariantList valori;
    const auto presente = [&](const QString& colonna) {
        if (server.first().indexOf(colonna) >= 0)
            return true;
        assenti.append(colonna);
        return false;
    };
    for (const CampoCliente& c : campi_cliente()) {
        const QString colonna = QLatin1String(c.colonna);
        const QString& modulo = scheda.*c.valore;
        const bool inviato = colonna != QLatin1String("codice") && colonna != QLatin1String("Qvserial") &&
                             !mai_tenuto(c, scheda, aperto) && presente(colonna) &&
                             std::any_of(server.cbegin(), server.cend(), [&](const QSqlRecord& s) {
                                 return !concorda(c, modulo, s.value(colonna));
                             });
        if (inviato)
            inviate.append(colonna);
        if (inviato && c.tipo == TipoCampo::Data) {
            QString rifiuto;
            const std::optional<QString> utc = data_campo_utc(modulo, rifiuto);
            if (!utc) {
                errore(kPasso, ErroreServer{kNonNumero.numero, rifiuto, {}});
                return;
            }
            assegnazioni.append(colonna + QStringLiteral(" = ?"));
            valori.append(*utc);
        } else if (inviato) {
            assegnazioni.append(colonna + QStringLiteral(" = ?"));
            valori.append(testo(modulo));
        }
        // The time of the update goes with every update.
        if (colonna == QLatin1String("DATA_Creazione") && presente(QStringLiteral("DATA_Replica_WR"))) {
            inviate.append(QStringLiteral("DATA_Replica_WR"));
            assegnazioni.append(QStringLiteral("DATA_Replica_WR = ?"));
            valori.append(ora_utc());
        }
    }
    // A column that would cut or convert what is sent to it keeps the whole
    // update from the server.
    QList<ColonnaServer> descritte;
    if (const std::optional<ErroreServer> e = conn.colonne_tabella(tabella, descritte)) {
        errore(kPasso, *e);
        return;
    }
    if (const QStringList inadatte = esamina_colonne(descritte, inviate).inadatte; !inadatte.isEmpty()) {
        errore(kPasso, {kColonnaInadatta.numero,
                        kColonnaInadatta.testo + QStringLiteral(": ") + inadatte.join(QStringLiteral(", ")) +
                            QStringLiteral(" - nothing sent"),
                        {}});
        return;
    }
    // A table without even the time of the update has nothing to take.
    if (!assegnazioni.isEmpty()) {
        valori.append(testo(scheda.Qvserial));
        sql = QStringLiteral("update customer SET ") + assegnazioni.join(QStringLiteral(", ")) +
              QStringLiteral(" WHERE Qvserial = ?");
        QSqlQuery q;
        if (const std::optional<ErroreServer> e = conn.esegui(q, sql, valori)) {
            ErroreServer detto = *e;
            // Sent, but no answer came back: the server may hold the change. The
            // update sets the same values again, so a second press does no harm.
            if (risposta_persa(detto))
                detto.testo += QStringLiteral(" - the answer was lost: the change may have reached the server; pressing "
                                              "\"Update MySQL\" again is safe");
            errore(kPasso, detto);
            return;
        }
        // A value the server kept otherwise than it was sent comes with a warning.
        QStringList avvisi;
        if (const std::optional<ErroreServer> e = conn.avvisi(avvisi)) {
            errore(kPasso, *e);
            return;
        }
        q = QSqlQuery();
        if (!avvisi.isEmpty()) {
            errore(kPasso, {kAvvisi.numero, kAvvisi.testo + QStringLiteral(": ") + avvisi.join(QStringLiteral("; ")), {}});
            return;
        }
    }
    if (!assenti.isEmpty()) {
        const QString detto = QStringLiteral("Aggiorna_dati_clienti(): not stored, the server table has no column for: ") +
                              assenti.join(QStringLiteral(", ")) + QStringLiteral("; the other fields were stored");
        write_log_program(detto);
        notifier().message(detto);
        return;
    }
    notifier().message(QStringLiteral("Aggiorna_dati_clienti() OK!"));
}
