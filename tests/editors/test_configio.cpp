// The input/output configuration window offscreen: the three request cells,
// the generation frames by the device type of the data in view, the lists
// and offsets written through the security-password gate, the save buttons,
// the keys the lists and boxes take, the tabs and the texts.

#include "tests/editors/configiofixture.h"

#include "core/valuedisplay.h"
#include "coreui/valuefields.h"
#include "link/datamap_params.h"
#include "link/tcplink.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTabBar>
#include <QWheelEvent>

namespace {

// frames_shown() compares its counts with 3, the length of each of these two arrays, so a frame
// added here needs those comparisons changed too.
const char* const kSecondFrames[] = {"FrameM2", "Frame_RT_M2", "Frame_TC_M2"};
const char* const kThirdFrames[] = {"FrameM3", "Frame_RT_M3", "Frame_TC_M3"};

// Reduces six separate visibilities to one number, so a test can tell a clean switch of generation
// from a half-done one with a single comparison.
class ConfigIoWindow : public ConfigIoFixture {
protected:
    // Which generation's frames show: 2, 3, 0 for both, -1 for a mixture.
    int frames_shown() const
    {
        // Both sets are counted in full before anything is decided. Two second-generation frames
        // and no third-generation one give 2 and 0, which matches no case below and ends as -1.
        int second = 0;
        int third = 0;
        for (const char* f : kSecondFrames)
            second += shown(f) ? 1 : 0;
        for (const char* f : kThirdFrames)
            third += shown(f) ? 1 : 0;
        if (second == 3 && third == 3)
            return 0;
        if (second == 3 && third == 0)
            return 2;
        if (second == 0 && third == 3)
            return 3;
        // All six frames hidden also ends here, since 0 and 0 is none of the three accepted pairs.
        return -1;
    }
};

// The request cells carry the state: 1 is asked, 2 is read, 0 is drawn and consumed. The window
// may draw only when all three cells hold 2, because one view combines three separately read
// blocks.
TEST_F(ConfigIoWindow, FirstDisplayOnlyOnATickThatFindsAllThreeCellsRead)
{
    link_up(kThirdGenerationType);
    config_Uscite.TV1_Ventola = 1;
    open();
    EXPECT_TRUE(cells_are(1)) << "the three blocks are asked at opening";
    EXPECT_EQ(window->sel_ricetta()->currentText(), QStringLiteral("Parametri Vormex"));
    // Each pass holds back a different block while the other two are read, so a window that tested
    // only one or two of the cells would fail on some column.
    for (int column : {kConfigIoColumn, kConfigIoTkColumn, kConfigIoRtColumn}) {
        // This sets all three cells, so it has to come before the single cell is put back to 1.
        set_cells(2);
        cell(column) = 1;
        window->display_tick();
        EXPECT_EQ(window->last_view(), DataSource::None) << column;
        EXPECT_EQ(list(QStringLiteral("Uscite_0"))->currentIndex(), -1) << column;
        EXPECT_EQ(cell(column), 1) << "a cell still asked stays asked";
        EXPECT_FALSE(window->Wait_msg()->isHidden());
    }
    read_and_tick();
    EXPECT_EQ(window->last_view(), DataSource::Controller);
    EXPECT_EQ(list(QStringLiteral("Uscite_0"))->currentText(), QStringLiteral("Ventola"));
    EXPECT_TRUE(cells_are(0));
    EXPECT_TRUE(window->Wait_msg()->isHidden());
    // The cells are 0 after the draw, so this tick finds no new data and last_view() falls back to
    // None. Tests that check the view must do so before another tick.
    window->display_tick();
    EXPECT_EQ(window->last_view(), DataSource::None) << "one display per read";
}

// The type of the connected board selects the frames at the first draw, not at opening. Two
// windows are opened in turn, one for each generation.
TEST_F(ConfigIoWindow, ControllerGenerationChoosesTheFrames)
{
    link_up(kSecondGenerationType);
    open();
    EXPECT_EQ(frames_shown(), 0) << "all six frames show until a source of type 14 or 15 is drawn";
    read_and_tick();
    EXPECT_EQ(frames_shown(), 2);
    EXPECT_FALSE(window->frame(QStringLiteral("Frame_uscite"))->isHidden());
    // The first window has already hidden the third-generation frames. A new one starts with all
    // six showing, so the second result owes nothing to the first.
    window.reset();

    scheda_connessa.tipo_scheda = kThirdGenerationType;
    open();
    read_and_tick();
    EXPECT_EQ(frames_shown(), 3);
}

// The frames follow the source in view rather than the connected board: selector position 0 is the
// controller and position 1 the imported setup, here of the other generation.
TEST_F(ConfigIoWindow, ImportedSetupOfTheOtherGenerationSwitchesTheFramesAndBack)
{
    open_on_controller(kSecondGenerationType);
    ASSERT_EQ(frames_shown(), 2);
    import_file(kThirdGenerationType);
    file_config_Ingressi_M3.M3_Analog1 = 13;
    // The setup was imported after the window opened, so a tick is needed before the selector
    // offers it as a second item.
    window->display_tick();
    ASSERT_EQ(window->sel_ricetta()->count(), 2);
    window->sel_ricetta()->setCurrentIndex(1);
    window->selector_clicked();
    window->display_tick();
    EXPECT_EQ(window->last_view(), DataSource::File);
    EXPECT_EQ(frames_shown(), 3);
    EXPECT_EQ(list(QStringLiteral("Ingresso_M3_0"))->currentText(), QStringLiteral("Press.camera"));
    EXPECT_FALSE(window->Ico_tipodati(0)->isHidden());

    window->sel_ricetta()->setCurrentIndex(0);
    window->selector_clicked();
    // Going back to the controller asks for all three blocks anew. The values drawn before the
    // file was viewed are not reused.
    EXPECT_TRUE(cells_are(1));
    window->display_tick();
    // With the cells still at 1, the tick leaves the file's frames in place. They change only
    // together with the controller's data.
    EXPECT_EQ(frames_shown(), 3) << "nothing changes before the blocks are read again";
    read_and_tick();
    EXPECT_EQ(window->last_view(), DataSource::Controller);
    EXPECT_EQ(frames_shown(), 2);
    EXPECT_FALSE(window->Ico_tipodati(1)->isHidden());
}

// Type 4 belongs to neither generation, so it switches no frames. What gets drawn then depends on
// what earlier draws left showing: both sets at first, only the second generation's later.
TEST_F(ConfigIoWindow, ASourceOfAnotherTypeLeavesTheFramesAndDrawsBothSets)
{
    import_file(4);
    file_config_Ingressi_M2.M2_Input1 = 5;
    file_config_Ingressi_M3.M3_Analog1 = 19;
    open();
    window->display_tick();
    ASSERT_EQ(window->last_view(), DataSource::File);
    EXPECT_EQ(frames_shown(), 0);
    EXPECT_EQ(list(QStringLiteral("Ingresso_M2_0"))->currentText(), QStringLiteral("Emergenza"));
    EXPECT_EQ(list(QStringLiteral("Ingresso_M3_0"))->currentText(), QStringLiteral("Temperatura esterna -50..50°C"));

    // Once a generation is drawn, the other's lists are left alone.
    file_header_parm.HW_REW = kSecondGenerationType;
    window->display_tick();
    // The new value is a probe. If the hidden third-generation lists were still drawn, the text
    // would change from entry 19 to entry 1; the last check finds entry 19 still there.
    file_config_Ingressi_M3.M3_Analog1 = 1;
    file_header_parm.HW_REW = 4;
    window->display_tick();
    EXPECT_EQ(frames_shown(), 2);
    EXPECT_EQ(list(QStringLiteral("Ingresso_M3_0"))->currentText(), QStringLiteral("Temperatura esterna -50..50°C"));
}

// Covers values a field cannot show and the comparison with an imported setup while the controller
// is in view. The values are set before the window opens, so the first draw already meets them.
TEST_F(ConfigIoWindow, ValuesWithoutAnEntryShowNotDataAndDifferencesAreMarked)
{
    link_up(kThirdGenerationType);
    config_Uscite.TV1_Ventola = kNoData;
    // Valid positions run from 0 to 29, so 30 is the first value past the end and must be treated
    // like missing data, not clamped to the last entry.
    config_Uscite.TV2_aspirazione = 30; // STR_FUMI has 30 entries
    config_Uscite.TR1_Coclea1 = 2;
    import_file(kThirdGenerationType);
    file_config_Uscite.TR1_Coclea1 = 3;
    config_TK_offset.Offset_TC1 = kNoData;
    // Both sources hold -12, so the box must stay unmarked; the pair 2 and 3 on TR1_Coclea1 is the
    // case that does get the colour.
    config_RT_offset.Offset_RT2 = -12;
    file_config_RT_offset.Offset_RT2 = -12;
    open();
    read_and_tick();
    for (const char* name : {"Uscite_0", "Uscite_1"}) {
        EXPECT_EQ(list(QLatin1String(name))->currentIndex(), -1) << name;
        EXPECT_EQ(list(QLatin1String(name))->palette().color(QPalette::Base), kNoDataColour) << name;
    }
    EXPECT_EQ(list(QStringLiteral("Uscite_2"))->palette().color(QPalette::Base), kDiffersColour);
    EXPECT_EQ(box(QStringLiteral("Tx_TKOffset_0"))->text(), kNotData);
    EXPECT_EQ(box(QStringLiteral("Tx_RTOffset_1"))->text(), QStringLiteral("-12"));
    EXPECT_NE(box(QStringLiteral("Tx_RTOffset_1"))->palette().color(QPalette::Base), kDiffersColour);
}

// The position in the list is the value sent, and entry 0 is a real choice, not an empty one.
// Service mode is on, so no password question interferes.
TEST_F(ConfigIoWindow, EntryZeroWritesZeroAndEveryListWritesItsPositionToItsRegister)
{
    open_on_controller(kThirdGenerationType, true);
    choose(QStringLiteral("Uscite_3"), 0);
    choose(QStringLiteral("Uscite_8"), 2);
    choose(QStringLiteral("Uscite_6"), 25);
    choose(QStringLiteral("Uscite_7"), 1);
    choose(QStringLiteral("Ingresso_M3_TC_5"), 1);
    // Each write is function code, register, value. The list numbers do not follow the registers
    // throughout: Uscite_3 goes to 6803, but Uscite_8 goes to 6806 and Uscite_6 to 6807.
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{
                                   {6, 6803, 0}, {6, 6806, 2}, {6, 6807, 25}, {6, 6808, 1}, {6, 6720, 1}}));
    EXPECT_EQ(asked, 0);
}

