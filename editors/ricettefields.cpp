/*
 * Lays out the 81 registers of a combustion recipe as rows and turns them into the bindings the
 * window works with. The offset within the recipe is the common key: it gives the register number,
 * picks the value reader from a table and, as rows are appended in offset order, equals the row's
 * index. The rows are built once, on first use, and shared. The bindings are copies made for the
 * caller, each with a value function that follows the caller's recipe number through a pointer and
 * reads the controller's or the imported arrays at the moment of asking.
 */
#include "editors/ricettefields.h"

#include "core/vocabulary.h"
#include "link/datamap_arrays.h"
#include "link/importedsetup.h"
#include "link/permissions.h"

namespace {

// Field M of recipe k in the controller's array C or the imported array F.
template <auto& C, auto& F, auto M>
const qint16* field_at(DataSource source, int k)
{
    // The test for a negative k comes before the cast to size_t, which would turn -1 into a huge
    // index. With eleven imported recipes, k = 10 gives a pointer and k = 11 gives nullptr.
    if (source == DataSource::File)
        return k >= 0 && k < static_cast<int>(F.size()) ? &(F[static_cast<size_t>(k)].*M) : nullptr;
    // Any source other than File lands here, DataSource::None too, so a caller that wants nothing
    // for None has to sort it out first, as recipe_field does.
    return k >= 0 && k < static_cast<int>(C.size()) ? &(C[static_cast<size_t>(k)].*M) : nullptr;
}

// The value readers of the 81 offsets, in offset order.
#define RECIPE(c, f, type, member) field_at<c, f, &type::member>
// The position of an entry is its offset, so the order must match the controller's register order.
// Entry 12, for example, is Vs8, read for register 20012 of the first recipe. Swapping two entries
// would still compile, yet each field would show the other's value.
constexpr RecipeFieldAt kByOffset[kRecipeOffsets] = {
    // 0-7 combustion-air fan
    RECIPE(Ricetta_comburente, file_Ricetta_comburente, T_Ricetta_comburente, VVx0),
    RECIPE(Ricetta_comburente, file_Ricetta_comburente, T_Ricetta_comburente, VVx4),
    RECIPE(Ricetta_comburente, file_Ricetta_comburente, T_Ricetta_comburente, VVx5),
    RECIPE(Ricetta_comburente, file_Ricetta_comburente, T_Ricetta_comburente, VVx7),
    RECIPE(Ricetta_comburente, file_Ricetta_comburente, T_Ricetta_comburente, VVx8),
    RECIPE(Ricetta_comburente, file_Ricetta_comburente, T_Ricetta_comburente, VVx9),
    RECIPE(Ricetta_comburente, file_Ricetta_comburente, T_Ricetta_comburente, VVx10),
    RECIPE(Ricetta_comburente, file_Ricetta_comburente, T_Ricetta_comburente, VVx20),
    // 8-15 secondary-air fan
    RECIPE(Ricetta_secondaria, file_Ricetta_secondaria, T_Ricetta_secondaria, Vs0),
    RECIPE(Ricetta_secondaria, file_Ricetta_secondaria, T_Ricetta_secondaria, Vs4),
    RECIPE(Ricetta_secondaria, file_Ricetta_secondaria, T_Ricetta_secondaria, Vs5),
    RECIPE(Ricetta_secondaria, file_Ricetta_secondaria, T_Ricetta_secondaria, Vs7),
    RECIPE(Ricetta_secondaria, file_Ricetta_secondaria, T_Ricetta_secondaria, Vs8),
    RECIPE(Ricetta_secondaria, file_Ricetta_secondaria, T_Ricetta_secondaria, Vs9),
    RECIPE(Ricetta_secondaria, file_Ricetta_secondaria, T_Ricetta_secondaria, Vs10),
    RECIPE(Ricetta_secondaria, file_Ricetta_secondaria, T_Ricetta_secondaria, Vs20),
    // 16-25 flue-gas fan
    RECIPE(Ricetta_aspirazione, file_Ricetta_aspirazione, T_Ricetta_aspirazione, VAx0),
    RECIPE(Ricetta_aspirazione, file_Ricetta_aspirazione, T_Ricetta_aspirazione, VAx4),
    RECIPE(Ricetta_aspirazione, file_Ricetta_aspirazione, T_Ricetta_aspirazione, VAx5),
    RECIPE(Ricetta_aspirazione, file_Ricetta_aspirazione, T_Ricetta_aspirazione, VAx6),
    RECIPE(Ricetta_aspirazione, file_Ricetta_aspirazione, T_Ricetta_aspirazione, VAx7),
    RECIPE(Ricetta_aspirazione, file_Ricetta_aspirazione, T_Ricetta_aspirazione, VAx8),
    RECIPE(Ricetta_aspirazione, file_Ricetta_aspirazione, T_Ricetta_aspirazione, VAx9),
    RECIPE(Ricetta_aspirazione, file_Ricetta_aspirazione, T_Ricetta_aspirazione, VAx9b),
    RECIPE(Ricetta_aspirazione, file_Ricetta_aspirazione, T_Ricetta_aspirazione, VAx10),
    RECIPE(Ricetta_aspirazione, file_Ricetta_aspirazione, T_Ricetta_aspirazione, VAx20),
    // 26-38 auger 1
    RECIPE(Ricetta_coclea1, file_Ricetta_coclea1, T_Ricetta_coclea, CLx0),
    RECIPE(Ricetta_coclea1, file_Ricetta_coclea1, T_Ricetta_coclea, CLx1),
    RECIPE(Ricetta_coclea1, file_Ricetta_coclea1, T_Ricetta_coclea, CLx4),
    RECIPE(Ricetta_coclea1, file_Ricetta_coclea1, T_Ricetta_coclea, CLx5),
    RECIPE(Ricetta_coclea1, file_Ricetta_coclea1, T_Ricetta_coclea, CLx7),
    RECIPE(Ricetta_coclea1, file_Ricetta_coclea1, T_Ricetta_coclea, CLx9),
    RECIPE(Ricetta_coclea1, file_Ricetta_coclea1, T_Ricetta_coclea, CPx0),
    RECIPE(Ricetta_coclea1, file_Ricetta_coclea1, T_Ricetta_coclea, CPx1),
    RECIPE(Ricetta_coclea1, file_Ricetta_coclea1, T_Ricetta_coclea, CPx4),
    RECIPE(Ricetta_coclea1, file_Ricetta_coclea1, T_Ricetta_coclea, CPx5),
    RECIPE(Ricetta_coclea1, file_Ricetta_coclea1, T_Ricetta_coclea, CPx7),
    RECIPE(Ricetta_coclea1, file_Ricetta_coclea1, T_Ricetta_coclea, CPx9),
    RECIPE(Ricetta_coclea1, file_Ricetta_coclea1, T_Ricetta_coclea, CVx1),
    // 39-51 auger 2
    RECIPE(Ricetta_coclea2, file_Ricetta_coclea2, T_Ricetta_coclea, CLx0),
    RECIPE(Ricetta_coclea2, file_Ricetta_coclea2, T_Ricetta_coclea, CLx1),
    RECIPE(Ricetta_coclea2, file_Ricetta_coclea2, T_Ricetta_coclea, CLx4),
    RECIPE(Ricetta_coclea2, file_Ricetta_coclea2, T_Ricetta_coclea, CLx5),
    RECIPE(Ricetta_coclea2, file_Ricetta_coclea2, T_Ricetta_coclea, CLx7),
    RECIPE(Ricetta_coclea2, file_Ricetta_coclea2, T_Ricetta_coclea, CLx9),
    RECIPE(Ricetta_coclea2, file_Ricetta_coclea2, T_Ricetta_coclea, CPx0),
    RECIPE(Ricetta_coclea2, file_Ricetta_coclea2, T_Ricetta_coclea, CPx1),
    RECIPE(Ricetta_coclea2, file_Ricetta_coclea2, T_Ricetta_coclea, CPx4),
    RECIPE(Ricetta_coclea2, file_Ricetta_coclea2, T_Ricetta_coclea, CPx5),
    RECIPE(Ricetta_coclea2, file_Ricetta_coclea2, T_Ricetta_coclea, CPx7),
    RECIPE(Ricetta_coclea2, file_Ricetta_coclea2, T_Ricetta_coclea, CPx9),
    RECIPE(Ricetta_coclea2, file_Ricetta_coclea2, T_Ricetta_coclea, CVx1),
    // 52-63 phase times
    RECIPE(Ricetta_tempi, file_Ricetta_tempi, T_Ricetta_tempi, T0_Time_preriscaldo),
    RECIPE(Ricetta_tempi, file_Ricetta_tempi, T_Ricetta_tempi, T2_Time_var),
    RECIPE(Ricetta_tempi, file_Ricetta_tempi, T_Ricetta_tempi, T3_Time_stabilizz),
    RECIPE(Ricetta_tempi, file_Ricetta_tempi, T_Ricetta_tempi, T4_Time_automan),
    RECIPE(Ricetta_tempi, file_Ricetta_tempi, T_Ricetta_tempi, T5_Time_mantenim),
    RECIPE(Ricetta_tempi, file_Ricetta_tempi, T_Ricetta_tempi, T6_Time_spegnim),
    RECIPE(Ricetta_tempi, file_Ricetta_tempi, T_Ricetta_tempi, T8_Time_pulizia_acc),
    RECIPE(Ricetta_tempi, file_Ricetta_tempi, T_Ricetta_tempi, T9_Time_pulizia_speg),
    RECIPE(Ricetta_tempi, file_Ricetta_tempi, T_Ricetta_tempi, T10_Time_pulizia_pausa),
    RECIPE(Ricetta_tempi, file_Ricetta_tempi, T_Ricetta_tempi, T11_Time_pulizia_lavoro),
    RECIPE(Ricetta_tempi, file_Ricetta_tempi, T_Ricetta_tempi, T12_Time_allarme),
    RECIPE(Ricetta_tempi, file_Ricetta_tempi, T_Ricetta_tempi, T14_Time_delay_man),
    // 64-69 fan PID
    RECIPE(Ricetta_PID_vent, file_Ricetta_PID_vent, T_Ricetta_PID, Kp),
    RECIPE(Ricetta_PID_vent, file_Ricetta_PID_vent, T_Ricetta_PID, Ki),
    RECIPE(Ricetta_PID_vent, file_Ricetta_PID_vent, T_Ricetta_PID, Kd),
    RECIPE(Ricetta_PID_vent, file_Ricetta_PID_vent, T_Ricetta_PID, Campionamento),
    RECIPE(Ricetta_PID_vent, file_Ricetta_PID_vent, T_Ricetta_PID, Limite_OUT_min),
    RECIPE(Ricetta_PID_vent, file_Ricetta_PID_vent, T_Ricetta_PID, Limite_OUT_max),
    // 70-75 auger PID
    RECIPE(Ricetta_PID_coclee, file_Ricetta_PID_coclee, T_Ricetta_PID, Kp),
    RECIPE(Ricetta_PID_coclee, file_Ricetta_PID_coclee, T_Ricetta_PID, Ki),
    RECIPE(Ricetta_PID_coclee, file_Ricetta_PID_coclee, T_Ricetta_PID, Kd),
    RECIPE(Ricetta_PID_coclee, file_Ricetta_PID_coclee, T_Ricetta_PID, Campionamento),
    RECIPE(Ricetta_PID_coclee, file_Ricetta_PID_coclee, T_Ricetta_PID, Limite_OUT_min),
    RECIPE(Ricetta_PID_coclee, file_Ricetta_PID_coclee, T_Ricetta_PID, Limite_OUT_max),
    // 76-80 general PID settings and the fuel
    RECIPE(Ricetta_PID_gen, file_Ricetta_PID_gen, T_Ricetta_PID_gen, P42_PID_delta_second),
    RECIPE(Ricetta_PID_gen, file_Ricetta_PID_gen, T_Ricetta_PID_gen, P43_PID_delta_terziaria),
    RECIPE(Ricetta_PID_gen, file_Ricetta_PID_gen, T_Ricetta_PID_gen, P11_PID_rapporto),
    RECIPE(Ricetta_PID_gen, file_Ricetta_PID_gen, T_Ricetta_PID_gen, P41_PID_delta_aspir),
    RECIPE(Ricetta_PID_gen, file_Ricetta_PID_gen, T_Ricetta_PID_gen, P26_PID_Biomassa),
};
#undef RECIPE

// The rows copy these unit texts, so ricette_fields must not be called first from another file's
// static initializer, where they may not be constructed yet.
const QString kPercent = QStringLiteral(" %");
const QString kSeconds = QStringLiteral(" sec");
const QString kMinutes = QStringLiteral(" min");

const bool* group(RicetteGroup g)
{
    // The address is handed out, not the value: the rows are built only once, and a permission
    // that changes later must still be seen through them.
    return &abilita_ricette[static_cast<size_t>(g)];
}

// Collects the rows in the order of the calls. That order is kept up to the finished binding
// table, so moving a call moves its fields there too.
class Builder {
public:
    std::vector<RicetteField> rows;

