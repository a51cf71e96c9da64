#pragma once
// The tables the libmodbus test servers (TCP and RTU) are seeded with, so
// the tests of both links can expect the same values.
//
// Holding register i = 1000 + i (0 to 1023), input register i = 2000 + i
// (0 to 127), coil i and discrete input i on when i % 3 == 0 (0 to 63).

#include <modbus.h>

#include <cstdint>

constexpr int kSeedBits = 64;
constexpr int kSeedHoldingRegisters = 1024;
constexpr int kSeedInputRegisters = 128;

inline modbus_mapping_t* new_seeded_mapping()
{
    modbus_mapping_t* map = modbus_mapping_new(kSeedBits, kSeedBits, kSeedHoldingRegisters, kSeedInputRegisters);
    if (!map)
        return nullptr;
    for (int i = 0; i < kSeedHoldingRegisters; ++i)
        map->tab_registers[i] = static_cast<uint16_t>(1000 + i);
    for (int i = 0; i < kSeedInputRegisters; ++i)
        map->tab_input_registers[i] = static_cast<uint16_t>(2000 + i);
    for (int i = 0; i < kSeedBits; ++i) {
        map->tab_bits[i] = i % 3 == 0 ? 1 : 0;
        map->tab_input_bits[i] = i % 3 == 0 ? 1 : 0;
    }
    return map;
}
