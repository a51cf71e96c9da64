// The live refresh of the full-size controller, row by row over small
// data-map scenarios.

#include "recordingtarget.h"

#include "core/vocabulary.h"
#include "link/richieste.h"
#include "synoptic/runtimetables.h"
#include "synoptic/synopticcolours.h"
#include "tests/support/testsupport.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <functional>
#include <variant>

namespace {

using Scenario = std::function<void(SynopticData&)>;

// What one control shows after the refresh.
struct Text {
    QString text;
    // -1 stands for a control without an element number; 0 and up pick one element, as with Stato,
    // whose elements 0, 1 and 2 show ignition tries, recipe and fuel.
    int index = -1;
};
struct Back {
    QColor colour;
};
struct Lamps {
    bool on;
};
struct Buttons {
    bool bit;
};
struct Shown {
    bool shown;
};
struct Bar {
    int value;
};
struct Animation {
    bool on;
};
struct Panel {
    QString text;
};
// The recorded codes must be a list of just this one, so a state picture set twice in one refresh
// fails as well.
struct Picture {
    qint16 code;
};
using Expect = std::variant<Text, Back, Lamps, Buttons, Shown, Bar, Animation, Panel, Picture>;

// One expectation about one control. refresh() runs both whole tables whatever row says; the
// number and the description serve to name the case in a failure.
struct Case {
    int row;
    const char* what;
    Scenario setup;
    // Has to match to the letter, prefix included: with steam set, tmp_caldaia shows the pressure,
    // 12.5 bar, while USR_tmp_caldaia keeps the temperature, 75°C. Panel and Picture cases leave
    // it empty, as their check does not look up a control.
    QString control;
    Expect expect;
};

// Shifts an unsigned 1 so that bit 31 would not run into the sign of an int; n has to stay within
// 0 to 31.
constexpr qint32 bit(int n) { return qint32(quint32{1} << n); }

// Replaces the whole word, so the bits not named are clear. Row 5 makes use of that: it sets bit
// 14, the thermostat's, and expects the chrono buttons to stay off.
Scenario coils(qint32 word) { return [word](SynopticData& d) { d.coils = word; }; }
const Scenario kNothing = [](SynopticData&) {};

// Puts the default locale and five global text tables into a known state for each test and gives
// back what was there, so the expected strings do not depend on what another test left behind.
class RuntimeTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_locale_ = QLocale();
        // The C locale writes a decimal point, which expected texts such as 10.3 % and 12.5 bar
        // rely on.
        QLocale::setDefault(QLocale::c());
        // Has to run before the tables are overwritten below. TearDown() finds the copies by
        // position, so a table added here needs the same index there and a larger array in saved_.
        saved_ = {STR_2_stato, STR_modo_BIOMASSA, STR_input_conversion, STR_alarm, STR_signals};
        STR_2_stato = builtin_rows(QStringLiteral("STR_2_stato"));
        STR_modo_BIOMASSA = builtin_rows(QStringLiteral("STR_modo_BIOMASSA"));
        STR_input_conversion = builtin_rows(QStringLiteral("STR_input_conversion"));
        STR_alarm = builtin_rows(QStringLiteral("STR_alarm"));
        STR_signals = builtin_rows(QStringLiteral("STR_signals"));
    }
    // GoogleTest calls this after a failed assertion in the test body too, so the globals are put
    // back even then.
    void TearDown() override
    {
        QLocale::setDefault(saved_locale_);
        STR_2_stato = saved_[0];
        STR_modo_BIOMASSA = saved_[1];
        STR_input_conversion = saved_[2];
        STR_alarm = saved_[3];
        STR_signals = saved_[4];
    }

    // Goes straight to the rows, without the request cells that aggiorna_runtime() looks at. Data
    // and target are new on each call, so no case sees what another one wrote; the solar rows
    // follow the cyclic ones on the same target.
    static RecordingTarget refresh(const Scenario& setup)
    {
        SynopticData d;
        setup(d);
        RecordingTarget t;
        apply_rows(cyclic_rows(), d, t);
        apply_rows(solar_rows(), d, t);
        return t;
    }

    static void check(const Case& c)
    {
        SCOPED_TRACE(testing::Message() << "row " << c.row << ": " << c.what);
        const RecordingTarget t = refresh(c.setup);
        // value() gives a default record for a control that no row wrote. The optionals compared
        // below keep that state apart from a written false or 0.
        const RecordedControl rc = t.controls.value(c.control);
        // Compares the one property that the held type stands for. The last else takes whatever is
        // left, which is Picture, so a new alternative in Expect needs a branch ahead of it.
        std::visit(
            [&](const auto& e) {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, Text>) {
                    EXPECT_EQ(t.text(c.control, e.index), e.text);
                } else if constexpr (std::is_same_v<E, Back>) {
                    EXPECT_EQ(rc.back, e.colour);
                } else if constexpr (std::is_same_v<E, Lamps>) {
                    EXPECT_EQ(rc.lamps, std::optional<bool>(e.on));
                } else if constexpr (std::is_same_v<E, Buttons>) {
                    EXPECT_EQ(rc.buttons_bit, std::optional<bool>(e.bit));
                } else if constexpr (std::is_same_v<E, Shown>) {
                    EXPECT_EQ(rc.shown, std::optional<bool>(e.shown));
                } else if constexpr (std::is_same_v<E, Bar>) {
                    EXPECT_EQ(rc.bar, std::optional<int>(e.value));
                } else if constexpr (std::is_same_v<E, Animation>) {
                    EXPECT_EQ(rc.animation, std::optional<bool>(e.on));
                } else if constexpr (std::is_same_v<E, Panel>) {
                    EXPECT_EQ(t.panels.value(3), e.text);
                } else {
                    EXPECT_EQ(t.state_codes, QList<qint16>{e.code});
                }
            },
            c.expect);
    }

