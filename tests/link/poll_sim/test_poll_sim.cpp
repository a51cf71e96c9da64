// The TCP poll tick and the server push against the controller simulator.
// The readers' decoder slots hold recording decoders that make one real
// request each, so the order of the readers and the outcome of every column
// come from real traffic.

#include "link/blockreaders.h"
#include "link/datamap_params.h"
#include "link/decoders_params.h"
#include "link/identity.h"
#include "link/makerservers.h"
#include "link/pollcycle.h"
#include "link/richieste.h"
#include "link/tcplink.h"

#include "tests/link/poll_sim/simlink.h"
#include "tests/link/polltick.h"

#include <QSet>

namespace {

// Reader names are recorded with their GET_ prefix, so a list written as "coils_status" compares
// equal to a recorded "GET_coils_status".
QStringList names(std::initializer_list<const char*> blocks)
{
    QStringList out;
    for (const char* block : blocks)
        out << QStringLiteral("GET_") + QString::fromLatin1(block);
    return out;
}

// The recording decoders installed here turn a tick into two parallel lists, who was called and
// how many writes were still queued at that moment. Tests fill richieste_query, run a tick and
// read back both the lists and the columns: 1 is asked, 2 is done, 0 is not asked.
class PollTick : public SimLinkFixture {
protected:
    // Every slot of every reader records the reader's name and reads one
    // register; a failing reader's request gets a reply the link refuses
    // (the echo of a write to register 600 fails the length rule). A refusal
    // by the controller would be its answer: that block would not be asked
    // again until a window asks for it.
    void install_recording_decoders(const QSet<QString>& failing = {})
    {
        for (int i = 0; i < kBlockReaderCount; ++i) {
            const QString name = QString::fromLatin1(block_readers()[static_cast<std::size_t>(i)].name);
            // The lambda is a coroutine, so its captures live in the stored decoder and not in the
            // coroutine's frame: the slot must not be replaced while a call of it is suspended.
            // The name is captured by value because the loop variable ends with each turn.
            const auto decoder = [this, name, fail = failing.contains(name)]() -> Task<bool> {
                calls.append(name);
                // Taken before the decoder's own request, so the count shows what the tick had
                // left in the write queue when it reached this reader.
                pending_at_call.append(coda_pendenti);
                if (fail)
                    co_await MB_query(1, 6, 600, 0);
                else
                    co_await MB_query(1, 3, 0, 1);
                // The flag is read only after the request has ended; it is what makes a failing
                // reader fail, since the refused echo leaves it false.
                co_return TCP_last_query;
            };
            // The same decoder goes in all three variants of the slot, so the call is recorded
            // whichever variant the connected controller selects.
            block_decoders[static_cast<std::size_t>(i)] = {decoder, decoder, decoder};
        }
    }

    // The column in rows 0 to 22.
    static QList<qint16> column(int c)
    {
        // Row 23 is left out on purpose: the tick neither serves nor marks it, and the tests check
        // it apart.
        QList<qint16> out;
        for (int row = 0; row < 23; ++row)
            out << richieste_query[row][c];
        return out;
    }
    static QList<qint16> all(qint16 value) { return QList<qint16>(23, value); }
    // Zeros but one row.
    static QList<qint16> only(int row, qint16 value)
    {
        QList<qint16> out(23, 0);
        out[row] = value;
        return out;
    }

