/*
 * Builds one controller's report from the server as a text file and shows its progress in the
 * panel. Report::esegui prepares the file, opens the connection and hands over to dati, which
 * writes the header from the newest connection record, runs the status and event queries and lets
 * merge interleave their rows by time. Row readers turn query rows into plain structs, and the
 * line builders turn those into text. Lines gather in memory until esegui writes the file, after
 * the connection is closed. The panel's state doubles as the stop signal: merge goes on only while
 * it is Running.
 */
#include "customers/reportserver.h"

#include "core/ansicodec.h"
#include "core/dateconversion.h"
#include "core/eventdata.h"
#include "core/makers.h"
#include "core/programlog.h"
#include "core/programsettings.h"
#include "core/services.h"
#include "core/texttable.h"
#include "core/timezonestate.h"
#include "core/valuedisplay.h"
#include "core/vocabulary.h"
#include "core/wait.h"
#include "core/wholefile.h"
#include "customers/archivioclienti.h"
#include "link/presets.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cctype>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kProcedura = QStringLiteral("init_MySql_DB");
constexpr int kLunghezzaSeriale = 12;
constexpr int kRigheTraEventi = 20;
constexpr int kPassoFile = 2;
constexpr int kPassoDati = 10;
constexpr qint32 kErroreData = 13; // a text that is no date

// A statement whose %1 stands for CONN_time as the server's text (colonna_testo).
// The order is that of the table's column, named with its table since the text
// has the column's name.
QString con_ora(const QString& sql)
{
    return sql.arg(colonna_testo(QStringLiteral("CONN_time")));
}

const QString kSqlConnessione = con_ora(QStringLiteral(
    "SELECT  `SerialNO`,  `FW_VER`,  `SQL_VER`,  `MB_VER`,  `Customer_ID`,  `Boiler_ID`,  `HW_Revision`,  "
    "`Recipe_NO`,  `RTCprog_NO`,  `Events_NO`,  `GRdata_NO`,  `ADC_NO`,  `DAC_NO`,  `SW_features`,  "
    "`RS485_no`,  `MIXvalvles_NO`,  `MirrorReg_NO`,  `HOST_IP`,  `HOST_IP_static`,  `CMD_Enable`,  `DEFCON`,  "
    "`RX_bytes`,  `Emer_active`,  %1 FROM `vormex`.`conn_log` where SerialNO = ? "
    "ORDER BY `conn_log`.`CONN_time` DESC"));
// leggi_stato reads these columns by position, counted from 0: the time is 1, Tboiler 5,
// Steam_Press 15. A column added or moved here shifts the values there without any error.
const QString kSqlStato = con_ora(QStringLiteral(
    "SELECT  `SerialNO`,  %1,  `Status_ID`,  `Texaust`,  `Tflame`,  `Tboiler`,  `Treturn`,  "
    "`Ignition_tryes`,  `Toutside`,  `Tinside`,  `TVormex`,  `Network_speed`,  `Lambda`,  `Chamber_pa`,  "
    "`Tboiler_now`,  `Steam_Press`,  `Signals` FROM `vormex`.`status_runtime` where SerialNO = ? and "
    "(CONN_time BETWEEN ? AND ?) ORDER BY `status_runtime`.`CONN_time` DESC "));
// Takes the same three bound values as kSqlStato and must keep the same newest-first order, since
// merge compares only the current row of each query. leggi_evento reads the columns by position.
const QString kSqlEventi = con_ora(QStringLiteral(
    "SELECT  `SerialNO`,  %1,  `Events_ID`,  `data1`,  `data2` FROM `vormex`.`log_events` where "
    "SerialNO = ? and (CONN_time BETWEEN ? AND ?) ORDER BY `log_events`.`CONN_time` DESC "));

// A signed 16-bit register from whatever the server holds.
qint16 registro(const QVariant& v)
{
    // Keeps the low 16 bits and reads them as signed, so a server value of 65531 (0xFFFB) becomes
    // -5, and so does a stored -5. Null or text that is no number gives 0.
    return static_cast<qint16>(static_cast<quint16>(v.toLongLong() & 0xFFFF));
}

// The low 16 bits in hexadecimal without leading zeros: 10 gives A, -1 gives FFFF.
QString esadecimale(qint64 v)
{
    return QString::number(static_cast<quint16>(v & 0xFFFF), 16).toUpper();
}

QString valore(qint16 v, float scala, const char* unita)
{
    return valore_o_errore(v, QString::fromUtf8(unita), scala);
}

