#pragma once
// The server-data report: one controller's connection record, its status
// records and its events between two dates, read from the maker's server
// (schema vormex), merged newest first into a text file in "sondalog" under
// the data folder. Progress and the header go to the report box; the state
// lives in a three-value enum that the panel paints on its state box.

#include "customers/rdoconn.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>

// Colours of the state box (0x00BBGGRR): idle light green, running light
// red, ended or stop requested light yellow.
enum class StatoReport { Idle, Running, Ended };
quint32 colore_stato(StatoReport s);

// A serial walked two characters at a time, a point after every pair that
// starts before the last two characters: 001A2B3C4D5E gives 00.1A.2B.3C.4D.5E.
QString format_serial_dotted(const QString& text);
// Exactly 12 hexadecimal digits.
bool seriale_valido(const QString& serial);

// "MySql_Log_" + dotted serial + "_" + y_m_d_h_m_s of the local start + ".txt".
QString nome_file_report(const QString& serial_dotted, const QDateTime& local);

// The stored calendar date of the last connection lies more than one day before today.
bool connessione_vecchia(const QDate& connessione, const QDate& oggi);
// The drive type assumed for a boiler maker: ATV12 for 8, Delta VFD022E for
// 13 to 17, none for the others (codes of the protocol last set up).
quint8 tipo_drive_predefinito(int costruttore);
// Events preceded by the warning line.
bool evento_con_avviso(int id);

// A date box's date, typed in the regional or the ISO form; nothing when it is no date.
std::optional<QDate> data_report(const QString& testo);

// How the report shows a stored UTC time: as stored with " (GMT UTC)", or in
// local time with the zone's name in parentheses.
struct FormaOra {
    bool utc = false;
    QString zona;
};
QString testo_ora(const QDateTime& utc, const FormaOra& forma);

struct RigaConnessione {
    QString fw_ver;
    QString serial;
    int costruttore = 0;
    int modello = 0;
    QString emer_active;
    QString host_ip;
    QDateTime conn_time;
};
// The header, ending with two line ends.
QString intestazione_report(const RigaConnessione& c, const FormaOra& forma, const QDate& oggi, bool modo_E,
                            quint8 drive);

struct RigaStato {
    QDateTime conn_time;
    qint16 status_id = 0;
    qint16 texaust = 0;
    qint16 tboiler_now = 0;
    qint16 tboiler = 0;
    qint16 steam_press = 0;
    qint16 toutside = 0;
    qint16 lambda = 0;
    qint16 chamber_pa = 0;
};
QString riga_stato(const RigaStato& s, const FormaOra& forma);

struct RigaEvento {
    QDateTime conn_time;
    int events_id = 0;
    qint64 data1 = 0;
    qint64 data2 = 0;
};
// The event line, after the warning line and its line end for the events that have one.
QString riga_evento(const RigaEvento& e, const FormaOra& forma, quint8 drive);

// What the report needs of its panel.
class VistaReport {
public:
    virtual ~VistaReport() = default;
    virtual void mostra(const QString& testo) = 0; // the report box holds this text
    virtual void accoda(const QString& testo) = 0; // appended to the report box
    virtual void conteggio(const QString& testo) = 0;
    virtual StatoReport stato() const = 0;
    virtual void imposta_stato(StatoReport s) = 0;
    virtual void lascia_eventi() = 0;          // lets pending window events run
    virtual void apri_file(const QString& path) = 0; // the system text viewer
};

struct RichiestaReport {
    QString serial_dotted;
    QString inizio; // the date boxes' texts
    QString fine;
    bool utc = false;
    ParametriServer server; // the read-only account; the database is fixed
    bool modo_E = false;
};

// Runs the report. Returns the file's path, empty when it could not be created.
QString init_MySql_DB(VistaReport& vista, const RichiestaReport& r);
