#include "editors/pargentexts.h"

#include "editors/pargen.h"

#include "core/makers.h"
#include "core/programlog.h"
#include "core/textfile.h"
#include "link/identity.h"
#include "link/richieste.h"
#include "link/tcplink.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace {

// The window's texts as listed for it: section | target | key (" or " the
// steam key) | path (U Unicode, C code page) | default text, in reading order.
const char* const kListedTexts = R"rows(
FORM|(window)|form_caption|U|Parametri generali
FORM|Label_gener(0)|Impostazione|C|Impostazione:
FORM|Label_gener(1)|Costruttore|C|Caldaia:
FORM|Label_gener(2)|Modello|C|Modello:
FORM|Label_fnz_nonpresente|FNZ_NP|C|Funzione non abilitata
FORM|SALVA_parametri_globali|SALVA_parametri_globali|U|Salva le modifiche
FORM|AGGIORNA_parametri_globali|AGGIORNA_parametri_globali|U|Ricarica da Vormex
TABS|TabStrip1 tab 1|Temperature|C|Temperature
TABS|TabStrip1 tab 2|Start_Stop|C|Modo start/Stop
TABS|TabStrip1 tab 3|BST_PID|C|BST/PID
TABS|TabStrip1 tab 4|Solare|C|Solare
TABS|TabStrip1 tab 5|Pres_camera|C|Pressione camera
TABS|TabStrip1 tab 6|Sonda_Lambda|C|Sonda Lambda
TABS|TabStrip1 tab 7|Stellare|C|Valvola stellare
TABS|TabStrip1 tab 8|Griglia|C|Griglia mobile
TABS|TabStrip1 tab 9|Ceneri|C|Ceneri
TABS|TabStrip1 tab 10|Scambiatore|C|Pulizia scambiatore
TABS|TabStrip1 tab 11|Silos|C|Silos
TABS|TabStrip1 tab 12|Varie|C|Varie
Temperature|Frame_impostazioni|Frame_impostazioni|U|Temperature
Temperature|Frame_fumi|Frame_fumi|U|Fumi
Temperature|Frame_temperature|Frame_temperature|U|Impostazioni funzionamento
Temperature|Frame_gener|Frame_gener|U|Varie
Temperature|Frame_preset|Frame_preset|U|Presettaggi
Temperature|Label_temp(0)|Pompa1|C|A2 Temperatura ON pompa 1:
Temperature|Label_temp(1)|TH_caldaia|C|A1 Temperatura set caldaia:
Temperature|Label_temp(2)|Ricetta|C|Ricetta in uso:
Temperature|Label_temp(3)|A3_Pompa_ricircolo|C|A3 Temperatura OFF pompa ricircolo:
Temperature|Label_temp(4)|S00_Pressione_caldaia|C|S00 Pressione caldaia:
Temperature|Label_fumi(0)|F16_TH_Fumi_off|C|F16 Temperatura fumi OFF:
Temperature|Label_fumi(1)|F18_TH_Fumi_on|C|F18 Temperatura fumi ON:
Temperature|Label_fumi(2)|F21_TH_Fumi_fast|C|F21 Temperatura fumi Fast:
Temperature|Label_fumi(3)|F22_TH_Fumi_max|C|F22 Temperatura fumi MAX:
Temperature|Label_fumi(4)|FF1_TEST_Fiamma_on|C|TF Test fiamma:
Temperature|Label_fumi(5)|F28_TH_Fiamma_on|C|F28 Temperatura fiamma ON:
Temperature|Label_fumi(6)|F29_TH_Fiamma_fast|C|F31 Temperatura fiamma Fast:
Temperature|Label_fumi(7)|F19_TH_Fumi_Delta|C|F19 Delta Temperatura start freddo:
Temperature|Label_param(0)|A04_TH_Caldaia_sicur|C|A04 Temperatura caldaia sicurezza:
Temperature|Label_param(1)|A05_Delta_modulazione or A05_Delta_modulazione_BAR|C|A05 Delta modulazione:
Temperature|Label_param(2)|A06_TH_Caldaia_alarm|C|A06 temperatura caldaia allarme:
Temperature|Label_param(3)|F40_TH_Caldaia_min|C|F40 Th caldaia MIN:
Temperature|Label_param(4)|F41_TH_Caldaia_max|C|F41 Th caldaia MAX:
Temperature|Label_param(5)|P9_Time_TH_non_ON|C|P9 Timer coclee PID low:
Temperature|Label_param(6)|P30_VxSalto|C|P30 Velocità ventilatore salto:
Temperature|Label_param(7)|A10_Delta_pompe|C|A10 Isteresi ON/OFF pompe:
Temperature|Label_preset(0)|Preset1_A01_S00 or Preset1_A01_S00_BAR|C|PS1 Preimpostazione 1:
Temperature|Label_preset(1)|Preset2_A01_S00 or Preset2_A01_S00_BAR|C|PS2 Preimpostazione 2:
Temperature|Label_preset(2)|Preset3_A01_S00 or Preset3_A01_S00_BAR|C|PS3 Preimpostazione 3:
Temperature|Label_preset(3)|Preset4_A01_S00 or Preset4_A01_S00_BAR|C|PS4 Preimpostazione 4:
START_STOP|Frame_modoStartStop|Frame_modoStartStop|U|Modo start/stop
START_STOP|Label_startstop(0)|P2_Tentativi_accensione|C|P2 Tentativi accensione:
START_STOP|Label_startstop(1)|P3_Modo_OFF_ta|C|P3 Modo OFF TA:
START_STOP|Label_startstop(2)|P8_Spegnimento|C|P8 Modo OFF:
START_STOP|Label_startstop(3)|C1_RTC_enable|C|C1 Chrono enable:
START_STOP|Label_startstop(4)|P23_Backup_caldaia|C|P23 Backup Gas:
START_STOP|Label_startstop(5)|PT1_modo_portello|C|PT1 Modo portello:
START_STOP|Label_startstop(6)|CM1_CLOCK_mantenimento|C|CM1 ingresso orologio:
BST_PID|Frame_modoPID|Frame_modoPID|U|Modo BST/PID
BST_PID|Label_modoPID(0)|P10_PLC_PID_mode|C|P10 Modo BST/PID:
BST_PID|Label_modoPID(1)|P12_Min_Ventola|C|P12 Stallo ventilatore comburente:
BST_PID|Label_modoPID(2)|P13_Min_Aspirazione|C|P13 Stallo ventilatore aspirazione:
BST_PID|Label_modoPID(3)|P15_Min_Secondaria|C|P15 Stallo vent secondaria:
MODO_COCLEE|Frame_modo_coclee|Frame_modo_coclee|U|Modo operativo coclee PID/Normale/Modulazione
MODO_COCLEE|Label_modo_coclee(0)|PC1_modo_coclee|C|PC1 modo operativo:
MODO_COCLEE|Label_modo_coclee(1)|PC2_MinSPD_coclee|C|PC2 Velocità minima:
SOLARE|Frame_solare|Frame_solare|U|Solare
SOLARE|Frame_accumuli|Frame_accumuli|U|Boiler - Puffer
SOLARE|Label_solare(0)|S1_DTO|C|S1 Delta T ON:
SOLARE|Label_solare(1)|S2_DTF|C|S2 Delta T OFF:
SOLARE|Label_solare(2)|S3_Temp_EM|C|S3 Sol.HIGH temp:
SOLARE|Label_solare(3)|S5_Temp_CMN|C|S5 Sol.LOW temp:
SOLARE|Label_solare(4)|S6_Temp_CFR|C|S6 Sol ICE temp:
SOLARE|Label_solare(5)|S7_Temp_SMX|C|S7 Temp.max boiler:
SOLARE|Label_solare(6)|S8_Temp_CALD|C|S8 MIN reintegro:
SOLARE|Label_solare(7)|S9_Modo_reintegro|C|S9 Modo reintegro:
SOLARE|Label_solare(8)|S1_DTO_POMPA2|C|S10 Delta T ON pompa 2 boiler:
SOLARE|Label_solare(9)|S2_DTF_POMPA2|C|S11 Delta T OFF pompa 2 boiler:
SOLARE|Label_solare(10)|S1_DTO_POMPA3|C|S12 Delta T ON pompa 3 puffer:
SOLARE|Label_solare(11)|S2_DTF_POMPA3|C|S13 Delta T OFF pompa 3 puffer:
PRESS_CAMERA|Frame_pressometro|Frame_pressometro|U|Pressione camera combustione
PRESS_CAMERA|Label_press(0)|PR00_Test_acc|C|PR00 Test ChkUp:
PRESS_CAMERA|Label_press(1)|PR01_Set_press|C|PR01 Set press.riferimento NOR/PID:
PRESS_CAMERA|Label_press(2)|PR02_Range_press|C|PR02 Range pressione:
PRESS_CAMERA|Label_press(3)|PR03_aspira_adj|C|PR03 Campionamento:
PRESS_CAMERA|Label_press(4)|PR30_Press_min|C|PR30 Pressione MIN:
PRESS_CAMERA|Label_press(5)|PR31_Press_max|C|PR31 Pressione MAX:
PRESS_CAMERA|Label_press(6)|PR40_Time_allar|C|PR40 Ritardo errore pressione:
PRESS_CAMERA|Label_press(7)|PR50_VAmin|C|PR50 Vel.Aspirazione MIN:
PRESS_CAMERA|Label_press(8)|PR51_VAmax|C|PR51 Vel.Aspirazione MAX:
PRESS_CAMERA|Label_press(9)|PR04_Set_press|C|PR04 Set press.riferimento accensione:
PRESS_CAMERA|Label_press(10)|LB_PR80_Tipo_Sensore|C|PR80 Tipo sensore:
PRESS_CAMERA|Label_press(11)|PR81_Offset_sensore_0pa|C|PR81 Offset sensore 0 pa:
PRESS_IDRAULICA|Frame_press_idraulica|Frame_press_idraulica|U|Pressione circuito idraulico
PRESS_IDRAULICA|Label_press_idraulica(0)|PI30_Press_min|C|PI30 Pressione MIN:
PRESS_IDRAULICA|Label_press_idraulica(1)|PI31_Press_max|C|PI31 Pressione MAX:
PRESS_IDRAULICA|Label_press_idraulica(2)|PI40_Time_allar|C|PI40 Ritardo errore pressione:
PRESS_IDRAULICA|Label_press_idraulica(3)|LB_PI80_Tipo_Sensore|C|PI80 Tipo sensore:
LAMBDA|Frame_Lambda|Frame_Lambda|U|Sonda Lambda
LAMBDA|Frame_PID_lambda|Frame_PID_lambda|U|PID O2 lambda
LAMBDA|Label_lambda(0)|L00_Lambda_mode|C|L00 modo operativo:
LAMBDA|Label_lambda(1)|L01_Set_o2|C|L01 Set O2 riferimento:
LAMBDA|Label_lambda(2)|L03_Range_primaria|C|L03 Range regolazione primaria:
LAMBDA|Label_lambda(3)|L04_Range_secondaria|C|L04 Range regolazione secondaria:
LAMBDA|Label_lambda(4)|L05_Range_coclee|C|L05 Range regolazione coclee:
LAMBDA|Label_PIDlambda(0)|L31_Kp|C|L31 Coefficente Kp (0,01):
LAMBDA|Label_PIDlambda(1)|L32_Ki|C|L32 Coefficente Ki (0,01):
LAMBDA|Label_PIDlambda(2)|L33_Kd|C|L33 Coefficente Kd (0,01):
LAMBDA|Label_PIDlambda(3)|L34_Campionamento|C|L34 Campionamento (200ms):
LAMBDA|Label_PIDlambda(4)|L35_Limite_OUT_min|C|L35 Limite MIN uscita:
LAMBDA|Label_PIDlambda(5)|L36_Limite_OUT_max|C|L36 Limite MAX uscita:
STELLARE|Frame_stellare|Frame_stellare|U|Valvola stellare / Iniettore camera
STELLARE|Label_stellare(0)|P50_Pre_stellare|C|P50 anticipo pre accensione:
STELLARE|Label_stellare(1)|P51_Post_stellare|C|P51 ritardo post spegnimento:
GRIGLIA|Frame_griglia_mobile|Frame_griglia_mobile|U|Griglia mobile
GRIGLIA|Label_griglia(0)|GLx0|C|GL0 Lavoro accensione:
GRIGLIA|Label_griglia(1)|GPx0|C|GP0 Pausa accensione:
GRIGLIA|Label_griglia(2)|GLx5|C|GL5 Lavoro PID/Normale:
GRIGLIA|Label_griglia(3)|GPx5|C|GP5 Pausa PID/Normale:
GRIGLIA|Label_griglia(4)|GLx11|C|GL11 Lavoro pulizia finale:
GRIGLIA|Label_griglia(5)|GPx11|C|GP11 Pausa pulizia finale:
CENERI|Frame_estrazione|Frame_estrazione|U|Estrazione ceneri
CENERI|Label_ceneri(0)|P54_Lav_ceneri|C|P54 Lavoro estrattore ceneri:
CENERI|Label_ceneri(1)|P55_Pau_ceneri|C|P55 Pausa estrattore ceneri:
CENERI|Label_ceneri(2)|P63_Lav_ceneri|C|P63 Lavoro estrattore ceneri 2:
CENERI|Label_ceneri(3)|P64_Pau_ceneri|C|P64 Pausa estrattore ceneri 2:
CENERI|Label_ceneri(4)|P65_Lav_ceneri|C|P65 Lavoro estrattore ceneri 3:
CENERI|Label_ceneri(5)|P66_Pau_ceneri|C|P66 Pausa estrattore ceneri 3:
SCAMBIATORE|Frame_scambiatore|Frame_scambiatore|U|Pulizia fascio tubiero e filtro fumi
SCAMBIATORE|Label_fasciotubi(0)|P56_Pau_Fascio_tubi|C|P56 Intervallo pulizia:
SCAMBIATORE|Label_fasciotubi(1)|P57_Lav_Fascio_tubi|C|P57 lavoro pulizia:
SCAMBIATORE|Label_fasciotubi(2)|P62_Pulizia_notturna|C|P62 orario pulizia:
SILOS|Frame_agitatore|Frame_agitatore|U|Agitatore silos
SILOS|Label_agitatore(0)|P52_Lav_agitatore|C|P52 Lavoro agitatore:
SILOS|Label_agitatore(1)|P53_Pau_agitatore|C|P53 Pausa agitatore:
SILOS|Label_agitatore(2)|P59_ritardo_livello|C|P59 Ritardo sensore livello:
SILOS|Label_agitatore(3)|P60_Scuote_agitatore|C|P60 Lavoro riserva:
SILOS|Label_agitatore(4)|P61_Modo_riserva|C|P61 Modo riserva:
VARIE|Frame_varie|Frame_varie|U|Varie
VARIE|Frame_misure|Frame_misure|U|Misurazioni
VARIE|Label_varie(0)|Language|C|Lingua:
VARIE|Label_varie(1)|GR1_save_grafici|C|GR1 intervallo aggiornamento dati grafici:
VARIE|Label_misure(0)|K1_Portata_oraria|C|K1 Portata oraria pompa/vent L/h MC/h:
)rows";

