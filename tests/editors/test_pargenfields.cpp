// The general-parameters field table against the designed tables, typed here
// a second time: register with and without PID loops, key family and write
// rule with and without steam, display scale and unit, option names and
// permission group, for {PID, no PID} x {steam, no steam}.

#include "editors/pargenfields.h"

#include "core/vocabulary.h"
#include "link/datamap_params.h"
#include "link/permissions.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// L has no key family of its own. The table test checks such a row through the binding's list flag
// and leaves its form alone, so the conversion helpers below are not called for it there.
enum Keys { W, S, D, L }; // whole, signed, decimal, list
// T10 stands for Times10, M1 for MinusOne, and U for Unchanged. IDX marks the list rows, where the
// index is written, and occurs only beside L.
enum Write { U, T10, M1, IDX };
// Appears only in the no-PID register column, for fields that have a register just when the
// controller runs PID loops.
constexpr int none = kNoRegister;

// One row of the designed table. Rows are filled by position and PLAIN supplies eight members at
// once, so the order of keys through steam_unit must stay in step with that macro.
struct Expected {
    const char* control;
    int reg_pid;
    int reg_no_pid;
    Keys keys;
    Write write;
    // Used in place of keys when the steam flag is set; the same goes for steam_write, steam_scale
    // and steam_unit. The registers and the group do not depend on steam.
    Keys steam_keys;
    Write steam_write;
    float scale;
    const char* unit;
    float steam_scale;
    const char* steam_unit;
    // Doubles as the index into abilita_pargen, so the negative value has to be sorted out before
    // it is converted to an unsigned index.
    int group; // -1 none
    int page;
};

constexpr int NG = -1;
// Short names for the permission groups, to keep the rows narrow. PID here is a group value; the
// lower-case pid in the tests is the capability flag.
constexpr int GEN = kPargenGeneral, GRI = kPargenGriglia, CEN = kPargenCeneri, VAR = kPargenVarie,
              LAM = kPargenLambda, PRE = kPargenPressione, SOL = kPargenSolare, SIL = kPargenSilos,
              SS = kPargenStartStop, PID = kPargenPID, TMP = kPargenTemperature;

// The degree sign as its two UTF-8 bytes. The literal is split before the C because a hex escape
// takes as many hex digits as follow, so "\xB0C" would be read as one oversized character.
#define DEG "\xC2\xB0" "C"
// Fields whose form does not follow steam repeat the plain form.
#define PLAIN(k, w, sc, u) k, w, k, w, sc, u, sc, u