private:
    QLocale saved_locale_;
    std::array<TextTable, 5> saved_;
};

const QString kC = QStringLiteral("°C");

// Row 58 sets Minuti_ultima_pulizia against pausa_fascio_tubi: 200 against 240 shows the 200, 300
// against 240 shows the excess of 60, and a pause of 0 shows the full 300. With bit 29 set the
// cleaning text appears, where -32000 - 1000 must give -33000, which 16 bits could not hold. Row
// 27 likewise expects 32767 + 1 to give 32768.
std::vector<Case> cyclic_cases()
{
    // Takes a pointer to a runtime field and returns a scenario that sets it; the rest of the data
    // keeps its defaults. Field and value are copied into the scenario because it runs after this
    // function has returned.
    const auto rt = [](auto field, qint16 v) { return Scenario([field, v](SynopticData& d) { d.runtime.*field = v; }); };
    // The same for the mdata record. Row 33 uses it to show that the bar is held within 0 to 100:
    // 45 stays, 140 gives 100 and -32000 gives 0.
    const auto md = [](auto field, qint16 v) { return Scenario([field, v](SynopticData& d) { d.mdata.*field = v; }); };
    using R = T_Stato_Runtime;
    using M = T_Mdata_realtime;
    // Scaled values drop trailing zeros: 1030 / 100 gives 10.3, 125 / 10 gives 12.5 and -32000 /
    // 100 gives -320. Times are not padded, so 125 s reads 2:5, and division truncates toward
    // zero, so -32000 s reads -533:-20. For the flue gas, -32000 is shown as a number while -32001
    // selects entry 21 of STR_input_conversion. Row 28 uses ricetta as an index into the five fuel
    // records, and 5 or -1 must give the not-found text.
    std::vector<Case> cases{
        {1, "hidden", kNothing, "Wait_msg", Shown{false}},
        {2, "biomass on", coils(bit(0)), "ON_OFF_Biomassa", Buttons{true}},
        {2, "biomass off", kNothing, "ON_OFF_Biomassa", Buttons{false}},
        {3, "gas", coils(bit(1)), "ON_OFF_Gas", Buttons{true}},
        {4, "day/night", coils(bit(10)), "Day_Night_mode", Buttons{true}},
        {5, "chrono off", coils(bit(14)), "ON_OFF_Chrono", Buttons{false}},
        {6, "chrono off shows the picture", kNothing, "PIC_M_RTC_ONOFF", Shown{true}},
        {6, "chrono on hides it", coils(bit(15)), "PIC_M_RTC_ONOFF", Shown{false}},
        {7, "recirculation lamp", coils(bit(16)), "Spia_pompa_ricircolo", Lamps{true}},
        {7, "recirculation box on", coils(bit(16)), "USR_STAT_Pompa_ricircolo", Text{"ON"}},
        {7, "recirculation box off", kNothing, "USR_STAT_Pompa_ricircolo", Text{"OFF"}},
        {8, "state picture", rt(&R::Status_ID, 6), "", Picture{6}},
        {9, "state name", rt(&R::Status_ID, 6), "Stato_Caldaia", Text{"Normale"}},
        {10, "status bar", rt(&R::Status_ID, 13), "", Panel{"Allarme"}},
        {11, "ignition tries", rt(&R::Ignition_tryes, 3), "Stato", Text{"3", 0}},
        {12, "125 s", rt(&R::Time_left, 125), "Time_left", Text{"2:5"}},
        {12, "59 s", rt(&R::Time_left, 59), "Time_left", Text{"0:59"}},
        {12, "no data", rt(&R::Time_left, -32000), "Time_left", Text{"-533:-20"}},
        {13, "next state", rt(&R::Stato_succ, 15), "Stato_succ", Text{"Spegnimento"}},
        {14, "chamber", rt(&R::Chamber_pa, -20), "TXT_pres_camera", Text{"-20 pa"}},
        {15, "oxygen", rt(&R::Lambda, 1030), "TXT_lambda", Text{"10.3 %"}},
        {15, "oxygen no data", rt(&R::Lambda, -32000), "TXT_lambda", Text{"-320 %"}},
        {16, "flue gas", rt(&R::Texaust, 235), "Temp_Fumi", Text{"235 °C"}},
        {16, "flue gas on the layout", rt(&R::Texaust, 235), "USR_Temp_Fumi", Text{"235 °C"}},
        {16, "flue gas no data", rt(&R::Texaust, -32000), "Temp_Fumi", Text{"-32000 °C"}},
        {16, "probe error text", rt(&R::Texaust, -32001), "Temp_Fumi", Text{builtin_rows("STR_input_conversion").value(21)}},
        {17, "flame", rt(&R::Tflame, 620), "USR_tmp_fiamma", Text{"620 °C"}},
        {18, "boiler", rt(&R::Tboiler, 72), "USR_Temp_H2O_OUT", Text{"72 °C"}},
        {19, "return", rt(&R::Treturn, 60), "Temp_H2O_IN", Text{"60 °C"}},
        {20, "outside", rt(&R::Toutside, -5), "USR_TExter", Text{"-5 °C"}},
        {21, "inside", rt(&R::Tinside, 21), "TIntern", Text{"21 °C"}},
        {22, "steam pressure", rt(&R::Steam_Press, 125), "Pres_Vapore", Text{"12.5 bar"}},
        {23, "total hours",
         [](SynopticData& d) { d.par.Ore_tot_giorni = 12, d.par.Ore_tot_ore = 5, d.par.Ore_tot_minuti = 7; },
         "Ore_lavoro_tot", Text{"12 gg 5:7"}},
        {24, "partial hours", [](SynopticData& d) { d.par.Ore_parz_ore = 40, d.par.Ore_parz_minuti = 3; },
         "Ore_lavoro_parz", Text{"40:3"}},
        {25, "flow", rt(&R::Portata_Litri_H, 300), "USR_Portata_LTora", Text{"300 l/h"}},
        {26, "power", rt(&R::Potenza_Istantanea_Kw_H, 25), "Potenza_Ist_Kwh", Text{"25 Kw/h"}},
        {27, "recipe", [](SynopticData& d) { d.ricetta = 2; }, "Stato", Text{"3", 1}},
        {27, "recipe sum taken wide", [](SynopticData& d) { d.ricetta = 32767; }, "Stato", Text{"32768", 1}},
        {28, "fuel of the recipe in use",
         [](SynopticData& d) { d.ricetta = 1, d.combustibile = {0, 1, 0, 0, 0}; }, "Stato",
         Text{builtin_rows("STR_modo_BIOMASSA").value(1), 2}},
        {28, "recipe beyond the records", [](SynopticData& d) { d.ricetta = 5; }, "Stato", Text{"*****STRING_NOT_FOUND*******", 2}},
        {28, "negative recipe", [](SynopticData& d) { d.ricetta = -1; }, "Stato", Text{"*****STRING_NOT_FOUND*******", 2}},
        {29, "pump set point", [](SynopticData& d) { d.pompa1 = 55; }, "USR_M_Pompa1", Text{"Set:55°C"}},
        {30, "boiler set point", rt(&R::Tboiler_now, 75), "tmp_caldaia", Text{"Set:75°C"}},
        {30, "steam set point", [](SynopticData& d) { d.steam = true, d.press_lavoro = 125, d.runtime.Tboiler_now = 75; },
         "tmp_caldaia", Text{"Set:12.5 bar"}},
        {31, "layout keeps the temperature with steam",
         [](SynopticData& d) { d.steam = true, d.press_lavoro = 125, d.runtime.Tboiler_now = 75; }, "USR_tmp_caldaia",
         Text{"Set:75°C"}},
        {33, "primary fan", md(&M::Vent_primaria, 45), "Progressventola", Bar{45}},
        {33, "above 100", md(&M::Vent_primaria, 140), "Progressventola", Bar{100}},
        {33, "below 0", md(&M::Vent_primaria, -32000), "Progressventola", Bar{0}},
        {34, "fan box", md(&M::Vent_primaria, 45), "Stat_ventola", Text{"45%"}},
        {34, "fan box colour", md(&M::Vent_primaria, 45), "Stat_ventola", Back{kBoxOn}},
        {34, "fan off", kNothing, "Stat_ventola", Text{"OFF"}},
        {35, "flue fan", md(&M::Vent_fumi, 30), "Progressfumi", Bar{30}},
        {36, "secondary air", md(&M::Vent_secondaria, 31), "Progresssecondaria", Bar{31}},
        {37, "tertiary air", md(&M::Vent_terziaria, 32), "Progressterziaria", Bar{32}},
        {38, "auger 1", md(&M::Coclea1_out, 33), "Progresscoclea1", Bar{33}},
        {39, "auger 2", md(&M::Coclea2_out, 34), "Progresscoclea2", Bar{34}},
        {40, "ratio", md(&M::Perc_C1_C2, 35), "Perc_C1_C2_cald", Bar{35}},
        {41, "pump 1 animation", coils(bit(2)), "pompa1", Animation{true}},
        {41, "pump 1 lamp", coils(bit(2)), "Spia_pompa1", Lamps{true}},
        {41, "pump 1 box", coils(bit(2)), "USR_STAT_Pompa1", Text{"ON"}},
        {42, "pump 2 stopped", kNothing, "pompa2", Animation{false}},
        {42, "pump 2 box", kNothing, "USR_STAT_Pompa2", Back{kBoxOff}},
        {43, "pump 3 lamp", coils(bit(17)), "Spia_pompa3", Lamps{true}},
        {43, "pump 3 box", coils(bit(17)), "USR_STAT_Pompa3", Text{"ON"}},
        {44, "solar pump", coils(bit(4)), "pompaSol", Animation{true}},
        {44, "solar pump lamp", kNothing, "Spia_pompa_solare", Lamps{false}},
        {45, "gas burner", coils(bit(5)), "M_Gas", Shown{true}},
        {46, "auger animation", coils(bit(7)), "coclea1", Animation{true}},
        {46, "auger lamp", coils(bit(7)), "Spia_coclea1", Lamps{true}},
        {47, "climate on", coils(bit(9)), "PIC_M_ZENTA_OFF", Shown{false}},
        {47, "climate on colour", coils(bit(9)), "USR_TExter", Back{kBoxOn}},
        {47, "climate off colour", kNothing, "TExter", Back{kBoxOff}},
        {48, "heating", coils(bit(13)), "PIC_Heating_Boiler", Shown{true}},
        {49, "thermostat on", coils(bit(14)), "Spia_cronotermo", Text{"On"}},
        {49, "thermostat off", kNothing, "USR_Spia_cronotermo", Text{"OFF"}},
        {49, "thermostat picture", coils(bit(14)), "PIC_M_Cronotermo", Shown{true}},
        {50, "cold start", coils(bit(18)), "PIC_M_Cold_start", Shown{true}},
        {51, "room sensor", coils(bit(19)), "PIC_M_Zenta_Tint", Shown{true}},
        {51, "room sensor colour", kNothing, "USR_TIntern", Back{kBoxOff}},
        {52, "clock maintenance", coils(bit(20)), "PIC_M_Clock_manten", Shown{true}},
        {53, "safety relay lamp", coils(bit(21)), "Spia_Rsic", Lamps{true}},
        {53, "safety relay box ends on the timed colour", coils(bit(21)), "USR_STAT_Rsic", Back{kBoxOn}},
        {53, "safety relay box text", coils(bit(21)), "USR_STAT_Rsic", Text{"ON"}},
        {54, "moving grate", coils(bit(25)), "Spia_griglia_mobile", Lamps{true}},
        {55, "star valve", coils(bit(26)), "iniettore", Animation{true}},
        {55, "star valve lamp", coils(bit(26)), "Spia_stellare", Lamps{true}},
        {55, "star valve box", coils(bit(26)), "USR_STAT_stellare", Back{kLampOn}},
        {55, "star valve box off", kNothing, "USR_STAT_stellare", Back{kBoxOff}},
        {56, "silo agitator", coils(bit(27)), "Spia_agitatore_silos", Lamps{true}},
        {57, "ash extraction", coils(bit(28)), "Spia_estrazione_ceneri", Lamps{true}},
        {58, "cleaning lamp", coils(bit(29)), "Spia_Clean_filtro_fumi", Lamps{true}},
        {58, "cleaning buttons", coils(bit(29)), "Clean_exchanger", Buttons{true}},
        {58, "M 200 P 240", [](SynopticData& d) { d.par.Minuti_ultima_pulizia = 200, d.pausa_fascio_tubi = 240; },
         "PAR_Pulizia_min", Text{"200 min "}},
        {58, "M 300 P 240", [](SynopticData& d) { d.par.Minuti_ultima_pulizia = 300, d.pausa_fascio_tubi = 240; },
         "PAR_Pulizia_min", Text{"Pause at: 60 min "}},
        {58, "P 0", [](SynopticData& d) { d.par.Minuti_ultima_pulizia = 300, d.pausa_fascio_tubi = 0; },
         "PAR_Pulizia_min", Text{"300 min "}},
        {58, "cleaning", [](SynopticData& d) { d.coils = bit(29), d.par.Minuti_ultima_pulizia = 300, d.pausa_fascio_tubi = 240; },
         "PAR_Pulizia_min", Text{"Cleaning cicle 60 min"}},
        {58, "difference taken wide",
         [](SynopticData& d) { d.coils = bit(29), d.par.Minuti_ultima_pulizia = -32000, d.pausa_fascio_tubi = 1000; },
         "PAR_Pulizia_min", Text{"Cleaning cicle -33000 min"}},
        {59, "restarting", coils(bit(30)), "Spia_RESET_PILS", Text{"Restarting..."}},
        {59, "not restarting", kNothing, "Spia_RESET_PILS", Text{""}},
        {60, "nothing set", kNothing, "Text_emergenze", Text{""}},
        {60, "alarm then signal",
         [](SynopticData& d) { d.exceptions = bit(0), d.runtime.Signals = bit(1); }, "Text_emergenze",
         Text{builtin_rows("STR_alarm").value(0) + "\r\n" + builtin_rows("STR_signals").value(1) + "\r\n"}},
    };
    // Row 32: each TEXT_user element, with 4 and 5 the other way round from the record.
    const struct {
        qint16 T_Stato_Runtime2::*field;
        const char* shown;
    } user[] = {
        {&T_Stato_Runtime2::Temp_Mandata1, "°C"}, {&T_Stato_Runtime2::Temp_Ritorno1, "°C"},
        {&T_Stato_Runtime2::Temp_Mandata2, "°C"}, {&T_Stato_Runtime2::Temp_Ritorno2, "°C"},
        {&T_Stato_Runtime2::Umidita, "%"},        {&T_Stato_Runtime2::Pressione_idraulica, "bar"},
        {&T_Stato_Runtime2::DAC_Vmix1, "%"},      {&T_Stato_Runtime2::DAC_Vmix2, "%"},
        {&T_Stato_Runtime2::Temp_Mandata3, "°C"}, {&T_Stato_Runtime2::Temp_Ritorno3, "°C"},
        {&T_Stato_Runtime2::Temp_Mandata4, "°C"}, {&T_Stato_Runtime2::Temp_Ritorno4, "°C"},
    };
    // Each element gets its own value, 100 to 111, so two swapped fields show up even where the
    // unit is the same: element 0 must read 100 °C and element 1 must read 101 °C.
    for (int i = 0; i < 12; ++i) {
        // Copied out of the table because user is gone by the time the scenario runs.
        const auto field = user[i].field;
        cases.push_back({32, "TEXT_user", [field, i](SynopticData& d) { d.runtime2.*field = static_cast<qint16>(100 + i); },
                         "TEXT_user", Text{QString::number(100 + i) + " " + QString::fromUtf8(user[i].shown), i}});
    }
    return cases;
}