// Captions the window is built with where they differ from the defaults,
// and the two tabs without a key.
const char* const kListedInitialCaptions = R"rows(
TabStrip1 tab 2|Modo start/stop
TabStrip1 tab 6|Sonda lambda
TabStrip1 tab 12|Altro..
TabStrip1 tab 13|Pressione idraulica
TabStrip1 tab 14|Modo Coclee
Frame_preset|Preset
Frame_modoPID|Modo PID
Label_param(3)|F40 temperatura SET caldaia MIN:
Label_param(4)|F41 temperatura SET caldaia MAX:
Label_modo_coclee(0)|PC1 Modo operativo:
Label_modo_coclee(1)|PC2 velocità minima motoriduttore:
)rows";

// One parsed row of kListedTexts. steam_key is empty for a text that has the same key with and
// without steam.
struct Listed {
    QString section;
    QString target;
    QString key;
    QString steam_key;
    QString path;
    QString text;
};

// Parses the rows anew on each call and keeps their order, on which the table comparison, the
// generated files and the expected logs rely. The row for Label_param(1) gives key
// A05_Delta_modulazione and steam_key A05_Delta_modulazione_BAR.
QList<Listed> listed_texts()
{
    QList<Listed> out;
    // The raw string begins and ends with a line break, and skipping empty parts drops the blank
    // lines that would otherwise break the column access below. UTF-8 is needed for accented
    // defaults such as "Velocità".
    for (const QString& line : QString::fromUtf8(kListedTexts).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('|'));
        const QStringList keys = f.at(2).split(QStringLiteral(" or "));
        // value(1) yields an empty string when the row has a single key, where at(1) would be out
        // of range.
        out.append({f.at(0), f.at(1), keys.at(0), keys.value(1), f.at(3), f.at(4)});
    }
    return out;
}