    // A text field at an offset.
    void text(const QString& control, int offset, KeyFamily keys, const QString& unit, const bool* permission,
              int page, const char* frame, const QString& label)
    {
        RicetteField row;
        row.binding.control = control;
        // This is the register in the first recipe; the displacement of recipe k is not included.
        // Both numbers are equal because the PID loops start at offset 64, behind the other
        // fields, so leaving them out shifts nothing. Offset 52 gives 20052 in either case.
        row.binding.reg = row.binding.reg_no_pid = kRecipeFirstRegister + offset;
        row.binding.form = {keys, WriteRule::Unchanged, 1, unit};
        row.binding.permission = permission;
        row.offset = offset;
        // The index is not checked here, so the offset must lie between 0 and 80.
        row.at = kByOffset[offset];
        row.page = page;
        row.frame = QLatin1String(frame);
        row.label = label;
        rows.push_back(row);
    }
    // Items 0 to count - 1 of a control array of whole numbers, from first_offset on.
    void array(const char* control, int first_offset, int count, const char* labels, int page, const char* frame,
               const std::function<QString(int)>& unit, const std::function<const bool*(int)>& permission,
               const std::function<int(int)>& label_of = [](int i) { return i; })
    {
        // Control index, register and value reader advance together; only the label may follow
        // another order, through label_of. For the first auger, i = 12 gives offset 38, hence
        // CVx1, but label element 6.
        for (int i = 0; i < count; ++i)
            text(array_name(QLatin1String(control), i), first_offset + i, KeyFamily::Whole, unit(i), permission(i),
                 page, frame, array_name(QLatin1String(labels), label_of(i)));
    }
};

// Items below `always` are enabled in every case, the others by the group.
std::function<const bool*(int)> from(int always, RicetteGroup g)
{
    // A null permission marks a field that no group can disable. from(3, kRicetteFumi) gives null
    // for items 0 to 2 and the address of the group's flag from item 3 on.
    return [always, g](int i) { return i < always ? nullptr : group(g); };
}

std::function<QString(int)> unit_all(const QString& unit)
{
    return [unit](int) { return unit; };
}

// An auger's labels list the inverter speed after the work times.
int auger_label(int item)
{
    // The controls run CL (0 to 5), CP (6 to 11), CV1 (12), while the labels have CV1 at 6 and the
    // CP texts at 7 to 12. So item 7, CPx1, takes label 8, and item 12 takes label 6.
    return item < 6 ? item : item == 12 ? 6 : item + 1;
}

std::vector<RicetteField> build()
{
    Builder b;
    // The blocks must cover the offsets without gap or overlap: each first offset is the previous
    // one plus its count, as in 0 + 8 = 8, 8 + 8 = 16, 16 + 10 = 26, up to the single field at 80.
    b.array("VxVentola", 0, 8, "Label_VP", 0, "Frame_primaria", unit_all(kPercent), from(3, kRicetteComburente));
    // Pages follow the tabs, not the registers: the secondary fan comes second by offset but sits
    // on page 2, and the flue-gas fan on page 1.
    b.array("VsVentola", 8, 8, "Label_VS", 2, "Frame_secondaria", unit_all(kPercent), from(3, kRicetteSecondaria));
    b.array("VxFumi", 16, 10, "Label_VA", 1, "Frame_fumi", unit_all(kPercent), from(3, kRicetteFumi));
    // Item 12 is the inverter speed, the one auger value that is not a time.
    const auto auger_unit = [](int i) { return i == 12 ? kPercent : kSeconds; };
    b.array("CLPX_Coclea", 26, 13, "Label_coclea1", 3, "Frame_coclea1", auger_unit, from(4, kRicetteCoclea1),
            auger_label);
    b.array("CLPX2_Coclea", 39, 13, "Label_coclea2", 4, "Frame_coclea2", auger_unit, from(4, kRicetteCoclea2),
            auger_label);
    // The items counted in minutes are T2, T3, T4 and T10. The test goes by item index, not by the
    // number in the name: T10 is item 8, because T1 and T7 have no register here. With from(0,
    // ...) the group governs all twelve.
    b.array("TxTempi", 52, 12, "Label_tempi", 6, "Frame_tempi",
            [](int i) { return i == 1 || i == 2 || i == 3 || i == 8 ? kMinutes : kSeconds; },
            from(0, kRicetteTempi));
    const auto pid_unit = [](int i) { return i < 4 ? QString() : kPercent; };
    // Item 5, the upper output limit, stays enabled whatever the PID group says, in both loops.
    const auto pid_group = [](int i) { return i == 5 ? nullptr : group(kRicettePID); };
    b.array("PID_ventil", 64, 6, "Label_PID_V", 5, "Frame_PIDV", pid_unit, pid_group);
    b.array("PID_coclee", 70, 6, "Label_PID_C", 5, "Frame_PIDC", pid_unit, pid_group);
    // These five are added singly because their control names do not form one array, and their
    // captions stand in another order than the registers: offsets 76 to 80 take labels 2, 3, 0, 1
    // and 4. The three deltas use the signed key family, the ratio the whole one.
    const QString general = QStringLiteral("Label_PID_G");
    const bool* pid = group(kRicettePID);
    b.text(QStringLiteral("P42_PID_delta_second"), 76, KeyFamily::Signed, kPercent, pid, 5, "Frame_PIDG",
           array_name(general, 2));
    b.text(QStringLiteral("P43_PID_delta_terziaria"), 77, KeyFamily::Signed, kPercent, pid, 5, "Frame_PIDG",
           array_name(general, 3));
    b.text(QStringLiteral("P11_PID_rapp"), 78, KeyFamily::Whole, kPercent, pid, 5, "Frame_PIDG",
           array_name(general, 0));
    b.text(array_name(QStringLiteral("PID_generali"), 0), 79, KeyFamily::Signed, kPercent, pid, 5, "Frame_PIDG",
           array_name(general, 1));
    b.text(QStringLiteral("LB_P42_PID_Biomassa"), 80, KeyFamily::Whole, QString(), nullptr, 5, "Frame_PIDG",
           array_name(general, 4));
    // back() is the fuel row only as long as nothing is appended in between, and a further
    // push_back could leave this reference dangling.
    RicetteField& fuel = b.rows.back();
    fuel.binding.list = true;
    fuel.binding.names = &STR_modo_BIOMASSA;
    return b.rows;
}

} // namespace

