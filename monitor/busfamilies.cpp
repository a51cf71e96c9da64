/*
 * Works out what a device record shows, depending on its type code. family_view asks bus_family
 * for the family and hands the record to that family's writer, which scales the registers and
 * appends named texts and lamp colours to a FamilyView. The type codes arrive in a BusContext,
 * filled beforehand through current_bus_type_codes, so the functions that build a view do not read
 * the connected version themselves. A box that gets no entry in the view is meant to keep its
 * present text. The number and status formatters at the end serve these writers.
 */
#include "monitor/busfamilies.h"

#include "core/conversions.h"
#include "core/drivefaults.h"
#include "core/texttable.h"
#include "core/valuedisplay.h"
#include "core/vocabulary.h"
#include "link/identity.h"
#include "link/presets.h"
#include "link/protocolversion.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Drives in table slots 0 to 3 get no function name; slot 4 takes entry 0 of the name list.
constexpr int kFirstNamedDriveSlot = 4;

// The cast to unsigned keeps a negative register within four digits: -2 gives FFFE.
QString hex16(qint16 value)
{
    return QString::number(static_cast<quint16>(value), 16).toUpper();
}

// Same idea for the 32-bit input and output words, which stay within eight digits when the top bit
// is set.
QString hex32(qint32 value)
{
    return QString::number(static_cast<quint32>(value), 16).toUpper();
}

qint16 reg(const T_RS485_MB_IO& d, int n)
{
    return d.D3xreg[static_cast<std::size_t>(n)];
}

// The mask after the shift leaves a single bit, so the sign bits that shifting a negative value
// brings in do no harm.
QString bit_on_off(qint32 value, int bit)
{
    return on_off(static_cast<qint16>((value >> bit) & 1));
}

// Lines "<name>(n)=On|Off" for bits 0 to count - 1.
QString bit_lines(const QString& name, qint32 value, int count)
{
    QString text;
    // Labels count from 1 while bits count from 0, so "Input(1)" is bit 0.
    for (int n = 1; n <= count; ++n)
        text += name + QLatin1Char('(') + QString::number(n) + QStringLiteral(")=") + bit_on_off(value, n - 1) + kCrLf;
    return text;
}

QString input_lines(const T_RS485_MB_IO& d)
{
    return bit_lines(QStringLiteral("Input"), d.Input, 10);
}

// Code list lookups of the drives, "0x" words and the like.
QString code_and_hex(qint16 value)
{
    return QString::number(value) + QStringLiteral(" (0x") + hex16(value) + QLatin1Char(')');
}

struct DriveRegisters {
    QString freq_box, curr_box;
    QString freq, curr;
};

// Appends without looking for an earlier entry. FamilyView::text returns the first match, so a
// second text for the same box would not be found through it.
void add(FamilyView& v, const QString& box, const QString& text)
{
    v.texts.emplace_back(box, text);
}

void drive_function(FamilyView& v, int index)
{
    // A drive in a lower slot leaves MB_FUNZ out of the view altogether, so the box keeps its text
    // instead of being cleared.
    if (index >= kFirstNamedDriveSlot)
        add(v, QStringLiteral("MB_FUNZ"), get_enum_string(index - kFirstNamedDriveSlot, STR_MB_DELTA_FNZ));
}

void drive_values(FamilyView& v, const QString& prefix, const QString& freq, const QString& curr)
{
    add(v, prefix + QStringLiteral("_output_Freq"), QStringLiteral("F ") + freq);
    add(v, prefix + QStringLiteral("_output_curr"), QStringLiteral("A ") + curr);
}

void module_function(FamilyView& v, const T_RS485_MB_IO& d)
{
    // Modules use the same MB_FUNZ box as the drives, but for their switch setting, and they do so
    // in any slot.
    add(v, QStringLiteral("MB_FUNZ"), QStringLiteral("Switch (hex):") + QString::number(d.Dip_switch, 16).toUpper());
}

