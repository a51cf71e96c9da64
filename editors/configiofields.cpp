/*
 * Holds the window's fields as tables built on first use and kept for the rest of the run.
 * io_lists joins three sources: its own rows of registers and record members, io_table for the
 * names an option list offers, and io_arrays for the generation and frame. config_io_bindings then
 * turns the lists and io_offsets into bindings, so drawing and writing a field start from the same
 * row. An array name has to be spelt alike in all the tables, since they are matched as text.
 * offset_value turns an offset box's text into the number to write.
 */
#include "editors/configiofields.h"

#include "core/vocabulary.h"
#include "datawindow/entryvalue.h"
#include "link/datamap_params.h"

#include <algorithm>

namespace {

// Which table fills which members of an array.
struct TableRange {
    const char* array;
    std::vector<int> positions;
    const TextTable* table;
};

// In the arrays that pair a probe with its type, even positions choose the function and odd ones
// the type: Ingresso_M3_RT takes STR_cfg_RT on 0 and STR_RTTYPE on 1. Ingresso_M2_RT has no types,
// so both its positions use STR_cfg_RT. A position listed twice would get the first table.
const std::vector<TableRange>& table_ranges()
{
    static const std::vector<TableRange> ranges = {
        {"Ingresso_M2", {0, 1, 2, 3, 4}, &STR_cfg_inputs},
        {"Ingresso_M3", {0, 1, 2, 3}, &STR_cfg_ADC},
        {"Ingresso_M3", {4}, &STR_cfg_inputs},
        {"Ingresso_M2_RT", {0, 1}, &STR_cfg_RT},
        {"Ingresso_M3_RT", {0, 2, 4, 6}, &STR_cfg_RT},
        {"Ingresso_M3_RT", {1, 3, 5, 7}, &STR_RTTYPE},
        {"Ingresso_M2_TC", {0, 2}, &STR_cfg_TC},
        {"Ingresso_M2_TC", {1, 3}, &STR_TCTYPE},
        {"Ingresso_M3_TC", {0, 2, 4}, &STR_cfg_TC},
        {"Ingresso_M3_TC", {1, 3, 5}, &STR_TCTYPE},
        {"Uscite", {0, 1}, &STR_FUMI},
        {"Uscite", {2, 3}, &STR_COCLEA},
        {"Uscite", {4}, &STR_POMPA},
        {"Uscite", {5, 8}, &STR_GAS},
        {"Uscite", {6, 7}, &STR_DAC},
    };
    return ranges;
}

// One row of the field map: array, position, caption, register, record field.
struct Row {
    const char* array;
    int position;
    const char* label;
    int reg;
    // Held by reference, so a row stands for the record member itself; a plain qint16 would hold
    // the number it had when io_lists first ran.
    const qint16& controller;
    const qint16& file;
};

} // namespace

// Config_IO looks frames up by these names when it places them, so a renamed or removed entry must
// be followed in redraw_form. Both keeps a frame out of the switch between generations.
const std::vector<IoArray>& io_arrays()
{
    static const std::vector<IoArray> arrays = {
        {"Ingresso_M2", "FrameM2", IoGeneration::Second},
        {"Ingresso_M2_RT", "Frame_RT_M2", IoGeneration::Second},
        {"Ingresso_M2_TC", "Frame_TC_M2", IoGeneration::Second},
        {"Ingresso_M3", "FrameM3", IoGeneration::Third},
        {"Ingresso_M3_RT", "Frame_RT_M3", IoGeneration::Third},
        {"Ingresso_M3_TC", "Frame_TC_M3", IoGeneration::Third},
        {"Uscite", "Frame_uscite", IoGeneration::Both},
    };
    return arrays;
}

const TextTable* io_table(const QString& array, int position)
{
    // Array and position must both match, as one array can be split over several ranges.
    // Ingresso_M3 with 4 fails the range 0 to 3 and gets STR_cfg_inputs from the next; Ingresso_M2
    // with 5 matches nothing.
    for (const TableRange& r : table_ranges())
        if (array == QLatin1String(r.array) && std::find(r.positions.begin(), r.positions.end(), position) !=
                                                       r.positions.end())
            return r.table;
    return nullptr;
}

QString IoList::control() const
{
    // Widgets, bindings and drawing all take a list's name from here, so they cannot drift apart.
    return array_name(array, position);
}

