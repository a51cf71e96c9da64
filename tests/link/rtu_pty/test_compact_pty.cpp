// The compact controller's poll against the RTU device simulator over a pty
// pair: a window's ask of the cyclic refresh (column 0) is done only once
// its four blocks have been read after the ask. The simulator's values are
// changed at the device between a cycle's reads and a window's ask, so a
// row told done with a value read before its ask shows.

#include "tests/link/rtu_pty/rtuptyfixture.h"

#include "link/compactcontroller.h"
#include "link/connection.h"
#include "link/datamap_runtime.h"
#include "link/richieste.h"

namespace {

constexpr int kSlave = 1;
// Generous on a busy machine: every wait ends on its condition.
constexpr int kIdleWaitMs = 10000;
constexpr int kTicksAtMost = 30;

class CompactPty : public RtuPty {
protected:
    void SetUp() override
    {
        RtuPty::SetUp();
        reset_compact_controller_state();
        richieste_query = {};
        exception_status = input_status = coils_status = 0;
        install_compact_controller();
        start_simulator("device 1 type=4 fw=1.4 rev=1.3 options=0 ml\n");
        ASSERT_TRUE(serial_.open(QStringLiteral("1"), kSettings).ok());
        // The link as its completion leaves it (all option flags clear).
        info_scheda r;
        r.tipo_scheda = kCompactModel;
        schede_RS485[kSlave] = r;
        ML_set_register_map(r);
        scheda_connessa.tipo_scheda = kCompactModel;
        RS485_slave_id = kSlave;
        connesso_RS485 = true;
    }
    void TearDown() override
    {
        reset_compact_controller_state();
        richieste_query = {};
        connection_hooks = {};
        RtuPty::TearDown();
    }

    // A change made at the controller itself; true once it is applied.
    bool change(const QByteArray& statement)
    {
        peer_.process.write(statement + '\n');
        return peer_.logged("SET " + statement);
    }

    // One poll tick, then the line left to serve what it asked.
    static bool tick()
    {
        Timer_poll485_Timer();
        return wait_until([] { return !RS485_occupato && RS485_query_pendenti == 0; }, kIdleWaitMs);
    }
};

// Four coils or inputs from bit 0, as the seed writes them.
QByteArray bits(int value)
{
    QByteArray text;
    for (int bit = 0; bit < 4; ++bit)
        text += ((value >> bit) & 1) ? " 1" : " 0";
    return text;
}

// A window asks while a cycle is under way: the runtime window's ask has
// had its four blocks read and their answers wait for the next tick. The
// controller's values change before the window asks; when the window's row
// is told done, all four blocks hold the changed values. Only the rows
// that asked are told done.
struct LateAsk {
    int row;
    const char* window;
    int flue; // input register 8, the flue gas temperature
    int coils;
    int inputs;
    quint32 alarms;
};

const LateAsk kLateAsks[] = {
    {16, "the recorder", 701, 0x1, 0x2, 0x11},
    {20, "the e-mail report", 702, 0x3, 0x4, 0x22},
    {10, "the compact controller's window", 703, 0x5, 0x6, 0x44},
    {1, "the synoptic", 704, 0x7, 0x8, 0x88},
};

constexpr int kRuntimeRow = 12;
constexpr int kRowNeverAsking = 22;

TEST_F(CompactPty, AnAskMadeWhileACycleGoesOnIsDoneOnlyByReadsMadeAfterIt)
{
    for (const LateAsk& c : kLateAsks) {
        SCOPED_TRACE(c.window);
        richieste_query[kRuntimeRow][0] = 1;
        ASSERT_TRUE(tick());

        ASSERT_TRUE(change("ir 1 8 " + QByteArray::number(c.flue)));
        ASSERT_TRUE(change("coil 1 0" + bits(c.coils)));
        ASSERT_TRUE(change("di 1 0" + bits(c.inputs)));
        ASSERT_TRUE(change("alarms 1 " + QByteArray::number(c.alarms)));
        richieste_query[c.row][0] = 1;

        int ticks = 0;
        while (richieste_query[c.row][0] != 2 && ticks++ < kTicksAtMost)
            ASSERT_TRUE(tick()) << ticks;
        ASSERT_EQ(richieste_query[c.row][0], 2) << "never told done";
        EXPECT_EQ(ML_Temp_fumi, c.flue);
        EXPECT_EQ(coils_status, c.coils);
        EXPECT_EQ(input_status, c.inputs);
        EXPECT_EQ(static_cast<quint32>(exception_status), c.alarms);
        EXPECT_EQ(richieste_query[kRuntimeRow][0], 2) << "the runtime window's ask";
        EXPECT_EQ(richieste_query[kRowNeverAsking][0], 0) << "a row that never asked";

        // The windows take their values and ask no more.
        richieste_query[c.row][0] = 0;
        richieste_query[kRuntimeRow][0] = 0;
    }
}

} // namespace
