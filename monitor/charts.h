#pragma once
// The charts of the connected controller's data log as the local database
// holds it: the ten series, the shown range, the row labels, the download
// cycle and the chart export file.

#include "core/localdb.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The window's cell in the request-flag table.
constexpr int kGraphicsRow = 4;
constexpr int kDataLogColumn = 11;
constexpr int kChartBoxes = 10;

// One series: its caption key (section OPZIONI), default caption and column.
struct ChartSeries {
    const char* key;
    const char* caption;
    const char* column;
};
const std::array<ChartSeries, kChartBoxes>& chart_series();

// The columns of the ticked boxes, in box order.
QStringList chart_columns(const std::array<bool, kChartBoxes>& ticked);
// The shown range of one controller: idx from first to first + length, both
// included, rising; columns must come from chart_columns.
LocalDb::Result read_chart_range(const QString& serial, const QStringList& columns, int first, int length);
// The dates of the same range.
LocalDb::Result read_chart_dates(const QString& serial, int first, int length);
// A row label: date, hour and minute when the minute is a multiple of ten,
// else the minute alone.
QString chart_row_label(const QVariant& stored, const QLocale& locale = QLocale());
// Date, hour and minute of a sample (a label of the time axis), and date and
// time to the second (the point message); the stored text when it holds no date.
QString chart_time_label(const QVariant& stored, const QLocale& locale = QLocale());
QString chart_sample_time(const QVariant& stored, const QLocale& locale = QLocale());
// The rows the time axis labels when room labels fit side by side: the
// samples taken on a tenth minute, thinned evenly to fit, or rows spread
// evenly where there is none.
QList<int> chart_axis_rows(const QList<QVariant>& stored, int room);
// A stored value that is no measure: a controller error code (the export
// writes its text) or nothing at all. The chart leaves a gap for it.
bool chart_error_value(const QVariant& stored);
// The message of an empty range by the window's cell.
QString chart_empty_message(qint16 cell);

// One tick of the download cycle: what the cell becomes, the timer's next
// interval and whether the chart is redrawn; nothing to do without a link or
// while the request waits.
struct ChartCycleStep {
    qint16 cell = 0;
    int interval_ms = 0;
    bool redraw = false;
    bool operator==(const ChartCycleStep&) const = default;
};
std::optional<ChartCycleStep> chart_download_cycle(bool connected, qint16 cell);

// The export file's name for a controller at a local time, no leading zeros.
QString chart_export_name(const QString& maker, const QString& model, const QString& serial,
                          const QDateTime& local_now);
// The header line and one record's line of the export, without line end.
QString chart_export_header();
QString chart_export_line(const QSqlRecord& record, const QLocale& locale = QLocale());

struct ChartExportOutcome {
    bool ok = false;
    QString path;
    QString error;
};
// Appends every stored record of the connected controller to the export file
// in the data folder's "Graphics_data" (clock and names from the shared
// services). A failure is shown with its error; lines written stay.
ChartExportOutcome esporta_grafico();
