#include "link/pollcycle.h"

#include "core/programlog.h"
#include "core/programsettings.h"
#include "core/wait.h"
#include "link/blockreaders.h"
#include "link/identity.h"
#include "link/linkports.h"
#include "link/makerservers.h"
#include "link/partsgathering.h"
#include "link/protocolversion.h"
#include "link/refusedrequest.h"
#include "link/richieste.h"
#include "link/tcplink.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringList>

#include <utility>
#include <vector>

PollCycleHooks poll_cycle_hooks;
qint16 contatore_log_chk = 0;
PollLinkState poll_link_state;

namespace {

using Reader = Task<bool> (*)();
using PollMethod = Task<void> (*)();

// Rows that the poll results reach; row 23 is never served.
constexpr int kServedRows = 23;

constexpr int kColumnCyclic = 0;
constexpr int kColumnRuntime = 1;
constexpr int kColumnSettings = 7;
constexpr int kColumnEventLog = 10;
constexpr int kColumnPid = 12;
constexpr int kColumnDateTime = 14;
constexpr int kColumnServer = 26;
constexpr int kColumnMeterbus = 27;
// The cyclic refresh stands for these columns; row 0 must hold 2 in each of
// them (4 is served over RS485 only) before column 0 reads as done.
constexpr int kCyclicFirst = 1;
constexpr int kCyclicLast = 6;
constexpr std::array<int, 5> kCyclicServed{1, 2, 3, 5, 6};

constexpr qint16 kAsked = 1;
constexpr qint16 kRead = 2;

// Server-settings registers and the coil that makes the controller apply them.
constexpr int kRegSqlServer = 7100;
constexpr int kRegNtpServer = 7102;
constexpr int kRegSqlUdpPort = 7104;
constexpr int kRegSqlRefresh = 7105;
constexpr int kRegSqlServer2 = 7108;
constexpr int kCoilApplyServers = 13;

bool column_asked(int column)
{
    for (int row = 0; row < kServedRows; ++row)
        if (richieste_query[row][column] == kAsked)
            return true;
    return false;
}

// The column is asked; a block gathered over several passes for a column no
// longer asked is forgotten: its next ask reads every part again.
bool column_still_asked(int column)
{
    if (column_asked(column))
        return true;
    forget_column_gathering(column);
    return false;
}

void write_column(int column, qint16 value)
{
    for (int row = 0; row < kServedRows; ++row)
        richieste_query[row][column] = value;
}

// The readers that methods with more than one way through call.
const std::vector<Reader> kPidReaders{GET_PID_ventole, GET_PID_coclee, GET_PID_O2};
const std::vector<Reader> kMeterbusReaders{GET_Meterbus_device};

// Runs a reader and notes the outcome of its last request, if it made one.
Task<bool> call_reader(Reader reader)
{
    const qint32 counted = contatore_query;
    const bool ok = co_await reader();
    // A refusal is the controller's answer: the link works.
    if (contatore_query != counted) {
        poll_link_state.column_requested = true;
        poll_link_state.last_read_ok = TCP_last_query || tcp_last_request_refused();
        poll_link_state.last_read_untold = tcp_last_request_untold();
        if (!TCP_last_query && tcp_last_request_dropped())
            poll_link_state.column_dropped = true;
    }
    co_return ok;
}

// The link the cycle under way began on.
quint64 cycle_link = 0;

// A cycle whose link has gone and another has begun (closed and opened
// again while the cycle went on) touches nothing of the new link: its
// log-in may be waiting for its own reply.
bool cycle_link_replaced()
{
    return poll_cycle_running() && tcp_link_number() != cycle_link;
}

// Runs the readers in order and stops at the first that fails.
Task<bool> run_readers(std::vector<Reader> readers, bool empties)
{
    for (Reader reader : readers) {
        if (cycle_link_replaced())
            co_return false;
        // A write queued while the cycle went on (a field left during a
        // reply wait) goes out before the next read, which may be the very
        // re-read it asked for: that read shows the written value.
        co_await send_writes_queued_meanwhile();
        if (empties)
            svuota_buffer_RX();
        const bool answered = co_await call_reader(reader);
        if (!answered)
            co_return false;
    }
    co_return true;
}

// Poll cycles in a row, or the time, after which a block that goes unread is
// said: on a line where every request waits long a cycle lasts long.
constexpr int kUnreadCyclesSaid = 3;
constexpr qint64 kUnreadSaidMs = 20000;

qint64 poll_clock_ms()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

// The column has gone unread that many cycles in a row, or for that long.
bool unread_long(const std::map<int, int>& cycles, const std::map<int, qint64>& since, int column)
{
    const auto n = cycles.find(column);
    const auto t = since.find(column);
    return n != cycles.end() &&
           (n->second >= kUnreadCyclesSaid || (t != since.end() && poll_clock_ms() - t->second >= kUnreadSaidMs));
}

// An asked block that has gone unread for several cycles, and how: its
// reads timed out, or the controller answered but nothing could be taken.
UnreadBlocks unread_block_state()
{
    UnreadBlocks state = UnreadBlocks::none;
    for (const auto& [column, cycles] : poll_link_state.unread_cycles) {
        if (!unread_long(poll_link_state.unread_cycles, poll_link_state.unread_since_ms, column) ||
            !column_asked(column))
            continue;
        if (poll_link_state.untold_columns.contains(column))
            return UnreadBlocks::untold;
        state = UnreadBlocks::timed_out;
    }
    return state;
}

// Counts the cycles in a row that read nothing of the column. A block whose
// reads keep taking nothing although the controller answers cannot be read
// on this connection: the link says so and opens a new one.
void note_unread(int column, bool answered)
{
    const bool dropped = std::exchange(poll_link_state.column_dropped, false);
    const bool requested = std::exchange(poll_link_state.column_requested, false);
    PollLinkState& s = poll_link_state;
    if (answered) {
        s.unread_cycles.erase(column);
        s.unread_since_ms.erase(column);
        s.dropped_cycles.erase(column);
        s.dropped_since_ms.erase(column);
        s.untold_columns.erase(column);
    } else if (requested) {
        ++s.unread_cycles[column];
        s.unread_since_ms.try_emplace(column, poll_clock_ms());
        if (dropped) {
            s.untold_columns.insert(column);
            ++s.dropped_cycles[column];
            s.dropped_since_ms.try_emplace(column, poll_clock_ms());
            if (unread_long(s.dropped_cycles, s.dropped_since_ms, column)) {
                s.dropped_cycles.erase(column);
                s.dropped_since_ms.erase(column);
                ask_new_tcp_connection(QStringLiteral("the block of poll column %1 was not read in %2 poll cycles")
                                           .arg(column)
                                           .arg(s.unread_cycles[column]));
            }
        }
    }
    set_unread_blocks(unread_block_state());
}

// The outcome of a column's readers into the whole column: read, asked again
// on the next tick, or refused by the controller: a refused block is not
// asked again until a window asks for it again.
void write_outcome(int column, bool ok, quint64 refusals_before)
{
    const bool refused = !ok && lettura_rifiutata_dopo(refusals_before, column);
    // Read, or given up: the next ask of a block gathered over several
    // passes reads every part again.
    if (ok || refused)
        forget_column_gathering(column);
    if (ok)
        write_column(column, kRead);
    else if (refused)
        rinuncia_colonna(column);
    else
        write_column(column, kAsked);
    note_unread(column, ok || refused);
}

// The shape of every poll method: nothing unless some row asks; otherwise the
// readers, then the outcome into the whole column.
Task<void> serve(int column, bool empties, std::vector<Reader> readers, std::function<void()> after_success = {})
{
    if (!column_still_asked(column))
        co_return;
    const quint64 since = asks_after_write_serial();
    const quint64 refusals = ultima_richiesta_rifiutata.numero;
    colonna_in_lettura = column;
    const bool ok = co_await run_readers(std::move(readers), empties);
    colonna_in_lettura = -1;
    if (ok && after_success)
        after_success();
    write_outcome(column, ok, refusals);
    // A write that went out while the readers ran, or waits in the queue,
    // may have come after the read of its register: its window's block is
    // not taken as read.
    hold_asks_after_write(column, since);
}

bool protocol_1_5_3()
{
    return scheda_connessa.Modbus_protocol_ver == kProtocol_1_5_3;
}

qsizetype trace_length()
{
    return link_ports.Connect ? link_ports.Connect->trace_length() : 0;
}

void judge_last_read()
{
    const bool ok = poll_link_state.last_read_ok.value_or(TCP_last_query);
    // All is well only while no block a window asks for goes unread.
    set_unread_blocks(unread_block_state());
    if (ok) {
        set_status_panel(4, tcp_link_state_text(true));
        return;
    }
    // The controller answers, but its replies could not be told apart: no
    // packet was lost.
    if (poll_link_state.last_read_untold || unread_block_state() == UnreadBlocks::untold) {
        set_status_panel(4, kRepliesUntoldText);
        return;
    }
    // A reply that came past its wait is the controller's answer all the
    // same: only a controller that has sent nothing since is not answering.
    if (tcp_last_request_answered_late()) {
        set_status_panel(4, tcp_late_reply_text());
        return;
    }
    set_status_panel(4, QStringLiteral("Modbus Connection ERR"));
    write_log_program(QStringLiteral("ERROR: comunication packet lost TCP_last_query = False"));
}

// The cyclic refresh of each row: whether its ask has been taken up (at the
// start of a cycle), and which of the blocks it stands for have been read
// since. A row that asks while a cycle goes on may find its blocks read
// before its ask, so its ask is taken up by the next cycle. On a line that
// loses an answer now and then the blocks come over several cycles: a block
// read for the row is not asked again for it, and the row is done once each
// has been read after its ask.
struct CyclicAsk {
    bool taken = false;
    quint32 read = 0; // a bit per column
};
std::array<CyclicAsk, kServedRows> cyclic_asks{};
// The cyclic columns asked when the cycle under way began.
quint32 cyclic_asked_at_start = 0;

constexpr quint32 column_bit(int column)
{
    return quint32{1} << column;
}

constexpr quint32 all_cyclic_served()
{
    quint32 bits = 0;
    for (int column : kCyclicServed)
        bits |= column_bit(column);
    return bits;
}

void expand_cyclic_requests()
{
    cyclic_asked_at_start = 0;
    for (int row = 0; row < kServedRows; ++row) {
        CyclicAsk& ask = cyclic_asks[row];
        if (richieste_query[row][kColumnCyclic] != kAsked) {
            ask = {};
            continue;
        }
        if (!ask.taken)
            ask = {true, 0};
        for (int column = kCyclicFirst; column <= kCyclicLast; ++column)
            if (!(ask.read & column_bit(column)))
                richieste_query[row][column] = kAsked;
    }
    for (int column : kCyclicServed)
        if (column_asked(column))
            cyclic_asked_at_start |= column_bit(column);
}

// The blocks this cycle read (asked at its start, read now) count for every
// row whose ask was taken up; a row that has them all is done.
void mark_cyclic_done()
{
    quint32 read_now = 0;
    for (int column : kCyclicServed)
        if ((cyclic_asked_at_start & column_bit(column)) && richieste_query[0][column] == kRead)
            read_now |= column_bit(column);
    for (int row = 0; row < kServedRows; ++row) {
        CyclicAsk& ask = cyclic_asks[row];
        if (!ask.taken || richieste_query[row][kColumnCyclic] != kAsked)
            continue;
        ask.read |= read_now;
        if ((ask.read & all_cyclic_served()) == all_cyclic_served()) {
            richieste_query[row][kColumnCyclic] = kRead;
            ask = {};
        }
    }
}

void rearm_timer1()
{
    if (!link_ports.Timer1)
        return;
    link_ports.Timer1->set_interval(kTimer1IntervalMs);
    link_ports.Timer1->set_enabled(true);
}

// Closes a link that would otherwise stay up without a tick to serve it.
void close_unpolled_link(const QString& why)
{
    write_log_program(QStringLiteral("Timer1_Timer() ") + why + QStringLiteral(": connection closed"));
    run_closed_connection();
}

// Runs on every way a cycle ends (its end, a tick that found no link, a
// cycle dropped in a wait): a logged-in link has its tick armed again, and a
// link that cannot be polled is closed.
void tick_exit()
{
    if (connesso_TCP) {
        if (link_ports.Timer1)
            rearm_timer1();
        else
            close_unpolled_link(QStringLiteral("no poll timer"));
        return;
    }
    // Open without a log-in behind it: nothing would ever poll it. A link
    // still being set up (its connection or its log-in under way) is left to
    // connetti_TCP, which arms the tick or closes the link.
    if (tipo_connessione == 1 && tcp_socket_connected() && !link_open_for_log_in() && !tcp_link_being_set_up())
        close_unpolled_link(QStringLiteral("link open without log-in"));
}

// The poll methods in the cycle's order: the cyclic ones first.
const std::array<PollMethod, 5> kCyclicMethods{Modbus_Stato_Runtime, Modbus_exception_status, Modbus_coils_status,
                                               Modbus_Mdata_realtime, Modbus_Par_correnti};
const std::array<PollMethod, 21> kOtherMethods{
    ModBus_query_impostazioni,       ModBus_query_confIO,     ModBus_query_Input_ADC_DAC,
    ModBus_query_Log,                ModBus_query_PID,        ModBus_query_Status_Solare,
    ModBus_query_Config_Solare,      ModBus_query_parametri_generali, ModBus_query_dataora,
    ModBus_query_valvole_miscelatrici, ModBus_query_Zentacontrol, ModBus_query_ricette,
    ModBus_query_sonde,              ModBus_query_IOdevice,   ModBus_query_DataGrafici,
    Modbus_query_orologio,           Modbus_TK_offset,        Modbus_RT_offset,
    Modbus_LAN_config,               Modbus_Server_config,    ModBus_query_Meterbus_device,
};

// The cycle under way: from its tick until its last request has ended. It
// waits for each reply suspended, so the event loop runs on meanwhile.
Task<void> running_cycle;

// One cycle of the poll: the queued writes, then every asked column in the
// methods' order.
Task<void> poll_cycle()
{
    if (trace_length() > kTraceBoxLimit)
        set_trace_text(QString());
    co_await invia_coda_comandi();
    expand_cyclic_requests();
    for (PollMethod method : kCyclicMethods) {
        if (cycle_link_replaced())
            co_return;
        co_await method();
    }
    mark_cyclic_done();
    for (PollMethod method : kOtherMethods) {
        if (cycle_link_replaced())
            co_return;
        co_await method();
    }
}

// The cycle has run to its end: a logged-in link has its tick armed again.
// A link that closed during the cycle leaves Timer1 off: a link opened
// meanwhile arms it itself once its log-in is through.
void cycle_ended()
{
    running_cycle.reset();
    tick_exit();
}

QString dotted(const std::array<quint8, 4>& octets)
{
    QStringList parts;
    for (quint8 octet : octets)
        parts << QString::number(octet);
    return parts.join(QLatin1Char('.'));
}

// A maker's address is written only in the plain form a.b.c.d, each part a
// decimal number 0 to 255.
bool plain_ipv4(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return false;
    for (int i = 1; i <= 4; ++i)
        if (match.captured(i).toInt() > 255)
            return false;
    return true;
}

// Queues the two registers of an address that differs; true when queued.
bool push_address(const QString& controller, const QString& maker, int first_register)
{
    qint16 first = 0;
    qint16 second = 0;
    if (controller == maker || !plain_ipv4(maker) || !ip_to_registers(maker, first, second))
        return false;
    accoda_comando(6, first_register, first);
    accoda_comando(6, first_register + 1, second);
    return true;
}

// Queues one register whose maker's value differs; a value below lowest
// (a UDP port of 0) is never written.
bool push_value(qint16 controller, qint16 maker, int address, qint16 lowest)
{
    if (maker < lowest || maker == controller)
        return false;
    accoda_comando(6, address, maker);
    return true;
}

// Only settings that were actually read from this controller and fetched
// from the maker are compared.
bool server_push_allowed()
{
    return protocol_1_5_3() && poll_link_state.config_server_read && maker_server_settings.fetched_and_parsed &&
           poll_cycle_hooks.config_server;
}

} // namespace

