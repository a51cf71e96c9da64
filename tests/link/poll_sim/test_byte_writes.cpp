// A one-byte write of a register two 8-bit fields share, against the
// controller simulator: the register is read when the write is sent and the
// other byte goes back as the controller holds it then; a failed read writes
// nothing and says why.

#include "link/richieste.h"
#include "link/tcplink.h"

#include "tests/link/poll_sim/simlink.h"
#include "tests/support/tasks.h"

#include <gtest/gtest.h>

namespace {

struct ByteCase {
    const char* name;
    int reg;
    int byte;
    int value;
    QStringList strict; // the simulator's arguments
    const char* written; // nothing when the write must not go out
    const char* refusal; // what the refusal says, in part
};

class ByteWrite : public SimulatorLinkFixture, public ::testing::WithParamInterface<ByteCase> {
protected:
    void TearDown() override
    {
        byte_write_refused = {};
        SimulatorLinkFixture::TearDown();
    }
};

TEST_P(ByteWrite, KeepsTheOtherByteTheControllerHolds)
{
    const ByteCase& c = GetParam();
    // Valve 1's register 1108 holds TP 3 (high) and TV1 5 (low) in the seed.
    log_in(sim.start_file(ControllerSimProcess::seed_path(QStringLiteral("climate_valves.txt")), c.strict));
    QStringList told;
    byte_write_refused = [&told](const QString& why) { told.append(why); };
    empty_write_queue();
    accoda_byte(c.reg, c.byte, c.value);
    accoda_comando(5, 3, 1); // a marker behind it (a coil the seed holds)
    finish(invia_coda_comandi());
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("WRITE fc=5 addr=3 value=1")));
    QStringList expected;
    if (c.written)
        expected.append(QLatin1String(c.written));
    expected.append(QStringLiteral("WRITE fc=5 addr=3 value=1"));
    EXPECT_EQ(sim.writes(), expected);
    if (c.refusal) {
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told.front().contains(QLatin1String(c.refusal))) << told.front().toStdString();
        EXPECT_TRUE(told.front().contains(QString::number(c.reg))) << told.front().toStdString();
    } else {
        EXPECT_EQ(told, QStringList{});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ByteWrite,
    ::testing::Values(
        ByteCase{"LowByte", 1108, 0, 8, {}, "WRITE fc=6 addr=1108 value=776", nullptr},  // 0x0308
        ByteCase{"HighByte", 1108, 1, 5, {}, "WRITE fc=6 addr=1108 value=1285", nullptr}, // 0x0505
        ByteCase{"HighByteOfANegativeRegister", 1105, 1, 1, {}, "WRITE fc=6 addr=1105 value=509", nullptr}, // -3 -> 0x01FD
        ByteCase{"ReadRefused", 1250, 0, 8, {QStringLiteral("--strict")}, nullptr, "could not be read"}),
    [](const ::testing::TestParamInfo<ByteCase>& p) { return std::string(p.param.name); });

} // namespace
