// A window of another shape than the general parameters, built only from the
// base (probewindow.h): indexed selector, two request cells, RS485 writes,
// no permissions, no drop target. The same selector, view, cell and write
// rules hold for it.

#include "tests/datawindow/fieldinput.h"
#include "tests/datawindow/probewindow.h"

#include "coreui/valuefields.h"
#include "datawindow/optionlist.h"
#include "link/richieste.h"
#include "link/rs485ident.h"
#include "link/rtumaster.h"
#include "link/tcplink.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QWheelEvent>

namespace {

// Drives a ProbeWindow by hand through the cycle of a data window and checks the two ends it
// touches, the request cells and the RS485 ring. A test sets the link flag and record counts,
// opens the window, marks both cells as read and calls display_tick(), which draws the chosen
// record. Typing then arms campo_modificato(), and leaving the field turns the edit into a queued
// request, which ring() returns as Written values for comparison. Records, cells, flags and ring
// are globals, so the fixture resets them before and after each test.
struct Written {
    int slave;
    int fc;
    int reg;
    int value;
    bool operator==(const Written&) const = default;
};

// gtest finds this operator by the argument's type and uses it to print readable requests when a
// comparison fails.
std::ostream& operator<<(std::ostream& os, const Written& w)
{
    return os << "{" << w.slave << ", " << w.fc << ", " << w.reg << ", " << w.value << "}";
}

class Probe : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The C locale fixes the decimal point, so that 2.5 reads and prints the same on any
        // machine.
        QLocale::setDefault(QLocale::c());
        reset();
        RS485_hold_queue(true); // requests stay in the ring, where the tests read them
        // Level, weight in tenths and mode index. The records are filled here but their counts are
        // left to each test, so the selector starts out empty.
        probe_controller[0] = {11, 25, 1};
        probe_controller[1] = {12, 35, 2};
        probe_file[0] = {21, 45, 0};
        probe_file[1] = {22, 55, 2};
    }
    void TearDown() override
    {
        // The window goes first, so that nothing it does while closing lands in state that has
        // already been reset.
        window.reset();
        reset();
        QLocale::setDefault(saved_locale);
    }
    static void reset()
    {
        richieste_query = {};
        reset_rtu_master_state();
        connesso_RS485 = false;
        connesso_TCP = false;
        reset_probe_records();
    }
    void open() { window = std::make_unique<ProbeWindow>(); }
    qint16 cell(int column) const { return richieste_query[kProbeRow][static_cast<size_t>(column)]; }
    // Plays the part of the link, which marks a requested cell with 2 once its data is there.
    void both_read()
    {
        richieste_query[kProbeRow][kProbeColumnA] = 2;
        richieste_query[kProbeRow][kProbeColumnB] = 2;
    }
    static std::vector<Written> ring()
    {
        std::vector<Written> out;
        for (int i = 0; i < RS485_query_pendenti; ++i) {
            // Walks from the oldest request and wraps at the end of the ring without consuming
            // anything. With a last index of 9, a read position of 8 and three pending requests,
            // it visits 8, 9 and 0.
            const query_RS485& q = RS485_coda_query[static_cast<size_t>((RS485_query_rd + i) % (kRS485RingLast + 1))];
            out.push_back({q.slave, q.fc, q.indirizzo, q.valore});
        }
        return out;
    }
    QStringList items() const
    {
        QStringList out;
        for (int i = 0; i < window->sel_ricetta()->count(); ++i)
            out << window->sel_ricetta()->itemText(i);
        return out;
    }
    // Link up with two controller records and the first one drawn.
    void open_on_controller()
    {
        connesso_RS485 = true;
        probe_controller_count = 2;
        open();
        // Has to follow open(), which puts both cells at 1 and would overwrite the 2.
        both_read();
        window->display_tick();
        // In a helper this only leaves the helper; the calling test goes on even if the check
        // fails.
        ASSERT_EQ(window->last_view(), DataSource::Controller);
    }

    // Takes the default locale when the fixture is constructed, before SetUp() changes it.
    QLocale saved_locale;
    std::unique_ptr<ProbeWindow> window;
};