TEST_F(ConfigIoWindow, ListWithoutASelectionIsNotWritten)
{
    config_Uscite.RN1_Pompa = kNoData;
    open_on_controller(kThirdGenerationType, true);
    // The edit flag is raised by hand so that the missing selection is the only thing left to stop
    // the write. Otherwise position -1 could go out as a value.
    window->set_campo_modificato(true);
    leave_field(list(QStringLiteral("Uscite_4")));
    EXPECT_TRUE(queued_writes().empty());
}

// The typed answer is put in upper case before the comparison and the stored password is not:
// "cambio-42 x" matches "CAMBIO-42 X", while a stored "cambio" cannot match even itself. An empty
// stored password refuses every answer tried here.
TEST_F(ConfigIoWindow, SecurityPasswordDecidesEachWrite)
{
    struct Case {
        const char* what;
        const char* configured;
        // No value means the box was cancelled; an empty QString means it was confirmed with
        // nothing typed. The two are kept apart because both must be refused.
        std::optional<QString> typed;
        bool service;
        bool written;
        int questions;
    };
    const Case cases[] = {
        {"right answer typed in lower case", "CAMBIO-42 X", QStringLiteral("cambio-42 x"), false, true, 1},
        {"wrong answer", "CAMBIO-42 X", QStringLiteral("cambio-41 x"), false, false, 1},
        {"box cancelled", "CAMBIO-42 X", std::nullopt, false, false, 1},
        {"service mode asks nothing", "CAMBIO-42 X", std::nullopt, true, true, 0},
        {"empty stored password refuses an empty answer", "", QString(), false, false, 1},
        {"empty stored password refuses a cancelled box", "", std::nullopt, false, false, 1},
        {"a lower-case stored password is never matched", "cambio", QStringLiteral("cambio"), false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share global link state, cells and write queue, so each starts from a reset,
        // and the password is set up before the window opens.
        reset_shared_state();
        answer_password(QLatin1String(c.configured), c.typed);
        open_on_controller(kThirdGenerationType, c.service);
        EXPECT_EQ(window->asks_password(), !c.service);
        choose(QStringLiteral("Uscite_0"), 4);
        const std::vector<QueuedWrite> none;
        const std::vector<QueuedWrite> one{{6, 6800, 4}};
        EXPECT_EQ(queued_writes(), c.written ? one : none);
        EXPECT_EQ(asked, c.questions);
        // A refused choice is still showing in the list, so the blocks are asked again to bring
        // back what the controller holds.
        EXPECT_TRUE(cells_are(1)) << "the blocks are read again, also after a refusal";
        EXPECT_FALSE(window->Wait_msg()->isHidden());
        EXPECT_EQ(save_buttons_shown(), c.written);
        EXPECT_FALSE(window->campo_modificato()) << "leaving the list ends its edit";
        window.reset();
    }
}

// One edit leads to one question and one write. Leaving the first list clears the edit flag, so
// the fields the user passes through afterwards send nothing, both before and after the blocks are
// read again.
TEST_F(ConfigIoWindow, FieldsLeftAfterTheEditedOneAskAndWriteNothing)
{
    // Both fields get real values, so missing data cannot be the reason they are not written.
    config_Uscite.TV2_aspirazione = 3;
    config_TK_offset.Offset_TC2 = 8;
    open_on_controller();
    choose(QStringLiteral("Uscite_0"), 1);
    leave_field(list(QStringLiteral("Uscite_1")));
    leave_field(box(QStringLiteral("Tx_TKOffset_1")));
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, 6800, 1}}));
    EXPECT_EQ(asked, 1);
    read_and_tick();
    EXPECT_FALSE(window->campo_modificato());
    leave_field(list(QStringLiteral("Uscite_1")));
    EXPECT_EQ(queued_writes().size(), 1u);
    EXPECT_EQ(asked, 1);
}