RigaStato leggi_stato(const QSqlQuery& q)
{
    RigaStato s;
    s.conn_time = data_server(q.value(1));
    s.status_id = registro(q.value(2));
    s.texaust = registro(q.value(3));
    s.tboiler = registro(q.value(5));
    s.toutside = registro(q.value(8));
    s.lambda = registro(q.value(12));
    s.chamber_pa = registro(q.value(13));
    s.tboiler_now = registro(q.value(14));
    s.steam_press = registro(q.value(15));
    return s;
}

RigaEvento leggi_evento(const QSqlQuery& q)
{
    return {data_server(q.value(1)), q.value(2).toInt(), q.value(3).toLongLong(), q.value(4).toLongLong()};
}

// Finds the columns by name, so the order in kSqlConnessione does not matter here, unlike in the
// two readers above. Null texts become empty and Null numbers 0.
RigaConnessione leggi_connessione(const QSqlQuery& q)
{
    const QSqlRecord r = q.record();
    const auto testo = [&](const char* campo) {
        const QVariant v = q.value(r.indexOf(QLatin1String(campo)));
        return v.isNull() ? QString() : v.toString();
    };
    RigaConnessione c;
    c.fw_ver = testo("FW_VER");
    c.serial = testo("SerialNO");
    c.costruttore = q.value(r.indexOf(QStringLiteral("Customer_ID"))).toInt();
    c.modello = q.value(r.indexOf(QStringLiteral("Boiler_ID"))).toInt();
    c.emer_active = testo("Emer_active");
    c.host_ip = testo("HOST_IP");
    c.conn_time = data_server(q.value(r.indexOf(QStringLiteral("CONN_time"))));
    return c;
}

// The report file: every line with CR LF, Windows-1252, gathered and written
// whole at the end, so an earlier file of the name stays until the new one
// is complete.
class FileReport {
public:
    // Only remembers the path and empties the buffer; the disk is first touched in chiudi. What
    // can fail before the report starts is therefore the making of the folder.
    bool crea(const QString& path)
    {
        path_ = path;
        bytes_.clear();
        return true;
    }
    bool scrivi(const QString& riga)
    {
        bytes_ += encode_ansi(riga + kCrLf);
        return true;
    }
    QString errore() const { return whole_file_failure(path_, esito_.reason); }
    qint32 numero_errore() const { return esito_.error; }
    bool chiudi()
    {
        esito_ = write_whole_file(path_, bytes_);
        return esito_.ok;
    }

private:
    QString path_;
    QByteArray bytes_;
    WholeFileResult esito_;
};

// One run of the report, from its connection to its end.
class Report {
public:
    // Keeps references to the panel and the request, so both must outlive the object;
    // init_MySql_DB uses it as a temporary within one statement.
    Report(VistaReport& vista, const RichiestaReport& r) : vista_(vista), r_(r) {}
    QString esegui();

private:
    bool scrivi(const QString& riga);
    void fallimento(int passo, const ErroreServer& e, bool con_voci);
    bool dati();
    bool merge(QSqlQuery& stato, QSqlQuery& eventi);

    VistaReport& vista_;
    const RichiestaReport& r_;
    ConnessioneServer conn_;
    FileReport file_;
    // The statement last started, quoted by fallimento. It is set before each query runs, and is
    // still empty when the connection itself fails.
    QString sql_;
    // Set by dati from the request and the connection record, together with drive_, before merge
    // formats its rows with them.
    FormaOra forma_;
    quint8 drive_ = 0;
};

// A failure is reported here once, so callers only have to return false.
bool Report::scrivi(const QString& riga)
{
    if (file_.scrivi(riga))
        return true;
    fallimento(kPassoDati, {file_.numero_errore(), file_.errore(), {}}, false);
    return false;
}

void Report::fallimento(int passo, const ErroreServer& e, bool con_voci)
{
    dai_rapporto(rapporto_procedura(kProcedura, passo, sql_, e, con_voci));
}

