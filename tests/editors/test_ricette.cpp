// The combustion-recipes window offscreen: the indexed selector, the views by
// position, registers of edits and drops in both recipe sizes, the PID group
// never written into the next recipe, units and marks of recipe k against
// recipe k, the selector's redraw from recipes held (and a pending read left
// alone), the save coil, pages, permissions and the layout.

#include "tests/editors/ricettefixture.h"

#include "coreui/valuefields.h"

#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>

namespace {

using RicetteWindow = RicetteFixture;

// The base role is the background a field is drawn on, so comparing it with kDiffersColour or
// kNoDataColour tells whether the window marked that field.
QColor base(const QWidget* w)
{
    return w->palette().color(QPalette::Base);
}

// Every recipe field of both sources holds a value of its own.
void fill_recipes()
{
    // Values are 1000 + 100 * k + offset, and offsets stay at 80 or below, so no two recipes share
    // a number: recipe 2, offset 63 holds 1263. A wrong recipe or a wrong offset therefore shows
    // in the expected text. Both sources get the same values, so a test that wants a mark has to
    // change one of them afterwards.
    for (int k = 0; k < kFileRecipes; ++k)
        for (int offset = 0; offset < kRecipeOffsets; ++offset) {
            // Offset 80 is the position of the fuel in a list of nine names, so it stays within 0
            // to 8 and repeats from recipe 9 on.
            const auto v = static_cast<qint16>(offset == 80 ? k % 9 : 1000 + 100 * k + offset);
            // The loop runs over the file's larger recipe count. The controller holds fewer
            // recipes, so its lookup can give null for the higher k and is tested first.
            if (const qint16* c = recipe_field(DataSource::Controller, k, offset))
                *const_cast<qint16*>(c) = v;
            *const_cast<qint16*>(recipe_field(DataSource::File, k, offset)) = v;
        }
}

// Gives a writable reference into the shared controller recipes by casting the const away. The
// pointer is dereferenced untested, so k has to be a recipe the controller array holds.
qint16& controller_field(int k, int offset)
{
    return *const_cast<qint16*>(recipe_field(DataSource::Controller, k, offset));
}

// The same for the file's recipes, where k may go up to kFileRecipes - 1.
qint16& file_field(int k, int offset)
{
    return *const_cast<qint16*>(recipe_field(DataSource::File, k, offset));
}

// With no link and no import the selector has no item, yet the opening still asks for a read. The
// tick must then leave the boxes empty and report no view, since there is no recipe to draw.
TEST_F(RicetteWindow, OpeningWithNoLinkAndNothingImported)
{
    open();
    EXPECT_TRUE(items().isEmpty());
    EXPECT_TRUE(window->sel_ricetta()->currentText().isEmpty());
    EXPECT_TRUE(window->Drag_vormex()->isHidden());
    EXPECT_TRUE(window->Wait_msg()->isHidden());
    EXPECT_EQ(cell(), 1) << "the opening asks for the recipes";
    EXPECT_EQ(fuel()->currentIndex(), -1) << "emptied after set_tag";
    EXPECT_EQ(fuel()->count(), 9);
    window->display_tick();
    EXPECT_TRUE(box(QStringLiteral("VxVentola_0"))->text().isEmpty());
    EXPECT_EQ(window->last_view(), DataSource::None);
    EXPECT_EQ(window->windowTitle(), "Ricette");
    EXPECT_EQ(window->display_timer()->objectName(), "Timer_ricette");
    EXPECT_EQ(window->display_timer()->interval(), 1000);
    EXPECT_TRUE(window->display_timer()->isActive());
}

// The selector puts the controller's recipes first, so a file recipe's index is its position less
// the controller count: with three controller recipes, positions 3 and 4 are file recipes 0 and 1.
TEST_F(RicetteWindow, SelectorListsControllerThenFileRecipes)
{
    link_up(3);
    import_file(2);
    open();
    EXPECT_EQ(items(), (QStringList{"Ricetta Vormex n.1", "Ricetta Vormex n.2", "Ricetta Vormex n.3",
                                    "Ricetta file n.1", "Ricetta file n.2"}));
    EXPECT_EQ(window->sel_ricetta()->currentIndex(), 0);
    EXPECT_FALSE(window->dati_da_file());
    for (int p : {3, 4}) {
        window->sel_ricetta()->setCurrentIndex(p);
        EXPECT_TRUE(window->dati_da_file()) << p;
        EXPECT_EQ(window->selected_item().index, p - 3);
    }
    window->sel_ricetta()->setCurrentIndex(2);
    EXPECT_FALSE(window->dati_da_file());
    EXPECT_EQ(window->selected_item().index, 2);
}

// A controller count left over from an earlier link must not shift the file recipes. If the 3 were
// still used, position 0 would be taken for a controller recipe and nothing would be drawn.
TEST_F(RicetteWindow, WithoutALinkTheFileItemsStartAtZero)
{
    scheda_connessa.MAX_RICETTE = 3; // what a controller reported; the link is down
    import_file(2);
    open();
    EXPECT_EQ(items(), (QStringList{"Ricetta file n.1", "Ricetta file n.2"}));
    EXPECT_TRUE(window->dati_da_file());
    window->display_tick();
    EXPECT_EQ(window->last_view(), DataSource::File);
    EXPECT_EQ(window->shown_recipe(), 0);
}

// The list is rebuilt only when one of the two counts changes. A rebuild resets the choice to the
// first item, so rebuilding at every tick would throw away what the user picked.
TEST_F(RicetteWindow, UnchangedCountsCauseNoRebuild)
{
    link_up(3);
    import_file(2);
    open();
    read_and_tick();
    choose(4);
    window->display_tick();
    // Hidden by hand so that it serves as a probe: a selection made by the program would show the
    // Wait message again.
    window->Wait_msg()->hide();
    scheda_connessa.costruttore = 7; // not a count
    connesso_TCP = true;
    window->display_tick();
    EXPECT_EQ(window->sel_ricetta()->currentIndex(), 4) << "the user's choice stays";
    EXPECT_TRUE(window->Wait_msg()->isHidden()) << "no selection by program";

    // The file's part of the list follows the number of entries here: 3 from the controller and 4
    // from the file make 7 items.
    file_parti_importate.ricette = {1, 2, 3, 4}; // another import
    window->display_tick();
    EXPECT_EQ(items().size(), 7);
    EXPECT_EQ(window->sel_ricetta()->currentIndex(), 0) << "a new count rebuilds and picks the first item";
}

// Reported counts are cut to the array sizes, so no item can point past the recipes held: 8 and 14
// become 5 and 11, and the first file recipe stands at position 5.
TEST_F(RicetteWindow, CountsBeyondTheArraysListOnlyWhatIsHeld)
{
    link_up(8);
    import_file(14);
    open();
    EXPECT_EQ(items().size(), kControllerRecipes + kFileRecipes);
    EXPECT_EQ(items().at(4), "Ricetta Vormex n.5");
    EXPECT_EQ(items().at(5), "Ricetta file n.1");
    EXPECT_EQ(items().last(), "Ricetta file n.11");

    reset_imported_header();
    // A negative count has to act as zero file recipes. Added as it stands, it would cut into the
    // controller's items or give a negative size.
    file_header_parm.MAX_RICETTE = -32000; // a setup without the key
    window->display_tick();
    EXPECT_EQ(items().size(), kControllerRecipes);
}

// Follows the cell through its states. At 1 a read is pending and nothing is drawn, at 2 the
// recipes held are drawn and the cell goes back to 0, and at 0 a tick leaves the boxes as they
// are.
TEST_F(RicetteWindow, ControllerViewRedrawnOnlyOnTwo)
{
    fill_recipes();
    link_up(3);
    open();
    EXPECT_FALSE(window->Wait_msg()->isHidden()) << "the first selection shows Wait...";
    window->display_tick();
    EXPECT_EQ(window->last_view(), DataSource::None);
    EXPECT_TRUE(box(QStringLiteral("VxVentola_0"))->text().isEmpty());
    EXPECT_EQ(cell(), 1);

    read_and_tick();
    EXPECT_EQ(window->last_view(), DataSource::Controller);
    EXPECT_EQ(box(QStringLiteral("VxVentola_0"))->text(), "1000 %");
    EXPECT_EQ(cell(), 0);
    EXPECT_TRUE(window->Wait_msg()->isHidden());
    EXPECT_FALSE(window->Ico_tipodati(1)->isHidden());
    EXPECT_TRUE(window->Ico_tipodati(0)->isHidden());
    EXPECT_TRUE(window->Drag_vormex()->isHidden());
    EXPECT_EQ(window->azione_drag(), 2);

    // Stands for a user halfway through an edit. A tick with the cell at 0 must keep both the text
    // and the flag; the redraw after the next read replaces the text and clears the flag.
    window->set_campo_modificato(true);
    box(QStringLiteral("VxVentola_0"))->setText(QStringLiteral("typed"));
    window->display_tick();
    EXPECT_EQ(window->last_view(), DataSource::None);
    EXPECT_EQ(box(QStringLiteral("VxVentola_0"))->text(), "typed") << "kept until the next read";
    EXPECT_TRUE(window->campo_modificato());
    read_and_tick();
    EXPECT_FALSE(window->campo_modificato());
}

// With no read pending, choosing another recipe sets the cell to 2 instead of 1, so the next tick
// draws from memory. Position 2 is controller recipe 2, whose first value is 1000 + 200 = 1200.
TEST_F(RicetteWindow, SelectorClickRedrawsFromTheRecipesHeld)
{
    fill_recipes();
    open_on_controller(3);
    choose(2);
    EXPECT_EQ(cell(), 2) << "redraw without a read";
    EXPECT_FALSE(window->Wait_msg()->isHidden());
    window->display_tick();
    EXPECT_EQ(window->last_view(), DataSource::Controller);
    EXPECT_EQ(window->shown_recipe(), 2);
    EXPECT_EQ(box(QStringLiteral("VxVentola_0"))->text(), "1200 %");
    EXPECT_EQ(cell(), 0);
    EXPECT_TRUE(window->Wait_msg()->isHidden());
}

// A click while the cell is 1 must not turn it into 2. That would drop the request and draw
// recipes that were not read yet.
TEST_F(RicetteWindow, SelectorClickLeavesAPendingReadAlone)
{
    fill_recipes();
    link_up(3);
    open();
    ASSERT_EQ(cell(), 1) << "the first read is pending";
    choose(2);
    EXPECT_EQ(cell(), 1) << "still asked for";
    EXPECT_FALSE(window->Wait_msg()->isHidden());
    window->display_tick();
    EXPECT_EQ(window->last_view(), DataSource::None) << "nothing unread is drawn";
    EXPECT_TRUE(box(QStringLiteral("VxVentola_0"))->text().isEmpty());
    EXPECT_FALSE(window->Wait_msg()->isHidden());

    // The choice made during the wait counts once the read is done: recipe 2 is drawn, not the
    // recipe 0 selected at opening.
    read_and_tick();
    EXPECT_EQ(window->last_view(), DataSource::Controller);
    EXPECT_EQ(box(QStringLiteral("VxVentola_0"))->text(), "1200 %");
}

// A file recipe is drawn whatever the cell holds, so the read asked at opening is still pending
// when the link comes up. The rebuild then selects a controller item by program, and that
// selection has to keep the 1 as a click would.
TEST_F(RicetteWindow, RebuildWhenTheLinkComesUpKeepsTheReadAsked)
{
    fill_recipes();
    import_file(2);
    open();
    window->display_tick();
    ASSERT_EQ(window->last_view(), DataSource::File);
    ASSERT_EQ(cell(), 1) << "asked at opening, not served without a link";
    link_up(3);
    window->display_tick();
    EXPECT_EQ(window->sel_ricetta()->currentIndex(), 0);
    EXPECT_EQ(cell(), 1);
    EXPECT_EQ(window->last_view(), DataSource::None) << "the controller's recipes are not read yet";
    read_and_tick();
    EXPECT_EQ(window->last_view(), DataSource::Controller);
}

// File recipes are for viewing and dragging, so an edit in one is discarded: no register is
// queued, the flag is cleared and the file's value comes back at a later tick.
TEST_F(RicetteWindow, FileRecipeEditWritesNothingAndLeavesAPendingReadAlone)
{
    fill_recipes();
    link_up(3);
    import_file(2);
    open();
    // With three controller recipes, position 3 is file recipe 0, whose first value is 1000.
    choose(3);
    window->display_tick();
    ASSERT_EQ(window->last_view(), DataSource::File);
    ASSERT_EQ(cell(), 1);
    enter(QStringLiteral("VxVentola_0"), QStringLiteral("55"));
    EXPECT_TRUE(queued_writes().empty());
    EXPECT_FALSE(window->campo_modificato());
    EXPECT_EQ(cell(), 1) << "the pending read stays asked for";

    read_and_tick();
    EXPECT_EQ(box(QStringLiteral("VxVentola_0"))->text(), "1000 %") << "the file's value again";
    EXPECT_EQ(cell(), 0);
    enter(QStringLiteral("VxVentola_0"), QStringLiteral("56"));
    // The cell may go to 2 here because the read before it was served. In the first half of the
    // test the same edit had to leave the 1 in place.
    EXPECT_EQ(cell(), 2) << "nothing pending: the next tick hides Wait...";
    EXPECT_TRUE(queued_writes().empty());
}

// Each field filters its keys as they are typed. Most fields here keep digits only, while P42, P43
// and PID_generali_0 also accept a minus. Decimal points, commas and letters are dropped, so "1,5"
// becomes 15 and not 1.
TEST_F(RicetteWindow, KeyFamilies)
{
    open_on_controller(3);
    const struct {
        const char* control;
        const char* typed;
        const char* kept;
    } cases[] = {
        {"VxVentola_0", "-4a.5", "45"},          {"CLPX_Coclea_12", "-80", "80"},
        {"TxTempi_1", "1,5", "15"},              {"PID_ventil_0", "-150", "150"},
        {"P11_PID_rapp", "-50", "50"},           {"P42_PID_delta_second", "-5.", "-5"},
        {"P43_PID_delta_terziaria", "-3", "-3"}, {"PID_generali_0", "x-7", "-7"},
    };
    for (const auto& c : cases) {
        QLineEdit* field = box(QLatin1String(c.control));
        field->clear();
        type_text(field, QLatin1String(c.typed));
        EXPECT_EQ(field->text(), QLatin1String(c.kept)) << c.control;
    }
    // The typing above may have armed the flag, so it is cleared before checking that a refused
    // key leaves it unset.
    window->set_campo_modificato(false);
    press_key(box(QStringLiteral("VxVentola_0")), Qt::Key_A, QStringLiteral("a"));
    EXPECT_FALSE(window->campo_modificato()) << "a discarded key does not arm";
    press_key(window->sel_ricetta(), Qt::Key_2, QStringLiteral("2"));
    press_key(window->RIC_Boiler(), Qt::Key_2, QStringLiteral("2"));
    EXPECT_FALSE(window->campo_modificato());
    EXPECT_EQ(window->RIC_Boiler()->text(), nome_modello(1, 1)) << "read-only boxes take no key";
}

// The register is 20000 + position * size + offset, where a recipe takes 81 registers with the PID
// group and 64 without. VxFumi_4 has offset 20, so at position 2 it goes to 20000 + 162 + 20 =
// 20182 with PID and to 20000 + 128 + 20 = 20148 without.
TEST_F(RicetteWindow, EditRegisterFollowsPositionAndRecipeSize)
{
    struct Case {
        bool pid;
        int position;
        const char* control;
        const char* text;
        QueuedWrite want;
    };
    const Case cases[] = {
        {true, 2, "VxFumi_4", "33", {6, 20182, 33}},
        {false, 2, "VxFumi_4", "33", {6, 20148, 33}},
        {true, 0, "VxVentola_0", "45 %", {6, 20000, 45}},
        {true, 4, "TxTempi_11", "12", {6, 20000 + 4 * 81 + 63, 12}},
        {false, 4, "CLPX2_Coclea_12", "70", {6, 20000 + 4 * 64 + 51, 70}},
        {true, 1, "PID_generali_0", "-7", {6, 20000 + 81 + 79, -7}},
        {true, 3, "P42_PID_delta_second", "-4", {6, 20000 + 3 * 81 + 76, -4}},
        {true, 0, "PID_ventil_0", "150", {6, 20064, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        open_on_controller(5, c.pid);
        choose(c.position);
        window->display_tick();
        empty_write_queue();
        enter(QLatin1String(c.control), QLatin1String(c.text));
        EXPECT_EQ(queued_writes(), std::vector<QueuedWrite>{c.want}) << "pid " << c.pid << " position " << c.position;
        EXPECT_EQ(cell(), 1) << "the recipes are read back";
        // The recipe size and the write queue are shared state that outlives a window. Each case
        // closes its window first and then resets that state, so the next one starts with its own
        // size and an empty queue.
        window.reset();
        reset_shared_state();
    }
}

// The fuel is written as its position in the list: the second name gives 1, at 20000 + 81 + 80 =
// 20161. The write comes when the field is left; choosing the entry only arms the flag.
TEST_F(RicetteWindow, SecondFuelNameWritesItsPosition)
{
    open_on_controller(5, true);
    choose(1);
    window->display_tick();
    fuel()->showPopup();
    fuel()->hidePopup();
    EXPECT_FALSE(window->campo_modificato()) << "a drop-down alone arms nothing";
    choose_entry(fuel(), 1);
    EXPECT_TRUE(window->campo_modificato());
    leave_field(fuel());
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, 20161, 1}}));
}