// The pair of DELTA lamps that one two-bit field lights: {first, second}.
std::pair<QColor, QColor> delta_pair(int bits)
{
    // Masking here lets callers pass the whole shifted status word. Values 0 and 3 pair red with
    // grey, 1 and 2 pair red with yellow, and the red lamp changes sides between 1 and 2.
    switch (bits & 3) {
    case 0:
        return {kLampGrey, kLampRed};
    case 1:
        return {kLampYellow, kLampRed};
    case 2:
        return {kLampRed, kLampYellow};
    default:
        return {kLampRed, kLampGrey};
    }
}

void delta(FamilyView& v, const T_RS485_MB_IO& d)
{
    // The two registers have different scales: 5000 in register 6 is 50 for the frequency, while
    // 125 in register 7 is 12.5 for the current.
    drive_values(v, QStringLiteral("DELTA"), divided_text(reg(d, 6), 100), divided_text(reg(d, 7), 10));
    add(v, QStringLiteral("DELTA_ERROR"), delta_fault_text(reg(d, 3)));
    const int status = reg(d, 4);
    // Bits 0-1 drive the run and stop lamps, bits 3-4 the direction lamps; bit 2 is ignored.
    // Status 0x0A therefore gives RUN red, STOP yellow, REV yellow and FWD red.
    const auto [run, stop] = delta_pair(status);
    const auto [rev, fwd] = delta_pair(status >> 3);
    v.lamps = {{QStringLiteral("Delta_RUN_LED"), run},
               {QStringLiteral("Delta_STOP_LED"), stop},
               {QStringLiteral("Delta_REV_LED"), rev},
               {QStringLiteral("Delta_FWD_LED"), fwd}};
}

void agile(FamilyView& v, const T_RS485_MB_IO& d)
{
    // Here both values are in hundredths, unlike the Delta current, which is in tenths.
    drive_values(v, QStringLiteral("AGILE"), divided_text(reg(d, 4), 100), divided_text(reg(d, 5), 100));
    add(v, QStringLiteral("AGILE_ERROR"), code_and_hex(reg(d, 6)));
    add(v, QStringLiteral("AGILE_WARNING"), code_and_hex(reg(d, 7)));
}

// The three families of the ALTIVAR312 sub-frame.
void altivar(FamilyView& v, const QString& freq, const QString& curr, const QString& fault, qint16 state_word)
{
    // The values arrive already scaled and looked up, because the three families keep them in
    // different registers and use different fault lists; family_view makes that choice.
    drive_values(v, QStringLiteral("ALTIVAR"), freq, curr);
    add(v, QStringLiteral("ALTIVAR_ERROR"), fault);
    add(v, QStringLiteral("ALTIVAR_status_display"), altivar_state_text(state_word));
}

void atv212(FamilyView& v, const T_RS485_MB_IO& d)
{
    // The current is not read directly but is the product of two registers: 4550 and 120 give 45.5
    // * 120 / 1000 = 5.46. The double divisors prevent integer truncation.
    const double current = reg(d, 4) / 100.0 * reg(d, 6) / 1000.0;
    drive_values(v, QStringLiteral("ALTIVAR212"), divided_text(reg(d, 3), 100), pattern_2_decimals(current));
    add(v, QStringLiteral("ALTIVAR212_ERROR"), testo_codice(reg(d, 5), fault_inverter_2));
    add(v, QStringLiteral("ALTIVAR212_TRIP"), testo_codice(reg(d, 7), fault_inverter_6));
    add(v, QStringLiteral("ALTIVAR212_status_display"), altivar212_status_text(reg(d, 2)));
}

void powerflex40(FamilyView& v, const T_RS485_MB_IO& d)
{
    drive_values(v, QStringLiteral("POWERFLEX40"), divided_text(reg(d, 4), 10), divided_text(reg(d, 5), 100));
    add(v, QStringLiteral("POWERFLEX40_ERROR"), testo_codice(reg(d, 3), fault_inverter_5));
    // A null text means the status word matched no known state. The box is then left out of the
    // view and keeps its previous text.
    const QString status = powerflex40_status_text(reg(d, 2));
    if (!status.isNull())
        add(v, QStringLiteral("POWERFLEX40_status_display"), status);
}

