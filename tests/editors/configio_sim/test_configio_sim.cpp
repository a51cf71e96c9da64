// The input/output configuration window on a link to the controller
// simulator: the three blocks read by the real poll tick and shown in the
// frames of the simulator's generation, an output function chosen behind the
// security password reaching the simulator's register and shown again from
// the next read, the save coil; and a second-generation simulator that
// refuses the third generation's 22 input registers.

#include "tests/link/polltick.h"
#include "tests/datawindow/fieldinput.h"
#include "tests/link/simlinkfixture.h"

#include "core/makers.h"
#include "core/programsettings.h"
#include "core/valuedisplay.h"
#include "core/vocabulary.h"
#include "datawindow/securitygate.h"
#include "datawindow/writepath.h"
#include "editors/configio.h"
#include "link/datamap_params.h"
#include "link/decoders_params.h"
#include "link/identity.h"
#include "link/pollcycle.h"
#include "link/richieste.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

namespace {

// A test calls start() first, then creates the window, then poll_and_show(), so that the window
// opens on the board type found at log-in. The password box is replaced by hooks that answer at
// once and count the questions, which lets the tests run without a modal loop.
class ConfigIoOnSimulator : public SimulatorPollFixture {
protected:
    void SetUp() override
    {
        SimulatorPollFixture::SetUp();
        install_parameter_decoders();
        // The texts expected by the tests are built-in rows, so every vocabulary table is set to
        // them before a window fills its lists.
        for (const VocabularyTable& t : vocabulary_tables())
            *t.table = t.builtin;
        program_settings.modo_E = false;
        carica_tabelle_costruttori();
        // The answer is given in small letters on purpose: it passes only because the check below
        // receives it upper-cased, as CAMBIO-42.
        security_password_hooks.ask = [this](const QString&) {
            ++asked;
            return std::optional<QString>(QStringLiteral("cambio-42"));
        };
        security_password_hooks.accepts = [](const QString& upper) {
            return security_answer_accepted(upper, QStringLiteral("CAMBIO-42"));
        };
    }
    void TearDown() override
    {
        window.reset();
        // The ask hook holds a pointer to this fixture, so it must not outlive the test.
        security_password_hooks = {};
        SimulatorPollFixture::TearDown();
    }
    void start(QStringList arguments = {})
    {
        arguments.prepend(QStringLiteral("--strict"));
        log_in_seed(QStringLiteral("inout.txt"), arguments);
    }
    static qint16 cell(int column) { return richieste_query[kConfigIoRow][column]; }
    // One poll tick, then the window's display tick.
    void poll_and_show()
    {
        // The poll must come before the display tick, which draws only what has been read. A block
        // that was refused has 0 in its cell instead of 2, and the helper stops at that check
        // before drawing.
        run_tick();
        ASSERT_EQ(cell(kConfigIoColumn), 2);
        ASSERT_EQ(cell(kConfigIoTkColumn), 2);
        ASSERT_EQ(cell(kConfigIoRtColumn), 2);
        window->display_tick();
        ASSERT_EQ(window->last_view(), DataSource::Controller);
    }
    QString shown(const char* control) const
    {
        QWidget* w = window->control(QLatin1String(control));
        // A list gives the text of its chosen entry, and any other control is taken for a line
        // edit, so the name passed must belong to one of these two kinds.
        if (auto* list = qobject_cast<QComboBox*>(w))
            return list->currentText();
        return qobject_cast<QLineEdit*>(w)->text();
    }
    // With QUARVEL_CONFIGIO_GRABS set to a folder, saves a picture of each
    // tab there as <prefix>-tab<n>.png.
    void grab_tabs(const QString& prefix)
    {
        const QString folder = qEnvironmentVariable("QUARVEL_CONFIGIO_GRABS");
        // Without the variable the pictures are skipped and the test's other checks still run.
        if (folder.isEmpty())
            return;
        window->show();
        for (int i = 0; i < 3; ++i) {
            window->TabStrip1()->setCurrentIndex(i);
            // The tab change is laid out and painted through events, so they are processed before
            // the picture is taken. Tab index 0 is saved as number 1: the prefix editor6-m3 gives
            // editor6-m3-tab1.png up to editor6-m3-tab3.png.
            QCoreApplication::processEvents();
            EXPECT_TRUE(window->grab().save(QDir(folder).filePath(QStringLiteral("%1-tab%2.png").arg(prefix).arg(i + 1))));
        }
        window->TabStrip1()->setCurrentIndex(0);
    }
    // isHidden() looks at the frame's own flag. isVisible() would be false for every frame as long
    // as the window itself has not been shown, as is the case here outside grab_tabs().
    bool frame_shown(const char* name) const { return !window->frame(QLatin1String(name))->isHidden(); }