// Each case gets a full refresh, so a control written more than once is checked in its final
// state: the safety relay's box ends on kBoxOn, while the star valve's box ends on kLampOn.
TEST_F(RuntimeTables, CyclicRows)
{
    for (const Case& c : cyclic_cases())
        check(c);
}

TEST_F(RuntimeTables, SolarRows)
{
    // Fills the record in field order with status, t, t + 1 and t + 2. From 80 the collector must
    // read 80, the boiler 81 and the store 82, so a row that reads a neighbouring field fails. The
    // sums are int, and braces refuse to narrow them, hence the casts.
    const auto solar = [](qint16 status, qint16 t) {
        return Scenario([status, t](SynopticData& d) {
            d.solare = {status, t, static_cast<qint16>(t + 1), static_cast<qint16>(t + 2)};
        });
    };
    // Codes 0 to 5 have a text; 6 and -1 lie just outside and must empty the box. The last case
    // starts at -32002 so that t + 2 reaches the store as -32000, which is shown as a number.
    const std::vector<Case> cases{
        {1, "off", solar(0, 0), "Status_solare", Text{"Off"}},
        {1, "on", solar(1, 0), "Status_solare", Text{"On"}},
        {1, "boiler max", solar(2, 0), "Status_solare", Text{"Max temperatura boiler"}},
        {1, "solar emergency", solar(3, 0), "Status_solare", Text{"Emergenza temperatura solare"}},
        {1, "low", solar(4, 0), "Status_solare", Text{"Bassa temperatura solare"}},
        {1, "frost", solar(5, 0), "Status_solare", Text{"Protezione ghiaccio solare"}},
        {1, "unknown empties", solar(6, 0), "Status_solare", Text{""}},
        {1, "negative empties", solar(-1, 0), "Status_solare", Text{""}},
        {3, "collector", solar(1, 80), "TSolare", Text{"80 °C"}},
        {3, "collector on the layout", solar(1, 80), "USR_TSolare", Text{"80 °C"}},
        {2, "boiler", solar(1, 80), "USR_TBoiler", Text{"81 °C"}},
        {4, "store", solar(1, 80), "TAccumulo", Text{"82 °C"}},
        {4, "store no data", solar(1, -32002), "USR_TAccumulo", Text{"-32000 °C"}},
    };
    for (const Case& c : cases)
        check(c);
}