// A lone minus sign and an emptied box both count as 0. "12-3" is no number, and 40000 is above
// 32767, the largest value a signed 16-bit register holds, so neither is sent.
TEST_F(ConfigIoWindow, OffsetEntries)
{
    struct Case {
        const char* typed;
        std::optional<int> written;
    };
    const Case cases[] = {{"-", 0}, {"\b", 0}, {"12-3", std::nullopt}, {"-250", -250}, {"40000", std::nullopt}};
    open_on_controller(kThirdGenerationType, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        empty_write_queue();
        // With the cells at 0, a 1 found afterwards can only come from this entry, and a 0 shows
        // that a refused entry asked for no read.
        set_cells(0);
        enter(QStringLiteral("Tx_RTOffset_3"), QLatin1String(c.typed));
        if (c.written) {
            EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, 6923, *c.written}}));
            EXPECT_TRUE(cells_are(1));
        } else {
            EXPECT_TRUE(queued_writes().empty());
            EXPECT_TRUE(cells_are(0)) << "a refused entry is not sent and asks nothing";
        }
    }
}

TEST_F(ConfigIoWindow, NothingIsWrittenForABoxWithoutDataNorWithoutALink)
{
    config_RT_offset.Offset_RT1 = kNoData;
    config_RT_offset.Offset_RT2 = 6;
    open_on_controller();
    ASSERT_EQ(box(QStringLiteral("Tx_RTOffset_0"))->text(), kNotData);
    // Raised by hand, since nothing was typed. The window must refuse the placeholder text itself
    // and not rely on the flag being down.
    window->set_campo_modificato(true);
    leave_field(box(QStringLiteral("Tx_RTOffset_0")));
    EXPECT_TRUE(queued_writes().empty()) << "\"Not data\" is no 0";
    EXPECT_EQ(asked, 0);

    // From here the link is what stops the writes. It has to be tested before the password, or the
    // user would be questioned for nothing.
    connesso_TCP = false;
    box(QStringLiteral("Tx_RTOffset_1"))->setText(QStringLiteral("6"));
    leave_field(box(QStringLiteral("Tx_RTOffset_1")));
    choose(QStringLiteral("Uscite_0"), 1);
    EXPECT_TRUE(queued_writes().empty());
    EXPECT_EQ(asked, 0) << "no password is asked for a write that cannot go out";
    EXPECT_FALSE(save_buttons_shown());
}

