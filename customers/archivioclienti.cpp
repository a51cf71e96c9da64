/*
 * Reads and writes single customer rows of the local database and converts dates between local
 * text in the editor's boxes and UTC text in the table. On the way in, valore_campo turns each
 * form field into a value to bind or a reason for refusal, and this happens before the writing
 * statement starts. On the way out, leggi_cliente passes dates through data_mostrata and the rest
 * through nz_testo. Read, insert and update all take their fields from campi_cliente(), so a
 * field's column, type and length are held in one place. Failures are returned as text for the
 * caller to show.
 */
#include "customers/archivioclienti.h"

#include "core/dateconversion.h"
#include "core/localdb.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QVariantList>

namespace {

// The insert fills these with the "never" date without looking at the form. The names have to
// match customer_columns() letter for letter, since the lookup compares case too.
const QStringList kColonneMai = {QStringLiteral("DATA_LastConn"), QStringLiteral("DATA_Replica_WR"),
                                 QStringLiteral("DATA_Replica_RD")};

EsitoArchivio errore(const QString& testo)
{
    return {false, testo};
}

// A true Result gives the default EsitoArchivio, which is ok. On failure the database's own text
// is used, or the error number when that text is empty, so the message shown is not blank.
EsitoArchivio esito_db(const LocalDb::Result& r)
{
    if (r)
        return {};
    return errore(r.error_text.isEmpty() ? QStringLiteral("Errore database %1").arg(r.error_number)
                                         : r.error_text);
}

// Blanks around the number are accepted. " 42 " gives 42, while an empty text, "4a" or a number
// beyond 64 bits clears ok and gives nothing.
std::optional<qint64> leggi_codice(const QString& testo)
{
    bool ok = false;
    const qint64 codice = testo.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(codice) : std::nullopt;
}

QString codice_non_valido(const QString& testo)
{
    return QStringLiteral("Codice cliente non valido: ") + testo;
}

// A field's value as it is bound: dates converted to UTC text.
struct ValoriCampi {
    QVariantList valori;
    QString errore;
};

// Gives nothing when the field is refused, with the reason in errore_out. On success errore_out is
// left untouched, so callers look at the returned optional and not at the text.
std::optional<QVariant> valore_campo(const CampoCliente& campo, const SchedaCliente& scheda,
                                     QString& errore_out)
{
    // campo.valore is a pointer to a member of SchedaCliente: the same table entry picks the field
    // here, in the read and in the comparison of an update.
    const QString& testo = scheda.*campo.valore;
    switch (campo.tipo) {
    case TipoCampo::Codice:
        if (const auto codice = leggi_codice(testo))
            return QVariant(*codice);
        errore_out = codice_non_valido(testo);
        return std::nullopt;
    case TipoCampo::Data:
        if (const auto data = data_campo_utc(testo, errore_out))
            return QVariant(*data);
        return std::nullopt;
    default:
        if (const QString eccesso = oltre_colonna(campo, testo); !eccesso.isEmpty()) {
            errore_out = eccesso + QStringLiteral(": va accorciato");
            return std::nullopt;
        }
        // An empty field is an empty text, never Null.
        return QVariant(testo.isNull() ? QStringLiteral("") : testo);
    }
}

// The pointer refers to the entry in the campi_cliente() table. A null result tells
// inserisci_cliente that the column has no field in the form.
const CampoCliente* campo_di(const QString& colonna)
{
    for (const CampoCliente& c : campi_cliente())
        if (colonna == QLatin1String(c.colonna))
            return &c;
    return nullptr;
}

// One mark for each bound value: 3 gives "?,?,?". The count has to equal the length of the value
// list.
QString segnaposti(qsizetype n)
{
    QStringList p;
    for (qsizetype i = 0; i < n; ++i)
        p.append(QStringLiteral("?"));
    return p.join(QLatin1Char(','));
}

} // namespace

QDateTime data_mai()
{
    // Built in UTC, so it is the same instant whatever the time zone of the machine.
    return QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC);
}

QString formato_data_breve()
{
    // The two lookarounds let only a lone pair match: "dd/MM/yy" becomes "dd/MM/yyyy", while a
    // "yyyy" already there is left alone. With two digits the century would be lost when the shown
    // text is read back.
    static const QRegularExpression due_cifre(QStringLiteral("(?<!y)yy(?!y)"));
    return QLocale().dateFormat(QLocale::ShortFormat).replace(due_cifre, QStringLiteral("yyyy"));
}

QString formato_ora_lunga()
{
    // Removes the zone mark with the blanks around it: "HH:mm:ss t" ends as "HH:mm:ss". One blank
    // is put in its place so that parts on both sides of a mark in the middle do not run together.
    static const QRegularExpression zona(QStringLiteral("\\s*\\bt+\\b\\s*"));
    return QLocale().timeFormat(QLocale::LongFormat).replace(zona, QStringLiteral(" ")).trimmed();
}

