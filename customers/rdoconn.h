#pragma once
// The maker's MySQL server through Qt's MariaDB/MySQL driver.
//
// A connection serves one operation of the user (one report, one replica,
// one update, one run of the maintenance exports): it is opened at the start
// of that operation and closed at its end. Opening takes four steps, whose
// numbers appear in the error reports: 1 the log-in time-out (5 s, with read
// and write time-outs so that no statement waits for ever), 2 the cursor
// library (nothing to do here), 3 the connection values, 4 establishing the
// connection. The driver is the Qt driver named by the settings (QMARIADB or
// QMYSQL); any other name fails step 4.
//
// User, password, host ("host" or "host:port", port 3306 by default) and
// database go to the driver as separate values. The connect-string texts
// below are kept for reference and tests only: they hold the password, so
// nothing logs or shows them.

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

#include <optional>

class QSqlError;

constexpr int kLoginTimeoutS = 5;
constexpr int kReadTimeoutS = 30;
constexpr int kWriteTimeoutS = 30;
constexpr int kPortaMysql = 3306;

// Connect string, layout A: "uid=", user, "; pwd=", password, "; server=",
// server, "; driver={", driver, "};database=", database, "; dsn=;". Driver
// and database are trimmed; user, password and server go in unchanged.
QString connect_string_A(const QString& user, const QString& password, const QString& server,
                         const QString& driver, const QString& database);
// Layout B: layout A with "; Convert Zero Datetime = True; " between the
// server and "driver={".
QString connect_string_B(const QString& user, const QString& password, const QString& server,
                         const QString& driver, const QString& database);

// One message of the driver or the server: its text and its number.
struct VoceErrore {
    QString descrizione;
    QString numero;
};

// A failed call: its number (the server's error number where there is one)
// and text, and the messages of the driver and the server behind it.
struct ErroreServer {
    qint32 numero = 0;
    QString testo;
    QList<VoceErrore> voci;
};

ErroreServer errore_server(const QSqlError& e);

// The host and port of a server text; nothing for an unreadable port.
struct IndirizzoServer {
    QString host;
    int porta = kPortaMysql;
};
std::optional<IndirizzoServer> indirizzo_server(const QString& server);

struct ParametriServer {
    QString user;
    QString password;
    QString server;
    QString driver;
    QString database;
};

// The failed step of an opening and its error.
struct AperturaFallita {
    int passo = 0;
    ErroreServer errore;
};

// A column of a server table as the server describes it.
struct ColonnaServer {
    QString nome;
    QString tipo_dato;     // the bare type in lower case: "varchar", "datetime", "int", ...
    QString tipo;          // the full type: "varchar(40)", "char(200)", "int(11)", ...
    qint64 caratteri = 0;  // characters a text holds; 0 for any other type
    qint64 byte = 0;       // bytes a text holds; 0 for any other type
    QString set_caratteri; // a text's character set; empty for any other type
};

// A connection of its own, released when the object goes. Its session runs
// in strict mode whatever the server's own mode: a value a column cannot
// hold is refused, never cut or converted.
class ConnessioneServer {
public:
    ConnessioneServer();
    ~ConnessioneServer();
    ConnessioneServer(const ConnessioneServer&) = delete;
    ConnessioneServer& operator=(const ConnessioneServer&) = delete;

    // Steps 1 to 4; nothing when the connection is open.
    std::optional<AperturaFallita> apri(const ParametriServer& p);
    bool aperta() const;
    // Runs one statement with its values bound in order. A connection that
    // is not open sends nothing and fails.
    std::optional<ErroreServer> esegui(QSqlQuery& q, const QString& sql, const QVariantList& valori = {});
    // The select list of every column of a table, in the table's order, with
    // its date and time columns as colonna_testo gives them; with names given,
    // only the columns of those names (compared without regard to case).
    std::optional<ErroreServer> colonne_testo(const QString& tabella, QString& elenco,
                                              const QStringList& sole = {});
    // The columns of a table of the connection's database as the server
    // describes them, in the table's order.
    std::optional<ErroreServer> colonne_tabella(const QString& tabella, QList<ColonnaServer>& colonne);
    // The warnings and notes the server gave the last statement, each as its
    // number and text; empty when it gave none.
    std::optional<ErroreServer> avvisi(QStringList& testi);
    // A transaction: begun, committed or rolled back; false when the
    // connection is not open or the server refuses.
    bool inizia_transazione();
    bool conferma_transazione();
    bool annulla_transazione();
    void chiudi();

private:
    QString nome_;
    bool aperta_ = false;
};

// Dates read from the server travel as text: a date or time column is
// selected as the server's own text under its own name, and that text is
// read back with data_server. The value then never goes through the client
// library's decoding of the dates of prepared statements, which some of its
// versions get wrong (every date arrives empty).
//
// "CAST(`colonna` AS CHAR) AS `colonna`".
QString colonna_testo(const QString& colonna);
// A date the server sent as text ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", the
// latter with up to six digits of fractional seconds, of which the
// milliseconds are kept) as its wall-clock fields in a UTC QDateTime. Null, a
// zero date and a text that is no date give an invalid QDateTime.
QDateTime data_server(const QVariant& testo);

// The error report of an operation on the server: its program-log lines and
// its message boxes, in order.
struct RapportoErrore {
    QStringList log;
    QStringList messaggi;
};

// The report of the shared connection's operations. Open_RdoConn names its
// step; the other two take passo 0.
enum class OperazioneRdo { Open, SQLcmd, Close };
RapportoErrore rapporto_rdo(OperazioneRdo op, int passo, const ErroreServer& e);

// The report of a long procedure: "<nome>() ERROR passo <passo> SQL(<sql>) :"
// with the number and the text in the log; with con_voci a box of the step
// and one log line and box per message of the driver and the server, else
// the step's box alone. sql is the statement text with its placeholders.
RapportoErrore rapporto_procedura(const QString& nome, int passo, const QString& sql, const ErroreServer& e,
                                  bool con_voci);

// Writes the log lines, then shows the boxes one after the other.
void dai_rapporto(const RapportoErrore& r);

// The shared connection RdoConn: 0, or the error number after the report.
qint32 Open_RdoConn(const QString& user, const QString& password, const QString& server, const QString& driver,
                    const QString& database);
qint32 SQLcmd_RdoConn(const QString& statement, const QVariantList& valori = {});
qint32 Close_RdoConn();
// Whether the shared connection is open, and a transaction on it.
bool RdoConn_aperta();
bool Begin_RdoConn();
bool Commit_RdoConn();
bool Rollback_RdoConn();
