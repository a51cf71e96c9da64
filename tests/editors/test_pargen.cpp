// The general-parameters window offscreen: selector and views, the source
// test, key families, the sticky edit flag, writes and their conversions,
// drops, the save coil, pages, marks, redraws, frames, identity boxes and
// permissions.

#include "tests/editors/pargenfixture.h"
#include "tests/link/linktestsupport.h"

#include "coreui/valuefields.h"
#include "datawindow/optionlist.h"
#include "datawindow/writepath.h"
#include "editors/pargenfields.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QImage>
#include <QTabBar>

namespace {

using PargenWindow = PargenFixture;

// Reads the background colour through the palette, where the window puts its marks for differing
// values and for missing data.
QColor base(const QWidget* w)
{
    return w->palette().color(QPalette::Base);
}

// With neither link nor file there is no source to show, so the selector and the boxes stay empty
// even after a tick. The read request is made all the same.
TEST_F(PargenWindow, OpeningWithNoLinkAndNothingImported)
{
    open();
    EXPECT_TRUE(items().isEmpty());
    EXPECT_TRUE(window->sel_ricetta()->currentText().isEmpty());
    EXPECT_TRUE(window->Drag_vormex()->isHidden());
    EXPECT_TRUE(window->Wait_msg()->isHidden());
    EXPECT_EQ(cell(), 1) << "the opening asks for the block";
    window->display_tick();
    EXPECT_TRUE(box(QStringLiteral("Tcaldaia"))->text().isEmpty());
    EXPECT_EQ(window->windowTitle(), "Parametri generali");
    EXPECT_EQ(window->display_timer()->objectName(), "Timer_generali");
    EXPECT_EQ(window->display_timer()->interval(), 1000);
    EXPECT_TRUE(window->display_timer()->isActive());
}

// Walks one window through link alone, link with file, file alone and neither. The selector offers
// one entry per available source and is brought up to date by the display tick.
TEST_F(PargenWindow, SelectorInTheFourLinkAndImportStates)
{
    open();
    EXPECT_TRUE(items().isEmpty());
    EXPECT_FALSE(window->dati_da_file());

    link_up();
    window->display_tick();
    EXPECT_EQ(items(), QStringList{"Parametri Vormex"});
    EXPECT_FALSE(window->dati_da_file());
    EXPECT_FALSE(window->Wait_msg()->isHidden());
    EXPECT_EQ(cell(), 1);

    import_file();
    window->display_tick();
    // The import adds its entry behind the controller's and leaves the selection at 0, so loading
    // a file doesn't switch the view by itself.
    EXPECT_EQ(items(), (QStringList{"Parametri Vormex", "Parametri da file"}));
    EXPECT_EQ(window->sel_ricetta()->currentIndex(), 0);
    EXPECT_FALSE(window->dati_da_file());
    window->sel_ricetta()->setCurrentIndex(1);
    EXPECT_TRUE(window->dati_da_file());
    EXPECT_TRUE(window->sorgente_file());

    connesso_TCP = false;
    window->display_tick();
    // The file entry was at index 1 and is now the sole entry at index 0. The source in view can't
    // be told from the index alone, since index 0 meant the controller a moment ago.
    EXPECT_EQ(items(), QStringList{"Parametri da file"});
    EXPECT_TRUE(window->dati_da_file());
    EXPECT_EQ(window->last_view(), DataSource::File);

    reset_imported_header();
    window->display_tick();
    EXPECT_TRUE(items().isEmpty());
    EXPECT_FALSE(window->dati_da_file());
}

// Each list is compared with the name table of its own binding, then a new link must leave the
// lists filled with the first name selected, although no read has completed yet.
TEST_F(PargenWindow, RebuildRefillsTheListsAndSelectsTheirFirstNames)
{
    open();
    int lists = 0;
    for (const FieldBinding& b : window->bindings()) {
        if (!b.list)
            continue;
        ++lists;
        QComboBox* l = list(b.control);
        EXPECT_EQ(l->count(), b.names->size()) << qPrintable(b.control);
    }
    // Guards the loop above: without a fixed count it would also pass if no binding were a list.
    EXPECT_EQ(lists, 17);
    link_up();
    window->display_tick();
    EXPECT_EQ(list(QStringLiteral("LB_P8_Spegnimento"))->itemText(2), "Pulizia bracere");
    EXPECT_EQ(list(QStringLiteral("LB_P8_Spegnimento"))->currentIndex(), 0);
}

// The request cell holds 1 while a read is wanted and goes back to 0 once a completed read has
// been drawn. A tick without a completed read leaves the controller view as it was.
TEST_F(PargenWindow, ControllerViewRedrawnOnlyOnTwo)
{
    config_temperature.F16_TH_Fumi_off = 180;
    link_up();
    open();
    window->display_tick();
    // Linked and ticked, but nothing has been read yet: no view has been drawn, the box is blank
    // and the wait message stays up.
    EXPECT_EQ(window->last_view(), DataSource::None);
    EXPECT_TRUE(box(QStringLiteral("Temp_SET_0"))->text().isEmpty());
    EXPECT_FALSE(window->Wait_msg()->isHidden());

    read_and_tick();
    EXPECT_EQ(box(QStringLiteral("Temp_SET_0"))->text(), QString::fromUtf8("180°C"));
    EXPECT_EQ(cell(), 0);
    EXPECT_TRUE(window->Wait_msg()->isHidden());

    // The record changes behind the window's back. The cell is 0, so the plain tick must leave the
    // old 180 on screen.
    config_temperature.F16_TH_Fumi_off = 190;
    window->display_tick();
    EXPECT_EQ(box(QStringLiteral("Temp_SET_0"))->text(), QString::fromUtf8("180°C"));
    // Puts the cell back to a pending request, the state in which a read that did not complete
    // leaves it.
    cell() = 1;
    window->display_tick();
    EXPECT_EQ(box(QStringLiteral("Temp_SET_0"))->text(), QString::fromUtf8("180°C")) << "a failed read draws nothing";
    read_and_tick();
    EXPECT_EQ(box(QStringLiteral("Temp_SET_0"))->text(), QString::fromUtf8("190°C"));
}

TEST_F(PargenWindow, ShownValues)
{
    config_Impostazioni.ricetta = 0;
    config_Impostazioni.S00_Press_lavoro = 15;
    config_Sonde.L01_Set_o2 = 205;
    // One below the missing-data value: -32001 is drawn as an ordinary number, which shows that
    // the test is for equality with -32000 and not for a range.
    config_temperature.F18_TH_Fumi_on = -32001;
    config_temperature.F21_TH_Fumi_fast = -32000;
    parametri_funzionali.P8_Spegnimento = 4;
    parametri_funzionali.P3_Modo_OFF_ta = 2;
    open_on_controller();
    EXPECT_EQ(box(QStringLiteral("TRicetta_inuso"))->text(), "1");
    EXPECT_EQ(box(QStringLiteral("Press_caldaia"))->text(), "1.5 bar");
    EXPECT_EQ(box(QStringLiteral("Lambda_0"))->text(), "20.5%");
    EXPECT_EQ(box(QStringLiteral("Temp_SET_1"))->text(), QString::fromUtf8("-32001°C"));
    EXPECT_EQ(box(QStringLiteral("Temp_SET_2"))->text(), "Not data");
    EXPECT_EQ(base(box(QStringLiteral("Temp_SET_2"))), kNoDataColour);
    // An index past the last entry is shown like missing data, with no selection and the
    // placeholder text, and is not clamped to the last name.
    EXPECT_EQ(list(QStringLiteral("LB_P8_Spegnimento"))->currentIndex(), -1) << "4 items: 4 is beyond";
    EXPECT_EQ(list(QStringLiteral("LB_P8_Spegnimento"))->placeholderText(), "Not data");
    EXPECT_EQ(list(QStringLiteral("LB_P3_Modo_OFF_TA"))->currentIndex(), 2);

    // The recipe box adds 1 for display, so the missing-data check must come before the addition;
    // otherwise the box would read -31999.
    config_Impostazioni.ricetta = -32000;
    read_and_tick();
    EXPECT_EQ(box(QStringLiteral("TRicetta_inuso"))->text(), "Not data");
}

// On a steam controller the presets and Temp_SET_5 are tenths of a bar, so 25 is drawn as 2.5 bar
// and 12 as 1.2 bar. The file view uses the same units while that controller is linked.
TEST_F(PargenWindow, SteamControllerShowsPresetsInBarInBothViews)
{
    config_Impostazioni.Preset_1 = 25;
    file_config_Impostazioni.Preset_1 = 30;
    config_temperature.A05_Delta_modulazione = 12;
    link_up(true, true);
    import_file();
    open();
    read_and_tick();
    EXPECT_EQ(box(QStringLiteral("Preset_A1_S00_0"))->text(), "2.5 bar");
    EXPECT_EQ(box(QStringLiteral("Temp_SET_5"))->text(), "1.2 bar");
    window->sel_ricetta()->setCurrentIndex(1);
    window->display_tick();
    // A whole number of bars is drawn without its decimal: 30 gives "3 bar".
    EXPECT_EQ(box(QStringLiteral("Preset_A1_S00_0"))->text(), "3 bar");
    // With the link gone and the steam flag cleared, the same file value of 30 is drawn as
    // degrees, so the unit isn't tied to the file record.
    connesso_TCP = false;
    scheda_connessa.STEAM_SUPPORTED = false;
    window->display_tick();
    EXPECT_EQ(box(QStringLiteral("Preset_A1_S00_0"))->text(), QString::fromUtf8("30°C"));
}

// The mark depends on the two records and not on the view: 180 against 170 is marked from either
// side, while 100 against 100 stays plain. Lists are marked in the same way as boxes.
TEST_F(PargenWindow, MarksCompareControllerAndFileInBothViews)
{
    config_temperature.F16_TH_Fumi_off = 180;
    file_config_temperature.F16_TH_Fumi_off = 170;
    config_temperature.F18_TH_Fumi_on = 100;
    file_config_temperature.F18_TH_Fumi_on = 100;
    config_Impostazioni.Language = 1;
    file_config_Impostazioni.Language = 2;
    open_on_file();
    EXPECT_EQ(box(QStringLiteral("Temp_SET_0"))->text(), QString::fromUtf8("170°C"));
    EXPECT_EQ(base(box(QStringLiteral("Temp_SET_0"))), kDiffersColour);
    EXPECT_NE(base(box(QStringLiteral("Temp_SET_1"))), kDiffersColour);
    EXPECT_EQ(base(list(QStringLiteral("LB_Language"))), kDiffersColour);

    window->sel_ricetta()->setCurrentIndex(0);
    // Going back to the controller view draws from a completed read, so the click is followed by
    // read_and_tick() and not by a bare tick.
    window->selector_clicked();
    read_and_tick();
    EXPECT_EQ(box(QStringLiteral("Temp_SET_0"))->text(), QString::fromUtf8("180°C"));
    EXPECT_EQ(base(box(QStringLiteral("Temp_SET_0"))), kDiffersColour);
    EXPECT_NE(base(box(QStringLiteral("Temp_SET_1"))), kDiffersColour);

    // The records still hold 180 and 170. Clearing the loaded flag alone has to remove the mark,
    // since there is then no setup to compare with.
    file_setup_caricato = false;
    read_and_tick();
    EXPECT_NE(base(box(QStringLiteral("Temp_SET_0"))), kDiffersColour) << "no marks without a loaded setup";
}

// Unlike the controller view, the file view needs no completed read: a changed record shows at the
// next tick. The icons, the drag picture and the drag mode follow the source in view.
TEST_F(PargenWindow, FileViewEveryTickWithIconsPictureAndDragMode)
{
    file_config_temperature.F16_TH_Fumi_off = 170;
    open_on_file();
    EXPECT_FALSE(window->Ico_tipodati(0)->isHidden());
    EXPECT_TRUE(window->Ico_tipodati(1)->isHidden());
    EXPECT_FALSE(window->Drag_vormex()->isHidden());
    // The drag mode is 1 in the file view and 2 in the controller view, as the second half of the
    // test shows.
    EXPECT_EQ(window->azione_drag(), 1);
    file_config_temperature.F16_TH_Fumi_off = 171;
    window->display_tick();
    EXPECT_EQ(box(QStringLiteral("Temp_SET_0"))->text(), QString::fromUtf8("171°C"));

    window->sel_ricetta()->setCurrentIndex(0);
    window->selector_clicked();
    read_and_tick();
    EXPECT_TRUE(window->Ico_tipodati(0)->isHidden());
    EXPECT_FALSE(window->Ico_tipodati(1)->isHidden());
    EXPECT_TRUE(window->Drag_vormex()->isHidden());
    EXPECT_EQ(window->azione_drag(), 2);
}

// With no source left, a tick empties the selector, the boxes and the identity fields and hides
// the drag picture.
TEST_F(PargenWindow, LinkDownWithoutFileEmptiesEveryTick)
{
    config_temperature.F16_TH_Fumi_off = 180;
    open_on_controller();
    connesso_TCP = false;
    window->display_tick();
    EXPECT_TRUE(items().isEmpty());
    EXPECT_TRUE(box(QStringLiteral("Temp_SET_0"))->text().isEmpty());
    EXPECT_TRUE(window->RIC_Boiler()->text().isEmpty());
    EXPECT_TRUE(window->Drag_vormex()->isHidden());
    // Text is put in by hand after the boxes have been emptied. The next tick must clear it too,
    // so the emptying can't be a single step done when the link drops.
    box(QStringLiteral("Temp_SET_0"))->setText(QStringLiteral("5"));
    window->display_tick();
    EXPECT_TRUE(box(QStringLiteral("Temp_SET_0"))->text().isEmpty());
}

// Controller and file get opposite capabilities, solar without PID on one side and PID without
// solar on the other, so each frame has to flip when the view changes.
TEST_F(PargenWindow, FramesFollowTheCapabilitiesOfTheSourceInView)
{
    scheda_connessa.SOLAR_SUPPORTED = true;
    link_up(false);
    file_header_parm.SOLAR_SUPPORTED = 0;
    // The file header stores capabilities as numbers, and -1 counts as supported just as any other
    // value that isn't 0.
    file_header_parm.PID_SUPPORTED = -1;
    import_file();
    open();
    read_and_tick();
    EXPECT_FALSE(window->frame(QStringLiteral("Frame_solare"))->isHidden());
    EXPECT_TRUE(window->frame(QStringLiteral("Frame_modoPID"))->isHidden());
    window->sel_ricetta()->setCurrentIndex(1);
    window->display_tick();
    EXPECT_TRUE(window->frame(QStringLiteral("Frame_solare"))->isHidden());
    EXPECT_FALSE(window->frame(QStringLiteral("Frame_modoPID"))->isHidden());
}

// The names come from the maker and model codes. The model is looked up together with its maker,
// so a maker code of 0 leaves both boxes without a name.
TEST_F(PargenWindow, IdentityBoxesAndUnknownCodes)
{
    open_on_controller();
    EXPECT_EQ(window->RIC_Customer()->text(), nome_costruttore(1));
    EXPECT_EQ(window->RIC_Boiler()->text(), nome_modello(1, 1));
    scheda_connessa.costruttore = 0;
    read_and_tick();
    EXPECT_EQ(window->RIC_Customer()->text(), "ID_NOT_FOUND");
    EXPECT_EQ(window->RIC_Boiler()->text(), "ID_NOT_FOUND");
    // The identity boxes take no typing: two digits leave the text unchanged.
    type_text(window->RIC_Customer(), "12");
    EXPECT_EQ(window->RIC_Customer()->text(), "ID_NOT_FOUND");
}

// One row of the key test: the keys sent to a control and the text that remains once refused keys
// have been dropped.
struct KeyCase {
    const char* control;
    const char* typed;
    const char* kept;
};

// The key family of a field decides what survives. Digits alone turn "1a.-2" into "12", signed
// whole numbers turn "-5." into "-5", and decimals keep "-4.5" out of "-4.5x". Keys are judged one
// by one, so a refused key doesn't undo those before it.
TEST_F(PargenWindow, KeyFamilies)
{
    open_on_controller();
    const KeyCase cases[] = {
        {"Temp_SET_0", "1a.-2", "12"},        {"Griglia_SET_0", "-3", "3"},  {"Stellare_SET_1", "4.", "4"},
        {"Ceneri_SET_0", "-5.", "-5"},        {"Pressometro_0", "-6", "-6"}, {"PID_O2_2", "-7", "-7"},
        {"TSETSol_3", "-8.5", "-85"},         {"Press_caldaia", "-4.5x", "-4.5"},
        {"Press_idraulica_2", "-1.5", "-1.5"}, {"Preset_A1_S00_2", "-2.5", "-2.5"},
        {"Temp_SET_5", "1.5-", "15"},         {"Agitatore_SET_1", "9-", "9"},
    };
    for (const KeyCase& c : cases) {
        QLineEdit* field = box(QLatin1String(c.control));
        // The drawn value and its unit have to go first, because they would otherwise mix with the
        // typed keys and a minus sign would not be at the start.
        field->clear();
        type_text(field, QLatin1String(c.typed));
        EXPECT_EQ(field->text(), QLatin1String(c.kept)) << c.control;
    }

    // Temp_SET_5 took whole numbers a moment ago, when "1.5-" became "15". On a steam controller
    // it holds a pressure, so the same box must now accept a sign and a point.
    link_up(true, true);
    box(QStringLiteral("Temp_SET_5"))->clear();
    type_text(box(QStringLiteral("Temp_SET_5")), QStringLiteral("-1.5"));
    EXPECT_EQ(box(QStringLiteral("Temp_SET_5"))->text(), "-1.5") << "steam: decimal keys";
}

// The edit flag is armed by an accepted key. Refused keys, Tab and moving the focus leave it
// alone, so walking through the fields queues no writes.
TEST_F(PargenWindow, DiscardedKeysAndFocusMovesLeaveTheFlagDisarmed)
{
    open_on_controller();
    type_text(box(QStringLiteral("Temp_SET_0")), QStringLiteral("x."));
    press_key(box(QStringLiteral("Temp_SET_0")), Qt::Key_Tab);
    EXPECT_FALSE(window->campo_modificato());
    for (const char* name : {"Temp_SET_0", "Temp_SET_1", "LB_P8_Spegnimento"})
        leave_field(window->control(QLatin1String(name)));
    EXPECT_TRUE(queued_writes().empty());
    type_text(box(QStringLiteral("Temp_SET_0")), QStringLiteral("\b"));
    EXPECT_TRUE(window->campo_modificato()) << "backspace is accepted";
}

// One flag serves the whole window, so it must be dropped when the edited field is left. If it
// stayed armed, leaving Temp_SET_1 next would write its unchanged 100.
TEST_F(PargenWindow, LeavingTheEditedFieldEndsTheEdit)
{
    config_temperature.F18_TH_Fumi_on = 100;
    open_on_controller();
    enter(QStringLiteral("Temp_SET_0"), QStringLiteral("185"));
    leave_field(box(QStringLiteral("Temp_SET_1")));
    // A queued write is compared as three numbers, the last two being the target and the value.
    // Register writes start with 6 in these tests and the save coil with 5.
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, 700, 185}})) << "B was not edited";
    EXPECT_FALSE(window->campo_modificato());
    EXPECT_FALSE(window->Wait_msg()->isHidden());
    // After a write the block is requested again and the wait message returns, so that the boxes
    // come to show what the controller holds.
    EXPECT_EQ(cell(), 1);

    // Even after the fresh read, leaving the untouched field adds nothing to the queue.
    read_and_tick();
    leave_field(box(QStringLiteral("Temp_SET_1")));
    EXPECT_EQ(queued_writes().size(), 1u);
}