void reset_poll_link_state()
{
    poll_link_state = {};
    cyclic_asks = {};
    set_unread_blocks(UnreadBlocks::none);
}

void reset_poll_cycle_state()
{
    abandon_poll_cycle();
    contatore_log_chk = 0;
    numero_eventi = 0;
    forget_all_gatherings();
    reset_poll_link_state();
}

void Timer1_Timer()
{
    if (link_ports.Timer1)
        link_ports.Timer1->set_enabled(false);
    // One cycle at a time: the one under way arms the tick again when it ends.
    if (running_cycle.valid())
        return;
    judge_last_read();
    if (!connesso_TCP) {
        reset_poll_link_state();
        tick_exit();
        return;
    }
    const PollStep step;
    cycle_link = tcp_link_number();
    running_cycle = poll_cycle();
    running_cycle.start(cycle_ended);
}

bool poll_cycle_running()
{
    return running_cycle.valid();
}

Task<void> send_writes_queued_meanwhile()
{
    if (coda_pendenti <= 0 || !poll_cycle_running() || cycle_link_replaced() || write_queue_being_sent() ||
        !connesso_TCP)
        co_return;
    co_await invia_coda_comandi();
}

void abandon_poll_cycle()
{
    running_cycle.reset();
}

void Timer_log_chk_Timer()
{
    if (!connesso_TCP)
        reset_poll_link_state();
    if (contatore_log_chk % kLogChkStep == 0) {
        richieste_query[0][kColumnRuntime] = kAsked;
        richieste_query[0][kColumnSettings] = kAsked;
    }
    if (contatore_log_chk < kLogChkLast) {
        ++contatore_log_chk;
    } else {
        richieste_query[0][kColumnDateTime] = kAsked;
        richieste_query[0][kColumnServer] = kAsked;
        numero_eventi = kLogChkEvents;
        richieste_query[0][kColumnEventLog] = kAsked;
        contatore_log_chk = 0;
    }
    if (!program_settings.modo_E)
        test_set_servers(false);
}

