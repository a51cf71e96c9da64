#pragma once
// The input/output modules' answers, model by model: which blocks a tick
// reads and what each answer shows. Pure functions from the model and the
// answer bytes to a view; an answer whose byte count does not cover every
// value the model takes from it gives nothing, so the window keeps what it
// shows.

#include "devices/moduleview.h"
#include "devices/modulepoll.h"

#include <optional>
#include <vector>

enum class IoModel { None, M1, M3 };

// The model of a device type code: 1 IO-M1, 6 IO-M3.
IoModel io_model(int tipo_scheda);

// One tick's reads, in the order they are queued; none for another model.
std::vector<ModuleRead> io_reads(IoModel model);

// Coils_0 to Coils_3 with the tag each lamp gives its button (0 while the
// coil is on, 1 while it is off).
std::optional<ModuleView> io_coils(IoModel model, const ModuleAnswer& answer);
// Inp_0 to Inp_9 (an IO-M1 answer has 8 bits: Inp_8 and Inp_9 stay red).
std::optional<ModuleView> io_inputs(IoModel model, const ModuleAnswer& answer);
// Triac_out_0, and on IO-M3 DAC_out_0 and DAC_out_1.
std::optional<ModuleView> io_holding(IoModel model, const ModuleAnswer& answer);
// The hex, analogue, probe and thermocouple boxes of the model.
std::optional<ModuleView> io_input_registers(IoModel model, const ModuleAnswer& answer);

// The typed outputs: 0 Triac_out(0), 1 DAC_out(0), 2 DAC_out(1); output o
// writes holding register o.
constexpr int kIoOutputs = 3;
constexpr int io_output_register(int output) { return output; }
QString io_output_name(int output);

// The "Test" button's writes {register, value}, in order.
struct IoWrite {
    int reg;
    int value;
};
std::vector<IoWrite> io_test_writes();
