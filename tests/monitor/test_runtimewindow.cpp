// The runtime status window offscreen: its request cells, the frames by
// board generation, the identity boxes, the terminal boxes with their raw
// words, the colours, and the emptied boxes while the link is down.

#include "tests/monitor/statuswindowfixture.h"

#include "monitor/runtime.h"
#include "monitor/runtimetexts.h"

#include "core/programsettings.h"
#include "core/textfile.h"

#include <gtest/gtest.h>

namespace {

// Sets the global controller state, calls the window's timer handler by hand instead of waiting
// for its one-second timer, and reads the boxes back by array name and index. The cells in row
// kRuntimeRow of richieste_query link the two sides: the window writes 1 to ask for a column, 2
// means that the column has been read, and 0 means released. Tests put 2 there themselves, so no
// link is needed. State has to be in place before the tick that is to show it.
class RuntimeWindow : public StatusWindowFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first and the window last, so that the window is built with the
        // test tables already in place.
        StatusWindowFixture::SetUp();
        saved_tables_ = {STR_cfg_TC, STR_TCTYPE, STR_DAC};
        STR_cfg_TC = {"Off", "Temperatura fumi"};
        STR_TCTYPE = {"K", "J"};
        STR_DAC = {"Off", "Inverter ventola"};
        window = std::make_unique<Runtime>();
    }
    void TearDown() override
    {
        // The window goes before the tables and the fixture's state are put back, the reverse of
        // SetUp. The std::tie below must list the tables in the order in which they were saved.
        window.reset();
        std::tie(STR_cfg_TC, STR_TCTYPE, STR_DAC) = saved_tables_;
        StatusWindowFixture::TearDown();
    }
    // A logged-in controller of the type, its three columns read.
    static void connected(qint16 type)
    {
        connesso_TCP = true;
        scheda_connessa.tipo_scheda = type;
        scheda_connessa.Firmware_ver = QStringLiteral("2.74");
        scheda_connessa.Modbus_protocol_ver = QStringLiteral("1.5.3");
        scheda_connessa.MAX_RICETTE = 5;
        serial_bytes = {0x0A, 0x00, 0x1B, 0x2C, 0x3D, 0x4E};
        num_ingressi_analogici = 8;
        num_uscite_DAC = 2;
        Stato_Runtime.TVormex = 35;
        Stato_Runtime.AC_mains_Hz = 50;
        Stato_Runtime.Network_speed = 100;
        // Loading the window leaves these cells at 1. Setting them to 2 lets the next tick treat
        // the columns as read.
        for (int column : {0, 8, 9})
            richieste_query[kRuntimeRow][column] = 2;
    }
    // box() returns nullptr for an index without a box, so this helper and colour() may be used
    // only for boxes that exist.
    QString text(const char* array, int index) const { return window->box(QLatin1String(array), index)->text(); }
    QColor colour(const char* array, int index) const
    {
        return window->box(QLatin1String(array), index)->text_colour();
    }

    std::unique_ptr<Runtime> window;
    std::tuple<TextTable, TextTable, TextTable> saved_tables_;
};

TEST_F(RuntimeWindow, LoadAsksAndUnloadReleasesItsCells)
{
    // Before the first tick the M3 frame is the visible one, whatever controller may follow.
    EXPECT_TRUE(window->Frame_M2()->isHidden());
    EXPECT_FALSE(window->Frame_M3()->isHidden());
    EXPECT_TRUE(window->Timer_runtime()->isActive());
    EXPECT_EQ(window->Timer_runtime()->interval(), 1000);
    for (int column : {0, 8, 9})
        EXPECT_EQ(richieste_query[kRuntimeRow][column], 1) << column;
    // Column 1 is not among the window's requests, so its cell must stay untouched.
    EXPECT_EQ(richieste_query[kRuntimeRow][1], 0);
    window->close();
    for (int column : {0, 8, 9})
        EXPECT_EQ(richieste_query[kRuntimeRow][column], 0) << column;
}