TEST_F(Probe, SelectorInTheFourLinkAndImportStates)
{
    open();
    EXPECT_TRUE(items().isEmpty());
    // isHidden() reads the widget's own flag, so it works for children of a window that is not on
    // the screen.
    EXPECT_TRUE(window->Wait_msg()->isHidden());
    EXPECT_EQ(window->Drag_vormex(), nullptr);

    probe_controller_count = 2;
    window->display_tick();
    EXPECT_TRUE(items().isEmpty()) << "controller records count only with the link";

    connesso_RS485 = true;
    window->display_tick();
    EXPECT_EQ(items(), (QStringList{"Probe 1", "Probe 2"}));
    EXPECT_FALSE(window->dati_da_file());
    EXPECT_EQ(window->last_view(), DataSource::Controller)
        << "the rebuild's click asks for a redraw from data held, drawn in the same tick";
    EXPECT_EQ(window->level()->text(), "11 l");
    EXPECT_TRUE(window->Wait_msg()->isHidden());

    probe_file_count = 1;
    window->display_tick();
    EXPECT_EQ(items(), (QStringList{"Probe 1", "Probe 2", "File 1"}));
    // The file item joins at the end, so the choice stays on the same controller record.
    EXPECT_EQ(window->sel_ricetta()->currentIndex(), 0);

    connesso_RS485 = false;
    window->display_tick();
    EXPECT_EQ(items(), QStringList{"File 1"});
    // Index 0 now means the file record: the same position changes its source when the link goes
    // down.
    EXPECT_TRUE(window->dati_da_file());
}

TEST_F(Probe, ControllerViewOnlyWhenBothCellsRead)
{
    connesso_RS485 = true;
    probe_controller_count = 2;
    open();
    EXPECT_EQ(cell(kProbeColumnA), 1) << "the opening asks after its rebuild's click";
    EXPECT_EQ(cell(kProbeColumnB), 1);

    richieste_query[kProbeRow][kProbeColumnA] = 2;
    // One cell read and one still pending, so the records may not belong together yet and nothing
    // is drawn.
    richieste_query[kProbeRow][kProbeColumnB] = 1;
    window->display_tick();
    EXPECT_EQ(window->last_view(), DataSource::None);
    EXPECT_TRUE(window->level()->text().isEmpty());
    EXPECT_EQ(cell(kProbeColumnA), 2) << "nothing is taken back before both are read";
    EXPECT_FALSE(window->Wait_msg()->isHidden());

    both_read();
    window->display_tick();
    EXPECT_EQ(window->last_view(), DataSource::Controller);
    EXPECT_EQ(window->level()->text(), "11 l");
    // The stored 25 is shown in tenths, as 2.5.
    EXPECT_EQ(window->weight()->text(), "2.5 kg");
    EXPECT_EQ(window->mode()->currentIndex(), 1);
    // After the draw, column A stops asking while column B goes back to 1 and so is read again.
    EXPECT_EQ(cell(kProbeColumnA), 0);
    EXPECT_EQ(cell(kProbeColumnB), 1) << "kept refreshed";
    EXPECT_TRUE(window->Wait_msg()->isHidden());
    EXPECT_FALSE(window->Ico_tipodati(1)->isHidden());
    EXPECT_TRUE(window->Ico_tipodati(0)->isHidden());

    // Changes the record without a new read; the cells are no longer both at 2, so this tick draws
    // nothing.
    probe_controller[0].level = 99;
    window->display_tick();
    EXPECT_EQ(window->last_view(), DataSource::None);
    EXPECT_EQ(window->level()->text(), "11 l") << "the controller view is a snapshot per read";
}

TEST_F(Probe, ChoosingARecordRedrawsFromDataHeld)
{
    open_on_controller();
    window->sel_ricetta()->setCurrentIndex(1);
    window->selector_clicked();
    // The click sets both cells to 2 itself, so the next tick draws the new record from memory
    // without waiting for the link.
    EXPECT_EQ(cell(kProbeColumnA), 2);
    EXPECT_EQ(cell(kProbeColumnB), 2);
    window->display_tick();
    EXPECT_EQ(window->level()->text(), "12 l");
}

