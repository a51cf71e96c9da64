/*
 * Translates between the raw answers and registers of three Zenta module models and what a window
 * shows or writes. zenta_model turns a board type into a model, zenta_reads lists the blocks to
 * poll, and the decode functions copy an answer into register arrays from which the views, texts
 * and curve input are made. In the other direction, zenta_tags gives controls their register or
 * coil numbers, while zenta_mode_value and zenta_valve_value build the value to write. The layouts
 * must agree both ways, above all on M4, which packs two values into some registers. Nothing here
 * keeps state between calls.
 */
#include "devices/zentadecoders.h"

#include "core/conversions.h"
#include "datawindow/entryvalue.h"

namespace {

// The literal is split because a hex escape takes in every hex digit after it: written together,
// the C would become part of \xB0.
const QString kDegrees = QString::fromUtf8("\xC2\xB0" "C");

// Matches the 8 or 32 bits that zenta_reads asks for. None would also give 4, so zenta_bits turns
// that model away first.
int bit_bytes(ZentaModel model)
{
    return model == ZentaModel::M1 ? 1 : 4;
}

bool decode_registers(const ModuleAnswer& answer, int count, qint16* regs)
{
    // A register takes two bytes, so 25 registers need 50. On a short answer, or for None with its
    // count of 0, regs stays untouched; after success, entries beyond count still hold what they
    // held before.
    if (count == 0 || !answer_covers(answer, 2 * count))
        return false;
    for (int k = 0; k < count; ++k)
        regs[k] = answer_register(answer, k);
    return true;
}

// The unit of holding register 2 + k of a circuit (k 0 to 7: THM to TV1).
QString valve_unit(ZentaModel model, int k)
{
    // k counts from THM, so KP1 (k 2) is register 4 in the first circuit and 13 in the second.
    switch (k) {
    case 2: // KP1
        return {};
    case 6: // TV0
    case 7: // TV1
        return model == ZentaModel::M4 ? QString() : QStringLiteral("t");
    default:
        return kDegrees;
    }
}

// Boxes 0 to 8 of the circuit whose registers start at first (2 or 11);
// the mode register is first - 1.
void circuit_view(const ZentaHolding& regs, ZentaModel model, int first, std::array<ZentaShown, kZentaValveBoxes>& boxes,
                  qint16& valve_mode, qint16& pump_mode)
{
    // Only seven boxes are alike on all models. The eighth register, 9 or 18, is handled below
    // because M4 keeps two values in it.
    for (int k = 0; k < 7; ++k)
        boxes[static_cast<size_t>(k)] = {regs[static_cast<size_t>(first + k)], valve_unit(model, k)};
    const qint16 mode = regs[static_cast<size_t>(first - 1)];
    const qint16 tv1 = regs[static_cast<size_t>(first + 7)];
    if (model == ZentaModel::M4) {
        // Byte 0 is the valve and byte 1 the pump; zenta_mode_value has to pack them the same way.
        valve_mode = static_cast<qint16>(get_byte(mode, 0));
        pump_mode = static_cast<qint16>(get_byte(mode, 1));
        boxes[7] = {static_cast<qint16>(get_byte(tv1, 0)), QString()};
        boxes[8] = {static_cast<qint16>(get_byte(tv1, 1)), QStringLiteral("h")};
        return;
    }
    valve_mode = mode;
    // These models have no pump mode and no ninth box; kNoData marks both as having nothing to
    // show.
    pump_mode = kNoData;
    boxes[7] = {tv1, valve_unit(model, 7)};
    boxes[8] = {kNoData, QString()};
}

std::optional<int> byte_entry(const QString& text)
{
    const std::optional<qint16> v = zenta_entry(text);
    // Refused rather than cut down: a cast to a byte would turn 300 into 44.
    if (!v || *v < 0 || *v > 255)
        return std::nullopt;
    return *v;
}

} // namespace

ZentaModel zenta_model(int tipo_scheda)
{
    switch (tipo_scheda) {
    case 2:
        return ZentaModel::M1;
    case 8:
        return ZentaModel::M3;
    case 11:
        return ZentaModel::M4;
    // For None there are no reads, the register counts are 0 and the functions with an optional
    // result return nothing.
    default:
        return ZentaModel::None;
    }
}

std::vector<ModuleRead> zenta_reads(ZentaModel model, bool holding)
{
    // Each read is function code, start address and count. The counts for code 4 must equal
    // zenta_input_count, or zenta_decode_input finds the answer too short.
    std::vector<ModuleRead> reads;
    switch (model) {
    case ZentaModel::M1:
        reads = {{1, 0, 8}, {2, 0, 8}, {4, 0, 14}};
        break;
    case ZentaModel::M3:
        reads = {{1, 0, 32}, {2, 0, 32}, {4, 0, 16}};
        break;
    case ZentaModel::M4:
        reads = {{1, 0, 32}, {2, 0, 32}, {4, 0, 22}, {kZentaRunTime1, 0, 2}, {kZentaRunTime2, 0, 2}};
        break;
    case ZentaModel::None:
        return {};
    }
    if (holding)
        reads.push_back({3, 0, zenta_holding_count(model)});
    return reads;
}