// Maps a target to the caption the window is built with. It holds just the captions that differ
// from the default text, plus tabs 13 and 14, which have no default.
QHash<QString, QString> listed_initial_captions()
{
    QHash<QString, QString> out;
    // Splits at the first bar, so "TabStrip1 tab 2|Modo start/stop" is stored as "Modo start/stop"
    // under "TabStrip1 tab 2".
    for (const QString& line :
         QString::fromUtf8(kListedInitialCaptions).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out.insert(line.section(QLatin1Char('|'), 0, 0), line.section(QLatin1Char('|'), 1));
    return out;
}

// Turns the path into the letter used in the list. No listed row has P, so an entry with the plain
// path fails the comparison.
QString path_letter(TextPath path)
{
    return path == TextPath::Unicode    ? QStringLiteral("U")
           : path == TextPath::CodePage ? QStringLiteral("C")
                                        : QStringLiteral("P");
}

TEST(PargenTextTable, EveryEntryAsListedInReadingOrder)
{
    const QList<Listed> listed = listed_texts();
    const std::span<const WindowText> table = pargen_texts();
    // Stops the test on a size mismatch, since the loop indexes the span by the listed position
    // and a span does not check its bounds.
    ASSERT_EQ(table.size(), static_cast<size_t>(listed.size()));
    for (qsizetype i = 0; i < listed.size(); ++i) {
        const Listed& want = listed.at(i);
        const WindowText& got = table[static_cast<size_t>(i)];
        SCOPED_TRACE(want.target.toStdString());
        EXPECT_EQ(QLatin1String(got.section), want.section);
        EXPECT_EQ(target_text(got.target), want.target);
        EXPECT_EQ(QLatin1String(got.key), want.key);
        // An entry without a steam key holds a null pointer. It is mapped to an empty string,
        // which compares equal to the empty steam_key of the parsed row.
        EXPECT_EQ(got.steam_key ? QString::fromLatin1(got.steam_key) : QString(), want.steam_key);
        EXPECT_EQ(path_letter(got.path), want.path);
        EXPECT_EQ(QString::fromUtf8(got.default_text), want.text);
    }
}

// Checks the table's overall shape: section order, entries per section and per path, and the set
// that wraps the table.
TEST(PargenTextTable, SectionsPathsAndFiles)
{
    QStringList order;
    QHash<QString, int> count;
    QHash<TextPath, int> paths;
    for (const WindowText& e : pargen_texts()) {
        const QString section = QLatin1String(e.section);
        // A name is added only when it differs from the one before, so a section split into two
        // blocks would appear twice and fail the order check. The generated language files depend
        // on that grouping.
        if (order.isEmpty() || order.last() != section)
            order.append(section);
        ++count[section];
        ++paths[e.path];
    }
    EXPECT_EQ(order, (QStringList{"FORM", "TABS", "Temperature", "START_STOP", "BST_PID", "MODO_COCLEE",
                                  "SOLARE", "PRESS_CAMERA", "PRESS_IDRAULICA", "LAMBDA", "STELLARE",
                                  "GRIGLIA", "CENERI", "SCAMBIATORE", "SILOS", "VARIE"}));
    // The section counts add up to 142, the same total as the 24 Unicode and 118 code-page entries
    // below, so an added text changes a figure in both groups.
    const QHash<QString, int> expected{
        {"FORM", 7},        {"TABS", 12},   {"Temperature", 30},  {"START_STOP", 8},      {"BST_PID", 5},
        {"MODO_COCLEE", 3}, {"SOLARE", 14}, {"PRESS_CAMERA", 13}, {"PRESS_IDRAULICA", 5}, {"LAMBDA", 13},
        {"STELLARE", 3},    {"GRIGLIA", 7}, {"CENERI", 7},        {"SCAMBIATORE", 4},     {"SILOS", 6},
        {"VARIE", 5}};
    EXPECT_EQ(count, expected);
    // The window, 21 frames and 2 buttons; 4 header labels, 102 field labels and 12 tabs.
    EXPECT_EQ(paths.value(TextPath::Unicode), 24);
    // 4 + 102 + 12 = 118.
    EXPECT_EQ(paths.value(TextPath::CodePage), 118);
    EXPECT_EQ(paths.value(TextPath::Plain), 0);

    const WindowTextSet set = pargen_text_set();
    EXPECT_EQ(QLatin1String(set.prefix), QLatin1String("pargen"));
    EXPECT_TRUE(set.maker_model_file);
    // Comparing addresses shows that the set refers to the table itself and not to a copy.
    EXPECT_EQ(set.entries.data(), pargen_texts().data());
}

// Compared as maps, so the order of the captions is free, but an extra, missing or different one
// fails.
TEST(PargenTextTable, InitialCaptionsAsListed)
{
    const QHash<QString, QString> listed = listed_initial_captions();
    QHash<QString, QString> got;
    for (const InitialCaption& c : pargen_initial_captions())
        got.insert(target_text(c.target), QString::fromUtf8(c.caption));
    EXPECT_EQ(got, listed);
}

// A window with the controls the texts name, built from the listed table,
// plus the controls no text names.
class PargenFixtureWindow : public QWidget {
public:
    // The order of construction matters: the tab bar and the 14 panels come first, because the
    // loop over the listed texts puts its controls on the first panel. Frames and labels of every
    // section share that panel, as tests reach them by object name and not by page.
    PargenFixtureWindow()
    {
        setObjectName(QStringLiteral("Pargen"));
        new QVBoxLayout(this);
        main_frame = add<QGroupBox>(this, QStringLiteral("Frame_main"));
        main_frame->setTitle(QStringLiteral("Parametri generali"));
        // Must exist before the tab bar is added, since that line uses the frame's layout
        // directly.
        new QVBoxLayout(main_frame);
        tabs = new QTabBar(main_frame);
        tabs->setObjectName(QStringLiteral("TabStrip1"));
        main_frame->layout()->addWidget(tabs);
        // Fourteen tabs although the texts name twelve; the last two get their caption from the
        // initial captions alone. Tabs start blank, so a caption seen later was set by the code
        // under test.
        for (int i = 0; i < 14; ++i) {
            tabs->addTab(QString());
            add<QGroupBox>(main_frame, QStringLiteral("Pan_data_%1").arg(i));
        }
        wait = add<QLabel>(main_frame, QStringLiteral("Wait_msg"));
        wait->setText(QStringLiteral("Wait..."));
        // Turns an indexed target into an object name: "Label_temp(0)" gives "Label_temp" and "0",
        // hence "Label_temp_0". "(window)" does not match because a word must come before the
        // bracket, nor do the tab targets; both fall through the branches below, as the window and
        // its tab bar exist already.
        static const QRegularExpression element(QStringLiteral("^(\\w+)\\((\\d+)\\)$"));
        for (const Listed& e : listed_texts()) {
            const auto m = element.match(e.target);
            if (m.hasMatch())
                add<QLabel>(page(), m.captured(1) + QLatin1Char('_') + m.captured(2));
            else if (e.target.startsWith(QLatin1String("Frame_")))
                add<QGroupBox>(page(), e.target);
            else if (e.target.endsWith(QLatin1String("_parametri_globali")))
                add<QPushButton>(main_frame, e.target);
            else if (e.target == QLatin1String("Label_fnz_nonpresente"))
                add<QLabel>(main_frame, e.target);
        }
    }

    // Captions of the controls no text may change.
    QStringList fixed_captions() const
    {
        // tabText() counts from zero, so 12 and 13 are the tabs the list calls 13 and 14. The
        // order here must match kFixedCaptions.
        QStringList out{main_frame->title(), wait->text(), tabs->tabText(12), tabs->tabText(13)};
        for (int i = 0; i < 14; ++i)
            out.append(findChild<QGroupBox*>(QStringLiteral("Pan_data_%1").arg(i))->title());
        return out;
    }

    // These pointers do not own anything; Qt deletes the controls together with the window.
    QGroupBox* main_frame;
    QTabBar* tabs;
    QLabel* wait;

private:
    // Finds the panel by name on each call and yields null until the constructor has made it,
    // which add() could not handle as a parent.
    QWidget* page() const { return findChild<QWidget*>(QStringLiteral("Pan_data_0")); }

    // Creates a control as a child of parent, names it and places it in the parent's layout. The
    // object name is what later lookups go by, and the parent takes ownership.
    template <typename T> T* add(QWidget* parent, const QString& name)
    {
        // Panels are created without a layout, so the first control added to one installs it.
        if (parent->layout() == nullptr)
            new QVBoxLayout(parent);
        auto* control = new T(parent);
        control->setObjectName(name);
        parent->layout()->addWidget(control);
        return control;
    }
};

// The expected result of fixed_captions(): four captions, then 14 empty panel titles, 18 strings
// in total.
const QStringList kFixedCaptions = [] {
    QStringList out{"Parametri generali", "Wait...", "Pressione idraulica", "Modo Coclee"};
    for (int i = 0; i < 14; ++i)
        out.append(QString());
    return out;
}();

// Base for the load tests: a window showing its initial captions, no controller identified, maker
// tables loaded and a language folder ready. The window member is constructed before SetUp() runs,
// so its captions can be set there.
class PargenTexts : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        saved_identity_ = scheda_connessa;
        // With a blank identity the maker and model names come out as ID_NOT_FOUND, which is the
        // file name the tests without a controller expect in the log.
        scheda_connessa = info_scheda{};
        // Supplies the names behind the maker and model codes; the file name "pargen_Kelvaro_Pelto
        // 15-35.ITA" is built from them.
        carica_tabelle_costruttori();
        QDir().mkpath(program_settings.language_path);
        // The constructor leaves the tabs, frames and labels blank, so this gives them the
        // captions that must survive when no language file is found.
        set_pargen_initial_captions(&window);
    }
    // Puts the global identity back before the base fixture winds down, so later tests do not
    // inherit a steam flag or a maker code.
    void TearDown() override
    {
        scheda_connessa = saved_identity_;
        ServicesFixture::TearDown();
    }

    // The name is appended straight to language_path, so that setting has to end with a separator.
    // Writing the same name again replaces the file for the next load.
    void write_language(const QString& name, const QByteArray& bytes) const
    {
        write_file(program_settings.language_path + name, bytes);
    }
    // The log line for a file that cannot be opened, compared word for word, path included.
    QString unable(const QString& name) const
    {
        return QStringLiteral("ERROR (IMPORT_language_file): Unable to open ") +
               program_settings.language_path + name;
    }
    // A file that holds every key with the text "<mark> <key>"; steam adds the steam keys.
    static QString language_text(const QString& mark, bool steam_keys)
    {
        QString text;
        QString section;
        for (const Listed& e : listed_texts()) {
            // Starts a new section whenever the name changes and remembers it in the same
            // expression. This yields one header per section because the listed rows are grouped.
            if (e.section != section)
                text += QStringLiteral("[%1]\r\n").arg(section = e.section);
            // For the mark "General" and the key GLx5 this writes "GLx5=General GLx5", so a
            // caption reveals both the file and the key it came from.
            text += QStringLiteral("%1=%2 %1\r\n").arg(e.key, mark);
            if (steam_keys && !e.steam_key.isEmpty())
                text += QStringLiteral("%1=%2 %1\r\n").arg(e.steam_key, mark);
        }
        return text;
    }
    // Every target's caption, in the listed order.
    QStringList captions() const
    {
        QStringList out;
        // The order is that of pargen_texts(), which EveryEntryAsListedInReadingOrder ties to the
        // listed rows; the expected lists below are built from those.
        for (const WindowText& e : pargen_texts())
            out.append(target_caption(&window, e.target));
        return out;
    }
    // What each target shows with a file of language_text(mark); keys named in
    // defaults_for show their default text.
    static QStringList expected_from_file(const QString& mark, const QStringList& defaults_for = {},
                                          bool steam = false)
    {
        QStringList out;
        for (const Listed& e : listed_texts()) {
            // Picks the key the window should look up. defaults_for is matched against this
            // choice, so a steam test has to name the _BAR key and not the plain one.
            const QString key = steam && !e.steam_key.isEmpty() ? e.steam_key : e.key;
            out.append(defaults_for.contains(key) ? e.text : mark + QLatin1Char(' ') + key);
        }
        return out;
    }
    // Takes the differing caption where one is listed and the default text otherwise. Tabs 13 and
    // 14 are not among the texts and are covered by the fixed captions instead.
    static QStringList initial_captions()
    {
        const QHash<QString, QString> differing = listed_initial_captions();
        QStringList out;
        for (const Listed& e : listed_texts())
            out.append(differing.value(e.target, e.text));
        return out;
    }
    // Maker 8 with model 1 resolves to "Kelvaro" and "Pelto 15-35" in the file names. Steam
    // support stays as it was.
    void connect_kelvaro() const
    {
        scheda_connessa.costruttore = 8;
        scheda_connessa.modello = 1;
    }

    PargenFixtureWindow window;

