// The mixing-valves window offscreen: the valve selector over controller and
// imported valves, the bytes of the shared registers shown and written, the
// marking against the same valve number, drops, a change of valve, the curve
// and the frame by the valve flags.

#include "tests/editors/climatefixture.h"

#include "datawindow/heatingcurve.h"
#include "datawindow/optionlist.h"
#include "editors/climatetexts.h"
#include "editors/valvole.h"

#include <QGroupBox>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPushButton>
#include <QValueAxis>

#include <memory>

namespace {

// Builds one valve record in register order. The five values a test passes are the ones the checks
// read; the constants 2, -3, 45 and 10 are the same for every valve, so the controller and the
// file never differ there. The first and last registers each pack two bytes: mode 0x0201 is pump 2
// in the high byte and valve mode 1 in the low one.
T_Valvola_miscelatrice valve(qint16 mode, qint16 thm, qint16 thx, qint16 kp1, qint16 tv1)
{
    return {mode, thm, thx, kp1, 2, -3, 45, 10, tv1};
}

class ValvoleTest : public ClimateFixture {
protected:
    // Sets up the pairs that the marking tests compare. Valve 1 is identical on both sides. Valve
    // 2 differs in its second register (30 against 35) and in the high byte of its last one
    // (0x0004 against 0x0104), while the low byte 4 agrees. Array index n holds the valve numbered
    // n + 1.
    void SetUp() override
    {
        ClimateFixture::SetUp();
        RS485_Valvole_Miscelatrici[0] = valve(0x0201, 25, 60, 13, 0x0305);
        RS485_Valvole_Miscelatrici[1] = valve(0x0102, 30, 70, 10, 0x0004);
        RS485_Valvole_Miscelatrici[2] = valve(0x0003, 20, 50, 8, 0x0001);
        file_RS485_Valvole_Miscelatrici[0] = valve(0x0201, 25, 60, 13, 0x0305);
        file_RS485_Valvole_Miscelatrici[1] = valve(0x0102, 35, 70, 10, 0x0104);
        file_RS485_Valvole_Miscelatrici[2] = valve(0x0004, 22, 55, 9, 0x0002);
    }
    // Destroys the window before the fixture's own teardown. Left to the destructor, the member
    // would outlive TearDown and still exist while the shared state under it is taken down.
    void TearDown() override
    {
        window.reset();
        ClimateFixture::TearDown();
    }
    // Call this after the link, the import and the register values are in place: the window acts
    // on them while it is being built, and some tests check the request cell straight after this
    // call.
    void open() { window = std::make_unique<Valvole_miscelatrici>(); }
    // Plays a connected controller that declares the given number of mixing valves. Its maker is
    // 1, whereas import_file uses 2, so the two sources carry different makers.
    static void link_up(int valves = 2)
    {
        log_in_1_5_3();
        scheda_connessa.VALV_MISCEL_SUPPORTED = true;
        scheda_connessa.MAX_VALV_MISCEL = static_cast<qint16>(valves);
        scheda_connessa.costruttore = 1;
        scheda_connessa.modello = 1;
    }
    // An import that read the file's valves 1 to valves.
    static void import_file(int valves = 3, qint16 flag = -1)
    {
        file_header_parm.VALV_MISCEL_SUPPORTED = flag;
        file_header_parm.MAX_VALV_MISCEL = static_cast<qint16>(valves);
        file_parti_importate.valvole.clear();
        for (int n = 1; n <= valves; ++n)
            file_parti_importate.valvole << n;
        file_header_parm.CUST_ID = 2;
        file_header_parm.BOIL_ID = 1;
        file_setup_caricato = true;
    }
    // The request cell of the valve block, returned by reference so that tests can both check and
    // set it. In these tests 1 means the block is asked for and 2 that it has been read.
    static qint16& cell() { return richieste_query[kValvoleRow][kValvoleColumn]; }
    void tick() { window->Timer1_Timer(); }
    // Stands in for the link finishing a read: it marks the block as arrived, then runs the timer
    // handler that draws it. A plain tick() leaves a controller view undrawn, but is enough for a
    // file view.
    void read_and_tick()
    {
        cell() = 2;
        tick();
    }
    // Takes a position in the selector, not a valve number. Controller valves come first, so with
    // two of them position 1 is controller valve 2 and position 3 is file valve 2. The click
    // handler is called by hand after the index is set.
    void choose(int p)
    {
        window->Sel_valvole()->setCurrentIndex(p);
        window->selector_clicked();
    }
    QLineEdit* field(int i) const { return window->Valvola_misc(i); }
    OptionList* valve_mode() const { return window->sel_VM0_modo(); }
    OptionList* pump_mode() const { return window->sel_P12_modo(); }
    // A controller with `valves` valves; valve p drawn from a completed read.
    void open_on_controller_valve(int p, int valves = 2)
    {
        link_up(valves);
        open();
        read_and_tick();
        if (p != 0) {
            choose(p);
            read_and_tick();
        }
        ASSERT_EQ(window->last_view(), DataSource::Controller);
        ASSERT_EQ(window->shown_valve(), p);
    }

