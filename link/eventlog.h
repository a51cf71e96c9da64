#pragma once
// The controller's event log: read from event 0 on in blocks of ten records
// (function code 9, nine registers per event) and stored in the local table
// logeventi. The table's unique index on serial, time and event code keeps
// every event once, so the same range can be read again at any time.

#include "core/task.h"
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <vector>

// One event as the controller reports it, each field a register.
struct T_Log_file {
    qint16 anno = 0;
    qint16 mese = 0;
    qint16 giorno = 0;
    qint16 ora = 0;
    qint16 minuti = 0;
    qint16 secondi = 0;
    qint16 IDevento = 0;
    qint16 dato1 = 0;
    qint16 dato2 = 0;

    bool operator==(const T_Log_file&) const = default;
};

// The last event decoded.
extern T_Log_file Log_file;
// How many events the next read fetches; set by the event-log window and the
// periodic check before they ask for the event log.
extern qint32 numero_eventi;

constexpr int kEventLogFunctionCode = 9;
constexpr int kEventRegisters = 9;
constexpr int kEventsPerBlock = 10;

// The first event of every block a read of count events asks for: 0, 10, ...
// below count, and no block whose start register would pass 32767.
std::vector<int> event_log_blocks(qint32 count);

// Event k of the reply standing in buffer_modbus.
T_Log_file decode_event(int k);
// The event's time as the controller reports it (controller_wall_time);
// invalid when its fields make no date and time.
QDateTime event_time(const T_Log_file& e);
// A data word as the log stores it: its value text, under protocol 1.5.3
// followed by its unsigned value, then " (0x" and its hexadecimal form ")".
QString event_word_text(qint16 word, bool with_unsigned);

// The readers of the two protocol versions; true when the last block was
// answered.
Task<bool> GET_Log_file_1_5_3();
Task<bool> GET_Log_file_1_5_2();

// Plugs the event-log and data-log readers into the block readers.
void install_log_decoders();

// Log_file, numero_eventi and the data log's record back to their start values.
void reset_log_data();
