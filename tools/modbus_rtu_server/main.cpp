// Modbus RTU slave for tests, built on libmodbus.
//
//   modbus_rtu_server DEVICE SLAVE_ID [BAUD [PARITY]]
//
// Opens the serial device (a socat pty in the tests) at BAUD (19200) with
// PARITY N, E or O (E), 8 data bits, 1 stop bit, prints "READY" and answers
// requests for SLAVE_ID until the line closes or it is killed.
//
// Seeded tables: holding register i = 1000 + i (0 to 1023), input register
// i = 2000 + i (0 to 127), coil i and discrete input i on when i % 3 == 0
// (0 to 63).
//
// With RTU_DEBUG set in the environment, libmodbus prints every frame.
//
// After each receive it flushes the line, so the one byte 0x00 the master
// sends after every frame is dropped instead of read as the next request.

#include "../libmodbus_tables.h"

#include <modbus.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// A lost line ends the server; a spoiled or foreign frame does not.
bool line_lost()
{
    return errno == EBADF || errno == ECONNRESET || errno == EIO || errno == ENXIO;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: modbus_rtu_server DEVICE SLAVE_ID [BAUD [PARITY]]\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int slave = std::atoi(argv[2]);
    const int baud = argc > 3 ? std::atoi(argv[3]) : 19200;
    const char parity = argc > 4 ? argv[4][0] : 'E';
    modbus_t* ctx = modbus_new_rtu(argv[1], baud, parity, 8, 1);
    modbus_mapping_t* map = new_seeded_mapping();
    if (!ctx || !map) {
        std::fprintf(stderr, "modbus_rtu_server: cannot set up: %s\n", modbus_strerror(errno));
        return 1;
    }
    modbus_set_debug(ctx, std::getenv("RTU_DEBUG") != nullptr);
    if (modbus_set_slave(ctx, slave) != 0 || modbus_connect(ctx) != 0) {
        std::fprintf(stderr, "modbus_rtu_server: %s\n", modbus_strerror(errno));
        return 1;
    }
    std::printf("READY\n");
    std::fflush(stdout);
    uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
    for (;;) {
        const int length = modbus_receive(ctx, query);
        modbus_flush(ctx);
        if (length > 0)
            modbus_reply(ctx, query, length, map);
        else if (length < 0 && line_lost())
            break;
    }
    modbus_close(ctx);
    modbus_mapping_free(map);
    modbus_free(ctx);
    return 0;
}
