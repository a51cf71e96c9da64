// The combustion-recipes window on a link to the controller simulator: the
// real log-in and poll tick read every recipe of column 18 (81 registers each
// with PID loops, 64 without), choosing another recipe redraws it with no
// read in the simulator's record, a typed value goes out to that recipe's
// register and reads back, the save button writes coil 7, and no PID field is
// written into the next recipe of a controller without PID loops; every field
// shows the register of its own offset.

#include "tests/link/polltick.h"
#include "tests/datawindow/fieldinput.h"
#include "tests/link/simlinkfixture.h"

#include "core/valuedisplay.h"
#include "core/vocabulary.h"
#include "editors/ricette.h"
#include "editors/ricettefields.h"
#include "link/datamap_arrays.h"
#include "link/decoders_arrays.h"
#include "link/identity.h"
#include "link/permissions.h"
#include "link/pollcycle.h"
#include "link/richieste.h"
#include "link/tcplink.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

class RicetteOnSimulator : public SimulatorPollFixture {
protected:
    void SetUp() override
    {
        SimulatorPollFixture::SetUp();
        abilita_RW = true;
        abilita_ricette.fill(true);
        install_array_decoders();
        STR_modo_BIOMASSA = builtin_rows(QStringLiteral("STR_modo_BIOMASSA"));
    }
    void TearDown() override
    {
        window.reset();
        SimulatorPollFixture::TearDown();
    }
    void connect_to(const char* seed)
    {
        log_in_seed(QLatin1String(seed), {QStringLiteral("--strict"), QStringLiteral("--log-reads")});
    }
    static qint16 cell() { return richieste_query[kRicetteRow][kRicetteColumn]; }
    QLineEdit* box(const char* name) const { return qobject_cast<QLineEdit*>(window->control(QLatin1String(name))); }
    QComboBox* fuel() const
    {
        return qobject_cast<QComboBox*>(window->control(QStringLiteral("LB_P42_PID_Biomassa")));
    }
    // The recipe reads the simulator recorded, as "start count".
    QStringList recipe_reads()
    {
        QStringList out;
        for (const QString& line : sim.lines_starting(QStringLiteral("READ fc=3 addr=2")))
            out << line.section(QStringLiteral("addr="), 1).replace(QStringLiteral(" count="), QStringLiteral(" "));
        return out;
    }
    // Opens the window and draws the first recipe from the first read.
    void open_and_read()
    {
        window = std::make_unique<Ricette>();
        ASSERT_EQ(cell(), 1);
        run_tick();
        ASSERT_EQ(cell(), 2) << "column 18 read from the strict simulator";
        window->display_tick();
        ASSERT_EQ(window->last_view(), DataSource::Controller);
    }
    void choose(int p)
    {
        window->sel_ricetta()->setCurrentIndex(p);
        window->selector_clicked();
    }

    std::unique_ptr<Ricette> window;
};

