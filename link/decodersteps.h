#pragma once
// The steps every block decoder shares: one request to unit 1, the check that
// its answer arrived whole with the data bytes asked for, and the answer's
// registers and bytes as buffer_modbus holds them ([0] unit, [1] function
// code, [2] byte count, data from [3]).

#include "core/task.h"
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstddef>

// Function codes of the controller's reads.
enum ControllerReadCode {
    kReadCoils = 1,
    kReadDiscreteInputs = 2,
    kReadHoldingRegisters = 3,
    kReadInputRegisters = 4,
    kReadExceptionFlags = 8,
};

// Unit id of every controller request.
constexpr int kControllerUnit = 1;

// Sends the request (function code, start, count) and tells whether its
// answer was accepted and holds exactly byte_count data bytes, all received.
// Nothing may be taken from the answer when it is false.
Task<bool> ask_block(int fc, int start, int count, int byte_count);
// count registers from start.
Task<bool> ask_registers(int fc, int start, int count);
// The 32 bits 0 to 31 of a bit map (4 data bytes).
Task<bool> ask_bit_map(int fc);

// Data byte i of the answer.
quint8 answer_byte(int i);
// Register k of the answer (data bytes 2k high, 2k + 1 low), signed.
qint16 answer_register(int k);
// The four data bytes as one 32-bit value, the first byte least significant.
qint32 answer_bit_map();

// The 16-bit fields of a record in register order.
template <typename Record, std::size_t N> using RegisterFields = std::array<qint16 Record::*, N>;

// Stores registers 0 to count - 1 of the answer into the first count fields.
template <typename Record, std::size_t N>
void store_registers(Record& record, const RegisterFields<Record, N>& fields, std::size_t count = N) {
    for (std::size_t k = 0; k < std::min(count, N); ++k)
        record.*fields[k] = answer_register(static_cast<int>(k));
}
