#pragma once
// The recorder file: one text file per recording in the data folder's
// "sondalog" sub-folder, a header line with the column names and one
// ";"-separated row per sample, Windows-1252 with CR LF line ends. Plain
// functions over a snapshot of the controller data map; numbers follow the
// current locale.

#include "monitor/busfamilies.h"

#include "link/datamap_arrays.h"
#include "link/datamap_runtime.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <array>
#include <utility>
#include <vector>

// Device types of the connected controller that give rows.
constexpr int kFirstFullSizeType = 14;
constexpr int kCompactType = 4;

// At most this many devices and data registers per device are held.
constexpr int kRecorderDevicesMax = kDispositiviMBIOLast + 1;
constexpr int kRecorderRegistersMax = kD3xregLast + 1;

// The expansion-bus devices a row carries.
struct RecorderDevices {
    int count = 0;     // num_dispositivi_RS485
    int registers = 0; // registri_dispositivo_RS485[0]
    const std::array<T_RS485_MB_IO, kRecorderDevicesMax>* table = nullptr;
    BusContext context; // type codes of the connected protocol, mixing valves
    // The mixing valves were read: a climate zone's mode is written only then
    // (empty before).
    bool valves_read = true;
};

// The compact controller's values a row carries.
struct CompactValues {
    qint16 stato = 0;
    qint16 temp_fumi = 0;
    qint16 temp_caldaia = 0;
    qint16 temp_boiler = 0;
    qint16 o2 = 0;
    qint16 pres_camera = 0;
};

// What one row is built from.
struct RecorderData {
    int tipo_scheda = 0;
    T_Stato_Runtime runtime;
    T_Stato_Runtime_solare solar;
    CompactValues compact;
    RecorderDevices devices;
};

// The shared state in force.
RecorderData current_recorder_data();

// The file's name: maker, "_", model, "_", serial, then year, month, day,
// hour, minute and second joined by "_", without leading zeros, ".txt".
QString recorder_file_name(const QString& maker, const QString& model, const QString& serial,
                           const QDateTime& local);
// The file's path for the connected controller, started at local.
QString recorder_file_path(const QDateTime& local);

// The header line: the fixed part and the columns of the devices.
QString recorder_header(const RecorderDevices& devices);
// One row: date, time, note, the controller's fields by its kind, the devices'.
// The note stays one field: its ";" are written as ",", its line breaks and
// tabs as blanks, its double quotes as "'".
QString recorder_row(const RecorderData& data, const QString& note, const QDateTime& local);
// A line as stored: Windows-1252, ended by CR LF.
QByteArray recorder_line(const QString& text);

// A climate module in the table has mode columns, which read the mixing valves.
bool recorder_reads_valves(const RecorderDevices& devices);

// Each device column as {header, value}, in file order.
using RecorderColumns = std::vector<std::pair<QString, QString>>;
RecorderColumns recorder_device_columns(const RecorderDevices& devices);

// Value forms of the row.
QString value_v(qint16 x, float scale); // valore_o_errore with no unit
QString value_h(qint16 x);              // "-1 (FFFF)"
QString value_x(qint16 x);              // "0xFFFF"
QString value_b(qint32 word, int bit);  // "On" or "Off"