void power_meter(FamilyView& v, const T_RS485_MB_IO& d)
{
    // The meter's eight registers hold voltages, currents and powers, while its energies sit in
    // the 32-bit Input and Output fields and its power factor in Reg_out. For this family those
    // fields are measurements, not input and output bits. A Reg_out of 9800 is a factor of 0.98.
    const struct {
        const char* label;
        double value;
        const char* unit;
    } lines[] = {
        {"Voltage A-B=", reg(d, 0) / 10.0, " V"},        {"Voltage B-C=", reg(d, 1) / 10.0, " V"},
        {"Voltage C-A=", reg(d, 2) / 10.0, " V"},        {"Current A=", reg(d, 3) / 100.0, " A"},
        {"Current B=", reg(d, 4) / 100.0, " A"},         {"Current C=", reg(d, 5) / 100.0, " A"},
        {"Active Power=", reg(d, 6) / 100.0, " KW"},     {"Reactive Power=", reg(d, 7) / 100.0, " KWAr"},
        {"Active Energy=", d.Input / 1000.0, " KWh"},    {"Reactive Energy=", d.Output / 1000.0, " KWArh"},
        {"Power factor=", d.Reg_out / 10000.0, ""},
    };
    QString text;
    for (const auto& line : lines)
        text += QLatin1String(line.label) + double_to_text(line.value) + QLatin1String(line.unit) + kCrLf;
    add(v, QStringLiteral("PM700_data"), text);
}

void io_module(FamilyView& v, const T_RS485_MB_IO& d)
{
    module_function(v, d);
    // The raw word comes first, then one line per bit: ten for the inputs, four for the outputs.
    add(v, QStringLiteral("MB_Input"), QStringLiteral("Input=0x") + hex32(d.Input) + QStringLiteral(" bin:") +
                                           Cbinary(d.Input, 0, 10) + kCrLf + input_lines(d));
    add(v, QStringLiteral("MB_Output"), QStringLiteral("Output=0x") + hex32(d.Output) + QStringLiteral(" bin:") +
                                            Cbinary(d.Output, 0, 5) + kCrLf +
                                            bit_lines(QStringLiteral("Output"), d.Output, 4));
}

// One valve of a climate module: its zone, record, bits and registers.
struct ValveLines {
    int zone;
    T_Valvola_miscelatrice record;
    int regulation_bit;
    QString enable_label;
    int enable_bit;
    qint16 calc, now, pump_word, weeks_word;
};

// Bit 7 of Output, the day flag, is common to both valves of the module. The regulation and enable
// bits differ per valve and come from ValveLines.
QString valve_text(const ValveLines& l, const T_RS485_MB_IO& d, bool zenta_m4)
{
    QString text = QStringLiteral("Zona:") + QString::number(l.zone) + QStringLiteral(" Modo:") +
                   climate_valve_mode(l.record) + kCrLf;
    text += QStringLiteral("Regulation active:") + bit_on_off(d.Output, l.regulation_bit) + kCrLf;
    text += QStringLiteral("Is Day:") + bit_on_off(d.Output, 7) + kCrLf;
    text += l.enable_label + bit_on_off(d.Input, l.enable_bit) + kCrLf;
    // The calculated temperature is passed with scale 1, the measured one with 0.1, so their
    // registers do not use the same unit.
    text += QStringLiteral("Temp.calc:") + valore_o_errore(l.calc, QStringLiteral("°C"), 1) + kCrLf;
    text += QStringLiteral("Temp.now:") + valore_o_errore(l.now, QStringLiteral("°C"), 0.1f) + kCrLf;
    if (zenta_m4) {
        // The high byte packs days in its top three bits and hours in the lower five, and bit 0 of
        // the word picks the pump. With pump_word 0x6501 and a weeks byte of 2 the line reads
        // "Running: Pump=2 2W 3D 5H".
        const int days_hours = get_byte(l.pump_word, 1);
        text += ((l.pump_word & 1) != 0 ? QStringLiteral("Running: Pump=2 ") : QStringLiteral("Running: Pump=1 "));
        text += QString::number(get_byte(l.weeks_word, 0)) + QStringLiteral("W ") +
                QString::number((days_hours >> 5) & 7) + QStringLiteral("D ") + QString::number(days_hours & 0x1F) +
                QLatin1Char('H');
    }
    return text;
}

