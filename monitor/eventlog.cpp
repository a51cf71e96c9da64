/*
 * Reads, shows, exports and purges the stored events of the connected controller, and asks for
 * their download. The grid and the export file are both built from read_stored_events and share
 * event_date_text and kEventFields, so they agree in order and wording. EventLogState works
 * through a cell of richieste_query: ask_download and purge set it to 1, and tick waits for 2
 * before it fills the grid. Times are shown in UTC or in local time with the zone's name.
 */
#include "monitor/eventlog.h"

#include "monitor/filestamp.h"
#include "monitor/storedtime.h"

#include "core/ansicodec.h"
#include "core/dateconversion.h"
#include "core/makers.h"
#include "core/programlog.h"
#include "core/programsettings.h"
#include "core/services.h"
#include "core/timezonestate.h"
#include "core/wholefile.h"
#include "datawindow/entryvalue.h"
#include "link/eventlog.h"
#include "link/identity.h"
#include "link/richieste.h"
#include "link/tcplink.h"

#include <QDir>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>

namespace {

// Sets the column order after the date in both grid and export, so the grid titles must follow it.
const char* const kEventFields[] = {"IDevento", "Evento", "dato1", "dato2", "descr"};

// Without group separators, since such a text can come back through event_count_from_text: 1250
// must not turn into "1,250". Shortest form keeps a half: a capacity of 250 gives "62.5" for the
// quarter in a locale with a decimal point.
QString count_text(double value, const QLocale& locale)
{
    QLocale l(locale);
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(value, 'f', QLocale::FloatingPointShortest);
}

QString field_text(const QSqlRecord& r, const char* name)
{
    return nz_testo(r.value(QString::fromLatin1(name)));
}

QString fill_error_line(int step, const QString& number, const QString& text)
{
    return QStringLiteral("LOG_E Timer_logdati_Timer() ERROR passo %1 %2 %3").arg(step).arg(number, text);
}

} // namespace

QStringList event_count_entries(int capacity, const QLocale& locale)
{
    return {QStringLiteral("20"), QStringLiteral("100"), count_text(capacity / 4.0, locale),
            count_text(capacity / 2.0, locale), QString::number(capacity)};
}

qint32 event_count_from_text(const QString& text)
{
    // Limited before the cast, because converting a double outside the qint32 range is undefined.
    // By the rounding below, 62.5 becomes 62 and 63.5 becomes 64.
    const double value = std::clamp(leading_value(text), -2147483648.0, 2147483647.0);
    return static_cast<qint32>(std::nearbyint(value)); // the default rounding takes halves to even
}

LocalDb::Result read_stored_events(const QString& serial)
{
    return LocalDb::query(QStringLiteral("SELECT * FROM logeventi WHERE Qvserial=? ORDER BY data DESC"), {serial});
}

LocalDb::Result purge_stored_events(const QString& serial)
{
    return LocalDb::exec(QStringLiteral("DELETE FROM logeventi WHERE Qvserial=?"), {serial});
}

QString event_date_text(const QVariant& stored, bool utc, const QString& zone_name, const QLocale& locale)
{
    QDateTime when = stored_log_time(stored);
    // Text that holds no date is returned as stored, without a zone mark.
    if (!when.isValid())
        return nz_testo(stored);
    // The stored time is taken as UTC, so only the local view is converted. This comes before the
    // formatting because the shift can change the date as well.
    if (!utc)
        when = UTCToLocalTime(when);
    const QString text = locale.toString(when.date(), QLocale::ShortFormat) + u' ' +
                         when.time().toString(QStringLiteral("HH:mm:ss"));
    return utc ? text + QStringLiteral(" (GMT UTC)") : text + QStringLiteral(" (") + zone_name + u')';
}

QVector<QStringList> event_grid_rows(const QList<QSqlRecord>& events, const QStringList& titles, bool utc,
                                     const QString& zone_name)
{
    QVector<QStringList> rows;
    // Room for the title row and the two blank rows at the end.
    rows.reserve(events.size() + 3);
    rows.append(titles);
    for (const QSqlRecord& r : events) {
        QStringList row{event_date_text(r.value(QStringLiteral("data")), utc, zone_name)};
        for (const char* f : kEventFields)
            row.append(field_text(r, f));
        rows.append(row);
    }
    rows.append(QStringList(kEventGridColumns, QString()));
    rows.append(QStringList(kEventGridColumns, QString()));
    return rows;
}

