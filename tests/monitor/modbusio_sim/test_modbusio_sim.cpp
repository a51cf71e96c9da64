// The expansion-bus windows against the controller simulator: the log-in
// reports six devices, the poll reads the device table, its diagnostics and
// the mixing valves through row 7, and the frames show the seeded devices;
// under 1.5.2 the gas-analyser readout finds the analyser interface's words.

#include "tests/link/polltick.h"
#include "tests/link/simlinkfixture.h"

#include "devices/strumenti.h"
#include "monitor/busdiagnostics.h"
#include "monitor/modbusio.h"

#include "core/vocabulary.h"
#include "datawindow/lamp.h"
#include "link/datamap_arrays.h"
#include "link/decoders_arrays.h"
#include "link/identity.h"
#include "link/pollcycle.h"
#include "link/richieste.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>

namespace {

// The tests create the windows themselves, after the log-in, on decoders and built-in texts that
// SetUp has already put in place. The expected strings in the tests are therefore the built-in
// wording, not that of a translation.
class BusOnSimulator : public SimulatorPollFixture {
protected:
    void SetUp() override
    {
        SimulatorPollFixture::SetUp();
        install_array_decoders();
        for (const VocabularyTable& t : vocabulary_tables())
            *t.table = t.builtin;
    }
    void TearDown() override
    {
        // The windows go first, while the link fixture under them is still up.
        window.reset();
        gas.reset();
        SimulatorPollFixture::TearDown();
    }
    void connect_to(const char* seed) { log_in_seed(QLatin1String(seed)); }
    // Reads one cell of the request table. In these tests 1 means a block is asked for and 2 means
    // it has been read and waits to be displayed.
    static qint16 cell(int row, int column)
    {
        return richieste_query[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    }
    // Poll ticks until the window's cells hold 2, then one display tick.
    void poll_and_draw()
    {
        // Three ticks at most, and none if both cells already hold 2. A failed assertion below
        // leaves this helper only, so the calling test goes on with its own expectations. The
        // window must exist before the call, because the display tick goes through its pointer.
        for (int tick = 0; tick < 3 && !(cell(kModbusIoRow, 15) == 2 && cell(kModbusIoRow, 17) == 2); ++tick)
            run_tick();
        ASSERT_EQ(cell(kModbusIoRow, 15), 2);
        ASSERT_EQ(cell(kModbusIoRow, 17), 2);
        window->display_tick();
    }

    std::unique_ptr<ModBus_IO> window;
    std::unique_ptr<Strumenti> gas;
};

TEST_F(BusOnSimulator, SixDevicesUnderVersion153)
{
    connect_to("modbus_io_153.txt");
    ASSERT_EQ(num_dispositivi_RS485, 6);
    window = std::make_unique<ModBus_IO>();
    window->show();
    // Room for four frames across and two down, enough for the six devices.
    window->resize(4 * kFrameWidth / 15 + 10, 2 * kFrameHeight / 15);
    poll_and_draw();
    // The display tick has turned the 2 back into 1, so the next poll reads the table afresh. The
    // second poll_and_draw in this test relies on that.
    EXPECT_EQ(cell(kModbusIoRow, 15), 1) << "the table is asked for again";

    const QStringList captions{"ID: 1", "ID: 2", "ID: 3", "ID: 4 NOT FOUND", "ID: 5", "ID: 6"};
    for (int k = 0; k < kBusFrames; ++k) {
        // Frame k shows the device with ID k + 1. The fourth device does not answer but keeps its
        // visible frame, with NOT FOUND in the title; hiding starts at k = 6, behind the last
        // reported device.
        EXPECT_EQ(window->frame(k)->isHidden(), k >= captions.size()) << k;
        if (k < captions.size()) {
            EXPECT_EQ(window->frame(k)->title(), captions[k]);
        }
    }
    EXPECT_EQ(window->box_text(0, "MB_TYPE"), "Stelmar IO-M1");
    EXPECT_EQ(window->box_text(0, "MB_STATUS"), "Running (3)");
    EXPECT_EQ(window->box_text(0, "MB_FAIL"), "2");
    // The input word is shown in hex and as ten bits grouped 2-4-4: 0x205 is 512 + 4 + 1, hence
    // 10-0000-0101.
    EXPECT_TRUE(window->box_text(0, "MB_Input").startsWith("Input=0x205 bin:10-0000-0101\r\n"));
    EXPECT_TRUE(window->box_text(1, "MB_Vmix1").startsWith("Zona:5 Modo:Giorno\r\nRegulation active:On\r\n"));
    EXPECT_TRUE(window->box_text(1, "MB_Vmix1").endsWith("Running: Pump=2 2W 2D 19H"));
    EXPECT_TRUE(window->box_text(1, "MB_Vmix2").startsWith("Zona:6 Modo:Notte\r\n"));
    EXPECT_TRUE(window->box_text(2, "MB_lambda1").startsWith("O2:8.5 %\r\n"));
    // Frame 3 belongs to ID 4, the absent device, which is marked by its colour as well as by its
    // status text.
    EXPECT_EQ(window->frame_colour(3), QColor(255, 128, 128));
    EXPECT_EQ(window->box_text(3, "MB_STATUS"), "Absent (0)");
    EXPECT_EQ(window->box_text(4, "MB_STATUS"), "Running (3) Oc Fs");
    EXPECT_EQ(window->box_text(4, "MB_FUNZ"), "Aria Primaria");
    EXPECT_EQ(window->box_text(4, "DELTA_output_Freq"), "F 50");
    EXPECT_EQ(window->box_text(4, "DELTA_output_curr"), "A 3.2");
    EXPECT_EQ(window->box_text(4, "DELTA_ERROR"), "3: Overheat (oH)");
    EXPECT_TRUE(window->box_text(5, "PM700_data").startsWith("Voltage A-B=400.5 V\r\n"));
    EXPECT_TRUE(window->box_text(5, "PM700_data").contains("Active Energy=1234.567 KWh\r\n"));
    EXPECT_TRUE(window->box_text(5, "PM700_data").endsWith("Power factor=0.95\r\n"));
    // Registers are listed in decimal and hex, 5000 being 0x1388.
    EXPECT_TRUE(window->box_text(4, "MB_Regs").contains("D3xreg(6)=5000(0x1388)\r\n"));

    // The controller diagnoses device 5: its frame shows the exchange.
    window->regs_click();
    // A new poll is needed after the click, since the text checked next comes from the diagnostics
    // the controller sends and not from the device table drawn before.
    poll_and_draw();
    EXPECT_TRUE(window->box_text(4, "MB_Regs").startsWith("Debug communication:\r\nError:0 0 \r\n"
                                                          "Operation_fail:7\r\nStatus fail:Fault Oc Fs\r\n"));
    // Twenty received bytes are listed, three with a value and seventeen zeros. As endsWith
    // includes the heading, the list can be neither longer nor shorter.
    EXPECT_TRUE(window->box_text(4, "MB_Regs").endsWith("RX buffer:\r\n(0x1)(0x3)(0x10)" + QString("(0x0)").repeated(17)));
    window->double_click(4);
    window->double_click(0);
    QApplication::processEvents();
    window->grab().save(QStringLiteral("/work/notes/monitor4-modbusio-sim.png"));
}

TEST_F(BusOnSimulator, SixDevicesAndTheAnalyserUnderVersion152)
{
    connect_to("modbus_io_152.txt");
    ASSERT_EQ(num_dispositivi_RS485, 6);
    window = std::make_unique<ModBus_IO>();
    gas = std::make_unique<Strumenti>();
    // The readout has put in its request before the first poll, so the ticks run for the bus
    // window can serve it too.
    EXPECT_EQ(cell(kStrumentiRow, kStrumentiColumn), 1);
    poll_and_draw();
    const QStringList types{"Stelmar IO-M1",  "Stelmar IO-Zenta", "Stelmar Lambda-M1",
                            "Stelmar Horiba", "Inverter Delta VFD007L", "Inverter Bonfiglioli Agile"};
    for (int k = 0; k < types.size(); ++k)
        EXPECT_EQ(window->box_text(k, "MB_TYPE"), types[k]) << k;
    EXPECT_TRUE(window->box_text(0, "MB_Input").startsWith("Input=0x5 bin:00-0000-0101\r\n"));
    EXPECT_TRUE(window->box_text(1, "MB_Vmix1").startsWith("Function not present"));
    EXPECT_TRUE(window->box_text(2, "MB_lambda1").startsWith("O2:7.25 %\r\n"));
    // Device 4 is of a type with no sub-frame among these four, so all of them must stay hidden in
    // its frame, and its lambda box must stay empty.
    for (SubFrame s : {SubFrame::Lambda, SubFrame::Io, SubFrame::Vmix, SubFrame::Delta})
        EXPECT_TRUE(window->sub_frame(3, s)->isHidden()) << "the analyser interface is no lambda module";
    EXPECT_EQ(window->box_text(3, "MB_lambda1"), "");
    EXPECT_EQ(window->lamp(4, "Delta_RUN_LED")->colour(), kLampYellow);
    EXPECT_FALSE(window->sub_frame(5, SubFrame::Agile)->isHidden());

    // poll_and_draw waits for the bus window's two cells only, so the analyser's cell is checked
    // on its own before its words are displayed.
    ASSERT_EQ(cell(kStrumentiRow, kStrumentiColumn), 2);
    gas->timer_tick();
    // Like the bus window, the readout asks again once it has taken the values.
    EXPECT_EQ(cell(kStrumentiRow, kStrumentiColumn), 1);
    EXPECT_EQ(gas->box("PIR_Co_out")->text(), "57%");
    EXPECT_EQ(gas->box("PIR_Co_per")->text(), "1.14");
    EXPECT_EQ(gas->box("PIR_Co2_out")->text(), "50%");
    EXPECT_EQ(gas->box("OPE_324_per")->text(), "0.035");
    EXPECT_EQ(gas->box("OPE_214_out")->text(), "1");
}

} // namespace