    QStringList calls;
    QList<int> pending_at_call;
};

// One row asking is enough for a column to be read, and the outcome is written in rows 0 to 22
// alike. The two queued writes must reach the controller first, in the order they were queued.
TEST_F(PollTick, WritesFirstThenEveryAskedColumnInItsOrder)
{
    connect_to(QStringLiteral("m3_pid_solar.txt"));
    install_recording_decoders();
    richieste_query = {};
    for (int c = 1; c < kRichiesteColumns; ++c)
        richieste_query[5][c] = 1;
    // Row 23 asks for everything, and must come out of the tick exactly as it went in.
    richieste_query[23].fill(1);
    accoda_comando(6, 7104, 4000);
    accoda_comando(5, 13, 1);

    run_tick();

    EXPECT_EQ(sim.writes(), (QStringList{"WRITE fc=6 addr=7104 value=4000", "WRITE fc=5 addr=13 value=1"}));
    ASSERT_FALSE(pending_at_call.isEmpty());
    EXPECT_EQ(pending_at_call.first(), 0) << "a block was read before the queued writes went out";
    // The order is not that of the column numbers: the general parameters of column 19 come before
    // Date_Time of column 14. Names that come back, such as config_Impostazioni three times, are
    // meant: columns share readers, and each column reads its own again within the tick.
    const QStringList expected = names({
        "Stato_Runtime", "Stato_Runtime2", "exception_status", "coils_status", "Mdata_realtime", "Par_correnti",
        "config_Impostazioni", "config_Ingressi", "config_Uscite", "input_status", "stato_ADC", "stato_DAC",
        "Log_file", "PID_ventole", "PID_coclee", "PID_O2", "Stato_Runtime_solare", "config_Impostazioni",
        "config_Solare", "config_Impostazioni", "config_temperature", "config_ausiliari", "parametri_funzionali",
        "config_Sonde", "config_Solare", "Date_Time", "RS485_Valvole_Miscelatrici", "RS485_Zentacontrol",
        "Ricette", "config_Sonde", "RS485_MB_IO", "RS485_MB_IO_LOW_ERR", "Log_dati", "Evento_RTC",
        "config_TK_offset", "config_RT_offset", "config_LAN_config", "config_server", "Meterbus_device",
    });
    EXPECT_EQ(calls, expected);
    for (int c = 1; c < kRichiesteColumns; ++c) {
        if (c != 4) {
            EXPECT_EQ(column(c), all(2)) << "column " << c;
        }
    }
    // The request stays where it was made, in row 5, and is not even copied to the other rows as
    // happens with a served column that fails.
    EXPECT_EQ(column(4), only(5, 1)) << "nothing serves column 4 over TCP";
    EXPECT_EQ(richieste_query[23], (std::array<qint16, kRichiesteColumns>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                                          1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    // The tick itself arms the timer again at its end; without that the poll would stop after one
    // cycle.
    EXPECT_TRUE(timer1.enabled());
    EXPECT_EQ(timer1.interval, kTimer1IntervalMs);
}

TEST_F(PollTick, CyclicRefreshExpandsAndIsDoneWhenRowZeroHoldsTheFiveBlocks)
{
    connect_to(QStringLiteral("m3_pid_solar.txt"));
    install_recording_decoders();
    richieste_query = {};
    richieste_query[9][0] = 1;
    richieste_query[23][0] = 1;

    run_tick();

    EXPECT_EQ(calls, names({"Stato_Runtime", "Stato_Runtime2", "exception_status", "coils_status",
                            "Mdata_realtime", "Par_correnti"}));
    // Done in the row that asked, not in rows that never did.
    EXPECT_EQ(column(0), only(9, 2));
    // The refresh sets column 4 as well in the row that asked, and it stays at 1 because no reader
    // clears it. Column 0 must therefore reach 2 without waiting for column 4.
    EXPECT_EQ(richieste_query[9][4], 1);
    // A refresh asked in row 23 is neither expanded into the other columns nor marked as done.
    EXPECT_EQ(richieste_query[23][0], 1);
    EXPECT_EQ(richieste_query[23][1], 0);
}

TEST_F(PollTick, CyclicRefreshStaysAskedWhenOneOfItsBlocksFails)
{
    connect_to(QStringLiteral("m3_pid_solar.txt"));
    install_recording_decoders({QStringLiteral("GET_coils_status")});
    richieste_query = {};
    richieste_query[1][0] = 1;

    run_tick();

    // The failed column is asked in every row, not just in row 1. The failure does not end the
    // tick: column 5, served later, is done, while column 0 keeps its 1 and so remains asked.
    EXPECT_EQ(column(3), all(1));
    EXPECT_EQ(column(5), all(2));
    EXPECT_EQ(column(0), only(1, 1));
}

TEST_F(PollTick, FailedReaderStopsItsMethodAndLeavesTheColumnAsked)
{
    connect_to(QStringLiteral("m3_pid_solar.txt"));
    install_recording_decoders({QStringLiteral("GET_config_Ingressi")});
    richieste_query = {};
    richieste_query[2][8] = 1;
    richieste_query[2][14] = 1;

    run_tick();
    // Nothing but Date_Time follows the failing reader: the rest of its method is skipped, and the
    // tick goes on with the next asked column.
    EXPECT_EQ(calls, names({"config_Ingressi", "Date_Time"}));
    EXPECT_EQ(column(8), all(1));
    EXPECT_EQ(column(14), all(2));
    EXPECT_EQ(status.panels.value(4), "Modbus OK");

    // The last read of that tick succeeded; make the next one end on a failure.
    calls.clear();
    richieste_query[2][14] = 0;
    // Column 8 still holds 1 from the first tick, so its reader runs without a new request. As the
    // last request of this tick it leaves TCP_last_query false.
    run_tick();
    EXPECT_EQ(calls, names({"config_Ingressi"}));
    // A tick reports the outcome of the one before it, so the failure shows on the panel and in
    // the log one tick later.
    run_tick();
    EXPECT_EQ(status.panels.value(4), "Modbus Connection ERR");
    EXPECT_TRUE(log_texts().contains("ERROR: comunication packet lost TCP_last_query = False"));
}

TEST_F(PollTick, RefusedWriteEchoDoesNotReportTheLinkAsLost)
{
    connect_to(QStringLiteral("m3_pid_solar.txt"));
    install_recording_decoders();
    richieste_query = {};
    richieste_query[0][14] = 1;
    run_tick();
    ASSERT_EQ(calls, names({"Date_Time"}));

    // The echo of a write to register 600 fails the length rule.
    accoda_comando(6, 600, 5);
    run_tick();
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("WRITE fc=6 addr=600 value=5")));
    // Makes sure the write really left the flag false; otherwise the checks after the next tick
    // would pass without proving anything. Column 14 is already at 2, so no read in this tick
    // could have changed the flag.
    ASSERT_FALSE(TCP_last_query);

    // This is the tick that would report the loss. The false flag comes from a write's echo and
    // not from a read, so the panel must stay as it was.
    run_tick();
    EXPECT_EQ(status.panels.value(4), "Modbus OK");
    EXPECT_FALSE(log_texts().contains("ERROR: comunication packet lost TCP_last_query = False"));
}

TEST_F(PollTick, PidLoopsAreNeverAskedWithoutTheFlag)
{
    connect_to(QStringLiteral("m3_plain.txt"));
    ASSERT_FALSE(scheda_connessa.PID_SUPPORTED);
    install_recording_decoders();
    richieste_query = {};
    richieste_query[9][12] = 1;
    richieste_query[8][19] = 1;
    const qint32 counted = contatore_query;

    // Two ticks, because the PID column stays asked after the first and must not be served in the
    // second either.
    run_tick();
    run_tick();

    EXPECT_FALSE(calls.contains("GET_PID_ventole"));
    EXPECT_EQ(column(12), all(1));
    // Without the solar circuit the first five readers decide the general parameters.
    EXPECT_EQ(calls.mid(0, 5), names({"config_Impostazioni", "config_temperature", "config_ausiliari",
                                      "parametri_funzionali", "config_Sonde"}));
    EXPECT_EQ(column(19), all(2));
    // Two ticks, five requests: the five readers of column 19 in the first tick, none in the
    // second since the column is then at 2. The pending column 12 adds nothing to the count.
    EXPECT_EQ(contatore_query, counted + 5) << "only the general parameters were asked";
}

TEST_F(PollTick, MeterTableUnderOldProtocolIsReportedOncePerLink)
{
    connect_to(QStringLiteral("m2_152.txt"));
    install_recording_decoders();
    // The request is made anew in each turn because the tick puts the column back to 0; three
    // requests must still give one message and one log line.
    for (int tick = 0; tick < 3; ++tick) {
        richieste_query[22][27] = 1;
        run_tick();
    }
    EXPECT_EQ(notes.messages.size(), 1);
    EXPECT_TRUE(notes.messages.value(0).endsWith(" GET_Meterbus_device() 1.5.2"));
    EXPECT_EQ(log_texts().filter("GET_Meterbus_device() protocol not implemented: 1.5.2").size(), 1);
    EXPECT_EQ(column(27), all(0));

    // A new link reports it again.
    reset_poll_link_state();
    richieste_query[22][27] = 1;
    run_tick();
    EXPECT_EQ(notes.messages.size(), 2);
}

TEST_F(PollTick, LostLinkStopsTheTimerAfterTheNextTick)
{
    connect_to(QStringLiteral("m3_pid_solar.txt"));
    install_recording_decoders();
    // The flag is dropped by hand, as if the link had been lost between two ticks: the next tick
    // reads nothing and leaves the timer off.
    connesso_TCP = false;
    run_tick();
    EXPECT_FALSE(timer1.enabled());
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(PollTick, TraceBoxIsEmptiedPastFiveThousandCharacters)
{
    connect_to(QStringLiteral("m3_pid_solar.txt"));
    // The limit is strict: exactly 5000 characters are kept, and the one added below, making 5001,
    // empties the whole box.
    window.trace = QString(5000, QLatin1Char('x'));
    run_tick();
    EXPECT_EQ(window.trace.size(), 5000);
    window.trace += QLatin1Char('x');
    run_tick();
    EXPECT_TRUE(window.trace.isEmpty());
}

// Every pushed key as given by the maker's file.
constexpr MakerServerSettings::GivenKeys kEveryKeyGiven{true, true, true, true, true};

// The maker's settings against the controller's (seed m3_pid_solar.txt: data
// server 10.1.2.3, time server 10.1.2.4, UDP port 5000, period 12, second
// data server 10.1.2.5).
struct PushCase {
    const char* name;
    const char* seed;
    bool fetched;
    const char* sql;
    const char* sql2;
    const char* ntp;
    qint16 udp_port;
    qint16 udp_rate;
    // The simulator's log lines in the order they must arrive; an empty list means that nothing
    // may be queued or sent.
    QStringList writes;
    // Tells a key missing from the maker's file from one given with an empty or zero value. Cases
    // that don't set it count every key as given.
    MakerServerSettings::GivenKeys given = kEveryKeyGiven;
};

void PrintTo(const PushCase& c, std::ostream* os)
{
    *os << c.name;
}

// A tick reads the server block into the record, the hook hands the record to the comparison, the
// comparison queues the writes that differ, and the next tick sends them. A test that skips the
// first tick has nothing to compare with.
class ServerPush : public PollTick, public ::testing::WithParamInterface<PushCase> {
protected:
    // The server-block decoder reads registers 7100 to 7109 into the record
    // the push compares with.
    void install_server_decoder()
    {
        const auto decoder = [this]() -> Task<bool> {
            co_await MB_query(1, 3, 7100, 10);
            // A failed read leaves the record as it was and reports failure, so half a reply is
            // never decoded.
            if (!TCP_last_query)
                co_return false;
            const auto octets = [](int k) {
                const int at = 3 + 2 * k;
                // Register k holds c*256+d, register k+1 a*256+b.
                return std::array<quint8, 4>{buffer_modbus[at + 2], buffer_modbus[at + 3], buffer_modbus[at],
                                             buffer_modbus[at + 1]};
            };
            const auto word = [](int k) {
                return static_cast<qint16>((buffer_modbus[3 + 2 * k] << 8) | buffer_modbus[4 + 2 * k]);
            };
            // The arguments are offsets from register 7100: addresses at 0, 8 and 2 (data server,
            // second data server, time server), then port at 4 and period at 5. The record's field
            // order differs from the register order.
            record = {octets(0), octets(8), octets(2), word(4), word(5)};
            co_return true;
        };
        decoders_of(BlockReader::config_server) = {decoder, decoder, {}};
        // The hook copies the record when it is called, so the comparison gets what the latest
        // read left there.
        poll_cycle_hooks.config_server = [this] { return record; };
    }

    ServerSettingsRecord record;
};

TEST_P(ServerPush, QueuesOnlyWhatDiffersAfterARead)
{
    const PushCase& c = GetParam();
    connect_to(QString::fromLatin1(c.seed));
    install_server_decoder();
    maker_server_settings.srv_SQL_IP_server = QString::fromLatin1(c.sql);
    maker_server_settings.srv_SQL_IP_server2 = QString::fromLatin1(c.sql2);
    maker_server_settings.srv_NTP_IP_server = QString::fromLatin1(c.ntp);
    maker_server_settings.srv_SQL_UDP = {c.udp_port, c.udp_rate};
    maker_server_settings.fetched_and_parsed = c.fetched;
    maker_server_settings.given = c.given;

    richieste_query = {};
    richieste_query[0][26] = 1;
    run_tick(); // reads the server block
    ASSERT_EQ(richieste_query[0][26], 2);
    Timer_log_chk_Timer(); // compares
    // The check consumes the 2 that the read left, so one read leads to one comparison.
    EXPECT_EQ(richieste_query[0][26], 0);
    if (c.writes.isEmpty()) {
        EXPECT_EQ(coda_pendenti, 0);
        EXPECT_FALSE(log_texts().contains("test_set_servers() Update Servers setups"));
        // An empty queue is not enough: one more tick shows that no write reaches the controller
        // either.
        run_tick();
        EXPECT_TRUE(sim.writes().isEmpty());
        return;
    }
    run_tick(); // sends
    // Waiting for the last expected line lets all the writes arrive before the lists are compared;
    // the equality then checks order and extras as well.
    ASSERT_TRUE(sim.wait_exact_line(c.writes.last()));
    EXPECT_EQ(sim.writes(), c.writes);
    EXPECT_TRUE(log_texts().contains("test_set_servers() Update Servers setups"));
}

// Each address goes out as two registers, the low half first. Coil 13 comes after all the
// registers, once for the whole push.
const QStringList kAllDifferent{
    "WRITE fc=6 addr=7100 value=2305", // 192.168.9.1: 9*256+1
    "WRITE fc=6 addr=7101 value=-16216", // 192*256+168 as signed
    "WRITE fc=6 addr=7108 value=2306",
    "WRITE fc=6 addr=7109 value=-16216",
    "WRITE fc=6 addr=7104 value=6000",
    "WRITE fc=6 addr=7105 value=24",
    "WRITE fc=6 addr=7102 value=2307",
    "WRITE fc=6 addr=7103 value=-16216",
    "WRITE fc=5 addr=13 value=1",
};

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerPush,
    ::testing::Values(
        PushCase{"EqualSettings", "m3_pid_solar.txt", true, "10.1.2.3", "10.1.2.5", "10.1.2.4", 5000, 12, {}},
        PushCase{"AllDifferent", "m3_pid_solar.txt", true, "192.168.9.1", "192.168.9.2", "192.168.9.3", 6000, 24,
                 kAllDifferent},
        PushCase{"UnfetchedFile", "m3_pid_solar.txt", false, "192.168.9.1", "192.168.9.2", "192.168.9.3", 6000,
                 24, {}},
        PushCase{"EmptySettingsOfAFetchedFile", "m3_pid_solar.txt", true, "", "", "", 0, 0, {}, {}},
        PushCase{"PortOfZeroNeverWritten", "m3_pid_solar.txt", true, "10.1.2.3", "10.1.2.5", "10.1.2.4", 0, 12, {}},
        PushCase{"BadAddressesSkipped", "m3_pid_solar.txt", true, "10.1.2.300", "10.1.2", "10.1.2.4x", 5000, 7,
                 {"WRITE fc=6 addr=7105 value=7", "WRITE fc=5 addr=13 value=1"}},
        PushCase{"OldProtocolHasNoServerBlock", "m2_152.txt", true, "192.168.9.1", "192.168.9.2", "192.168.9.3",
                 6000, 24, {}}),
    [](const ::testing::TestParamInfo<PushCase>& param) { return std::string(param.param.name); });

TEST_F(ServerPush, ForcedPushNeedsAReadOnThisLink)
{
    connect_to(QStringLiteral("m3_pid_solar.txt"));
    install_server_decoder();
    maker_server_settings.srv_SQL_IP_server = QStringLiteral("192.168.9.1");
    maker_server_settings.fetched_and_parsed = true;
    maker_server_settings.given.SQL_IP_server = true;

    test_set_servers(true);
    EXPECT_EQ(coda_pendenti, 0) << "the record was never read from this controller";

    richieste_query[0][26] = 1;
    run_tick();
    // The record still holds the values read before, but they belong to the closed link: the reset
    // must make even a forced push wait for a new read.
    reset_poll_link_state(); // the link closed and a new one opened
    test_set_servers(true);
    EXPECT_EQ(coda_pendenti, 0);

    richieste_query[0][26] = 1;
    run_tick();
    test_set_servers(true);
    EXPECT_EQ(coda_pendenti, 3); // two registers and coil 13
}

// Protocol 1.5.2 has no server block: its reader leaves the record with no
// data, and neither the check after a read nor a forced one writes anything
// of the maker's in its place.
TEST_F(ServerPush, NoDataOfAnOldProtocolIsNeverComparedOrWritten)
{
    connect_to(QStringLiteral("m2_152.txt"));
    // The data record is global, so it is emptied first: values left by an earlier test would
    // otherwise pass for this controller's.
    reset_params_data();
    install_parameter_decoders();
    poll_cycle_hooks.config_server = [] {
        return ServerSettingsRecord{config_server.IP_SQL_SRV, config_server.IP_SQL_SRV2, config_server.IP_NTP_SRV,
                                    config_server.PORT_SQL_UDP, config_server.PORT_SQL_REFR};
    };
    maker_server_settings.srv_SQL_IP_server = QStringLiteral("192.168.9.1");
    maker_server_settings.srv_SQL_IP_server2 = QStringLiteral("192.168.9.2");
    maker_server_settings.srv_NTP_IP_server = QStringLiteral("192.168.9.3");
    maker_server_settings.srv_SQL_UDP = {6000, 24};
    maker_server_settings.fetched_and_parsed = true;
    maker_server_settings.given = kEveryKeyGiven;

    richieste_query = {};
    richieste_query[0][26] = 1;
    run_tick();
    ASSERT_EQ(richieste_query[0][26], 2);
    // The block counts as done although it holds no data; the port's -32000 marks that, and the
    // comparison must not take it for a setting that differs.
    EXPECT_EQ(config_server.PORT_SQL_UDP, -32000);
    Timer_log_chk_Timer();
    test_set_servers(true);
    EXPECT_EQ(coda_pendenti, 0);
    run_tick();
    EXPECT_TRUE(sim.writes().isEmpty());
    // The data record and the decoder table outlive the fixture; both are put back so that the
    // next test doesn't start with this one's.
    reset_params_data();
    block_decoders = {};
}

} // namespace