void test_set_servers(bool force)
{
    if (!connesso_TCP || !(force || richieste_query[0][kColumnServer] == kRead))
        return;
    richieste_query[0][kColumnServer] = 0;
    if (!server_push_allowed())
        return;
    const ServerSettingsRecord controller = poll_cycle_hooks.config_server();
    const MakerServerSettings& maker = maker_server_settings;
    // Only what the maker's file itself gave: a key it lacks leaves the
    // controller's setting as it is.
    const MakerServerSettings::GivenKeys& given = maker.given;
    bool queued = given.SQL_IP_server &&
                  push_address(dotted(controller.IP_SQL_SRV), maker.srv_SQL_IP_server, kRegSqlServer);
    queued |= given.SQL_IP_server2 &&
              push_address(dotted(controller.IP_SQL_SRV2), maker.srv_SQL_IP_server2, kRegSqlServer2);
    queued |= given.SQL_UDP_PORT && push_value(controller.PORT_SQL_UDP, maker.srv_SQL_UDP[0], kRegSqlUdpPort, 1);
    queued |= given.SQL_UDP_RATE && push_value(controller.PORT_SQL_REFR, maker.srv_SQL_UDP[1], kRegSqlRefresh, 0);
    queued |= given.NTP_IP_server &&
              push_address(dotted(controller.IP_NTP_SRV), maker.srv_NTP_IP_server, kRegNtpServer);
    if (!queued)
        return;
    accoda_comando(5, kCoilApplyServers, 1);
    write_log_program(QStringLiteral("test_set_servers() Update Servers setups"));
}

