#pragma once
// The maker's two server files, fetched once per start from the maker's web
// server: the server setup file (configuration password, data and time
// servers pushed to the controller, MySQL account, newest program version,
// demo controller) and the mail setup file (the maker's mail defaults). Then
// the version check of the status bar's panel 8.
//
// The HTTP client Inet keeps the fetch state inet_status the way the main
// window's state notifications set it: 0 after a good fetch, non-zero after a
// refused connection, an HTTP error answer or a time-out.

#include "core/textfile.h"
#include "mainwin/settingsfile.h"
#include "settings/networkinfo.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>
#include <QtGlobal>

#include <optional>

inline const QString kServerSetupPath = QStringLiteral("/SYSTEM_SERVER/SQL_Server_system.txt");
inline const QString kEmailSetupPath = QStringLiteral("/SYSTEM_SERVERS/Email_Server_system.txt");
constexpr int kInetTimeoutMs = 15000;
// The largest reply taken for a server file; a server file holds at most 300
// short lines, so anything larger is dropped unread.
constexpr qint64 kMaxServerFileBytes = 64 * 1024;

// The server settings that stay in the main window's layer; the values pushed
// to the controller and the demo controller are in maker_server_settings
// (link/makerservers.h).
struct StelmarServerSetup {
    QString srv_PWD_CHG; // configuration password of the protected writes
    QString srv_SQL_name_server;
    QString srv_Mysql_IP_server;
    QString srv_Mysql_User;
    QString srv_Mysql_Passwd;
    qint16 srv_Quarvel_Major = 0;
    qint16 srv_Quarvel_Minor = 0;
    qint16 srv_Quarvel_Release = 0;
    QString srv_Demo_IP;
    // "major.minor.release", or the missing-text marker for 0.0.0; empty
    // until a server file has been read.
    QString srv_version;
    // The file was read, every address, port and rate in it is valid, and it
    // names a data server.
    bool server_setup_OK = false;
    // The fetched file was refused: it holds no key of a server file (a web
    // page in its place) or a value that fails its check. Nothing of it was
    // kept.
    bool server_file_refused = false;
};

extern StelmarServerSetup stelmar_server_setup;

// The maker's mail defaults, from the mail setup file.
extern T_email email_server_system;

// Built-in values of the server file's keys that name the maker's servers.
inline const QString kDefaultSqlIpServer = QStringLiteral("192.0.2.10");
inline const QString kDefaultSqlIpServer2 = QStringLiteral("192.0.2.11");
inline const QString kDefaultNtpIpServer = QStringLiteral("192.0.2.123");
inline const QString kDefaultMysqlIpServer = QStringLiteral("mysql.stelmar.example");
inline const QString kDefaultDemoName = QStringLiteral("demo.stelmar.example");
inline const QString kDefaultDemoIp = QStringLiteral("192.0.2.50");

// The log line and the new fetch state of one state notification.
struct InetStateEffect {
    std::optional<QString> log_line;
    std::optional<qint16> inet_status;
};
InetStateEffect inet_state_effect(int state, int response_code = 0, const QString& response_info = QString());

// The main window's HTTP client.
class Inet {
public:
    qint16 inet_status = 0;
    int timeout_ms = kInetTimeoutMs;

    // Fetches url and returns the body; the state notifications of the
    // fetch set inet_status. The body counts only when inet_status is 0. A
    // reply larger than kMaxServerFileBytes is dropped as an error answer.
    QByteArray OpenURL(const QString& url);
    // Ends the fetch under way, and any later one at once, as failed: the
    // program is closing.
    void interrompi() { interrotto_ = true; }
    // A state notification: its log line, the new fetch state, then pending
    // events run.
    void StateChanged(int state, int response_code = 0, const QString& response_info = QString());

private:
    QNetworkAccessManager manager_;
    bool interrotto_ = false;
};

// The bytes the fetch hands to the line converter: the body as text in the
// ANSI code page, each character as two bytes, low byte first.
QByteArray testo_scaricato(const QByteArray& body);

// Reads the server setup lines into the server settings; false when the
// lines hold no key of a server file, or an address, port, rate or version
// number fails its check: the file is then refused whole, the refusal logged
// and server_file_refused set, and the settings stay as they were.
bool leggi_server_setup(const LineArray& lines);
// Reads the mail setup lines into email_server_system.
void leggi_email_setup(const LineArray& lines);

// The two fetches from url_web (scheme and host, no trailing "/").
void Retrive_stelmar_server_setup(Inet& inet, const QString& url_web);
void Retrive_stelmar_email_setup(Inet& inet, const QString& url_web);

// What the network window's information panel shows of the server file.
ServerFileView vista_file_server();

// A dotted IPv4 address: four decimal octets 0 to 255.
bool indirizzo_ipv4_valido(const QString& text);

// Whether the typed configuration password opens the protected writes: never
// while srv_PWD_CHG is empty, else when the upper-cased text equals it.
bool protected_writes_allowed(const QString& typed);

// The version check of the start-up.
struct VerdettoVersione {
    enum class Esito { NessunVerdetto, NuovaVersione, VersioneOK };
    Esito esito = Esito::NessunVerdetto;
    QString pannello;  // panel 8
    bool rialzato = false; // raised bevel (new version), else inset
    QString messaggio; // the message box's text; empty for none
};
struct VersioneProgramma {
    int major = 0;
    int minor = 0;
    int revision = 0;
};
VerdettoVersione controllo_nuova_versione(const StelmarServerSetup& server, const VersioneProgramma& programma,
                                          bool chk_newver);

// Puts the server settings, the mail defaults and the link's copy back to
// their start values.
void reset_maker_files_state();
