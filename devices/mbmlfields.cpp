/*
 * Builds the one table that describes the window's fields, tying each control name to a parameter
 * word, a unit or option list, a tab, a frame and a label. build() fills it through Builder, and
 * mbml_fields keeps the result for the life of the program. The window lays out its controls from
 * this table, mbml_bindings hands the binding part to the base window, and the stored word later
 * leads to the register number. Control, frame and label names are plain strings, so a change here
 * must be matched in mbml_frames and in the text table.
 */
#include "devices/mbmlfields.h"

#include "core/vocabulary.h"

namespace {

using P = T_parametri_ML;
using Word = qint16 P::*;

const QString& deg()
{
    // The literal is split because a hex escape takes in every hex digit that follows, and C is
    // one: unsplit, the second escape would read as B0C. The two bytes are the degree sign in
    // UTF-8.
    static const QString unit = QString::fromUtf8("\xC2\xB0" "C");
    return unit;
}

// Collects rows in call order. Each public method goes through add, which fills the common part,
// and then sets what differs between a text box and an option list.
class Builder {
public:
    std::vector<MBMLField> rows;

    void text(const QString& control, Word word, const QString& unit, int tab, const char* frame,
              const QString& label)
    {
        // The reference points into rows and holds until the next add, which may move the vector's
        // storage; finish with it before adding another row.
        MBMLField& f = add(control, word, tab, frame, label);
        f.binding.form = {KeyFamily::Whole, WriteRule::Unchanged, 1, unit};
    }
    void list(const char* control, Word word, const TextTable& names, int tab, const char* frame,
              const QString& label)
    {
        MBMLField& f = add(QLatin1String(control), word, tab, frame, label);
        f.binding.list = true;
        // Stores the address of the table, not a copy, so the table passed in must outlive the
        // rows.
        f.binding.names = &names;
    }
    // Members first, first + 1, ... of an array, each with the next word.
    void array(const char* control, std::initializer_list<Word> words, std::initializer_list<QString> units,
               int tab, const char* frame, const char* label_array, std::initializer_list<int> labels)
    {
        // Words and labels advance together without a check, so both lists need the same length,
        // and units needs at least one entry.
        int i = 0;
        const auto* unit = units.begin();
        const auto* label = labels.begin();
        for (Word w : words) {
            text(array_name(QLatin1String(control), i), w, *unit, tab, frame,
                 array_name(QLatin1String(label_array), *label));
            ++i;
            // The last unit serves for the remaining words. {deg()} therefore covers all four
            // words of Temp_SET, while a list with mixed units has to name each one up to the last
            // change.
            if (unit + 1 != units.end())
                ++unit;
            ++label;
        }
    }

private:
    MBMLField& add(const QString& control, Word word, int tab, const char* frame, const QString& label)
    {
        MBMLField f;
        f.binding.control = control;
        // One member pointer picks the same word in the controller's record and in the imported
        // one, so the two sources cannot drift apart for a field.
        f.binding.value = field_value(parametri_ML.*word, file_parametri_ML.*word);
        f.word = word;
        f.tab = tab;
        f.frame = frame;
        f.label = label;
        rows.push_back(std::move(f));
        return rows.back();
    }
};

QString lbl(const char* array, int i)
{
    return array_name(QLatin1String(array), i);
}

std::vector<MBMLField> build()
{
    const QString pa = QStringLiteral(" pa");
    const QString sec = QStringLiteral(" sec");
    const QString pct = QStringLiteral(" %");
    const QString min = QStringLiteral(" min");
    Builder b;
    b.text(QStringLiteral("Tpompa1"), &P::Pompa1, deg(), 1, "Frame_impostazioni", lbl("Label_temp", 0));
    b.text(QStringLiteral("Tcaldaia"), &P::TH_caldaia, deg(), 1, "Frame_impostazioni", lbl("Label_temp", 1));
    b.text(QStringLiteral("Tpompa_ricircolo"), &P::A3_Pompa_ricircolo, deg(), 1, "Frame_impostazioni",
           lbl("Label_temp", 2));
    // The window's eventFilter recognises this control by its name to limit the digits typed, so
    // renaming it here alone would drop that limit.
    b.text(QStringLiteral("Potenza_PFC"), &P::PFC, QString(), 1, "Frame_impostazioni", lbl("Label_temp", 3));
    b.text(QStringLiteral("P2_Tentativi_accens"), &P::P2_Tentativi_accensione, QString(), 2, "Frame_modoStartStop",
           lbl("Label_startstop", 0));
    b.list("LB_P3_Modo_OFF_TA", &P::P3_Modo_OFF_ta, STR_modo_OFF, 2, "Frame_modoStartStop",
           lbl("Label_startstop", 1));
    b.list("LB_P8_Spegnimento", &P::P8_Spegnimento, STR_modo_PULIZIA, 2, "Frame_modoStartStop",
           lbl("Label_startstop", 2));
    b.text(QStringLiteral("Agitatore_SET"), &P::P59_ritardo_livello, sec, 2, "Frame_modoStartStop",
           lbl("Label_agitatore", 2));
    b.list("LB_P61_Modo_riserva", &P::P61_Modo_riserva, STR_RES_MODE, 2, "Frame_modoStartStop",
           lbl("Label_agitatore", 4));
    b.array("Temp_SET", {&P::F16_TH_Fumi_off, &P::F18_TH_Fumi_on, &P::F21_TH_Fumi_fast, &P::F22_TH_Fumi_max},
            {deg()}, 1, "Frame_fumi", "Label_fumi", {0, 1, 2, 3});
    // Temp_SET(4) to (8) continue the array in another frame.
    const Word params[] = {&P::A04_TH_Caldaia_sicur, &P::A05_Delta_modulazione, &P::A06_TH_Caldaia_alarm,
                           &P::F40_TH_Caldaia_min, &P::F41_TH_Caldaia_max};
    // Control numbers run on from 4 while label numbers restart at 0: i = 2 pairs Temp_SET 6 with
    // A06_TH_Caldaia_alarm and Label_param 2.
    for (int i = 0; i < 5; ++i)
        b.text(array_name(QStringLiteral("Temp_SET"), 4 + i), params[i], deg(), 1, "Frame_temperature",
               lbl("Label_param", i));
    b.list("LB_PR00_Test_acc", &P::PR00_Test_acc, STR_PR00_prescam, 3, "Frame_pressometro", lbl("Label_press", 0));
    // The labels do not follow the control numbers. The first box shows PR04_Set_press beside
    // label 9, and boxes 1 to 8 use the labels of the same number.
    b.array("Pressometro",
            {&P::PR04_Set_press, &P::PR01_Set_press, &P::PR02_Range_press, &P::PR03_aspira_adj, &P::PR30_Press_min,
             &P::PR31_Press_max, &P::PR40_Time_allar, &P::PR50_VAmin, &P::PR51_VAmax},
            {pa, pa, pa, sec, pa, pa, sec, pct, pct}, 3, "Frame_pressometro", "Label_press",
            {9, 1, 2, 3, 4, 5, 6, 7, 8});
    b.array("VxVentola",
            {&P::VVx0, &P::VVx4, &P::VVx5P1, &P::VVx5P2, &P::VVx5, &P::VVx7, &P::VVx8, &P::VVx9, &P::VVx10,
             &P::VVx20},
            {pct}, 4, "Frame_primaria", "Label_VP", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    // The last two labels are swapped on purpose of the text table: VAx10 is control 9 with label
    // 10, and VAx20 is control 10 with label 9.
    b.array("VxFumi",
            {&P::VAx0, &P::VAx4, &P::VAx5P1, &P::VAx5P2, &P::VAx5, &P::VAx7, &P::VAx8, &P::VAx9, &P::VAx9b,
             &P::VAx10, &P::VAx20},
            {pct}, 5, "Frame8", "Label_VA", {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 9});
    // CLx9 is control 7 with label 8 and CPER is control 8 with label 7. The tenth word is a
    // percentage, so all ten units are written out.
    b.array("CLPX_Coclea",
            {&P::CLx0, &P::CLx1, &P::CLx4, &P::CLx5P1, &P::CLx5P2, &P::CLx5, &P::CLx7, &P::CLx9, &P::CPER, &P::CVx1},
            {sec, sec, sec, sec, sec, sec, sec, sec, sec, pct}, 6, "Frame_coclea1", "Label_coclea1",
            {0, 1, 2, 3, 4, 5, 6, 8, 7, 9});
    // Control numbers follow position, not the T number: T7 has no entry, so T8 is control 7 and
    // T10 is control 9, whose unit is minutes.
    b.array("TxTempi",
            {&P::T0_Time_preriscaldo, &P::T1_Time_precarica, &P::T2_Time_var, &P::T3_Time_stabilizz,
             &P::T4_Time_automan, &P::T5_Time_mantenim, &P::T6_Time_spegnim, &P::T8_Time_pulizia_acc,
             &P::T9_Time_pulizia_speg, &P::T10_Time_pulizia_pausa, &P::T11_Time_pulizia_lavoro,
             &P::T12_Time_allarme, &P::T14_Time_delay_man},
            {sec, sec, min, min, min, sec, sec, sec, sec, min, sec, sec, sec}, 7, "Frame_tempi", "Label_tempi",
            {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    return b.rows;
}

} // namespace

const std::vector<MBMLField>& mbml_fields()
{
    // Built on the first call and then kept, so references to the table stay valid and the fields
    // keep their order.
    static const std::vector<MBMLField> fields = build();
    return fields;
}

BindingTable mbml_bindings()
{
    BindingTable table;
    // Copies the bindings in table order, so entry n of the result belongs to field n of
    // mbml_fields.
    for (const MBMLField& f : mbml_fields())
        table.push_back(f.binding);
    return table;
}

const std::vector<MBMLFrame>& mbml_frames()
{
    // The order within a tab decides the column a frame lands in, and every frame name used in
    // build() must appear here with the same tab number.
    static const std::vector<MBMLFrame> frames = {
        {"Frame_impostazioni", 1}, {"Frame_fumi", 1},      {"Frame_temperature", 1}, {"Frame_modoStartStop", 2},
        {"Frame_pressometro", 3},  {"Frame_primaria", 4},  {"Frame8", 5},            {"Frame_coclea1", 6},
        {"Frame_tempi", 7},
    };
    return frames;
}