// A completed read would normally redraw the box with 180. While an edit is open the typed text
// has to survive, or the user would lose the entry and the old value could be written back.
TEST_F(PargenWindow, ReadCompletingWhileTypingKeepsTheEdit)
{
    config_temperature.F16_TH_Fumi_off = 180;
    open_on_controller();
    retype(box(QStringLiteral("Temp_SET_0")), QStringLiteral("19"));
    ASSERT_TRUE(window->campo_modificato());
    read_and_tick();
    EXPECT_EQ(box(QStringLiteral("Temp_SET_0"))->text(), QStringLiteral("19"));
    leave_field(box(QStringLiteral("Temp_SET_0")));
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, 700, 19}}));
}

// One entry and the write expected from it; an empty value means that nothing may be queued.
struct EntryPin {
    const char* control;
    const char* text;
    int reg;
    std::optional<int> value;
};

TEST_F(PargenWindow, EntryPins)
{
    open_on_controller();
    const EntryPin pins[] = {
        {"Press_caldaia", "4.5", 604, 45},     {"Press_caldaia", "0.25", 604, 2},
        {"Press_caldaia", "0.75", 604, 8},     {"TRicetta_inuso", "1", 600, 0},
        {"TRicetta_inuso", "0", 600, -1},      {"Lambda_0", "6.5", 901, 65},
        {"Lambda_1", "6.5", 902, 6},           {"Temp_SET_0", "13.5", 700, 14},
        {"Temp_SET_0", "12.5", 700, 12},       {"Ceneri_SET_0", "-2.5", 813, -2},
        {"Temp_SET_0", "40000", 700, {}},      {"Press_idraulica_0", "1.2", 923, 12},
        {"Press_idraulica_2", "1.5", 925, 2},  {"Preset_A1_S00_0", "2.5", 607, 2},
        {"Temp_SET_5", "15", 705, 15},         {"Temp_SET_0", "", 700, {}},
    };
    for (const EntryPin& p : pins) {
        empty_write_queue();
        // The text is set by code and not by keys, so the flag has to be armed by hand, and again
        // for each row because leaving a field disarms it.
        window->set_campo_modificato(true);
        QLineEdit* field = box(QLatin1String(p.control));
        field->setText(QLatin1String(p.text));
        leave_field(field);
        // The register of a row without a value isn't used; such a row expects an empty queue.
        const std::vector<QueuedWrite> expected =
            p.value ? std::vector<QueuedWrite>{{6, p.reg, *p.value}} : std::vector<QueuedWrite>{};
        EXPECT_EQ(queued_writes(), expected) << p.control << " " << p.text;
    }
}