// Leaving one field after an edit in another must not queue the second one too. Until the read
// back is drawn, the boxes still show old values, and writing them would send back numbers nobody
// typed.
TEST_F(RicetteWindow, OnlyTheEditedFieldIsWrittenBeforeTheReadBack)
{
    fill_recipes();
    open_on_controller(3);
    enter(QStringLiteral("VxVentola_1"), QStringLiteral("9"));
    leave_field(box(QStringLiteral("VxVentola_2")));
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, 20001, 9}}));
}

// Without the PID group, recipe k ends at offset 63 and offset 64 is already the first register of
// recipe k + 1: PID_ventil_0 of recipe 0 would land on 20064, which is VxVentola_0 of recipe 1.
// Neither edits nor drops may reach those offsets.
TEST_F(RicetteWindow, NoPidOffsetIsWrittenWithSixtyFourRegisters)
{
    fill_recipes();
    open_on_controller(5, false);
    import_file(3);
    // The tick sees the new file count and rebuilds the list, so that positions 5 to 7 exist for
    // the drops below.
    window->display_tick();
    for (int p = 0; p < 5; ++p) {
        choose(p);
        window->display_tick();
        for (const RicetteField& f : ricette_fields()) {
            if (f.offset < kRecipePidOffset)
                continue;
            // The flag is armed by hand before each field is left. Without it nothing would be
            // written anyway, and the test would not show that the offset is what stops the write.
            window->set_campo_modificato(true);
            leave_field(window->control(f.binding.control));
        }
    }
    EXPECT_TRUE(queued_writes().empty());
    for (int p = 5; p < 8; ++p) {
        choose(p);
        window->display_tick();
        ASSERT_EQ(window->last_view(), DataSource::File);
        for (const RicetteField& f : ricette_fields()) {
            if (f.offset >= kRecipePidOffset) {
                EXPECT_FALSE(window->drop_from(window->control(f.binding.control)))
                    << f.binding.control.toStdString();
            }
        }
    }
    EXPECT_TRUE(queued_writes().empty());
    EXPECT_FALSE(box(QStringLiteral("PID_ventil_0"))->isHidden()) << "the PID page stays";

    // The last offset below the PID group still passes. Position 7 is file recipe 2, so offset 63
    // goes to 20000 + 128 + 63 = 20191 with the value 1263.
    EXPECT_TRUE(window->drop_from(box(QStringLiteral("TxTempi_11"))));
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, 20000 + 2 * 64 + 63, 1263}}));
}

