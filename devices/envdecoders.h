#pragma once
// The environment-sensor module's answers and schedule: which blocks a tick
// reads (the holding registers on the first tick and every tenth after),
// what each answer shows and what an edit writes. Pure functions from the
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

// One tick's reads for the tick counter: functions 2 and 4, and 3 when the
// counter has reached ten.
std::vector<ModuleRead> env_reads(int conta_tick);
// The counter after a tick whose reads were queued.
int env_next_tick(int conta_tick);

// Inp_0 to Inp_2.
std::optional<ModuleView> env_inputs(const ModuleAnswer& answer);
// Reg4x_data_0 to Reg4x_data_13 as signed decimals.
std::optional<ModuleView> env_holding(const ModuleAnswer& answer);
// IN_Hex_0 to IN_Hex_16: hex, or scaled with their unit.
std::optional<ModuleView> env_input_registers(const ModuleAnswer& answer);

// What an edit of holding register reg to value queues, in order: the write
// and the read of every holding register.
std::vector<query_RS485> env_edit_requests(int slave, int reg, qint16 value);
