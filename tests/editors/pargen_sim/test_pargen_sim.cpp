// The general-parameters window on a link to the controller simulator: the
// real log-in and poll tick read column 19 of every seeded controller
// (protocol 1.5.3 with and without PID loops, 1.5.2), a typed value goes out
// as a register write and reads back, the save button writes coil 6, and a
// write the controller refuses leaves the shown value as it was.

#include "tests/link/polltick.h"
#include "tests/datawindow/fieldinput.h"
#include "tests/link/simlinkfixture.h"

#include "core/valuedisplay.h"
#include "core/vocabulary.h"
#include "editors/pargen.h"
#include "editors/pargenfields.h"
#include "link/datamap_params.h"
#include "link/decoders_params.h"
#include "link/identity.h"
#include "link/permissions.h"
#include "link/pollcycle.h"
#include "link/richieste.h"
#include "link/tcplink.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A test calls connect_to(), then open_and_read(), and after each edit poll_and_tick(). The
// window's single cell follows the block through this: 1 while a read is asked for, 2 once it has
// been read.
class PargenOnSimulator : public SimulatorPollFixture {
protected:
    void SetUp() override
    {
        SimulatorPollFixture::SetUp();
        abilita_RW = true;
        abilita_pargen.fill(true);
        install_parameter_decoders();
        // Each table is paired with the name its built-in rows are found under. The rows must be
        // there before a window opens, since a combo box without them could not hold the indexes
        // the tests check and choose.
        for (auto [table, name] : std::initializer_list<std::pair<TextTable*, const char*>>{
                 {&STR_OFF_ON, "STR_OFF_ON"},
                 {&STR_CM1_CLOCK_mantenimento, "STR_CM1_CLOCK_mantenimento"},
                 {&lista_sonde_press_camera, "lista_sonde_press_camera"},
                 {&STR_Lingua, "STR_Lingua"}})
            *table = builtin_rows(QLatin1String(name));
    }
    void TearDown() override
    {
        // The window is destroyed before the base fixture takes down the simulator and the link.
        window.reset();
        SimulatorPollFixture::TearDown();
    }
    void connect_to(const char* seed, QStringList options = {})
    {
        // With --strict the simulator is also the judge of the reads: a cell that reaches 2 means
        // it accepted the request as sent.
        options.prepend(QStringLiteral("--strict"));
        log_in_seed(QLatin1String(seed), options);
    }
    // One poll tick, then one display tick.
    void poll_and_tick()
    {
        // The tick sends what is queued and reads the block again; only after it can the display
        // tick draw values that come from the controller.
        run_tick();
        window->display_tick();
    }
    static qint16 cell() { return richieste_query[kPargenRow][kPargenColumn]; }
    QLineEdit* box(const char* name) const { return qobject_cast<QLineEdit*>(window->control(QLatin1String(name))); }
    QComboBox* list(const char* name) const
    {
        return qobject_cast<QComboBox*>(window->control(QLatin1String(name)));
    }
    // Opens the window and draws the first read.
    void open_and_read()
    {
        window = std::make_unique<Pargen>();
        // Opening the window must ask for the block by itself; no test sets this cell by hand.
        ASSERT_EQ(cell(), 1);
        run_tick();
        ASSERT_EQ(cell(), 2) << "column 19 read from the strict simulator";
        window->display_tick();
        ASSERT_EQ(window->last_view(), DataSource::Controller);
    }

    std::unique_ptr<Pargen> window;
};

// The register holds tenths of a bar: the typed 4.5 goes out as 45 to register 604, is decoded
// back as 45 and is shown as "4.5 bar".
TEST_F(PargenOnSimulator, TypedPressureIsWrittenAndReadsBack)
{
    connect_to("general_pid.txt");
    open_and_read();
    EXPECT_EQ(box("Press_caldaia")->text(), "3.5 bar");

    retype(box("Press_caldaia"), QStringLiteral("4.5"));
    leave_field(box("Press_caldaia"));
    // Leaving the field queues the write and also asks for the block again, so the next tick both
    // sends the value and reads it back.
    EXPECT_EQ(cell(), 1);
    poll_and_tick();
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("WRITE fc=6 addr=604 value=45")));
    EXPECT_EQ(sim.writes(), QStringList{"WRITE fc=6 addr=604 value=45"});
    EXPECT_EQ(config_Impostazioni.S00_Press_lavoro, 45);
    EXPECT_EQ(box("Press_caldaia")->text(), "4.5 bar");
    // Once the value read back is drawn, the edit is over: the modified flag is down and the
    // waiting message is gone.
    EXPECT_FALSE(window->campo_modificato());
    EXPECT_TRUE(window->Wait_msg()->isHidden());

    window->save_button()->click();
    run_tick();
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("WRITE fc=5 addr=6 value=1")));
    // The log keeps the pressure write, so the save coil makes two.
    EXPECT_EQ(sim.writes().size(), 2);
}