// Steam changes the scale of these boxes to tenths: 1.5 is written as 15. Without steam the
// presets are unscaled, and EntryPins expects 2.5 in Preset_A1_S00_0 to give 2.
TEST_F(PargenWindow, SteamConversions)
{
    open_on_controller(true, true);
    window->set_campo_modificato(true);
    box(QStringLiteral("Temp_SET_5"))->setText(QStringLiteral("1.5"));
    leave_field(box(QStringLiteral("Temp_SET_5")));
    window->set_campo_modificato(true);
    // The unit is left in the text on purpose. Reading stops after the number, so "2.5 bar" gives
    // 25.
    box(QStringLiteral("Preset_A1_S00_3"))->setText(QStringLiteral("2.5 bar"));
    leave_field(box(QStringLiteral("Preset_A1_S00_3")));
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, 705, 15}, {6, 610, 25}}));
}

TEST_F(PargenWindow, ItalianDisplayReadsItsOwnSeparator)
{
    // The locale is set before the window opens, so the first drawing already uses the comma.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    config_Impostazioni.S00_Press_lavoro = 15;
    open_on_controller();
    EXPECT_EQ(box(QStringLiteral("Press_caldaia"))->text(), "1,5 bar");
    window->set_campo_modificato(true);
    // Leaves the box with its own drawn text "1,5 bar". The value read back must be the stored 15;
    // taking just the 1 before the comma would write 10.
    leave_field(box(QStringLiteral("Press_caldaia")));
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, 604, 15}}));
    box(QStringLiteral("Press_caldaia"))->clear();
    type_text(box(QStringLiteral("Press_caldaia")), QStringLiteral("2,5"));
    EXPECT_EQ(box(QStringLiteral("Press_caldaia"))->text(), "2,5");
    leave_field(box(QStringLiteral("Press_caldaia")));
    // The earlier write of 15 is still queued, so just the newest one is compared.
    EXPECT_EQ(queued_writes().back(), (QueuedWrite{6, 604, 25}));
}