std::optional<quint32> zenta_bits(const ModuleAnswer& answer, ZentaModel model)
{
    if (model == ZentaModel::None || !answer_covers(answer, bit_bytes(model)))
        return std::nullopt;
    return answer_bits(answer, bit_bytes(model));
}

std::optional<ZentaOutputLamps> zenta_output_lamps(int dip_switch)
{
    switch (dip_switch) {
    case 0:
        return ZentaOutputLamps{true, true, false, false, false};
    case 1:
        return ZentaOutputLamps{true, false, true, false, false};
    case 2:
        return ZentaOutputLamps{false, false, true, true, false};
    case 3:
        return ZentaOutputLamps{false, false, false, false, true};
    // An unknown switch setting gives no value, which a caller can tell apart from lamps that are
    // all off.
    default:
        return std::nullopt;
    }
}

int zenta_holding_count(ZentaModel model)
{
    switch (model) {
    case ZentaModel::M1:
    case ZentaModel::M3:
        return 25;
    case ZentaModel::M4:
        // The last register is 18, the second circuit's TV1. The other models go on to 24, which
        // covers the targets at 19 and 20 and the dac tags 23 and 24.
        return 19;
    case ZentaModel::None:
        break;
    }
    return 0;
}

int zenta_input_count(ZentaModel model)
{
    switch (model) {
    case ZentaModel::M1:
        return 14;
    case ZentaModel::M3:
        return 16;
    case ZentaModel::M4:
        return 22;
    case ZentaModel::None:
        break;
    }
    return 0;
}

bool zenta_decode_holding(const ModuleAnswer& answer, ZentaModel model, ZentaHolding& regs)
{
    return decode_registers(answer, zenta_holding_count(model), regs.data());
}

bool zenta_decode_input(const ModuleAnswer& answer, ZentaModel model, ZentaInput& regs)
{
    return decode_registers(answer, zenta_input_count(model), regs.data());
}

ZentaHoldingView zenta_holding_view(const ZentaHolding& regs, ZentaModel model)
{
    ZentaHoldingView view;
    view.outside = {regs[0], kDegrees};
    circuit_view(regs, model, 2, view.misc, view.modes[0], view.modes[1]);
    circuit_view(regs, model, 11, view.misc2, view.modes[2], view.modes[3]);
    // M4 reads only registers 0 to 18, so 19 and 20 hold nothing of the module and the targets
    // stay unset.
    if (model != ZentaModel::M4)
        view.targets = std::array<ZentaShown, 2>{ZentaShown{regs[19], kDegrees}, ZentaShown{regs[20], kDegrees}};
    return view;
}

std::vector<ZentaInputBox> zenta_input_boxes(ZentaModel model)
{
    static const char* const kDeg = "\xC2\xB0" "C";
    std::vector<ZentaInputBox> boxes;
    if (model == ZentaModel::None)
        return boxes;
    // Adds one box per consecutive register: box i of the array shows register first + i.
    const auto run = [&boxes](const char* array, int count, int first, ZentaForm form, float scale = 1,
                              const char* unit = "") {
        for (int i = 0; i < count; ++i)
            boxes.push_back({array, i, first + i, form, scale, unit});
    };
    run("RT_Hex", 2, 0, ZentaForm::Hex);
    run("IN_Hex", 5, 2, ZentaForm::Hex);
    // M1 ends at register 13 (12 + 2 probes), in line with its 14 input registers. The other
    // models have TK_Hex at 7, which moves what follows up by one.
    if (model == ZentaModel::M1) {
        run("ADC_mV", 5, 7, ZentaForm::Thousandths);
        run("RT_Temp", 2, 12, ZentaForm::Probe, 0.1f, kDeg);
        return boxes;
    }
    run("TK_Hex", 1, 7, ZentaForm::Hex);
    run("ADC_mV", 5, 8, ZentaForm::Thousandths);
    run("RT_Temp", 2, 13, ZentaForm::Probe, 0.1f, kDeg);
    run("TK_Temp", 1, 15, ZentaForm::Probe, 1, kDeg);
    // Registers 18 and 19 are read on M4 but get no box.
    if (model == ZentaModel::M4) {
        run("Target_temp", 2, 16, ZentaForm::Value, 1, kDeg);
        run("DAC_out", 2, 20, ZentaForm::Value, 1, "mV");
    }
    return boxes;
}