QString Report::esegui()
{
    write_log_program(QStringLiteral("init_MySql_DB(): init Vormex MySqlconn"));
    const QString cartella = QDir(program_settings.app_path).filePath(QStringLiteral("sondalog"));
    const QString path =
        QDir(cartella).filePath(nome_file_report(r_.serial_dotted, clock_service().local_now()));
    const bool creato = QDir().mkpath(cartella) && file_.crea(path);
    // Set before the first lascia_eventi, so that a stop requested while connecting or querying is
    // not overwritten and merge still finds it.
    vista_.imposta_stato(StatoReport::Running);
    if (!creato) {
        fallimento(kPassoFile, {file_.numero_errore(), file_.errore(), {}}, false);
    } else {
        // This text ends with its own line end and the file adds another, so an empty line follows
        // it in the file.
        const QString primo = QStringLiteral("Connecting to Server data via <") + r_.server.driver.trimmed() +
                              QStringLiteral("> ODBC driver..............") + kCrLf;
        vista_.mostra(primo);
        if (scrivi(primo)) {
            vista_.lascia_eventi();
            // A copy, because the request is const; whatever database it names is replaced by
            // vormex.
            ParametriServer server = r_.server;
            server.database = QStringLiteral("vormex");
            if (const std::optional<AperturaFallita> f = conn_.apri(server))
                fallimento(f->passo, f->errore, true);
            else
                dati();
        }
    }
    // The end.
    conn_.chiudi();
    vista_.imposta_stato(StatoReport::Ended);
    if (!creato)
        return QString();
    // Reached after a failed connection or query and after a stop as well, so the lines gathered
    // up to then are still written and shown.
    if (!file_.chiudi()) {
        fallimento(kPassoFile, {file_.numero_errore(), file_.errore(), {}}, false);
        return QString();
    }
    // No viewer is started for a program on its way out.
    if (!program_ending())
        vista_.apri_file(path);
    return path;
}

bool Report::dati()
{
    // The line end is added only for the box, since scrivi adds the one for the file.
    const QString secondo = QStringLiteral("Connected to Server data OK") + kCrLf +
                            QStringLiteral("Retriving data.................");
    vista_.accoda(secondo + kCrLf);
    if (!scrivi(secondo))
        return false;
    vista_.lascia_eventi();

    // The queries are locals of dati, so they are destroyed before esegui closes the connection
    // they use.
    QSqlQuery connessione;
    sql_ = kSqlConnessione;
    if (const std::optional<ErroreServer> e = conn_.esegui(connessione, sql_, {r_.serial_dotted})) {
        fallimento(kPassoDati, *e, false);
        return false;
    }
    // The header is the newest connection record's.
    if (!connessione.next()) {
        // An unknown serial is an ordinary result and not a failure: this text replaces the box's
        // content, goes into the file, and the other two tables are not queried.
        const QString nessuno = QStringLiteral("NO data avalable");
        vista_.mostra(nessuno);
        return scrivi(nessuno);
    }
    // Must come before tipo_drive_predefinito, which returns these codes: while the Delta code is
    // 0, makers 13 to 17 would look like makers without a drive.
    if (DEV_Delta_VFD022E == 0)
        Preset_const_var_1_5_3();
    const RigaConnessione c = leggi_connessione(connessione);
    // Only the first row was needed. Assigning an empty query releases the rest of the result
    // before the next statements run; c holds its own copies.
    connessione = QSqlQuery();
    drive_ = tipo_drive_predefinito(c.costruttore);
    // The zone's name is asked for only when times are shown in local time.
    forma_ = {r_.utc, r_.utc ? QString() : GetTimeZoneInfo()};
    const QString intestazione =
        intestazione_report(c, forma_, clock_service().local_now().date(), r_.modo_E, drive_);
    vista_.accoda(intestazione + kCrLf);
    if (!scrivi(intestazione))
        return false;
    vista_.lascia_eventi();

    const QString terzo = QStringLiteral("Retriving status_runtime.................");
    vista_.accoda(terzo);
    if (!scrivi(terzo))
        return false;
    vista_.lascia_eventi();

    // The dates are checked after the header is out, so a mistyped date still leaves the
    // connection data in the file.
    const std::optional<QDate> inizio = data_report(r_.inizio);
    const std::optional<QDate> fine = data_report(r_.fine);
    if (!inizio || !fine) {
        fallimento(kPassoDati, {kErroreData, QStringLiteral("Invalid date"), {}}, false);
        return false;
    }
    // The digits and colons in the format are copied as they stand, so 5 March 2024 in both boxes
    // gives 2024-03-05 00:00:00 to 2024-03-05 23:59:59, the whole day. The limits apply to the
    // stored UTC times even when the report shows local ones: a row stored at 23:30 on the 5th
    // appears at UTC+1 as 00:30 on the 6th. A start after the end finds no rows.
    const QVariantList valori{r_.serial_dotted, inizio->toString(QStringLiteral("yyyy-MM-dd 00:00:00")),
                              fine->toString(QStringLiteral("yyyy-MM-dd 23:59:59"))};
    QSqlQuery stato;
    sql_ = kSqlStato;
    if (const std::optional<ErroreServer> e = conn_.esegui(stato, sql_, valori)) {
        fallimento(kPassoDati, *e, false);
        return false;
    }
    const QString quarto = QStringLiteral("Retriving log_events.................") + kCrLf;
    vista_.accoda(quarto);
    if (!scrivi(quarto))
        return false;
    vista_.lascia_eventi();
    // The status result stays open while this second statement runs on the same connection,
    // because merge reads both in turn.
    QSqlQuery eventi;
    sql_ = kSqlEventi;
    if (const std::optional<ErroreServer> e = conn_.esegui(eventi, sql_, valori)) {
        fallimento(kPassoDati, *e, false);
        return false;
    }
    return merge(stato, eventi);
}