    std::unique_ptr<Valvole_miscelatrici> window;
};

// With no valves declared the window asks for no block, so the request cell stays 0 after opening
// and the notice label takes the place of the frame.
TEST_F(ValvoleTest, NoLinkNoImportShowsNothing)
{
    open();
    EXPECT_EQ(cell(), 0) << "no valves declared";
    tick();
    EXPECT_EQ(window->Sel_valvole()->count(), 0);
    EXPECT_EQ(window->Sel_valvole()->objectName(), "Sel_valvole");
    EXPECT_TRUE(window->Frame_valvole()->isHidden());
    EXPECT_FALSE(window->Label3()->isHidden());
    for (int i = 0; i < kValveTextFields; ++i)
        EXPECT_TRUE(field(i)->text().isEmpty()) << i;
    EXPECT_EQ(window->last_view(), DataSource::None);
}

// Traces the packed registers of controller valve 1: 0x0201 gives "Pompa 2" from the high byte and
// "Auto" from the low one, and 0x0305 gives TP 3 and TV1 5. The chart axis runs 5 beyond the
// valve's limits, so 25 and 60 become 20 and 65.
TEST_F(ValvoleTest, ControllerValveShowsBytesAndTheCurve)
{
    open_on_controller_valve(0);
    EXPECT_FALSE(window->Frame_valvole()->isHidden());
    EXPECT_EQ(valve_mode()->currentText(), "Auto");
    EXPECT_EQ(pump_mode()->currentText(), "Pompa 2");
    EXPECT_EQ(field(0)->text(), "25");
    EXPECT_EQ(field(2)->text(), "13");
    EXPECT_EQ(field(7)->text(), "5") << "TV1, low byte";
    EXPECT_EQ(field(8)->text(), "3") << "TP, high byte";
    EXPECT_TRUE(window->Wait_msg()->isHidden());
    EXPECT_DOUBLE_EQ(window->MSChart1()->value_axis()->min(), 20.0);
    EXPECT_DOUBLE_EQ(window->MSChart1()->value_axis()->max(), 65.0);
    EXPECT_EQ(window->MSChart1()->night_series()->count(), 12);
}

// A register holding the no-data marker must be recognised as a whole, before it is split.
// Otherwise each half would show a plausible number that could then be written back.
TEST_F(ValvoleTest, NoDataRegistersShowNoDataInBothBytes)
{
    RS485_Valvole_Miscelatrici[0].VM0_PMP_modo = kNoData;
    RS485_Valvole_Miscelatrici[0].TV1_miscelatr = kNoData;
    RS485_Valvole_Miscelatrici[0].THM_miscelatr = kNoData;
    open_on_controller_valve(0);
    EXPECT_EQ(valve_mode()->currentIndex(), -1);
    EXPECT_EQ(pump_mode()->currentIndex(), -1);
    EXPECT_EQ(pump_mode()->placeholderText(), kNotData);
    EXPECT_EQ(base(pump_mode()), kNoDataColour);
    EXPECT_EQ(field(7)->text(), kNotData) << "not the low byte of the marker";
    EXPECT_EQ(field(8)->text(), kNotData) << "not the high byte of the marker";
    EXPECT_EQ(field(0)->text(), kNotData);
    // The mode register needs both bytes: a list without selection writes nothing.
    window->set_campo_modificato(true);
    // The flag was armed by hand just above, so the empty queue comes from the missing selection
    // and not from an edit that was never noticed.
    leave_field(valve_mode());
    EXPECT_TRUE(queued_writes().empty());
}

// One row sets both lists and both byte boxes, leaves a single one of them and states the one
// write expected. When written is empty nothing may be queued, and reg and byte then play no part
// in the check.
struct SharedCase {
    const char* name;
    int field;          // -1: the valve-mode list, -2: the pump-mode list
    int valve_mode;     // entries shown in the lists
    int pump_mode;
    const char* tv1;    // texts shown in the byte boxes
    const char* tp;
    std::optional<int> written; // the byte, to the register of valve 2
    int reg;
    int byte; // 0 low, 1 high
};

class ValvoleShared : public ValvoleTest, public ::testing::WithParamInterface<SharedCase> {};

// Works on controller valve 2, whose registers lie 9 above those of valve 1: 1100 becomes 1109 and
// 1108 becomes 1117. The other half of the register is filled as well, to show that its content
// never reaches the queue.
TEST_P(ValvoleShared, LeavingEitherHalfQueuesItsOwnByteOnly)
{
    const SharedCase& k = GetParam();
    open_on_controller_valve(1);
    valve_mode()->setCurrentIndex(k.valve_mode);
    pump_mode()->setCurrentIndex(k.pump_mode);
    field(7)->setText(QString::fromUtf8(k.tv1));
    field(8)->setText(QString::fromUtf8(k.tp));
    // Leaving a box writes only while an edit is pending, so the flag is armed by hand after the
    // values have been set from code.
    window->set_campo_modificato(true);
    // The casts give the branches a common type; a pointer to a list and one to a line edit have
    // none of their own.
    QWidget* left = k.field == -1 ? static_cast<QWidget*>(valve_mode())
                    : k.field == -2 ? static_cast<QWidget*>(pump_mode())
                                    : field(k.field);
    leave_field(left);
    // The fourth value names the half of the register to write. Writes of a whole register, as in
    // the tests below, leave it out.
    const std::vector<QueuedWrite> expected =
        k.written ? std::vector<QueuedWrite>{{6, k.reg, *k.written, k.byte}} : std::vector<QueuedWrite>{};
    EXPECT_EQ(queued_writes(), expected);
}

// A byte box accepts 0 to 255, so 200 is queued while 300 and -1 are dropped without a write. A
// lone minus counts as 0 and is written. An empty neighbour, whether box or list, does not hold
// back the half that was left.
INSTANTIATE_TEST_SUITE_P(
    Registers, ValvoleShared,
    // Registers 1109 (pump high, valve low) and 1117 (TP high, TV1 low) of
    // controller valve 2: the field's own byte is queued, whatever the other
    // box or list shows; the byte the user did not touch is read from the
    // controller when the write is sent (the link's byte writes).
    ::testing::Values(SharedCase{"TpTwo", 8, 1, 3, "5", "2", 2, 1117, 1},
                      SharedCase{"TvOneFive", 7, 1, 3, "5", "2", 5, 1117, 0},
                      SharedCase{"TpTwoHundred", 8, 1, 3, "0", "200", 200, 1117, 1},
                      SharedCase{"TvOneAbove255", 7, 1, 3, "300", "2", std::nullopt, 1117, 0},
                      SharedCase{"TpNegative", 8, 1, 3, "5", "-1", std::nullopt, 1117, 1},
                      SharedCase{"TvOneBesideAnEmptiedTp", 7, 1, 3, "5", "", 5, 1117, 0},
                      SharedCase{"TvOneLoneMinus", 7, 1, 3, "-", "2", 0, 1117, 0},
                      SharedCase{"PumpThree", -2, 1, 3, "5", "2", 3, 1109, 1},
                      SharedCase{"ValveFour", -1, 4, 0, "5", "2", 4, 1109, 0},
                      SharedCase{"ValveOneBesideAnEmptyPumpList", -1, 1, -1, "5", "2", 1, 1109, 0}),
    [](const ::testing::TestParamInfo<SharedCase>& p) { return std::string(p.param.name); });

// Box 2 shows the fourth register of the record, so for valve 2 its address is 1100 + 9 + 3 =
// 1112. Whole registers are signed: -5 goes out as it is, while 40000 exceeds 32767 and queues
// nothing.
TEST_F(ValvoleTest, WholeRegistersWriteTheirNumberAtTheValveOffset)
{
    open_on_controller_valve(1);
    enter(field(2), QStringLiteral("-5"));
    enter(field(6), QStringLiteral("40000"));
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, 1112, -5}})) << "40000 does not fit 16 bits";
    // After the edit the block is asked for again and the wait message is up, pending a fresh
    // read.
    EXPECT_EQ(cell(), 1);
    EXPECT_FALSE(window->Wait_msg()->isHidden());
    window->save_button()->click();
    EXPECT_EQ(queued_writes().back(), (QueuedWrite{5, kValveSaveCoil, 1}));
}