private:
    info_scheda saved_identity_;
};

TEST_F(PargenTexts, FixtureWindowHoldsEveryTargetAndStartsWithItsInitialCaptions)
{
    EXPECT_TRUE(missing_text_targets(&window, pargen_texts()).isEmpty());
    EXPECT_EQ(captions(), initial_captions());
    // on_tab() counts from one, so 12 is the last tab that has a text, while fixed_captions()
    // reaches the tab after it with tabText(12).
    EXPECT_EQ(target_caption(&window, on_tab("TabStrip1", 12)), QStringLiteral("Altro.."));
    EXPECT_EQ(target_caption(&window, on_control("Frame_preset")), QStringLiteral("Preset"));
    EXPECT_EQ(window.fixed_captions(), kFixedCaptions);
}

// The file of the connected maker and model is tried first, and its absence is logged once before
// the general file is used. The file holds the _BAR keys too, which a controller without steam
// must ignore.
TEST_F(PargenTexts, GeneralFileOnly)
{
    connect_kelvaro();
    write_language(QStringLiteral("pargen.ITA"), language_text(QStringLiteral("General"), true).toLatin1());
    ASSERT_TRUE(set_pargen_language(&window));
    EXPECT_EQ(captions(), expected_from_file(QStringLiteral("General")));
    EXPECT_EQ(window.fixed_captions(), kFixedCaptions);
    EXPECT_EQ(log_texts(), QStringList{unable(QStringLiteral("pargen_Kelvaro_Pelto 15-35.ITA"))});
}

