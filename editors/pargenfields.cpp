/*
 * Builds the table that ties each field of the parameter window to its control name, register,
 * pair of values, permission flag, frame and captions. The page functions run one after another on
 * a single Builder, whose in() sets the page and frame for the rows that follow. The result is
 * made once, on the first call of pargen_fields(), and shared from then on; the window creates its
 * labels and controls from the whole rows, while pargen_bindings() copies out the part needed for
 * reading and writing. Frame names used here must match pargen_frames(), and page numbers are
 * positions in pargen_tab_captions().
 */
#include "editors/pargenfields.h"

#include "core/vocabulary.h"
#include "link/datamap_params.h"
#include "link/permissions.h"

namespace {

// A register with and without PID loops.
struct Regs {
    int pid;
    int no_pid;
};
// For a register that stays at the same number whether or not the controller has PID loops.
constexpr Regs same(int r)
{
    return {r, r};
}
// Without PID loops the field has no register at all. That matters because the same number may
// then belong to another field: 1010 is P10 with PID loops and CM1 without.
constexpr Regs pid_only(int r)
{
    return {r, kNoRegister};
}

// Returns the address of the flag, not its value, so a binding made once keeps following later
// changes of the permissions. Rows that belong to no group pass null instead of calling this.
const bool* group(PargenGroup g)
{
    return &abilita_pargen[static_cast<size_t>(g)];
}

const QString& deg()
{
    // The literal is split before the C because a hex escape takes in every hex digit that
    // follows: written as one piece, the C would be read as part of the escape.
    static const QString unit = QString::fromUtf8("\xC2\xB0" "C");
    return unit;
}

// Scale 1 and the unchanged rule belong together: a register value of 65 is shown as 65 and a
// typed 65 is written as 65. The unit carries its own leading space where one is used, as in the
// seconds and percent units; the degree unit has none.
FieldForm whole(const QString& unit = QString())
{
    return {KeyFamily::Whole, WriteRule::Unchanged, 1, unit};
}
// Differs from whole() in the key family alone. The trailing underscore is there because signed is
// a C++ keyword.
FieldForm signed_(const QString& unit = QString())
{
    return {KeyFamily::Signed, WriteRule::Unchanged, 1, unit};
}
// The rule acts on writing and the scale on showing, and they are given separately, so a caller
// must pass a pair that undo each other, such as Times10 with 0.1 or Unchanged with 1.
FieldForm decimal(WriteRule rule, float scale, const QString& unit)
{
    return {KeyFamily::Decimal, rule, scale, unit};
}
// The register counts tenths of a bar: 15 is shown as 1.5 bar, and a typed 1.5 is written back as
// 15.
FieldForm bar_tenths()
{
    return decimal(WriteRule::Times10, 0.1f, QStringLiteral(" bar"));
}

// Collects the rows in the order they are added, which is also their order from top to bottom
// inside a frame. The references returned by text() and list() point into the rows vector and may
// dangle as soon as another row is added, so a caller must finish its changes to a row before
// adding the next.
class Builder {
public:
    std::vector<PargenField> rows;

    // Applies to the rows added from here until the next call. The page should equal the one given
    // for the frame in pargen_frames(), because the window places a frame by that table and not by
    // the page stored in the field.
    void in(int page, const char* frame)
    {
        page_ = page;
        frame_ = QLatin1String(frame);
    }
    // A text field.
    PargenField& text(const QString& control, Regs r, const FieldForm& form, const qint16& c, const qint16& f,
                      const bool* permission, const char* label, const char* caption)
    {
        PargenField& row = add(control, r, c, f, permission, label, caption);
        row.binding.form = form;
        return row;
    }
    // An option list over a name table.
    PargenField& list(const char* control, Regs r, const TextTable& names, const qint16& c, const qint16& f,
                      const bool* permission, const char* label, const char* caption)
    {
        PargenField& row = add(QLatin1String(control), r, c, f, permission, label, caption);
        row.binding.list = true;
        // Keeps a pointer to the name table, so the table passed in must outlive the bindings; a
        // temporary would leave it dangling.
        row.binding.names = &names;
        return row;
    }

private:
    PargenField& add(const QString& control, Regs r, const qint16& c, const qint16& f, const bool* permission,
                     const char* label, const char* caption)
    {
        PargenField row;
        row.binding.control = control;
        row.binding.reg = r.pid;
        row.binding.reg_no_pid = r.no_pid;
        // Both values have the same type, so the compiler does not notice if they are swapped. The
        // order is the controller's value first and the file's value second.
        row.binding.value = field_value(c, f);
        row.binding.permission = permission;
        // Compares addresses, which works because group() gives the same address for the same
        // group. P10 gets true here; the PID_O2 rows get false, as they carry the lambda flag
        // although their registers exist only with PID loops.
        row.binding.permission_pid_only = permission == group(kPargenPID);
        row.page = page_;
        row.frame = frame_;
        row.label = QLatin1String(label);
        row.caption = QString::fromUtf8(caption);
        rows.push_back(row);
        return rows.back();
    }

