// The TCP poll against the controller simulator answering id 0, its boiler
// temperature on the edge between two degrees: it reads its value and one
// more in turn, read after read. The link keeps its one connection however
// often the value comes back, and every value stored is one the controller
// sent.

#include "link/datamap_runtime.h"
#include "link/decoders_runtime.h"
#include "link/richieste.h"
#include "link/tcplink.h"

#include "tests/link/polltick.h"
#include "tests/link/simlinkfixture.h"

#include <gtest/gtest.h>

namespace {

constexpr int kRuntimeRow = 0;
constexpr int kRuntimeColumn = 1;
constexpr int kBoilerRegister = 3;
constexpr int kBoiler = 72;
// A read a second for five minutes.
constexpr int kReads = 300;

class FlickeringValue : public SimulatorPollFixture {
protected:
    void SetUp() override
    {
        SimulatorPollFixture::SetUp();
        install_runtime_decoders();
    }
};

TEST_F(FlickeringValue, AZeroIdControllerWhoseTemperatureFlickersKeepsItsConnection)
{
    const QString seed = QStringLiteral("login firmware=2.74 protocol=1.5.3 type=14 serial=0011223344AC maker=1 "
                                        "model=1 recipes=5 features=0x00\nhr %1 * 1 = %2\n")
                             .arg(kBoilerRegister)
                             .arg(kBoiler);
    log_in(sim.start(seed, {QStringLiteral("--zero-ids"), QStringLiteral("--flicker-register"),
                            QString::number(kBoilerRegister), QStringLiteral("--log-reads")}));
    ASSERT_TRUE(connesso_TCP);
    QSet<int> seen;
    for (int read = 0; read < kReads; ++read) {
        Stato_Runtime.Tboiler = 0;
        richieste_query[kRuntimeRow][kRuntimeColumn] = 1;
        for (int tick = 0; tick < 4 && richieste_query[kRuntimeRow][kRuntimeColumn] != 2; ++tick)
            run_tick();
        ASSERT_EQ(richieste_query[kRuntimeRow][kRuntimeColumn], 2) << "read " << read << " never ended";
        ASSERT_TRUE(Stato_Runtime.Tboiler == kBoiler || Stato_Runtime.Tboiler == kBoiler + 1)
            << "read " << read << ": " << Stato_Runtime.Tboiler;
        seen.insert(Stato_Runtime.Tboiler);
    }
    EXPECT_EQ(seen.size(), 2);
    EXPECT_GE(sim.lines_starting(QStringLiteral("READ fc=3 addr=0 ")).size(), kReads);
    EXPECT_EQ(sim.lines_starting(QStringLiteral("LOGIN ")).size(), 1)
        << sim.lines().filter(QStringLiteral("LOGIN")).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(connesso_TCP);
}

} // namespace
