#pragma once
// The TCP poll cycle of a full-size controller. Timer1's tick sends the queued
// writes, then serves every asked column of the request-flag table through its
// poll method, one block reader after the other, and writes the outcome (2
// read, 1 failed and asked again) into rows 0 to 22 of that column.
// Timer_log_chk keeps a few blocks of the main window's row fresh and, after a
// read of the server block, pushes the maker's server settings that differ.
// The main window connects its QTimers to Timer1_Timer and Timer_log_chk_Timer.

#include "core/task.h"
#include "link/eventlog.h"
#include "link/linkports.h"

#include <QtGlobal>

#include <array>
#include <functional>
#include <map>
#include <set>
#include <optional>

// The controller's server-settings record as the push compares it: the three
// addresses with element 0 the first number of the dotted form, the UDP port
// and the report period (units of 5 s).
struct ServerSettingsRecord {
    std::array<quint8, 4> IP_SQL_SRV{};
    std::array<quint8, 4> IP_SQL_SRV2{};
    std::array<quint8, 4> IP_NTP_SRV{};
    qint16 PORT_SQL_UDP = 0;
    qint16 PORT_SQL_REFR = 0;
};

// What the poll cycle needs from other parts of the program. Empty until they
// are filled; an empty config_server means no server record to compare with,
// so nothing is pushed.
struct PollCycleHooks {
    // Edit permissions, refreshed after every read of the settings block.
    std::function<void()> aggiorna_permessi;
    // The server-settings record config_server as last decoded.
    std::function<ServerSettingsRecord()> config_server;
};
extern PollCycleHooks poll_cycle_hooks;

// Timer_log_chk ticks, 0 to 120.
extern qint16 contatore_log_chk;

// What the cycle remembers about the link it serves; cleared when the link
// closes (reset_poll_link_state) and whenever a timer finds no link.
struct PollLinkState {
    // The server block of a 1.5.3 controller was read on this link.
    bool config_server_read = false;
    // The M-Bus table was refused for the controller's protocol; it is not
    // asked again on this link.
    bool meterbus_refused = false;
    // Outcome of the last request a block reader made; unset before the
    // first one, when the log-in's outcome stands.
    std::optional<bool> last_read_ok;
    // The frames that came for it could not be told apart.
    bool last_read_untold = false;
    // A request of the column being served took nothing although the
    // controller answered (its frames were dropped or untold).
    bool column_dropped = false;
    // A request of the column being served went out.
    bool column_requested = false;
    // By column: poll cycles in a row whose read of it failed (a refusal
    // not counted), and how many of those took nothing from frames that came.
    std::map<int, int> unread_cycles;
    std::map<int, int> dropped_cycles;
    // Columns whose last failed read took nothing from frames that came.
    std::set<int> untold_columns;
    // When the first of a column's failed reads in a row ended (ms of the
    // poll's clock), and when the first that took nothing from frames did.
    std::map<int, qint64> unread_since_ms;
    std::map<int, qint64> dropped_since_ms;
};
extern PollLinkState poll_link_state;

constexpr int kTimer1FirstIntervalMs = 500;
constexpr int kTimer1IntervalMs = 100;
constexpr int kTimerLogChkIntervalMs = 1000;
constexpr int kLogChkLast = 120;
constexpr int kLogChkStep = 60;
constexpr int kLogChkEvents = 20;

// Forgets what the cycle knew about the link; closed_connection calls it.
void reset_poll_link_state();
// The counter, the event count and the link state back to their start values.
void reset_poll_cycle_state();

// Tick of Timer1, the TCP poll: starts one cycle, which sends each request
// and goes on when its reply, its time-out or the link's close comes, from
// the event loop; Timer1 stays off until the cycle has ended.
void Timer1_Timer();
// A cycle is under way (started and not yet ended).
bool poll_cycle_running();
// Called before each request of a block read: inside a cycle of the link it
// began on, the writes queued since the last send go out first, so a value
// typed while a read of many requests goes on waits for one reply at most.
Task<void> send_writes_queued_meanwhile();
// Drops a cycle under way wherever it waits; it sends nothing more.
void abandon_poll_cycle();
// Tick of Timer_log_chk (every second, with or without a link).
void Timer_log_chk_Timer();
// Queues the maker's server settings that differ from the controller's, then
// coil 13. Runs only right after a read of the server block, or when forced.
void test_set_servers(bool force);

// The poll methods, one per column of the request-flag table, each a step
// of the cycle.
Task<void> Modbus_Stato_Runtime();              // 1
Task<void> Modbus_exception_status();           // 2
Task<void> Modbus_coils_status();               // 3
Task<void> Modbus_Mdata_realtime();             // 5
Task<void> Modbus_Par_correnti();               // 6
Task<void> ModBus_query_impostazioni();         // 7
Task<void> ModBus_query_confIO();               // 8
Task<void> ModBus_query_Input_ADC_DAC();        // 9
Task<void> ModBus_query_Log();                  // 10
Task<void> ModBus_query_DataGrafici();          // 11
Task<void> ModBus_query_PID();                  // 12
Task<void> Modbus_query_orologio();             // 13
Task<void> ModBus_query_dataora();              // 14
Task<void> ModBus_query_IOdevice();             // 15
Task<void> ModBus_query_Zentacontrol();         // 16
Task<void> ModBus_query_valvole_miscelatrici(); // 17
Task<void> ModBus_query_ricette();              // 18
Task<void> ModBus_query_parametri_generali();   // 19
Task<void> ModBus_query_Status_Solare();        // 20
Task<void> ModBus_query_Config_Solare();        // 21
Task<void> ModBus_query_sonde();                // 22
Task<void> Modbus_TK_offset();                  // 23
Task<void> Modbus_RT_offset();                  // 24
Task<void> Modbus_LAN_config();                 // 25
Task<void> Modbus_Server_config();              // 26
Task<void> ModBus_query_Meterbus_device();      // 27
