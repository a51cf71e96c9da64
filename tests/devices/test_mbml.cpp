// The compact controller's parameter window offscreen: field registers by
// option flags, the write road to the RS485 ring, the display tick, texts.

#include "devices/mbml.h"
#include "devices/mbmlfields.h"
#include "devices/mbmltexts.h"
#include "tests/datawindow/fieldinput.h"
#include "tests/devices/devicesfixture.h"

#include "core/makers.h"
#include "core/valuedisplay.h"
#include "core/vocabulary.h"
#include "coreui/valuefields.h"
#include "core/programsettings.h"
#include "link/cliente.h"
#include "link/compactcontroller.h"
#include "link/importedsetup.h"
#include "link/richieste.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QTabBar>

#include <memory>

namespace {

// Drives the MB_ML window through global state rather than a real line. A test sets the link
// flags, the controller and file parameter records and the request table, opens the window with
// its timer stopped, then calls the display tick by hand. Controller values reach the fields
// through a cell set to 2; typed values go the other way, from the field being left to a request
// in the ring. Since this state outlives a window, the fixture resets it before and after each
// test.
constexpr int kSlave = 7;

class MBMLTest : public DevicesFixture {
protected:
    void SetUp() override
    {
        DevicesFixture::SetUp();
        // Fixes the default locale so that number texts such as "42 %" do not depend on the
        // machine's settings.
        QLocale::setDefault(QLocale::c());
        for (TextTable* t : {&STR_modo_OFF, &STR_modo_PULIZIA, &STR_RES_MODE, &STR_PR00_prescam})
            t->clear();
        // The four lists are globals, so they are refilled from the built-in rows and hold nothing
        // an earlier test put there.
        STR_modo_OFF = builtin_rows(QStringLiteral("STR_modo_OFF"));
        STR_modo_PULIZIA = builtin_rows(QStringLiteral("STR_modo_PULIZIA"));
        STR_RES_MODE = builtin_rows(QStringLiteral("STR_RES_MODE"));
        STR_PR00_prescam = builtin_rows(QStringLiteral("STR_PR00_prescam"));
        reset_shared();
    }
    void TearDown() override
    {
        // The window goes first, while the shared state and the base fixture it was opened under
        // still stand.
        w.reset();
        reset_shared();
        DevicesFixture::TearDown();
    }
    // Also called inside a test, between table cases, so that one case's link or import does not
    // reach the next.
    static void reset_shared()
    {
        richieste_query = {};
        reset_compact_controller_state();
        reset_imported_header();
        file_setup_caricato = false;
        connesso_RS485 = false;
        RS485_slave_id = 0;
    }
    // Builds a fresh record on each call, so the listed flags replace those of an earlier call
    // instead of adding to them. Tests that compare Tags call it before open().
    static void flags(std::initializer_list<int> on)
    {
        info_scheda record;
        for (int f : on)
            record.opzioni[static_cast<size_t>(f)] = true;
        ML_set_register_map(record);
    }
    // A compact setup file imported, its header and parameters read.
    static void import_ml(bool parameters_read = true)
    {
        file_header_parm.CUST_ID = 2;
        file_header_parm.BOIL_ID = 1;
        // With false the file has a header but no parameters, and dati_da_file() is then expected
        // to be false whichever entry is selected.
        file_parti_importate.parametri_ML[1] = parameters_read;
    }
    // Sets the globals that say a compact controller is linked; no port is opened. The slave
    // number is the one the write test finds in its request.
    void connect_ml()
    {
        connesso_RS485 = true;
        RS485_slave_id = kSlave;
        scheda_connessa.costruttore = 1;
        scheda_connessa.modello = 1;
    }
    // A second call constructs the new window before the assignment destroys the old one, so both
    // exist for a moment.
    void open()
    {
        w = std::make_unique<MB_ML>();
        // Ticks then come from the test's own calls, and no timer can change the cell between two
        // checks.
        w->display_timer()->stop();
    }
    // The request cell between window and link, returned by reference so tests can write it: 1
    // after a value was queued, 2 when a read has arrived, 0 once a tick has shown it.
    static qint16& cell() { return richieste_query[kMBMLRow][kMBMLColumn]; }
    // Plays the part of a finished read, then runs the tick that shows it.
    void read_and_tick()
    {
        cell() = 2;
        w->display_tick();
    }
    // Gives null for a control that is not a line edit; the option lists need their own cast to
    // QComboBox.
    QLineEdit* field(const QString& name) const { return qobject_cast<QLineEdit*>(w->control(name)); }
    // The Tag holds the field's register number as text, and is empty when the option flags give
    // the field no register.
    QString tag(const QString& name) const { return w->control(name)->property("Tag").toString(); }