Task<void> Modbus_Stato_Runtime()
{
    return serve(1, true, {GET_Stato_Runtime, GET_Stato_Runtime2});
}

Task<void> Modbus_exception_status()
{
    return serve(2, false, {GET_exception_status});
}

Task<void> Modbus_coils_status()
{
    return serve(3, false, {GET_coils_status});
}

Task<void> Modbus_Mdata_realtime()
{
    return serve(5, false, {GET_Mdata_realtime});
}

Task<void> Modbus_Par_correnti()
{
    return serve(6, false, {GET_Par_correnti});
}

Task<void> ModBus_query_impostazioni()
{
    return serve(kColumnSettings, true, {GET_config_Impostazioni}, [] {
        if (poll_cycle_hooks.aggiorna_permessi)
            poll_cycle_hooks.aggiorna_permessi();
    });
}

Task<void> ModBus_query_confIO()
{
    return serve(8, true, {GET_config_Ingressi, GET_config_Uscite});
}

Task<void> ModBus_query_Input_ADC_DAC()
{
    return serve(9, true, {GET_input_status, GET_stato_ADC, GET_stato_DAC});
}

Task<void> ModBus_query_Log()
{
    return serve(kColumnEventLog, true, {GET_Log_file});
}

Task<void> ModBus_query_DataGrafici()
{
    return serve(11, true, {GET_Log_dati});
}