TEST_F(RicetteOnSimulator, ThreeRecipesReadChosenEditedAndReadBack)
{
    connect_to("recipes_pid.txt");
    ASSERT_EQ(dim_ricetta, 81);
    open_and_read();
    const QStringList first_read{"20000 81", "20081 81", "20162 81"};
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("READ fc=3 addr=20162 count=81")));
    EXPECT_EQ(recipe_reads(), first_read);
    EXPECT_EQ(window->sel_ricetta()->count(), 3);
    EXPECT_EQ(box("VxVentola_0")->text(), "30 %");
    EXPECT_EQ(box("PID_ventil_0")->text(), "150");
    EXPECT_EQ(box("TxTempi_1")->text(), "10 min");
    EXPECT_EQ(fuel()->currentText(), "Pellet");

    choose(2);
    run_tick(); // nothing asked: no read
    window->display_tick();
    EXPECT_EQ(window->shown_recipe(), 2);
    EXPECT_EQ(box("VxVentola_0")->text(), "32 %");
    EXPECT_EQ(box("VxFumi_4")->text(), "70 %");
    EXPECT_EQ(box("P42_PID_delta_second")->text(), "-7 %");
    EXPECT_EQ(fuel()->currentText(), "Mais");
    EXPECT_TRUE(window->Wait_msg()->isHidden());

    retype(box("VxFumi_4"), QStringLiteral("77"));
    leave_field(box("VxFumi_4"));
    EXPECT_EQ(cell(), 1);
    run_tick();
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("WRITE fc=6 addr=20182 value=77")));
    EXPECT_EQ(sim.writes(), QStringList{"WRITE fc=6 addr=20182 value=77"});
    ASSERT_EQ(cell(), 2);
    window->display_tick();
    EXPECT_EQ(Ricetta_aspirazione[2].VAx7, 77);
    EXPECT_EQ(box("VxFumi_4")->text(), "77 %");
    EXPECT_EQ(window->shown_recipe(), 2);
    EXPECT_FALSE(window->campo_modificato());

    window->save_button()->click();
    run_tick();
    // The simulator prints in order: once the coil is in, every read before it is.
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("WRITE fc=5 addr=7 value=1")));
    EXPECT_EQ(recipe_reads(), first_read + first_read) << "the choice read nothing; the write read all again";
}

TEST_F(RicetteOnSimulator, SixtyFourRegisterRecipesAndNoPidWrite)
{
    connect_to("recipes_nopid.txt");
    ASSERT_EQ(dim_ricetta, 64);
    open_and_read();
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("READ fc=3 addr=20256 count=64")));
    EXPECT_EQ(recipe_reads(), (QStringList{"20000 64", "20064 64", "20128 64", "20192 64", "20256 64"}));

    choose(4);
    run_tick();
    window->display_tick();
    EXPECT_EQ(box("TxTempi_11")->text(), "49 sec");
    EXPECT_EQ(box("CLPX2_Coclea_12")->text(), "74 %");

    retype(box("PID_ventil_0"), QStringLiteral("5"));
    leave_field(box("PID_ventil_0"));
    fuel()->setCurrentIndex(3);
    leave_field(fuel());
    retype(box("TxTempi_11"), QStringLiteral("50"));
    leave_field(box("TxTempi_11"));
    run_tick();
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("WRITE fc=6 addr=20319 value=50")));
    EXPECT_EQ(sim.writes(), QStringList{"WRITE fc=6 addr=20319 value=50"}) << "no PID register in 64";
    window->display_tick();
    EXPECT_EQ(box("TxTempi_11")->text(), "50 sec");
    EXPECT_EQ(Ricetta_tempi[4].T14_Time_delay_man, 50);
}

TEST_F(RicetteOnSimulator, EveryFieldShowsItsOwnRegister)
{
    // Two 81-register recipes, each register holding its own address.
    QString seed = QStringLiteral("login type=15 recipes=2 features=0x01\nhr 20000 =");
    for (int reg = 20000; reg < 20000 + 2 * 81; ++reg)
        seed += QLatin1Char(' ') + QString::number(reg);
    log_in(sim.start(seed + QLatin1Char('\n'), {QStringLiteral("--strict")}));
    open_and_read();
    choose(1);
    window->display_tick();
    ASSERT_EQ(window->shown_recipe(), 1);
    for (const RicetteField& f : ricette_fields()) {
        const QWidget* control = window->control(f.binding.control);
        if (const auto* text = qobject_cast<const QLineEdit*>(control)) {
            EXPECT_EQ(text->text().section(QLatin1Char(' '), 0, 0), QString::number(20081 + f.offset))
                << f.binding.control.toStdString();
        }
    }
    EXPECT_EQ(fuel()->currentIndex(), -1) << "20161 is no fuel";
    EXPECT_EQ(Ricetta_PID_gen[1].P26_PID_Biomassa, 20161);
}

} // namespace
