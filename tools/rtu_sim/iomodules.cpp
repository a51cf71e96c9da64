#include "iomodules.h"

#include <cstdio>
#include <initializer_list>

namespace {

void registers(QMap<int, uint16_t>& table, int start, std::initializer_list<int> values)
{
    for (int v : values)
        table[start++] = static_cast<uint16_t>(v);
}

void bits(QMap<int, bool>& table, int count, std::initializer_list<int> set)
{
    for (int k = 0; k < count; ++k)
        table[k] = false;
    for (int k : set)
        table[k] = true;
}

// IO-M1: coils 0 to 3, inputs 0 to 7, the triac in holding register 0, and
// input registers 0 to 13: probes (hex), analogue inputs (hex), analogue
// inputs in mV, probe temperatures in 0.1 degrees.
void io_m1(SimDevice& d)
{
    bits(d.coils, 4, {0, 2});
    bits(d.discrete, 8, {0, 3, 7});
    registers(d.holding, 0, {40});
    registers(d.input, 0, {0x123, 0x456, 0x101, 0x102, 0x103, 0x104, 0x105, 1000, 1500, 2000, 2500, 3300, 215, 187});
}

// IO-M3: coils 0 to 3, inputs 0 to 9, the triac and two analogue outputs in
// holding registers 0 to 2, and input registers 0 to 15: as the IO-M1 with
// the thermocouple's raw reading in 7 and its temperature in 15.
void io_m3(SimDevice& d)
{
    bits(d.coils, 4, {1, 3});
    bits(d.discrete, 10, {0, 8, 9});
    registers(d.holding, 0, {40, 2500, 4000});
    registers(d.input, 0,
              {0x123, 0x456, 0x101, 0x102, 0x103, 0x104, 0x105, 0xFFFF, 1000, 1500, 2000, 2500, 3300, 215, 187, 350});
}

// The environment sensor: inputs 0 to 2, holding registers 0 to 13 (bus
// settings 0x40, address, virtual DIP, offsets and sensor settings) and input
// registers 0 to 16 (raw readings, then lux, kelvin, 0.1 degrees, 0.1 %rel
// and ppm).
void environment(SimDevice& d)
{
    bits(d.discrete, 3, {0, 2});
    registers(d.holding, 0, {0x40, 9, 0, 3, -2, 5, 0, 1, 2, 10, 20, 30, 100, 4000});
    registers(d.input, 0,
              {0x1A, 0x2B, 0x3C, 0x400, 0x80, 0x111, 0x222, 0x333, 0x6100, 0x5E00, 320, 45, 5200, 215, 223, 456, 612});
}

} // namespace

bool lay_out_io_module(SimDevice& d)
{
    switch (d.type) {
    case 1:
        io_m1(d);
        return true;
    case 6:
        io_m3(d);
        return true;
    case 13:
        environment(d);
        return true;
    default:
        return false;
    }
}

void log_register_write(int id, int reg, int value)
{
    std::printf("WRITE id=%d reg=%d value=%d\n", id, reg, static_cast<int16_t>(value));
    std::fflush(stdout);
}
