#pragma once
// The simulated controller's state: its register and bit tables and the
// identity it reports at log-in, loaded from a seed file (format in seed.cpp).

#include "logs.h"

#include <QMap>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// Contents of the identification reply (function code 17), byte by byte.
struct SimIdentity {
    int firmware_major = 2;
    int firmware_minor = 74;
    std::array<int, 3> protocol{1, 5, 3};
    std::array<int, 6> serial{0x00, 0x11, 0x22, 0x33, 0x44, 0xAA};
    int maker = 1;
    int model = 1;
    int board = 2;          // 1 second generation, 2 third generation
    int recipes = 5;
    int rtc_events = 31;
    int event_log = 500;    // 16-bit, sent high byte first
    int data_log = 100;
    int analog_inputs = 12;
    int analog_outputs = 2;
    int features = 0x01;    // bit 0 PID, 1 solar, 2 valves, 3 climate, 4 steam, 5 RW password
    int rs485_devices = 0;
    int mixing_valves = 0;
    int device_registers = 0;
    int data_length = 25;   // data bytes of the reply; 25 is the well-formed length
    // The four access passwords the controller expects: RO, RW, URO, URW.
    std::array<uint16_t, 4> passwords{0, 0, 0, 0};
};

// Bytes of one M-Bus meter record (function code 12) and the meters 0 to 39.
constexpr int kMeterRecordSize = 182;
constexpr int kMeterCount = 40;

// Tables are sparse: an address is "seeded" when the file gave it a value.
struct SimModel {
    QMap<int, uint16_t> holding;   // function codes 3 and 6
    QMap<int, uint16_t> input;     // function code 4
    QMap<int, bool> coils;         // function codes 1 and 5
    QMap<int, bool> discrete;      // function code 2
    QMap<int, bool> flags;         // the 32 emergency flags, function code 8
    SimLogs logs;                  // event log (9) and data log (10)
    QMap<int, QByteArray> meters;  // M-Bus meter records by meter number, function code 12
    SimIdentity identity;
};

// Parses a whole seed text; on an error returns nothing and sets *error to
// "line N: reason".
std::optional<SimModel> parse_seed(const QString& text, QString* error);