TEST_F(RuntimeWindow, SecondGeneration)
{
    connected(kSecondGeneration);
    config_Ingressi_M2.M2_TC1_AD1 = 1;
    config_Ingressi_M2.M2_Type_TC1 = 1;
    config_Uscite.DAC1 = 1;
    // These words show the hex form in the boxes: -1 becomes FFFF, 255 becomes FF and 4095 becomes
    // FFF.
    stato_ADC[0] = -1;
    stato_ADC[1] = 255;
    stato_ADC[7] = 0x123;
    stato_DAC[0] = 4095;
    stato_DAC[1] = -1;
    // Bit 0 colours on/off box 0 green, and bit 5 sets the thermostat text and its red colour.
    input_status = 0b100001; // input 1 and the thermostat
    window->Timer_runtime_Timer();

    EXPECT_FALSE(window->Frame_M2()->isHidden());
    EXPECT_TRUE(window->Frame_M3()->isHidden());
    // The identity and thermostat boxes exist twice, at index 0 and 1, and one tick must fill both
    // copies although only one frame is visible.
    for (int i : {0, 1}) {
        EXPECT_EQ(text("Revisione_HW_scheda", i), "M2");
        EXPECT_EQ(text("IN_OUT_analogici", i), "IN:8 OUT:2");
        EXPECT_EQ(text("Numero_serie", i), "#0A001B2C3D4E");
        EXPECT_EQ(text("Revisione_FW", i), "2.74");
        EXPECT_EQ(text("Revisione_FW_modbus", i), "1.5.3");
        EXPECT_EQ(text("Numero_ricette", i), "5");
        EXPECT_EQ(text("TEMP_elettronica", i), QString::fromUtf8("35 °C"));
        EXPECT_EQ(text("Termostato_sicurezza", i), "Attivo! HIGH TEMP");
        EXPECT_EQ(colour("Termostato_sicurezza", i), QColor(255, 0, 0));
    }
    // These two arrays are read at 1 and 2, not at 0 and 1 like the ones above.
    for (int i : {1, 2}) {
        EXPECT_EQ(text("ACmains", i), "50Hz");
        EXPECT_EQ(text("LAN_info", i), "Speed: 100Mb");
    }
    EXPECT_EQ(text("Ingresso_ADC_M2", 0), "ADC=0xFFFF\r\n") << "channel 0 holds only its raw line";
    // The raw line is added after the terminal text, so both parts must be written in the same
    // tick.
    EXPECT_EQ(text("Ingresso_ADC_M2", 1), "Input TC1 (ADC1):\r\nTemperatura fumi\r\nJ\r\nADC=0xFF\r\n");
    // Only the end is compared, because this test does not set the input name for channel 7.
    EXPECT_TRUE(text("Ingresso_ADC_M2", 7).endsWith("ADC=0x123\r\n"));
    EXPECT_EQ(text("Uscita_DAC_M2", 0), "DAC1:\r\nInverter ventola\r\nDAC=0xFFF\r\n");
    // The M3 DAC box gets the same text even on a second-generation controller.
    EXPECT_EQ(text("Uscita_DAC_M3", 0), "DAC1:\r\nInverter ventola\r\nDAC=0xFFF\r\n");
    EXPECT_EQ(text("Uscita_DAC_M2", 1), "DAC2:\r\nOff\r\nDAC=0xFFFF\r\n");
    EXPECT_EQ(text("Uscita_ventola", 1), text("Uscita_ventola", 0));
    EXPECT_EQ(colour("Ingresso_ONOFF_M2", 0), QColor(0, 192, 0));
    EXPECT_EQ(colour("Ingresso_ONOFF_M2", 1), window_text_colour());
    // The tick turns column 9 from 2 back to 1, which asks for fresh values. Columns 0 and 8 stay
    // at 2 and are not asked for again.
    EXPECT_EQ(richieste_query[kRuntimeRow][9], 1) << "inputs, ADC and DAC asked again";
    EXPECT_EQ(richieste_query[kRuntimeRow][0], 2);
    EXPECT_EQ(richieste_query[kRuntimeRow][8], 2);

    // A second tick writes every box afresh: nothing accumulates.
    window->Timer_runtime_Timer();
    // Had the raw line been added to the old text, "ADC=0xFFFF" would now stand here twice.
    EXPECT_EQ(text("Ingresso_ADC_M2", 0), "ADC=0xFFFF\r\n");
    EXPECT_EQ(text("Uscita_DAC_M2", 1), "DAC2:\r\nOff\r\nDAC=0xFFFF\r\n");
}