// A decimal typed with either point, under a locale whose own separator is
// the other one, or none: what the user meant reaches the register. A point
// typed into a field of whole numbers is refused with a word, and the entry
// is not written as the digits that remain.
struct TypedPoint {
    const char* locale;
    const char* control;
    const char* typed;
    int reg;
    std::optional<int> value;
};

// Each row opens a window of its own under its locale and types the entry key by key. Scaled
// fields get the number meant, so "2,5" gives 25 under either locale. "-1,5" in the unscaled
// Press_idraulica_2 gives -2, as halves go to the even number. Whole-number fields refuse the
// entry, even when nothing follows the point, as in "3,".
TEST_F(PargenWindow, EitherDecimalPointTypedIsTheNumberMeantWhateverTheLocale)
{
    RecordingStatusBar status;
    StatusBarSink* const saved_bar = link_ports.StatusBar1;
    // The recording status bar is a local object behind a global pointer. The saved pointer must
    // be put back at the end, or the port would point to a destroyed object.
    link_ports.StatusBar1 = &status;
    const TypedPoint cases[] = {
        {"C", "Press_caldaia", "2,5", 604, 25},     {"C", "Press_caldaia", "1,25", 604, 12},
        {"C", "Press_caldaia", "2.5", 604, 25},     {"it_IT", "Press_caldaia", "2.5", 604, 25},
        {"it_IT", "Press_caldaia", "2,5", 604, 25}, {"de_DE", "Lambda_0", "6.5", 901, 65},
        {"en_US", "Lambda_0", "6,5", 901, 65},      {"C", "Press_idraulica_2", "-1,5", 925, -2},
        {"C", "Temp_SET_0", "7,5", 700, {}},        {"it_IT", "Temp_SET_0", "7.5", 700, {}},
        {"C", "Ceneri_SET_0", "-7,5", 813, {}},     {"it_IT", "Pressometro_0", "3,", 907, {}},
    };
    for (const TypedPoint& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.control + " \"" + c.typed + "\"");
        QLocale::setDefault(QLocale(QLatin1String(c.locale)));
        // Gives Temp_SET_0 a known value to fall back on, which can't be mistaken for the "75"
        // left over from a refused "7,5".
        config_temperature.F16_TH_Fumi_off = 180;
        open_on_controller();
        // Cleared after the window has opened, so a message found later comes from this entry and
        // not from the opening.
        status.panels.clear();
        QLineEdit* field = box(QLatin1String(c.control));
        retype(field, QLatin1String(c.typed));
        leave_field(field);
        if (c.value) {
            EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, c.reg, *c.value}}));
            EXPECT_TRUE(status.panels.value(kDropStatusPanel).isEmpty())
                << status.panels.value(kDropStatusPanel).toStdString();
        } else {
            EXPECT_TRUE(queued_writes().empty());
            const QString word = status.panels.value(kDropStatusPanel);
            // The message has to give the reason and name the register, so the user can tell which
            // entry was refused.
            EXPECT_TRUE(word.contains(QStringLiteral("whole numbers only")) &&
                        word.contains(QStringLiteral("register %1").arg(c.reg)))
                << "the foot line reads \"" << word.toStdString() << "\"";
            // With its point removed, "7,5" would read 75, ten times the number meant. The box
            // must not keep that as if it were the entry.
            EXPECT_NE(field->text(), QString::fromLatin1(c.typed).remove(QRegularExpression(QStringLiteral("[.,]"))))
                << "the digits that remain are not kept as the entry";
        }
        // The next row sets another locale and opens again, so the window and the queued writes of
        // this row must not carry over.
        window.reset();
        empty_write_queue();
    }
    link_ports.StatusBar1 = saved_bar;
}