void climate(FamilyView& v, const T_RS485_MB_IO& d, int type, const BusContext& c)
{
    module_function(v, d);
    // Both valve boxes still get a text here, since leaving them out would keep whatever they
    // showed before.
    if (!c.valves_supported) {
        const QString absent = QStringLiteral("Function not present") + kCrLf;
        add(v, QStringLiteral("MB_Vmix1"), absent);
        add(v, QStringLiteral("MB_Vmix2"), absent);
        return;
    }
    // Zones count from 1 and records from 0, so zone z uses record z - 1. Dip switches 0x20 give z
    // = 5: zones 5 and 6, records 4 and 5.
    const int z = climate_first_zone(d.Dip_switch);
    const bool m4 = type == c.codes.zenta_m4;
    const ValveLines first{z,         climate_valve_record(z - 1, z, c), 5, QStringLiteral("In1 enable:"), 0,
                           reg(d, 2), reg(d, 0),                 reg(d, 4), reg(d, 5)};
    // The second record is also checked against the module's first zone z, not z + 1, so one
    // comparison with max_valves decides for both valves.
    const ValveLines second{z + 1,     climate_valve_record(z, z, c), 6, QStringLiteral("In2 enable:"), 1,
                            reg(d, 3), reg(d, 1),             reg(d, 6), reg(d, 7)};
    add(v, QStringLiteral("MB_Vmix1"), valve_text(first, d, m4));
    add(v, QStringLiteral("MB_Vmix2"), valve_text(second, d, m4));
}

struct ValueLine {
    const char* label;
    int reg;
    const char* unit;
    float scale;
};

// Rows are written in the order given, which need not be register order, and the ten input lines
// follow in the same box. Units go through fromUtf8 because of the degree sign; the labels are
// plain ASCII.
void lambda(FamilyView& v, const T_RS485_MB_IO& d, std::initializer_list<ValueLine> lines)
{
    module_function(v, d);
    QString text;
    for (const ValueLine& l : lines)
        text += QLatin1String(l.label) + valore_o_errore(reg(d, l.reg), QString::fromUtf8(l.unit), l.scale) + kCrLf;
    add(v, QStringLiteral("MB_lambda1"), text + input_lines(d));
}

bool listed(int type, const std::vector<int>& codes)
{
    // Codes below 1 mark types the connected version lacks. Without this test an empty slot of
    // type 0 would match such an entry.
    return type >= 1 && std::find(codes.begin(), codes.end(), type) != codes.end();
}

} // namespace

int climate_first_zone(int dip_switch)
{
    // Bits above the low byte are dropped and the lower four switches have no influence: 0x3F
    // gives 3 * 2 + 1 = 7.
    return ((dip_switch & 0xFF) >> 4) * 2 + 1;
}

T_Valvola_miscelatrice climate_valve_record(int n, int zone, const BusContext& c)
{
    // All tests come before the array access. The zero record returned instead is a valid value,
    // so callers can format it without a check of their own.
    if (c.valves == nullptr || zone > c.max_valves || n < 0 || n > kValvoleLast)
        return {};
    return (*c.valves)[static_cast<std::size_t>(n)];
}

QString climate_valve_mode(const T_Valvola_miscelatrice& record)
{
    return get_enum_string(get_byte(record.VM0_PMP_modo, 0), STR_modo_valvola_misc);
}

QString sub_frame_name(SubFrame frame)
{
    switch (frame) {
    case SubFrame::Io:
        return QStringLiteral("MB_Frame_IO");
    case SubFrame::Vmix:
        return QStringLiteral("MB_Frame_Vmix");
    case SubFrame::Lambda:
        return QStringLiteral("MB_Frame_Lambda");
    case SubFrame::Horiba:
        return QStringLiteral("MB_Frame_Horiba");
    case SubFrame::Delta:
        return QStringLiteral("MB_DELTA");
    case SubFrame::Altivar312:
        return QStringLiteral("MB_ALTIVAR312");
    case SubFrame::Altivar212:
        return QStringLiteral("MB_ALTIVAR212");
    case SubFrame::PowerFlex40:
        return QStringLiteral("MB_POWERFLEX40");
    case SubFrame::Agile:
        return QStringLiteral("MB_AGILE");
    case SubFrame::Pm700:
        return QStringLiteral("MB_PM700");
    case SubFrame::None:
        break;
    }
    return {};
}

