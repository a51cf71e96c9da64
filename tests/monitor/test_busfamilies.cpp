// The device families of the expansion bus: each edge row as a case, under
// the C and the Italian locale, the lamp colours of the DELTA drives, the
// climate module's zones and valve records, and the families under 1.5.2.

#include "tests/monitor/busfixture.h"

#include "monitor/busfamilies.h"

#include "core/texttable.h"

#include <functional>

namespace {

// The tests build one device record, pass it through family_view and compare the named boxes and
// lamps of the result. Which family a type code belongs to depends on the loaded protocol, so the
// codes are read from the presets at run time and handed over in a context together with the valve
// data. A case of this struct names the device, its slot, the registers to set and the text one
// box must show in each locale. The later tests cover lamps, climate zones, meters and the mapping
// from code to family.
struct FamilyCase {
    const char* what;
    std::function<int()> type; // read once the presets are loaded
    int index;
    std::initializer_list<std::pair<int, qint16>> regs;
    const char* box;
    QString c_text;  // null: the family leaves the box
    QString it_text;
};

// The context is prepared once per test and handed to each view call, so a test can change a limit
// or a switch in it and simply build the view again.
class BusFamilies : public BusState {
protected:
    FamilyView view(const T_RS485_MB_IO& d, int index = 4) const { return family_view(d, index, context); }
    void SetUp() override
    {
        BusState::SetUp();
        // This must follow the base SetUp, because the codes are taken from the presets in force
        // at this moment. A test that loads another protocol has to read them again.
        context.codes = current_bus_type_codes();
        context.valves_supported = true;
        context.max_valves = 20;
        // The context points at the shared valve table, so records that a test writes later are
        // seen without preparing the context again.
        context.valves = &RS485_Valvole_Miscelatrici;
    }
    BusContext context;
};

// A null string stands for a box the family does not touch, which is different from a box set to
// an empty text.
const QString kKeeps;

TEST_F(BusFamilies, EdgeRowsInBothLocales)
{
    const auto delta = [] { return int{DEV_Delta_VFD002L}; };
    const auto atv61 = [] { return int{DEV_ATV61H075}; };
    const auto atv212 = [] { return int{DEV_ATV212HD75N4}; };
    const auto pf40 = [] { return int{DEV_22B_E019x104}; };
    // Some rows show how values are scaled or masked. The ATV212 current multiplies registers 4
    // and 6 and divides by 100000: 5000 x 120 gives 6, and 50 x 150 gives 0.075, shown as .08. Its
    // format drops a leading zero but keeps the decimal mark, hence "6.". The ATV61 status shows
    // only the low byte, so 0x0127 reads 0x27, while the ATV212 shows only the high one, so 0x64F0
    // reads 0x6400.
    const FamilyCase cases[] = {
        {"drive at slot 3 keeps its function", delta, 3, {}, "MB_FUNZ", kKeeps, kKeeps},
        {"drive at slot 4", delta, 4, {}, "MB_FUNZ", "Aria Primaria", "Aria Primaria"},
        {"drive at slot 14", delta, 14, {}, "MB_FUNZ", kStringNotFound, kStringNotFound},
        {"ATV61 running", atv61, 4, {{2, 0x0127}}, "ALTIVAR_status_display", "rUn (0x27)", "rUn (0x27)"},
        {"ATV61 fault", atv61, 4, {{2, 0x0008}}, "ALTIVAR_status_display", "Fault (0x8)", "Fault (0x8)"},
        {"ATV61 not started", atv61, 4, {{2, 0x0040}}, "ALTIVAR_status_display", "nSt (0x40)", "nSt (0x40)"},
        {"ATV61 frequency", atv61, 4, {{3, 505}}, "ALTIVAR_output_Freq", "F 50.5", "F 50,5"},
        {"ATV212 running", atv212, 4, {{2, 0x64F0}}, "ALTIVAR212_status_display", "rUn (0x6400)", "rUn (0x6400)"},
        {"ATV212 local", atv212, 4, {{2, qint16(0xC000)}}, "ALTIVAR212_status_display", "Local (0xC000)",
         "Local (0xC000)"},
        {"ATV212 fault", atv212, 4, {{2, 0x6001}}, "ALTIVAR212_status_display", "Fault (0x6001)", "Fault (0x6001)"},
        {"ATV212 current", atv212, 4, {{4, 5000}, {6, 120}}, "ALTIVAR212_output_curr", "A 6.", "A 6,"},
        {"ATV212 small current", atv212, 4, {{4, 50}, {6, 150}}, "ALTIVAR212_output_curr", "A .08", "A ,08"},
        {"PowerFlex run forward", pf40, 4, {{2, 0x000B}}, "POWERFLEX40_status_display", "Run Fwd (0xB)",
         "Run Fwd (0xB)"},
        {"PowerFlex run reverse", pf40, 4, {{2, 0x0003}}, "POWERFLEX40_status_display", "Run Rev (0x3)",
         "Run Rev (0x3)"},
        {"PowerFlex ready", pf40, 4, {{2, 0x0001}}, "POWERFLEX40_status_display", "Ready (0x1)", "Ready (0x1)"},
        {"PowerFlex idle keeps the status", pf40, 4, {{2, 0x0000}}, "POWERFLEX40_status_display", kKeeps, kKeeps},
        {"PowerFlex current", pf40, 4, {{5, 125}}, "POWERFLEX40_output_curr", "A 1.25", "A 1,25"},
        {"DELTA frequency", delta, 4, {{6, 5000}}, "DELTA_output_Freq", "F 50", "F 50"},
        {"DELTA current", delta, 4, {{7, 32}}, "DELTA_output_curr", "A 3.2", "A 3,2"},
        {"DELTA fault 3", delta, 4, {{3, 3}}, "DELTA_ERROR", "3: Overheat (oH)", "3: Overheat (oH)"},
        {"DELTA fault 4 has no row", delta, 4, {{3, 4}}, "DELTA_ERROR", kStringNotFound, kStringNotFound},
        {"DELTA fault 5", delta, 4, {{3, 5}}, "DELTA_ERROR", "5: Overload1 (oL1)", "5: Overload1 (oL1)"},
        {"DELTA fault 20", delta, 4, {{3, 20}}, "DELTA_ERROR", "20: Software protection enable (codE)",
         "20: Software protection enable (codE)"},
        {"Agile warning", [] { return int{DEV_Bonfiglioli_Agile}; }, 4, {{7, -2}}, "AGILE_WARNING",
         "-2 (0xFFFE)", "-2 (0xFFFE)"},
    };
    // Every case runs under both locales because the numbers take their decimal mark from the
    // default locale, while words and hexadecimal values stay the same.
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Italian, QLocale::Italy)}) {
        QLocale::setDefault(locale);
        const bool italian = locale.language() == QLocale::Italian;
        for (const FamilyCase& c : cases) {
            T_RS485_MB_IO d = device(c.type(), c.regs);
            const QString expected = italian ? c.it_text : c.c_text;
            const QString shown = view(d, c.index).text(QLatin1String(c.box));
            // QString treats a null and an empty string as equal, so the comparison below could
            // not tell an untouched box from an emptied one.
            EXPECT_EQ(shown.isNull(), expected.isNull()) << c.what;
            EXPECT_EQ(shown, expected) << c.what << (italian ? " (it_IT)" : " (C)");
        }
    }
}