// A drop copies one field of file recipe k into the same field of controller recipe k, so the
// target follows the file index and not the selector position. Recipe 1 gives 20000 + 81 + 1 =
// 20082 for VxVentola_1 with the value 1101.
TEST_F(RicetteWindow, Drops)
{
    fill_recipes();
    // -32000 stands for a missing value. It is set before the view is drawn and must not be sent
    // to the controller by a drop.
    file_field(1, 2) = -32000;
    link_up(3);
    import_file(5);
    open();
    read_and_tick();
    choose(4); // the second file recipe, k = 1
    window->display_tick();
    ASSERT_EQ(window->last_view(), DataSource::File);
    EXPECT_FALSE(window->Drag_vormex()->isHidden());
    EXPECT_EQ(window->azione_drag(), 1);
    EXPECT_TRUE(window->drop_from(box(QStringLiteral("VxVentola_1"))));
    EXPECT_TRUE(window->drop_from(fuel()));
    EXPECT_FALSE(window->drop_from(box(QStringLiteral("VxVentola_2")))) << "Not data";
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, 20082, 1101}, {6, 20161, 1}}));
    EXPECT_FALSE(window->campo_modificato());
    EXPECT_EQ(cell(), 1);

    // This box has the name of a real field but does not belong to the window. A drop has to be
    // judged by the control itself, since the name alone would let any widget with it through.
    QLineEdit stranger;
    stranger.setObjectName(QStringLiteral("VxVentola_1"));
    EXPECT_FALSE(window->Drag_vormex()->accepts_source(&stranger));
    EXPECT_FALSE(window->drop_from(&stranger));

    empty_write_queue();
    // Recipe 3 has no counterpart in a controller that reports three, so the drop is refused
    // although the file view is drawn and the link is up.
    choose(6); // file recipe k = 3: the controller has 3 recipes, 0 to 2
    window->display_tick();
    EXPECT_FALSE(window->drop_from(box(QStringLiteral("VxVentola_1"))));
    EXPECT_TRUE(queued_writes().empty());

    choose(3);
    window->display_tick();
    // No tick runs after the link goes down, so the view is still the file's and the drop has to
    // check the link itself.
    connesso_TCP = false;
    EXPECT_FALSE(window->drop_from(box(QStringLiteral("VxVentola_1"))));
    EXPECT_TRUE(queued_writes().empty());
}