    int asked = 0;
    std::unique_ptr<Config_IO> window;
};

// Follows one output through the whole circle: read and shown, changed behind the password,
// written, read again and shown from the new read. The save coil comes last, and must not ask for
// the password a second time.
TEST_F(ConfigIoOnSimulator, ThirdGenerationOutputChosenBehindThePasswordIsWrittenAndShownAgain)
{
    start();
    ASSERT_EQ(scheda_connessa.tipo_scheda, 15);
    window = std::make_unique<Config_IO>();
    poll_and_show();
    EXPECT_TRUE(frame_shown("FrameM3"));
    EXPECT_FALSE(frame_shown("FrameM2"));
    EXPECT_EQ(shown("Ingresso_M3_3"), QStringLiteral("Press.camera"));
    EXPECT_EQ(shown("Ingresso_M3_RT_1"), QStringLiteral("PT1000"));
    EXPECT_EQ(shown("Ingresso_M3_TC_4"), QStringLiteral("Disabilitato"));
    EXPECT_EQ(shown("Uscite_8"), QStringLiteral("Accenditore")) << "RP1 is register 6806";
    EXPECT_EQ(shown("Uscite_7"), QStringLiteral("Ventola fumi"));
    EXPECT_EQ(shown("Tx_TKOffset_1"), QStringLiteral("-3"));
    EXPECT_EQ(shown("Tx_RTOffset_2"), QStringLiteral("-7"));

    auto* rp1 = qobject_cast<QComboBox*>(window->control(QStringLiteral("Uscite_8")));
    // The entry's index is the value sent: entry 13, shown as "Pompa 2", goes out as 13 to
    // register 6806.
    choose_entry(rp1, 13);
    leave_field(rp1);
    EXPECT_EQ(asked, 1);
    // This tick sends the queued write and reads the blocks again, so the text checked below comes
    // from the controller and not from the choice left in the list.
    poll_and_show();
    // The simulator is a separate process and its log arrives with a delay, so the line is awaited
    // before the whole list of writes is compared. The comparison then shows that nothing else was
    // written.
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("WRITE fc=6 addr=6806 value=13")));
    EXPECT_EQ(sim.writes(), QStringList{QStringLiteral("WRITE fc=6 addr=6806 value=13")});
    EXPECT_EQ(shown("Uscite_8"), QStringLiteral("Pompa 2"));
    EXPECT_FALSE(window->campo_modificato());
    grab_tabs(QStringLiteral("editor6-m3"));

    ASSERT_FALSE(window->Salva_modifiche_TC()->isHidden());
    window->Salva_modifiche_TC()->click();
    // The click only queues the save; this tick sends it, as a coil write (function 5) to address
    // 6.
    run_tick();
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("WRITE fc=5 addr=6 value=1")));
    EXPECT_EQ(asked, 1);
}

TEST_F(ConfigIoOnSimulator, SecondGenerationShowsItsThirteenInputsAndRefusesTwentyTwo)
{
    start({QStringLiteral("--generation"), QStringLiteral("14")});
    ASSERT_EQ(scheda_connessa.tipo_scheda, 14);
    window = std::make_unique<Config_IO>();
    poll_and_show();
    EXPECT_TRUE(frame_shown("FrameM2"));
    EXPECT_FALSE(frame_shown("FrameM3"));
    EXPECT_EQ(shown("Ingresso_M2_3"), QStringLiteral("Standby/Mantenimento"));
    EXPECT_EQ(shown("Ingresso_M2_TC_0"), QStringLiteral("Temperatura ritorno"));
    EXPECT_EQ(shown("Ingresso_M2_TC_2"), QStringLiteral("Temperatura fumi"));
    EXPECT_EQ(shown("Ingresso_M2_TC_3"), QStringLiteral("S 0-1750°C"));
    grab_tabs(QStringLiteral("editor6-m2"));

    // Read as a third-generation controller, the input block is refused: it
    // is not asked again until the window asks for it again.
    scheda_connessa.tipo_scheda = 15;
    // Only the program's idea of the board has changed; the simulator still runs as generation 14.
    // The click asks for the blocks again, now with the longer input read that this simulator does
    // not accept.
    window->selector_clicked();
    run_tick();
    // The refused block drops to 0 while the two offset blocks still reach 2, so one refusal does
    // not hold up the other reads.
    EXPECT_EQ(cell(kConfigIoColumn), 0);
    EXPECT_EQ(cell(kConfigIoTkColumn), 2);
    EXPECT_EQ(cell(kConfigIoRtColumn), 2);
}

} // namespace