QString data_generale(const QDateTime& local)
{
    const QLocale locale;
    QString giorno = locale.toString(local.date(), formato_data_breve());
    // The comparison includes milliseconds, so half a second past midnight still gets its time
    // part.
    if (local.time() == QTime(0, 0))
        return giorno;
    return giorno + QLatin1Char(' ') + locale.toString(local.time(), formato_ora_lunga());
}

std::optional<QDateTime> data_digitata(const QString& testo)
{
    const QString t = testo.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The form data_generale writes is tried first, built from the same two format functions, so a
    // date the editor shows with its time reads back under the same pattern.
    const QDateTime generale = QLocale().toDateTime(t, formato_data_breve() + QLatin1Char(' ') + formato_ora_lunga());
    // Date and time are tested separately because the validity of a whole QDateTime also depends
    // on the time zone. A time skipped by the clock change is left for data_campo_utc to refuse
    // with its own reason.
    if (generale.date().isValid() && generale.time().isValid())
        return QDateTime(generale.date(), generale.time());
    // The ISO form and the short date, alone or with a time.
    const QDateTime altro = campo_data(t, false, QDateTime());
    // Rebuilt from its two parts, so the result is local time whatever zone the parsed value
    // carried.
    if (altro.date().isValid() && altro.time().isValid())
        return QDateTime(altro.date(), altro.time());
    return std::nullopt;
}

QString data_mostrata(const QVariant& valore)
{
    if (valore.isNull())
        return QString();
    const QDateTime utc = campo_data(valore, false, QDateTime());
    // A stored value that does not read as a date is shown as its own text, so the user sees what
    // the row holds instead of an empty box.
    if (!utc.isValid())
        return nz_testo(valore);
    // At the ends of the range local time may lie outside it (the last
    // second of year 9999 is in year 10000 east of UTC): the stored value is
    // shown as it is.
    const QDateTime locale = UTCToLocalTime(utc);
    constexpr int kPrimoAnno = 1;
    constexpr int kUltimoAnno = 9999;
    if (locale.date().year() < kPrimoAnno || locale.date().year() > kUltimoAnno)
        return data_generale(QDateTime(utc.date(), utc.time()));
    return data_generale(locale);
}

std::optional<QDateTime> leggi_data_campo(const QString& testo)
{
    // Whatever date the box shows, in whichever form, is that date: a
    // midnight date or a short regional form is no "never".
    if (testo.trimmed().isEmpty())
        return QDateTime(QDate(1970, 1, 1), QTime(0, 0));
    return data_digitata(testo);
}

std::optional<QString> data_campo_utc(const QString& testo, QString& errore)
{
    const std::optional<QDateTime> locale = leggi_data_campo(testo);
    if (!locale) {
        errore = QStringLiteral("Data non valida: ") + testo;
        return std::nullopt;
    }
    // The checks run in this order: readable text, existing local time, range of years. Each has
    // its own message, and nothing is returned for storing until all three pass.
    const QDateTime utc = LocalTimeToUTC(*locale);
    // A time the clocks skip when they go forward reads back as another.
    const QDateTime indietro = UTCToLocalTime(utc);
    // In Italy 02:30 on 29 March 2026 does not exist, because the clocks jump from 02:00 to 03:00.
    // Converted to UTC and back it cannot come out as 02:30, and the difference gives it away.
    if (indietro.date() != locale->date() || indietro.time() != locale->time()) {
        errore = QStringLiteral("Ora inesistente nell'ora locale (cambio all'ora legale): ") + testo;
        return std::nullopt;
    }
    constexpr int kPrimoAnno = 1000;
    constexpr int kUltimoAnno = 9999;
    // The years are tested on the UTC value, since that is what gets stored. One hour east of UTC,
    // 1 January 1000 at 00:30 is 31 December 999 at 23:30 and is refused.
    if (!utc.isValid() || utc.date().year() < kPrimoAnno || utc.date().year() > kUltimoAnno) {
        errore = QStringLiteral("Data fuori dall'intervallo dall'anno 1000 all'anno 9999: ") + testo;
        return std::nullopt;
    }
    return db_date_text(utc);
}

QString oltre_colonna(const CampoCliente& campo, const QString& testo)
{
    // A length of zero or less means the column has no limit. The size counts UTF-16 units, so an
    // emoji counts as two. With a limit of 5, "Rossi" fits and "Rossini" is refused as 7 against
    // 5.
    if (campo.lunghezza <= 0 || testo.size() <= campo.lunghezza)
        return QString();
    return QStringLiteral("%1: testo troppo lungo (%2 caratteri, al massimo %3)")
        .arg(QLatin1String(campo.colonna))
        .arg(testo.size())
        .arg(campo.lunghezza);
}