// With an empty selector there is no recipe to compute a register from. Even an armed edit on a
// live link must queue nothing.
TEST_F(RicetteWindow, NoSelectionWritesNothing)
{
    link_up(0);
    open();
    ASSERT_TRUE(items().isEmpty());
    window->set_campo_modificato(true);
    enter(QStringLiteral("VxVentola_0"), QStringLiteral("40"));
    EXPECT_TRUE(queued_writes().empty());
    EXPECT_EQ(window->last_view(), DataSource::None);
}

// The unit belongs to the single field and not to its group: TxTempi holds seconds at 0, 4 and 11
// but minutes at 1, 2, 3 and 8, and CLPX_Coclea_12 is a percentage among seconds. The first PID
// fields have no unit at all.
TEST_F(RicetteWindow, Units)
{
    const struct {
        const char* control;
        int offset;
        qint16 raw;
        const char* shown;
    } cases[] = {
        {"VxVentola_0", 0, 45, "45 %"},         {"VsVentola_7", 15, 12, "12 %"},
        {"VxFumi_9", 25, 25, "25 %"},           {"CLPX_Coclea_0", 26, 5, "5 sec"},
        {"CLPX_Coclea_11", 37, 25, "25 sec"},   {"CLPX_Coclea_12", 38, 80, "80 %"},
        {"CLPX2_Coclea_12", 51, 70, "70 %"},    {"TxTempi_0", 52, 120, "120 sec"},
        {"TxTempi_1", 53, 5, "5 min"},          {"TxTempi_2", 54, 6, "6 min"},
        {"TxTempi_3", 55, 7, "7 min"},          {"TxTempi_4", 56, 8, "8 sec"},
        {"TxTempi_8", 60, 9, "9 min"},          {"TxTempi_11", 63, 10, "10 sec"},
        {"PID_ventil_0", 64, 150, "150"},       {"PID_ventil_1", 65, 20, "20"},
        {"PID_ventil_2", 66, 5, "5"},           {"PID_ventil_3", 67, 10, "10"},
        {"PID_ventil_4", 68, 20, "20 %"},       {"PID_coclee_3", 73, 4, "4"},
        {"PID_coclee_5", 75, 90, "90 %"},       {"P42_PID_delta_second", 76, -5, "-5 %"},
        {"P43_PID_delta_terziaria", 77, -3, "-3 %"}, {"P11_PID_rapp", 78, 50, "50 %"},
        {"PID_generali_0", 79, -32000, "Not data"},
    };
    for (const auto& c : cases)
        controller_field(0, c.offset) = c.raw;
    controller_field(0, 80) = 2;
    open_on_controller(1);
    for (const auto& c : cases)
        EXPECT_EQ(box(QLatin1String(c.control))->text(), QString::fromUtf8(c.shown)) << c.control;
    EXPECT_EQ(base(box(QStringLiteral("PID_generali_0"))), kNoDataColour);
    EXPECT_EQ(fuel()->currentText(), "Mais");

    // The list has nine names, so 8 is the last valid position. A larger number must leave no
    // entry selected and show the missing-data text, not fall back to some fuel.
    controller_field(0, 80) = 9; // beyond the list
    read_and_tick();
    EXPECT_EQ(fuel()->currentIndex(), -1);
    EXPECT_EQ(fuel()->placeholderText(), "Not data");
}