const std::vector<RicetteField>& ricette_fields()
{
    // Built on the first call and kept until the program ends, so references to the rows stay
    // valid.
    static const std::vector<RicetteField> rows = build();
    return rows;
}

const qint16* recipe_field(DataSource source, int k, int offset)
{
    // None is refused here because the readers would treat it as the controller. The imported flag
    // is not consulted, unlike in the bindings: a File recipe within the array gives a pointer
    // even if the last import did not read it.
    if (offset < 0 || offset >= kRecipeOffsets || source == DataSource::None)
        return nullptr;
    return kByOffset[offset](source, k);
}

// The table keeps the pointer, not the number, so *shown_recipe must outlive it. Changing that
// number switches all fields to another recipe without a rebuild.
BindingTable ricette_bindings(const int* shown_recipe)
{
    BindingTable table;
    for (const RicetteField& f : ricette_fields()) {
        FieldBinding b = f.binding;
        const RecipeFieldAt at = f.at;
        // An imported recipe is one the last import read from its file.
        const auto held = [at](DataSource source, int k) -> const qint16* {
            // ricetta_importata is asked with k + 1, since its recipes count from one and the
            // arrays from zero.
            return source == DataSource::File && !ricetta_importata(k + 1) ? nullptr : at(source, k);
        };
        // With imported recipe 7 shown, the controller has no such recipe (0 to 4), so asking for
        // the controller's value returns the file's, and the two compare equal. kNoData comes back
        // only when neither source holds the recipe.
        b.value = [held, shown_recipe](DataSource source) -> qint16 {
            const DataSource other = source == DataSource::File ? DataSource::Controller : DataSource::File;
            const qint16* v = held(source, *shown_recipe);
            if (!v)
                v = held(other, *shown_recipe);
            return v ? *v : static_cast<qint16>(kNoData);
        };
        table.push_back(std::move(b));
    }
    return table;
}
