/*
 * Downloads the maker's two settings files and reads them into global records. Each Retrive
 * function calls scarica, which fetches through Inet::OpenURL and leaves the lines in the shared
 * righe_ini for the matching leggi function. The server file is checked and taken whole or
 * refused; the e-mail file is copied field by field without checks. The password and version
 * checks at the end work on what the server file gave. Events are processed during a fetch, so
 * other handlers can run in the middle of it.
 */
#include "mainwin/makerfiles.h"

#include "core/ansicodec.h"
#include "core/messages.h"
#include "core/programlog.h"
#include "core/texttable.h"
#include "core/wait.h"
#include "link/makerservers.h"
#include "mainwin/programstate.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <cmath>
#include <iterator>
#include <memory>

StelmarServerSetup stelmar_server_setup;
T_email email_server_system;

namespace {

const QString kServerName = QStringLiteral("Retrive_stelmar_server_setup");
const QString kEmailName = QStringLiteral("Retrive_stelmar_email_setup");
const QString kTrue = QStringLiteral("TRUE");

constexpr int kTimeoutResponseCode = QNetworkReply::TimeoutError;
constexpr int kPortMax = 65535;
constexpr int kRegisterMax = 32767; // the largest value a 16-bit register element holds

// Log lines of the state notifications 0 to 10.
const char* const kStateLines[] = {
    "Inet1=none",
    "Inet1=Resolving Host",
    "Inet1=Host Resolved",
    "Inet1=Connecting...",
    "Inet1=Connected!",
    "Inet1=Requesting...",
    "Inet1=Request Sent",
    "Inet1=Receiving Response...",
    "Inet1=Response Received!",
    "Inet1=Disconnecting...",
    "Inet1=Disconnected",
};
// The fetch state each of them leaves, -1 for unchanged.
constexpr int kStateStatus[] = {-1, 10, 10, 10, 0, -1, -1, -1, -1, 1, 2};
// These two lie past the tables, which end at 10, and are handled apart: the error's line is built
// from the response, and completion has no line.
constexpr int kStateError = 11;
constexpr int kStateCompleted = 12;

// deleteLater leaves the deletion to the event loop, so a reply is not destroyed while its own
// signals are still being delivered.
struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

// A value of the server file checked before it reaches the link.
class Checks {
public:
    // A failure does not stop the reading: each bad value is logged, and ok() gives the verdict at
    // the end.
    void address(const QString& key, const QString& value)
    {
        if (!indirizzo_ipv4_valido(value))
            fail(key, value);
    }
    // A whole number within [low, high] once rounded.
    void number(const QString& key, const QString& value, int low, int high)
    {
        // Halves round to even, so with a low limit of 1 a value of 0.5 becomes 0 and fails, while
        // 1.5 becomes 2 and passes.
        const double r = std::nearbyint(leading_number(value));
        if (r < low || r > high)
            fail(key, value);
    }
    bool ok() const { return ok_; }

private:
    void fail(const QString& key, const QString& value)
    {
        ok_ = false;
        write_log_program(kServerName + QStringLiteral("() ERROR ") + key + QStringLiteral(" not valid: ") + value);
    }
    bool ok_ = true;
};

// The server file's lines, read key by key with get_field (its log lines of
// a missing key included), noting which keys the file itself holds.
class FileServer {
public:
    // Keeps a reference, so the lines must outlive this object.
    explicit FileServer(const LineArray& lines) : lines_(lines) {}
    // The key's value, or default_value when the file lacks it; given, when
    // set, tells which.
    QString campo(const QString& section, const QString& key, const QString& default_value,
                  bool* given = nullptr)
    {
        // A downloaded line holds no control character, so no value equals it.
        static const QString missing(QChar(1));
        const QString value = get_field(section, key, lines_, missing, true);
        const bool found = value != missing;
        // Adds up over the calls, so any_key_found() gives its full answer only after the last key
        // is read.
        any_found_ |= found;
        if (given)
            *given = found;
        // Anything but the marker counts as found, an empty value included. An empty address
        // therefore does not fall back to the default but fails its check.
        return found ? value : default_value;
    }
    bool any_key_found() const { return any_found_; }

private:
    const LineArray& lines_;
    bool any_found_ = false;
};

// The file is refused whole: said in the log and to the network window;
// nothing of it is kept.
bool rifiuta(const QString& reason)
{
    // Only the flag changes in the global record; values from an earlier accepted file stay. The
    // false result lets the caller return this call directly.
    write_log_program(kServerName + QStringLiteral("() = REFUSED, ") + reason);
    stelmar_server_setup.server_file_refused = true;
    return false;
}

qint16 numero(const QString& text)
{
    return round_to_int16(leading_number(text));
}

QString testo_versione(const StelmarServerSetup& s)
{
    // Missing version keys read as 0, so a file without any gives "0.0.0". That becomes the marker
    // for which controllo_nuova_versione gives no verdict.
    const QString v = QStringLiteral("%1.%2.%3").arg(s.srv_Quarvel_Major).arg(s.srv_Quarvel_Minor).arg(
        s.srv_Quarvel_Release);
    return v == QLatin1String("0.0.0") ? kStringNotFound : v;
}

// One fetch: the log lines, the download, the lines in righe_ini. False when
// the fetch failed; righe_ini is then left as it was.
bool scarica(Inet& inet, const QString& name, const QString& url)
{
    write_log_program(name + QStringLiteral("()....... starting"));
    const QByteArray body = inet.OpenURL(url);
    // 0 is the status left by state 4 when no error follows. The body is not tested, so an empty
    // reply passes here and is left to the parser.
    if (inet.inet_status != 0) {
        write_log_program(name + QStringLiteral("() = FAILURE"));
        return false;
    }
    // The buffer's 300 lines, also after a settings file of more lines.
    righe_ini = make_line_array(kRigheIniSize);
    convert_2_str_file(testo_scaricato(body), righe_ini);
    write_log_program(name + QStringLiteral("() = OK"));
    return true;
}

} // namespace