Task<void> ModBus_query_PID()
{
    if (!column_asked(kColumnPid))
        co_return;
    const quint64 since = asks_after_write_serial();
    const quint64 refusals = ultima_richiesta_rifiutata.numero;
    bool ok = false;
    colonna_in_lettura = kColumnPid;
    if (scheda_connessa.PID_SUPPORTED)
        ok = co_await run_readers(kPidReaders, true);
    else
        svuota_buffer_RX(); // a controller without PID loops is never asked: the column stays asked
    colonna_in_lettura = -1;
    write_outcome(kColumnPid, ok, refusals);
    hold_asks_after_write(kColumnPid, since);
}

Task<void> Modbus_query_orologio()
{
    return serve(13, false, {GET_Evento_RTC});
}

Task<void> ModBus_query_dataora()
{
    return serve(kColumnDateTime, true, {GET_Date_Time});
}

Task<void> ModBus_query_IOdevice()
{
    return serve(15, true, {GET_RS485_MB_IO, GET_RS485_MB_IO_LOW_ERR});
}

Task<void> ModBus_query_Zentacontrol()
{
    return serve(16, false, {GET_RS485_Zentacontrol});
}

Task<void> ModBus_query_valvole_miscelatrici()
{
    return serve(17, false, {GET_RS485_Valvole_Miscelatrici});
}

