/*
 * Sends a read request and gives access to its answer in buffer_modbus. The answer functions check
 * nothing themselves: their values hold only after a request returned true and until the next one
 * refills the buffer.
 */
#include "link/decodersteps.h"

#include "core/conversions.h"
#include "link/modbusframe.h"
#include "link/pollcycle.h"
#include "link/tcplink.h"

namespace {

constexpr int kBitMapBits = 32;
// Unit id, function code and byte count before the data.
constexpr int kAnswerHeadBytes = 3;

} // namespace

Task<bool> ask_block(int fc, int start, int count, int byte_count) {
    // Queued writes go first, so that the buffer ends up holding this read's answer.
    co_await send_writes_queued_meanwhile();
    co_await MB_query(kControllerUnit, fc, start, count);
    // For 25 registers the byte count must be 50 and the frame at least 53 bytes long.
    co_return TCP_last_query && buffer_modbus[2] == byte_count &&
           lunghezza_frame >= kAnswerHeadBytes + byte_count;
}

Task<bool> ask_registers(int fc, int start, int count) {
    return ask_block(fc, start, count, 2 * count);
}

Task<bool> ask_bit_map(int fc) {
    return ask_block(fc, 0, kBitMapBits, kBitMapBytes);
}

quint8 answer_byte(int i) {
    return buffer_modbus[static_cast<std::size_t>(kAnswerHeadBytes + i)];
}

qint16 answer_register(int k) {
    return bytes_to_int(answer_byte(2 * k), answer_byte(2 * k + 1));
}

qint32 answer_bit_map() {
    // Bit n of data byte b becomes bit 8b + n: 0x04 in byte 1 sets bit 10.
    return bytes_to_long(answer_byte(0), answer_byte(1), answer_byte(2), answer_byte(3));
}