QString event_export_name(const QString& maker, const QString& model, const QString& serial,
                          const QDateTime& local_now)
{
    return QStringLiteral("Log_eventi_%1_%2_%3_").arg(maker, model, serial) + file_time_stamp(local_now) +
           QStringLiteral(".txt");
}

// One line per event with seven fields: serial, date and the five event fields. There is no header
// line, and no events give empty bytes.
QByteArray event_export_bytes(const QList<QSqlRecord>& events, bool utc, const QString& zone_name)
{
    const QString sep = QStringLiteral(";\t");
    QString text;
    for (const QSqlRecord& r : events) {
        QStringList fields{field_text(r, "Qvserial"), event_date_text(r.value(QStringLiteral("data")), utc, zone_name)};
        for (const char* f : kEventFields)
            fields.append(field_text(r, f));
        text += fields.join(sep) + QStringLiteral("\r\n");
    }
    return encode_ansi(text);
}

// Ends in one of three ways: a file written and announced, a failure logged and shown, or no
// events, where it returns at once without file or message. Only failures reach the lines after
// the branches.
EventExportOutcome esporta_eventi_SDF(bool utc)
{
    EventExportOutcome out;
    const LocalDb::Result events = read_stored_events(scheda_connessa.serial);
    if (!events) {
        out.kind = EventExportOutcome::Kind::Failed;
        out.error = QStringLiteral("esporta_eventi_SDF() ") + events.error_number + u' ' + events.error_text;
    } else if (events.rows.isEmpty()) {
        return out;
    } else {
        const QString name = event_export_name(nome_costruttore(scheda_connessa.costruttore),
                                               nome_modello(scheda_connessa.costruttore, scheda_connessa.modello),
                                               scheda_connessa.serial, clock_service().local_now());
        out.path = QDir(program_settings.app_path + QStringLiteral("Log_dati")).filePath(name);
        // Written whole or not at all: a failure leaves an earlier file as it was.
        const WholeFileResult r =
            write_whole_file(out.path, event_export_bytes(events.rows, utc, GetTimeZoneInfo()));
        if (r) {
            out.kind = EventExportOutcome::Kind::Written;
            notifier().message(QStringLiteral("File :\r\n") + out.path + QStringLiteral("\r\n created"));
            return out;
        }
        out.kind = EventExportOutcome::Kind::Failed;
        out.error = QStringLiteral("esporta_eventi_SDF() ") + whole_file_failure(out.path, r.reason);
    }
    write_log_program(out.error);
    notifier().message(out.error);
    return out;
}

int EventLogState::ask_download(const QString& count_text)
{
    // The count is set before the request is raised, so it is in place when the request is seen.
    numero_eventi = event_count_from_text(count_text);
    richieste_query[kLogERow][kEventLogColumn] = 1;
    return 1000;
}

EventLogState::Fill EventLogState::tick(bool utc, const QStringList& titles)
{
    Fill fill;
    // An empty Fill with done unset tells the caller to keep waiting.
    if (!connesso_TCP || richieste_query[kLogERow][kEventLogColumn] != 2)
        return fill;
    fill.done = true;
    // Reset before the read, so a failed query is reported once and not again at each tick.
    richieste_query[kLogERow][kEventLogColumn] = 0;
    const LocalDb::Result events = read_stored_events(scheda_connessa.serial);
    if (!events) {
        fill.error = fill_error_line(1, events.error_number, events.error_text);
        write_log_program(fill.error);
        notifier().message(fill.error);
        return fill;
    }
    QString zone = QStringLiteral("UTC");
    if (!utc) {
        zone = GetTimeZoneInfo();
        // This text marks a zone without a usable name. The rows are then built in UTC, and
        // switch_to_utc tells the caller so that its own setting can follow.
        if (zone == QStringLiteral("UTC??")) {
            write_log_program(fill_error_line(4, QStringLiteral("0"), QStringLiteral("time zone name not available")));
            fill.switch_to_utc = true;
            utc = true;
        }
    }
    fill.rows = event_grid_rows(events.rows, titles, utc, zone);
    return fill;
}

bool EventLogState::purge()
{
    // Without a link the stored events are kept, as no download could replace them.
    if (!connesso_TCP)
        return false;
    purge_stored_events(scheda_connessa.serial); // a failure still asks for the download
    richieste_query[kLogERow][kEventLogColumn] = 1;
    return true;
}
