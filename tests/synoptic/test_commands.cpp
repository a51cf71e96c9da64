// The boiler commands: the coil of every button, the armed flag, "Wait..."
// until the next complete read, and the link each command needs.

#include "boilerfixture.h"
#include "tests/link/queuedwrites.h"

#include "link/cliente.h"
#include "link/compactcontroller.h"
#include "link/rtumaster.h"
#include "synoptic/commands.h"
#include "synoptic/synopticcolours.h"

#include <QLocale>
#include <QPushButton>

namespace {

// Adds the two outgoing queues to the window fixture. Both are emptied before and after each test,
// and the RS485 ring is held so that queued requests stay there to be inspected.
class BoilerCommands : public BoilerWindow {
protected:
    void SetUp() override
    {
        // The base fixture comes first here and last in TearDown(), so the queue state is set up
        // and undone while the base is in place.
        BoilerWindow::SetUp();
        empty_write_queue();
        reset_rtu_master_state();
        RS485_hold_queue(true); // keep the requests in the ring to look at them
        // CompactOnGoesToTheRs485Ring changes this global, so TearDown() puts the old value back.
        saved_slave_ = RS485_slave_id;
    }
    void TearDown() override
    {
        RS485_hold_queue(false);
        reset_rtu_master_state();
        empty_write_queue();
        RS485_slave_id = saved_slave_;
        BoilerWindow::TearDown();
    }
    // Presses one element of a button array. A failed ASSERT here leaves only this helper, and the
    // calling test goes on.
    void click(const char* button, int index)
    {
        auto* b = qobject_cast<QPushButton*>(w->control(QLatin1String(button), index));
        ASSERT_NE(b, nullptr) << button;
        // QPushButton::click() does nothing on a disabled button, and a tick may have disabled
        // this one.
        b->setEnabled(true);
        b->click();
    }
    bool wait_shown() const { return shown("Wait_msg", 0) && shown("Wait_msg", 1); }

private:
    qint16 saved_slave_ = 1;
};

// A click queues one write of value 1 to the button's own coil, with function code 5. Off commands
// too are a 1 written to a separate coil, not a 0 written to the same one.
TEST_F(BoilerCommands, EveryButtonWritesItsCoil)
{
    struct Case {
        const char* button;
        int index;
        int coil;
    };
    // The index does not give the coil by a common rule: for the ON_OFF pairs element 0 has the
    // higher coil (1 and 0), for Clean_exchanger the lower (16 and 17).
    const Case cases[] = {
        {"ON_OFF_Biomassa", 0, 1},  {"ON_OFF_Biomassa", 1, 0}, {"ON_OFF_Gas", 0, 3},      {"ON_OFF_Gas", 1, 2},
        {"ON_OFF_Chrono", 0, 5},    {"ON_OFF_Chrono", 1, 4},   {"Day_Night_mode", 0, 11}, {"Day_Night_mode", 1, 10},
        {"Clean_exchanger", 0, 16}, {"Clean_exchanger", 1, 17}, {"RESTART_EMERGENZE", 0, 12},
    };
    open();
    connect_tcp(4, 1);
    for (const Case& c : cases) {
        // Each case starts from an empty queue and a cell at 2, so the single write and the fall
        // to 1 come from this click.
        empty_write_queue();
        richieste_query[1][0] = 2;
        click(c.button, c.index);
        const std::vector<QueuedWrite> expected{{5, c.coil, 1}};
        EXPECT_EQ(queued_writes(), expected) << c.button << "(" << c.index << ")";
        EXPECT_EQ(richieste_query[1][0], 1) << "the cyclic blocks are asked for again";
        EXPECT_TRUE(w->comando_armato());
    }
}

// The armed flag and the message end at different times. The first tick clears the flag even with
// no new data, while the message waits for a tick that finds the blocks read.
TEST_F(BoilerCommands, WaitStaysUntilTheNextCompleteRead)
{
    Boiler& b = open();
    connect_tcp(4, 1);
    b.Timer_boiler_Timer();
    ASSERT_FALSE(wait_shown());
    click("RESTART_EMERGENZE", 0);
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{5, 12, 1}}));
    EXPECT_TRUE(wait_shown());
    b.Timer_boiler_Timer(); // the poll has not read the blocks yet
    EXPECT_TRUE(wait_shown());
    EXPECT_FALSE(b.comando_armato());
    blocks_read();
    b.Timer_boiler_Timer();
    EXPECT_FALSE(wait_shown());
}

// Equal commands are not merged, and a tick in between, which clears the armed flag, does not stop
// the next click from queueing.
TEST_F(BoilerCommands, TwoClicksQueueTwoWrites)
{
    Boiler& b = open();
    connect_tcp(4, 1);
    click("ON_OFF_Gas", 1);
    click("ON_OFF_Gas", 1);
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{5, 2, 1}, {5, 2, 1}}));
    b.Timer_boiler_Timer();
    click("ON_OFF_Gas", 0);
    EXPECT_EQ(queued_writes().size(), 3u);
}

