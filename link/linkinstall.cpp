/*
 * Wires the link together at start-up. The install functions of the separate parts run first, then
 * the hooks of the poll cycle, connect dialog and connection are filled with functions from other
 * link parts, so those parts need not call each other directly. Small adapters here fit shared
 * records to the hooks' signatures.
 */
#include "link/linkinstall.h"

#include "link/compactcontroller.h"
#include "link/connectdialog.h"
#include "link/connection.h"
#include "link/datamap_arrays.h"
#include "link/datamap_params.h"
#include "link/decoders_arrays.h"
#include "link/decoders_params.h"
#include "link/decoders_runtime.h"
#include "link/eventlog.h"
#include "link/login.h"
#include "link/permissions.h"
#include "link/pollcycle.h"
#include "link/rs485dialog.h"
#include "link/rs485ident.h"
#include "link/rtumaster.h"

#include <algorithm>

namespace {

// Copies the five fields out of config_server on each call, so the caller gets a snapshot that
// later decoding does not alter.
ServerSettingsRecord decoded_server_settings()
{
    ServerSettingsRecord r;
    r.IP_SQL_SRV = config_server.IP_SQL_SRV;
    r.IP_SQL_SRV2 = config_server.IP_SQL_SRV2;
    r.IP_NTP_SRV = config_server.IP_NTP_SRV;
    r.PORT_SQL_UDP = config_server.PORT_SQL_UDP;
    r.PORT_SQL_REFR = config_server.PORT_SQL_REFR;
    return r;
}

void clear_bus_device_types(int used)
{
    // The count may exceed the table, so the smaller number bounds the loop; zero or a negative
    // count clears nothing.
    const int last = std::min(used, static_cast<int>(RS485_MB_IO.size()));
    for (int i = 0; i < last; ++i)
        RS485_MB_IO[static_cast<size_t>(i)].Tipo = 0;
}

} // namespace

void install_link()
{
    install_login();
    install_runtime_decoders();
    install_parameter_decoders();
    install_array_decoders();
    install_log_decoders();
    install_connection();

    poll_cycle_hooks.aggiorna_permessi = aggiorna_permessi;
    poll_cycle_hooks.config_server = decoded_server_settings;
    connect_dialog_hooks.aggiorna_cliente_connesso = aggiorna_cliente_connesso;
    // Reads the register at each call, not once at start-up.
    password_rw_register = [] { return config_Impostazioni.Password_RW; };

    connection_hooks.rs485_port_open = RS485_port_open;
    connection_hooks.rs485_connected = [] { return connesso_RS485; };
    connection_hooks.close_rs485_port = RS485_close_port;
    connection_hooks.clear_rs485_connected = [] { connesso_RS485 = false; };
    connection_hooks.clear_bus_device_types = clear_bus_device_types;
    // Nothing queued or answered for one controller may reach the next.
    connection_hooks.on_link_closed = {RS485_clear_queues, reset_poll_link_state};
    install_compact_controller();
    install_rs485_dialog();
}