TEST_F(PargenOnSimulator, WithPidLoops)
{
    connect_to("general_pid.txt");
    open_and_read();
    EXPECT_EQ(box("TRicetta_inuso")->text(), "3");
    EXPECT_EQ(list("LB_CM1_CLOCK_mantenimento")->currentIndex(), 1);
    EXPECT_EQ(list("LB_PR80_Tipo_Sensore")->currentIndex(), 1);
    EXPECT_EQ(box("PID_O2_0")->text(), "150");
    EXPECT_EQ(box("Lambda_0")->text(), "6.5%");
    EXPECT_EQ(box("TSETSol_10")->text(), QString::fromUtf8("4°C"));
    EXPECT_FALSE(window->frame(QStringLiteral("Frame_modoPID"))->isHidden());
    EXPECT_FALSE(window->frame(QStringLiteral("Frame_solare"))->isHidden());
}

// This controller keeps some of the same settings at other registers, named in the messages below.
// The test checks that reading and writing both use them, and that a field with no register here
// sends nothing.
TEST_F(PargenOnSimulator, WithoutPidLoops)
{
    connect_to("general_nopid.txt");
    open_and_read();
    EXPECT_EQ(list("LB_CM1_CLOCK_mantenimento")->currentIndex(), 3) << "read from 1010";
    EXPECT_EQ(list("LB_PR80_Tipo_Sensore")->currentIndex(), 2) << "read from 915";
    EXPECT_EQ(box("Pressometro_9")->text(), "8 mV") << "read from 916";
    EXPECT_TRUE(window->frame(QStringLiteral("Frame_modoPID"))->isHidden());

    // Choosing an entry from code does not drop the list down as a user would, so the modified
    // flag is set by hand before the list is left.
    window->set_campo_modificato(true);
    list("LB_CM1_CLOCK_mantenimento")->setCurrentIndex(2);
    leave_field(list("LB_CM1_CLOCK_mantenimento"));
    // The box still exists inside the hidden frame, so code can fill and leave it. That must add
    // no write, which the comparison of the whole list below confirms.
    box("PID_O2_0")->setText(QStringLiteral("7"));
    leave_field(box("PID_O2_0"));
    poll_and_tick();
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("WRITE fc=6 addr=1010 value=2")));
    EXPECT_EQ(sim.writes(), QStringList{"WRITE fc=6 addr=1010 value=2"}) << "no register for the O2 PID";
    EXPECT_EQ(list("LB_CM1_CLOCK_mantenimento")->currentIndex(), 2);
}

// Fields this protocol does not carry show "Not data". A list says it through its placeholder,
// which Qt displays only while no entry is chosen, hence the index -1. The boiler temperature
// shows that the rest of the block was still read.
TEST_F(PargenOnSimulator, UnderProtocol_1_5_2)
{
    connect_to("general_152.txt");
    open_and_read();
    EXPECT_EQ(box("Preset_A1_S00_0")->text(), "Not data");
    EXPECT_EQ(box("Temp_SET_11")->text(), "Not data");
    EXPECT_EQ(list("LB_CM1_CLOCK_mantenimento")->placeholderText(), "Not data");
    EXPECT_EQ(list("LB_CM1_CLOCK_mantenimento")->currentIndex(), -1);
    EXPECT_EQ(box("Tcaldaia")->text(), QString::fromUtf8("70°C"));
}

// The simulator logs the attempt as REFUSED and not as WRITE, so the list of writes stays empty.
// The typed 4.5 is replaced on the display tick by the 3.5 bar the controller still holds.
TEST_F(PargenOnSimulator, RefusedWriteLeavesTheValue)
{
    connect_to("general_pid.txt", {QStringLiteral("--refuse-write"), QStringLiteral("604")});
    open_and_read();
    retype(box("Press_caldaia"), QStringLiteral("4.5"));
    leave_field(box("Press_caldaia"));
    poll_and_tick();
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("REFUSED fc=6 addr=604 value=45")));
    EXPECT_TRUE(sim.writes().isEmpty());
    EXPECT_EQ(box("Press_caldaia")->text(), "3.5 bar");
}

} // namespace