// PLAIN(W, U, 1, DEG) expands to W, U, W, U, 1, DEG, 1, DEG, while Temp_SET_5 spells both forms
// out: whole degrees without steam, tenths of a bar with it. Registers move where PID-only fields
// sit in front: four of them take 1010 to 1013, so LB_CM1_CLOCK_mantenimento is 1014 with PID and
// 1010 without, and the six PID_O2 fields push LB_PR80_Tipo_Sensore from 915 to 921.
const Expected kExpected[] = {
    {"TRicetta_inuso", 600, 600, PLAIN(W, M1, 1, ""), NG, 0},
    {"Tpompa1", 601, 601, PLAIN(W, U, 1, DEG), NG, 0},
    {"Tcaldaia", 602, 602, PLAIN(W, U, 1, DEG), NG, 0},
    {"Tpompa_ricircolo", 605, 605, PLAIN(W, U, 1, DEG), NG, 0},
    {"Press_caldaia", 604, 604, PLAIN(D, T10, 0.1f, " bar"), NG, 0},
    {"Preset_A1_S00_0", 607, 607, D, U, D, T10, 1, DEG, 0.1f, " bar", NG, 0},
    {"Preset_A1_S00_1", 608, 608, D, U, D, T10, 1, DEG, 0.1f, " bar", NG, 0},
    {"Preset_A1_S00_2", 609, 609, D, U, D, T10, 1, DEG, 0.1f, " bar", NG, 0},
    {"Preset_A1_S00_3", 610, 610, D, U, D, T10, 1, DEG, 0.1f, " bar", NG, 0},
    {"Temp_SET_0", 700, 700, PLAIN(W, U, 1, DEG), TMP, 0},
    {"Temp_SET_1", 701, 701, PLAIN(W, U, 1, DEG), TMP, 0},
    {"Temp_SET_2", 702, 702, PLAIN(W, U, 1, DEG), TMP, 0},
    {"Temp_SET_3", 703, 703, PLAIN(W, U, 1, DEG), TMP, 0},
    {"FF1_TEST_Fiamma", 709, 709, PLAIN(L, IDX, 1, ""), TMP, 0},
    {"Temp_SET_9", 710, 710, PLAIN(W, U, 1, DEG), TMP, 0},
    {"Temp_SET_10", 711, 711, PLAIN(W, U, 1, DEG), TMP, 0},
    {"Temp_SET_11", 713, 713, PLAIN(W, U, 1, DEG), NG, 0},
    {"Temp_SET_4", 704, 704, PLAIN(W, U, 1, DEG), TMP, 0},
    {"Temp_SET_5", 705, 705, W, U, D, T10, 1, DEG, 0.1f, " bar", TMP, 0},
    {"Temp_SET_6", 706, 706, PLAIN(W, U, 1, DEG), TMP, 0},
    {"Temp_SET_7", 707, 707, PLAIN(W, U, 1, DEG), TMP, 0},
    {"Temp_SET_8", 708, 708, PLAIN(W, U, 1, DEG), VAR, 0},
    {"Temp_SET_12", 712, 712, PLAIN(W, U, 1, DEG), NG, 0},
    {"TP9_Time_TH_non_ON", 1005, 1005, PLAIN(W, U, 1, " sec"), TMP, 0},
    {"TXT_P14_Vx_Vent_salto", 1006, 1006, PLAIN(W, U, 1, " %"), VAR, 0},
    {"P2_Tentativi_accens", 1000, 1000, PLAIN(W, U, 1, ""), SS, 1},
    {"LB_P3_Modo_OFF_TA", 1001, 1001, PLAIN(L, IDX, 1, ""), SS, 1},
    {"LB_P8_Spegnimento", 1002, 1002, PLAIN(L, IDX, 1, ""), SS, 1},
    {"LB_P22_RTC_enable", 1003, 1003, PLAIN(L, IDX, 1, ""), SS, 1},
    {"LB_P23_Backup_caldaia", 1004, 1004, PLAIN(L, IDX, 1, ""), SS, 1},
    {"LB_PT1_modo_portello", 1009, 1009, PLAIN(L, IDX, 1, ""), SS, 1},
    {"LB_CM1_CLOCK_mantenimento", 1014, 1010, PLAIN(L, IDX, 1, ""), SS, 1},
    {"LB_P10_PLC_PID_mode", 1010, none, PLAIN(L, IDX, 1, ""), PID, 2},
    {"TXT_stallo_ventole_0", 1011, none, PLAIN(W, U, 1, " %"), PID, 2},
    {"TXT_stallo_ventole_1", 1012, none, PLAIN(W, U, 1, " %"), PID, 2},
    {"TXT_stallo_ventole_2", 1013, none, PLAIN(W, U, 1, " %"), PID, 2},
    {"TSETSol_0", 7000, 7000, PLAIN(S, U, 1, DEG), SOL, 3},
    {"TSETSol_1", 7001, 7001, PLAIN(S, U, 1, DEG), SOL, 3},
    {"TSETSol_2", 7002, 7002, PLAIN(S, U, 1, DEG), SOL, 3},
    {"TSETSol_3", 7003, 7003, PLAIN(S, U, 1, DEG), SOL, 3},
    {"TSETSol_4", 7004, 7004, PLAIN(S, U, 1, DEG), SOL, 3},
    {"TSETSol_5", 7005, 7005, PLAIN(S, U, 1, DEG), SOL, 3},
    {"TSETSol_6", 7006, 7006, PLAIN(S, U, 1, DEG), SOL, 3},
    {"LB_Modo_reintegro", 7007, 7007, PLAIN(L, IDX, 1, ""), SOL, 3},
    {"TSETSol_7", 7008, 7008, PLAIN(S, U, 1, DEG), SOL, 3},
    {"TSETSol_8", 7009, 7009, PLAIN(S, U, 1, DEG), SOL, 3},
    {"TSETSol_9", 7010, 7010, PLAIN(S, U, 1, DEG), SOL, 3},
    {"TSETSol_10", 7011, 7011, PLAIN(S, U, 1, DEG), SOL, 3},
    {"LB_PR00_Test_acc", 905, 905, PLAIN(L, IDX, 1, ""), PRE, 4},
    {"Pressometro_8", 906, 906, PLAIN(S, U, 1, " pa"), PRE, 4},
    {"Pressometro_0", 907, 907, PLAIN(S, U, 1, " pa"), PRE, 4},
    {"Pressometro_1", 908, 908, PLAIN(S, U, 1, " pa"), PRE, 4},
    {"Pressometro_7", 909, 909, PLAIN(S, U, 1, " sec"), PRE, 4},
    {"Pressometro_2", 910, 910, PLAIN(S, U, 1, " pa"), PRE, 4},
    {"Pressometro_3", 911, 911, PLAIN(S, U, 1, " pa"), PRE, 4},
    {"Pressometro_4", 912, 912, PLAIN(S, U, 1, " sec"), PRE, 4},
    {"Pressometro_5", 913, 913, PLAIN(S, U, 1, " %"), PRE, 4},
    {"Pressometro_6", 914, 914, PLAIN(S, U, 1, " %"), PRE, 4},
    {"LB_PR80_Tipo_Sensore", 921, 915, PLAIN(L, IDX, 1, ""), PRE, 4},
    {"Pressometro_9", 922, 916, PLAIN(S, U, 1, " mV"), PRE, 4},
    {"LB_L00_Lambda_mode", 900, 900, PLAIN(L, IDX, 1, ""), LAM, 5},
    {"Lambda_0", 901, 901, PLAIN(D, T10, 0.1f, "%"), LAM, 5},
    {"Lambda_1", 902, 902, PLAIN(D, U, 1, "%"), LAM, 5},
    {"Lambda_2", 903, 903, PLAIN(D, U, 1, "%"), LAM, 5},
    {"Lambda_3", 904, 904, PLAIN(D, U, 1, "%"), LAM, 5},
    {"PID_O2_0", 915, none, PLAIN(S, U, 1, ""), LAM, 5},
    {"PID_O2_1", 916, none, PLAIN(S, U, 1, ""), LAM, 5},
    {"PID_O2_2", 917, none, PLAIN(S, U, 1, ""), LAM, 5},
    {"PID_O2_3", 918, none, PLAIN(S, U, 1, ""), LAM, 5},
    {"PID_O2_4", 919, none, PLAIN(S, U, 1, " %"), LAM, 5},
    {"PID_O2_5", 920, none, PLAIN(S, U, 1, " %"), LAM, 5},
    {"Stellare_SET_0", 800, 800, PLAIN(W, U, 1, " sec"), GEN, 6},
    {"Stellare_SET_1", 801, 801, PLAIN(W, U, 1, " sec"), GEN, 6},
    {"Griglia_SET_0", 807, 807, PLAIN(W, U, 1, " sec"), GRI, 7},
    {"Griglia_SET_1", 808, 808, PLAIN(W, U, 1, " sec"), GRI, 7},
    {"Griglia_SET_2", 809, 809, PLAIN(W, U, 1, " sec"), GRI, 7},
    {"Griglia_SET_3", 810, 810, PLAIN(W, U, 1, " sec"), GRI, 7},
    {"Griglia_SET_4", 811, 811, PLAIN(W, U, 1, " sec"), GRI, 7},
    {"Griglia_SET_5", 812, 812, PLAIN(W, U, 1, " sec"), GRI, 7},
    {"Ceneri_SET_0", 813, 813, PLAIN(S, U, 1, " sec"), CEN, 8},
    {"Ceneri_SET_1", 814, 814, PLAIN(S, U, 1, " min"), CEN, 8},
    {"Ceneri_SET_2", 818, 818, PLAIN(S, U, 1, " sec"), NG, 8},
    {"Ceneri_SET_3", 819, 819, PLAIN(S, U, 1, " min"), NG, 8},
    {"Ceneri_SET_4", 820, 820, PLAIN(S, U, 1, " sec"), NG, 8},
    {"Ceneri_SET_5", 821, 821, PLAIN(S, U, 1, " min"), NG, 8},
    {"clean_fasciotubi_0", 815, 815, PLAIN(W, U, 1, " min"), VAR, 9},
    {"clean_fasciotubi_1", 816, 816, PLAIN(W, U, 1, " min"), VAR, 9},
    {"LB_P62_Pulizia_notturna", 817, 817, PLAIN(L, IDX, 1, ""), NG, 9},
    {"Agitatore_SET_0", 802, 802, PLAIN(W, U, 1, " sec"), SIL, 10},
    {"Agitatore_SET_1", 803, 803, PLAIN(W, U, 1, " sec"), SIL, 10},
    {"Agitatore_SET_2", 804, 804, PLAIN(W, U, 1, " sec"), SIL, 10},
    {"Agitatore_SET_3", 805, 805, PLAIN(W, U, 1, " sec"), SIL, 10},
    {"LB_P61_Modo_riserva", 806, 806, PLAIN(L, IDX, 1, ""), SIL, 10},
    {"TXT_K1_Portata_oraria", 1007, 1007, PLAIN(W, U, 1, ""), NG, 11},
    {"LB_Language", 603, 603, PLAIN(L, IDX, 1, ""), NG, 11},
    {"GR1_save_grafici", 1008, 1008, PLAIN(W, U, 1, " min"), NG, 11},
    {"Press_idraulica_0", 923, 917, PLAIN(D, T10, 0.1f, " bar"), PRE, 12},
    {"Press_idraulica_1", 924, 918, PLAIN(D, T10, 0.1f, " bar"), PRE, 12},
    {"Press_idraulica_2", 925, 919, PLAIN(D, U, 1, " sec"), PRE, 12},
    {"LB_PI80_Tipo_Sensore", 926, 920, PLAIN(L, IDX, 1, ""), PRE, 12},
    {"LB_PC1_modo_coclee", 1015, none, PLAIN(L, IDX, 1, ""), PID, 13},
    {"TXT_modo_coclee_0", 1016, none, PLAIN(W, U, 1, " %"), PID, 13},
};