// The two files are not merged: a key missing from the maker's file falls back to the default
// text, even though the general file has it.
TEST_F(PargenTexts, MakerAndModelFileWinsAndItsMissingKeysShowDefaults)
{
    connect_kelvaro();
    write_language(QStringLiteral("pargen.ITA"), language_text(QStringLiteral("General"), true).toLatin1());
    QString own = language_text(QStringLiteral("Kelvaro"), false);
    // The removed text must equal the line language_text() writes, line ending included; otherwise
    // nothing is removed and the test checks something else.
    own.remove(QStringLiteral("Frame_preset=Kelvaro Frame_preset\r\n"));
    own.remove(QStringLiteral("GLx5=Kelvaro GLx5\r\n"));
    write_language(QStringLiteral("pargen_Kelvaro_Pelto 15-35.ITA"), own.toLatin1());
    ASSERT_TRUE(set_pargen_language(&window));
    EXPECT_EQ(captions(), expected_from_file(QStringLiteral("Kelvaro"), {"Frame_preset", "GLx5"}));
    // A missing key is logged with key and section in upper case, in reading order. The general
    // file leaves no trace, as the first file was found.
    EXPECT_EQ(log_texts(),
              (QStringList{"ERROR (get_field): Varname: FRAME_PRESET not found (Section=[TEMPERATURE])",
                           "ERROR (get_field): Varname: GLX5 not found (Section=[GRIGLIA])"}));
}

