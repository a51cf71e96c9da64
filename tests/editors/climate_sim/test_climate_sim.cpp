// The climate-control and mixing-valves windows on a link to the controller
// simulator: the real log-in declares climate control and the valves, the
// real poll tick reads the valve block (nine registers a valve) and the
// climate block after the general parameters, a typed TV1 goes out as the
// register composed with the shown TP, and the save button sets coil 9.

#include "tests/link/polltick.h"
#include "tests/datawindow/fieldinput.h"
#include "tests/link/simlinkfixture.h"

#include "core/valuedisplay.h"
#include "core/vocabulary.h"
#include "datawindow/heatingcurve.h"
#include "datawindow/optionlist.h"
#include "editors/valvole.h"
#include "editors/zentacontrol.h"
#include "link/datamap_arrays.h"
#include "link/datamap_params.h"
#include "link/decoders_arrays.h"
#include "link/decoders_params.h"
#include "link/identity.h"
#include "link/permissions.h"
#include "link/pollcycle.h"
#include "link/richieste.h"
#include "link/tcplink.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QValueAxis>

namespace {

// Drives both windows against a simulator process, so a value has to cross the whole path from
// log-in and poll tick through the decoders and shared arrays to the fields, and back as a
// register write. A test logs in, creates its window, runs a tick to fetch the block, then calls
// Timer1_Timer by hand to make the window show it. Edits reach the simulator on a later tick, and
// its log lines are the proof of what was read and written. The fixture owns the windows and
// destroys them before the base fixture is torn down.
class ClimateOnSimulator : public SimulatorPollFixture {
protected:
    void SetUp() override
    {
        SimulatorPollFixture::SetUp();
        install_array_decoders();
        install_parameter_decoders();
        STR_Temp_interna = builtin_rows(QStringLiteral("STR_Temp_interna"));
        STR_modo_valvola_misc = builtin_rows(QStringLiteral("STR_modo_valvola_misc"));
        STR_modo_pompe_gemellate = builtin_rows(QStringLiteral("STR_modo_pompe_gemellate"));
    }
    void TearDown() override
    {
        valves.reset();
        climate.reset();
        SimulatorPollFixture::TearDown();
    }
    // Logs in to the climate seed, with extra seed lines after it.
    void connect_to(const QString& extra = QString())
    {
        QFile seed(ControllerSimProcess::seed_path(QStringLiteral("climate_valves.txt")));
        ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
        // The extra lines follow the seed so that they can override it: a later login valves=3
        // replaces the seed's two valves.
        log_in(sim.start(QString::fromUtf8(seed.readAll()) + extra,
                         {QStringLiteral("--strict"), QStringLiteral("--log-reads")}));
    }
    // Picks the logged function 3 reads whose start address lies in the range, both ends included,
    // in log order. The address is cut out between addr= and the next space, so addr=1109 count=9
    // gives 1109.
    QStringList reads_from(int first, int last)
    {
        QStringList out;
        for (const QString& line : sim.lines_starting(QStringLiteral("READ fc=3 addr="))) {
            const int addr = line.section(QStringLiteral("addr="), 1).section(QLatin1Char(' '), 0, 0).toInt();
            if (addr >= first && addr <= last)
                out << line;
        }
        return out;
    }