bool carattere_data(QChar c)
{
    // The characters of the forms in force, kept until the regional settings change.
    static QLocale di;
    // This cache and its locale are shared by all calls and have no lock, so calls belong on one
    // thread.
    static QString caratteri;
    const QLocale locale;
    // The test for an empty cache is needed for the first call, when the locale held in di may
    // already equal the current one.
    if (caratteri.isEmpty() || !(di == locale)) {
        QString esempi = QStringLiteral("0123456789 -:");
        const QStringList forme = {formato_data_breve() + QLatin1Char(' ') + formato_ora_lunga(),
                                   locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') +
                                       locale.timeFormat(QLocale::ShortFormat)};
        // The set is gathered by formatting sample dates instead of listing names: twelve months
        // bring in every month name, day 28 exists in all of them, and 01:00 with 13:00 brings in
        // both day-period texts.
        for (int mese = 1; mese <= 12; ++mese)
            for (const QTime ora : {QTime(1, 0), QTime(13, 0)})
                for (const QString& forma : forme)
                    esempi += locale.toString(QDateTime(QDate(2026, mese, 28), ora), forma);
        caratteri.clear();
        // Each character goes in as it is, in lower and in upper case, once only, so typing a
        // month name in capitals is accepted.
        for (const QChar e : esempi)
            for (const QChar v : {e, e.toLower(), e.toUpper()})
                if (!caratteri.contains(v))
                    caratteri += v;
        di = locale;
    }
    return caratteri.contains(c);
}

LetturaCliente leggi_cliente(RigaCliente riga_cliente)
{
    LetturaCliente lettura;
    const LocalDb::Result r =
        LocalDb::query(QStringLiteral("SELECT * FROM customer WHERE rowid = ?"), {riga_cliente});
    // esito starts as Errore, so a failed query only has to add its text. A row that is missing is
    // told apart as Assente.
    if (!r) {
        lettura.errore = esito_db(r).errore;
        return lettura;
    }
    if (r.rows.isEmpty()) {
        lettura.esito = EsitoLettura::Assente;
        lettura.errore = QStringLiteral("Cliente non trovato");
        return lettura;
    }
    const QSqlRecord& riga = r.rows.first();
    for (const CampoCliente& campo : campi_cliente()) {
        // Columns are looked up by name, so their order in the table does not matter. QSqlRecord
        // gives an invalid value for a name it does not have, and that counts as Null here.
        const QVariant valore = riga.value(QLatin1String(campo.colonna));
        if (valore.isNull())
            lettura.colonne_null.append(QLatin1String(campo.colonna));
        lettura.scheda.*campo.valore =
            campo.tipo == TipoCampo::Data ? data_mostrata(valore) : nz_testo(valore);
    }
    lettura.esito = EsitoLettura::Trovato;
    return lettura;
}

QString prossimo_codice()
{
    const LocalDb::Result r = LocalDb::query(QStringLiteral("SELECT MAX(codice) FROM customer"));
    // A failed query gives "1" too. That does no harm to the numbering, because this is a proposal
    // and codice_libero decides the code at the insert.
    if (!r || r.rows.isEmpty() || r.rows.first().value(0).isNull())
        return QStringLiteral("1");
    return QString::number(r.rows.first().value(0).toLongLong() + 1);
}

namespace {

// The form's code when no customer has it yet, else the highest code plus 1.
std::optional<qint64> codice_libero(qint64 proposto, QString& errore_out)
{
    // To be called inside the write transaction of inserisci_cliente; outside it the answer could
    // be out of date before the insert. If 7 is proposed but taken and the highest code is 12, the
    // result is 13.
    const LocalDb::Result preso =
        LocalDb::query(QStringLiteral("SELECT COUNT(*) FROM customer WHERE codice = ?"), {proposto});
    if (preso && !preso.rows.isEmpty() && preso.rows.first().value(0).toLongLong() == 0)
        return proposto;
    const LocalDb::Result massimo = LocalDb::query(QStringLiteral("SELECT COALESCE(MAX(codice), 0) + 1 FROM customer"));
    if (!preso || !massimo || massimo.rows.isEmpty()) {
        // When both queries fail, the error of the first is the one reported.
        errore_out = esito_db(preso ? massimo : preso).errore;
        return std::nullopt;
    }
    return massimo.rows.first().value(0).toLongLong();
}

} // namespace

