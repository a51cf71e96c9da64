/*
 * Turns rows of the logdati table into what the charts window shows and what the text export
 * writes. The fixed series table links a check box index to its database column, and the range
 * queries are built from the ticked columns. Value and date queries share the same bounds and
 * order, so their rows pair up by position. The label functions all read the stored date through
 * stored_log_time and fall back to its text. The export at the end reads the whole log of the
 * connected controller, not the shown range.
 */
#include "monitor/charts.h"

#include "monitor/filestamp.h"
#include "monitor/storedtime.h"

#include "core/ansicodec.h"
#include "core/dateconversion.h"
#include "core/makers.h"
#include "core/programlog.h"
#include "core/programsettings.h"
#include "core/services.h"
#include "core/valuedisplay.h"
#include "core/wholefile.h"
#include "link/identity.h"

#include <QDir>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>

const std::array<ChartSeries, kChartBoxes>& chart_series()
{
    // The position in this table is the check box index, so moving a row changes which box selects
    // which column. The column texts go straight into SQL and must be real columns of logdati.
    static const std::array<ChartSeries, kChartBoxes> series = {{
        {"Temp_Fumi", "Temp.Fumi", "TempFumi"},
        {"Temp_Fiamma", "Temp.Fiamma", "TempFiamma"},
        {"Temp_Caldaia", "Temp.Caldaia", "TempOUT"},
        {"Temp_Ritorno", "Temp.Ritorno", "TempIN"},
        {"Temp_Externa", "Temp.Extern.", "TExter"},
        {"Lambda_CO", "Lambda CO", "Lambda"},
        {"Temp_Solare", "Temp.Solare", "TSolare"},
        {"Temp_Boiler", "Temp.Boiler", "TBoiler"},
        {"Camera_Pa", "Pressione camera Pa", "Camera_Pa"},
        {"Press_boiler", "Press. vapore caldaia", "Press_vapore"},
    }};
    return series;
}

QStringList chart_columns(const std::array<bool, kChartBoxes>& ticked)
{
    QStringList columns;
    // Box order decides column order, and the window later reads record fields by that same
    // position.
    for (int i = 0; i < kChartBoxes; ++i)
        if (ticked[static_cast<size_t>(i)])
            columns.append(QString::fromLatin1(chart_series()[static_cast<size_t>(i)].column));
    return columns;
}

// At least one column is needed, or the SELECT has nothing to read; the window returns before this
// call when no box is ticked. Both bounds are included, so first 1 and length 128 cover idx 1 to
// 129, up to 129 different idx values.
LocalDb::Result read_chart_range(const QString& serial, const QStringList& columns, int first, int length)
{
    // The column names come from the fixed series table only.
    return LocalDb::query(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                              QStringLiteral(" FROM logdati WHERE Qvserial=? AND idx >= ? AND idx <= ? ORDER BY idx"),
                          {serial, first, first + length});
}

LocalDb::Result read_chart_dates(const QString& serial, int first, int length)
{
    return LocalDb::query(
        QStringLiteral("SELECT data FROM logdati WHERE Qvserial=? AND idx >= ? AND idx <= ? ORDER BY idx"),
        {serial, first, first + length});
}

namespace {

// The stored date in the locale's short form and the time in the given form;
// the stored text itself when it holds no date.
QString date_and_time(const QVariant& stored, const QLocale& locale, const QString& time_format)
{
    const QDateTime when = stored_log_time(stored);
    if (!when.isValid())
        return nz_testo(stored);
    return locale.toString(when.date(), QLocale::ShortFormat) + u' ' + when.time().toString(time_format);
}

} // namespace

QString chart_row_label(const QVariant& stored, const QLocale& locale)
{
    const QDateTime when = stored_log_time(stored);
    // A sample at 10:07 gives "7", while 10:00 and 10:10 get the full label. An undated value also
    // goes on to chart_time_label, which returns its stored text.
    if (when.isValid() && when.time().minute() % 10 != 0)
        return QString::number(when.time().minute());
    return chart_time_label(stored, locale);
}

QString chart_time_label(const QVariant& stored, const QLocale& locale)
{
    return date_and_time(stored, locale, QStringLiteral("HH:mm"));
}

QString chart_sample_time(const QVariant& stored, const QLocale& locale)
{
    return date_and_time(stored, locale, QStringLiteral("HH:mm:ss"));
}

// Works in two passes: it collects the rows on a tenth minute, then keeps every step-th one. The
// result rises, and holds row indexes into the given list, not idx values from the table.
QList<int> chart_axis_rows(const QList<QVariant>& stored, int room)
{
    QList<int> tens;
    for (int r = 0; r < stored.size(); ++r) {
        const QDateTime when = stored_log_time(stored[r]);
        if (when.isValid() && when.time().minute() % 10 == 0)
            tens.append(r);
    }
    // A plot narrower than one label gives room 0, which would divide by zero below.
    room = std::max(room, 1);
    QList<int> rows;
    if (tens.isEmpty()) {
        // No sample on a tenth minute: rows spread evenly.
        const int n = static_cast<int>(stored.size());
        const int step = std::max(1, (n + room - 1) / room);
        for (int r = 0; r < n; r += step)
            rows.append(r);
        return rows;
    }
    const int n = static_cast<int>(tens.size());
    // Division rounded up, so the result never holds more than room rows: 25 candidates with room
    // 10 give step 3 and 9 labels, where a step of 2 would give 13.
    const int step = std::max(1, (n + room - 1) / room);
    for (int i = 0; i < n; i += step)
        rows.append(tens[i]);
    return rows;
}

