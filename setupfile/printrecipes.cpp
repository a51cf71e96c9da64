/*
 * Prints one recipe's tables from constant row descriptions, where a row joins a code, a label
 * reference, a pointer to the record field, a print format and two limit texts. PRINT_ricetta and
 * PRINT_ricetta_tempi_pid load the labels, pick by section code the row array and the matching
 * span of the source, and pass both to recipe_table or pid_table. Those helpers check the recipe
 * index, then print the heading, the column header, the rows and the closing rule in that order.
 * Their result goes back to the caller unchanged, so false means that no part of a table was
 * printed.
 */
#include "setupfile/printrecipes.h"

#include "core/vocabulary.h"
#include "setupfile/printframe.h"

#include <algorithm>
#include <array>

// Fan tables: the code and label key are the first word of the default label;
// the minimum of a phase is the fan's minimum-speed code, but VCS0 and VAS0.
// Auger 2 prints its last row as CV2 with the label of CV1. The sampling rows
// print the unit x250ms whatever their labels say.

namespace {

// clang-format off
const std::array<ParmRow<T_Ricetta_comburente>, 8> kPrimariaRows{{
    {"VC0", {"PRIMARIA", "VC0", "VC0 Accensione:"}, &T_Ricetta_comburente::VVx0, scaled(1, "%"), "VC20", "100"},
    {"VC4", {"PRIMARIA", "VC4", "VC4 Stabilizzazione:"}, &T_Ricetta_comburente::VVx4, scaled(1, "%"), "VC20", "100"},
    {"VC5", {"PRIMARIA", "VC5", "VC5 Normale:"}, &T_Ricetta_comburente::VVx5, scaled(1, "%"), "VC20", "100"},
    {"VC7", {"PRIMARIA", "VC7", "VC7 Modulazione:"}, &T_Ricetta_comburente::VVx7, scaled(1, "%"), "VC20", "100"},
    {"VC8", {"PRIMARIA", "VC8", "VC8 Pulizia:"}, &T_Ricetta_comburente::VVx8, scaled(1, "%"), "VC20", "100"},
    {"VC9", {"PRIMARIA", "VC9", "VC9 Mantenimento:"}, &T_Ricetta_comburente::VVx9, scaled(1, "%"), "VC20", "100"},
    {"VC10", {"PRIMARIA", "VC10", "VC10 Spegnimento:"}, &T_Ricetta_comburente::VVx10, scaled(1, "%"), "VC20", "100"},
    {"VC20", {"PRIMARIA", "VC20", "VC20 Vel minima:"}, &T_Ricetta_comburente::VVx20, scaled(1, "%"), "0", "100"},
}};
// The number in the array type must follow the number of rows. A row too many does not compile,
// but a row too few leaves an empty one at the end, which would still be handed to print_rows.
const std::array<ParmRow<T_Ricetta_secondaria>, 8> kSecondariaRows{{
    {"VS0", {"SECONDARIA", "VS0", "VS0 Accensione:"}, &T_Ricetta_secondaria::Vs0, scaled(1, "%"), "VS20", "100"},
    {"VS4", {"SECONDARIA", "VS4", "VS4 Stabilizzazione:"}, &T_Ricetta_secondaria::Vs4, scaled(1, "%"), "VS20", "100"},
    {"VS5", {"SECONDARIA", "VS5", "VS5 Normale:"}, &T_Ricetta_secondaria::Vs5, scaled(1, "%"), "VS20", "100"},
    {"VS7", {"SECONDARIA", "VS7", "VS7 Modulazione:"}, &T_Ricetta_secondaria::Vs7, scaled(1, "%"), "VS20", "100"},
    {"VS8", {"SECONDARIA", "VS8", "VS8 Pulizia:"}, &T_Ricetta_secondaria::Vs8, scaled(1, "%"), "VS20", "100"},
    {"VS9", {"SECONDARIA", "VS9", "VS9 Mantenimento:"}, &T_Ricetta_secondaria::Vs9, scaled(1, "%"), "VCS0", "100"},
    {"VS10", {"SECONDARIA", "VS10", "VS10 Spegnimento:"}, &T_Ricetta_secondaria::Vs10, scaled(1, "%"), "VCS0", "100"},
    {"VS20", {"SECONDARIA", "VS20", "VS20 Vel minima:"}, &T_Ricetta_secondaria::Vs20, scaled(1, "%"), "0", "100"},
}};
// Maintenance has two rows here, VA9 for OFF and VA9b for ON, bound to separate fields. The limits
// are texts, which lets a minimum be a code such as VA20 where the last row has the plain number
// 0.
const std::array<ParmRow<T_Ricetta_aspirazione>, 10> kAspirazioneRows{{
    {"VA0", {"ASPIRAZIONE", "VA0", "VA0 Accensione:"}, &T_Ricetta_aspirazione::VAx0, scaled(1, "%"), "VA20", "100"},
    {"VA4", {"ASPIRAZIONE", "VA4", "VA4 Stabilizzazione:"}, &T_Ricetta_aspirazione::VAx4, scaled(1, "%"), "VA20", "100"},
    {"VA5", {"ASPIRAZIONE", "VA5", "VA5 Normale:"}, &T_Ricetta_aspirazione::VAx5, scaled(1, "%"), "VA20", "100"},
    {"VA6", {"ASPIRAZIONE", "VA6", "VA6 Gas:"}, &T_Ricetta_aspirazione::VAx6, scaled(1, "%"), "VA20", "100"},
    {"VA7", {"ASPIRAZIONE", "VA7", "VA7 Modulazione:"}, &T_Ricetta_aspirazione::VAx7, scaled(1, "%"), "VA20", "100"},
    {"VA8", {"ASPIRAZIONE", "VA8", "VA8 Pulizia:"}, &T_Ricetta_aspirazione::VAx8, scaled(1, "%"), "VA20", "100"},
    {"VA9", {"ASPIRAZIONE", "VA9", "VA9 Mantenimento OFF:"}, &T_Ricetta_aspirazione::VAx9, scaled(1, "%"), "VAS0", "100"},
    {"VA9b", {"ASPIRAZIONE", "VA9b", "VA9b Mantenimento ON:"}, &T_Ricetta_aspirazione::VAx9b, scaled(1, "%"), "VAS0", "100"},
    {"VA10", {"ASPIRAZIONE", "VA10", "VA10 Spegnimento:"}, &T_Ricetta_aspirazione::VAx10, scaled(1, "%"), "VAS0", "100"},
    {"VA20", {"ASPIRAZIONE", "VA20", "VA20 Vel minima:"}, &T_Ricetta_aspirazione::VAx20, scaled(1, "%"), "0", "100"},
}};
// The CL rows hold the ON times and the CP rows the OFF times of the same phase numbers 0, 1, 4,
// 5, 7 and 9, so a phase is read from two rows: CL5 at 4 and CP5 at 6 mean 4 seconds on and 6 off.
// Only the inverter speed is a percentage, with a minimum of 30.
const std::array<ParmRow<T_Ricetta_coclea>, 13> kCoclea1Rows{{
    {"CL0", {"COCLEA1", "CL0", "CL0 ON Accensione 1°tentativo:"}, &T_Ricetta_coclea::CLx0, scaled(1, "sec"), "0", "300"},
    {"CL1", {"COCLEA1", "CL1", "CL1 ON Accensione 2°tentativo:"}, &T_Ricetta_coclea::CLx1, scaled(1, "sec"), "0", "300"},
    {"CL4", {"COCLEA1", "CL4", "CL4 ON Stabilizzazione:"}, &T_Ricetta_coclea::CLx4, scaled(1, "sec"), "0", "300"},
    {"CL5", {"COCLEA1", "CL5", "CL5 ON Normale:"}, &T_Ricetta_coclea::CLx5, scaled(1, "sec"), "0", "300"},
    {"CL7", {"COCLEA1", "CL7", "CL7 ON Modulazione:"}, &T_Ricetta_coclea::CLx7, scaled(1, "sec"), "0", "300"},
    {"CL9", {"COCLEA1", "CL9", "CL9 ON Mantenimento:"}, &T_Ricetta_coclea::CLx9, scaled(1, "sec"), "0", "300"},
    {"CP0", {"COCLEA1", "CP0", "CP0 OFF Accensione 1°tentativo:"}, &T_Ricetta_coclea::CPx0, scaled(1, "sec"), "0", "300"},
    {"CP1", {"COCLEA1", "CP1", "CP1 OFF Accensione 2°tentativo:"}, &T_Ricetta_coclea::CPx1, scaled(1, "sec"), "0", "300"},
    {"CP4", {"COCLEA1", "CP4", "CP4 OFF Stabilizzazione:"}, &T_Ricetta_coclea::CPx4, scaled(1, "sec"), "0", "300"},
    {"CP5", {"COCLEA1", "CP5", "CP5 OFF Normale:"}, &T_Ricetta_coclea::CPx5, scaled(1, "sec"), "0", "300"},
    {"CP7", {"COCLEA1", "CP7", "CP7 OFF Modulazione:"}, &T_Ricetta_coclea::CPx7, scaled(1, "sec"), "0", "300"},
    {"CP9", {"COCLEA1", "CP9", "CP9 OFF Manteniento:"}, &T_Ricetta_coclea::CPx9, scaled(1, "sec"), "0", "300"},
    {"CV1", {"COCLEA1", "CV1", "CV1 Velocità Inverter:"}, &T_Ricetta_coclea::CVx1, scaled(1, "%"), "30", "100"},
}};
// Both augers use the record type T_Ricetta_coclea, so the member pointers are those of
// kCoclea1Rows and the labels come from section COCLEA2 instead. A field added to the record needs
// a row in both arrays to appear for both augers.
const std::array<ParmRow<T_Ricetta_coclea>, 13> kCoclea2Rows{{
    {"CL0", {"COCLEA2", "CL0", "CL0 ON Accensione 1°tentativo:"}, &T_Ricetta_coclea::CLx0, scaled(1, "sec"), "0", "300"},
    {"CL1", {"COCLEA2", "CL1", "CL1 ON Accensione 2°tentativo:"}, &T_Ricetta_coclea::CLx1, scaled(1, "sec"), "0", "300"},
    {"CL4", {"COCLEA2", "CL4", "CL4 ON Stabilizzazione:"}, &T_Ricetta_coclea::CLx4, scaled(1, "sec"), "0", "300"},
    {"CL5", {"COCLEA2", "CL5", "CL5 ON Normale:"}, &T_Ricetta_coclea::CLx5, scaled(1, "sec"), "0", "300"},
    {"CL7", {"COCLEA2", "CL7", "CL7 ON Modulazione:"}, &T_Ricetta_coclea::CLx7, scaled(1, "sec"), "0", "300"},
    {"CL9", {"COCLEA2", "CL9", "CL9 ON Mantenimento:"}, &T_Ricetta_coclea::CLx9, scaled(1, "sec"), "0", "300"},
    {"CP0", {"COCLEA2", "CP0", "CP0 OFF Accensione 1°tentativo:"}, &T_Ricetta_coclea::CPx0, scaled(1, "sec"), "0", "300"},
    {"CP1", {"COCLEA2", "CP1", "CP1 OFF Accensione 2°tentativo:"}, &T_Ricetta_coclea::CPx1, scaled(1, "sec"), "0", "300"},
    {"CP4", {"COCLEA2", "CP4", "CP4 OFF Stabilizzazione:"}, &T_Ricetta_coclea::CPx4, scaled(1, "sec"), "0", "300"},
    {"CP5", {"COCLEA2", "CP5", "CP5 OFF Normale:"}, &T_Ricetta_coclea::CPx5, scaled(1, "sec"), "0", "300"},
    {"CP7", {"COCLEA2", "CP7", "CP7 OFF Modulazione:"}, &T_Ricetta_coclea::CPx7, scaled(1, "sec"), "0", "300"},
    {"CP9", {"COCLEA2", "CP9", "CP9 OFF Manteniento:"}, &T_Ricetta_coclea::CPx9, scaled(1, "sec"), "0", "300"},
    {"CV2", {"COCLEA2", "CV1", "CV1 Velocità Inverter:"}, &T_Ricetta_coclea::CVx1, scaled(1, "%"), "30", "100"},
}};
// The unit changes from row to row: T2, T3, T4 and T10 are in minutes, the others in seconds, so a
// 5 means five minutes in T2 and five seconds in T5. The label keys are the full field names, not
// the short codes used as keys in the fan tables.
const std::array<ParmRow<T_Ricetta_tempi>, 12> kTempiRows{{
    {"T0", {"TEMPI", "T0_Time_preriscaldo", "T0 Preriscaldo:"}, &T_Ricetta_tempi::T0_Time_preriscaldo, scaled(1, "sec"), "0", "300"},
    {"T2", {"TEMPI", "T2_Time_var", "T2 Accensione:"}, &T_Ricetta_tempi::T2_Time_var, scaled(1, "min"), "0", "300"},
    {"T3", {"TEMPI", "T3_Time_stabilizz", "T3 Stabilizzazione:"}, &T_Ricetta_tempi::T3_Time_stabilizz, scaled(1, "min"), "0", "300"},
    {"T4", {"TEMPI", "T4_Time_automan", "T4 Automantenimento:"}, &T_Ricetta_tempi::T4_Time_automan, scaled(1, "min"), "0", "300"},
    {"T5", {"TEMPI", "T5_Time_mantenim", "T5 Manenimento:"}, &T_Ricetta_tempi::T5_Time_mantenim, scaled(1, "sec"), "0", "300"},
    {"T6", {"TEMPI", "T6_Time_spegnim", "T6 Spegnimento:"}, &T_Ricetta_tempi::T6_Time_spegnim, scaled(1, "sec"), "0", "300"},
    {"T8", {"TEMPI", "T8_Time_pulizia_acc", "T8 Pulizia accensione:"}, &T_Ricetta_tempi::T8_Time_pulizia_acc, scaled(1, "sec"), "0", "300"},
    {"T9", {"TEMPI", "T9_Time_pulizia_speg", "T9 Pulizia spegnimento:"}, &T_Ricetta_tempi::T9_Time_pulizia_speg, scaled(1, "sec"), "0", "300"},
    {"T10", {"TEMPI", "T10_Time_pulizia_pausa", "T10 OFF Pulizia Periodica bracere:"}, &T_Ricetta_tempi::T10_Time_pulizia_pausa, scaled(1, "min"), "10", "300"},
    {"T11", {"TEMPI", "T11_Time_pulizia_lavoro", "T11 ON Pulizia Periodica bracere:"}, &T_Ricetta_tempi::T11_Time_pulizia_lavoro, scaled(1, "sec"), "0", "120"},
    {"T12", {"TEMPI", "T12_Time_allarme", "T12 Stato Allarme attivo:"}, &T_Ricetta_tempi::T12_Time_allarme, scaled(1, "sec"), "0", "300"},
    {"T14", {"TEMPI", "T14_Time_delay_man", "T14 Ritardo aspirazione OFF :"}, &T_Ricetta_tempi::T14_Time_delay_man, scaled(1, "sec"), "0", "300"},
}};
// The three coefficients go through integer() without a unit or a factor; the step of 0,01 is told
// by the label alone. A stored 150 therefore stands for a coefficient of 1.50.
const std::array<ParmRow<T_Ricetta_PID>, 6> kPidVentRows{{
    {"P31", {"PID", "P31_Kp", "P31 Coefficente Kp (0,01):"}, &T_Ricetta_PID::Kp, integer(), "0", "200"},
    {"P32", {"PID", "P32_Ki", "P32 Coefficente Ki (0,01):"}, &T_Ricetta_PID::Ki, integer(), "0", "400"},
    {"P33", {"PID", "P33_Kd", "P33 Coefficente Kd (0,01):"}, &T_Ricetta_PID::Kd, integer(), "0", "400"},
    {"P34", {"PID", "P34_Campionamento", "P34 Campionamento (200ms):"}, &T_Ricetta_PID::Campionamento, scaled(1, "x250ms"), "1", "100"},
    {"P35", {"PID", "P35_Limite_OUT_min", "P35 Limite MIN uscita:"}, &T_Ricetta_PID::Limite_OUT_min, scaled(1, "%"), "0", "100"},
    {"P36", {"PID", "P36_Limite_OUT_max", "P36 Limite MAX uscita:"}, &T_Ricetta_PID::Limite_OUT_max, scaled(1, "%"), "0", "100"},
}};
// These fields belong to T_Ricetta_PID_gen, not to the loop's own record, so they need an array of
// their own; pid_table prints it below kPidVentRows. The deltas are signed, hence the minimum of
// -100.
const std::array<ParmRow<T_Ricetta_PID_gen>, 3> kPidVentGenRows{{
    {"P41", {"PID", "P41_PID_delta_aspir", "P41 Delta ventilatore aspirazione:"}, &T_Ricetta_PID_gen::P41_PID_delta_aspir, scaled(1, "%"), "-100", "100"},
    {"P42", {"PID", "P42_PID_delta_second", "P42 Delta ventilatore secondaria:"}, &T_Ricetta_PID_gen::P42_PID_delta_second, scaled(1, "%"), "-100", "100"},
    {"P43", {"PID", "P43_PID_delta_terziaria", "P43 Delta ventilatore terziaria:"}, &T_Ricetta_PID_gen::P43_PID_delta_terziaria, scaled(1, "%"), "-100", "100"},
}};
// The fields are those of kPidVentRows under the codes P20 to P25. The two arrays have the same
// type, so the compiler cannot notice one used for the other; only the cases 26 and 27 keep them
// with the right loop.
const std::array<ParmRow<T_Ricetta_PID>, 6> kPidCocleeRows{{
    {"P20", {"PID", "P20_Kp", "P20 Coefficente Kp (0,01):"}, &T_Ricetta_PID::Kp, integer(), "0", "200"},
    {"P21", {"PID", "P21_Ki", "P21 Coefficente Ki (0,01):"}, &T_Ricetta_PID::Ki, integer(), "0", "400"},
    {"P22", {"PID", "P22_Kd", "P22 Coefficente Kd (0,01):"}, &T_Ricetta_PID::Kd, integer(), "0", "400"},
    {"P23", {"PID", "P23_Campionamento", "P23 Campionamento (200ms):"}, &T_Ricetta_PID::Campionamento, scaled(1, "x250ms"), "1", "100"},
    {"P24", {"PID", "P24_Limite_OUT_min", "P24 Limite MIN uscita:"}, &T_Ricetta_PID::Limite_OUT_min, scaled(1, "%"), "0", "100"},
    {"P25", {"PID", "P25_Limite_OUT_max", "P25 Limite MAX uscita:"}, &T_Ricetta_PID::Limite_OUT_max, scaled(1, "%"), "0", "100"},
}};
// P26 is a choice from a table of names, not a quantity, so both its limit texts are empty.
const std::array<ParmRow<T_Ricetta_PID_gen>, 2> kPidCocleeGenRows{{
    {"P11", {"PID", "P11_PID_rapporto", "P11 rapporto coclea 1 e 2:"}, &T_Ricetta_PID_gen::P11_PID_rapporto, scaled(1, "%"), "0", "100"},
    {"P26", {"PID", "P26_PID_Biomassa", "P26 Tipo biomassa:"}, &T_Ricetta_PID_gen::P26_PID_Biomassa, names(&STR_modo_BIOMASSA), "", ""},
}};
// clang-format on

// A recipe table's title: the label and " n." (or a fixed text ending in
// "n."), then the recipe number counted from 1 and ":".
QString title(const QString& text, int index) {
    // The index counts from 0 and the page from 1: the text "PID FAN n." with index 2 becomes "PID
    // FAN n.3:".
    return text + QString::number(index + 1) + QLatin1Char(':');
}

// Prints a table that takes its rows from a single record. R binds the records to the rows, so
// rows of one record type cannot be paired with records of another. Callers must write R out,
// because it cannot be deduced from the std::array they pass for the rows.
template <class R>
bool recipe_table(LinePrinter& printer, const char* page, const LabelRef& heading, int index,
                  std::span<const R> records, std::span<const ParmRow<R>> rows) {
    // The check comes before the first print call, so a refused recipe leaves no heading without a
    // table. The limit is the length of the span received, not a fixed number of recipes.
    if (!index_within(page, index, records.size()))
        return false;
    // The " n." is added here, outside the label, so the label file holds just the name of the
    // table. The labels must already be loaded at this point.
    print_heading(printer, title(label_text(heading) + QStringLiteral(" n."), index), true);
    print_parm_header(printer);
    // Indexing a span does not check the range, and a negative int would become a huge std::size_t
    // in the cast; the test at the top of the function is what makes this access valid.
    print_rows(printer, rows, records[static_cast<std::size_t>(index)]);
    print_rule(printer);
    return true;
}

// A PID table: the loop's rows, then general-PID rows of the same recipe.
bool pid_table(LinePrinter& printer, const char* heading, int index, std::span<const T_Ricetta_PID> pid,
               std::span<const T_Ricetta_PID_gen> general, std::span<const ParmRow<T_Ricetta_PID>> pid_rows,
               std::span<const ParmRow<T_Ricetta_PID_gen>> general_rows) {
    // One index is used for both spans, so the shorter one sets the limit: with five loop records
    // and three general ones, index 3 is refused although the loop record exists.
    if (!index_within("PRINT_ricetta_tempi_pid", index, std::min(pid.size(), general.size())))
        return false;
    const auto slot = static_cast<std::size_t>(index);
    // The heading is a fixed text, not a label, so it does not follow the label variant. It is
    // read as Latin-1, so it should stay plain ASCII.
    print_heading(printer, title(QLatin1String(heading), index), true);
    print_parm_header(printer);
    print_rows(printer, pid_rows, pid[slot]);
    // No header or rule comes between the two groups, so the reader sees one table although the
    // values come from two records.
    print_rows(printer, general_rows, general[slot]);
    print_rule(printer);
    return true;
}

// Shared by the two public functions, so that both draw headings and rows from the same label
// file. It has to run before recipe_table or pid_table, since recipe_table looks up its heading
// with label_text.
void load_recipe_labels(const QString& variant) {
    load_labels_with_variant(QStringLiteral("ricette"), variant);
}

} // namespace