// Turns a state number into its effects without applying them. A field left unset means no log
// line or an unchanged status; a number outside 0 to 12 sets neither.
InetStateEffect inet_state_effect(int state, int response_code, const QString& response_info)
{
    InetStateEffect e;
    if (state >= 0 && state < static_cast<int>(std::size(kStateLines))) {
        e.log_line = QLatin1String(kStateLines[state]);
        if (kStateStatus[state] >= 0)
            e.inet_status = static_cast<qint16>(kStateStatus[state]);
    } else if (state == kStateError) {
        // A missing page gives "Inet1=404:Not Found". The server's text is added after arg(), so a
        // "%1" inside it is not replaced.
        e.log_line = QStringLiteral("Inet1=%1:").arg(response_code) + response_info;
        e.inet_status = 3;
    } else if (state == kStateCompleted) {
        e.inet_status = 4;
    }
    return e;
}

void Inet::StateChanged(int state, int response_code, const QString& response_info)
{
    const InetStateEffect e = inet_state_effect(state, response_code, response_info);
    if (e.log_line)
        write_log_program(*e.log_line);
    if (e.inet_status)
        inet_status = *e.inet_status;
    // Other handlers run here, so state such as the cancel flag can differ once the call returns.
    process_pending_events();
}

QByteArray Inet::OpenURL(const QString& url)
{
    // While the flag is set no request is started; the call ends as an error with status 3.
    if (interrotto_) {
        StateChanged(kStateError, QNetworkReply::OperationCanceledError, QStringLiteral("Request canceled"));
        return {};
    }
    // The one deadline is the wait's: a transfer time-out of its own would
    // race with it and end the request as "canceled" instead of "timed out".
    QNetworkRequest request{QUrl(url)};
    // Sets the status to 10, which stays until state 4 or an error replaces it.
    StateChanged(3);
    const std::unique_ptr<QNetworkReply, ReplyDeleter> reply(manager_.get(request));
    // The transport stops reading once the reply holds more than a server
    // file can, so a huge or endless reply never fills the memory.
    reply->setReadBufferSize(kMaxServerFileBytes + 1);
    // The read buffer holds one byte more than the limit; at exactly the limit bytesAvailable()
    // could never exceed it. A declared length over the limit ends the wait early, and a missing
    // header reads as 0 and leaves the decision to the byte count.
    const auto too_large = [&] {
        return reply->bytesAvailable() > kMaxServerFileBytes ||
               reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kMaxServerFileBytes;
    };
    // False means that the time ran out before the reply finished, grew too large or was
    // cancelled.
    if (!wait_until([&] { return reply->isFinished() || too_large() || interrotto_; }, timeout_ms)) {
        reply->abort();
        StateChanged(kStateError, kTimeoutResponseCode, QStringLiteral("Request timed out"));
        return {};
    }
    // Tested before the size and the status, so a cancelled request is reported as such whatever
    // had arrived by then.
    if (interrotto_) {
        reply->abort();
        StateChanged(kStateError, QNetworkReply::OperationCanceledError, QStringLiteral("Request canceled"));
        return {};
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Tested again because the wait also ends when the reply is finished, which says nothing about
    // its size.
    if (too_large()) {
        reply->abort();
        // State 4 sets the status to 0, so the error must come after it to leave 3.
        StateChanged(4);
        StateChanged(kStateError, status.toInt(),
                     QStringLiteral("Reply larger than %1 bytes, dropped").arg(kMaxServerFileBytes));
        return {};
    }
    // No HTTP status means that no HTTP answer came, for example when the host was not found. The
    // log then gets Qt's own error number and text.
    if (!status.isValid()) {
        StateChanged(kStateError, static_cast<int>(reply->error()), reply->errorString());
        return {};
    }
    StateChanged(4);
    const int code = status.toInt();
    // The reply's error is tested as well, because a transfer can break off after a good status
    // code.
    if (code < 200 || code > 299 || reply->error() != QNetworkReply::NoError) {
        StateChanged(kStateError, code, reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        return {};
    }
    const QByteArray body = reply->readAll();
    // Only logs: the 0 set by state 4 stays and tells scarica that the fetch succeeded.
    StateChanged(8);
    return body;
}

// Gives two bytes for each character, the low one first: "A" becomes 41 00 in hexadecimal.
QByteArray testo_scaricato(const QByteArray& body)
{
    const QString text = decode_ansi(body);
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

bool indirizzo_ipv4_valido(const QString& text)
{
    const QStringList octets = text.split(QLatin1Char('.'));
    if (octets.size() != 4)
        return false;
    for (const QString& o : octets) {
        // Rejects the empty part in "1..2.3" and keeps the number short enough for toInt.
        if (o.isEmpty() || o.size() > 3)
            return false;
        // toInt alone would accept a sign or blanks, so each character must be a digit from 0 to
        // 9.
        for (const QChar c : o) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        if (o.toInt() > 255)
            return false;
    }
    return true;
}

// Fills copies of both records from the lines, noting bad values on the way, and writes the copies
// back only when the whole file passes. Returns false for a refused file.
bool leggi_server_setup(const LineArray& lines)
{
    // Read into copies: a refused file leaves nothing of itself behind.
    StelmarServerSetup s = stelmar_server_setup;
    MakerServerSettings m = maker_server_settings;
    const ChiaviServizio& chiavi = dati_programma.chiavi;
    FileServer file(lines);
    Checks checks;
    const QString sql = QStringLiteral("SQL_server_log");
    const QString my_sql = QStringLiteral("My_SQL_Server");
    const QString version = QStringLiteral("CHK_version");
    const QString demo = QStringLiteral("Demo_Baord_Stelmar");
    const auto versione = [&](const char* key) {
        const QString value = file.campo(version, QLatin1String(key), QStringLiteral("0"));
        checks.number(QLatin1String(key), value, 0, kRegisterMax);
        return numero(value);
    };

    s.srv_PWD_CHG = file.campo(QStringLiteral("Passwd"), QStringLiteral("PWD_CHG"), chiavi.PWD_CHG);
    s.srv_SQL_name_server = file.campo(sql, QStringLiteral("SQL_name_server"), QString());
    m.srv_SQL_IP_server = file.campo(sql, QStringLiteral("SQL_IP_server"), kDefaultSqlIpServer,
                                     &m.given.SQL_IP_server);
    // The default is checked in the same way when the file lacks the key.
    checks.address(QStringLiteral("SQL_IP_server"), m.srv_SQL_IP_server);
    m.srv_SQL_IP_server2 = file.campo(sql, QStringLiteral("SQL_IP_server2"), kDefaultSqlIpServer2,
                                      &m.given.SQL_IP_server2);
    checks.address(QStringLiteral("SQL_IP_server2"), m.srv_SQL_IP_server2);
    const QString udp_port = file.campo(sql, QStringLiteral("SQL_UDP_PORT"), QStringLiteral("9999"),
                                        &m.given.SQL_UDP_PORT);
    // The limit is 32767 and not 65535, because the port is kept in a signed 16-bit element.
    checks.number(QStringLiteral("SQL_UDP_PORT"), udp_port, 1, kRegisterMax);
    m.srv_SQL_UDP[0] = numero(udp_port);
    const QString udp_rate = file.campo(sql, QStringLiteral("SQL_UDP_RATE"), QStringLiteral("60"),
                                        &m.given.SQL_UDP_RATE);
    checks.number(QStringLiteral("SQL_UDP_RATE"), udp_rate, 0, kRegisterMax);
    m.srv_SQL_UDP[1] = numero(udp_rate);
    m.srv_NTP_IP_server = file.campo(QStringLiteral("NTP_server"), QStringLiteral("NTP_IP_server"),
                                     kDefaultNtpIpServer, &m.given.NTP_IP_server);
    checks.address(QStringLiteral("NTP_IP_server"), m.srv_NTP_IP_server);
    s.srv_Mysql_IP_server = file.campo(my_sql, QStringLiteral("Mysql_IP_server"), kDefaultMysqlIpServer);
    s.srv_Mysql_User = file.campo(my_sql, QStringLiteral("Mysql_User"), chiavi.Mysql_User);
    s.srv_Mysql_Passwd = file.campo(my_sql, QStringLiteral("Mysql_Passwd"), chiavi.Mysql_Passwd);
    s.srv_Quarvel_Major = versione("Quarvel_Major");
    s.srv_Quarvel_Minor = versione("Quarvel_Minor");
    s.srv_Quarvel_Release = versione("Quarvel_Release");
    s.srv_version = testo_versione(s);
    m.srv_Demo_name = file.campo(demo, QStringLiteral("Demo_name"), kDefaultDemoName);
    s.srv_Demo_IP = file.campo(demo, QStringLiteral("Demo_IP"), kDefaultDemoIp);
    checks.address(QStringLiteral("Demo_IP"), s.srv_Demo_IP);
    m.srv_Demo_TCP_PORT = file.campo(demo, QStringLiteral("Demo_TCP_PORT"), QStringLiteral("501"));
    // This port stays text, so the full range up to 65535 is allowed.
    checks.number(QStringLiteral("Demo_TCP_PORT"), m.srv_Demo_TCP_PORT, 1, kPortMax);
    m.srv_Demo_Passwd_RO = file.campo(demo, QStringLiteral("Passwd_RO"), QString());
    m.srv_Demo_Passwd_RW = file.campo(demo, QStringLiteral("Passwd_RW"), QString());
    m.srv_Demo_Passwd_URO = file.campo(demo, QStringLiteral("Passwd_URO"), QString());
    m.srv_Demo_Passwd_URW = file.campo(demo, QStringLiteral("Passwd_URW"), QString());

    // A page of a portal, a proxy or a moved site: not a server file at all.
    if (!file.any_key_found())
        return rifiuta(QStringLiteral("no section or key of a server setup file in it"));
    // Comes after the key test, so a foreign page is reported as one and not as a file with bad
    // values.
    if (!checks.ok())
        return rifiuta(QStringLiteral("a value is not valid"));
    // The name needs at least 6 characters. With a shorter one the file is still accepted and true
    // returned, but server_setup_OK stays false.
    s.server_setup_OK = s.srv_SQL_name_server.size() > 5;
    s.server_file_refused = false;
    stelmar_server_setup = s;
    m.fetched_and_parsed = true;
    maker_server_settings = m;
    return true;
}

// Writes straight into the global record, so a key missing from this file replaces an earlier
// value: a text becomes empty, a switch is read as TRUE.
void leggi_email_setup(const LineArray& lines)
{
    T_email& e = email_server_system;
    const QString s = QStringLiteral("Email");
    const auto campo = [&](const char* key, const QString& default_value) {
        return get_field(s, QLatin1String(key), lines, default_value, true);
    };
    const auto testo = [&](const char* key) { return campo(key, QString()); };
    const auto booleano = [&](const char* key) { return settings_bool(campo(key, kTrue)); };
    e.POP3Host = testo("POP3Host");
    e.SMTPHost = testo("SMTPHost");
    e.UserName_Auth = testo("UserName_Auth");
    e.Password_auth = testo("Password_auth");
    e.UseAuthentication = booleano("UseAuthentication");
    e.From_email = testo("From_email");
    e.From_Name = testo("From_Name");
    e.To_email = testo("To_email");
    e.To_Name = testo("To_Name");
    e.Cc_Email = testo("Cc_Email");
    e.Cc_Name = testo("Cc_Name");
    e.BCc_Email = testo("BCc_Email");
    e.bReceipt = booleano("bReceipt");
    e.bPopLogin = booleano("bPopLogin");
}

void Retrive_stelmar_server_setup(Inet& inet, const QString& url_web)
{
    // Cleared before the download, so a failed fetch does not leave the flags of an earlier one.
    // The addresses and passwords read earlier do stay. With both server flags false after the
    // call, the refused flag tells a rejected file from a failed download.
    stelmar_server_setup.server_setup_OK = false;
    stelmar_server_setup.server_file_refused = false;
    maker_server_settings.fetched_and_parsed = false;
    if (scarica(inet, kServerName, url_web + kServerSetupPath))
        leggi_server_setup(righe_ini);
}

void Retrive_stelmar_email_setup(Inet& inet, const QString& url_web)
{
    // A failed fetch keeps the earlier e-mail settings, and only the log tells.
    if (scarica(inet, kEmailName, url_web + kEmailSetupPath))
        leggi_email_setup(righe_ini);
}

// Gathers values from the two records that one accepted server file fills together.
ServerFileView vista_file_server()
{
    ServerFileView v;
    v.server_setup_OK = stelmar_server_setup.server_setup_OK;
    v.server_file_refused = stelmar_server_setup.server_file_refused;
    v.srv_SQL_name_server = stelmar_server_setup.srv_SQL_name_server;
    v.srv_NTP_IP_server = maker_server_settings.srv_NTP_IP_server;
    v.srv_SQL_IP_server = maker_server_settings.srv_SQL_IP_server;
    v.srv_SQL_IP_server2 = maker_server_settings.srv_SQL_IP_server2;
    v.srv_SQL_UDP = maker_server_settings.srv_SQL_UDP;
    return v;
}

bool protected_writes_allowed(const QString& typed)
{
    const QString& password = stelmar_server_setup.srv_PWD_CHG;
    // An empty stored password allows nothing, not even an empty entry. Only the typed text is
    // upper-cased, so "abc" matches a stored "ABC".
    return !password.isEmpty() && typed.toUpper() == password;
}

VerdettoVersione controllo_nuova_versione(const StelmarServerSetup& server, const VersioneProgramma& programma,
                                          bool chk_newver)
{
    VerdettoVersione v;
    // No server file read (empty) or no version in it (the marker): no verdict.
    if (server.srv_version.isEmpty() || server.srv_version == kStringNotFound)
        return v;
    // A lower part counts only when the parts above it are equal: 5.2.0 is newer than 5.1.9, while
    // 4.9.9 is not newer than 5.0.0.
    const bool newer = server.srv_Quarvel_Major > programma.major ||
                       (server.srv_Quarvel_Major == programma.major &&
                        (server.srv_Quarvel_Minor > programma.minor ||
                         (server.srv_Quarvel_Minor == programma.minor &&
                          server.srv_Quarvel_Release > programma.revision)));
    if (!newer) {
        v.esito = VerdettoVersione::Esito::VersioneOK;
        v.pannello = QStringLiteral("VERSION: OK");
        return v;
    }
    v.esito = VerdettoVersione::Esito::NuovaVersione;
    v.pannello = QStringLiteral("NEW VERSION:") + server.srv_version;
    v.rialzato = true;
    // The switch governs the message alone; the panel text and rialzato are set for a newer
    // version either way.
    if (chk_newver) {
        v.messaggio = messaggio(18) + QStringLiteral("\r\n") + kAppTitle + QStringLiteral(" - ") +
                      QStringLiteral("%1.%2.%3").arg(programma.major).arg(programma.minor).arg(programma.revision) +
                      QStringLiteral("\r\n") + kURL_web_default;
    }
    return v;
}

// Puts the three records back to their defaults; the lines in righe_ini are not touched.
void reset_maker_files_state()
{
    stelmar_server_setup = StelmarServerSetup{};
    email_server_system = T_email{};
    maker_server_settings = MakerServerSettings{};
}
