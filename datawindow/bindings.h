#pragma once
// The binding table of a data window: one row per field, saying which
// controller register the field edits (with and without PID loops), which keys
// it takes, how a typed number becomes the register value, how the raw value
// is shown, which permission flag enables it and where its value lives in the
// controller record and in the imported setup. Plain data, no widgets.

#include "core/texttable.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// A field without a register is never written.
constexpr int kNoRegister = -1;

// Which keys a text field accepts (a list has no key filter).
enum class KeyFamily {
    Whole,    // digits and backspace
    Signed,   // as Whole, and "-"
    Decimal,  // as Signed, and the decimal point ("." or the display's separator)
    ReadOnly, // nothing
};

// How the number read from a field becomes the register value, before
// rounding half to even.
enum class WriteRule {
    Unchanged,
    Times10,
    MinusOne,
};

// Where the shown values come from.
enum class DataSource {
    None,
    Controller, // the connected controller's records
    File,       // the imported setup's copies
};

// How a text field takes keys, writes and shows its value.
struct FieldForm {
    KeyFamily keys = KeyFamily::Whole;
    WriteRule write = WriteRule::Unchanged;
    float scale = 1;      // shown value = (raw + shown_offset) x scale
    QString unit;         // written right after the number (" bar", "°C")
    int shown_offset = 0; // 1 for a 0-based number shown from 1
};

// One field of a window.
struct FieldBinding {
    QString control;               // objectName: "Name", or "Name_i" for array member i
    bool list = false;             // an option list: writes the index of its selected entry
    int reg = kNoRegister;         // register with PID loops (or the only one)
    int reg_no_pid = kNoRegister;  // register without PID loops
    FieldForm form;                // text fields
    std::optional<FieldForm> steam_form; // replaces form while the controller has steam functions
    const TextTable* names = nullptr;    // entries of an option list
    const bool* permission = nullptr;    // enables the field when true; nullptr: always enabled
    bool permission_pid_only = false;    // the flag applies only with PID loops
    bool guarded = false;                // the write passes the window's gate first
    // The register values a typed entry may give (a clock's hours, a time
    // zone); nothing: any the register holds.
    std::optional<std::pair<int, int>> range;
    // The raw value of the field in the controller's record or the imported copy.
    std::function<qint16(DataSource)> value;
};

// A value reader over a controller field and its imported copy.
std::function<qint16(DataSource)> field_value(const qint16& controller, const qint16& file);

// The register a field writes for a controller with or without PID loops.
int register_for(const FieldBinding& b, bool pid);
// The form in force for a controller with or without steam functions.
const FieldForm& form_for(const FieldBinding& b, bool steam);

using BindingTable = std::vector<FieldBinding>;

// The row of a control, or nullptr.
const FieldBinding* find_binding(const BindingTable& table, const QString& control);

// "Name_i", the objectName of member i of a control array.
QString array_name(const QString& name, int i);