// Covers the file view from selector to drop. Marking and drops both pair a file valve with the
// controller valve of the same number, not with the one shown last.
TEST_F(ValvoleTest, FileValveMarkedAgainstTheSameControllerValve)
{
    link_up(2);
    import_file(3);
    open();
    tick();
    EXPECT_EQ(items(window->Sel_valvole()),
              (QStringList{"Vormex n.1", "Vormex n.2", "File n.1", "File n.2", "File n.3"}));
    choose(3); // File n.2
    tick();
    ASSERT_EQ(window->last_view(), DataSource::File);
    EXPECT_EQ(window->shown_valve(), 1);
    EXPECT_EQ(field(0)->text(), "35");
    EXPECT_EQ(base(field(0)), kDiffersColour);
    EXPECT_EQ(base(field(8)), kDiffersColour) << "TP 1 against 0";
    EXPECT_NE(base(field(7)), kDiffersColour) << "TV1 4 on both";
    EXPECT_NE(base(field(1)), kDiffersColour);
    EXPECT_FALSE(window->Drag_vormex()->isHidden());
    // The curve follows the valve on view: the file's lower limit of 35 puts the axis minimum at
    // 30.
    EXPECT_DOUBLE_EQ(window->MSChart1()->value_axis()->min(), 30.0);

    // Typed edits over the file write nothing.
    enter(field(0), QStringLiteral("40"));
    EXPECT_TRUE(queued_writes().empty());

    // Drops: to controller valve 1; a shared register takes the file's byte
    // beside the one the controller holds when the write is sent.
    EXPECT_TRUE(window->drop_from(field(0)));
    EXPECT_TRUE(window->drop_from(field(8)));
    EXPECT_TRUE(window->drop_from(valve_mode()));
    // The 40 is the number typed above over the file's 35, so a drop sends what the box shows. The
    // other two writes are single bytes of the file's valve 2: TP 1 from 0x0104 and valve mode 2
    // from 0x0102.
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, 1110, 40}, {6, 1117, 1, 1}, {6, 1109, 2, 0}}));
    EXPECT_FALSE(window->campo_modificato());

    // File n.3 has no controller valve to go to.
    empty_write_queue();
    // Position 4 is file valve 3, and the controller was set up with two valves.
    choose(4);
    tick();
    EXPECT_EQ(window->shown_valve(), 2);
    EXPECT_FALSE(window->drop_from(field(0)));
    QLineEdit stranger;
    stranger.setObjectName(QStringLiteral("Valvola_misc_0"));
    EXPECT_FALSE(window->drop_from(&stranger));
    EXPECT_TRUE(queued_writes().empty());
}