// The two generations use the same registers for different things: 6707 is TC1 for the second and
// RT2 for the third. A list is therefore meaningful only for a device of its own generation, and a
// register number alone does not identify a list.
const std::vector<IoList>& io_lists()
{
    static const std::vector<IoList> lists = [] {
        const T_config_Ingressi_M2& c2 = config_Ingressi_M2;
        const T_config_Ingressi_M2& f2 = file_config_Ingressi_M2;
        const T_config_Ingressi_M3& c3 = config_Ingressi_M3;
        const T_config_Ingressi_M3& f3 = file_config_Ingressi_M3;
        const T_config_Uscite& cu = config_Uscite;
        const T_config_Uscite& fu = file_config_Uscite;
        // The thermocouple offsets inside the input records (6709 and 6712,
        // 6715, 6718 and 6721) are neither shown nor written here.
        const Row rows[] = {
            {"Ingresso_M2", 0, "Input1:", 6700, c2.M2_Input1, f2.M2_Input1},
            {"Ingresso_M2", 1, "Input2:", 6701, c2.M2_Input2, f2.M2_Input2},
            {"Ingresso_M2", 2, "Input3:", 6702, c2.M2_Input_AD5, f2.M2_Input_AD5},
            {"Ingresso_M2", 3, "Input4:", 6703, c2.M2_Input_AD6, f2.M2_Input_AD6},
            {"Ingresso_M2", 4, "Input5:", 6704, c2.M2_Input_AD7, f2.M2_Input_AD7},
            {"Ingresso_M2_RT", 0, "RT1 NTC10K:", 6705, c2.M2_RT1_AD2, f2.M2_RT1_AD2},
            {"Ingresso_M2_RT", 1, "RT2 NTC10K:", 6706, c2.M2_RT2_AD4, f2.M2_RT2_AD4},
            {"Ingresso_M2_TC", 0, "TC1:", 6707, c2.M2_TC1_AD1, f2.M2_TC1_AD1},
            {"Ingresso_M2_TC", 1, "Tipo TC1:", 6708, c2.M2_Type_TC1, f2.M2_Type_TC1},
            {"Ingresso_M2_TC", 2, "TC2:", 6710, c2.M2_TC2_AD3, f2.M2_TC2_AD3},
            {"Ingresso_M2_TC", 3, "Tipo TC2:", 6711, c2.M2_Type_TC2, f2.M2_Type_TC2},
            {"Ingresso_M3", 0, "Input1/AD1:", 6700, c3.M3_Analog1, f3.M3_Analog1},
            {"Ingresso_M3", 1, "Input2/AD2:", 6701, c3.M3_Analog2, f3.M3_Analog2},
            {"Ingresso_M3", 2, "Input3/AD3:", 6702, c3.M3_Analog3, f3.M3_Analog3},
            {"Ingresso_M3", 3, "Input4/AD4:", 6703, c3.M3_Analog4, f3.M3_Analog4},
            {"Ingresso_M3", 4, "Input5:", 6704, c3.M3_Input5, f3.M3_Input5},
            {"Ingresso_M3_RT", 0, "RT1:", 6705, c3.M3_RT1_AD2, f3.M3_RT1_AD2},
            {"Ingresso_M3_RT", 1, "Type RT1:", 6706, c3.M3_Type_RT1, f3.M3_Type_RT1},
            {"Ingresso_M3_RT", 2, "RT2:", 6707, c3.M3_RT2_AD4, f3.M3_RT2_AD4},
            {"Ingresso_M3_RT", 3, "Type RT2:", 6708, c3.M3_Type_RT2, f3.M3_Type_RT2},
            {"Ingresso_M3_RT", 4, "RT3:", 6709, c3.M3_RT3_AD5, f3.M3_RT3_AD5},
            {"Ingresso_M3_RT", 5, "Type RT3:", 6710, c3.M3_Type_RT3, f3.M3_Type_RT3},
            {"Ingresso_M3_RT", 6, "RT4:", 6711, c3.M3_RT4_AD6, f3.M3_RT4_AD6},
            {"Ingresso_M3_RT", 7, "Type RT4:", 6712, c3.M3_Type_RT4, f3.M3_Type_RT4},
            {"Ingresso_M3_TC", 0, "TC1:", 6713, c3.M3_TC1_AD1, f3.M3_TC1_AD1},
            {"Ingresso_M3_TC", 1, "Type TC1:", 6714, c3.M3_Type_TC1, f3.M3_Type_TC1},
            {"Ingresso_M3_TC", 2, "TC2:", 6716, c3.M3_TC2_AD3, f3.M3_TC2_AD3},
            {"Ingresso_M3_TC", 3, "Type TC2:", 6717, c3.M3_Type_TC2, f3.M3_Type_TC2},
            {"Ingresso_M3_TC", 4, "TC3:", 6719, c3.M3_TC3_AD7, f3.M3_TC3_AD7},
            {"Ingresso_M3_TC", 5, "Type TC3:", 6720, c3.M3_Type_TC3, f3.M3_Type_TC3},
            // RP1 sits on position 8 of the array and on register 6806.
            {"Uscite", 0, "TV1", 6800, cu.TV1_Ventola, fu.TV1_Ventola},
            {"Uscite", 1, "TV2", 6801, cu.TV2_aspirazione, fu.TV2_aspirazione},
            {"Uscite", 2, "TR1", 6802, cu.TR1_Coclea1, fu.TR1_Coclea1},
            {"Uscite", 3, "TR2", 6803, cu.TR2_Coclea2, fu.TR2_Coclea2},
            {"Uscite", 4, "RN1", 6804, cu.RN1_Pompa, fu.RN1_Pompa},
            {"Uscite", 5, "RP2", 6805, cu.RP2_Gas, fu.RP2_Gas},
            {"Uscite", 6, "DAC1", 6807, cu.DAC1, fu.DAC1},
            {"Uscite", 7, "DAC2", 6808, cu.DAC2, fu.DAC2},
            {"Uscite", 8, "RP1", 6806, cu.RP1_Accenditore, fu.RP1_Accenditore},
        };
        std::vector<IoList> out;
        for (const Row& r : rows) {
            IoList l;
            l.array = QLatin1String(r.array);
            l.position = r.position;
            l.label = QLatin1String(r.label);
            l.reg = r.reg;
            l.table = io_table(l.array, r.position);
            // An array absent from io_arrays would keep the defaults, Both and an empty frame
            // name, and draw_extra would then treat its lists as common to both generations.
            for (const IoArray& a : io_arrays())
                if (l.array == QLatin1String(a.name)) {
                    l.generation = a.generation;
                    l.frame = QLatin1String(a.frame);
                }
            l.value = field_value(r.controller, r.file);
            out.push_back(std::move(l));
        }
        return out;
    }();
    return lists;
}

