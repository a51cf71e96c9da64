#pragma once
// The event log as the local database holds it for the connected controller:
// the count list, the grid's texts, the purge and the export file. Plain
// functions and one state class, so the window stays a thin shell.

#include "core/localdb.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The window's cell in the request-flag table.
constexpr int kLogERow = 6;
constexpr int kEventLogColumn = 10;
constexpr int kEventGridColumns = 6;
// Column widths of the grid, twips.
constexpr int kEventGridWidths[kEventGridColumns] = {4000, 1000, 3500, 1500, 1500, 4700};

// The entries of the count list for an event-log capacity: 20, 100, the exact
// quarter and half (in the locale's number format) and the capacity.
QStringList event_count_entries(int capacity, const QLocale& locale = QLocale());
// The number at the start of a count text ("." as decimal point), rounded
// half to even; 0 when the text starts with no number.
qint32 event_count_from_text(const QString& text);

// The stored events of one controller, newest first.
LocalDb::Result read_stored_events(const QString& serial);
// Deletes every stored event of one controller.
LocalDb::Result purge_stored_events(const QString& serial);

// A stored date as the grid and the export show it: in UTC with
// " (GMT UTC)", or in local time with the zone's name in parentheses.
// Formatted from the value: the short date of the locale and hh:mm:ss.
QString event_date_text(const QVariant& stored, bool utc, const QString& zone_name,
                        const QLocale& locale = QLocale());

// The grid's texts: row 0 the titles, then one row per event, then two empty
// rows (records + 3 rows in all).
QVector<QStringList> event_grid_rows(const QList<QSqlRecord>& events, const QStringList& titles, bool utc,
                                     const QString& zone_name);

// The export file's name for a controller at a local time, no leading zeros.
QString event_export_name(const QString& maker, const QString& model, const QString& serial,
                          const QDateTime& local_now);
// The export's bytes: one line per event, fields ";" TAB, CR LF, Windows-1252.
QByteArray event_export_bytes(const QList<QSqlRecord>& events, bool utc, const QString& zone_name);

struct EventExportOutcome {
    enum class Kind { NoEvents, Written, Failed } kind = Kind::NoEvents;
    QString path;
    QString error;
};
// Writes the connected controller's stored events into the data folder's
// "Log_dati" (clock and names from the shared services) and tells the user:
// the closing message when written, the error when it fails (no file is
// left then), nothing when no event is stored.
EventExportOutcome esporta_eventi_SDF(bool utc);

// The window's logic: the download request and the grid fill.
class EventLogState {
public:
    // What a fill produced.
    struct Fill {
        bool done = false;            // the tick filled (or tried to fill) the grid
        QVector<QStringList> rows;    // the grid's texts (empty when the read failed)
        bool switch_to_utc = false;   // the zone's name was unavailable: dates in UTC
        QString error;                // the message shown, empty when none
    };

    // Asks for the download of the count in text: numero_eventi, the cell, and
    // the timer interval to use (1000 ms).
    int ask_download(const QString& count_text);
    // One tick of Timer_logdati: nothing unless the link is up and the cell
    // holds 2; then clears the cell and fills.
    Fill tick(bool utc, const QStringList& titles);
    // Purges the connected controller's events and asks again; false without link.
    bool purge();
};