// The load reports failure and touches no caption, so "Altro.." stays and is not replaced by the
// default "Varie".
TEST_F(PargenTexts, NeitherFileKeepsTheInitialCaptions)
{
    EXPECT_FALSE(set_pargen_language(&window));
    EXPECT_EQ(captions(), initial_captions());
    EXPECT_EQ(window.fixed_captions(), kFixedCaptions);
    // No controller connected: both names are the missing-code marker.
    EXPECT_EQ(log_texts(), (QStringList{unable(QStringLiteral("pargen_ID_NOT_FOUND_ID_NOT_FOUND.ITA")),
                                        unable(QStringLiteral("pargen.ITA"))}));
}

// Each of the five texts with a steam key must show the _BAR text, although the plain key is in
// the same file.
TEST_F(PargenTexts, SteamControllerReadsTheBarKeys)
{
    write_language(QStringLiteral("pargen.ITA"), language_text(QStringLiteral("Steam"), true).toLatin1());
    scheda_connessa.STEAM_SUPPORTED = true;
    ASSERT_TRUE(set_pargen_language(&window));
    EXPECT_EQ(captions(), expected_from_file(QStringLiteral("Steam"), {}, true));
    EXPECT_EQ(target_caption(&window, on_element("Label_param", 1)),
              QStringLiteral("Steam A05_Delta_modulazione_BAR"));
}

