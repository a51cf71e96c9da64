#pragma once
// Devices on the RS485 line: identification by function code 17 (Report
// Slave ID), the bus scan over slave ids 1 to 100 into schede_RS485, the
// connection to one slave, and the windows of the expansion modules.
//
// Identification answer (bytes from the slave id on, CRC last):
//   0 slave id, 1 function code 17, 2 byte count (6 modules, 15 compact
//   controller), 3-4 firmware major/minor, 5-6 protocol revision major/minor,
//   7 model (device type code); modules: 8 DIP switches; compact controller:
//   8 maker, 9 model, 10 recipes, 11 option bits.

#include "link/cliente.h"
#include "link/identity.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

class ConnectWindowSink;

constexpr int kIdentifyFunctionCode = 17;
constexpr int kModuleIdentBytes = 6;
constexpr int kCompactIdentBytes = 15;
constexpr int kCompactModel = 4;
constexpr int kConnectAttempts = 5;
constexpr int kScanAttempts = 2;
constexpr int kRS485FirstId = 1;
constexpr int kRS485LastId = 100;

// The RS485 link to the compact controller is open and identified.
extern bool connesso_RS485;
// The slave ids the module windows serve; written only by RS485_open_device_form.
extern qint16 MB_Zenta_slave_id;
extern qint16 MB_IO_slave_id;
extern qint16 MB_Lambda_slave_id;
extern qint16 MB_ENV_Sensor_slave_id;

// The window that serves a module's model number.
enum class RS485DeviceWindow { none, MB_IO, MB_Lambda, MB_Zenta, MB_ENV_Sensor };
RS485DeviceWindow device_window_of(int model);

// What the line needs of other parts of the program; each does nothing (or
// answers false) until it is filled.
struct RS485Hooks {
    // Shows the module window (not modal) and sets its caption.
    std::function<void(RS485DeviceWindow window, const QString& caption)> show_device_window;
    // Whether an identified device of this model completes an RS485 link
    // (the compact controller's connection). Empty: no model does, so no
    // RS485 link is ever marked connected.
    std::function<bool(int slave, int model)> completes_connection;
    // Lays out the compact controller's register map from its identity.
    std::function<void(const info_scheda& record)> ML_set_register_map;
    // Shows the synoptic window Boiler in front.
    std::function<void()> show_Boiler;
    // The request-flag column whose block a read (function code, start
    // address) of the slave fetches; -1 for none. Empty: no read of the
    // line fetches a column's block.
    std::function<int(int slave, int fc, int address)> column_of_read;
};
extern RS485Hooks rs485_hooks;

// How an identification answer was judged.
enum class IdentVerdict {
    accepted,
    wrong_slave,      // byte 0 is not the id asked
    wrong_function,   // byte 1 is not 17
    wrong_byte_count, // not the count of the model, or not the frame's length
    wrong_revision,   // compact controller with another revision than 1.3
    unknown_model,
};

struct IdentDecoding {
    IdentVerdict verdict = IdentVerdict::unknown_model;
    QString firmware; // "2.7"
    QString protocol; // "1.3"
    int model = 0;
    int byte_count = 0;
};

// Judges the answer (CRC included, already checked) for slave id and, when it
// is accepted, fills record; a refused answer leaves record as it was.
IdentDecoding decode_identification(const QByteArray& answer, int slave, info_scheda& record);

// The slave ids the line and the device list serve.
bool valid_rs485_id(int id);

// Puts the link flags, the module ids and the hooks' targets back (tests).
void reset_rs485_ident_state();

// Asks slave id for its identity up to attempts times; true when it was
// accepted and record filled. Messages go to window's trace box (may be null).
bool RS485_identify_device(ConnectWindowSink* window, int id, int attempts, info_scheda& record);
// Opens the port and identifies slave ids 1 to last_id into schede_RS485.
void scan_RS485(ConnectWindowSink* window, const QString& port, const QString& settings,
                int last_id = kRS485LastId);
// Opens the port and identifies one slave; the open button with the port
// already open closes the link instead.
void connetti_RS485(ConnectWindowSink* window, int id, const QString& port, const QString& settings);
// Marks the link to slave id open with record as the connected controller:
// link flags, status bar, the open button, the menus, the poll and the
// synoptic. record's serial becomes "MLM3".
void complete_rs485_connection(ConnectWindowSink* window, int id, info_scheda& record);
// Opens the window of the model for the slave; true when the device completes
// an RS485 link (see RS485Hooks::completes_connection).
bool RS485_open_device_form(int id, int model);