// Both recipes 1 differ at offset 46 only, so exactly one field may be marked in either view. A
// comparison with another recipe would mark nearly everything, since recipes are 100 apart.
TEST_F(RicetteWindow, MarksCompareRecipeKWithRecipeK)
{
    fill_recipes();
    file_field(1, 46) = 999; // CPx1 of auger 2, file recipe 1
    link_up(3);
    import_file(2);
    open();
    read_and_tick();
    for (int p : {1, 4}) { // controller recipe 1, then file recipe 1
        choose(p);
        window->display_tick();
        for (const RicetteField& f : ricette_fields()) {
            const bool marked = base(window->control(f.binding.control)) == kDiffersColour;
            EXPECT_EQ(marked, f.binding.control == QLatin1String("CLPX2_Coclea_7"))
                << f.binding.control.toStdString() << " at position " << p;
        }
    }
    EXPECT_EQ(box(QStringLiteral("CLPX2_Coclea_7"))->text(), "999 sec");
    choose(1);
    window->display_tick();
    EXPECT_EQ(box(QStringLiteral("CLPX2_Coclea_7"))->text(), "1146 sec");

    // Only the loaded flag is cleared and the file's values stay in memory, so the mark has to
    // depend on the flag and not on the numbers alone.
    file_setup_caricato = false;
    read_and_tick();
    EXPECT_NE(base(box(QStringLiteral("CLPX2_Coclea_7"))), kDiffersColour) << "no mark without an import";
}