// Bits 0 and 1 drive the run and stop lamps, and bits 3 and 4 the reverse and forward lamps by the
// same pattern. 0x1B has 3 in both pairs, so run and reverse are red and the other two grey. In
// 0x05 the low pair is 1, giving yellow run and red stop, the upper pair is 0, and bit 2 changes
// no lamp.
TEST_F(BusFamilies, DeltaLampsFollowTheStatusBits)
{
    const struct {
        qint16 status;
        QColor run, stop, rev, fwd;
    } cases[] = {
        {0x1B, kLampRed, kLampGrey, kLampRed, kLampGrey},
        {0x05, kLampYellow, kLampRed, kLampGrey, kLampRed},
        {0x12, kLampRed, kLampYellow, kLampRed, kLampYellow},
        {0x08, kLampGrey, kLampRed, kLampYellow, kLampRed},
    };
    for (const auto& c : cases) {
        const FamilyView v = view(device(DEV_Delta_VFD110E, {{4, c.status}}));
        EXPECT_EQ(v.lamp("Delta_RUN_LED"), c.run) << c.status;
        EXPECT_EQ(v.lamp("Delta_STOP_LED"), c.stop) << c.status;
        EXPECT_EQ(v.lamp("Delta_REV_LED"), c.rev) << c.status;
        EXPECT_EQ(v.lamp("Delta_FWD_LED"), c.fwd) << c.status;
    }
}

