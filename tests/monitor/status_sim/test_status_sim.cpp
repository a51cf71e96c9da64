// The status windows on a link to the controller simulator: the real log-in
// and poll tick serve the windows' cells, and the windows show the values the
// simulated controller holds.

#include "tests/link/polltick.h"
#include "tests/link/simlinkfixture.h"

#include "core/vocabulary.h"
#include "link/datamap_params.h"
#include "link/datamap_runtime.h"
#include "link/decoders_params.h"
#include "link/decoders_runtime.h"
#include "link/identity.h"
#include "link/pollcycle.h"
#include "link/richieste.h"
#include "link/tcplink.h"
#include "monitor/pidwindow.h"
#include "monitor/runtime.h"
#include "monitor/solar.h"
#include "monitor/solartexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QProgressBar>

namespace {

// These tests take values from a simulated controller all the way to the text and colours of a
// status window. Logging in with a seed comes first, then the window is built, then poll ticks run
// until the request cells it needs have been served. The test then calls the window's timer
// handler by hand and compares what the boxes show. Request flags, text tables and decoded data
// are shared program state, which is why the fixture prepares them before each test and why the
// order of these steps matters.
class StatusOnSimulator : public SimulatorPollFixture {
protected:
    // The solar status text and the conversion tables are globals, so they are set again for each
    // test. The base fixture runs first, and the clearing, decoders and tables are applied on top
    // of what it prepared.
    void SetUp() override
    {
        SimulatorPollFixture::SetUp();
        testo_stato_solare.clear();
        install_runtime_decoders();
        install_parameter_decoders();
        // Each table is paired with the name by which its built-in rows are looked up. The
        // windows' texts are compared literally below, so the tables must hold the built-in rows
        // rather than whatever was loaded earlier. A new entry needs the pointer and the name to
        // agree, since nothing checks that they belong together.
        for (auto [table, name] : std::initializer_list<std::pair<TextTable*, const char*>>{
                 {&STR_input_conversion, "STR_input_conversion"}, {&STR_cfg_inputs, "STR_cfg_inputs"},
                 {&STR_cfg_ADC, "STR_cfg_ADC"}, {&STR_cfg_RT, "STR_cfg_RT"}, {&STR_cfg_TC, "STR_cfg_TC"},
                 {&STR_RTTYPE, "STR_RTTYPE"}, {&STR_TCTYPE, "STR_TCTYPE"}, {&STR_FUMI, "STR_FUMI"},
                 {&STR_COCLEA, "STR_COCLEA"}, {&STR_POMPA, "STR_POMPA"}, {&STR_GAS, "STR_GAS"},
                 {&STR_DAC, "STR_DAC"}})
            *table = builtin_rows(QLatin1String(name));
    }
    void TearDown() override
    {
        SimulatorPollFixture::TearDown();
        testo_stato_solare.clear();
    }
    void connect_to(const char* seed) { log_in_seed(QLatin1String(seed)); }
    // Poll ticks until every listed cell of the row holds 2 (at most five).
    static bool poll_until_read(int row, std::initializer_list<int> columns)
    {
        for (int tick = 0; tick < 5; ++tick) {
            run_tick();
            // The listed cells must all hold 2 after the same tick. A tick is run before the first
            // check, so even a call on cells that are already served polls once more.
            if (std::all_of(columns.begin(), columns.end(),
                            [row](int c) { return richieste_query[row][c] == 2; }))
                return true;
        }
        // Giving up returns false instead of failing here, so the caller's ASSERT_TRUE stops the
        // test before it compares texts that were never read.
        return false;
    }
    // Saves the window's picture where QUARVEL_STATUS_GRABS points.
    static void grab(QWidget* window, const QString& name)
    {
        const QString folder = qEnvironmentVariable("QUARVEL_STATUS_GRABS");
        if (folder.isEmpty())
            return;
        window->show();
        QCoreApplication::processEvents();
        // Once a folder is named, a picture that cannot be written fails the test.
        EXPECT_TRUE(window->grab().save(QDir(folder).filePath(name)));
    }
};

TEST_F(StatusOnSimulator, RuntimeThirdGeneration)
{
    connect_to("status_m3.txt");
    Runtime window;
    // The window is built before polling and its handler runs after it, so the handler finds the
    // data of all three cells already read.
    ASSERT_TRUE(poll_until_read(kRuntimeRow, {0, 8, 9}));
    window.Timer_runtime_Timer();
    // Several box arrays are shared by both board generations: index 1 is read here for the third
    // generation and index 0 in the next test for the second.
    auto text = [&window](const char* array, int i) { return window.box(QLatin1String(array), i)->text(); };
    EXPECT_FALSE(window.Frame_M3()->isHidden());
    EXPECT_TRUE(window.Frame_M2()->isHidden());
    EXPECT_EQ(text("Numero_serie", 1), "#0A001B2C3D4E");
    EXPECT_EQ(text("IN_OUT_analogici", 1), "IN:12 OUT:2");
    EXPECT_EQ(text("Revisione_HW_scheda", 1), "M3");
    EXPECT_EQ(text("Revisione_FW_modbus", 1), "1.5.3");
    EXPECT_EQ(text("TEMP_elettronica", 1), QString::fromUtf8("35 °C"));
    EXPECT_EQ(text("ACmains", 1), "50Hz");
    EXPECT_EQ(text("LAN_info", 1), "Speed: 100Mb");
    // Box 0 shows just the raw reading, while box 1 starts with a line naming its input and ends
    // with the offset and the raw reading.
    EXPECT_EQ(text("Ingresso_ADC_M3", 0), "ADC=0xFFFF\r\n");
    EXPECT_TRUE(text("Ingresso_ADC_M3", 1).startsWith("Input TC1 (ADC1):\r\n"));
    EXPECT_TRUE(text("Ingresso_ADC_M3", 1).endsWith(" Offset:-3\r\nADC=0xFF\r\n")) << text("Ingresso_ADC_M3", 1).toStdString();
    EXPECT_TRUE(text("Ingresso_ADC_M3", 7).endsWith(" Offset:12\r\nADC=0x32\r\n"));
    EXPECT_TRUE(text("Uscita_DAC_M3", 1).endsWith("DAC=0xFFFF\r\n"));
    EXPECT_EQ(text("Termostato_sicurezza", 1), "Attivo! HIGH TEMP");
    EXPECT_EQ(window.box(QStringLiteral("Ingresso_ADC_M3"), 8)->text_colour(), QColor(0, 192, 0));
    // Polling ended with this cell at 2, so finding 1 shows that the timer handler has asked for
    // it again.
    EXPECT_EQ(richieste_query[kRuntimeRow][9], 1);
    grab(&window, QStringLiteral("monitor2-runtime-m3.png"));
}

TEST_F(StatusOnSimulator, RuntimeSecondGeneration)
{
    connect_to("status_m2.txt");
    Runtime window;
    // The same three cells are awaited as for the third generation; only the frame and the box
    // arrays that are filled differ.
    ASSERT_TRUE(poll_until_read(kRuntimeRow, {0, 8, 9}));
    window.Timer_runtime_Timer();
    auto text = [&window](const char* array, int i) { return window.box(QLatin1String(array), i)->text(); };
    EXPECT_FALSE(window.Frame_M2()->isHidden());
    EXPECT_TRUE(window.Frame_M3()->isHidden());
    EXPECT_EQ(text("Revisione_HW_scheda", 0), "M2");
    EXPECT_EQ(text("IN_OUT_analogici", 0), "IN:8 OUT:2");
    EXPECT_EQ(text("Numero_serie", 0), "#00112233AABB");
    EXPECT_EQ(text("Ingresso_ADC_M2", 0), "ADC=0x7FF\r\n");
    EXPECT_TRUE(text("Ingresso_ADC_M2", 7).endsWith("ADC=0x7\r\n"));
    EXPECT_TRUE(text("Uscita_DAC_M2", 1).endsWith("DAC=0x800\r\n"));
    EXPECT_EQ(text("Termostato_sicurezza", 0), "TEMP OK");
    EXPECT_EQ(window.box(QStringLiteral("Ingresso_ONOFF_M2"), 0)->text_colour(), QColor(0, 192, 0));
    EXPECT_EQ(window.box(QStringLiteral("Ingresso_ADC_M2"), 6)->text_colour(), QColor(0, 192, 0)) << "bit 3";
    // Box 1 is the contrast to the green box 0: it keeps the normal window text colour.
    EXPECT_EQ(window.box(QStringLiteral("Ingresso_ONOFF_M2"), 1)->text_colour(), window_text_colour());
    grab(&window, QStringLiteral("monitor2-runtime-m2.png"));
}

TEST_F(StatusOnSimulator, PidLoops)
{
    connect_to("status_m3.txt");
    PID window;
    // The three cells must be served before the handler runs, because texts, bar, cross and
    // background are all checked after that single call.
    ASSERT_TRUE(poll_until_read(kPidRow, {0, 6, 12}));
    window.Timer_PID_Timer();
    auto text = [&window](const char* array, int i) { return window.box(QLatin1String(array), i)->text(); };
    EXPECT_FALSE(window.Frame_PID()->isHidden());
    EXPECT_EQ(text("PID_ventola", 0), "Enable\r\nTarget OK");
    EXPECT_FALSE(window.cross(QStringLiteral("PID_V_NC"))->isHidden());
    EXPECT_EQ(text("PID_ventola", 1), "850");
    EXPECT_EQ(text("PID_ventola", 13), QString::fromUtf8("140°C"));
    EXPECT_EQ(text("PID_coclea", 0), "Enable\r\nUnder Target");
    EXPECT_EQ(text("PID_coclea", 1), QString::fromUtf8("80°C"));
    // The coloured background goes with the "Under Target" text checked above for the same box.
    EXPECT_EQ(window.box(QStringLiteral("PID_coclea"), 0)->background(), QColor(255, 192, 192));
    EXPECT_EQ(text("PID_lambda", 1), "4.5 %");
    EXPECT_EQ(text("PID_lambda", 11), "HiSat\r\nHalt ---\r\n");
    EXPECT_EQ(window.bar(QStringLiteral("Perc_O2_L01"))->value(), 75);
    EXPECT_EQ(text("Calcolo_errore", 4), "-25%");
    EXPECT_EQ(text("Calcolo_errore", 5), "61");
    EXPECT_EQ(text("Calcolo_errore", 11), "-4");
    grab(&window, QStringLiteral("monitor2-pid.png"));
}

TEST_F(StatusOnSimulator, PidWithoutSupportStaysHidden)
{
    connect_to("status_m2.txt");
    PID window;
    // One plain tick is used instead of poll_until_read, because cell 12 is not expected to reach
    // 2 on this seed; it is still 1 after the handler has run.
    run_tick();
    window.Timer_PID_Timer();
    EXPECT_TRUE(window.Frame_PID()->isHidden());
    EXPECT_EQ(richieste_query[kPidRow][12], 1);
}

TEST_F(StatusOnSimulator, Solar)
{
    connect_to("status_m3.txt");
    Solar window;
    Runtime coils_reader; // the solar window asks for no coils: another window's cyclic read brings them
    ASSERT_TRUE(poll_until_read(kSolarRow, {20, 21}));
    // The cells lie in two rows, so two polls are needed. The Runtime window has to stay alive
    // until this one ends, as its request is what brings the coils that colour the pump lamp.
    ASSERT_TRUE(poll_until_read(kRuntimeRow, {0}));
    window.Timer_solare_Timer();
    EXPECT_FALSE(window.Picture1()->isHidden());
    EXPECT_EQ(window.Status_solare()->text(), "On");
    EXPECT_EQ(window.TSolare()->text(), QString::fromUtf8("65 °C"));
    EXPECT_EQ(window.TBoiler()->text(), QString::fromUtf8("48 °C"));
    EXPECT_EQ(window.M_PompaSol()->text(), QString::fromUtf8("DT-on:8°C\r\nDT-off:3°C"));
    EXPECT_EQ(window.TSETSol_reint()->text(), QString::fromUtf8("Set:45°C"));
    EXPECT_EQ(window.Semap_pompa_solare()->colour(), QColor(0, 192, 0)) << "coil 4, as last read";
    grab(&window, QStringLiteral("monitor2-solar.png"));
}

TEST_F(StatusOnSimulator, SolarWithoutSupport)
{
    connect_to("status_m2.txt");
    Solar window;
    // No tick is run before the handler, so the picture must be hidden on the strength of the
    // log-in alone.
    window.Timer_solare_Timer();
    EXPECT_TRUE(window.Picture1()->isHidden());
    grab(&window, QStringLiteral("monitor2-solar-absent.png"));
}

} // namespace