// Controller recipe k is compared with the file's recipe k only when the
// import read that recipe from its file: what an earlier import left in the
// slot stands for nothing.
TEST_F(RicetteWindow, ControllerRecipeComparedOnlyWithAFileRecipeTheImportRead)
{
    fill_recipes();
    // Controller recipe 4 holds 1400 here, so the two differ. Whether this shows depends on how
    // many recipes the import read.
    file_field(4, 0) = 1;
    open_on_controller(5);
    import_file(3);
    window->display_tick();
    choose(4);
    window->display_tick();
    EXPECT_EQ(box(QStringLiteral("VxVentola_0"))->text(), "1400 %");
    EXPECT_NE(base(box(QStringLiteral("VxVentola_0"))), kDiffersColour) << "the file gave no recipe 5";

    // Now recipe 4 is among those read and the same difference is marked. The new count rebuilds
    // the list and selects the first item, which is why position 4 is chosen again.
    import_file(5);
    window->display_tick();
    choose(4);
    window->display_tick();
    EXPECT_EQ(box(QStringLiteral("VxVentola_0"))->text(), "1400 %");
    EXPECT_EQ(base(box(QStringLiteral("VxVentola_0"))), kDiffersColour);
}

// With five controller recipes, position 6 is file recipe 6 - 5 = 1. Its offset 3 holds 7 against
// the controller's 1103 and is marked. The customer and boiler names come from the import too, not
// from the controller.
TEST_F(RicetteWindow, ItemSixWithFiveControllerRecipesShowsFileRecipeOne)
{
    fill_recipes();
    file_field(1, 3) = 7;
    open_on_controller(5);
    import_file(3, 2, 1);
    window->display_tick();
    choose(6);
    window->display_tick();
    EXPECT_EQ(window->last_view(), DataSource::File);
    EXPECT_EQ(window->shown_recipe(), 1);
    EXPECT_EQ(box(QStringLiteral("VxVentola_3"))->text(), "7 %");
    EXPECT_EQ(base(box(QStringLiteral("VxVentola_3"))), kDiffersColour) << "against controller recipe 1";
    EXPECT_EQ(box(QStringLiteral("VxVentola_4"))->text(), "1104 %");
    EXPECT_FALSE(window->Drag_vormex()->isHidden());
    EXPECT_FALSE(window->Ico_tipodati(0)->isHidden());
    EXPECT_EQ(window->RIC_Customer()->text(), nome_costruttore(2));
    EXPECT_EQ(window->RIC_Boiler()->text(), nome_modello(2, 1));
}

// The file can hold more recipes than the controller. Recipe 9 has no controller recipe to be
// compared with, so its values are drawn and no field is marked. Without a link the file items
// start at zero, so position 9 is recipe 9.
TEST_F(RicetteWindow, FileRecipeWithoutControllerPartnerIsDrawnUnmarked)
{
    fill_recipes();
    file_field(9, 0) = 5;
    import_file(11);
    open();
    choose(9);
    window->display_tick();
    EXPECT_EQ(window->last_view(), DataSource::File);
    EXPECT_EQ(box(QStringLiteral("VxVentola_0"))->text(), "5 %");
    for (const RicetteField& f : ricette_fields())
        EXPECT_NE(base(window->control(f.binding.control)), kDiffersColour) << f.binding.control.toStdString();
}