TEST_F(BusFamilies, ClimateModuleZonesAndValveRecords)
{
    // The low byte selects the mode, 2 for "Giorno" and 3 for "Notte"; the 3 in the high byte must
    // not disturb it. Records 4 and 5 belong to zones 5 and 6.
    RS485_Valvole_Miscelatrici[4].VM0_PMP_modo = 0x0302; // "Giorno" and a pump mode
    RS485_Valvole_Miscelatrici[5].VM0_PMP_modo = 3;
    T_RS485_MB_IO d = device(DEV_Zenta_M3, {{0, 215}, {2, 45}});
    // The high digit of the switch is the module number and each module serves two zones: module 2
    // gives 2 x 2 + 1 = 5 and then 6.
    d.Dip_switch = 0x23;
    // Bit 5 turns regulation on for the first zone only, so the second one must report Off.
    d.Output = 1 << 5;
    FamilyView v = view(d);
    EXPECT_EQ(v.text("MB_FUNZ"), "Switch (hex):23");
    EXPECT_EQ(v.text("MB_Vmix1"), "Zona:5 Modo:Giorno\r\nRegulation active:On\r\nIs Day:Off\r\nIn1 enable:Off\r\n"
                                  "Temp.calc:45 °C\r\nTemp.now:21.5 °C\r\n");
    EXPECT_TRUE(v.text("MB_Vmix2").startsWith("Zona:6 Modo:Notte\r\nRegulation active:Off\r\n"));

    // The records still hold their modes, so "Off" here comes from the limit alone. The zone
    // number is still printed.
    context.max_valves = 4; // zone 5 lies beyond the controller's valves
    v = view(d);
    EXPECT_TRUE(v.text("MB_Vmix1").startsWith("Zona:5 Modo:Off\r\n"));
    EXPECT_TRUE(v.text("MB_Vmix2").startsWith("Zona:6 Modo:Off\r\n"));

    // The limit of 40 would let zone 31 through, so here it is the size of the record table that
    // has to stop the read.
    context.max_valves = 40; // module 15: zones 31 and 32 lie beyond the 21 records
    d.Dip_switch = 0xF0;
    v = view(d);
    EXPECT_TRUE(v.text("MB_Vmix1").startsWith("Zona:31 Modo:Off\r\n"));

    context.valves_supported = false;
    v = view(d);
    EXPECT_EQ(v.text("MB_Vmix1"), "Function not present\r\n");
    EXPECT_EQ(v.text("MB_Vmix2"), "Function not present\r\n");
}

TEST_F(BusFamilies, ClimateModuleM4PumpRunTime)
{
    // Registers 4 and 5 belong to the first zone, 6 and 7 to the second. The low byte of 0x5301 is
    // the pump counted from 0, so 1 shows as 2. The high byte 0x53 packs the days in its top three
    // bits (2) and the hours in the low five (19). The next register holds the weeks.
    T_RS485_MB_IO d = device(DEV_Zenta_M4, {{4, 0x5301}, {5, 2}, {6, 0x0000}, {7, 3}});
    const FamilyView v = view(d);
    EXPECT_TRUE(v.text("MB_Vmix1").endsWith("\r\nRunning: Pump=2 2W 2D 19H")) << v.text("MB_Vmix1").toStdString();
    EXPECT_TRUE(v.text("MB_Vmix2").endsWith("\r\nRunning: Pump=1 3W 0D 0H"));
    // The same register value on an M1 module must not produce the line.
    EXPECT_FALSE(view(device(DEV_Zenta_M1, {{4, 0x5301}})).text("MB_Vmix1").contains("Running"));
}

TEST_F(BusFamilies, PowerMeterLines)
{
    // Each quantity has its own scale: voltage is divided by 10, current and reactive power by
    // 100, energy by 1000 and power factor by 10000.
    T_RS485_MB_IO d = device(DEV_PM700_Powermeter, {{0, 4005}, {3, 1234}, {7, -150}});
    d.Input = 1234567;
    d.Reg_out = 9500;
    const QStringList c_lines = view(d).text("PM700_data").split("\r\n");
    ASSERT_EQ(c_lines.size(), 12);
    EXPECT_EQ(c_lines[0], "Voltage A-B=400.5 V");
    EXPECT_EQ(c_lines[3], "Current A=12.34 A");
    EXPECT_EQ(c_lines[7], "Reactive Power=-1.5 KWAr");
    EXPECT_EQ(c_lines[8], "Active Energy=1234.567 KWh");
    EXPECT_EQ(c_lines[10], "Power factor=0.95");
    EXPECT_EQ(view(d).text("MB_FUNZ"), QString()); // the meter keeps its function box
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    // The view is built again because the decimal mark is fixed when the text is made.
    EXPECT_EQ(view(d).text("PM700_data").split("\r\n")[10], "Power factor=0,95");
}