// A missing _BAR key leads to the default text and not to the plain key's text, so a caption
// worded for degrees is not shown for a pressure.
TEST_F(PargenTexts, SteamControllerWithOnlyThePlainKeysShowsTheDefaults)
{
    write_language(QStringLiteral("pargen.ITA"), language_text(QStringLiteral("Plain"), false).toLatin1());
    scheda_connessa.STEAM_SUPPORTED = true;
    ASSERT_TRUE(set_pargen_language(&window));
    // The five steam keys of the list. Passed as defaults_for, they make just these captions
    // expect their default while the others show "Plain" and their key.
    const QStringList bar_keys{"A05_Delta_modulazione_BAR", "Preset1_A01_S00_BAR", "Preset2_A01_S00_BAR",
                               "Preset3_A01_S00_BAR", "Preset4_A01_S00_BAR"};
    EXPECT_EQ(captions(), expected_from_file(QStringLiteral("Plain"), bar_keys, true));
    EXPECT_EQ(target_caption(&window, on_element("Label_preset", 0)),
              QStringLiteral("PS1 Preimpostazione 1:"));
    EXPECT_EQ(log_texts(),
              (QStringList{
                  unable(QStringLiteral("pargen_ID_NOT_FOUND_ID_NOT_FOUND.ITA")),
                  "ERROR (get_field): Varname: A05_DELTA_MODULAZIONE_BAR not found (Section=[TEMPERATURE])",
                  "ERROR (get_field): Varname: PRESET1_A01_S00_BAR not found (Section=[TEMPERATURE])",
                  "ERROR (get_field): Varname: PRESET2_A01_S00_BAR not found (Section=[TEMPERATURE])",
                  "ERROR (get_field): Varname: PRESET3_A01_S00_BAR not found (Section=[TEMPERATURE])",
                  "ERROR (get_field): Varname: PRESET4_A01_S00_BAR not found (Section=[TEMPERATURE])"}));
}

// The same content is loaded twice into the same window, first as Latin-1 and then as UTF-16, so
// the encoding alone accounts for the difference.
TEST_F(PargenTexts, AnsiValueIsCutAtItsFirstCommaAndUnicodeValueIsNot)
{
    const QString lambda =
        QStringLiteral("[LAMBDA]\r\nL31_Kp=L31 Kp (0,01):\r\nL34_Campionamento=L34 (200ms):\r\n");
    write_language(QStringLiteral("pargen.ITA"), lambda.toLatin1());
    ASSERT_TRUE(set_pargen_language(&window));
    // "L31 Kp (0,01):" loses what follows the comma, and the comma too; "L34 (200ms):" has none
    // and comes through whole.
    EXPECT_EQ(target_caption(&window, on_element("Label_PIDlambda", 0)), QStringLiteral("L31 Kp (0"));
    EXPECT_EQ(target_caption(&window, on_element("Label_PIDlambda", 3)), QStringLiteral("L34 (200ms):"));

    write_language(QStringLiteral("pargen.ITA"), utf16le_with_bom(lambda));
    ASSERT_TRUE(set_pargen_language(&window));
    EXPECT_EQ(target_caption(&window, on_element("Label_PIDlambda", 0)), QStringLiteral("L31 Kp (0,01):"));
}

// Greek letters do not exist in Latin-1, so this mark reaches the captions intact only if the file
// is read as UTF-16.
TEST_F(PargenTexts, UnicodeFileWithEveryKey)
{
    const QString mark = QString::fromUtf8("Παράμετροι");
    write_language(QStringLiteral("pargen.ITA"), utf16le_with_bom(language_text(mark, false)));
    ASSERT_TRUE(set_pargen_language(&window));
    EXPECT_EQ(captions(), expected_from_file(mark));
    EXPECT_EQ(window.fixed_captions(), kFixedCaptions);
}

// Opening the file is what makes the load succeed, even if none of its sections belongs to the
// window. form_caption stands under the wrong section, so its text must not be taken.
TEST_F(PargenTexts, FileWithoutTheWindowSectionsLogsEveryLookupInReadingOrder)
{
    write_language(QStringLiteral("pargen.ITA"), "[Other]\r\nform_caption=Not mine\r\n");
    ASSERT_TRUE(set_pargen_language(&window));
    QStringList expected{unable(QStringLiteral("pargen_ID_NOT_FOUND_ID_NOT_FOUND.ITA"))};
    // When the whole section is missing, the section is logged in upper case but the key keeps its
    // own spelling, unlike the message for a missing key. For Label_temp(0) the line ends in
    // "[TEMPERATURE] not found (varname=Pompa1)".
    for (const Listed& e : listed_texts())
        expected.append(QStringLiteral("ERROR (get_field): Section: [%1] not found (varname=%2)")
                            .arg(e.section.toUpper(), e.key));
    EXPECT_EQ(log_texts(), expected);
    // Every text shows its default, which is not always the initial caption.
    QStringList defaults;
    for (const Listed& e : listed_texts())
        defaults.append(e.text);
    EXPECT_EQ(captions(), defaults);
    EXPECT_EQ(target_caption(&window, on_tab("TabStrip1", 12)), QStringLiteral("Varie"));
}