// Reads the DEV_ values at each call, so the codes have to be fetched again after the connected
// version changes. Ranges are given as first and last code, both included.
BusTypeCodes current_bus_type_codes()
{
    BusTypeCodes c;
    c.delta = {DEV_Delta_VFD002L, DEV_Delta_VFD110E};
    c.agile = {DEV_Bonfiglioli_Agile, DEV_Bonfiglioli_Agile};
    c.atv12 = {DEV_ATV12H018, DEV_ATV12HD22};
    c.atv212 = {DEV_ATV212H075N4, DEV_ATV212HD75N4};
    c.atv61 = {DEV_ATV61H075, DEV_ATV61HC31};
    c.atv320 = {DEV_ATV320U02, DEV_ATV630C50_80};
    c.powerflex40 = {DEV_22B_A2P3x104, DEV_22B_E019x104};
    c.powerflex_25b = {DEV_25B_A2P5N114, DEV_25B_D024N104};
    c.pm700 = {DEV_PM700_Powermeter, DEV_PM700_Powermeter};
    c.io_modules = {DEV_IO_M3, DEV_IO_M1};
    c.climate_modules = {DEV_Zenta_M3, DEV_Zenta_M1, DEV_Zenta_M4};
    c.lambda_first_layout = {DEV_Lambda_M3, DEV_Lambda_M1};
    // Code 5 of the 1.5.2 table is the gas-analyser interface, not a lambda module.
    if (scheda_connessa.Modbus_protocol_ver != kProtocol_1_5_2)
        c.lambda_second_layout = {DEV_Lambda_M4};
    // A missing type becomes -1, which cannot equal a type that passed the climate list, so the
    // running-time line stays off.
    c.zenta_m4 = DEV_Zenta_M4 >= 1 ? DEV_Zenta_M4 : -1;
    return c;
}

BusFamily bus_family(int type, const BusTypeCodes& c)
{
    // The ranges are tried in this order before the lists, and the first hit wins, so overlapping
    // codes would go to the earlier family. powerflex_25b is left out on purpose of the match:
    // those drives end as BusFamily::None and matter to double_click_sub_frame alone.
    const std::pair<TypeRange, BusFamily> ranges[] = {
        {c.delta, BusFamily::Delta},   {c.agile, BusFamily::Agile},   {c.atv12, BusFamily::Atv12},
        {c.atv212, BusFamily::Atv212}, {c.atv61, BusFamily::Atv61},   {c.atv320, BusFamily::Atv320},
        {c.powerflex40, BusFamily::PowerFlex40}, {c.pm700, BusFamily::PowerMeter},
    };
    for (const auto& [range, family] : ranges) {
        if (range.holds(type))
            return family;
    }
    if (listed(type, c.io_modules))
        return BusFamily::IoModule;
    if (listed(type, c.climate_modules))
        return BusFamily::Climate;
    if (listed(type, c.lambda_first_layout))
        return BusFamily::Lambda1;
    if (listed(type, c.lambda_second_layout))
        return BusFamily::Lambda2;
    return BusFamily::None;
}

// Several families can share one sub-frame: three Altivar families use Altivar312 and both lambda
// layouts use Lambda. The family therefore cannot be told from the sub-frame.
SubFrame sub_frame_of(BusFamily family)
{
    switch (family) {
    case BusFamily::Delta:
        return SubFrame::Delta;
    case BusFamily::Agile:
        return SubFrame::Agile;
    case BusFamily::Atv12:
    case BusFamily::Atv61:
    case BusFamily::Atv320:
        return SubFrame::Altivar312;
    case BusFamily::Atv212:
        return SubFrame::Altivar212;
    case BusFamily::PowerFlex40:
        return SubFrame::PowerFlex40;
    case BusFamily::PowerMeter:
        return SubFrame::Pm700;
    case BusFamily::IoModule:
        return SubFrame::Io;
    case BusFamily::Climate:
        return SubFrame::Vmix;
    case BusFamily::Lambda1:
    case BusFamily::Lambda2:
        return SubFrame::Lambda;
    case BusFamily::None:
        break;
    }
    return SubFrame::None;
}