ValueField zenta_input_text(const ZentaInputBox& box, qint16 value)
{
    const QString unit = QString::fromUtf8(box.unit);
    switch (box.form) {
    case ZentaForm::Hex:
        return {hex_pad(0, value), FieldBackground::Normal};
    case ZentaForm::Thousandths:
        // Dividing by a double keeps the fraction: 2500 becomes 2.5.
        return {double_to_text(value / 1000.0), FieldBackground::Normal};
    case ZentaForm::Probe:
        return {valore_o_errore(value, unit, box.scale), FieldBackground::Normal};
    case ZentaForm::Value:
        break;
    }
    return value_field(value, unit, box.scale);
}

std::optional<QString> zenta_run_time_text(const ModuleAnswer& answer)
{
    if (!answer_covers(answer, 4))
        return std::nullopt;
    // One byte holds hours in its low five bits and days in its top three: 77 is 13 hours and 2
    // days. The next gives tens of minutes in its top three bits, so 96 is 3, shown as 30. With 5
    // in answer[6] the text reads 5W 2D 13H 30M.
    const int hours = answer[3] & 31;
    const int days = (answer[3] >> 5) & 7;
    const int tens = (answer[4] >> 5) & 7;
    const int weeks = answer[6];
    return QStringLiteral("Total Run time pump:\r\n%1W %2D %3H %4M \r\n").arg(weeks).arg(days).arg(hours).arg(tens * 10);
}

std::optional<ZentaTags> zenta_tags(ZentaModel model)
{
    if (model == ZentaModel::None)
        return std::nullopt;
    ZentaTags tags;
    tags.outside = 0;
    // Order as in the view's modes: valve and pump of the first circuit, then of the second.
    tags.modes = {1, std::nullopt, 10, std::nullopt};
    for (int k = 0; k < 8; ++k) {
        tags.misc[static_cast<size_t>(k)] = 2 + k;
        tags.misc2[static_cast<size_t>(k)] = 11 + k;
    }
    if (model == ZentaModel::M4) {
        // On M4 the pump mode shares the valve's register and box 8 shares box 7's, so two
        // controls carry the same tag. A write from either must supply both bytes.
        tags.modes[1] = 1;
        tags.modes[3] = 10;
        tags.misc[8] = 9;
        tags.misc2[8] = 18;
        tags.pump_lists = true;
        tags.coil_buttons = {8, 9, 10, 11};
    } else {
        tags.coil_buttons = {0, 1, 2, 3};
        tags.dac = {23, 24};
    }
    return tags;
}

std::optional<qint16> zenta_mode_value(ZentaModel model, int valve_position, int pump_position)
{
    const auto in_byte = [](int p) { return p >= 0 && p <= 255; };
    switch (model) {
    case ZentaModel::M4:
        // The write replaces the whole register, so one position out of range, such as -1, stops
        // it altogether.
        if (!in_byte(valve_position) || !in_byte(pump_position))
            return std::nullopt;
        return bytes_to_int(static_cast<quint8>(pump_position), static_cast<quint8>(valve_position));
    case ZentaModel::M1:
    case ZentaModel::M3:
        if (!in_byte(valve_position))
            return std::nullopt;
        return static_cast<qint16>(valve_position);
    case ZentaModel::None:
        break;
    }
    return std::nullopt;
}

std::optional<qint16> zenta_entry(const QString& text)
{
    // Single parsing rule for typed values; byte_entry and zenta_valve_value both go through it.
    return entry_value(text, WriteRule::Unchanged);
}

std::optional<qint16> zenta_valve_value(ZentaModel model, int box, const QString& text, const QString& tv1_text,
                                        const QString& tp_text)
{
    if (model == ZentaModel::None || box < 0 || box > 8)
        return std::nullopt;
    if (box < 7 || (box == 7 && model != ZentaModel::M4))
        return zenta_entry(text);
    if (model != ZentaModel::M4)
        return std::nullopt; // box 8 has no register here
    // Boxes 7 and 8 on M4 are two bytes of one register. Whichever was edited, both are taken from
    // their own texts and text is ignored; if either is invalid nothing is returned.
    const std::optional<int> tv1 = byte_entry(tv1_text);
    const std::optional<int> tp = byte_entry(tp_text);
    if (!tv1 || !tp)
        return std::nullopt;
    return bytes_to_int(static_cast<quint8>(*tp), static_cast<quint8>(*tv1));
}

HeatingCurveInput zenta_curve_input(const ZentaHolding& regs, int circuit)
{
    // Any circuit other than 0 means the second one. The five values follow each other from THM,
    // so the slope is register 4 or 13, the one valve_unit leaves without a unit.
    const size_t thm = circuit == 0 ? 2 : 11;
    HeatingCurveInput in;
    in.lower_limit = regs[thm];
    in.upper_limit = regs[thm + 1];
    in.slope = regs[thm + 2];
    in.day_correction = regs[thm + 3];
    in.night_correction = regs[thm + 4];
    return in;
}