    std::unique_ptr<Valvole_miscelatrici> valves;
    std::unique_ptr<Zentacontrol> climate;
};

TEST_F(ClimateOnSimulator, TwoValvesReadAndATv1EditWrittenAsTheComposedRegister)
{
    connect_to();
    ASSERT_EQ(scheda_connessa.MAX_VALV_MISCEL, 2);
    ASSERT_TRUE(scheda_connessa.VALV_MISCEL_SUPPORTED);
    valves = std::make_unique<Valvole_miscelatrici>();
    // The cell holds 1 while the block is still to be read and 2 once the answer has been taken
    // in, so one tick must move it on.
    ASSERT_EQ(richieste_query[kValvoleRow][kValvoleColumn], 1);
    run_tick();
    ASSERT_EQ(richieste_query[kValvoleRow][kValvoleColumn], 2) << "valves read from the strict simulator";
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("READ fc=3 addr=1109 count=9")));
    // Valve n starts at 1100 + 9 * n. The exact list also proves that two valves cause two reads,
    // with no repeat and no third block.
    EXPECT_EQ(reads_from(1100, 1199),
              (QStringList{"READ fc=3 addr=1100 count=9", "READ fc=3 addr=1109 count=9"}));
    valves->Timer1_Timer();
    ASSERT_EQ(valves->last_view(), DataSource::Controller);
    EXPECT_EQ(valves->Sel_valvole()->count(), 2);
    EXPECT_EQ(valves->sel_VM0_modo()->currentText(), "Auto");
    EXPECT_EQ(valves->Valvola_misc(8)->text(), "3");
    EXPECT_EQ(valves->Valvola_misc(7)->text(), "5");

    // Changing the index is followed by an explicit selector_clicked, then a tick and a refresh,
    // before the fields are compared with the second valve's values.
    valves->Sel_valvole()->setCurrentIndex(1);
    valves->selector_clicked();
    run_tick();
    valves->Timer1_Timer();
    ASSERT_EQ(valves->shown_valve(), 1);
    EXPECT_EQ(valves->Valvola_misc(0)->text(), "30");
    EXPECT_EQ(valves->sel_P12_modo()->currentText(), "Pompa 1");
    EXPECT_DOUBLE_EQ(valves->MSChart1()->value_axis()->max(), 75.0);

    // TP and TV1 share register 1117, the last of the second valve's nine (1100 + 9 + 8). Both
    // edits are made before the tick, so the second must be composed with the TP just typed and
    // not with the one last read.
    retype(valves->Valvola_misc(8), QStringLiteral("2"));
    leave_field(valves->Valvola_misc(8));
    retype(valves->Valvola_misc(7), QStringLiteral("5"));
    leave_field(valves->Valvola_misc(7));
    run_tick();
    // Waiting for the last write first ensures that the earlier one is in the log too. The values
    // are 2 * 256 + 4 = 516, then 2 * 256 + 5 = 517.
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("WRITE fc=6 addr=1117 value=517")));
    EXPECT_EQ(sim.writes(), (QStringList{"WRITE fc=6 addr=1117 value=516", "WRITE fc=6 addr=1117 value=517"}))
        << "TP 2 over TV1 4, then TV1 5";
    valves->Timer1_Timer();
    EXPECT_EQ(RS485_Valvole_Miscelatrici[1].TV1_miscelatr, 517);
    EXPECT_EQ(valves->Valvola_misc(7)->text(), "5");
    EXPECT_EQ(valves->Valvola_misc(8)->text(), "2");

    valves->save_button()->click();
    run_tick();
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("WRITE fc=5 addr=9 value=1")));
}

TEST_F(ClimateOnSimulator, ThirdValveOfTheSeed)
{
    connect_to(QStringLiteral("login valves=3\n"));
    valves = std::make_unique<Valvole_miscelatrici>();
    run_tick();
    // The third block starts at 1100 + 2 * 9 = 1118, which is read only because the log-in now
    // declares three valves.
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("READ fc=3 addr=1118 count=9")));
    valves->Timer1_Timer();
    EXPECT_EQ(valves->Sel_valvole()->count(), 3);
    EXPECT_EQ(RS485_Valvole_Miscelatrici[2].TV1_miscelatr, 0x0101);
}

TEST_F(ClimateOnSimulator, ClimateBlockAndTheBoilerLimitsOfTheCurve)
{
    connect_to();
    ASSERT_TRUE(scheda_connessa.ZENTA_SUPPORTED);
    climate = std::make_unique<Zentacontrol>();
    run_tick();
    ASSERT_EQ(richieste_query[kZentaRow][kZentaColumn], 2);
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("READ fc=3 addr=1300 count=7")));
    // This limit belongs to the general parameters, not to the climate block, so the one tick must
    // have fetched both before the window draws its curve.
    EXPECT_EQ(config_temperature.F40_TH_Caldaia_min, 25);
    climate->Timer1_Timer();
    ASSERT_EQ(climate->last_view(), DataSource::Controller);
    EXPECT_EQ(climate->field(2)->text(), "13");
    EXPECT_EQ(climate->LB_TI00_mode()->currentText(), "Pompa");
    EXPECT_DOUBLE_EQ(climate->MSChart1()->value_axis()->min(), 20.0);
    EXPECT_DOUBLE_EQ(climate->MSChart1()->value_axis()->max(), 65.0);

    retype(climate->field(4), QStringLiteral("-5"));
    leave_field(climate->field(4));
    run_tick();
    // Field 4 maps to register 1300 + 4. The minus sign has to survive the trip as a signed 16-bit
    // value, and the refresh below adds the unit to the bare number typed.
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("WRITE fc=6 addr=1304 value=-5")));
    climate->Timer1_Timer();
    EXPECT_EQ(climate->field(4)->text(), "-5°C");
}

} // namespace