SubFrame double_click_sub_frame(int type, const BusTypeCodes& codes)
{
    const SubFrame frame = sub_frame_of(bus_family(type, codes));
    // The 25B range is consulted when no family claimed the type, so it cannot override a real
    // match.
    if (frame == SubFrame::None && codes.powerflex_25b.holds(type))
        return SubFrame::PowerFlex40;
    return frame;
}

// Box names are compared exactly, including case. A null result means no entry, which differs from
// an entry holding an empty text.
QString FamilyView::text(const QString& box) const
{
    for (const auto& [name, value] : texts) {
        if (name == box)
            return value;
    }
    return {};
}

// Gives an invalid QColor when the family has no such lamp; isValid tells the two cases apart.
QColor FamilyView::lamp(const QString& name) const
{
    for (const auto& [lamp_name, colour] : lamps) {
        if (lamp_name == name)
            return colour;
    }
    return {};
}

// The slot index matters just to the drive families, for their function name, and the valve data
// just to climate modules. A type without a family returns a view with no texts or lamps.
FamilyView family_view(const T_RS485_MB_IO& d, int index, const BusContext& context)
{
    FamilyView v;
    v.family = bus_family(d.Tipo, context.codes);
    switch (v.family) {
    case BusFamily::Delta:
        drive_function(v, index);
        delta(v, d);
        break;
    case BusFamily::Agile:
        drive_function(v, index);
        agile(v, d);
        break;
    case BusFamily::Atv12:
        drive_function(v, index);
        // Frequency, current, fault and state come from registers 4, 5, 6 and 3.
        altivar(v, divided_text(reg(d, 4), 10), divided_text(reg(d, 5), 10), testo_codice(reg(d, 6), fault_inverter_1),
                reg(d, 3));
        break;
    case BusFamily::Atv212:
        drive_function(v, index);
        atv212(v, d);
        break;
    case BusFamily::Atv61:
        drive_function(v, index);
        // This family has frequency, current and state one register lower than Atv12, with the
        // fault still in register 6.
        altivar(v, divided_text(reg(d, 3), 10), divided_text(reg(d, 4), 10), testo_codice(reg(d, 6), fault_inverter_3),
                reg(d, 2));
        break;
    case BusFamily::Atv320:
        drive_function(v, index);
        // Same registers as Atv12, but the fault code is looked up in another list.
        altivar(v, divided_text(reg(d, 4), 10), divided_text(reg(d, 5), 10), testo_codice(reg(d, 6), fault_inverter_4),
                reg(d, 3));
        break;
    case BusFamily::PowerFlex40:
        drive_function(v, index);
        powerflex40(v, d);
        break;
    case BusFamily::PowerMeter:
        power_meter(v, d);
        break;
    case BusFamily::IoModule:
        io_module(v, d);
        break;
    case BusFamily::Climate:
        climate(v, d, d.Tipo, context);
        break;
    case BusFamily::Lambda1:
        // Each row holds label, register, unit and scale. The two lambda layouts place their
        // values differently: O2 is in register 2 here and in register 3 in the second layout.
        lambda(v, d,
               {{"O2:", 2, "%", 0.01f},
                {"Lambda:", 3, "", 0.01f},
                {"IH:", 4, "mA", 1},
                {"Ip:", 5, "mA", 0.01f},
                {"Vgnd:", 6, "V", 0.001f},
                {"In1:", 0, "V", 0.001f},
                {"In2:", 1, "V", 0.001f}});
        break;
    case BusFamily::Lambda2:
        lambda(v, d,
               {{"O2:", 3, "%", 0.01f},
                {"RT1:", 0, "°C", 0.1f},
                {"RT2:", 1, "°C", 0.1f},
                {"TK:", 2, "°C", 1},
                {"In1:", 4, "V", 0.001f},
                {"In2:", 5, "V", 0.001f},
                {"In3:", 6, "V", 0.001f},
                {"In4:", 7, "V", 0.001f}});
        break;
    case BusFamily::None:
        break;
    }
    return v;
}