// Merges two sorted results, s and e telling whether each query stands on an unwritten row. Status
// rows at 10:05 and 10:00 with events at 10:05 and 10:02 come out as event 10:05, status 10:05,
// event 10:02, status 10:00. A stop returns true like a normal end.
bool Report::merge(QSqlQuery& stato, QSqlQuery& eventi)
{
    bool s = stato.next();
    bool e = eventi.next();
    int conteggio = 0;
    // The program's end (a signal, Exit) stops the report as its stop button
    // does: the end waits for no more rows.
    while (vista_.stato() == StatoReport::Running && !program_ending() && (s || e)) {
        // Equal times put the event first.
        const bool prima_stato =
            s && (!e || data_server(stato.value(1)) > data_server(eventi.value(1)));
        // The times are compared only when both queries have a row; once one is used up, the other
        // supplies the remaining lines.
        if (prima_stato) {
            if (!scrivi(riga_stato(leggi_stato(stato), forma_)))
                return false;
            s = stato.next();
        } else {
            if (!scrivi(riga_evento(leggi_evento(eventi), forma_, drive_)))
                return false;
            e = eventi.next();
        }
        ++conteggio;
        vista_.conteggio(QStringLiteral("Records: ") + QString::number(conteggio));
        // Window events run after every 20th row, and the loop's condition then sees a stop they
        // brought before it writes another.
        if (conteggio % kRigheTraEventi == 0)
            vista_.lascia_eventi();
    }
    return true;
}

} // namespace

quint32 colore_stato(StatoReport s)
{
    switch (s) {
    case StatoReport::Idle:
        return 0x80FF80;
    case StatoReport::Running:
        return 0xC0C0FF;
    case StatoReport::Ended:
        break;
    }
    return 0x80FFFF;
}

// With an odd length the last single character joins the pair before it: ABCDE gives AB.CDE. Texts
// of one or two characters get no point, and an empty one stays empty.
QString format_serial_dotted(const QString& text)
{
    QString r;
    for (qsizetype i = 0; i < text.size(); i += 2) {
        r += text.mid(i, 2);
        // Positions counted from 1: a point after the pair at i + 1 < length - 2.
        if (i + 1 < text.size() - 2)
            r += QLatin1Char('.');
    }
    return r;
}

bool seriale_valido(const QString& serial)
{
    if (serial.size() != kLunghezzaSeriale)
        return false;
    // The cast keeps isxdigit from getting a negative value, which is undefined, and the second
    // test refuses characters beyond ASCII. Both letter cases pass.
    for (const QChar c : serial)
        if (!std::isxdigit(static_cast<unsigned char>(c.toLatin1())) || c.unicode() > 0x7F)
            return false;
    return true;
}

// The numbers have no leading zeros: 5 March 2024 at 09:07:02 ends in _2024_3_5_9_7_2.txt. Two
// runs for one serial within the same second share a name, and the later file replaces the
// earlier.
QString nome_file_report(const QString& serial_dotted, const QDateTime& local)
{
    const QDate d = local.date();
    const QTime t = local.time();
    return QStringLiteral("MySql_Log_%1_%2_%3_%4_%5_%6_%7.txt")
        .arg(serial_dotted)
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second());
}

bool connessione_vecchia(const QDate& connessione, const QDate& oggi)
{
    // Yesterday counts 1 and is not old, the day before counts 2 and is. A date in the future
    // counts negative and an invalid one 0, so neither is marked old.
    return connessione.daysTo(oggi) > 1;
}

quint8 tipo_drive_predefinito(int costruttore)
{
    constexpr int kAtv12 = 8;
    if (costruttore == kAtv12)
        return static_cast<quint8>(DEV_ATV12HU22);
    if (costruttore >= 13 && costruttore <= 17)
        return static_cast<quint8>(DEV_Delta_VFD022E);
    return 0;
}

bool evento_con_avviso(int id)
{
    return (id >= 7 && id <= 23) || id == 27 || id == 29 || id == 30 || id == 106 || (id >= 114 && id <= 120);
}