// When the link drops, the tick empties the boxes and hides both source icons, so old controller
// values do not pass for current ones. The selector is not touched by the test: it is the tick
// that reacts.
TEST_F(RicetteWindow, ControllerItemWhileTheLinkIsDownEmptiesEveryTick)
{
    fill_recipes();
    open_on_controller(3);
    ASSERT_FALSE(box(QStringLiteral("VxVentola_0"))->text().isEmpty());
    ASSERT_FALSE(window->Ico_tipodati(1)->isHidden());
    connesso_TCP = false;
    window->display_tick();
    EXPECT_TRUE(box(QStringLiteral("VxVentola_0"))->text().isEmpty());
    EXPECT_TRUE(window->Ico_tipodati(1)->isHidden());
    EXPECT_TRUE(window->Ico_tipodati(0)->isHidden());
    EXPECT_EQ(window->azione_drag(), 2);
    EXPECT_TRUE(window->Drag_vormex()->isHidden());
}

// Saving does not depend on the recipe shown: with no item, a controller recipe or a file recipe,
// a click queues the same write to coil 7. Only a missing link stops it.
TEST_F(RicetteWindow, SaveCoilSevenInEveryView)
{
    fill_recipes();
    link_up(0);
    open();
    window->display_tick();
    ASSERT_EQ(window->last_view(), DataSource::None);
    window->save_button()->click();
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{5, 7, 1}})) << "no item at all";

    empty_write_queue();
    link_up(3);
    import_file(2);
    window->display_tick();
    read_and_tick();
    ASSERT_EQ(window->last_view(), DataSource::Controller);
    window->save_button()->click();
    // Position 3 is the first file recipe. A file view blocks field edits, but the save still goes
    // out from it.
    choose(3);
    window->display_tick();
    ASSERT_EQ(window->last_view(), DataSource::File);
    window->save_button()->click();
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{5, 7, 1}, {5, 7, 1}}));
    EXPECT_FALSE(window->campo_modificato());
    EXPECT_EQ(window->save_button()->objectName(), "SALVA_parametri_ricette");

    empty_write_queue();
    connesso_TCP = false;
    window->save_button()->click();
    EXPECT_TRUE(queued_writes().empty()) << "nothing is queued without a link";
}

// Reloading sets the cell to 1, a real read from the controller, where a click on the selector
// would set 2 and redraw what is held.
TEST_F(RicetteWindow, ReloadAsksForARead)
{
    open_on_controller(3);
    window->reload_button()->click();
    EXPECT_EQ(cell(), 1);
    EXPECT_FALSE(window->Wait_msg()->isHidden());
}

// A page whose plant part is absent gives way to a message, but a file recipe still shows it,
// because the file may describe another plant. Tab numbers count from 1 here, while tab and page
// indexes count from 0, hence the - 1.
TEST_F(RicetteWindow, TabsHideAbsentPlantPartsOutsideTheFileView)
{
    struct Case {
        qint16 OpzioniCaldaia::*option;
        int tab;
    };
    for (const Case c : {Case{&OpzioniCaldaia::opzione_aspiratore, 2}, Case{&OpzioniCaldaia::opzione_secondaria, 3},
                         Case{&OpzioniCaldaia::opzione_Coclea2, 5}}) {
        SCOPED_TRACE(c.tab);
        opzioni_caldaia.*c.option = 0;
        link_up(3);
        import_file(2);
        open();
        read_and_tick();
        window->TabStrip1()->setCurrentIndex(c.tab - 1);
        EXPECT_EQ(window->tab_corrente(), c.tab);
        EXPECT_TRUE(window->Pan_data(c.tab - 1)->isHidden());
        EXPECT_TRUE(window->Pan_data(0)->isHidden());
        EXPECT_EQ(window->Label_fnz_nonpresente()->text(), "Funzione non abilitata");

        window->TabStrip1()->setCurrentIndex(0);
        choose(3);
        window->display_tick();
        window->TabStrip1()->setCurrentIndex(c.tab - 1);
        EXPECT_FALSE(window->Pan_data(c.tab - 1)->isHidden()) << "shown with a file recipe";
        // Closing the window and resetting the shared state brings the cleared option back, so
        // each round has one absent part only.
        window.reset();
        reset_shared_state();
    }
    open();
    // These tabs have no entry in the option list above, and their pages are shown even with no
    // recipe at all.
    for (int tab : {4, 6, 7}) {
        window->TabStrip1()->setCurrentIndex(tab - 1);
        EXPECT_FALSE(window->Pan_data(tab - 1)->isHidden()) << tab;
    }
}