// The marker is put into valve 1 of the file and valve 2 of the controller, so the drop and the
// leaving of a box are each tried on a register without data.
TEST_F(ValvoleTest, NoDataTimeRegisterIsNeitherDroppedNorWritten)
{
    // -32000 in 1108 shows as no data in TV1 and TP, not as its bytes 0 and 131.
    file_RS485_Valvole_Miscelatrici[0].TV1_miscelatr = kNoData;
    RS485_Valvole_Miscelatrici[1].TV1_miscelatr = kNoData;
    link_up(2);
    import_file(3);
    open();
    tick();
    choose(2); // File n.1
    tick();
    ASSERT_EQ(window->last_view(), DataSource::File);
    ASSERT_EQ(field(7)->text(), kNotData);
    ASSERT_EQ(field(8)->text(), kNotData);
    EXPECT_FALSE(window->drop_from(field(7)));
    EXPECT_FALSE(window->drop_from(field(8)));
    EXPECT_TRUE(window->drop_from(field(0))) << "a field with data still drops";
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, 1101, 25}}));

    // Controller valve 2, armed by an edit elsewhere: leaving the byte boxes
    // writes nothing either.
    empty_write_queue();
    // Position 1 is controller valve 2, the one holding the marker. It has to be read and drawn
    // first, because a window still waiting for its valve writes nothing anyway.
    choose(1);
    read_and_tick();
    ASSERT_EQ(window->shown_valve(), 1);
    ASSERT_EQ(field(8)->text(), kNotData);
    window->set_campo_modificato(true);
    leave_field(field(7));
    leave_field(field(8));
    EXPECT_TRUE(queued_writes().empty());
}

// The last of 16 controller valves has no counterpart among the file's three. Its 99 must stay
// unmarked, since there is no imported valve 16 to compare it with.
TEST_F(ValvoleTest, ValveWithoutPartnerIsDrawnUnmarked)
{
    RS485_Valvole_Miscelatrici[15] = valve(0x0001, 99, 70, 10, 0x0004);
    link_up(16);
    import_file(3);
    open();
    // No tick is needed before this choice: the selector is already filled when the window opens.
    choose(15);
    read_and_tick();
    ASSERT_EQ(window->shown_valve(), 15);
    EXPECT_EQ(field(0)->text(), "99");
    EXPECT_NE(base(field(0)), kDiffersColour);
}