// Keys are filtered as they are typed: letters, point and comma are dropped and do not raise the
// edit flag, while the minus sign raises it before any digit follows.
TEST_F(ConfigIoWindow, OffsetBoxesTakeTheSignedKeysOnly)
{
    open_on_controller();
    QLineEdit* b = box(QStringLiteral("Tx_TKOffset_2"));
    b->clear();
    window->set_campo_modificato(false);
    type_text(b, QStringLiteral("a.,"));
    EXPECT_TRUE(b->text().isEmpty());
    EXPECT_FALSE(window->campo_modificato());
    type_text(b, QStringLiteral("-"));
    EXPECT_TRUE(window->campo_modificato());
    type_text(b, QStringLiteral("7"));
    EXPECT_EQ(b->text(), QStringLiteral("-7"));
}

// An ordinary combo box changes entry on arrows, letters, End and the wheel, which here could
// alter an output by accident. Only picking a different entry from the list counts as an edit.
TEST_F(ConfigIoWindow, ListsDropTypedKeysAndTheWheelAndArmOnANewEntry)
{
    config_Uscite.TR1_Coclea1 = 1;
    open_on_controller();
    QComboBox* l = list(QStringLiteral("Uscite_2"));
    window->set_campo_modificato(false);
    for (const auto& [key, text] : {std::pair{Qt::Key_Down, QString()}, std::pair{Qt::Key_D, QStringLiteral("D")},
                                    std::pair{Qt::Key_End, QString()}})
        press_key(l, key, text);
    // An angle of -120 is one wheel notch downwards, which would normally move the list from entry
    // 1 to entry 2.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(l, &wheel);
    EXPECT_EQ(l->currentIndex(), 1);
    EXPECT_FALSE(window->campo_modificato());
    l->showPopup();
    l->hidePopup();
    EXPECT_FALSE(window->campo_modificato()) << "dropped down and closed without a choice";
    // Picking the entry already shown is not a change, so the flag stays down and leaving the list
    // would send nothing.
    choose_entry(l, 1);
    EXPECT_FALSE(window->campo_modificato()) << "the entry it showed";
    choose_entry(l, 2);
    EXPECT_TRUE(window->campo_modificato());
}