const std::vector<IoOffset>& io_offsets()
{
    static const std::vector<IoOffset> offsets = [] {
        const auto box = [](const char* array, int i, int page, int reg, const qint16& c, const qint16& f) {
            return IoOffset{array_name(QLatin1String(array), i), page, reg, field_value(c, f)};
        };
        const T_config_TK_offset& ct = config_TK_offset;
        const T_config_TK_offset& ft = file_config_TK_offset;
        const T_config_RT_offset& cr = config_RT_offset;
        const T_config_RT_offset& fr = file_config_RT_offset;
        // The order within a page is the order of its rows: build_pages counts them per page, so
        // Tx_TKOffset_2 becomes row 2 at 300 + 2 * 420 = 1140 twips.
        return std::vector<IoOffset>{
            box("Tx_TKOffset", 0, 1, 6900, ct.Offset_TC1, ft.Offset_TC1),
            box("Tx_TKOffset", 1, 1, 6901, ct.Offset_TC2, ft.Offset_TC2),
            box("Tx_TKOffset", 2, 1, 6902, ct.Offset_TC3, ft.Offset_TC3),
            box("Tx_RTOffset", 0, 2, 6920, cr.Offset_RT1, fr.Offset_RT1),
            box("Tx_RTOffset", 1, 2, 6921, cr.Offset_RT2, fr.Offset_RT2),
            box("Tx_RTOffset", 2, 2, 6922, cr.Offset_RT3, fr.Offset_RT3),
            box("Tx_RTOffset", 3, 2, 6923, cr.Offset_RT4, fr.Offset_RT4),
        };
    }();
    return offsets;
}

BindingTable config_io_bindings(bool ask_password)
{
    BindingTable table;
    for (const IoList& l : io_lists()) {
        FieldBinding b;
        b.control = l.control();
        b.list = true;
        // Both register fields get the same number, so the target does not depend on which of them
        // a write uses.
        b.reg = b.reg_no_pid = l.reg;
        b.names = l.table;
        b.guarded = ask_password;
        table.push_back(std::move(b));
    }
    for (const IoOffset& o : io_offsets()) {
        FieldBinding b;
        b.control = o.control;
        b.reg = b.reg_no_pid = o.reg;
        b.form.keys = KeyFamily::Signed;
        b.guarded = ask_password;
        b.value = o.value;
        table.push_back(std::move(b));
    }
    return table;
}

// Type 14 gives Second, 15 gives Third, and 0 or another number gives an empty result. Both never
// comes out: it marks frames, not devices.
std::optional<IoGeneration> generation_of(int device_type)
{
    switch (device_type) {
    case kSecondGenerationType:
        return IoGeneration::Second;
    case kThirdGenerationType:
        return IoGeneration::Third;
    default:
        return std::nullopt;
    }
}

std::optional<qint16> offset_value(const QString& text, QChar separator)
{
    // An empty box or one with only letters means 0, so clearing a box and writing it resets the
    // offset. The test has to come first: it separates a missing number from one that entry_value
    // refuses, which gives no value at all.
    if (!leading_number(text, separator))
        return qint16(0);
    return entry_value(text, WriteRule::Unchanged, separator);
}