    std::unique_ptr<MB_ML> w;
};

TEST_F(MBMLTest, FieldRegistersFollowTheOptionFlags)
{
    struct Case {
        std::initializer_list<int> on;
        const char* tcaldaia;
        const char* f16;
        const char* a06;
        const char* pressometro0; // PR04
    };
    // Flag 6 moves the first three columns up by ten (69 to 79, 64 to 74, 71 to 81) and gives PR04
    // register 65. Flags 2 and 0 on top add seven more (79 to 86) but leave PR04 at 65. Flag 2
    // alone also adds seven: 69 to 76.
    const Case cases[] = {
        {{}, "69", "64", "71", ""},
        {{6}, "79", "74", "81", "65"},
        {{6, 2, 0}, "86", "81", "88", "65"},
        // Group 2 without flag 0 still spans seven registers (its fourth
        // unused) in the one table the decoder reads by too, so each field
        // writes the register its value is read from.
        {{2}, "76", "71", "78", ""},
    };
    for (const Case& c : cases) {
        flags(c.on);
        open();
        EXPECT_EQ(tag(QStringLiteral("Tcaldaia")), c.tcaldaia);
        EXPECT_EQ(tag(QStringLiteral("Temp_SET_0")), c.f16);
        EXPECT_EQ(tag(QStringLiteral("Temp_SET_6")), c.a06);
        EXPECT_EQ(tag(QStringLiteral("Pressometro_0")), c.pressometro0);
        // These four registers, 10, 40, 58 and 62, lie below the moving part and are the same for
        // every flag set.
        EXPECT_EQ(tag(QStringLiteral("VxVentola_1")), "10");
        EXPECT_EQ(tag(QStringLiteral("Temp_SET_5")), "40");
        EXPECT_EQ(tag(QStringLiteral("TxTempi_12")), "58");
        EXPECT_EQ(tag(QStringLiteral("LB_P61_Modo_riserva")), "62");
    }
}

TEST_F(MBMLTest, TheTableHoldsSeventyTwoFieldsEachReadBackFromItsRegister)
{
    EXPECT_EQ(mbml_fields().size(), 72u);
    // Flag 6 is needed here: without it a field such as Pressometro_0 has no register and the
    // lookup below would fail.
    flags({6});
    for (const MBMLField& f : mbml_fields())
        EXPECT_TRUE(ML_register_of(f.word)) << f.binding.control.toStdString();
}

TEST_F(MBMLTest, TypedValueIsQueuedToTheControllersSlave)
{
    flags({});
    connect_ml();
    open();
    read_and_tick();
    retype(field(QStringLiteral("VxVentola_1")), QStringLiteral("55"));
    leave_field(field(QStringLiteral("VxVentola_1")));
    // The request names slave 7, register 10, which is the Tag of VxVentola_1, and the typed 55.
    EXPECT_EQ(requests(), (std::vector<query_RS485>{{kSlave, 6, 10, 55}}));
    // The queued write leaves the cell at 1, and the wait message stays up until a tick finds a
    // read.
    EXPECT_EQ(cell(), 1);
    EXPECT_FALSE(w->Wait_msg()->isHidden());
    EXPECT_FALSE(w->campo_modificato()) << "leaving the field ends its edit";
    // Leaving another field before the read-back writes nothing: it was not edited.
    leave_field(field(QStringLiteral("Tcaldaia")));
    EXPECT_EQ(requests().size(), 1u);
    // A value above 32767 is refused.
    retype(field(QStringLiteral("VxVentola_2")), QStringLiteral("40000"));
    leave_field(field(QStringLiteral("VxVentola_2")));
    // The one request is still the 55 from before; 40000 does not fit a signed 16-bit number,
    // which ends at 32767.
    EXPECT_EQ(requests().size(), 1u);
}

TEST_F(MBMLTest, PressureFieldsWithoutTheirRegistersWriteNothing)
{
    // Without flag 6 the field's Tag is empty. The link and the read are in place, so the missing
    // register is what holds the write back.
    flags({});
    connect_ml();
    open();
    read_and_tick();
    retype(field(QStringLiteral("Pressometro_0")), QStringLiteral("12"));
    leave_field(field(QStringLiteral("Pressometro_0")));
    EXPECT_TRUE(requests().empty());
}

TEST_F(MBMLTest, FurnacePowerTakesOneToThree)
{
    open();
    QLineEdit* pfc = field(QStringLiteral("Potenza_PFC"));
    // The 7 is refused while typing, before the field is left, and the text stays empty.
    type_text(pfc, QStringLiteral("7"));
    EXPECT_TRUE(pfc->text().isEmpty());
    type_text(pfc, QStringLiteral("2"));
    EXPECT_EQ(pfc->text(), "2");
    // An ordinary field takes the 7, so the one-to-three rule belongs to Potenza_PFC; the minus
    // and the point are dropped.
    type_text(field(QStringLiteral("VxVentola_0")), QStringLiteral("7-."));
    EXPECT_EQ(field(QStringLiteral("VxVentola_0"))->text(), "7");
}

TEST_F(MBMLTest, DatiDaFile)
{
    enum Imported { none, header_only, read };
    struct Case {
        bool link;
        Imported imported;
        int select;
        bool file;
    };
    // The file is the source only if its parameters were read and its entry is selected. With a
    // link the controller is entry 0 and the file entry 1; without a link the file moves up to
    // entry 0, which is why index 0 gives false in the second case and true in the fourth.
    const Case cases[] = {
        {true, none, 0, false},         {true, read, 0, false}, {true, read, 1, true},
        {false, read, 0, true},         {false, none, -1, false},
        {false, header_only, 0, false}, {true, header_only, 1, false},
    };
    for (const Case& c : cases) {
        reset_shared();
        if (c.link)
            connect_ml();
        if (c.imported != none)
            import_ml(c.imported == read);
        open();
        w->sel_ricetta()->setCurrentIndex(c.select);
        EXPECT_EQ(w->dati_da_file(), c.file) << c.link << c.imported << c.select;
    }
}

TEST_F(MBMLTest, TickShowsTheControllerOnlyAfterARead)
{
    connect_ml();
    parametri_ML.VVx4 = 42;
    open();
    EXPECT_EQ(w->sel_ricetta()->count(), 1);
    EXPECT_EQ(w->sel_ricetta()->itemText(0), "Parametri Vormex");
    EXPECT_EQ(richieste_query[kMBMLRow][kMBMLStatusColumn], 1);
    // The 42 is already in the controller record, but the cell is not 2 yet, so this tick must
    // leave the field empty.
    w->display_tick();
    EXPECT_TRUE(field(QStringLiteral("VxVentola_1"))->text().isEmpty());
    read_and_tick();
    EXPECT_EQ(field(QStringLiteral("VxVentola_1"))->text(), "42 %");
    // The tick has taken the 2 and put the cell back to 0.
    EXPECT_EQ(cell(), 0);
    EXPECT_TRUE(w->Wait_msg()->isHidden());
    EXPECT_FALSE(w->Ico_tipodati(1)->isHidden());
    EXPECT_TRUE(w->controller_picture()->isHidden());
}

TEST_F(MBMLTest, TickShowsTheImportedCopyEveryTickAndEmptiesWithNeither)
{
    import_ml();
    file_parametri_ML.CPER = 30;
    open();
    // The imported copy needs no read: the cell is not set to 2 here, unlike for the controller.
    w->display_tick();
    EXPECT_EQ(field(QStringLiteral("CLPX_Coclea_8"))->text(), "30 sec");
    EXPECT_FALSE(w->Ico_tipodati(0)->isHidden());
    EXPECT_FALSE(w->controller_picture()->isHidden());
    EXPECT_EQ(w->azione_drag(), 1);
    // A field edited while the file shows sends nothing and clears the flag.
    retype(field(QStringLiteral("CLPX_Coclea_8")), QStringLiteral("31"));
    leave_field(field(QStringLiteral("CLPX_Coclea_8")));
    EXPECT_TRUE(requests().empty());
    EXPECT_FALSE(w->campo_modificato());
    // Neither source: every field is emptied at every tick.
    reset_imported_header();
    w->display_tick();
    EXPECT_EQ(w->sel_ricetta()->count(), 0);
    EXPECT_TRUE(field(QStringLiteral("CLPX_Coclea_8"))->text().isEmpty());
    EXPECT_TRUE(w->controller_picture()->isHidden());
}

TEST_F(MBMLTest, CancellaCampiLeavesTheEditedFlag)
{
    open();
    // Emptying the fields does not end an edit, whereas leaving a field does clear this flag.
    w->set_campo_modificato(true);
    w->cancella_campi();
    EXPECT_TRUE(w->campo_modificato());
}

TEST_F(MBMLTest, NoDataAndDiffersColours)
{
    connect_ml();
    import_ml();
    file_setup_caricato = true;
    // The no-data value is set on the controller side alone, yet the no-data colour is expected
    // and not the one for differing values.
    parametri_ML.VVx0 = -32000;
    parametri_ML.VVx4 = 50;
    file_parametri_ML.VVx4 = 55;
    parametri_ML.P3_Modo_OFF_ta = 40;
    open();
    read_and_tick();
    QLineEdit* nodata = field(QStringLiteral("VxVentola_0"));
    EXPECT_EQ(nodata->text(), kNotData);
    EXPECT_EQ(nodata->palette().color(QPalette::Base), kNoDataColour);
    EXPECT_EQ(field(QStringLiteral("VxVentola_1"))->palette().color(QPalette::Base), kDiffersColour);
    // VxVentola_2 is given no value in either record, so it serves as the field without a
    // difference.
    EXPECT_NE(field(QStringLiteral("VxVentola_2"))->palette().color(QPalette::Base), kDiffersColour);
    auto* list = qobject_cast<QComboBox*>(w->control(QStringLiteral("LB_P3_Modo_OFF_TA")));
    EXPECT_EQ(list->currentIndex(), -1) << "a value beyond the list shows no entry";
}

TEST_F(MBMLTest, OnlyTheOptionListsDrag)
{
    import_ml();
    open();
    w->display_tick();
    // Dragging must be enabled at this point, or the checks below would pass without proving
    // anything.
    ASSERT_EQ(w->azione_drag(), 1);
    EXPECT_EQ(w->Drag_vormex(), nullptr) << "no drop target";
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent delivers the press before it returns, so its effect can be checked on the next
    // line.
    QApplication::sendEvent(field(QStringLiteral("Tcaldaia")), &press);
    EXPECT_TRUE(field(QStringLiteral("Tcaldaia"))->isEnabled());
}

// ---- texts ------------------------------------------------------------------

class MBMLTexts : public MBMLTest {
protected:
    // The language code is the file's extension. Tests write the file before open(), because the
    // captions are checked right after the window is built.
    void write_language(const QByteArray& bytes) const
    {
        write_file(program_settings.language_path + QStringLiteral("Vor_ML.") + language_state.language_code,
                   bytes);
    }
    QString caption(const TextTarget& t) const { return target_caption(w.get(), t); }
};

TEST_F(MBMLTexts, NinetyTwoTextsEveryOneOnAControl)
{
    open();
    EXPECT_EQ(mbml_texts().size(), 92u);
    EXPECT_TRUE(missing_text_targets(w.get(), mbml_texts()).isEmpty())
        << missing_text_targets(w.get(), mbml_texts()).join(", ").toStdString();
}

TEST_F(MBMLTexts, WithoutAFileTheDesignTextsStay)
{
    open();
    EXPECT_EQ(w->windowTitle(), "Vormex ML");
    EXPECT_EQ(w->TabStrip1()->tabText(1), "Modo start/stop");
    EXPECT_EQ(w->frame(QStringLiteral("Frame_primaria"))->title(), "Ventilatore comburente");
    EXPECT_EQ(caption(on_element("Label_VA", 7)), "VA9 Mantenim.OFF:");
    EXPECT_EQ(w->frame(QStringLiteral("Frame_tempi"))->title(), "Tempi");
}

TEST_F(MBMLTexts, AFileWithOnlyTabsShowsTheDefaultsElsewhere)
{
    write_language("[TABS]\r\nTemperature=Temps\r\n");
    open();
    EXPECT_EQ(w->TabStrip1()->tabText(0), "Temps");
    // A key missing from an existing file gives the default text, not the design text:
    // "start/Stop" here against "start/stop" without a file, and "Tempi e Timer" against "Tempi"
    // below.
    EXPECT_EQ(w->TabStrip1()->tabText(1), "Modo start/Stop");
    EXPECT_EQ(w->frame(QStringLiteral("Frame_primaria"))->title(), "Ventilatore aria comburente");
    EXPECT_EQ(w->frame(QStringLiteral("Frame_coclea1"))->title(), "Coclea");
    EXPECT_EQ(w->frame(QStringLiteral("Frame_tempi"))->title(), "Tempi e Timer");
    EXPECT_EQ(caption(on_element("Label_param", 0)), "A04 Temperatura caldaia sicurezza:");
}

TEST_F(MBMLTexts, BothFrameFumiKeys)
{
    // The same key stands in two sections and names two frames, so a text must be looked up by
    // section and key together.
    write_language("[Temperature]\r\nFrame_fumi=Flue gas\r\n[ASPIRAZIONE]\r\nFrame_fumi=Exhaust fan\r\n");
    open();
    EXPECT_EQ(w->frame(QStringLiteral("Frame_fumi"))->title(), "Flue gas");
    EXPECT_EQ(w->frame(QStringLiteral("Frame8"))->title(), "Exhaust fan");
}

TEST_F(MBMLTexts, SwappedLabelsStandBesideTheirOwnFields)
{
    write_language("[ASPIRAZIONE]\r\nVA10=Off fan\r\nVA20=Min fan\r\n[COCLEA1]\r\nCL9=Keep\r\nCPer=Period\r\n");
    open();
    // A label belongs to a field when it sits one pixel below the field's top. y() counts from the
    // parent, so the two heights compare only under the same parent. Both names must exist in the
    // window.
    const auto beside = [this](const QString& label, const QString& control) {
        const QWidget* l = w->findChild<QWidget*>(label);
        return l->y() == w->control(control)->y() + 1 && l->parentWidget() == w->control(control)->parentWidget();
    };
    EXPECT_EQ(caption(on_element("Label_VA", 10)), "Off fan");
    // Label and field numbers cross: label 10 stands at field 9 and label 9 at field 10. Pairing
    // them by equal index would put "Off fan" beside the wrong value.
    EXPECT_TRUE(beside(QStringLiteral("Label_VA_10"), QStringLiteral("VxFumi_9")));
    EXPECT_EQ(caption(on_element("Label_VA", 9)), "Min fan");
    EXPECT_TRUE(beside(QStringLiteral("Label_VA_9"), QStringLiteral("VxFumi_10")));
    EXPECT_EQ(caption(on_element("Label_coclea1", 8)), "Keep");
    EXPECT_TRUE(beside(QStringLiteral("Label_coclea1_8"), QStringLiteral("CLPX_Coclea_7")));
    EXPECT_EQ(caption(on_element("Label_coclea1", 7)), "Period");
    // CLPX_Coclea_8 is the field that shows CPER, so the CPer text must stand here although its
    // label is number 7.
    EXPECT_TRUE(beside(QStringLiteral("Label_coclea1_7"), QStringLiteral("CLPX_Coclea_8")));
}

} // namespace

namespace {

// With QUARVEL_GRAB_DIR set, saves the window on three tabs for a look.
TEST_F(MBMLTest, GrabWhenAsked)
{
    const QString folder = qEnvironmentVariable("QUARVEL_GRAB_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "QUARVEL_GRAB_DIR not set";
    // Flag 6 gives the pressure fields their registers; the values below bring both the differs
    // and the no-data colour into the pictures.
    flags({6});
    connect_ml();
    import_ml();
    file_setup_caricato = true;
    parametri_ML.VVx4 = 50;
    file_parametri_ML.VVx4 = 55;
    parametri_ML.VVx0 = -32000;
    open();
    read_and_tick();
    w->show();
    for (int tab : {1, 3, 4}) {
        w->tab_clicked(tab);
        // tab_clicked() counts tabs from 1 and the tab bar from 0, so tab 3 is index 2.
        w->TabStrip1()->setCurrentIndex(tab - 1);
        // save() returns false when the picture cannot be written, so a folder that does not exist
        // fails the test.
        EXPECT_TRUE(w->grab().save(folder + QStringLiteral("/device1-ml-tab%1.png").arg(tab)));
    }
}

} // namespace
