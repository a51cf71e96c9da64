#pragma once
// What frames every controller link, TCP or RS485: the customer row recorded
// after a TCP log-in, the connection menus by kind of controller, and
// closed_connection, which ends whatever link is open and leaves the program
// in its unconnected state however often it runs.
//
// The windows and the RS485 line belong to other parts of the program; they
// reach this file through connection_hooks. An empty hook does nothing (a
// missing RS485 line reads closed).

#include "link/cliente.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <vector>

class NetworkAdapterSource;


// The menus whose visibility follows the link, in the order they are set.
const QStringList& connection_menus();
// The data windows unloaded when a link ends, in the order they are unloaded.
const QStringList& windows_unloaded_on_close();

// The longest closed_connection waits for the socket or the serial port to
// report closed before it drops it.
constexpr int kCloseWaitMs = 2000;

// Device records of the expansion bus whose type a close clears (0 to 40).
constexpr int kBusDeviceRecords = 41;

struct ConnectionHooks {
    // The RS485 line (MSComm1) and its connection window.
    std::function<bool()> rs485_port_open;
    std::function<bool()> rs485_connected;            // connesso_RS485
    std::function<void()> close_rs485_port;           // any error of the closing ignored
    std::function<void()> clear_rs485_connected;      // connesso_RS485 = 0
    std::function<void(const QString&)> set_rs485_command1_caption;
    // Sets Tipo to 0 in records 0 to used - 1 of RS485_MB_IO.
    std::function<void(int used)> clear_bus_device_types;
    // Run on every close: the RS485 master empties its request ring and the
    // answers it keeps, so nothing meant for one controller reaches another.
    std::vector<std::function<void()>> on_link_closed;
    // The main window: unloads a window when it is loaded, shows or hides a menu.
    std::function<void(const QString& window)> unload_window;
    std::function<void(const QString& menu, bool visible)> set_menu_visible;
    // Adapters for the report written on close; null means the computer's own.
    const NetworkAdapterSource* network_adapters = nullptr;
};

extern ConnectionHooks connection_hooks;

// Records the new TCP link in the current customer's row: serial, firmware and
// protocol versions, and the connection time in UTC. Only a link opened to the
// address stored for that customer is recorded; a database error is shown.
void aggiorna_cliente_connesso();

// With connected true, shows the menus for a full-size controller and hides
// them for the compact one (an expansion module changes nothing). With false,
// unloads the data windows in order and shows the menus.
void abilita_menu_connessione(bool connected);

// Ends the link (socket or serial port), stops the poll timers, empties the
// status-bar panels, the write queue, the RS485 requests and answers and the
// edit permissions, clears the link flags and the link-dependent identity
// fields, puts the controller data map back to its start state (the imported
// setup stays), logs, and puts the menus back.
void closed_connection();

// Makes the TCP link (and whoever goes through tcp_link_hooks) use the two
// operations above. The main window calls it once at start-up.
void install_connection();
