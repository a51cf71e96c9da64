// The maker's server file fetched from a local HTTP server, then three
// minutes of the log-check timer on a link to the controller simulator: the
// simulator's write log shows what of the file reached the controller. The
// seed clock_network.txt holds the server block 192.0.2.10, 192.0.2.123
// (time server), UDP port 9999, rate 12, 192.0.2.11.

#include "link/datamap_params.h"
#include "link/decoders_arrays.h"
#include "link/decoders_params.h"
#include "link/decoders_runtime.h"
#include "link/makerservers.h"
#include "link/pollcycle.h"
#include "link/richieste.h"
#include "mainwin/makerfiles.h"

#include "tests/link/polltick.h"
#include "tests/link/simlinkfixture.h"
#include "tests/mainwin/httpresponder.h"
#include "tests/mainwin/makerfilesfixture.h"

namespace {

constexpr int kServerColumn = 26;
constexpr int kThreeMinutesOfTicks = 181;

class MakerFilePush : public SimulatorPollFixture {
protected:
    void SetUp() override
    {
        SimulatorPollFixture::SetUp();
        reset_maker_files_state();
        install_array_decoders();
        install_runtime_decoders();
        install_parameter_decoders();
        poll_cycle_hooks.config_server = [] {
            return ServerSettingsRecord{config_server.IP_SQL_SRV, config_server.IP_SQL_SRV2, config_server.IP_NTP_SRV,
                                        config_server.PORT_SQL_UDP, config_server.PORT_SQL_REFR};
        };
    }
    void TearDown() override
    {
        SimulatorPollFixture::TearDown();
        reset_maker_files_state();
    }

    // The server file fetched as the start-up fetches it, the log-in to the
    // simulator, then the log-check timer's ticks of three minutes, each
    // followed by a poll tick; returns the simulator's write log once a last
    // read of the server block has shown that every write sent before it is
    // in the log.
    QStringList writes_after_three_minutes(const QByteArray& served)
    {
        http.set(kServerSetupPath, served);
        Retrive_stelmar_server_setup(inet, http.url());
        log_in_seed(QStringLiteral("clock_network.txt"), {QStringLiteral("--log-reads")});
        for (int second = 0; second < kThreeMinutesOfTicks; ++second) {
            Timer_log_chk_Timer();
            run_tick();
        }
        const auto server_reads = [this] { return sim.lines_starting(QStringLiteral("READ fc=3 addr=7100")).size(); };
        const qsizetype before = server_reads();
        richieste_query[0][kServerColumn] = 1;
        run_tick();
        EXPECT_TRUE(wait_until([&] { return server_reads() > before; }, kHelperReadyMs));
        return sim.writes();
    }

    HttpResponder http;
    Inet inet;
};

const QByteArray kHtmlPage = "<!DOCTYPE html>\r\n<html><head><title>Welcome</title></head>\r\n"
                             "<body><p>Please log in to use this network.</p>\r\n"
                             "<form action=\"/login\" method=\"post\"><input name=\"user\"></form>\r\n"
                             "</body></html>\r\n";

QByteArray changed(const QByteArray& from, const QByteArray& to)
{
    return QByteArray(kServerFile).replace(from, to);
}

// The good file's servers: 10.1.2.3 (c*256+d in 7100, a*256+b in 7101),
// 10.1.2.4, UDP port 7001, rate 12 as the controller holds, time server
// 10.9.9.9.
const QStringList kGoodFileWrites{
    "WRITE fc=6 addr=7100 value=515",  "WRITE fc=6 addr=7101 value=2561", "WRITE fc=6 addr=7108 value=516",
    "WRITE fc=6 addr=7109 value=2561", "WRITE fc=6 addr=7104 value=7001", "WRITE fc=6 addr=7102 value=2313",
    "WRITE fc=6 addr=7103 value=2569", "WRITE fc=5 addr=13 value=1",
};

QStringList good_writes_with(int at, const QString& write)
{
    QStringList out = kGoodFileWrites;
    out.insert(at, write);
    return out;
}

struct PushCase {
    const char* name;
    QByteArray served;
    QStringList writes;
};

void PrintTo(const PushCase& c, std::ostream* os)
{
    *os << c.name;
}

class MakerFilePushCases : public MakerFilePush, public ::testing::WithParamInterface<PushCase> {};

TEST_P(MakerFilePushCases, OnlyWhatTheFileGivesReachesTheControllerOnce)
{
    const PushCase& c = GetParam();
    EXPECT_EQ(writes_after_three_minutes(c.served), c.writes);
    EXPECT_EQ(log_texts().count("test_set_servers() Update Servers setups"), c.writes.isEmpty() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, MakerFilePushCases,
    ::testing::Values(PushCase{"GoodFile", kServerFile, kGoodFileWrites},
                      PushCase{"GoodFileWithAnotherRate", changed("SQL_UDP_RATE=12", "SQL_UDP_RATE=24"),
                               good_writes_with(5, "WRITE fc=6 addr=7105 value=24")},
                      PushCase{"FileWithoutTheRate", changed("SQL_UDP_RATE=12\r\n", ""), kGoodFileWrites},
                      PushCase{"RateOfZeroFromTheFile", changed("SQL_UDP_RATE=12", "SQL_UDP_RATE=0"),
                               good_writes_with(5, "WRITE fc=6 addr=7105 value=0")},
                      PushCase{"OlderFileWithoutServers", "[Passwd]\r\nPWD_CHG=CAMBIO-42\r\n[CHK_version]\r\nQuarvel_Major=3\r\n", {}},
                      PushCase{"WebPageServedAsTheFile", kHtmlPage, {}},
                      PushCase{"VersionOutOfRange", changed("Quarvel_Major=3", "Quarvel_Major=99999"), {}}),
    [](const ::testing::TestParamInfo<PushCase>& param) { return std::string(param.param.name); });

} // namespace