TEST_F(RuntimeTables, OxygenWithTheItalianSeparator)
{
    // Replaces the C locale from SetUp() and must come before apply_rows(), which formats the
    // numbers. Steam is on so that tmp_caldaia shows a pressure and gives a second text with a
    // decimal: 125 becomes 12,5.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    SynopticData d;
    d.runtime.Lambda = 1030;
    d.steam = true;
    d.press_lavoro = 125;
    RecordingTarget t;
    apply_rows(cyclic_rows(), d, t);
    EXPECT_EQ(t.text("TXT_lambda"), "10,3 %");
    EXPECT_EQ(t.text("tmp_caldaia"), "Set:12,5 bar");
}

// A cell of 2 lets its rows run and then drops to 1, so the same data is not drawn again; 0 and 1
// leave both cell and target alone. The cyclic and solar requests are judged apart.
TEST_F(RuntimeTables, RefreshOnlyFromReadCells)
{
    // The cells are global, so the whole array is copied here and put back in the last line. An
    // ASSERT in between could leave the test early and skip that, so the checks are EXPECTs.
    const auto saved = richieste_query;
    const RequestCells cyclic{1, {{0, 1}}};
    const RequestCells solar{1, {{20, 1}}};
    qint16& cyclic_cell = richieste_query[1][0];
    qint16& solar_cell = richieste_query[1][20];
    SynopticData d;
    d.runtime.Texaust = 140;
    d.solare.TSolare = 70;
    for (qint16 cell : {qint16{0}, qint16{1}}) {
        cyclic_cell = solar_cell = cell;
        // Falls to false even when neither request has new data, so each pass of the loop has to
        // set it again to see the change.
        bool armed = true;
        RecordingTarget t;
        aggiorna_runtime(cyclic, solar, d, t, armed);
        EXPECT_TRUE(t.controls.isEmpty()) << cell;
        EXPECT_FALSE(armed);
        EXPECT_EQ(cyclic_cell, cell);
        EXPECT_EQ(solar_cell, cell);
    }
    cyclic_cell = 2;
    solar_cell = 0;
    bool armed = true;
    RecordingTarget t;
    aggiorna_runtime(cyclic, solar, d, t, armed);
    EXPECT_EQ(cyclic_cell, 1);
    EXPECT_EQ(t.text("Temp_Fumi"), "140 °C");
    EXPECT_FALSE(t.controls.contains("TSolare"));
    EXPECT_FALSE(armed);

    // armed is still false from the call above and the solar rows run all the same, so the refresh
    // hangs on the cells. That call left the cyclic cell at 1, which keeps Temp_Fumi out; a new
    // target is needed because t already holds it.
    solar_cell = 2;
    RecordingTarget solar_only;
    aggiorna_runtime(cyclic, solar, d, solar_only, armed);
    EXPECT_EQ(solar_cell, 1);
    EXPECT_EQ(solar_only.text("TSolare"), "70 °C");
    EXPECT_FALSE(solar_only.controls.contains("Temp_Fumi"));
    richieste_query = saved;
}

TEST_F(RuntimeTables, RowsWriteInTheTableOrder)
{
    SynopticData d;
    RecordingTarget t;
    apply_rows(cyclic_rows(), d, t);
    // The safety relay's box takes its back colour before the timed box sets it.
    ASSERT_FALSE(t.order.isEmpty());
    // Hiding Wait_msg in row 1 counts as a write, so it opens the list; row 60 closes it even with
    // no alarm or signal set, when it writes an empty text.
    EXPECT_EQ(t.order.first(), "Wait_msg");
    EXPECT_EQ(t.order.last(), "Text_emergenze");
    EXPECT_LT(t.order.indexOf("Temp_Fumi"), t.order.indexOf("tmp_fiamma"));
}

} // namespace