// Ties a list control to the text table that supplies its option names. The table's address is
// compared, not its contents, so a different table with equal texts would fail.
struct ListNames {
    const char* control;
    const TextTable* names;
};
// One row for each L row of kExpected, 17 in total. A new list field needs a row here, a row there
// and a higher count in PagesFramesAndListNames.
const ListNames kLists[] = {
    {"FF1_TEST_Fiamma", &STR_OFF_ON},
    {"LB_P3_Modo_OFF_TA", &STR_modo_OFF},
    {"LB_P8_Spegnimento", &STR_modo_PULIZIA},
    {"LB_P22_RTC_enable", &STR_OFF_ON},
    {"LB_P23_Backup_caldaia", &STR_modo_BACKUP},
    {"LB_PT1_modo_portello", &STR_PT1_modo_portello},
    {"LB_CM1_CLOCK_mantenimento", &STR_CM1_CLOCK_mantenimento},
    {"LB_P10_PLC_PID_mode", &STR_BST_PID},
    {"LB_PC1_modo_coclee", &lista_modo_uscite},
    {"LB_Modo_reintegro", &STR_modo_REINTEGRO},
    {"LB_Language", &STR_Lingua},
    {"LB_PR00_Test_acc", &STR_PR00_prescam},
    {"LB_PR80_Tipo_Sensore", &lista_sonde_press_camera},
    {"LB_PI80_Tipo_Sensore", &lista_sonde_press_idraulica},
    {"LB_L00_Lambda_mode", &STR_Lambda},
    {"LB_P62_Pulizia_notturna", &STR_P62_ExClean},
    {"LB_P61_Modo_riserva", &STR_RES_MODE},
};