// A time typed with the date is dropped; dati sets its own limits for the day.
std::optional<QDate> data_report(const QString& testo)
{
    const std::optional<QDateTime> d = data_digitata(testo);
    if (!d)
        return std::nullopt;
    return d->date();
}

QString testo_ora(const QDateTime& utc, const FormaOra& forma)
{
    // Rebuilt from date and time alone, so the stored digits are shown unchanged whatever time
    // zone the value carries. The local branch marks the same digits as UTC before converting:
    // 12:00 becomes 13:00 at UTC+1.
    const QDateTime stored(utc.date(), utc.time());
    if (forma.utc)
        return data_generale(stored) + QStringLiteral(" (GMT UTC)");
    const QDateTime local = UTCToLocalTime(QDateTime(utc.date(), utc.time(), Qt::UTC));
    return data_generale(QDateTime(local.date(), local.time())) + QStringLiteral(" (") + forma.zona +
           QLatin1Char(')');
}

QString intestazione_report(const RigaConnessione& c, const FormaOra& forma, const QDate& oggi, bool modo_E,
                            quint8 drive)
{
    QString h = QStringLiteral("Vormex FW Ver:") + c.fw_ver + QStringLiteral(" serial no: ") + c.serial +
                QStringLiteral("   ");
    // The age is judged on the stored date, before testo_ora turns the time into local time.
    h += connessione_vecchia(c.conn_time.date(), oggi) ? QStringLiteral("Last connection (OLD DATA): ")
                                                       : QStringLiteral("Last connection: ");
    h += testo_ora(c.conn_time, forma) + kCrLf;
    if (modo_E)
        h += QStringLiteral("Customer: ") + nome_costruttore(c.costruttore) + QStringLiteral("   Boiler model: ") +
             nome_modello(c.costruttore, c.modello) + kCrLf + QStringLiteral("Inverter type (default): ") +
             get_enum_string(drive, tipi_dispositivo_RS485) + kCrLf;
    h += QStringLiteral("Errors bit status: ") + c.emer_active + kCrLf;
    h += QStringLiteral("Connected from IP: ") + c.host_ip + kCrLf + kCrLf;
    return h;
}

QString riga_stato(const RigaStato& s, const FormaOra& forma)
{
    // Scales and units belong together: pressure goes out with 0.1 and bar, lambda with 0.01 and
    // %, the others with 1. The line has no line end, as FileReport adds it.
    return testo_ora(s.conn_time, forma) + QStringLiteral(" Status ID: ") + get_enum_string(s.status_id, STR_2_stato) +
           QStringLiteral(" Temp. Fumi: ") + valore(s.texaust, 1, "°C") + QStringLiteral("  Temp.Boiler preset: ") +
           valore(s.tboiler_now, 1, "°C") + QStringLiteral("  Temp.Boiler now: ") + valore(s.tboiler, 1, "°C") +
           QStringLiteral(" Press.caldaia: ") + valore(s.steam_press, 0.1F, "bar") +
           QStringLiteral(" Temp.Outside: ") + valore(s.toutside, 1, "°C") + QStringLiteral(" Lambda O2: ") +
           valore(s.lambda, 0.01F, "%") + QStringLiteral("  Chamber press. pa: ") + valore(s.chamber_pa, 1, "pa");
}

QString riga_evento(const RigaEvento& e, const FormaOra& forma, quint8 drive)
{
    QString r;
    // The warning is part of the returned text, so such an event takes two lines in the file but
    // counts as one record.
    if (evento_con_avviso(e.events_id))
        r = QStringLiteral("************************ WARNING / ERROR on NEXT LINE ********************") + kCrLf;
    const QChar tab(QLatin1Char('\t'));
    // The hexadecimal shows only the low 16 bits and the decimal the whole value: 65546 gives
    // (0xA) 65546. The closing text also works on the 16-bit registers.
    r += testo_ora(e.conn_time, forma) + QStringLiteral(" Event ID: (") + QString::number(e.events_id) +
         QStringLiteral(") ") + get_enum_string(e.events_id, STR_LOG_errori) + tab + QStringLiteral("  Data1: (0x") +
         esadecimale(e.data1) + QStringLiteral(") ") + QString::number(e.data1) + tab +
         QStringLiteral("  Data2: (0x") + esadecimale(e.data2) + QStringLiteral(") ") + QString::number(e.data2) +
         tab + QStringLiteral("  ") +
         formatta_dato_evento(e.events_id, registro(e.data1), registro(e.data2), drive);
    return r;
}

QString init_MySql_DB(VistaReport& vista, const RichiestaReport& r)
{
    return Report(vista, r).esegui();
}
