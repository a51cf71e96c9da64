// The input/output configuration window's data: every option list against a
// separately listed field map (control, register, name table and its number
// of entries), the generation of a device type, the value an offset box
// writes, and the texts table.

#include "editors/configiofields.h"
#include "editors/configiotexts.h"

#include "core/vocabulary.h"
#include "link/datamap_params.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// control | register | table | entries
const char* const kListedLists = R"rows(
Ingresso_M2_0|6700|STR_cfg_inputs|14
Ingresso_M2_1|6701|STR_cfg_inputs|14
Ingresso_M2_2|6702|STR_cfg_inputs|14
Ingresso_M2_3|6703|STR_cfg_inputs|14
Ingresso_M2_4|6704|STR_cfg_inputs|14
Ingresso_M2_RT_0|6705|STR_cfg_RT|19
Ingresso_M2_RT_1|6706|STR_cfg_RT|19
Ingresso_M2_TC_0|6707|STR_cfg_TC|16
Ingresso_M2_TC_1|6708|STR_TCTYPE|2
Ingresso_M2_TC_2|6710|STR_cfg_TC|16
Ingresso_M2_TC_3|6711|STR_TCTYPE|2
Ingresso_M3_0|6700|STR_cfg_ADC|20
Ingresso_M3_1|6701|STR_cfg_ADC|20
Ingresso_M3_2|6702|STR_cfg_ADC|20
Ingresso_M3_3|6703|STR_cfg_ADC|20
Ingresso_M3_4|6704|STR_cfg_inputs|14
Ingresso_M3_RT_0|6705|STR_cfg_RT|19
Ingresso_M3_RT_1|6706|STR_RTTYPE|2
Ingresso_M3_RT_2|6707|STR_cfg_RT|19
Ingresso_M3_RT_3|6708|STR_RTTYPE|2
Ingresso_M3_RT_4|6709|STR_cfg_RT|19
Ingresso_M3_RT_5|6710|STR_RTTYPE|2
Ingresso_M3_RT_6|6711|STR_cfg_RT|19
Ingresso_M3_RT_7|6712|STR_RTTYPE|2
Ingresso_M3_TC_0|6713|STR_cfg_TC|16
Ingresso_M3_TC_1|6714|STR_TCTYPE|2
Ingresso_M3_TC_2|6716|STR_cfg_TC|16
Ingresso_M3_TC_3|6717|STR_TCTYPE|2
Ingresso_M3_TC_4|6719|STR_cfg_TC|16
Ingresso_M3_TC_5|6720|STR_TCTYPE|2
Uscite_0|6800|STR_FUMI|30
Uscite_1|6801|STR_FUMI|30
Uscite_2|6802|STR_COCLEA|34
Uscite_3|6803|STR_COCLEA|34
Uscite_4|6804|STR_POMPA|8
Uscite_5|6805|STR_GAS|31
Uscite_6|6807|STR_DAC|26
Uscite_7|6808|STR_DAC|26
Uscite_8|6806|STR_GAS|31
)rows";

// Resolves the table name in a listed row to the address held by the vocabulary, so the test
// compares table identity and not contents. An unknown name gives nullptr, which shows up as a
// mismatch against the list's own table.
const TextTable* table_named(const QString& name)
{
    for (const VocabularyTable& t : vocabulary_tables())
        if (t.name == name)
            return t.table;
    return nullptr;
}

// The listed rows and io_lists() are walked side by side by index, so the order of the lists is
// part of what is checked. Row i supplies the control name, register, table and entry count, and
// the same control is then looked up in the bindings to prove that both descriptions agree.
TEST(ConfigIoFields, EveryListAsListedWithItsTableAndRegister)
{
    // The raw string starts and ends with a line break. SkipEmptyParts drops the empty pieces
    // these produce, otherwise rows.size() would be too large and the first row would have no
    // fields.
    const QStringList rows = QString::fromLatin1(kListedLists).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const std::vector<IoList>& lists = io_lists();
    // This must stop the test on a mismatch, because the loop below indexes the lists with the row
    // number and would run past the end of a shorter vector.
    ASSERT_EQ(lists.size(), static_cast<size_t>(rows.size()));
    // The argument decides the guarded flag of the bindings: true gives guarded ones, as checked
    // below, while the offset test passes false and expects unguarded ones.
    const BindingTable bindings = config_io_bindings(true);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QStringList f = rows.at(i).split(QLatin1Char('|'));
        const IoList& l = lists[static_cast<size_t>(i)];
        SCOPED_TRACE(f.at(0).toStdString());
        EXPECT_EQ(l.control(), f.at(0));
        EXPECT_EQ(l.reg, f.at(1).toInt());
        EXPECT_EQ(l.table, table_named(f.at(2)));
        EXPECT_EQ(builtin_rows(f.at(2)).size(), f.at(3).toInt());
        // io_table() finds a table from the array name and position, a second way to the pointer
        // stored in the list. For Uscite_6 it must give the STR_DAC table from "Uscite" and 6.
        EXPECT_EQ(io_table(l.array, l.position), l.table);
        const FieldBinding* b = find_binding(bindings, f.at(0));
        // The pointer is dereferenced from here on, so a control without a binding has to end the
        // test.
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->list);
        EXPECT_EQ(b->reg, l.reg);
        EXPECT_EQ(b->names, l.table);
        EXPECT_TRUE(b->guarded);
    }
    // The outputs take positions 0 to 8, so 9 is the first one past the end and must give nullptr.
    EXPECT_EQ(io_table(QStringLiteral("Uscite"), 9), nullptr);
    EXPECT_EQ(io_table(QStringLiteral("Ingresso_M2_TC"), 4), nullptr) << "the second generation has two TC pairs";
    EXPECT_EQ(io_table(QStringLiteral("Ingresso_M4"), 0), nullptr);
}