// The flag is armed by hand to show that the "Not data" text itself stops the write. Without that
// check it could be read as a number and sent to the register.
TEST_F(PargenWindow, NotDataWritesNothingButANumberTypedOverItDoes)
{
    config_Impostazioni.S00_Press_lavoro = -32000;
    open_on_controller();
    window->set_campo_modificato(true);
    leave_field(box(QStringLiteral("Press_caldaia")));
    EXPECT_TRUE(queued_writes().empty());
    // The box isn't cleared first. Typing over the "Not data" text must still give 3 bar, written
    // as 30.
    type_text(box(QStringLiteral("Press_caldaia")), QStringLiteral("3"));
    leave_field(box(QStringLiteral("Press_caldaia")));
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, 604, 30}}));
}

// A list writes the index of its entry as it stands: entry 2 goes to register 1002 as 2, without
// the shift of one that the recipe box has.
TEST_F(PargenWindow, ListsWriteTheirIndex)
{
    open_on_controller();
    auto* p8 = qobject_cast<OptionList*>(list(QStringLiteral("LB_P8_Spegnimento")));
    p8->showPopup();
    p8->hidePopup();
    EXPECT_FALSE(window->campo_modificato()) << "dropped down and closed without a choice";
    choose_entry(p8, 2);
    EXPECT_TRUE(window->campo_modificato());
    leave_field(p8);
    // Index -1 stands for no selection and must not reach a register as a value.
    list(QStringLiteral("LB_P23_Backup_caldaia"))->setCurrentIndex(-1);
    leave_field(list(QStringLiteral("LB_P23_Backup_caldaia")));
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, 1002, 2}})) << "a list without selection writes nothing";
}