EsitoArchivio inserisci_cliente(const SchedaCliente& scheda, qint64* codice_salvato)
{
    const QStringList& colonne = customer_columns();
    QVariantList valori;
    QString err;
    // Values are gathered in the order of the columns, one for each, because the INSERT pairs them
    // by position. All fields are checked before BEGIN, so a refused one returns without having
    // taken the write lock.
    for (const QString& colonna : colonne) {
        if (kColonneMai.contains(colonna)) {
            valori.append(db_date_text(data_mai()));
            continue;
        }
        const CampoCliente* campo = campo_di(colonna);
        const std::optional<QVariant> v = campo ? valore_campo(*campo, scheda, err) : QVariant(QString());
        if (!v)
            return errore(err);
        valori.append(*v);
    }
    // Relies on customer_columns() naming "codice": the position is used below both to read the
    // proposed code and to replace it.
    const qsizetype posto_codice = colonne.indexOf(QStringLiteral("codice"));
    // The write lock is taken before the code is looked at: another instance
    // saving at the same moment waits for this insert, then sees its code.
    if (const LocalDb::Result inizio = LocalDb::exec(QStringLiteral("BEGIN IMMEDIATE")); !inizio)
        return esito_db(inizio);
    // The error is built before ROLLBACK runs, so the caller gets the cause of the failure and not
    // the outcome of the rollback.
    const auto annulla = [](const EsitoArchivio& e) {
        LocalDb::exec(QStringLiteral("ROLLBACK"));
        return e;
    };
    const std::optional<qint64> codice = codice_libero(valori.at(posto_codice).toLongLong(), err);
    if (!codice)
        return annulla(errore(err));
    valori[posto_codice] = *codice;
    const LocalDb::Result inserito = LocalDb::exec(QStringLiteral("INSERT INTO customer (%1) VALUES (%2)")
                                                       .arg(colonne.join(QLatin1Char(',')), segnaposti(colonne.size())),
                                                   valori);
    if (!inserito)
        return annulla(esito_db(inserito));
    // In SQLite a COMMIT refused because the database is busy leaves the transaction open. The
    // rollback ends it, so that a later BEGIN does not fail for being nested.
    if (const LocalDb::Result fine = LocalDb::exec(QStringLiteral("COMMIT")); !fine)
        return annulla(esito_db(fine));
    // Written after the commit only, so on failure the caller's variable keeps its value.
    if (codice_salvato)
        *codice_salvato = *codice;
    return {};
}

EsitoArchivio modifica_cliente(const SchedaCliente& scheda, RigaCliente riga,
                               const std::optional<SchedaCliente>& letta)
{
    QStringList assegnazioni;
    QVariantList valori;
    QString err;
    for (const CampoCliente& campo : campi_cliente()) {
        // The comparison is between texts as the editor holds them, not stored values. Skipped
        // fields are not checked either, so an old value that would be refused today does not
        // block a change to another field.
        if (!campo.aggiornato || (letta && (*letta).*campo.valore == scheda.*campo.valore))
            continue;
        const std::optional<QVariant> v = valore_campo(campo, scheda, err);
        if (!v)
            return errore(err);
        assegnazioni.append(QLatin1String(campo.colonna) + QStringLiteral("=?"));
        valori.append(*v);
    }
    const QString sparito = QStringLiteral("Codice cliente: %1 non trovato: il cliente è stato cancellato, nulla è "
                                           "stato scritto")
                                .arg(scheda.codice);
    if (assegnazioni.isEmpty()) {
        // Nothing was changed: the row stays as it is, if it is still there.
        const LocalDb::Result presente =
            LocalDb::query(QStringLiteral("SELECT rowid FROM customer WHERE rowid = ?"), {riga});
        if (!presente)
            return esito_db(presente);
        return presente.rows.isEmpty() ? errore(sparito) : EsitoArchivio{};
    }
    // The row goes last because its mark stands in the WHERE, after the assignments: two changed
    // fields make three bound values.
    valori.append(riga);
    const LocalDb::Result r = LocalDb::exec(
        QStringLiteral("UPDATE customer SET %1 WHERE rowid = ?").arg(assegnazioni.join(QLatin1Char(','))), valori);
    // SQLite counts a matched row even if its values stay the same, so zero means that the row no
    // longer exists.
    if (r && r.rows_affected == 0)
        return errore(sparito);
    return esito_db(r);
}

EsitoArchivio cancella_cliente(RigaCliente riga, const QString& codice)
{
    // The row alone decides what is deleted; the code serves for the message.
    const LocalDb::Result r = LocalDb::exec(QStringLiteral("DELETE FROM customer WHERE rowid = ?"), {riga});
    if (r && r.rows_affected == 0)
        return errore(QStringLiteral("Codice cliente: %1 non trovato: il cliente è già stato cancellato").arg(codice));
    return esito_db(r);
}