// Values are put straight into the global records and read back through each list's value(), which
// shows that a control name leads to the right field and that the source picks the controller
// record or the file record.
TEST(ConfigIoFields, ListsReadTheirOwnRecordFields)
{
    // Gives -1 when no list has that control name. The expected values are all positive, so a
    // misspelled name fails instead of passing by chance.
    const auto value_of = [](const QString& control, DataSource source) {
        for (const IoList& l : io_lists())
            if (l.control() == control)
                return l.value(source);
        return qint16(-1);
    };
    config_Uscite = {};
    file_config_Uscite = {};
    config_Uscite.RP1_Accenditore = 7;
    config_Uscite.DAC1 = 3;
    // The same field holds 7 in the controller record and 9 in the file record, so a list that
    // ignored its source would be caught.
    file_config_Uscite.RP1_Accenditore = 9;
    config_Ingressi_M3.M3_Type_TC3 = 1;
    config_Ingressi_M2.M2_Type_TC2 = 1;
    // Position and register order differ here: Uscite_8 has register 6806, while Uscite_6 and
    // Uscite_7 have 6807 and 6808. Reading the record by position would therefore return the wrong
    // field.
    EXPECT_EQ(value_of(QStringLiteral("Uscite_8"), DataSource::Controller), 7);
    EXPECT_EQ(value_of(QStringLiteral("Uscite_8"), DataSource::File), 9);
    EXPECT_EQ(value_of(QStringLiteral("Uscite_6"), DataSource::Controller), 3);
    EXPECT_EQ(value_of(QStringLiteral("Ingresso_M3_TC_5"), DataSource::Controller), 1);
    EXPECT_EQ(value_of(QStringLiteral("Ingresso_M2_TC_3"), DataSource::Controller), 1);
    // The records are globals that outlive this test, so they are cleared again to keep these
    // values out of later ones.
    config_Uscite = {};
    file_config_Uscite = {};
    config_Ingressi_M3 = {};
    config_Ingressi_M2 = {};
}

TEST(ConfigIoFields, OffsetBoxesAndTheirRegisters)
{
    const BindingTable bindings = config_io_bindings(false);
    const QStringList names{"Tx_TKOffset_0", "Tx_TKOffset_1", "Tx_TKOffset_2", "Tx_RTOffset_0",
                            "Tx_RTOffset_1", "Tx_RTOffset_2", "Tx_RTOffset_3"};
    // The registers form two runs, 6900 to 6902 for the TK boxes and 6920 to 6923 for the RT
    // boxes, so the second run can't be computed by counting on from the first.
    const int registers[] = {6900, 6901, 6902, 6920, 6921, 6922, 6923};
    ASSERT_EQ(io_offsets().size(), 7u);
    for (int i = 0; i < 7; ++i) {
        const FieldBinding* b = find_binding(bindings, names.at(i));
        ASSERT_NE(b, nullptr) << names.at(i).toStdString();
        // Offsets are typed numbers and not choices from a list, and their key family accepts a
        // minus sign because an offset may be negative.
        EXPECT_FALSE(b->list);
        EXPECT_EQ(b->reg, registers[i]);
        EXPECT_EQ(b->form.keys, KeyFamily::Signed);
        EXPECT_FALSE(b->guarded) << "service mode asks nothing";
    }
}

// Just two of the tried device types have a generation. The neighbours 13 and 16 check both edges,
// and -32000 is the value that the parameter windows show as "Not data".
TEST(ConfigIoFields, GenerationOfADeviceType)
{
    EXPECT_EQ(generation_of(14), IoGeneration::Second);
    EXPECT_EQ(generation_of(15), IoGeneration::Third);
    for (int other : {0, 1, 2, 4, 13, 16, -32000})
        EXPECT_EQ(generation_of(other), std::nullopt) << other;
}

