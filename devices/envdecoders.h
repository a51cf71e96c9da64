#pragma once
// The environment-sensor module's answers and schedule: which blocks a tick
// reads (the holding registers asked on the first tick and every tenth
// after) and what each answer shows. Pure functions from the
// answer bytes to a view; an answer whose byte count does not cover every
// value read gives nothing, so the window keeps what it shows.

#include "devices/moduleview.h"
#include "devices/modulepoll.h"

#include <optional>
#include <vector>

constexpr int kEnvSensorType = 13;
constexpr int kEnvHolding = 14; // holding registers 0 to 13
// Holding register 0, the bus setting ("Modbus UM"): a code shown and typed in hex.
constexpr int kEnvBusSettingRegister = 0;
constexpr int kEnvInput = 17;   // input registers 0 to 16
constexpr int kEnvInputs = 3;   // digital inputs
constexpr int kEnvTickAtLoad = 100;
constexpr int kEnvHoldingEvery = 10;

// The holding registers, read on demand: on the tick the counter reaches
// ten, and after an edit.
constexpr ModuleRead kEnvHoldingRead{3, 0, kEnvHolding};
// The reads of every tick: functions 2 and 4.
std::vector<ModuleRead> env_reads();
// The counter after a tick whose reads were queued.
int env_next_tick(int conta_tick);

// Inp_0 to Inp_2.
std::optional<ModuleView> env_inputs(const ModuleAnswer& answer);
// Reg4x_data_0 to Reg4x_data_13 as signed decimals.
std::optional<ModuleView> env_holding(const ModuleAnswer& answer);
// IN_Hex_0 to IN_Hex_16: hex, or scaled with their unit.
std::optional<ModuleView> env_input_registers(const ModuleAnswer& answer);
