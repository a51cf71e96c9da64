#pragma once
// The constants that differ between the controller's protocol versions
// "1.5.3" and "1.5.2": register strides of repeated records, recipe sizes,
// the first register of the expansion-device table, the names of the device
// types on the controller's expansion bus and their numeric codes. Loaded at
// every TCP log-in; 0 (and an empty name table) before the first one.

#include "core/texttable.h"
#include "link/busdevicetypes.h"

#include <QtGlobal>

#include <array>

extern qint16 regs_evento_RTC;
extern qint16 regs_valvola;
extern qint16 regs_MB_IO;
extern qint16 regs_MB_IO_LOW_ERR;
extern qint16 size_ricetta_PID;
extern qint16 size_ricetta;
extern qint16 base_MB_IO;
extern TextTable tipi_dispositivo_RS485;

// One code per device type of the 1.5.3 table, rows 0 to 147.
#define QUARVEL_DECLARE_DEV(name, text) extern qint16 DEV_##name;
QUARVEL_BUS_DEVICE_TYPES(QUARVEL_DECLARE_DEV)
#undef QUARVEL_DECLARE_DEV

// A module code that the 1.5.2 table lacks takes a value no device reports.
constexpr qint16 kDeviceTypeAbsent = -9700;

// One row of the 1.5.3 device-type table that has a code constant.
struct BusDeviceConstant {
    const char* constant; // the name after "DEV_"
    const char* text;     // the row's name in tipi_dispositivo_RS485
    qint16* code;
};
// Rows 0 to 147, in code order.
const std::array<BusDeviceConstant, 148>& bus_device_constants();

// Loads the presets of scheda_connessa.Modbus_protocol_ver; for any other
// version shows message 4 and logs, changes nothing and returns false.
bool Preset_const_var();
void Preset_const_var_1_5_3();
void Preset_const_var_1_5_2();

// Every preset back to 0 and an empty name table.
void reset_presets();

struct DriveFamilyRanges;
// The drive families of the event-data formatting, from the current codes. A
// family counts only while the current name table holds it: the 1.5.2 table
// has no ATV212, 22B, ATV61, ATV320 or ATV630 drive, whatever their constants
// kept from an earlier 1.5.3 controller, and code 0 is no drive.
DriveFamilyRanges drive_family_ranges();
