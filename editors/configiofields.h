#pragma once
// The input/output configuration window's fields as data: which option list
// (control array and position) sets which controller register, which name
// table fills it and which frame of which controller generation holds it;
// the offset boxes; the request cells and the save coils.

#include "datawindow/bindings.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

inline const QString kConfigIoWindow = QStringLiteral("Config_IO");

constexpr int kConfigIoRow = 2;
constexpr int kConfigIoColumn = 8;        // inputs and outputs
constexpr int kConfigIoTkColumn = 23;     // thermocouple offsets
constexpr int kConfigIoRtColumn = 24;     // resistance-probe offsets
constexpr int kConfigIoSaveCoilIo = 6;    // Salva_modifiche_TC
constexpr int kConfigIoSaveCoilOffsets = 15; // Salva_modifiche_RT
constexpr int kConfigIoPages = 3;

// The device types whose input frames the window holds.
constexpr int kSecondGenerationType = 14;
constexpr int kThirdGenerationType = 15;

// Which set of input frames a list belongs to; the outputs are common.
enum class IoGeneration {
    Second,
    Third,
    Both,
};

// The control arrays of the option lists and the frame each sits in.
struct IoArray {
    const char* name;  // "Ingresso_M2"
    const char* frame; // "FrameM2"
    IoGeneration generation;
};
const std::vector<IoArray>& io_arrays();

// The name table that fills list `position` of control array `array`; nullptr
// for a member the window does not have.
const TextTable* io_table(const QString& array, int position);

// One option list.
struct IoList {
    QString array;     // control array
    int position = 0;  // member of the array
    QString label;     // its fixed caption
    int reg = 0;       // the register it writes
    const TextTable* table = nullptr;
    IoGeneration generation = IoGeneration::Both;
    QString frame;
    // The raw value in the controller's record or the imported copy.
    std::function<qint16(DataSource)> value;
    QString control() const; // "Array_position"
};
// The 39 lists, second-generation inputs first, then the third's, then the outputs.
const std::vector<IoList>& io_lists();

// One offset box.
struct IoOffset {
    QString control; // "Tx_TKOffset_0"
    int page = 0;    // index of Pan_data
    int reg = 0;
    std::function<qint16(DataSource)> value;
};
const std::vector<IoOffset>& io_offsets();

// The bindings of the lists and the offsets. The lists carry no value reader:
// the window draws them itself, as its visible frames say. ask_password marks
// every field write as guarded by the security password.
BindingTable config_io_bindings(bool ask_password);

// The frames a device type shows: the second or the third generation's, or
// nothing (the frames stay as they are) for any other type.
std::optional<IoGeneration> generation_of(int device_type);

// What an offset box writes: the number its text begins with (0 when it
// begins with none), rounded half to even; nothing when it does not fit a
// signed 16-bit register.
std::optional<qint16> offset_value(const QString& text, QChar separator);