// Some controls change register with the PID capability. With it, LB_PR80_Tipo_Sensore writes to
// 921 and PID_O2_0 to 915; without it, the sensor list takes 915 and PID_O2_0 has no register. A
// binding left from the first controller would send a 5 to the sensor type's register.
TEST_F(PargenWindow, PidMovesRegisters)
{
    // Leaves each list on entry 1 and each text field holding 5, each edited.
    const auto leave_all = [this](std::initializer_list<const char*> names) {
        for (const char* name : names) {
            // Leaving a field drops the flag, so it is armed again for each name; otherwise just
            // the first control would write.
            window->set_campo_modificato(true);
            QWidget* w = window->control(QLatin1String(name));
            if (auto* l = qobject_cast<QComboBox*>(w))
                l->setCurrentIndex(1);
            else
                qobject_cast<QLineEdit*>(w)->setText(QStringLiteral("5"));
            leave_field(w);
        }
    };
    open_on_controller(true);
    leave_all({"LB_CM1_CLOCK_mantenimento", "LB_PR80_Tipo_Sensore", "PID_O2_0"});
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, 1014, 1}, {6, 921, 1}, {6, 915, 5}}));

    empty_write_queue();
    // The link is down for one tick before the other controller appears, so the window sees the
    // change of controller as a new connection.
    connesso_TCP = false;
    window->display_tick();
    link_up(false);
    window->display_tick();
    EXPECT_EQ(DataWindow::tag_of(box(QStringLiteral("PID_O2_0"))), kNoRegister) << "no register left from before";
    leave_all({"LB_CM1_CLOCK_mantenimento", "LB_PR80_Tipo_Sensore", "PID_O2_0", "LB_PC1_modo_coclee",
               "TXT_modo_coclee_0", "TXT_stallo_ventole_1"});
    // Six controls were edited and two writes came out: 1010 from LB_CM1_CLOCK_mantenimento and
    // 915 from the sensor list, whose value is the index 1. The others have no register on this
    // controller.
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, 1010, 1}, {6, 915, 1}}));
}

// Typing arms the flag in the file view as it does elsewhere. The view is checked on leaving,
// where the edit is dropped without a write, so it can't reach the controller after a later
// switch.
TEST_F(PargenWindow, FileViewWritesNothingAndDisarms)
{
    open_on_file();
    type_text(box(QStringLiteral("Temp_SET_0")), QStringLiteral("5"));
    EXPECT_TRUE(window->campo_modificato());
    leave_field(box(QStringLiteral("Temp_SET_0")));
    EXPECT_FALSE(window->campo_modificato());
    EXPECT_TRUE(queued_writes().empty());
    EXPECT_EQ(cell(), 1) << "no request either (the click's remains)";
}

// Saving acts on the controller and not on the source in view, so the file view queues the same
// coil write as long as a link is up.
TEST_F(PargenWindow, SaveCoilInBothViewsWithALinkAndNoneWithout)
{
    open_on_controller();
    window->save_button()->click();
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{5, 6, 1}}));
    EXPECT_EQ(window->save_button()->objectName(), "SALVA_parametri_globali");
    EXPECT_EQ(window->save_button()->text(), "Salva le modifiche");

    empty_write_queue();
    import_file();
    window->display_tick();
    window->sel_ricetta()->setCurrentIndex(1);
    window->display_tick();
    ASSERT_EQ(window->last_view(), DataSource::File);
    window->save_button()->click();
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{5, 6, 1}}));

    empty_write_queue();
    connesso_TCP = false;
    window->display_tick();
    window->save_button()->click();
    EXPECT_TRUE(queued_writes().empty());
}

// No tick runs between losing the link and the edit, so the box is still filled. The write path
// therefore has to check the link by itself and can't rely on the boxes having been emptied.
TEST_F(PargenWindow, EditWhileTheLinkIsDownQueuesNothing)
{
    open_on_controller();
    connesso_TCP = false;
    enter(QStringLiteral("Temp_SET_0"), QStringLiteral("5"));
    EXPECT_TRUE(queued_writes().empty());
}