// Between the choice of a valve and its first drawing the boxes belong to no valve. Anything typed
// then must not be queued, or it would go to the new valve's registers without its values having
// been seen.
TEST_F(ValvoleTest, ChangeOfValveEmptiesAndWritesNothingUntilDrawn)
{
    open_on_controller_valve(0);
    choose(1);
    EXPECT_FALSE(window->campo_modificato());
    EXPECT_TRUE(window->awaiting_draw());
    EXPECT_TRUE(field(7)->text().isEmpty());
    EXPECT_TRUE(field(8)->text().isEmpty());
    EXPECT_EQ(valve_mode()->currentIndex(), -1);
    EXPECT_EQ(window->RIC_Customer()->text(), "Stelmar") << "the maker box keeps its name";
    EXPECT_EQ(window->MSChart1()->day_series()->count(), 12) << "the curve stays";
    type_text(field(7), QStringLiteral("9"));
    leave_field(field(7));
    leave_field(field(2));
    // A tick without a finished read must not end the waiting state, so the box left after it
    // still queues nothing.
    tick(); // the block has not come yet
    leave_field(field(8));
    EXPECT_TRUE(queued_writes().empty());
    EXPECT_FALSE(window->Wait_msg()->isHidden());

    read_and_tick();
    EXPECT_FALSE(window->awaiting_draw());
    // The 4 comes from the new block, 0x0004, and replaces the 9 typed while waiting. The same 9
    // typed again after the drawing is queued.
    EXPECT_EQ(field(7)->text(), "4");
    enter(field(7), QStringLiteral("9"));
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, 1117, 9, 0}}));
}

// The selector lists the valves that were read, whereas the frame and the curve need the file to
// declare them. With no link, file valve 1 is the first entry and is drawn by a plain tick.
TEST_F(ValvoleTest, FrameFollowsTheValveFlagsAndTheCurveTheFileFlag)
{
    import_file(2, -32000);
    open();
    EXPECT_TRUE(window->Frame_valvole()->isHidden());
    EXPECT_EQ(cell(), 0) << "the file does not declare valves";
    tick();
    EXPECT_EQ(items(window->Sel_valvole()), (QStringList{"File n.1", "File n.2"})) << "whatever the flag";
    ASSERT_EQ(window->last_view(), DataSource::File);
    EXPECT_EQ(field(0)->text(), "25");
    EXPECT_EQ(window->MSChart1()->day_series()->count(), 0) << "no curve for an undeclared file";

    // The flag is looked at again on the next tick, so the frame and the curve appear without
    // reopening the window.
    file_header_parm.VALV_MISCEL_SUPPORTED = -1;
    tick();
    EXPECT_FALSE(window->Frame_valvole()->isHidden());
    EXPECT_EQ(window->MSChart1()->day_series()->count(), 12);
}

// The check that dragging is on comes first; without it the refused press could simply mean that
// the view allows no drags at all.
TEST_F(ValvoleTest, TwinPumpListIsNeverDragged)
{
    link_up(2);
    import_file(3);
    open();
    choose(2);
    tick();
    ASSERT_EQ(window->azione_drag(), 1);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    EXPECT_FALSE(window->eventFilter(pump_mode(), &press));
}

// Opens the window twice, first without a text file and then with one that sets just two texts.
TEST_F(ValvoleTest, TextsFromTheFileAndTheDesignedOnesWithout)
{
    open();
    EXPECT_TRUE(missing_text_targets(window.get(), mixvalve_texts()).isEmpty());
    EXPECT_EQ(window->Frame_valvole()->title(), "Valvole miscelatrici") << "never the designer's \"Frame1\"";
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label_valvole_7"))->text(), "TV0 tempo lavoro (500msec):");
    EXPECT_EQ(window->windowTitle(), "Valvole miscelatrici");
    // The first window is released before the second is built; open() alone would construct the
    // new one while the old still exists.
    window.reset();

    write_file(text_file(QStringLiteral("MixValve")).path,
               "[FORM]\r\nFrame_valvole=Valvole\r\n[MIXVALVE]\r\nPER_pumps=TP pompe:\r\n");
    open();
    EXPECT_EQ(window->Frame_valvole()->title(), "Valvole");
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label_valvole_10"))->text(), "TP pompe:");
    // The file has no entry for this label, and the text differs from the one shown without any
    // file: a key absent from an existing file has its own default.
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label_valvole_7"))->text(),
              "TV0 tempo lavoro (500msec) regolazione:");
    EXPECT_EQ(window->save_button()->text(), "Salva le modifiche");
}

} // namespace