TEST(ConfigIoFields, OffsetValueIsTheLeadingNumberAndNothingBeyondSixteenBits)
{
    struct Case {
        const char* text;
        std::optional<qint16> value;
    };
    const Case cases[] = {
        {"-", 0},          {"", 0},          {"abc", 0},       {"12-3", std::nullopt},     {"-7", -7},
        {"2.5", 2},        {"3.5", 4},       {"-32768", -32768}, {"32767", 32767}, {"40000", std::nullopt},
        {"-32769", std::nullopt},
    };
    // The decimal point is passed in explicitly, so the outcome doesn't hang on the default locale
    // of the machine.
    for (const Case& c : cases)
        EXPECT_EQ(offset_value(QLatin1String(c.text), QLatin1Char('.')), c.value) << c.text;
}

// section | target | key | path (U Unicode, C code page) | default text
const char* const kListedTexts = R"rows(
FORM|(window)|form_caption|U|Configurazione ingressi e uscite
FORM|Frame|Frame|U|Configurazione ingressi e uscite
FORM|Label_gener(0)|Impostazione|C|Impostazione:
FORM|Label_gener(1)|Costruttore|C|Caldaia:
FORM|Label_gener(2)|Modello|C|Modello:
FORM|FrameM2|FrameM2|U|Inputs M2
FORM|FrameM3|FrameM3|U|Inputs M3
FORM|Frame_RT_M2|Frame_RT_M2|U|Inputs RT M2
FORM|Frame_RT_M3|Frame_RT_M3|U|Inputs RT M3
FORM|Frame_TC_M2|Frame_TC_M2|U|Inputs TC M2
FORM|Frame_TC_M3|Frame_TC_M3|U|Inputs TC M3
FORM|Frame_uscite|Frame_uscite|U|Out
FORM|Salva_modifiche_RT(0)|SALVA_modifiche|U|Salva le modifiche
FORM|Salva_modifiche_RT(1)|SALVA_modifiche|U|Salva le modifiche
FORM|Salva_modifiche_TC|SALVA_modifiche|U|Salva le modifiche
TABS|TabStrip1 tab 1|Config_IO|C|Config IO
TABS|TabStrip1 tab 2|TK_Offset|C|Offset termocoppie
TABS|TabStrip1 tab 3|RT_Offset|C|Offset NTC10K PT1000
OFFSET_TK|Label_TK_offset(0)|Offset_TK1|C|Offset TK1:
OFFSET_TK|Label_TK_offset(1)|Offset_TK2|C|Offset TK2:
OFFSET_TK|Label_TK_offset(2)|Offset_TK3|C|Offset TK3:
OFFSET_RT|Label_RT_offset(0)|Offset_RT1|C|Offset RT1:
OFFSET_RT|Label_RT_offset(1)|Offset_RT2|C|Offset RT2:
OFFSET_RT|Label_RT_offset(2)|Offset_RT3|C|Offset RT3:
OFFSET_RT|Label_RT_offset(3)|Offset_RT4|C|Offset RT4:
)rows";

// Compares the texts table entry by entry, so a moved entry fails as well as a changed one. Keys
// may repeat, as SALVA_modifiche does for three buttons, but each of these has its own target.
TEST(ConfigIoTexts, EveryEntryAsListedInReadingOrder)
{
    const QStringList rows = QString::fromUtf8(kListedTexts).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const std::span<const WindowText> table = config_io_texts();
    ASSERT_EQ(table.size(), static_cast<size_t>(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QStringList f = rows.at(i).split(QLatin1Char('|'));
        const WindowText& got = table[static_cast<size_t>(i)];
        SCOPED_TRACE(f.at(1).toStdString());
        EXPECT_EQ(QLatin1String(got.section), f.at(0));
        EXPECT_EQ(target_text(got.target), f.at(1));
        EXPECT_EQ(QLatin1String(got.key), f.at(2));
        // Any path other than Unicode is turned into "C" here, which fits the two marks used in
        // the listed rows.
        EXPECT_EQ(got.path == TextPath::Unicode ? QStringLiteral("U") : QStringLiteral("C"), f.at(3));
        EXPECT_EQ(QString::fromUtf8(got.default_text), f.at(4));
    }
    const WindowTextSet set = config_io_text_set();
    // The prefix is the first part of the language file's name: the window test writes "in_out."
    // followed by the language code.
    EXPECT_EQ(QLatin1String(set.prefix), QLatin1String("in_out"));
    EXPECT_FALSE(set.maker_model_file);
}

} // namespace