TEST_F(RuntimeWindow, ThirdGeneration)
{
    connected(kThirdGeneration);
    config_Ingressi_M3.M3_TC1_AD1 = 1;
    // The type is not set here, and the expected "K" is row 0 of STR_TCTYPE. The offset keeps its
    // sign.
    config_Ingressi_M3.M3_Offset_TC1 = -4;
    stato_ADC[1] = 10;
    // On this generation bit 1 is Analog 1, shown in ADC box 8. Bit 0 is clear, so the on/off box
    // keeps the window's text colour.
    input_status = 0b000010; // Analog 1
    window->Timer_runtime_Timer();
    EXPECT_TRUE(window->Frame_M2()->isHidden());
    EXPECT_FALSE(window->Frame_M3()->isHidden());
    EXPECT_EQ(text("Revisione_HW_scheda", 1), "M3");
    EXPECT_EQ(text("Ingresso_ADC_M3", 1), "Input TC1 (ADC1):\r\nTemperatura fumi\r\nK Offset:-4\r\nADC=0xA\r\n");
    EXPECT_EQ(text("Ingresso_ADC_M3", 0), "ADC=0x0\r\n");
    EXPECT_EQ(colour("Ingresso_ADC_M3", 8), QColor(0, 192, 0));
    EXPECT_EQ(colour("Ingresso_ONOFF_M3", 0), window_text_colour());
    EXPECT_EQ(text("Termostato_sicurezza", 0), "TEMP OK");
    EXPECT_EQ(colour("Termostato_sicurezza", 1), window_text_colour());
}

TEST_F(RuntimeWindow, OtherDeviceTypeKeepsFramesAndWritesNoTerminal)
{
    connected(0);
    window->Timer_runtime_Timer();
    EXPECT_TRUE(window->Frame_M2()->isHidden());
    EXPECT_FALSE(window->Frame_M3()->isHidden());
    // With type 0 the identity and temperature boxes are still filled, while the terminal boxes
    // stay empty and the frames stay as loading left them.
    EXPECT_EQ(text("Revisione_HW_scheda", 0), "NC");
    EXPECT_EQ(text("TEMP_elettronica", 1), QString::fromUtf8("35 °C"));
    EXPECT_EQ(text("Ingresso_ADC_M3", 0), "");
    EXPECT_EQ(text("Ingresso_ADC_M2", 1), "");

    // A type 14 controller shows its frame; a later type 0 changes neither frame.
    scheda_connessa.tipo_scheda = kSecondGeneration;
    window->Timer_runtime_Timer();
    scheda_connessa.tipo_scheda = 0;
    window->Timer_runtime_Timer();
    EXPECT_FALSE(window->Frame_M2()->isHidden());
    EXPECT_TRUE(window->Frame_M3()->isHidden());
}

TEST_F(RuntimeWindow, CountsAboveTheBoxesStopAtTheLastBox)
{
    for (qint16 type : {kSecondGeneration, kThirdGeneration}) {
        connected(type);
        // Both counts exceed the boxes: the last ADC box is 7 on M2 and 11 on M3, and the last DAC
        // box is 1.
        num_ingressi_analogici = 31;
        num_uscite_DAC = 11;
        stato_ADC.fill(7);
        stato_DAC.fill(9);
        window->Timer_runtime_Timer();
        const bool second = type == kSecondGeneration;
        const char* array = second ? "Ingresso_ADC_M2" : "Ingresso_ADC_M3";
        EXPECT_TRUE(text(array, second ? 7 : 11).endsWith("ADC=0x7\r\n")) << type;
        // A single raw line shows that the surplus channels are dropped and not piled into the
        // last box.
        EXPECT_EQ(text(array, second ? 7 : 11).count("ADC=0x"), 1);
        EXPECT_EQ(window->box(QLatin1String(array), second ? 8 : 12), nullptr);
        EXPECT_EQ(text("Uscita_DAC_M3", 1).count("DAC=0x9"), 1);
    }
    // With counts of 0 no raw line is written. ADC box 0, which has no terminal text, ends up
    // empty, while the DAC box keeps its name and setting.
    num_ingressi_analogici = 0;
    num_uscite_DAC = 0;
    window->Timer_runtime_Timer();
    EXPECT_EQ(text("Ingresso_ADC_M3", 0), "");
    EXPECT_EQ(text("Uscita_DAC_M2", 0), "DAC1:\r\nOff\r\n");
}