// The buttons stay hidden until a write has been accepted. The thermocouple button writes coil 6
// and both RT buttons write the same coil 15, so clicking all three queues coil 15 twice.
TEST_F(ConfigIoWindow, SaveButtonsAskNothingAndWriteTheirCoils)
{
    open_on_controller();
    EXPECT_TRUE(window->Salva_modifiche_TC()->isHidden());
    EXPECT_TRUE(window->Salva_modifiche_RT(0)->isHidden());
    EXPECT_TRUE(window->Salva_modifiche_RT(1)->isHidden());
    choose(QStringLiteral("Uscite_0"), 2);
    ASSERT_TRUE(save_buttons_shown());
    ASSERT_EQ(asked, 1);
    // Drops the list's own write, so the queue checked next holds only the coils.
    empty_write_queue();
    window->Salva_modifiche_TC()->click();
    window->Salva_modifiche_RT(0)->click();
    window->Salva_modifiche_RT(1)->click();
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{5, 6, 1}, {5, 15, 1}, {5, 15, 1}}));
    EXPECT_EQ(asked, 1) << "the save buttons never ask";
    EXPECT_TRUE(cells_are(1));

    // Without a link nothing is queued.
    empty_write_queue();
    connesso_TCP = false;
    // The handlers are called directly, so the empty queue shows their own test of the link and
    // does not depend on the state of the buttons.
    window->Salva_modifiche_TC_Click();
    window->Salva_modifiche_RT_Click();
    EXPECT_TRUE(queued_writes().empty());
}

// An imported setup can be looked at but not edited: a choice in a list is disarmed, asks no
// password, queues nothing and starts no read.
TEST_F(ConfigIoWindow, FileViewWritesNothingAndDisarms)
{
    import_file(kThirdGenerationType);
    file_config_Uscite.TV1_Ventola = 2;
    open();
    window->display_tick();
    ASSERT_EQ(window->last_view(), DataSource::File);
    // Opening left requests and the wait message behind. Both are cleared so that anything found
    // later was caused by the edit or the save handlers.
    set_cells(0);
    window->Wait_msg()->hide();
    choose(QStringLiteral("Uscite_0"), 3);
    EXPECT_FALSE(window->campo_modificato());
    window->Salva_modifiche_TC_Click();
    window->Salva_modifiche_RT_Click();
    EXPECT_TRUE(queued_writes().empty());
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(window->campo_modificato());
    EXPECT_TRUE(cells_are(0)) << "no read is asked";
    EXPECT_TRUE(window->Wait_msg()->isHidden());
    // The tick draws the file again, so the user's entry 3 gives way to the stored 2.
    window->display_tick();
    EXPECT_EQ(list(QStringLiteral("Uscite_0"))->currentIndex(), 2) << "the file is drawn on every tick";
}