    int page_ = 0;
    QString frame_;
};

// The index is part of the control's name and says nothing about its row or register. Temp_SET 9,
// for example, stands sixth in the smoke frame, at register 710.
QString n(const char* name, int i)
{
    return array_name(QLatin1String(name), i);
}

void page_temperature(Builder& b)
{
    // The c and f names are references to the global structures, in pairs: the first is the
    // controller's copy, the second the imported file's. Each row must take the same member from
    // both halves of a pair.
    const auto& ci = config_Impostazioni;
    const auto& fi = file_config_Impostazioni;
    const auto& ct = config_temperature;
    const auto& ft = file_config_temperature;
    const auto& cf = parametri_funzionali;
    const auto& ff = file_parametri_funzionali;
    const bool* temp = group(kPargenTemperature);
    const bool* varie = group(kPargenVarie);

    b.in(0, "Frame_impostazioni");
    PargenField& recipe = b.text(QStringLiteral("TRicetta_inuso"), same(600), whole(), ci.ricetta, fi.ricetta, nullptr,
                                 "Label_temp_2", "Ricetta in uso:");
    // The recipe is stored counting from zero and shown counting from one. Register value 0
    // appears as 1, and a typed 1 is written as 0. The write rule and the shown offset undo each
    // other and must be changed together.
    recipe.binding.form.write = WriteRule::MinusOne;
    recipe.binding.form.shown_offset = 1;
    b.text(QStringLiteral("Tcaldaia"), same(602), whole(deg()), ci.TH_caldaia, fi.TH_caldaia, nullptr, "Label_temp_1",
           "A1 Temperatura set caldaia:");
    b.text(QStringLiteral("Tpompa1"), same(601), whole(deg()), ci.Pompa1, fi.Pompa1, nullptr, "Label_temp_0",
           "A2 Temperatura ON pompa 1:");
    b.text(QStringLiteral("Tpompa_ricircolo"), same(605), whole(deg()), ci.A3_Pompa_ricircolo, fi.A3_Pompa_ricircolo,
           nullptr, "Label_temp_3", "A3 Temperatura OFF pompa ricircolo:");

    b.in(0, "Frame_fumi");
    b.text(n("Temp_SET", 0), same(700), whole(deg()), ct.F16_TH_Fumi_off, ft.F16_TH_Fumi_off, temp, "Label_fumi_0",
           "F16 Temperatura fumi OFF:");
    b.text(n("Temp_SET", 1), same(701), whole(deg()), ct.F18_TH_Fumi_on, ft.F18_TH_Fumi_on, temp, "Label_fumi_1",
           "F18 Temperatura fumi ON:");
    b.text(n("Temp_SET", 2), same(702), whole(deg()), ct.F21_TH_Fumi_fast, ft.F21_TH_Fumi_fast, temp, "Label_fumi_2",
           "F21 Temperatura fumi Fast:");
    b.text(n("Temp_SET", 3), same(703), whole(deg()), ct.F22_TH_Fumi_max, ft.F22_TH_Fumi_max, temp, "Label_fumi_3",
           "F22 Temperatura fumi MAX:");
    b.list("FF1_TEST_Fiamma", same(709), STR_OFF_ON, ct.FF1_TEST_Fiamma_on, ft.FF1_TEST_Fiamma_on, temp,
           "Label_fumi_4", "TF Test fiamma:");
    b.text(n("Temp_SET", 9), same(710), whole(deg()), ct.F28_TH_Fiamma_on, ft.F28_TH_Fiamma_on, temp, "Label_fumi_5",
           "F28 Temperatura fiamma ON:");
    b.text(n("Temp_SET", 10), same(711), whole(deg()), ct.F29_TH_Fiamma_fast, ft.F29_TH_Fiamma_fast, temp,
           "Label_fumi_6", "F31 Temperatura fiamma Fast:");
    b.text(n("Temp_SET", 11), same(713), whole(deg()), ct.F19_TH_Fumi_Delta, ft.F19_TH_Fumi_Delta, nullptr,
           "Label_fumi_7", "F19 Delta Temperatura start freddo:");

    b.in(0, "Frame_temperature");
    b.text(n("Temp_SET", 4), same(704), whole(deg()), ct.A04_TH_Caldaia_sicur, ft.A04_TH_Caldaia_sicur, temp,
           "Label_param_0", "A04 Temperatura caldaia sicurezza:");
    PargenField& a05 = b.text(n("Temp_SET", 5), same(705), whole(deg()), ct.A05_Delta_modulazione,
                              ft.A05_Delta_modulazione, temp, "Label_param_1", "A05 Delta modulazione:");
    // Gives the same register a second form for steam: 5 reads as 5 degrees in the normal form and
    // as 0.5 bar in this one. It must be set before the next row is added, while the reference is
    // still good.
    a05.binding.steam_form = bar_tenths();
    b.text(n("Temp_SET", 6), same(706), whole(deg()), ct.A06_TH_Caldaia_alarm, ft.A06_TH_Caldaia_alarm, temp,
           "Label_param_2", "A06 temperatura caldaia allarme:");
    b.text(n("Temp_SET", 7), same(707), whole(deg()), ct.F40_TH_Caldaia_min, ft.F40_TH_Caldaia_min, temp,
           "Label_param_3", "F40 temperatura SET caldaia MIN:");
    b.text(n("Temp_SET", 8), same(708), whole(deg()), ct.F41_TH_Caldaia_max, ft.F41_TH_Caldaia_max, varie,
           "Label_param_4", "F41 temperatura SET caldaia MAX:");
    // This row and the next come from the functional parameters at 1005 and 1006, in the middle of
    // the temperature registers. A frame may mix structures and register ranges, since each row
    // carries its own.
    b.text(QStringLiteral("TP9_Time_TH_non_ON"), same(1005), whole(QStringLiteral(" sec")), cf.P9_Time_TH_non_ON,
           ff.P9_Time_TH_non_ON, temp, "Label_param_5", "P9 Timer coclee PID low:");
    b.text(QStringLiteral("TXT_P14_Vx_Vent_salto"), same(1006), whole(QStringLiteral(" %")), cf.P30_VxSalto,
           ff.P30_VxSalto, varie, "Label_param_6", "P30 Velocit\xC3\xA0 ventilatore salto:");
    b.text(n("Temp_SET", 12), same(712), whole(deg()), ct.A10_Delta_pompe, ft.A10_Delta_pompe, nullptr,
           "Label_param_7", "A10 Isteresi ON/OFF pompe:");

    b.in(0, "Frame_gener");
    b.text(QStringLiteral("Press_caldaia"), same(604), bar_tenths(), ci.S00_Press_lavoro, fi.S00_Press_lavoro, nullptr,
           "Label_temp_4", "S00 Pressione caldaia:");

    b.in(0, "Frame_preset");
    // Arrays of pointers to the members, parallel with the labels and captions below.
    // Dereferencing them passes the global member itself to text(), not a local copy that would
    // die with this function.
    const qint16* presets_c[] = {&ci.Preset_1, &ci.Preset_2, &ci.Preset_3, &ci.Preset_4};
    const qint16* presets_f[] = {&fi.Preset_1, &fi.Preset_2, &fi.Preset_3, &fi.Preset_4};
    static const char* const preset_labels[] = {"Label_preset_0", "Label_preset_1", "Label_preset_2",
                                                "Label_preset_3"};
    static const char* const preset_captions[] = {"PS1 Preimpostazione 1:", "PS2 Preimpostazione 2:",
                                                  "PS3 Preimpostazione 3:", "PS4 Preimpostazione 4:"};
    for (int i = 0; i < 4; ++i) {
        // The four presets take registers 607 to 610. The normal form is of the decimal family
        // with scale 1, so 60 stays 60 degrees; in the steam form set below, a register value of
        // 15 stands for 1.5 bar.
        PargenField& p = b.text(n("Preset_A1_S00", i), same(607 + i), decimal(WriteRule::Unchanged, 1, deg()),
                                *presets_c[i], *presets_f[i], nullptr, preset_labels[i], preset_captions[i]);
        p.binding.steam_form = bar_tenths();
    }
}

void page_start_stop_pid_coclee(Builder& b)
{
    const auto& cf = parametri_funzionali;
    const auto& ff = file_parametri_funzionali;
    const bool* ss = group(kPargenStartStop);
    const bool* pid = group(kPargenPID);

    b.in(1, "Frame_modoStartStop");
    b.text(QStringLiteral("P2_Tentativi_accens"), same(1000), whole(), cf.P2_Tentativi_accensione,
           ff.P2_Tentativi_accensione, ss, "Label_startstop_0", "P2 Tentativi accensione:");
    b.list("LB_P3_Modo_OFF_TA", same(1001), STR_modo_OFF, cf.P3_Modo_OFF_ta, ff.P3_Modo_OFF_ta, ss,
           "Label_startstop_1", "P3 Modo OFF TA:");
    b.list("LB_P8_Spegnimento", same(1002), STR_modo_PULIZIA, cf.P8_Spegnimento, ff.P8_Spegnimento, ss,
           "Label_startstop_2", "P8 Modo OFF:");
    b.list("LB_P22_RTC_enable", same(1003), STR_OFF_ON, cf.C1_RTC_enable, ff.C1_RTC_enable, ss, "Label_startstop_3",
           "C1 Chrono enable:");
    b.list("LB_P23_Backup_caldaia", same(1004), STR_modo_BACKUP, cf.P23_Backup_caldaia, ff.P23_Backup_caldaia, ss,
           "Label_startstop_4", "P23 Backup Gas:");
    b.list("LB_PT1_modo_portello", same(1009), STR_PT1_modo_portello, cf.PT1_modo_portello, ff.PT1_modo_portello, ss,
           "Label_startstop_5", "PT1 Modo portello:");
    // The one row of this frame whose register moves. With PID loops it sits at 1014, because 1010
    // to 1013 then hold the PID mode and the three stall limits; without them it drops to 1010.
    b.list("LB_CM1_CLOCK_mantenimento", {1014, 1010}, STR_CM1_CLOCK_mantenimento, cf.CM1_CLOCK_mantenimento,
           ff.CM1_CLOCK_mantenimento, ss, "Label_startstop_6", "CM1 ingresso orologio:");

    // The rows of this frame exist only with PID loops, both by register and by permission. The
    // window also hides the frame by its name when the shown identity has no PID, so the name must
    // not change on one side alone.
    b.in(2, "Frame_modoPID");
    b.list("LB_P10_PLC_PID_mode", pid_only(1010), STR_BST_PID, cf.P10_PLC_PID_mode, ff.P10_PLC_PID_mode, pid,
           "Label_modoPID_0", "P10 Modo BST/PID:");
    b.text(n("TXT_stallo_ventole", 0), pid_only(1011), whole(QStringLiteral(" %")), cf.P12_Min_Ventola,
           ff.P12_Min_Ventola, pid, "Label_modoPID_1", "P12 Stallo ventilatore comburente:");
    b.text(n("TXT_stallo_ventole", 1), pid_only(1012), whole(QStringLiteral(" %")), cf.P13_Min_Aspirazione,
           ff.P13_Min_Aspirazione, pid, "Label_modoPID_2", "P13 Stallo ventilatore aspirazione:");
    b.text(n("TXT_stallo_ventole", 2), pid_only(1013), whole(QStringLiteral(" %")), cf.P15_Min_Secondaria,
           ff.P15_Min_Secondaria, pid, "Label_modoPID_3", "P15 Stallo vent secondaria:");

    // Page 13 is filled here, ahead of page 3. That does no harm: the window finds each row's
    // frame by name, so only the order of rows within one frame shows on screen.
    b.in(13, "Frame_modo_coclee");
    b.list("LB_PC1_modo_coclee", pid_only(1015), lista_modo_uscite, cf.PC1_modo_coclee, ff.PC1_modo_coclee, pid,
           "Label_modo_coclee_0", "PC1 Modo operativo:");
    b.text(n("TXT_modo_coclee", 0), pid_only(1016), whole(QStringLiteral(" %")), cf.PC2_MinSPD_coclee,
           ff.PC2_MinSPD_coclee, pid, "Label_modo_coclee_1", "PC2 velocit\xC3\xA0 minima motoriduttore:");
}

// The registers run from 7000 to 7011 without a gap across the two frames. The list at 7007 has no
// TSETSol index, so the text fields follow 7000 + index up to index 6 and 7001 + index from 7 on:
// TSETSol 10 is at 7011.
void page_solar(Builder& b)
{
    const auto& c = config_Solare;
    const auto& f = file_config_Solare;
    const bool* sol = group(kPargenSolare);
    b.in(3, "Frame_solare");
    b.text(n("TSETSol", 0), same(7000), signed_(deg()), c.DTO, f.DTO, sol, "Label_solare_0", "S1 Delta T ON:");
    b.text(n("TSETSol", 1), same(7001), signed_(deg()), c.DTF, f.DTF, sol, "Label_solare_1", "S2 Delta T OFF:");
    b.text(n("TSETSol", 2), same(7002), signed_(deg()), c.Temp_EM, f.Temp_EM, sol, "Label_solare_2",
           "S3 Sol.HIGH temp:");
    b.text(n("TSETSol", 3), same(7003), signed_(deg()), c.Temp_CMN, f.Temp_CMN, sol, "Label_solare_3",
           "S5 Sol.LOW temp:");
    b.text(n("TSETSol", 4), same(7004), signed_(deg()), c.Temp_CFR, f.Temp_CFR, sol, "Label_solare_4",
           "S6 Sol ICE temp:");
    b.text(n("TSETSol", 5), same(7005), signed_(deg()), c.Temp_SMX, f.Temp_SMX, sol, "Label_solare_5",
           "S7 Temp.max boiler:");
    b.text(n("TSETSol", 6), same(7006), signed_(deg()), c.Temp_CALD, f.Temp_CALD, sol, "Label_solare_6",
           "S8 MIN reintegro:");
    b.list("LB_Modo_reintegro", same(7007), STR_modo_REINTEGRO, c.Modo_reintegro, f.Modo_reintegro, sol,
           "Label_solare_7", "S9 Modo reintegro:");
    b.in(3, "Frame_accumuli");
    b.text(n("TSETSol", 7), same(7008), signed_(deg()), c.DTO_POMPA2, f.DTO_POMPA2, sol, "Label_solare_8",
           "S10 Delta T ON pompa 2 boiler:");
    b.text(n("TSETSol", 8), same(7009), signed_(deg()), c.DTF_POMPA2, f.DTF_POMPA2, sol, "Label_solare_9",
           "S11 Delta T OFF pompa 2 boiler:");
    b.text(n("TSETSol", 9), same(7010), signed_(deg()), c.DTO_POMPA3, f.DTO_POMPA3, sol, "Label_solare_10",
           "S12 Delta T ON pompa 3 puffer:");
    b.text(n("TSETSol", 10), same(7011), signed_(deg()), c.DTF_POMPA3, f.DTF_POMPA3, sol, "Label_solare_11",
           "S13 Delta T OFF pompa 3 puffer:");
}

void page_probes(Builder& b)
{
    const auto& c = config_Sonde;
    const auto& f = file_config_Sonde;
    const bool* pr = group(kPargenPressione);
    const bool* la = group(kPargenLambda);
    const QString pa = QStringLiteral(" pa");
    const QString sec = QStringLiteral(" sec");
    const QString pct = QStringLiteral(" %");

    b.in(4, "Frame_pressometro");
    // Rows follow the captions and not the registers or the control indexes. Register 906, with
    // control index 8, comes after 914, so a new row should take its register from its own
    // parameter and not from the row above.
    b.list("LB_PR00_Test_acc", same(905), STR_PR00_prescam, c.PR00_Test_acc, f.PR00_Test_acc, pr, "Label_press_0",
           "PR00 Test ChkUp:");
    b.text(n("Pressometro", 0), same(907), signed_(pa), c.PR01_Set_press, f.PR01_Set_press, pr, "Label_press_1",
           "PR01 Set press.riferimento NOR/PID:");
    b.text(n("Pressometro", 1), same(908), signed_(pa), c.PR02_Range_press, f.PR02_Range_press, pr, "Label_press_2",
           "PR02 Range pressione:");
    b.text(n("Pressometro", 7), same(909), signed_(sec), c.PR03_aspira_adj, f.PR03_aspira_adj, pr, "Label_press_3",
           "PR03 Campionamento:");
    b.text(n("Pressometro", 2), same(910), signed_(pa), c.PR30_Press_min, f.PR30_Press_min, pr, "Label_press_4",
           "PR30 Pressione MIN:");
    b.text(n("Pressometro", 3), same(911), signed_(pa), c.PR31_Press_max, f.PR31_Press_max, pr, "Label_press_5",
           "PR31 Pressione MAX:");
    b.text(n("Pressometro", 4), same(912), signed_(sec), c.PR40_Time_allar, f.PR40_Time_allar, pr, "Label_press_6",
           "PR40 Ritardo errore pressione:");
    b.text(n("Pressometro", 5), same(913), signed_(pct), c.PR50_VAmin, f.PR50_VAmin, pr, "Label_press_7",
           "PR50 Vel.Aspirazione MIN:");
    b.text(n("Pressometro", 6), same(914), signed_(pct), c.PR51_VAmax, f.PR51_VAmax, pr, "Label_press_8",
           "PR51 Vel.Aspirazione MAX:");
    b.text(n("Pressometro", 8), same(906), signed_(pa), c.PR04_Set_press, f.PR04_Set_press, pr, "Label_press_9",
           "PR04 Set press.riferimento accensione:");
    // From here to the end of the hydraulic frame the register depends on the PID loops. With
    // them, 915 to 920 hold the six lambda PID values and these fields follow at 921 to 926;
    // without them, each moves down by six, so 921 becomes 915 and 926 becomes 920.
    b.list("LB_PR80_Tipo_Sensore", {921, 915}, lista_sonde_press_camera, c.PR80_Probe_type, f.PR80_Probe_type, pr,
           "Label_press_10", "PR80 Tipo sensore:");
    b.text(n("Pressometro", 9), {922, 916}, signed_(QStringLiteral(" mV")), c.PR81_Offset_sensore_0pa,
           f.PR81_Offset_sensore_0pa, pr, "Label_press_11", "PR81 Offset sensore 0 pa:");

    // Has a page of its own but shares the permission group of the chamber pressure, so one flag
    // governs both frames.
    b.in(12, "Frame_press_idraulica");
    b.text(n("Press_idraulica", 0), {923, 917}, bar_tenths(), c.PI30_Press_min, f.PI30_Press_min, pr,
           "Label_press_idraulica_0", "PI30 Pressione MIN:");
    b.text(n("Press_idraulica", 1), {924, 918}, bar_tenths(), c.PI31_Press_max, f.PI31_Press_max, pr,
           "Label_press_idraulica_1", "PI31 Pressione MAX:");
    // Stays in the decimal family like the pressures above it, but with scale 1: a register value
    // of 30 is 30 seconds, not 3.
    b.text(n("Press_idraulica", 2), {925, 919}, decimal(WriteRule::Unchanged, 1, sec), c.PI40_Time_allar,
           f.PI40_Time_allar, pr, "Label_press_idraulica_2", "PI40 Ritardo errore pressione:");
    b.list("LB_PI80_Tipo_Sensore", {926, 920}, lista_sonde_press_idraulica, c.PI80_Probe_type, f.PI80_Probe_type, pr,
           "Label_press_idraulica_3", "PI80 Tipo sensore:");

    // Has no leading space, unlike the percent unit above, so the two are not interchangeable on
    // screen.
    const QString o2 = QStringLiteral("%");
    b.in(5, "Frame_Lambda");
    b.list("LB_L00_Lambda_mode", same(900), STR_Lambda, c.L00_Lambda_mode, f.L00_Lambda_mode, la, "Label_lambda_0",
           "L00 modo operativo:");
    // Kept in tenths of a percent, so 85 in the register is shown as 8.5. The three ranges below
    // are unscaled, and 10 there means 10 percent.
    b.text(n("Lambda", 0), same(901), decimal(WriteRule::Times10, 0.1f, o2), c.L01_Set_o2, f.L01_Set_o2, la,
           "Label_lambda_1", "L01 Set O2 riferimento:");
    b.text(n("Lambda", 1), same(902), decimal(WriteRule::Unchanged, 1, o2), c.L03_Range_primaria,
           f.L03_Range_primaria, la, "Label_lambda_2", "L03 Range regolazione primaria:");
    b.text(n("Lambda", 2), same(903), decimal(WriteRule::Unchanged, 1, o2), c.L04_Range_secondaria,
           f.L04_Range_secondaria, la, "Label_lambda_3", "L04 Range regolazione secondaria:");
    b.text(n("Lambda", 3), same(904), decimal(WriteRule::Unchanged, 1, o2), c.L05_Range_coclee, f.L05_Range_coclee,
           la, "Label_lambda_4", "L05 Range regolazione coclee:");
    b.in(5, "Frame_PID_lambda");
    // These values are shown and written raw, with the step named in the caption: going by it, 150
    // means a coefficient of 1.50, and a sampling value of 5 means one second. A scale added here
    // would contradict the captions.
    b.text(n("PID_O2", 0), pid_only(915), signed_(), c.Kp, f.Kp, la, "Label_PIDlambda_0", "L31 Coefficente Kp (0,01):");
    b.text(n("PID_O2", 1), pid_only(916), signed_(), c.Ki, f.Ki, la, "Label_PIDlambda_1", "L32 Coefficente Ki (0,01):");
    b.text(n("PID_O2", 2), pid_only(917), signed_(), c.Kd, f.Kd, la, "Label_PIDlambda_2", "L33 Coefficente Kd (0,01):");
    b.text(n("PID_O2", 3), pid_only(918), signed_(), c.Campionamento, f.Campionamento, la, "Label_PIDlambda_3",
           "L34 Campionamento (200ms):");
    b.text(n("PID_O2", 4), pid_only(919), signed_(pct), c.Limite_OUT_min, f.Limite_OUT_min, la, "Label_PIDlambda_4",
           "L35 Limite MIN uscita:");
    b.text(n("PID_O2", 5), pid_only(920), signed_(pct), c.Limite_OUT_max, f.Limite_OUT_max, la, "Label_PIDlambda_5",
           "L36 Limite MAX uscita:");
}

void page_auxiliaries(Builder& b)
{
    const auto& c = config_ausiliari;
    const auto& f = file_config_ausiliari;
    const QString sec = QStringLiteral(" sec");
    const QString min = QStringLiteral(" min");

    b.in(6, "Frame_stellare");
    b.text(n("Stellare_SET", 0), same(800), whole(sec), c.P50_Pre_stellare, f.P50_Pre_stellare,
           group(kPargenGeneral), "Label_stellare_0", "P50 anticipo pre accensione:");
    b.text(n("Stellare_SET", 1), same(801), whole(sec), c.P51_Post_stellare, f.P51_Post_stellare,
           group(kPargenGeneral), "Label_stellare_1", "P51 ritardo post spegnimento:");

    // Work and pause times alternate, and the register is 807 plus the control index, which ends
    // at 812 for index 5.
    b.in(7, "Frame_griglia_mobile");
    const bool* gr = group(kPargenGriglia);
    b.text(n("Griglia_SET", 0), same(807), whole(sec), c.GLx0, f.GLx0, gr, "Label_griglia_0", "GL0 Lavoro accensione:");
    b.text(n("Griglia_SET", 1), same(808), whole(sec), c.GPx0, f.GPx0, gr, "Label_griglia_1", "GP0 Pausa accensione:");
    b.text(n("Griglia_SET", 2), same(809), whole(sec), c.GLx5, f.GLx5, gr, "Label_griglia_2", "GL5 Lavoro PID/Normale:");
    b.text(n("Griglia_SET", 3), same(810), whole(sec), c.GPx5, f.GPx5, gr, "Label_griglia_3", "GP5 Pausa PID/Normale:");
    b.text(n("Griglia_SET", 4), same(811), whole(sec), c.GLx11, f.GLx11, gr, "Label_griglia_4",
           "GL11 Lavoro pulizia finale:");
    b.text(n("Griglia_SET", 5), same(812), whole(sec), c.GPx11, f.GPx11, gr, "Label_griglia_5",
           "GP11 Pausa pulizia finale:");

    b.in(8, "Frame_estrazione");
    const bool* ce = group(kPargenCeneri);
    // Work times are in seconds and pause times in minutes, and nothing is converted: a typed 5 is
    // written as 5 in both, meaning 5 seconds here and 5 minutes in the next row.
    b.text(n("Ceneri_SET", 0), same(813), signed_(sec), c.P54_Lav_ceneri, f.P54_Lav_ceneri, ce, "Label_ceneri_0",
           "P54 Lavoro estrattore ceneri:");
    b.text(n("Ceneri_SET", 1), same(814), signed_(min), c.P55_Pau_ceneri, f.P55_Pau_ceneri, ce, "Label_ceneri_1",
           "P55 Pausa estrattore ceneri:");
    // The register jumps from 814 to 818, because 815 to 817 belong to the exchanger frame. From
    // index 2 to 5 it is 816 plus the index. These four rows have no permission group, unlike the
    // two above.
    b.text(n("Ceneri_SET", 2), same(818), signed_(sec), c.P63_Lav_ceneri, f.P63_Lav_ceneri, nullptr, "Label_ceneri_2",
           "P63 Lavoro estrattore ceneri 2:");
    b.text(n("Ceneri_SET", 3), same(819), signed_(min), c.P64_Pau_ceneri, f.P64_Pau_ceneri, nullptr, "Label_ceneri_3",
           "P64 Pausa estrattore ceneri 2:");
    b.text(n("Ceneri_SET", 4), same(820), signed_(sec), c.P65_Lav_ceneri, f.P65_Lav_ceneri, nullptr, "Label_ceneri_4",
           "P65 Lavoro estrattore ceneri 3:");
    b.text(n("Ceneri_SET", 5), same(821), signed_(min), c.P66_Pau_ceneri, f.P66_Pau_ceneri, nullptr, "Label_ceneri_5",
           "P66 Pausa estrattore ceneri 3:");

    b.in(9, "Frame_scambiatore");
    const bool* va = group(kPargenVarie);
    // Both times of this frame are in minutes, the work time included, unlike the ash extractor's.
    b.text(n("clean_fasciotubi", 0), same(815), whole(min), c.P56_Pau_Fascio_tubi, f.P56_Pau_Fascio_tubi, va,
           "Label_fasciotubi_0", "P56 Intervallo pulizia:");
    b.text(n("clean_fasciotubi", 1), same(816), whole(min), c.P57_Lav_Fascio_tubi, f.P57_Lav_Fascio_tubi, va,
           "Label_fasciotubi_1", "P57 lavoro pulizia:");
    b.list("LB_P62_Pulizia_notturna", same(817), STR_P62_ExClean, c.P62_Pulizia_notturna, f.P62_Pulizia_notturna,
           nullptr, "Label_fasciotubi_2", "P62 orario pulizia:");

    // Uses registers 802 to 806, below those of the grate and ash pages; the page number says
    // nothing about the place in the register range.
    b.in(10, "Frame_agitatore");
    const bool* si = group(kPargenSilos);
    b.text(n("Agitatore_SET", 0), same(802), whole(sec), c.P52_Lav_agitatore, f.P52_Lav_agitatore, si,
           "Label_agitatore_0", "P52 Lavoro agitatore:");
    b.text(n("Agitatore_SET", 1), same(803), whole(sec), c.P53_Pau_agitatore, f.P53_Pau_agitatore, si,
           "Label_agitatore_1", "P53 Pausa agitatore:");
    b.text(n("Agitatore_SET", 2), same(804), whole(sec), c.P59_ritardo_livello, f.P59_ritardo_livello, si,
           "Label_agitatore_2", "P59 Ritardo sensore livello:");
    b.text(n("Agitatore_SET", 3), same(805), whole(sec), c.P60_Scuote_agitatore, f.P60_Scuote_agitatore, si,
           "Label_agitatore_3", "P60 Lavoro riserva:");
    b.list("LB_P61_Modo_riserva", same(806), STR_RES_MODE, c.P61_Modo_riserva, f.P61_Modo_riserva, si,
           "Label_agitatore_4", "P61 Modo riserva:");
}

// Gathers settings from two structures that need no permission group, so each row passes null.
void page_other(Builder& b)
{
    b.in(11, "Frame_misure");
    b.text(QStringLiteral("TXT_K1_Portata_oraria"), same(1007), whole(), parametri_funzionali.K1_Portata_oraria,
           file_parametri_funzionali.K1_Portata_oraria, nullptr, "Label_misure_0",
           "K1 Portata oraria pompa/vent L/h MC/h:");
    b.in(11, "Frame_varie");
    b.list("LB_Language", same(603), STR_Lingua, config_Impostazioni.Language, file_config_Impostazioni.Language,
           nullptr, "Label_varie_0", "Lingua:");
    b.text(QStringLiteral("GR1_save_grafici"), same(1008), whole(QStringLiteral(" min")),
           parametri_funzionali.GR1_save_grafici, file_parametri_funzionali.GR1_save_grafici, nullptr, "Label_varie_1",
           "GR1 intervallo aggiornamento dati grafici:");
}

// The calls may change places without moving anything on screen, as long as the rows of one frame
// keep their order. The rows are copied out, so references taken from the Builder do not point
// into the result.
std::vector<PargenField> build_fields()
{
    Builder b;
    page_temperature(b);
    page_start_stop_pid_coclee(b);
    page_solar(b);
    page_probes(b);
    page_auxiliaries(b);
    page_other(b);
    return b.rows;
}

} // namespace