TEST_F(BusFamilies, ModulesAndLambdaLayouts)
{
    T_RS485_MB_IO io = device(DEV_IO_M1);
    // 0x205 has bits 0, 2 and 9 set, which are inputs 1, 3 and 10. Bit 4 of the output value
    // appears in the binary form but has no line, because four outputs are listed.
    io.Input = 0x205;
    io.Output = 0x11;
    const FamilyView v = view(io);
    EXPECT_TRUE(v.text("MB_Input").startsWith("Input=0x205 bin:10-0000-0101\r\nInput(1)=On\r\nInput(2)=Off\r\n"));
    EXPECT_TRUE(v.text("MB_Input").endsWith("Input(10)=On\r\n"));
    EXPECT_EQ(v.text("MB_Output"),
              "Output=0x11 bin:1-0001\r\nOutput(1)=On\r\nOutput(2)=Off\r\nOutput(3)=Off\r\nOutput(4)=Off\r\n");

    // -9701 is an error code, so it must not be scaled and printed as a lambda value. The M3
    // layout takes O2 from register 2, whereas the M4 layout below takes it from register 3.
    const FamilyView l1 = view(device(DEV_Lambda_M3, {{2, 850}, {3, -9701}}));
    EXPECT_TRUE(l1.text("MB_lambda1").startsWith("O2:8.5 %\r\nLambda:"));
    EXPECT_FALSE(l1.text("MB_lambda1").startsWith("O2:8.5 %\r\nLambda:-97"));
    const FamilyView l2 = view(device(DEV_Lambda_M4, {{3, 850}, {0, 215}}));
    EXPECT_TRUE(l2.text("MB_lambda1").startsWith("O2:8.5 %\r\nRT1:21.5 °C\r\n"));
    EXPECT_EQ(l2.family, BusFamily::Lambda2);
}

TEST_F(BusFamilies, Version152TablesMatchOnlyItsOwnFamilies)
{
    load_protocol(kProtocol_1_5_2);
    // Codes are fetched after each load, since the same number can mean different things: 5 has no
    // family under 1.5.2 but is Lambda2 under 1.5.3.
    const BusTypeCodes codes = current_bus_type_codes();
    EXPECT_EQ(bus_family(0, codes), BusFamily::None);
    EXPECT_EQ(bus_family(5, codes), BusFamily::None) << "code 5 is the analyser interface";
    EXPECT_EQ(bus_family(3, codes), BusFamily::Lambda1);
    EXPECT_EQ(bus_family(2, codes), BusFamily::Climate);
    EXPECT_EQ(bus_family(6, codes), BusFamily::Delta);
    EXPECT_EQ(bus_family(30, codes), BusFamily::Agile);
    EXPECT_EQ(bus_family(88, codes), BusFamily::None);
    EXPECT_EQ(double_click_sub_frame(5, codes), SubFrame::None);
    EXPECT_EQ(double_click_sub_frame(112, codes), SubFrame::None);

    load_protocol(kProtocol_1_5_3);
    const BusTypeCodes c153 = current_bus_type_codes();
    EXPECT_EQ(bus_family(5, c153), BusFamily::Lambda2);
    EXPECT_EQ(bus_family(0, c153), BusFamily::None);
    // The sub-frame opened by a double click is looked up separately from the family, so code 112
    // has one without having the other.
    EXPECT_EQ(double_click_sub_frame(112, c153), SubFrame::PowerFlex40);
    EXPECT_EQ(bus_family(112, c153), BusFamily::None) << "no family fills the 25B drives";
}

TEST_F(BusFamilies, NoLogInMatchesNothing)
{
    reset_presets();
    const BusTypeCodes codes = current_bus_type_codes();
    // Type 0 is tried as well, because a code left at 0 without a log-in would otherwise match a
    // record with no type.
    for (int type : {0, 1, 20, 255})
        EXPECT_EQ(bus_family(type, codes), BusFamily::None) << type;
}

} // namespace