TEST_F(RuntimeWindow, LinkDownEmptiesEveryBoxAndKeepsColours)
{
    connected(kSecondGeneration);
    input_status = 0b100001;
    window->Timer_runtime_Timer();
    // The colours must have changed before the link drops, or the checks that they are kept would
    // prove nothing.
    ASSERT_EQ(colour("Ingresso_ONOFF_M2", 0), QColor(0, 192, 0));
    connesso_TCP = false;
    window->Timer_runtime_Timer();
    for (const char* array : {"Numero_serie", "Revisione_HW_scheda", "TEMP_elettronica", "Termostato_sicurezza"})
        EXPECT_EQ(text(array, 0), "") << array;
    EXPECT_EQ(text("ACmains", 2), "");
    EXPECT_EQ(text("Ingresso_ADC_M2", 0), "");
    EXPECT_EQ(colour("Ingresso_ONOFF_M2", 0), QColor(0, 192, 0));
    EXPECT_EQ(colour("Termostato_sicurezza", 0), QColor(255, 0, 0));
    EXPECT_FALSE(window->Frame_M2()->isHidden());
}

TEST_F(RuntimeWindow, ColumnsNotReadLeaveTheirBoxes)
{
    connected(kThirdGeneration);
    // Columns 0 and 8 are asked for but not read, so temperature and terminal boxes stay empty.
    // Column 9 alone is enough for the thermostat and is asked for again afterwards.
    richieste_query[kRuntimeRow][0] = 1;
    richieste_query[kRuntimeRow][8] = 1;
    richieste_query[kRuntimeRow][9] = 2;
    input_status = 0b100000;
    window->Timer_runtime_Timer();
    EXPECT_EQ(text("Numero_serie", 1), "#0A001B2C3D4E") << "identity on every tick";
    EXPECT_EQ(text("TEMP_elettronica", 1), "");
    EXPECT_EQ(text("Ingresso_ADC_M3", 1), "");
    EXPECT_EQ(text("Termostato_sicurezza", 1), "Attivo! HIGH TEMP") << "column 9 alone colours";
    EXPECT_EQ(richieste_query[kRuntimeRow][9], 1);
}

TEST_F(RuntimeWindow, ControlsKeepTheirDesignFonts)
{
    // The window from SetUp was built with the earlier settings, so it is replaced after the font
    // names change. The three names share a prefix, and the loop below looks for it on each child
    // widget.
    window.reset();
    program_settings.font_text_combo = QStringLiteral("Settings Font A");
    program_settings.font_text_label = QStringLiteral("Settings Font B");
    program_settings.font_button_tabs = QStringLiteral("Settings Font C");
    window = std::make_unique<Runtime>();
    for (const QWidget* w : window->findChildren<QWidget*>())
        EXPECT_FALSE(w->font().family().startsWith(QLatin1String("Settings Font"))) << w->objectName().toStdString();
}

TEST_F(RuntimeWindow, LanguageFileIsLoadedButNoKeyRead)
{
    EXPECT_TRUE(log_texts().join('\n').contains(QStringLiteral("Unable to open ")))
        << "the missing file is logged by the loader";
    // The SetUp window was loaded without a language file, which produced the log line above. The
    // file has to exist before the second window is built.
    window.reset();
    write_file(program_settings.language_path + "Runtime.ITA",
               "[FORM]\r\nform_caption=Translated\r\nFrame_M2=Translated\r\n");
    window = std::make_unique<Runtime>();
    // righe_file holding the line proves that the file was read, so the unchanged titles below
    // mean that its keys were ignored.
    EXPECT_TRUE(righe_file.join('\n').contains(QStringLiteral("form_caption=Translated")));
    EXPECT_EQ(window->windowTitle(), "Runtime");
    EXPECT_EQ(window->Frame_M2()->title(), "Hardware M2");
    EXPECT_EQ(window->Frame_M3()->title(), "Hardware M3");
}

} // namespace