Task<void> ModBus_query_ricette()
{
    return serve(18, true, {GET_Ricette});
}

Task<void> ModBus_query_parametri_generali()
{
    if (scheda_connessa.SOLAR_SUPPORTED)
        return serve(19, true,
              {GET_config_Impostazioni, GET_config_temperature, GET_config_ausiliari, GET_parametri_funzionali,
               GET_config_Sonde, GET_config_Solare});
    return serve(19, true,
              {GET_config_Impostazioni, GET_config_temperature, GET_config_ausiliari, GET_parametri_funzionali,
               GET_config_Sonde});
}

Task<void> ModBus_query_Status_Solare()
{
    return serve(20, true, {GET_Stato_Runtime_solare});
}

Task<void> ModBus_query_Config_Solare()
{
    return serve(21, true, {GET_config_Impostazioni, GET_config_Solare});
}

Task<void> ModBus_query_sonde()
{
    return serve(22, true, {GET_config_Sonde});
}

Task<void> Modbus_TK_offset()
{
    return serve(23, false, {GET_config_TK_offset});
}

Task<void> Modbus_RT_offset()
{
    return serve(24, false, {GET_config_RT_offset});
}

Task<void> Modbus_LAN_config()
{
    return serve(25, false, {GET_config_LAN_config});
}

Task<void> Modbus_Server_config()
{
    // Under 1.5.2 the reader succeeds without reading anything: only a read of
    // a 1.5.3 controller gives settings to compare.
    return serve(kColumnServer, false, {GET_config_server}, [] {
        if (protocol_1_5_3())
            poll_link_state.config_server_read = true;
    });
}

Task<void> ModBus_query_Meterbus_device()
{
    if (!column_still_asked(kColumnMeterbus))
        co_return;
    if (protocol_1_5_3()) {
        co_await serve(kColumnMeterbus, true, kMeterbusReaders);
        co_return;
    }
    // Other protocols have no M-Bus table: the reader's message shows once per
    // link, and the column is no longer asked.
    if (!poll_link_state.meterbus_refused) {
        svuota_buffer_RX();
        co_await call_reader(GET_Meterbus_device);
        poll_link_state.meterbus_refused = true;
    }
    write_column(kColumnMeterbus, 0);
}