TEST_F(Probe, FileViewDrawnOnEveryTick)
{
    probe_file_count = 2;
    open();
    window->display_tick();
    EXPECT_EQ(window->last_view(), DataSource::File);
    EXPECT_EQ(window->level()->text(), "21 l");
    // No cell is touched in this test: the file view needs no request and shows the change on the
    // next tick.
    probe_file[0].level = 23;
    window->display_tick();
    EXPECT_EQ(window->level()->text(), "23 l");
    EXPECT_FALSE(window->Ico_tipodati(0)->isHidden());
    EXPECT_EQ(window->azione_drag(), 1);
}

TEST_F(Probe, EditsGoToTheSelectedRecordsRegisters)
{
    open_on_controller();
    // Four backspaces remove the four characters of "11 l", unit included, before the 7 is typed.
    type_text(window->level(), "\b\b\b\b7");
    EXPECT_TRUE(window->campo_modificato());
    leave_field(window->level());
    // Moves the selection without a click or a redraw; the write below still goes to the second
    // record, one stride further on.
    window->sel_ricetta()->setCurrentIndex(1);
    retype(window->weight(), "2.5");
    leave_field(window->weight());
    // Level is at offset 0 of the record and weight at offset 1, and 2.5 is written back as 25.
    EXPECT_EQ(ring(), (std::vector<Written>{{kProbeSlave, 6, kProbeBase, 7},
                                            {kProbeSlave, 6, kProbeBase + kProbeStride + 1, 25}}));
    // Column A was 0 after the draw, so the write has asked for the data again.
    EXPECT_EQ(cell(kProbeColumnA), 1);
    EXPECT_EQ(cell(kProbeColumnB), 1);
}

TEST_F(Probe, KeysOutsideTheFamilyAreDiscardedWithoutArming)
{
    open_on_controller();
    window->level()->clear();
    type_text(window->level(), "a.-");
    press_key(window->level(), Qt::Key_Tab);
    press_key(window->level(), Qt::Key_Left);
    EXPECT_FALSE(window->campo_modificato());
    EXPECT_TRUE(window->level()->text().isEmpty());
    type_text(window->weight(), "x");
    EXPECT_FALSE(window->campo_modificato());
    // The decimal field accepts a minus sign, which the whole-number field above discarded.
    type_text(window->weight(), "-");
    EXPECT_TRUE(window->campo_modificato());
}

TEST_F(Probe, NothingWrittenWithoutLinkOrNumberOrSelection)
{
    open_on_controller();
    connesso_RS485 = false;
    retype(window->level(), "7");
    leave_field(window->level());
    window->save_clicked();
    EXPECT_TRUE(ring().empty()) << "link down";

    connesso_RS485 = true;
    window->level()->setText(QStringLiteral("Not data"));
    // Setting the text from code does not count as typing, so the flag is raised by hand to reach
    // the number check.
    window->set_campo_modificato(true);
    leave_field(window->level());
    // Above 32767, the largest signed 16-bit value, so it is refused and not wrapped to a negative
    // number.
    retype(window->level(), "40000");
    leave_field(window->level());
    window->mode()->setCurrentIndex(-1);
    window->mode()->showPopup();
    window->mode()->hidePopup();
    leave_field(window->mode());
    // Also shows that the edit refused while the link was down is not sent once it is back.
    EXPECT_TRUE(ring().empty());
}

TEST_F(Probe, NumberTypedOverNotDataIsWritten)
{
    // Has to be set before the first draw, which takes the snapshot that the field shows.
    probe_controller[0].level = -32000;
    open_on_controller();
    EXPECT_EQ(window->level()->text(), "Not data");
    // The first digit replaces the whole placeholder text, so the user need not erase it.
    type_text(window->level(), "5");
    EXPECT_EQ(window->level()->text(), "5");
    leave_field(window->level());
    EXPECT_EQ(ring(), (std::vector<Written>{{kProbeSlave, 6, kProbeBase, 5}}));
}