// A drop sends the file's value for the dragged control to its register. The raw record value is
// written: Lambda_0 holds 65 and 65 is queued, whatever the box shows. A missing value is refused.
TEST_F(PargenWindow, Drops)
{
    file_config_temperature.F16_TH_Fumi_off = 170;
    file_config_Sonde.L01_Set_o2 = 65;
    file_config_temperature.F18_TH_Fumi_on = -32000;
    file_parametri_funzionali.P8_Spegnimento = 3;
    open_on_file();
    EXPECT_TRUE(window->drop_from(box(QStringLiteral("Temp_SET_0"))));
    EXPECT_TRUE(window->drop_from(box(QStringLiteral("Lambda_0"))));
    EXPECT_TRUE(window->drop_from(list(QStringLiteral("LB_P8_Spegnimento"))));
    EXPECT_FALSE(window->drop_from(box(QStringLiteral("Temp_SET_1")))) << "Not data";
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, 700, 170}, {6, 901, 65}, {6, 1002, 3}}));
    // A drop writes at once and is not an edit. If it armed the flag, the next field to be left
    // would be written as well.
    EXPECT_FALSE(window->campo_modificato());

    // Carries the name of a real box but isn't part of the window, so a source must be recognised
    // by the widget itself and not by its object name.
    QLineEdit stranger;
    stranger.setObjectName(QStringLiteral("Temp_SET_0"));
    EXPECT_FALSE(window->Drag_vormex()->accepts_source(&stranger));
    EXPECT_FALSE(window->drop_from(&stranger));
    EXPECT_TRUE(window->Drag_vormex()->accepts_source(box(QStringLiteral("Temp_SET_0"))));

    empty_write_queue();
    // A source that was accepted before is refused once the link is down, and the queue stays
    // empty.
    connesso_TCP = false;
    window->display_tick();
    EXPECT_FALSE(window->drop_from(box(QStringLiteral("Temp_SET_0"))));
    EXPECT_TRUE(queued_writes().empty());
}

// With the lambda option off, its page is replaced by a notice in the controller view. The file
// view shows the page all the same, because the file may describe a plant that has that part.
TEST_F(PargenWindow, TabsHidePagesOfAbsentPlantPartsOutsideTheFileView)
{
    opzioni_caldaia.opzione_Lambda = 0;
    open_on_controller();
    EXPECT_FALSE(window->Pan_data(0)->isHidden());
    window->TabStrip1()->setCurrentIndex(5);
    // The tab bar counts from 0 and tab_corrente() from 1, so index 5 is tab 6. The pages in
    // Pan_data follow the tab bar's numbering.
    EXPECT_EQ(window->tab_corrente(), 6);
    EXPECT_TRUE(window->Pan_data(5)->isHidden());
    // The page left behind has to be hidden too, or it would stay visible under the notice.
    EXPECT_TRUE(window->Pan_data(0)->isHidden());
    EXPECT_FALSE(window->Label_fnz_nonpresente()->isHidden());
    EXPECT_EQ(window->Label_fnz_nonpresente()->text(), "Funzione non abilitata");

    window->show();
    window->resize(window->width() + 50, window->height() + 40);
    EXPECT_FALSE(window->Pan_data(5)->isHidden()) << "a resize shows the current page, plant option or not";

    window->TabStrip1()->setCurrentIndex(4);
    EXPECT_FALSE(window->Pan_data(4)->isHidden());
    EXPECT_TRUE(window->Pan_data(5)->isHidden());
    // tab_clicked() also counts from 1, so 5 means the page at index 4, which is already shown.
    window->tab_clicked(5);
    EXPECT_FALSE(window->Pan_data(4)->isHidden()) << "the tab already shown changes nothing";

    import_file();
    window->display_tick();
    window->sel_ricetta()->setCurrentIndex(1);
    window->display_tick();
    window->TabStrip1()->setCurrentIndex(5);
    EXPECT_FALSE(window->Pan_data(5)->isHidden()) << "every page in the file view";
}

// The window takes its size from its content: a resize by 100 pixels each way falls back to the
// designed size. The main frame is as wide as the tabs and the drag picture plus 20 pixels.
TEST_F(PargenWindow, LayoutSnapsToItsContent)
{
    open();
    window->show();
    const QSize designed = window->size();
    window->resize(designed + QSize(100, 100));
    EXPECT_EQ(window->size(), designed);
    const int drag = window->Drag_vormex()->width();
    EXPECT_EQ(window->Frame_main()->width(), window->TabStrip1()->width() + drag + 20);
    EXPECT_EQ(window->save_button()->y(), window->reload_button()->y());
    // The pages lie on top of each other with one geometry, so changing tabs just needs to show
    // one and hide another.
    for (int i = 1; i < kPargenPages; ++i)
        EXPECT_EQ(window->Pan_data(i)->geometry(), window->Pan_data(0)->geometry());

    window->showMinimized();
    // The hidden page serves as a probe: laying out shows the current page again, so it stays
    // hidden exactly when redraw_form() has skipped its work. The same call after showNormal()
    // brings it back.
    window->Pan_data(0)->hide();
    window->redraw_form();
    EXPECT_TRUE(window->Pan_data(0)->isHidden()) << "nothing is laid out while minimised";
    window->showNormal();
    window->redraw_form();
    EXPECT_FALSE(window->Pan_data(0)->isHidden());
}