// With every group off, the check works both ways: the listed fields must stay enabled and each of
// the other recipe fields must be disabled. Turning one group on must then enable its own fields
// and no field of another group.
TEST_F(RicetteWindow, PermissionGroupsAndAlwaysEnabledFields)
{
    open_on_controller(3);
    abilita_ricette.fill(false);
    window->display_tick();
    QStringList always{"PID_ventil_5", "PID_coclee_5", "LB_P42_PID_Biomassa"};
    for (int i = 0; i < 3; ++i)
        always << array_name(QStringLiteral("VxVentola"), i) << array_name(QStringLiteral("VsVentola"), i)
               << array_name(QStringLiteral("VxFumi"), i);
    for (int i = 0; i < 4; ++i)
        always << array_name(QStringLiteral("CLPX_Coclea"), i) << array_name(QStringLiteral("CLPX2_Coclea"), i);
    for (const RicetteField& f : ricette_fields()) {
        const bool enabled = window->control(f.binding.control)->isEnabled();
        EXPECT_EQ(enabled, always.contains(f.binding.control)) << f.binding.control.toStdString();
    }
    abilita_ricette[kRicetteTempi] = true;
    window->display_tick();
    EXPECT_TRUE(box(QStringLiteral("TxTempi_5"))->isEnabled());
    EXPECT_FALSE(box(QStringLiteral("CLPX_Coclea_4"))->isEnabled());
}

TEST_F(RicetteWindow, ControlsAreNamedAsDesigned)
{
    open();
    EXPECT_EQ(window->objectName(), "Ricette");
    EXPECT_EQ(window->Frame_main()->objectName(), "Frame_main");
    EXPECT_EQ(window->reload_button()->objectName(), "AGGIORNA_parametri_globali");
    EXPECT_EQ(window->TabStrip1()->count(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(window->Pan_data(i)->objectName(), QStringLiteral("Pan_data_%1").arg(i));
    for (const char* name : {"Frame_primaria", "Frame_fumi", "Frame_secondaria", "Frame_coclea1", "Frame_coclea2",
                             "Frame_PIDV", "Frame_PIDC", "Frame_PIDG", "Frame_tempi"})
        EXPECT_NE(window->frame(QLatin1String(name)), nullptr) << name;
    // One binding for each offset from 0 to 80, the size of a recipe with the PID group.
    EXPECT_EQ(window->bindings().size(), 81u);
    EXPECT_EQ(window->TabStrip1()->tabText(1), "Aspirazione fumi");
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label_gener_0"))->text(), "Ricetta:");
}

// The window gives up any extra size and returns to the one its content asks for. Each control
// must also lie wholly within its own page, or part of it would be cut off.
TEST_F(RicetteWindow, LayoutSnapsToItsContent)
{
    open();
    window->show();
    const QSize designed = window->size();
    window->resize(designed + QSize(80, 60));
    EXPECT_EQ(window->size(), designed);
    const QRect page = window->Pan_data(0)->geometry();
    EXPECT_GT(window->save_button()->y(), page.bottom());
    for (const RicetteField& f : ricette_fields()) {
        QWidget* control = window->control(f.binding.control);
        // Controls may sit inside frames, so their corner is mapped to the page before the two
        // rectangles are compared.
        const QWidget* page_of = window->Pan_data(f.page);
        const QRect r(control->mapTo(page_of, QPoint(0, 0)), control->size());
        EXPECT_TRUE(page_of->rect().contains(r)) << f.binding.control.toStdString();
    }
}

// Closing with a read still pending puts the cell back to 0, so the request does not outlive the
// window that made it.
TEST_F(RicetteWindow, ClosingReleasesTheCell)
{
    open();
    ASSERT_EQ(cell(), 1);
    window->close();
    EXPECT_EQ(cell(), 0);
}

// The window drawn offscreen on the PID page of a file recipe, with a
// controller linked and an imported setup that differs in a few fields.
// QUARVEL_RICETTE_PICTURE names a PNG file to keep.
TEST_F(RicetteWindow, DrawnPicture)
{
    fill_recipes();
    // Recipe 1 gets the same values in both sources, between 20 and 59, so that only the fields
    // changed below can differ.
    for (int offset = 0; offset < kRecipeOffsets; ++offset)
        controller_field(1, offset) = file_field(1, offset) = static_cast<qint16>(offset == 80 ? 1 : 20 + offset % 40);
    // The controller holds 20 + 64 % 40 = 44 at this offset, so PID_ventil_0 is the marked field
    // whose colour is checked in the picture.
    file_field(1, 64) = 140;
    controller_field(1, 70) = -32000;
    file_field(1, 70) = -32000;
    link_up(3);
    import_file(2);
    open();
    window->show();
    read_and_tick();
    // Three controller recipes come first, so position 4 is file recipe 1, the one prepared above.
    choose(4);
    window->TabStrip1()->setCurrentIndex(5);
    window->display_tick();
    ASSERT_EQ(window->last_view(), DataSource::File);
    const QImage picture = window->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    // The point is mapped from the box to the window because the picture covers the whole window.
    // This checks that the mark is really painted and not only set in the palette.
    EXPECT_EQ(picture.pixelColor(box(QStringLiteral("PID_ventil_0"))->mapTo(window.get(), QPoint(4, 4))),
              kDiffersColour);
    const QByteArray keep = qgetenv("QUARVEL_RICETTE_PICTURE");
    if (!keep.isEmpty()) {
        EXPECT_TRUE(picture.save(QString::fromLocal8Bit(keep)));
    }
}

} // namespace