TEST_F(Probe, ListArmsOnANewEntryAndWritesItsIndex)
{
    open_on_controller();
    window->mode()->showPopup();
    window->mode()->hidePopup();
    EXPECT_FALSE(window->campo_modificato()) << "dropped down and closed without a choice";
    // The record's mode is 1, so entry 2 is a real change; the index itself is the value written.
    choose_entry(window->mode(), 2);
    EXPECT_TRUE(window->campo_modificato());
    leave_field(window->mode());
    EXPECT_EQ(ring(), (std::vector<Written>{{kProbeSlave, 6, kProbeBase + 2, 2}}));
}

TEST_F(Probe, WheelOverAListWithoutFocusChangesNothing)
{
    open_on_controller();
    window->mode()->setCurrentIndex(1);
    // One notch up and two down. A list that followed the wheel would go from 1 to 0, 1 and 2,
    // whereas a single pair of notches would return to 1 and hide the movement.
    for (const int delta : {120, -120, -120}) {
        QWheelEvent wheel(QPointF(4, 4), QPointF(4, 4), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window->mode(), &wheel);
    }
    EXPECT_EQ(window->mode()->currentIndex(), 1);
    EXPECT_FALSE(window->campo_modificato());
    leave_field(window->mode());
    EXPECT_TRUE(ring().empty());
}

TEST_F(Probe, FocusLostToAPopupAMenuOrAnotherWindowWritesNothing)
{
    open_on_controller();
    retype(window->level(), "8");
    leave_field(window->level(), Qt::PopupFocusReason);
    leave_field(window->level(), Qt::ActiveWindowFocusReason);
    leave_field(window->level(), Qt::MenuBarFocusReason); // the focus comes back when the menu closes
    EXPECT_TRUE(ring().empty());
    // The edit stayed armed through the three earlier losses of focus, so this one writes it, and
    // only once.
    leave_field(window->level(), Qt::MouseFocusReason);
    EXPECT_EQ(ring().size(), 1u);
}

TEST_F(Probe, FileViewWritesNothingAndDisarms)
{
    connesso_RS485 = true;
    probe_controller_count = 1;
    probe_file_count = 1;
    open();
    // With one controller record and one file record, index 1 is the file.
    window->sel_ricetta()->setCurrentIndex(1);
    window->selector_clicked();
    window->display_tick();
    ASSERT_EQ(window->last_view(), DataSource::File);
    retype(window->level(), "9");
    EXPECT_TRUE(window->campo_modificato());
    leave_field(window->level());
    EXPECT_FALSE(window->campo_modificato());
    // The link is up, so it is the file view that stops the write.
    EXPECT_TRUE(ring().empty());
    window->save_clicked();
    EXPECT_EQ(ring(), (std::vector<Written>{{kProbeSlave, 5, kProbeSaveCoil, 1}})) << "the save coil goes in every view";
}

TEST_F(Probe, LinkDownWithoutFileEmptiesEveryTick)
{
    open_on_controller();
    connesso_RS485 = false;
    window->display_tick();
    EXPECT_TRUE(items().isEmpty());
    EXPECT_TRUE(window->level()->text().isEmpty());
    EXPECT_EQ(window->mode()->currentIndex(), -1);
    // Text put in after the first emptying disappears on the next tick, so the clearing is
    // repeated and not tied to the loss of the link.
    window->level()->setText(QStringLiteral("3"));
    window->display_tick();
    EXPECT_TRUE(window->level()->text().isEmpty());
}

TEST_F(Probe, ClosingReleasesTheCells)
{
    open_on_controller();
    window->close();
    EXPECT_EQ(cell(kProbeColumnA), 0);
    // Column B was still at 1 after the draw; without the release, its data would go on being
    // requested for a closed window.
    EXPECT_EQ(cell(kProbeColumnB), 0);
}

} // namespace