bool chart_error_value(const QVariant& stored)
{
    if (stored.isNull())
        return true;
    const int v = stored.toInt();
    // The range is tested before the cast because a larger number would wrap: 65537 would become 1
    // and could match a code it does not stand for.
    return v >= -32768 && v <= 32767 && reserved_error_row(static_cast<qint16>(v)) >= 0;
}

QString chart_empty_message(qint16 cell)
{
    return cell == 1 ? QStringLiteral("wait....") : QStringLiteral("No data");
}

// The cell runs 0, 1, 2 and back to 0. At 0 a tick sets it to 1 and asks for a look again after 2
// seconds; at 2 the data is there, so a tick sets it to 0, redraws and waits 60 seconds. At 1
// nothing is returned, and the caller leaves cell and timer as they are.
std::optional<ChartCycleStep> chart_download_cycle(bool connected, qint16 cell)
{
    if (!connected)
        return std::nullopt;
    if (cell == 2)
        return ChartCycleStep{0, 60000, true};
    if (cell == 0)
        return ChartCycleStep{1, 2000, false};
    return std::nullopt;
}

QString chart_export_name(const QString& maker, const QString& model, const QString& serial,
                          const QDateTime& local_now)
{
    return QStringLiteral("%1_%2_%3_GraphicsData_").arg(maker, model, serial) + file_time_stamp(local_now) +
           QStringLiteral(".txt");
}

// Twelve titles: date, time and the ten series in the order of kOrder in chart_export_line. Change
// both together, or values land under the wrong title.
QString chart_export_header()
{
    return QStringLiteral("Date ; Time ; Temp_Fumi ; Temp_Fiamma; Temp_caldaia ") +
           QStringLiteral("; Temp_ritorno ; Temp esterna  ; lambda ") +
           QStringLiteral("; TEMP_Solare ; TEMP_Boiler ; Camera_Pa ; Press_vapore");
}

QString chart_export_line(const QSqlRecord& record, const QLocale& locale)
{
    static const char* const kOrder[] = {"TempFumi", "TempFiamma", "TempOUT", "TempIN",    "TExter",
                                         "Lambda",   "TSolare",    "TBoiler", "Camera_Pa", "Press_vapore"};
    const QDateTime when = stored_log_time(record.value(QStringLiteral("data")));
    // An undated record gets an empty date field and its stored text in the time field, so the
    // values after it keep their columns.
    QString line = when.isValid() ? locale.toString(when.date(), QLocale::ShortFormat) + u';' +
                                        when.time().toString(QStringLiteral("HH:mm:ss"))
                                  : u';' + nz_testo(record.value(QStringLiteral("data")));
    for (const char* column : kOrder) {
        const double v = record.value(QString::fromLatin1(column)).toDouble();
        line += u';' + valore_o_errore(static_cast<qint16>(std::lround(v)), QString(), 1.0F);
    }
    return line;
}

// Success returns from inside the else branch, so the log entry and the message at the end are
// reached only with an error set. The path is filled in before the query and is therefore present
// in a failed outcome too.
ChartExportOutcome esporta_grafico()
{
    ChartExportOutcome out;
    const QString name = chart_export_name(nome_costruttore(scheda_connessa.costruttore),
                                           nome_modello(scheda_connessa.costruttore, scheda_connessa.modello),
                                           scheda_connessa.serial, clock_service().local_now());
    out.path = QDir(program_settings.app_path + QStringLiteral("Graphics_data")).filePath(name);
    const LocalDb::Result records =
        LocalDb::query(QStringLiteral("SELECT * FROM logdati WHERE Qvserial=? ORDER BY idx"), {scheda_connessa.serial});
    if (!records) {
        out.error = records.error_number + u' ' + records.error_text;
    } else {
        // The records go after whatever the file already holds; the file
        // grows whole or, when the write fails, stays as it was.
        QByteArray bytes = encode_ansi(chart_export_header() + QStringLiteral("\r\n"));
        for (const QSqlRecord& record : records.rows)
            bytes += encode_ansi(chart_export_line(record) + QStringLiteral("\r\n"));
        const WholeFileResult r = append_whole_file(out.path, bytes);
        if (r) {
            out.ok = true;
            return out;
        }
        out.error = whole_file_failure(out.path, r.reason);
    }
    write_log_program(QStringLiteral("Export_grafico_Click() ") + out.error);
    notifier().message(out.error);
    return out;
}