// With all groups and the read/write permission off, some controls stay enabled. The split goes by
// control and not by array: Temp_SET_11 stays enabled while Temp_SET_0 is blocked, and
// Ceneri_SET_2 stays enabled while Ceneri_SET_1 is blocked.
TEST_F(PargenWindow, PermissionGroups)
{
    open_on_controller(true);
    abilita_pargen.fill(false);
    abilita_RW = false;
    // Changed permissions take effect at the next display tick, so a tick follows each change
    // below as well.
    window->display_tick();
    for (const char* on : {"Tpompa1", "Tcaldaia", "TRicetta_inuso", "Tpompa_ricircolo", "Press_caldaia",
                           "TXT_K1_Portata_oraria", "GR1_save_grafici", "LB_P62_Pulizia_notturna", "LB_Language",
                           "Temp_SET_11", "Temp_SET_12", "Preset_A1_S00_0", "Ceneri_SET_2", "Ceneri_SET_5"})
        EXPECT_TRUE(window->control(QLatin1String(on))->isEnabled()) << on;
    for (const char* off : {"Temp_SET_0", "FF1_TEST_Fiamma", "Temp_SET_8", "Stellare_SET_0", "Agitatore_SET_3",
                            "LB_P61_Modo_riserva", "Griglia_SET_5", "Ceneri_SET_1", "LB_CM1_CLOCK_mantenimento",
                            "LB_P10_PLC_PID_mode", "TXT_modo_coclee_0", "TSETSol_10", "LB_Modo_reintegro",
                            "PID_O2_5", "LB_PI80_Tipo_Sensore", "Press_idraulica_1"})
        EXPECT_FALSE(window->control(QLatin1String(off))->isEnabled()) << off;

    // Granting one group must not open its neighbour, so a control of another group is checked
    // beside it.
    abilita_pargen[kPargenGriglia] = true;
    window->display_tick();
    EXPECT_TRUE(window->control(QStringLiteral("Griglia_SET_0"))->isEnabled());
    EXPECT_FALSE(window->control(QStringLiteral("Ceneri_SET_0"))->isEnabled());

    // The permission is now granted but the controller has no PID loops. The list keeps the
    // disabled state it was given before.
    link_up(false);
    abilita_pargen[kPargenPID] = true;
    window->display_tick();
    EXPECT_FALSE(window->control(QStringLiteral("LB_P10_PLC_PID_mode"))->isEnabled())
        << "the PID group is applied only with PID loops";
}

// A request is still pending when the window closes. The cell must go back to 0, or the block
// would go on being asked for with no window to show it.
TEST_F(PargenWindow, ClosingReleasesTheCell)
{
    open_on_controller();
    cell() = 1;
    window->close();
    EXPECT_EQ(cell(), 0);
}

// Members of control arrays carry their index in the object name, as in Ico_tipodati_0. Code and
// tests that look controls up by name depend on this spelling.
TEST_F(PargenWindow, ControlsAreNamedAsDesigned)
{
    open();
    for (const char* name : {"sel_ricetta", "Wait_msg", "Ico_tipodati_0", "Ico_tipodati_1", "Drag_vormex",
                             "RIC_Customer", "RIC_Boiler", "TabStrip1", "Frame_main", "Label_fnz_nonpresente",
                             "Label_gener_0", "Label_gener_2", "Pan_data_13", "AGGIORNA_parametri_globali",
                             "SALVA_parametri_globali", "Label_temp_4", "Label_PIDlambda_5", "Label_misure_0",
                             "Frame_modo_coclee"})
        EXPECT_NE(window->findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    EXPECT_EQ(window->TabStrip1()->count(), 14);
    EXPECT_EQ(window->TabStrip1()->tabText(11), "Altro..");
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label_temp_2"))->text(), "Ricetta in uso:");
    EXPECT_EQ(window->reload_button()->text(), "Ricarica da Vormex");
}

// Opening on the controller has already drawn a completed read, which leaves the cell at 0, so the
// 1 seen here comes from the click.
TEST_F(PargenWindow, ReloadAsksAndShowsWait)
{
    open_on_controller();
    window->reload_button()->click();
    EXPECT_EQ(cell(), 1);
    EXPECT_FALSE(window->Wait_msg()->isHidden());
}

} // namespace

namespace {

// The window drawn offscreen in the file view, with a controller linked and an
// imported setup that differs in a few fields. QUARVEL_PARGEN_PICTURE names a PNG file to keep.
TEST_F(PargenWindow, DrawnPicture)
{
    config_Impostazioni.ricetta = 1;
    config_Impostazioni.TH_caldaia = 75;
    config_Impostazioni.Pompa1 = 60;
    config_Impostazioni.A3_Pompa_ricircolo = 55;
    config_Impostazioni.S00_Press_lavoro = 35;
    config_temperature.F16_TH_Fumi_off = 180;
    file_config_temperature.F16_TH_Fumi_off = 170;
    config_temperature.F18_TH_Fumi_on = -32000;
    config_temperature.FF1_TEST_Fiamma_on = 1;
    link_up();
    import_file();
    open();
    window->show();
    // The controller's values are read and drawn first, and the switch to the file view follows,
    // so the picture shows a window that has been through both views.
    read_and_tick();
    window->sel_ricetta()->setCurrentIndex(1);
    window->display_tick();
    ASSERT_EQ(window->last_view(), DataSource::File);
    const QImage picture = window->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    // The grabbed image is measured in device pixels and the window in logical ones, so the two
    // agree at a scale factor of 1.
    EXPECT_EQ(picture.size(), window->size());
    // Takes a point four pixels inside the box's corner and maps it to window coordinates, as the
    // picture covers the whole window. The values 180 and 170 differ, so the background there must
    // be the mark's colour.
    EXPECT_EQ(picture.pixelColor(box(QStringLiteral("Temp_SET_0"))->mapTo(window.get(), QPoint(4, 4))),
              kDiffersColour);
    // An unset variable gives an empty array, so an ordinary run leaves no file behind.
    const QByteArray keep = qgetenv("QUARVEL_PARGEN_PICTURE");
    if (!keep.isEmpty()) {
        EXPECT_TRUE(picture.save(QString::fromLocal8Bit(keep)));
    }
}

} // namespace
