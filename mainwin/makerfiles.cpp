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
constexpr int kStateError = 11;
constexpr int kStateCompleted = 12;

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

// A value of the server file checked before it reaches the link.
class Checks {
public:
    void address(const QString& key, const QString& value)
    {
        if (!indirizzo_ipv4_valido(value))
            fail(key, value);
    }
    // A whole number within [low, high] once rounded.
    void number(const QString& key, const QString& value, int low, int high)
    {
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

QString campo(const QString& section, const QString& key, const LineArray& lines, const QString& default_value)
{
    return get_field(section, key, lines, default_value, true);
}

qint16 numero(const QString& text)
{
    return round_to_int16(leading_number(text));
}

QString testo_versione(const StelmarServerSetup& s)
{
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

InetStateEffect inet_state_effect(int state, int response_code, const QString& response_info)
{
    InetStateEffect e;
    if (state >= 0 && state < static_cast<int>(std::size(kStateLines))) {
        e.log_line = QLatin1String(kStateLines[state]);
        if (kStateStatus[state] >= 0)
            e.inet_status = static_cast<qint16>(kStateStatus[state]);
    } else if (state == kStateError) {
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
    process_pending_events();
}

QByteArray Inet::OpenURL(const QString& url)
{
    if (interrotto_) {
        StateChanged(kStateError, QNetworkReply::OperationCanceledError, QStringLiteral("Request canceled"));
        return {};
    }
    // The one deadline is the wait's: a transfer time-out of its own would
    // race with it and end the request as "canceled" instead of "timed out".
    QNetworkRequest request{QUrl(url)};
    StateChanged(3);
    const std::unique_ptr<QNetworkReply, ReplyDeleter> reply(manager_.get(request));
    // The transport stops reading once the reply holds more than a server
    // file can, so a huge or endless reply never fills the memory.
    reply->setReadBufferSize(kMaxServerFileBytes + 1);
    const auto too_large = [&] {
        return reply->bytesAvailable() > kMaxServerFileBytes ||
               reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kMaxServerFileBytes;
    };
    if (!wait_until([&] { return reply->isFinished() || too_large() || interrotto_; }, timeout_ms)) {
        reply->abort();
        StateChanged(kStateError, kTimeoutResponseCode, QStringLiteral("Request timed out"));
        return {};
    }
    if (interrotto_) {
        reply->abort();
        StateChanged(kStateError, QNetworkReply::OperationCanceledError, QStringLiteral("Request canceled"));
        return {};
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (too_large()) {
        reply->abort();
        StateChanged(4);
        StateChanged(kStateError, status.toInt(),
                     QStringLiteral("Reply larger than %1 bytes, dropped").arg(kMaxServerFileBytes));
        return {};
    }
    if (!status.isValid()) {
        StateChanged(kStateError, static_cast<int>(reply->error()), reply->errorString());
        return {};
    }
    StateChanged(4);
    const int code = status.toInt();
    if (code < 200 || code > 299 || reply->error() != QNetworkReply::NoError) {
        StateChanged(kStateError, code, reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        return {};
    }
    const QByteArray body = reply->readAll();
    StateChanged(8);
    return body;
}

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
        if (o.isEmpty() || o.size() > 3)
            return false;
        for (const QChar c : o) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        if (o.toInt() > 255)
            return false;
    }
    return true;
}

bool leggi_server_setup(const LineArray& lines)
{
    StelmarServerSetup& s = stelmar_server_setup;
    const ChiaviServizio& chiavi = dati_programma.chiavi;
    MakerServerSettings m = maker_server_settings;
    Checks checks;
    const QString sql = QStringLiteral("SQL_server_log");
    const QString my_sql = QStringLiteral("My_SQL_Server");
    const QString version = QStringLiteral("CHK_version");
    const QString demo = QStringLiteral("Demo_Baord_Stelmar");

    s.srv_PWD_CHG = campo(QStringLiteral("Passwd"), QStringLiteral("PWD_CHG"), lines, chiavi.PWD_CHG);
    s.srv_SQL_name_server = campo(sql, QStringLiteral("SQL_name_server"), lines, QString());
    m.srv_SQL_IP_server = campo(sql, QStringLiteral("SQL_IP_server"), lines, kDefaultSqlIpServer);
    checks.address(QStringLiteral("SQL_IP_server"), m.srv_SQL_IP_server);
    m.srv_SQL_IP_server2 = campo(sql, QStringLiteral("SQL_IP_server2"), lines, kDefaultSqlIpServer2);
    checks.address(QStringLiteral("SQL_IP_server2"), m.srv_SQL_IP_server2);
    const QString udp_port = campo(sql, QStringLiteral("SQL_UDP_PORT"), lines, QStringLiteral("9999"));
    checks.number(QStringLiteral("SQL_UDP_PORT"), udp_port, 1, kRegisterMax);
    m.srv_SQL_UDP[0] = numero(udp_port);
    const QString udp_rate = campo(sql, QStringLiteral("SQL_UDP_RATE"), lines, QStringLiteral("60"));
    checks.number(QStringLiteral("SQL_UDP_RATE"), udp_rate, 0, kRegisterMax);
    m.srv_SQL_UDP[1] = numero(udp_rate);
    m.srv_NTP_IP_server = campo(QStringLiteral("NTP_server"), QStringLiteral("NTP_IP_server"), lines,
                                kDefaultNtpIpServer);
    checks.address(QStringLiteral("NTP_IP_server"), m.srv_NTP_IP_server);
    s.srv_Mysql_IP_server = campo(my_sql, QStringLiteral("Mysql_IP_server"), lines, kDefaultMysqlIpServer);
    s.srv_Mysql_User = campo(my_sql, QStringLiteral("Mysql_User"), lines, chiavi.Mysql_User);
    s.srv_Mysql_Passwd = campo(my_sql, QStringLiteral("Mysql_Passwd"), lines, chiavi.Mysql_Passwd);
    s.srv_Quarvel_Major = numero(campo(version, QStringLiteral("Quarvel_Major"), lines, QStringLiteral("0")));
    s.srv_Quarvel_Minor = numero(campo(version, QStringLiteral("Quarvel_Minor"), lines, QStringLiteral("0")));
    s.srv_Quarvel_Release = numero(campo(version, QStringLiteral("Quarvel_Release"), lines, QStringLiteral("0")));
    s.srv_version = testo_versione(s);
    m.srv_Demo_name = campo(demo, QStringLiteral("Demo_name"), lines, kDefaultDemoName);
    s.srv_Demo_IP = campo(demo, QStringLiteral("Demo_IP"), lines, kDefaultDemoIp);
    checks.address(QStringLiteral("Demo_IP"), s.srv_Demo_IP);
    m.srv_Demo_TCP_PORT = campo(demo, QStringLiteral("Demo_TCP_PORT"), lines, QStringLiteral("501"));
    checks.number(QStringLiteral("Demo_TCP_PORT"), m.srv_Demo_TCP_PORT, 1, kPortMax);
    m.srv_Demo_Passwd_RO = campo(demo, QStringLiteral("Passwd_RO"), lines, QString());
    m.srv_Demo_Passwd_RW = campo(demo, QStringLiteral("Passwd_RW"), lines, QString());
    m.srv_Demo_Passwd_URO = campo(demo, QStringLiteral("Passwd_URO"), lines, QString());
    m.srv_Demo_Passwd_URW = campo(demo, QStringLiteral("Passwd_URW"), lines, QString());

    if (!checks.ok())
        return false; // nothing reaches the link
    m.fetched_and_parsed = false;
    maker_server_settings = m;
    s.server_setup_OK = s.srv_SQL_name_server.size() > 5;
    maker_server_settings.fetched_and_parsed = true;
    return true;
}

void leggi_email_setup(const LineArray& lines)
{
    T_email& e = email_server_system;
    const QString s = QStringLiteral("Email");
    const auto testo = [&](const char* key) { return campo(s, QLatin1String(key), lines, QString()); };
    const auto booleano = [&](const char* key) { return settings_bool(campo(s, QLatin1String(key), lines, kTrue)); };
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
    stelmar_server_setup.server_setup_OK = false;
    maker_server_settings.fetched_and_parsed = false;
    if (scarica(inet, kServerName, url_web + kServerSetupPath))
        leggi_server_setup(righe_ini);
}

void Retrive_stelmar_email_setup(Inet& inet, const QString& url_web)
{
    if (scarica(inet, kEmailName, url_web + kEmailSetupPath))
        leggi_email_setup(righe_ini);
}

bool protected_writes_allowed(const QString& typed)
{
    const QString& password = stelmar_server_setup.srv_PWD_CHG;
    return !password.isEmpty() && typed.toUpper() == password;
}

VerdettoVersione controllo_nuova_versione(const StelmarServerSetup& server, const VersioneProgramma& programma,
                                          bool chk_newver)
{
    VerdettoVersione v;
    // No server file read (empty) or no version in it (the marker): no verdict.
    if (server.srv_version.isEmpty() || server.srv_version == kStringNotFound)
        return v;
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
    if (chk_newver) {
        v.messaggio = messaggio(18) + QStringLiteral("\r\n") + kAppTitle + QStringLiteral(" - ") +
                      QStringLiteral("%1.%2.%3").arg(programma.major).arg(programma.minor).arg(programma.revision) +
                      QStringLiteral("\r\n") + kURL_web_default;
    }
    return v;
}

void reset_maker_files_state()
{
    stelmar_server_setup = StelmarServerSetup{};
    email_server_system = T_email{};
    maker_server_settings = MakerServerSettings{};
}
