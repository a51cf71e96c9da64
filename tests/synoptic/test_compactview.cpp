// The compact controller's live refresh, over small value scenarios.

#include "recordingtarget.h"

#include "core/vocabulary.h"
#include "link/compactcontroller.h"
#include "link/richieste.h"
#include "synoptic/compactview.h"
#include "synoptic/timedbox.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Runs the compact refresh without a window: each test fills a CompactData and reads back what a
// RecordingTarget was told. The locale, text tables and request cells are global, so they are
// saved and restored around each test.
class CompactView : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_locale_ = QLocale();
        // The expected texts have a decimal point, as in "6.5"; another default locale could write
        // a comma.
        QLocale::setDefault(QLocale::c());
        saved_conversion_ = STR_input_conversion;
        saved_stati_ = ML_stati;
        saved_requests_ = richieste_query;
        STR_input_conversion = builtin_rows(QStringLiteral("STR_input_conversion"));
        // A table of two states is enough: the state code is the row, so code 1 reads "Acceso".
        ML_stati = TextTable{QStringLiteral("Off"), QStringLiteral("Acceso")};
        richieste_query = {};
    }
    void TearDown() override
    {
        QLocale::setDefault(saved_locale_);
        STR_input_conversion = saved_conversion_;
        ML_stati = saved_stati_;
        richieste_query = saved_requests_;
    }
    // One refresh after a complete poll cycle.
    RecordingTarget refresh(const CompactData& d)
    {
        // 2 stands for a finished cycle. With 0 or 1 the refresh returns without touching the
        // target, the flag or the cell.
        richieste_query[1][0] = 2;
        RecordingTarget t;
        // Starts true and is passed by reference, so the check after the call shows that the
        // refresh cleared it.
        bool armed = true;
        aggiorna_runtime_ML(cells_, d, t, armed);
        EXPECT_FALSE(armed);
        EXPECT_EQ(richieste_query[1][0], 1) << "the next cycle is asked for";
        return t;
    }

    RequestCells cells_{1, {{0, 1}}};

private:
    QLocale saved_locale_;
    TextTable saved_conversion_;
    TextTable saved_stati_;
    RichiesteQuery saved_requests_;
};

// One full set of values and the text each becomes. The plain boxes and their USR_ counterparts
// get the same text.
TEST_F(CompactView, ValuesAndTexts)
{
    CompactData d;
    // Given in hundredths: 650 and 145 come out as "6.5  1.45 L".
    d.o2 = 650;
    d.lambda = 145;
    d.temp_fumi = 180;
    d.temp_caldaia = 72;
    d.temp_boiler = 55;
    d.pres_camera = 35;
    d.pompa1 = 60;
    d.th_caldaia = 75;
    d.parz_ore = 3;
    d.parz_minuti = 5;
    d.stato = 1;
    d.allarmi = QStringLiteral("Sonda fumi\r\n");
    const RecordingTarget t = refresh(d);
    EXPECT_EQ(t.text("TXT_lambda"), "6.5  1.45 L");
    // The total time was left unset, so it reads as zeros. Hours and minutes are not padded: 3 and
    // 5 give "3:5", not "03:05".
    EXPECT_EQ(t.text("Ore_lavoro_tot"), "0 gg 0:0");
    EXPECT_EQ(t.text("Ore_lavoro_parz"), "3:5");
    EXPECT_EQ(t.text("TXT_pres_camera"), "35 pas");
    EXPECT_EQ(t.text("Temp_Fumi"), "180 °C");
    EXPECT_EQ(t.text("USR_Temp_Fumi"), "180 °C");
    EXPECT_EQ(t.text("Temp_H2O_OUT"), "72 °C");
    EXPECT_EQ(t.text("TBoiler"), "55 °C");
    EXPECT_EQ(t.text("USR_M_Pompa1"), "Set:60°C");
    EXPECT_EQ(t.text("tmp_caldaia"), "Set:75°C");
    EXPECT_EQ(t.text("USR_tmp_caldaia"), "Set:75°C");
    EXPECT_EQ(t.text("Stato_Caldaia"), "Acceso");
    // The state goes to three places: its box, panel 3 as text, and the icon as the bare code.
    EXPECT_EQ(t.panels.value(3), "Acceso");
    EXPECT_EQ(t.state_codes, QList<qint16>{1});
    EXPECT_EQ(t.text("Text_emergenze"), "Sonda fumi\r\n");
    EXPECT_EQ(t.text("Status_solare"), "--");
    EXPECT_EQ(t.controls.value("Wait_msg").shown, false);
    EXPECT_EQ(ore_totali(12, 3, 5), "12 gg 3:5");
}