// Section and key names match regardless of case, and blanks around headers, keys and values are
// dropped. A key present with nothing after the equals sign gives an empty caption, not the
// default "Presettaggi".
TEST_F(PargenTexts, LowerCaseSectionLineAndEmptyValue)
{
    write_language(QStringLiteral("pargen.ITA"),
                   " [temperature] \r\n frame_preset = \r\n pompa1 = Pump 1: \r\n");
    ASSERT_TRUE(set_pargen_language(&window));
    EXPECT_EQ(target_caption(&window, on_control("Frame_preset")), QString());
    EXPECT_EQ(target_caption(&window, on_element("Label_temp", 0)), QStringLiteral("Pump 1:"));
}

// The general-parameters window itself: its load step sets the texts.
class PargenWindowTexts : public PargenTexts {
protected:
    // The real window also depends on the request queue, the link flag and the identity state, so
    // each test starts with these reset and the link down.
    void SetUp() override
    {
        PargenTexts::SetUp();
        richieste_query = {};
        connesso_TCP = false;
        reset_identity_state();
    }
    void TearDown() override
    {
        // The window goes first, while the globals and services it uses are still in place.
        pargen.reset();
        richieste_query = {};
        reset_identity_state();
        PargenTexts::TearDown();
    }
    QStringList pargen_captions() const
    {
        QStringList out;
        for (const WindowText& e : pargen_texts())
            out.append(target_caption(pargen.get(), e.target));
        return out;
    }
    QStringList pargen_fixed_captions() const
    {
        QStringList out{pargen->Frame_main()->title(), pargen->Wait_msg()->text(),
                        pargen->TabStrip1()->tabText(12), pargen->TabStrip1()->tabText(13)};
        return out;
    }
    // Keeps the lines that contain "ERROR (", so other messages the real window may log do not
    // upset the comparison.
    QStringList language_log() const { return log_texts().filter(QStringLiteral("ERROR (")); }

    // Left empty by SetUp(). Each test creates the window itself, after writing its files and
    // setting the identity, because construction is when the texts are read.
    std::unique_ptr<Pargen> pargen;
};

TEST_F(PargenWindowTexts, WithoutLanguageFilesTheWindowShowsItsInitialCaptions)
{
    pargen = std::make_unique<Pargen>();
    EXPECT_TRUE(missing_text_targets(pargen.get(), pargen_texts()).isEmpty());
    EXPECT_EQ(pargen_captions(), initial_captions());
    EXPECT_EQ(pargen_fixed_captions(),
              (QStringList{"Parametri generali", "Wait...", "Pressione idraulica", "Modo Coclee"}));
    EXPECT_EQ(language_log(), (QStringList{unable(QStringLiteral("pargen_ID_NOT_FOUND_ID_NOT_FOUND.ITA")),
                                           unable(QStringLiteral("pargen.ITA"))}));
}

// The controller is without steam, so the _BAR lines in the file go unused. Tabs 13 and 14, the
// main frame and the wait message keep their captions, as no key covers them.
TEST_F(PargenWindowTexts, OpeningTakesEveryTextFromTheGeneralFile)
{
    write_language(QStringLiteral("pargen.ITA"), language_text(QStringLiteral("Testo"), true).toLatin1());
    pargen = std::make_unique<Pargen>();
    EXPECT_EQ(pargen_captions(), expected_from_file(QStringLiteral("Testo")));
    EXPECT_EQ(pargen_fixed_captions(),
              (QStringList{"Parametri generali", "Wait...", "Pressione idraulica", "Modo Coclee"}));
    for (int i = 0; i < 14; ++i)
        EXPECT_TRUE(pargen->Pan_data(i)->windowTitle().isEmpty());
}

// Both files exist and both hold the steam keys, so the mark shows which file won and the key
// shows which form was read.
TEST_F(PargenWindowTexts, TextsFollowTheControllerConnectedAtOpeningAndStay)
{
    // Maker 8 model 1, a steam controller: its own file and the steam keys.
    connesso_TCP = true;
    scheda_connessa.costruttore = 8;
    scheda_connessa.modello = 1;
    scheda_connessa.STEAM_SUPPORTED = true;
    write_language(QStringLiteral("pargen.ITA"), language_text(QStringLiteral("General"), true).toLatin1());
    write_language(QStringLiteral("pargen_Kelvaro_Pelto 15-35.ITA"),
                   language_text(QStringLiteral("Kelvaro"), true).toLatin1());
    pargen = std::make_unique<Pargen>();
    // Built once from the state at opening and compared again at the end, after the identity has
    // changed.
    const QStringList opened = expected_from_file(QStringLiteral("Kelvaro"), {}, true);
    EXPECT_EQ(pargen_captions(), opened);
    EXPECT_EQ(target_caption(pargen.get(), on_element("Label_preset", 2)),
              QStringLiteral("Kelvaro Preset3_A01_S00_BAR"));

    // Another controller and the link closing change none of them.
    scheda_connessa.costruttore = 1;
    scheda_connessa.STEAM_SUPPORTED = false;
    // Gives the window a chance to react to the other maker and the lost steam support. A second
    // tick follows once the link is down and the identity cleared.
    pargen->display_tick();
    connesso_TCP = false;
    reset_identity_state();
    pargen->display_tick();
    EXPECT_EQ(pargen_captions(), opened);
}

} // namespace