QString divided_text(qint16 value, double divisor)
{
    // The divisor is a double, so 505 by 10 stays 50.5.
    return double_to_text(value / divisor);
}

QString pattern_2_decimals(double value)
{
    // Rounded half away from zero on the decimal digits, so 0.075 gives .08.
    const QString fixed = QString::number(std::fabs(value), 'f', 12);
    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    // The added zeros make sure that a third digit exists for the rounding test below.
    const QString fraction = fixed.mid(point + 1) + QStringLiteral("000");
    // Works in whole hundredths, so that a carry passes into the integer part: 12.346 gives 1200 +
    // 34 + 1 = 1235, and 0.999 gives 100, written "1." with a point as separator.
    const qint64 cents = fixed.left(point).toLongLong() * 100 + fraction.left(2).toInt() +
                         (fraction.at(2) >= QLatin1Char('5') ? 1 : 0);
    const qint64 whole = cents / 100;
    // Padding to two digits keeps 5 hundredths as "05"; without it 0.05 would read .5. The loop
    // then strips zeros from the right end, so 0.50 becomes .5.
    QString decimals = QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    while (decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);
    const QString text = (whole != 0 ? QString::number(whole) : QString()) + QLocale().decimalPoint() + decimals;
    // The sign is dropped when the value rounds to nothing: -0.004 gives the bare separator, as
    // zero does.
    return value < 0 && cents != 0 ? QLatin1Char('-') + text : text;
}

QString altivar_state_text(qint16 word)
{
    // Keeps bits 0-3, 5 and 6 of the low byte, so states differing in other bits compare equal:
    // 0x0237 becomes 0x27 and reads "rUn (0x27)". The number shown is the masked one.
    const int s = get_byte(word, 0) & 0x6F;
    QString label = QStringLiteral("(0x");
    // The fault bit is tested before the exact states and wins whatever else is set. An unknown
    // state keeps the bare hex label, so this text is never null.
    if ((s & 0x08) != 0)
        label = QStringLiteral("Fault (0x");
    else if (s == 0x40 || s == 0x21 || s == 0x23)
        label = QStringLiteral("nSt (0x");
    else if (s == 0x27)
        label = QStringLiteral("rUn (0x");
    else if (s == 0x07)
        label = QStringLiteral("dCb (0x");
    return label + QString::number(s, 16).toUpper() + QLatin1Char(')');
}

QString altivar212_status_text(qint16 word)
{
    // Clears bits 4 to 8 before comparing, so 0x6410 counts as 0x6400 and reads "rUn (0x6400)".
    // Any of the low four bits means a fault and is tested first.
    const quint16 w = static_cast<quint16>(word) & ~quint16{0x01F0};
    QString label = QStringLiteral("(0x");
    if ((w & 0x000F) != 0)
        label = QStringLiteral("Fault (0x");
    else if (w == 0x6000)
        label = QStringLiteral("Stby (0x");
    else if (w == 0x6400)
        label = QStringLiteral("rUn (0x");
    else if (w == 0xC000)
        label = QStringLiteral("Local (0x");
    return label + QString::number(w, 16).toUpper() + QLatin1Char(')');
}

QString powerflex40_status_text(qint16 word)
{
    const int s = static_cast<quint16>(word);
    QString label;
    // The order matters because the masks overlap: forward needs bits 1 and 3 together and must
    // precede the test of bit 1 alone. 0x0B reads "Run Fwd (0xB)", 0x03 reads "Run Rev (0x3)".
    if ((s & 0x40) != 0)
        label = QStringLiteral("Fault (0x");
    else if ((s & 0x0A) == 0x0A)
        label = QStringLiteral("Run Fwd (0x");
    else if ((s & 0x02) != 0)
        label = QStringLiteral("Run Rev (0x");
    else if ((s & 0x01) != 0)
        label = QStringLiteral("Ready (0x");
    else
        return {};
    return label + hex16(word) + QLatin1Char(')');
}