// Emptying the fields and ending an edit are separate steps: code that calls cancella_campi() must
// clear the flag itself if it wants the edit dropped.
TEST_F(ConfigIoWindow, EmptyingTheFieldsLeavesTheEditFlagAndTheLinkDownEmptiesThem)
{
    config_TK_offset.Offset_TC1 = 4;
    open_on_controller();
    window->set_campo_modificato(true);
    window->cancella_campi();
    EXPECT_TRUE(window->campo_modificato());
    EXPECT_TRUE(box(QStringLiteral("Tx_TKOffset_0"))->text().isEmpty());
    EXPECT_EQ(list(QStringLiteral("Uscite_0"))->currentIndex(), -1);

    read_and_tick();
    ASSERT_EQ(box(QStringLiteral("Tx_TKOffset_0"))->text(), QStringLiteral("4"));
    // No setup is imported, so once the link is gone there is no source left to draw and the next
    // tick empties the boxes and the boiler name.
    connesso_TCP = false;
    window->display_tick();
    EXPECT_TRUE(box(QStringLiteral("Tx_TKOffset_0"))->text().isEmpty());
    EXPECT_TRUE(window->RIC_Boiler()->text().isEmpty());
}

// With neither link nor imported setup the selector has no items, yet a click still leaves the
// three reads asked and the wait showing. Closing does not withdraw those requests.
TEST_F(ConfigIoWindow, SelectorClickWithoutALinkWaitsAndClosingLeavesTheCells)
{
    open();
    EXPECT_EQ(window->sel_ricetta()->count(), 0);
    window->selector_clicked();
    window->display_tick();
    EXPECT_FALSE(window->Wait_msg()->isHidden());
    EXPECT_TRUE(cells_are(1));
    window->close();
    EXPECT_TRUE(cells_are(1)) << "the window has no unload handler";
}

TEST_F(ConfigIoWindow, TabsShowTheirPanelWithoutAnyPlantTest)
{
    open();
    ASSERT_EQ(window->TabStrip1()->count(), 3);
    EXPECT_FALSE(window->Pan_data(0)->isHidden());
    // Tab 3 comes twice to check that selecting the current tab again changes nothing, and the
    // sequence ends on tab 1 to check the way back.
    for (int tab : {2, 3, 3, 1}) {
        // tab_corrente() counts from 1 while the tab bar and Pan_data count from 0, hence the -1
        // here and in the loop below.
        window->TabStrip1()->setCurrentIndex(tab - 1);
        EXPECT_EQ(window->tab_corrente(), tab);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(window->Pan_data(i)->isHidden(), i != tab - 1) << tab << " " << i;
    }
    EXPECT_EQ(window->TabStrip1()->tabText(1), QStringLiteral("Offset Termocoppie"));
    EXPECT_EQ(window->TabStrip1()->tabText(2), QStringLiteral("Offset NTC10K-PT1000"));
    EXPECT_EQ(window->Frame()->title(), QStringLiteral("Configurazione ingressi e uscite")) << "never the designer's \"Frame3\"";
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Configurazione ingressi e uscite"));
}

// Matching frames of the two generations share one position, which works because a draw from a
// known generation leaves only one set showing.
TEST_F(ConfigIoWindow, ListsHoldTheirTablesInThePlacesTheLayoutNames)
{
    open();
    EXPECT_EQ(list(QStringLiteral("Uscite_2"))->count(), 34);
    EXPECT_EQ(list(QStringLiteral("Uscite_2"))->itemText(33), QStringLiteral("Allarme 2"));
    EXPECT_EQ(list(QStringLiteral("Ingresso_M3_RT_7"))->itemText(1), QStringLiteral("PT1000"));
    const auto place = [this](const char* name) { return window->frame(QLatin1String(name))->geometry(); };
    EXPECT_EQ(place("FrameM3").topLeft(), place("FrameM2").topLeft());
    // QRect::bottom() is the last row inside the rectangle, so adding 1 means the two frames touch
    // with neither gap nor overlap.
    EXPECT_EQ(place("Frame_RT_M2").top(), place("FrameM2").bottom() + 1);
    EXPECT_EQ(place("Frame_RT_M3").topLeft(), place("Frame_RT_M2").topLeft());
    EXPECT_GT(place("Frame_uscite").left(), place("FrameM2").right());
    EXPECT_EQ(place("Frame_uscite").top(), place("FrameM2").top());
    EXPECT_EQ(place("Frame_TC_M2").top(), place("Frame_uscite").bottom() + 1);
    EXPECT_EQ(place("Frame_TC_M3").topLeft(), place("Frame_TC_M2").topLeft());
}

} // namespace
