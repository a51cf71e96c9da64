// Modbus TCP server for tests, built on libmodbus. It listens on an ephemeral
// loopback port, prints the port number on its first line of output, and
// serves one client at a time until it is killed.
//
// Seeded tables: holding register i = 1000 + i (0 to 1023), input register
// i = 2000 + i (0 to 127), coil i and discrete input i on when i % 3 == 0
// (0 to 63).
//
// After each receive it flushes the socket, so the one byte 0x00 a client
// sends after every request is dropped instead of read as the next request.

#include "../libmodbus_tables.h"

#include <modbus.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

int bound_port(int listener)
{
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return -1;
    return ntohs(address.sin_port);
}

void serve_client(modbus_t* ctx, modbus_mapping_t* map)
{
    uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    for (;;) {
        const int length = modbus_receive(ctx, query);
        if (length < 0)
            return;
        modbus_flush(ctx);
        if (length > 0)
            modbus_reply(ctx, query, length, map);
    }
}

} // namespace

int main()
{
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", 0);
    modbus_mapping_t* map = new_seeded_mapping();
    if (!ctx || !map) {
        std::fprintf(stderr, "modbus_tcp_server: out of memory\n");
        return 1;
    }
    int listener = modbus_tcp_listen(ctx, 1);
    const int port = listener < 0 ? -1 : bound_port(listener);
    if (port < 0) {
        std::fprintf(stderr, "modbus_tcp_server: %s\n", modbus_strerror(errno));
        return 1;
    }
    std::printf("%d\n", port);
    std::fflush(stdout);
    while (modbus_tcp_accept(ctx, &listener) >= 0) {
        serve_client(ctx, map);
        modbus_close(ctx);
    }
    modbus_mapping_free(map);
    modbus_free(ctx);
    close(listener);
    return 0;
}