// Calls the command function directly. Its first argument is the armed flag: when false nothing is
// queued and the request cell keeps its 2; when true one write is queued and the cell drops to 1.
TEST_F(BoilerCommands, NothingUnlessArmed)
{
    connesso_TCP = true;
    const RequestCells cells{1, {{0, 1}}};
    richieste_query[1][0] = 2;
    EXPECT_FALSE(form_cmd_to_slave(false, 5, 12, 1, cells));
    EXPECT_EQ(coda_pendenti, 0);
    EXPECT_EQ(richieste_query[1][0], 2);
    EXPECT_TRUE(form_cmd_to_slave(true, 5, 12, 1, cells));
    EXPECT_EQ(coda_pendenti, 1);
    EXPECT_EQ(richieste_query[1][0], 1);
}

// The compact buttons write to the RS485 ring, addressed to the current slave, and leave the TCP
// queue and the "Wait..." labels alone. Element 1 writes address 0 and element 0 writes address 1.
TEST_F(BoilerCommands, CompactOnGoesToTheRs485Ring)
{
    Boiler& b = open();
    connesso_RS485 = true;
    scheda_connessa.tipo_scheda = 4;
    scheda_connessa.serial = QStringLiteral("MLM3");
    RS485_slave_id = 7;
    b.Timer_boiler_Timer();
    click("ON_OFF_ML_Biomassa", 1);
    ASSERT_EQ(RS485_query_pendenti, 1);
    const query_RS485 q = RS485_coda_query[static_cast<size_t>(RS485_query_rd)];
    EXPECT_EQ(q.slave, 7);
    EXPECT_EQ(q.fc, 5);
    EXPECT_EQ(q.indirizzo, 0);
    EXPECT_EQ(q.valore, 1);
    EXPECT_FALSE(shown("Wait_msg", 0));
    EXPECT_FALSE(shown("Wait_msg", 1));
    EXPECT_EQ(coda_pendenti, 0);
    EXPECT_TRUE(b.comando_armato());
    click("ON_OFF_ML_Biomassa", 0);
    // The ring is held, so the read index has not moved and the second request sits in the next
    // slot.
    EXPECT_EQ(RS485_coda_query[static_cast<size_t>(RS485_query_rd + 1)].indirizzo, 1);
}

// The first tick finds the cycle unfinished and leaves the box empty; the second, with the cell at
// 2, draws it and asks for the next cycle.
TEST_F(BoilerCommands, CompactTickDrawsACompleteCycleOnly)
{
    Boiler& b = open();
    connesso_RS485 = true;
    scheda_connessa.tipo_scheda = 4;
    scheda_connessa.serial = QStringLiteral("MLM3");
    ML_O2 = 650;
    ML_lambda = 145;
    input_status = 0x100;
    b.Timer_boiler_Timer();
    EXPECT_EQ(text("TXT_lambda"), "") << "cycle under way";
    richieste_query[1][0] = 2;
    // Arms the flag that the tick must clear. The click leaves the cell at 2, or the tick below
    // would not draw.
    click("ON_OFF_ML_Biomassa", 0);
    b.Timer_boiler_Timer();
    EXPECT_FALSE(b.comando_armato());
    EXPECT_EQ(richieste_query[1][0], 1);
    // Both raw values are hundredths: 650 gives 6.5 and 145 gives 1.45. The expected text uses the
    // default locale, so the decimal sign may differ between machines.
    EXPECT_EQ(text("TXT_lambda"), QStringLiteral("%1  %2 L").arg(QLocale().toString(6.5)).arg(QLocale().toString(1.45)));
    EXPECT_TRUE(w->control("ON_OFF_ML_Biomassa", 0)->isEnabled());
    EXPECT_FALSE(w->control("ON_OFF_ML_Biomassa", 1)->isEnabled());
    EXPECT_EQ(lamp("Inp", 8), kLampOn);
    EXPECT_EQ(lamp("Inp", 0), kLampOff);
    // These are globals and would carry over into later tests.
    ML_O2 = 0;
    ML_lambda = 0;
    input_status = 0;
}

// The restart command goes over TCP only. With just the RS485 link it must change neither queue,
// nor the message, nor the cell.
TEST_F(BoilerCommands, RestartWithoutATcpLinkQueuesNothing)
{
    open();
    connesso_RS485 = true;
    scheda_connessa.tipo_scheda = 4;
    richieste_query[1][0] = 2;
    click("RESTART_EMERGENZE", 0);
    EXPECT_EQ(coda_pendenti, 0);
    EXPECT_EQ(RS485_query_pendenti, 0);
    EXPECT_FALSE(wait_shown());
    EXPECT_EQ(richieste_query[1][0], 2) << "the compact poll's cycle is left alone";
}

// The opposite case: a compact button pressed while only TCP is up is not passed on to the TCP
// queue.
TEST_F(BoilerCommands, CompactButtonWithoutItsLinkQueuesNothing)
{
    open();
    connect_tcp(4, 1);
    click("ON_OFF_ML_Biomassa", 1);
    EXPECT_EQ(RS485_query_pendenti, 0);
    EXPECT_EQ(coda_pendenti, 0);
}

} // namespace