// Separates three outcomes for fields this controller has no value for: a fixed text from the
// table, a cleared field, and a control that is not touched at all.
TEST_F(CompactView, FieldsItCannotFill)
{
    const RecordingTarget t = refresh(CompactData{});
    const QString nc = builtin_rows(QStringLiteral("STR_input_conversion")).value(21);
    // A missing row would give an empty text, and the loop below could then match boxes that were
    // left blank.
    ASSERT_FALSE(nc.isEmpty());
    for (const char* box : {"tmp_fiamma", "USR_tmp_fiamma", "Temp_H2O_IN", "USR_Temp_H2O_IN", "TExter", "USR_TExter",
                            "TIntern", "USR_TIntern", "Pres_Vapore", "USR_Pres_Vapore", "USR_Portata_LTora",
                            "Potenza_Ist_Kwh", "USR_Potenza_Ist_Kwh", "TSolare", "USR_TSolare"})
        EXPECT_EQ(t.text(box), nc) << box;
    // The full-size fields of the compact panel show nothing of another controller.
    for (const char* bar : {"Progressventola", "Progressfumi", "Progresssecondaria", "Progressterziaria"})
        EXPECT_EQ(t.controls.value(bar).bar, 0) << bar;
    EXPECT_EQ(t.text("Stat_ventola"), "OFF");
    EXPECT_EQ(t.text("Stato", 1), "");
    // Here the control must not appear in the record, which is stricter than being recorded as
    // empty.
    for (const char* untouched : {"TAccumulo", "Time_left", "Stato_succ", "Spia_pompa3", "Spia_pompa_solare"})
        EXPECT_FALSE(t.controls.contains(untouched)) << untouched;
    // An animation with no value was told nothing, neither to run nor to stop.
    EXPECT_FALSE(t.controls.value("pompaSol").animation.has_value());
    EXPECT_FALSE(t.controls.value("iniettore").animation.has_value());
}

// Each row sets the input bits, names one control and carries its own check, because different
// controls record different things.
TEST_F(CompactView, StatusBits)
{
    struct Case {
        const char* what;
        qint32 inputs;
        QString control;
        std::function<void(const RecordedControl&)> check;
    };
    // These build a check for an expected state. The flag is captured by value because the
    // returned function outlives the call that made it.
    const auto lamps = [](bool on) { return [on](const RecordedControl& c) { EXPECT_EQ(c.lamps, on); }; };
    const auto animation = [](bool on) { return [on](const RecordedControl& c) { EXPECT_EQ(c.animation, on); }; };
    const auto buttons = [](bool bit) { return [bit](const RecordedControl& c) { EXPECT_EQ(c.buttons_bit, bit); }; };
    // 0x400 is bit 10 alone. It must run pump 2 and also tell pump 1 to stop, which shows that the
    // two pumps follow separate bits.
    const Case cases[] = {
        {"bit 10 without bit 0: pump 2 lamps", 0x400, "Spia_pompa2", lamps(true)},
        {"bit 10 without bit 0: pump 2 runs", 0x400, "pompa2", animation(true)},
        {"bit 10 without bit 0: pump 1 lamps", 0x400, "Spia_pompa1", lamps(false)},
        {"bit 10 without bit 0: pump 1 told to stop", 0x400, "pompa1", animation(false)},
        {"bit 0: pump 1", 0x001, "pompa1", animation(true)},
        {"bit 4: auger lamps", 0x010, "Spia_coclea1", lamps(true)},
        {"bit 4: auger runs", 0x010, "coclea1", animation(true)},
        {"bit 5: recirculation", 0x020, "Spia_pompa_ricircolo", lamps(true)},
        {"bit 8 set: only OFF", 0x100, "ON_OFF_ML_Biomassa", buttons(true)},
        {"bit 8 clear: only ON", 0x000, "ON_OFF_ML_Biomassa", buttons(false)},
        {"bit 2: chrono box", 0x004, "Spia_cronotermo",
         [](const RecordedControl& c) {
             EXPECT_EQ(c.text.value(-1), "On");
             // The colour is compared with what SET_STAT_spia() returns for the lit state, so a
             // change of palette does not break this row.
             EXPECT_EQ(c.back, SET_STAT_spia(1, true, QString()).back);
         }},
        {"bit 2 clear: chrono box", 0x000, "USR_Spia_cronotermo",
         [](const RecordedControl& c) { EXPECT_EQ(c.text.value(-1), "OFF"); }},
        {"bit 2: chrono picture", 0x004, "PIC_M_Cronotermo",
         [](const RecordedControl& c) { EXPECT_EQ(c.shown, true); }},
        {"input lamps by bit", 0x209, "Inp",
         [](const RecordedControl& c) {
             // 0x209 is 512 + 8 + 1, bits 9, 3 and 0, so lamps 0, 3 and 9 are lit and the other
             // seven are dark.
             for (int i = 0; i < 10; ++i)
                 EXPECT_EQ(c.lamp.value(i), i == 0 || i == 3 || i == 9) << i;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CompactData d;
        d.inputs = c.inputs;
        const RecordingTarget t = refresh(d);
        // Looking up a control that was not recorded would hand back a default record, and a check
        // for an "off" state could then pass by mistake.
        ASSERT_TRUE(t.controls.contains(c.control)) << c.control.toStdString();
        c.check(t.controls.value(c.control));
    }
}

// With the cell at 0 or 1 the refresh must do nothing: no control or state icon is touched, the
// flag stays armed for the caller, and the cell keeps its value so that the request is not lost.
TEST_F(CompactView, IncompleteCycleChangesNothing)
{
    for (qint16 cell : {0, 1}) {
        richieste_query[1][0] = cell;
        RecordingTarget t;
        bool armed = true;
        aggiorna_runtime_ML(cells_, CompactData{}, t, armed);
        EXPECT_TRUE(t.controls.isEmpty());
        EXPECT_TRUE(t.state_codes.isEmpty());
        EXPECT_TRUE(armed);
        EXPECT_EQ(richieste_query[1][0], cell);
    }
}

} // namespace