// The braces fill RecipeSource by position, so the order must be that of its fields. The two
// augers share a type and so do the two PID loops: swapping either pair would compile and print
// the wrong values. The spans only refer to the arrays, so nothing is copied and values changed
// later are seen through a source built earlier.
RecipeSource controller_recipes() {
    return {Ricetta_comburente, Ricetta_secondaria, Ricetta_aspirazione, Ricetta_coclea1, Ricetta_coclea2,
            Ricetta_tempi,      Ricetta_PID_vent,   Ricetta_PID_coclee,  Ricetta_PID_gen};
}

// Same field order as controller_recipes(). Since a span carries its own length, an index is
// checked against the size of these copies and not against the controller's arrays.
RecipeSource file_recipes() {
    return {file_Ricetta_comburente, file_Ricetta_secondaria, file_Ricetta_aspirazione,
            file_Ricetta_coclea1,    file_Ricetta_coclea2,    file_Ricetta_tempi,
            file_Ricetta_PID_vent,   file_Ricetta_PID_coclee, file_Ricetta_PID_gen};
}

// Chooses the table for a fan or auger code. The row arrays are tied to the record type by the
// template argument, but the span, the heading and the page code are matched only by hand in each
// case.
bool PRINT_ricetta(LinePrinter& printer, int index, int code, const RecipeSource& source,
                   const QString& variant) {
    load_recipe_labels(variant);
    constexpr const char* page = "PRINT_ricetta";
    switch (code) {
    case 20:
        // The heading label is in section TABS, apart from the sections of the row labels; the
        // third text is its default.
        return recipe_table<T_Ricetta_comburente>(printer, page, {"TABS", "Aria_primaria", "Aria comburente"},
                                                  index, source.primaria, kPrimariaRows);
    case 21:
        return recipe_table<T_Ricetta_secondaria>(printer, page,
                                                  {"TABS", "Aria_secondaria", "Aria secondaria"}, index,
                                                  source.secondaria, kSecondariaRows);
    case 22:
        return recipe_table<T_Ricetta_aspirazione>(printer, page,
                                                   {"TABS", "Aspirazione_fumi", "Aspirazione fumi"}, index,
                                                   source.aspirazione, kAspirazioneRows);
    // This case and the next differ in heading, span and row array, and the three must change
    // together: auger 2 records with kCoclea1Rows would compile and print under the labels of
    // auger 1.
    case 24:
        return recipe_table<T_Ricetta_coclea>(printer, page, {"TABS", "Coclea1", "Coclea 1"}, index,
                                              source.coclea1, kCoclea1Rows);
    case 25:
        return recipe_table<T_Ricetta_coclea>(printer, page, {"TABS", "Coclea2", "Coclea 2"}, index,
                                              source.coclea2, kCoclea2Rows);
    // Codes 23, 26 and 27 also end here, because PRINT_ricetta_tempi_pid handles them. A caller
    // that goes through codes 20 to 27 has to choose the function first.
    default:
        return false;
    }
}

// Phase times come from a single record and use recipe_table; the PID codes need two records of
// the same recipe and use pid_table.
bool PRINT_ricetta_tempi_pid(LinePrinter& printer, int index, int code, const RecipeSource& source,
                             const QString& variant) {
    load_recipe_labels(variant);
    switch (code) {
    case 23:
        return recipe_table<T_Ricetta_tempi>(printer, "PRINT_ricetta_tempi_pid", {"TABS", "Tempi", "Tempi"},
                                             index, source.tempi, kTempiRows);
    // The general record is split between two tables: this one prints its P41 to P43 fields and
    // case 27 prints P11 and P26 from the same source.pid_gen.
    case 26:
        return pid_table(printer, "PID FAN n.", index, source.pid_vent, source.pid_gen, kPidVentRows,
                         kPidVentGenRows);
    case 27:
        return pid_table(printer, "PID coclee/auger n.", index, source.pid_coclee, source.pid_gen,
                         kPidCocleeRows, kPidCocleeGenRows);
    default:
        return false;
    }
}