// Whatever is neither W nor S becomes Decimal, L included, so callers must rule out list rows
// first.
KeyFamily family(Keys k)
{
    return k == W ? KeyFamily::Whole : k == S ? KeyFamily::Signed : KeyFamily::Decimal;
}
// U and IDX both end as Unchanged; only T10 and M1 change the number on its way to the controller.
WriteRule rule(Write w)
{
    return w == T10 ? WriteRule::Times10 : w == M1 ? WriteRule::MinusOne : WriteRule::Unchanged;
}

struct Capabilities {
    bool pid;
    bool steam;
};

// Carries no state of its own; it exists so that the test body runs once per capability pair.
class PargenFieldTable : public ::testing::TestWithParam<Capabilities> {};

// Looks each designed row up by control name, picks the expected column from the two flags and
// compares the binding with it. The table's order is therefore not checked here.
TEST_P(PargenFieldTable, EveryFieldAsDesigned)
{
    const auto [pid, steam] = GetParam();
    const BindingTable table = pargen_bindings();
    // Equal sizes, a successful lookup for each row and the count of distinct names at the end
    // together prove a one-to-one match, so an extra field in the table fails as surely as a
    // missing one.
    ASSERT_EQ(table.size(), std::size(kExpected));
    QSet<QString> seen;
    for (const Expected& e : kExpected) {
        SCOPED_TRACE(e.control);
        const FieldBinding* b = find_binding(table, QLatin1String(e.control));
        ASSERT_NE(b, nullptr);
        // Stores the name taken from the binding found, not the one searched for, so two rows that
        // resolve to the same binding would leave the set one short.
        seen.insert(b->control);
        EXPECT_EQ(register_for(*b, pid), pid ? e.reg_pid : e.reg_no_pid);
        const Keys keys = steam ? e.steam_keys : e.keys;
        const Write write = steam ? e.steam_write : e.write;
        // List rows carry L in both the plain and the steam column, so this flag must not change
        // with steam.
        EXPECT_EQ(b->list, keys == L);
        if (keys != L) {
            const FieldForm& form = form_for(*b, steam);
            EXPECT_EQ(form.keys, family(keys));
            EXPECT_EQ(form.write, rule(write));
            // The scale is a float such as 0.1f, so the comparison allows for rounding in the last
            // places.
            EXPECT_FLOAT_EQ(form.scale, steam ? e.steam_scale : e.scale);
            // Decoding as UTF-8 turns the two bytes of the degree sign into one character; read as
            // Latin-1 they would become two and the comparison would fail.
            EXPECT_EQ(form.unit, QString::fromUtf8(steam ? e.steam_unit : e.unit));
        }
        // The binding must point at the very element of the permission array, not merely hold an
        // equal value. NG is handled first, because -1 cast to size_t would be a huge index.
        const bool* flag = e.group == NG ? nullptr : &abilita_pargen[static_cast<size_t>(e.group)];
        EXPECT_EQ(b->permission, flag);
        EXPECT_EQ(b->permission_pid_only, e.group == PID);
        // Checks just that a value reader is set. What a reader returns is tested in
        // ValuesReadTheControllerRecordAndTheImportedCopy.
        EXPECT_TRUE(static_cast<bool>(b->value));
    }
    EXPECT_EQ(seen.size(), static_cast<qsizetype>(std::size(kExpected))) << "every control once";
}