// Built on the first call and never rebuilt, so references to its rows stay good for the rest of
// the run. Captions here are the built-in ones; the bindings still see current permissions,
// because they hold addresses of the flags.
const std::vector<PargenField>& pargen_fields()
{
    static const std::vector<PargenField> fields = build_fields();
    return fields;
}

// Makes a new table on each call, in field order. A caller may alter its own copy without touching
// the shared fields, but the permission and name-table pointers inside still lead to the same
// objects.
BindingTable pargen_bindings()
{
    BindingTable table;
    for (const PargenField& f : pargen_fields())
        table.push_back(f.binding);
    return table;
}

// The order within a page matters, since the window puts each frame in turn into the shorter of
// two columns; the order between pages does not. The name is the key that fields are matched by,
// and must be unique; captions need not be, as two frames are both called Varie.
const std::vector<PargenFrame>& pargen_frames()
{
    static const std::vector<PargenFrame> frames{
        {QStringLiteral("Frame_impostazioni"), QStringLiteral("Temperature"), 0},
        {QStringLiteral("Frame_fumi"), QStringLiteral("Fumi"), 0},
        {QStringLiteral("Frame_temperature"), QStringLiteral("Impostazioni funzionamento"), 0},
        {QStringLiteral("Frame_gener"), QStringLiteral("Varie"), 0},
        {QStringLiteral("Frame_preset"), QStringLiteral("Preset"), 0},
        {QStringLiteral("Frame_modoStartStop"), QStringLiteral("Modo start/stop"), 1},
        {QStringLiteral("Frame_modoPID"), QStringLiteral("Modo PID"), 2},
        {QStringLiteral("Frame_solare"), QStringLiteral("Solare"), 3},
        {QStringLiteral("Frame_accumuli"), QStringLiteral("Boiler - Puffer"), 3},
        {QStringLiteral("Frame_pressometro"), QStringLiteral("Pressione camera combustione"), 4},
        {QStringLiteral("Frame_Lambda"), QStringLiteral("Sonda Lambda"), 5},
        {QStringLiteral("Frame_PID_lambda"), QStringLiteral("PID O2 lambda"), 5},
        {QStringLiteral("Frame_stellare"), QStringLiteral("Valvola stellare / Iniettore camera"), 6},
        {QStringLiteral("Frame_griglia_mobile"), QStringLiteral("Griglia mobile"), 7},
        {QStringLiteral("Frame_estrazione"), QStringLiteral("Estrazione ceneri"), 8},
        {QStringLiteral("Frame_scambiatore"), QStringLiteral("Pulizia fascio tubiero e filtro fumi"), 9},
        {QStringLiteral("Frame_agitatore"), QStringLiteral("Agitatore silos"), 10},
        {QStringLiteral("Frame_misure"), QStringLiteral("Misurazioni"), 11},
        {QStringLiteral("Frame_varie"), QStringLiteral("Varie"), 11},
        {QStringLiteral("Frame_press_idraulica"), QStringLiteral("Pressione circuito idraulico"), 12},
        {QStringLiteral("Frame_modo_coclee"), QStringLiteral("Modo operativo coclee PID/Normale/Modulazione"), 13},
    };
    return frames;
}

// The position is the page number: entry 4 is the chamber pressure, the page that the window ties
// to the pressure option. Inserting a caption in the middle means renumbering the frames, the in()
// calls and the plant options. Too many entries fail to compile, but too few would leave empty
// tabs at the end.
const std::array<QString, kPargenPages>& pargen_tab_captions()
{
    static const std::array<QString, kPargenPages> captions{
        QStringLiteral("Temperature"),      QStringLiteral("Modo start/stop"),     QStringLiteral("BST/PID"),
        QStringLiteral("Solare"),           QStringLiteral("Pressione camera"),    QStringLiteral("Sonda lambda"),
        QStringLiteral("Valvola stellare"), QStringLiteral("Griglia mobile"),      QStringLiteral("Ceneri"),
        QStringLiteral("Pulizia scambiatore"), QStringLiteral("Silos"),           QStringLiteral("Altro.."),
        QStringLiteral("Pressione idraulica"), QStringLiteral("Modo Coclee"),
    };
    return captions;
}