// The four pairs matter because the register follows pid alone and the form follows steam alone; a
// mix-up of the two shows in the pairs where they differ.
INSTANTIATE_TEST_SUITE_P(PidAndSteam, PargenFieldTable,
                         ::testing::Values(Capabilities{true, true}, Capabilities{true, false},
                                           Capabilities{false, true}, Capabilities{false, false}));

// Covers what does not depend on PID or steam, so it needs no parameters: the page of each field,
// the option names of the lists, and the frames the fields sit in.
TEST(PargenFields, PagesFramesAndListNames)
{
    for (const Expected& e : kExpected) {
        for (const PargenField& f : pargen_fields()) {
            if (f.binding.control == QLatin1String(e.control)) {
                EXPECT_EQ(f.page, e.page) << e.control;
            }
        }
    }
    // Counting the list fields closes the gap left by the loop over kLists, which would not notice
    // a list field that has no row there.
    int lists = 0;
    for (const PargenField& f : pargen_fields())
        lists += f.binding.list ? 1 : 0;
    EXPECT_EQ(lists, 17);
    const BindingTable table = pargen_bindings();
    for (const ListNames& l : kLists) {
        const FieldBinding* b = find_binding(table, QLatin1String(l.control));
        ASSERT_NE(b, nullptr) << l.control;
        EXPECT_EQ(b->names, l.names) << l.control;
    }
    // A field must name a frame that exists on its own page; a frame of the same name on another
    // page does not count.
    for (const PargenField& f : pargen_fields()) {
        bool framed = false;
        for (const PargenFrame& frame : pargen_frames())
            framed = framed || (frame.name == f.frame && frame.page == f.page);
        EXPECT_TRUE(framed) << qPrintable(f.binding.control);
    }
    EXPECT_EQ(pargen_frames().size(), 21u);
}

// Gives the two parameter records different values, 2 and 1, so a reader that ignores its source
// or swaps the two is caught.
TEST(PargenFields, ValuesReadTheControllerRecordAndTheImportedCopy)
{
    const BindingTable table = pargen_bindings();
    const FieldBinding* cm1 = find_binding(table, QStringLiteral("LB_CM1_CLOCK_mantenimento"));
    ASSERT_NE(cm1, nullptr);
    parametri_funzionali.CM1_CLOCK_mantenimento = 2;
    file_parametri_funzionali.CM1_CLOCK_mantenimento = 1;
    EXPECT_EQ(cm1->value(DataSource::Controller), 2);
    EXPECT_EQ(cm1->value(DataSource::File), 1);
    const FieldBinding* recipe = find_binding(table, QStringLiteral("TRicetta_inuso"));
    ASSERT_NE(recipe, nullptr);
    // The display side of the M1 rule in this control's row: the shown number is offset by one,
    // and the write rule takes the one off again.
    EXPECT_EQ(recipe->form.shown_offset, 1);
    // The records are globals shared with other tests, so the values set above must not stay
    // behind.
    reset_params_data();
}

} // namespace
