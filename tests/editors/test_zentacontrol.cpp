// The climate-control window offscreen: its selector and frame by the
// climate flags, the controller and file views with their curve, typed and
// list edits, drops, the save coil, "Wait..." and its texts.

#include "tests/editors/climatefixture.h"

#include "datawindow/heatingcurve.h"
#include "datawindow/optionlist.h"
#include "editors/climatetexts.h"
#include "editors/zentacontrol.h"

#include <QBarCategoryAxis>
#include <QGroupBox>
#include <QLineSeries>
#include <QPushButton>
#include <QValueAxis>

#include <memory>

namespace {

class ZentaTest : public ClimateFixture {
protected:
    // The mode is the sixth value of the record, so text box 5 shows the seventh, 21. The file
    // differs in the second and third values (16 against 15, 10 against 13) and in the mode (1
    // against 0), and has wider temperature limits for the curve.
    void SetUp() override
    {
        ClimateFixture::SetUp();
        RS485_Zentacontrol = {20, 15, 13, 2, -3, 0, 21};
        config_temperature.F40_TH_Caldaia_min = 25;
        config_temperature.F41_TH_Caldaia_max = 60;
        file_RS485_Zentacontrol = {20, 16, 10, 2, -3, 1, 21};
        file_config_temperature.F40_TH_Caldaia_min = 30;
        file_config_temperature.F41_TH_Caldaia_max = 70;
    }
    // The window must go while the state it was opened on is still set up, hence before the base
    // teardown.
    void TearDown() override
    {
        window.reset();
        ClimateFixture::TearDown();
    }
    void open() { window = std::make_unique<Zentacontrol>(); }
    // Passing false gives a live link to a controller without climate control, which is a
    // different case from having no link at all.
    static void link_up(bool zenta = true)
    {
        log_in_1_5_3();
        scheda_connessa.ZENTA_SUPPORTED = zenta;
        scheda_connessa.costruttore = 1;
        scheda_connessa.modello = 1;
    }
    // The values -1, 0 and -32000 stand for a file that declares climate control, one that denies
    // it and one that lacks the flag. The last two do not behave alike in the selector.
    static void import_file(qint16 zenta = -1)
    {
        file_header_parm.ZENTA_SUPPORTED = zenta;
        file_header_parm.CUST_ID = 2;
        file_header_parm.BOIL_ID = 1;
        file_parti_importate.parametri.fill(true); // every section read
        file_setup_caricato = true;
    }
    // The window uses two cells of one row: the climate block by default, and the general
    // parameters when their column is passed.
    static qint16& cell(int column = kZentaColumn) { return richieste_query[kZentaRow][column]; }
    void tick() { window->Timer1_Timer(); }
    // Marks the climate block as read, then lets the timer handler draw it. The general
    // parameters' cell is left alone.
    void read_and_tick()
    {
        cell() = 2;
        tick();
    }
    void choose(int p)
    {
        window->sel_ricetta()->setCurrentIndex(p);
        window->selector_clicked();
    }
    QLineEdit* field(int i) const { return window->field(i); }
    OptionList* mode() const { return window->LB_TI00_mode(); }
    QValueAxis* axis() const { return window->MSChart1()->value_axis(); }
    // Common start for the edit tests: the controller's values are drawn and the block is no
    // longer pending. A failed ASSERT here returns from the helper, and the calling test still
    // goes on.
    void open_on_controller()
    {
        link_up();
        open();
        read_and_tick();
        ASSERT_EQ(window->last_view(), DataSource::Controller);
    }

    std::unique_ptr<Zentacontrol> window;
};

// Opening asks for both blocks even with no link, so the cells read 1 while the selector, the
// boxes and the curve stay empty.
TEST_F(ZentaTest, NoLinkNoImportShowsNothing)
{
    open();
    EXPECT_EQ(cell(kZentaColumn), 1);
    EXPECT_EQ(cell(kZentaGeneralColumn), 1);
    tick();
    EXPECT_EQ(window->sel_ricetta()->count(), 0);
    EXPECT_TRUE(window->Frame_clima()->isHidden());
    EXPECT_FALSE(window->Label3()->isHidden());
    for (int i = 0; i < kZentaTextFields; ++i)
        EXPECT_TRUE(field(i)->text().isEmpty()) << i;
    EXPECT_EQ(mode()->currentIndex(), -1);
    EXPECT_EQ(window->last_view(), DataSource::None);
    EXPECT_EQ(window->MSChart1()->day_series()->count(), 0);
}

// One combination of link and import with the selector entries and the frame it must give. The
// file_zenta value matters only when import is true, since the flag is set by the import.
struct SelectorCase {
    const char* name;
    bool link;
    bool controller_zenta;
    bool import;
    qint16 file_zenta;
    const char* items; // "|"-separated
    bool frame;
};

class ZentaSelector : public ZentaTest, public ::testing::WithParamInterface<SelectorCase> {};

// Checks the selector and frame for each combination. Where a file entry exists it goes on to open
// the file view and prove that typing there neither queues a write nor leaves an edit pending.
TEST_P(ZentaSelector, ItemsFrameAndFileView)
{
    const SelectorCase& k = GetParam();
    if (k.link)
        link_up(k.controller_zenta);
    if (k.import)
        import_file(k.file_zenta);
    open();
    tick();
    const QString listed = QLatin1String(k.items);
    // Splitting an empty string in Qt yields a list with one empty entry, so the row that expects
    // no entries needs its own branch.
    EXPECT_EQ(items(window->sel_ricetta()), listed.isEmpty() ? QStringList() : listed.split(QLatin1Char('|')));
    EXPECT_EQ(window->Frame_clima()->isHidden(), !k.frame);
    // The file entry's position depends on whether the controller has one too: 1 when both are
    // listed, 0 when the file stands alone. Rows without it end here.
    const int file_item = items(window->sel_ricetta()).indexOf(kItemFile);
    if (file_item < 0)
        return;
    choose(file_item);
    tick();
    EXPECT_TRUE(window->dati_da_file());
    EXPECT_EQ(window->last_view(), DataSource::File);
    EXPECT_EQ(field(1)->text(), "16°C");
    EXPECT_FALSE(window->Drag_vormex()->isHidden());
    enter(field(0), QStringLiteral("30"));
    EXPECT_TRUE(queued_writes().empty()) << "typed over the file";
    EXPECT_FALSE(window->campo_modificato());
}

// The last two rows show that the selector and frame follow different rules. A flag of 0 removes
// the file's entry, while -32000 keeps the entry and still leaves the frame hidden.
INSTANTIATE_TEST_SUITE_P(
    Flags, ZentaSelector,
    ::testing::Values(SelectorCase{"ControllerOnly", true, true, false, 0, "Parametri Vormex", true},
                      SelectorCase{"Both", true, true, true, -1, "Parametri Vormex|Parametri da file", true},
                      SelectorCase{"FileOnlyOnLink", true, false, true, -1, "Parametri da file", true},
                      SelectorCase{"FileWithoutLink", false, false, true, -1, "Parametri da file", true},
                      SelectorCase{"NeitherDeclares", true, false, true, 0, "", false},
                      SelectorCase{"FileFlagMissing", false, false, true, -32000, "Parametri da file", false}),
    [](const ::testing::TestParamInfo<SelectorCase>& p) { return std::string(p.param.name); });

// The first tick finds the block asked for but not read, and must draw nothing. Once it is marked
// as read, the next tick fills the boxes, sets the cell to 0 and hides the wait message. The axis
// again runs 5 beyond the limits: 25 and 60 give 20 and 65.
TEST_F(ZentaTest, ControllerViewFillsOnTheTickAfterTheBlockAndDrawsTheCurve)
{
    link_up();
    open();
    tick();
    EXPECT_EQ(window->last_view(), DataSource::None) << "block not read yet";
    EXPECT_TRUE(field(0)->text().isEmpty());
    read_and_tick();
    EXPECT_EQ(field(0)->text(), "20°C");
    EXPECT_EQ(field(2)->text(), "13");
    EXPECT_EQ(field(4)->text(), "-3°C");
    EXPECT_EQ(field(5)->text(), "21°C");
    EXPECT_EQ(mode()->currentText(), "Off");
    EXPECT_TRUE(window->Drag_vormex()->isHidden());
    EXPECT_FALSE(window->Ico_tipodati(1)->isHidden());
    EXPECT_EQ(cell(), 0);
    EXPECT_TRUE(window->Wait_msg()->isHidden());
    EXPECT_DOUBLE_EQ(axis()->min(), 20.0);
    EXPECT_DOUBLE_EQ(axis()->max(), 65.0);
    EXPECT_EQ(window->MSChart1()->day_series()->count(), 12);
    EXPECT_DOUBLE_EQ(window->MSChart1()->day_series()->at(1).y(), 27.2);
    EXPECT_EQ(window->MSChart1()->category_axis()->count(), 12);
}

// Boxes 1 and 2 and the mode differ from the controller's and are marked; box 0 holds 20 on both
// sides and is not. The axis, 25 to 75, comes from the file's own limits of 30 and 70.
TEST_F(ZentaTest, FileViewMarksDifferencesAndDrawsByTheFileFlag)
{
    link_up();
    import_file(-1);
    open();
    read_and_tick();
    choose(1);
    tick();
    ASSERT_EQ(window->last_view(), DataSource::File);
    EXPECT_EQ(base(field(1)), kDiffersColour);
    EXPECT_EQ(base(field(2)), kDiffersColour);
    EXPECT_NE(base(field(0)), kDiffersColour);
    EXPECT_EQ(base(mode()), kDiffersColour);
    EXPECT_DOUBLE_EQ(axis()->min(), 25.0) << "limits of the imported temperature block";
    EXPECT_DOUBLE_EQ(axis()->max(), 75.0);

    // A file that does not declare climate control leaves the curve as it was.
    file_header_parm.ZENTA_SUPPORTED = -32000;
    // The controller view is drawn in between so that the axis starts at 20. If the undeclared
    // file were to redraw the curve, the minimum would turn to 25 and show it.
    choose(0);
    read_and_tick();
    EXPECT_DOUBLE_EQ(axis()->min(), 20.0);
    choose(1);
    tick();
    ASSERT_EQ(window->last_view(), DataSource::File);
    EXPECT_EQ(field(2)->text(), "10");
    EXPECT_DOUBLE_EQ(axis()->min(), 20.0);
}

// A text typed into a box and the number expected in the queue; no number means that nothing may
// be queued.
struct TypedCase {
    const char* typed;
    std::optional<int> written;
};

class ZentaTyped : public ZentaTest, public ::testing::WithParamInterface<TypedCase> {};

// Box 3 lies three above the first climate register, 1300, so each accepted text must end up in
// 1303.
TEST_P(ZentaTyped, WritesTheLeadingNumber)
{
    open_on_controller();
    enter(field(3), QString::fromUtf8(GetParam().typed));
    const std::vector<QueuedWrite> expected =
        GetParam().written ? std::vector<QueuedWrite>{{6, 1303, *GetParam().written}} : std::vector<QueuedWrite>{};
    EXPECT_EQ(queued_writes(), expected);
}

// The register takes signed 16-bit numbers, -32768 to 32767, so 40000 and -32769 lie just outside
// what can be sent and are dropped, not cut to fit. A lone minus is written as 0.
INSTANTIATE_TEST_SUITE_P(Texts, ZentaTyped,
                         ::testing::Values(TypedCase{"-5", -5}, TypedCase{"-", 0}, TypedCase{"25", 25},
                                           TypedCase{"\b", std::nullopt}, TypedCase{"40000", std::nullopt},
                                           TypedCase{"-32769", std::nullopt}));

// Keys that cannot form a whole number are refused before they alter the text or arm the edit, so
// leaving the box afterwards queues nothing.
TEST_F(ZentaTest, KeysAndTheArmedFlag)
{
    open_on_controller();
    press_key(field(0), Qt::Key_Period, QStringLiteral("."));
    press_key(field(0), Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(field(0)->text(), "20°C");
    EXPECT_FALSE(window->campo_modificato());
    leave_field(field(0));
    EXPECT_TRUE(queued_writes().empty()) << "left without an edit";

    enter(field(0), QStringLiteral("30"));
    EXPECT_EQ(cell(), 1);
    EXPECT_FALSE(window->Wait_msg()->isHidden());
    // Leaving the edited field ends the edit: a field left after it, before
    // the next controller view, writes nothing.
    leave_field(field(3));
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, 1300, 30}}));
    // The next controller view is drawn with no edit pending.
    read_and_tick();
    EXPECT_FALSE(window->campo_modificato());
}

// The list sends the position of its entry as the register's value.
TEST_F(ZentaTest, ModeListWritesItsIndexAndNothingWithoutSelection)
{
    open_on_controller();
    choose_entry(mode(), 1);
    leave_field(mode());
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, kZentaModeRegister, 1}}));
    empty_write_queue();
    window->cancella_campi();
    // Armed after the fields are cleared, so that the lack of a selection is the one reason left
    // for writing nothing.
    window->set_campo_modificato(true);
    leave_field(mode());
    EXPECT_TRUE(queued_writes().empty());
}

// An import that arrives while the window is open adds a selector entry, and that rebuild puts the
// mode list on its second entry and asks for the block again. The controller's mode is 0, so
// "Pompa" is not a value read from it; the next block drawn restores "Off".
TEST_F(ZentaTest, RebuildSelectsTheSecondModeUntilTheNextBlock)
{
    RS485_Zentacontrol.TI00_mode = 0;
    open_on_controller();
    EXPECT_EQ(mode()->currentIndex(), 0);
    import_file(-1);
    tick();
    EXPECT_EQ(items(window->sel_ricetta()).size(), 2);
    EXPECT_EQ(mode()->currentText(), "Pompa");
    EXPECT_EQ(cell(), 1);
    tick();
    EXPECT_EQ(mode()->currentText(), "Pompa") << "no block yet";
    read_and_tick();
    EXPECT_EQ(mode()->currentText(), "Off");
}

// Typed edits are ignored in the file view, but the save button is not tied to the view: it queues
// the coil with value 1 all the same.
TEST_F(ZentaTest, SaveQueuesCoilNineEvenOverTheFile)
{
    link_up();
    import_file(-1);
    open();
    choose(1);
    tick();
    ASSERT_TRUE(window->dati_da_file());
    window->save_button()->click();
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{5, kClimateSaveCoil, 1}}));
}

// The wait message follows the climate block and not what is on view. File values are drawn while
// it is still up, and it goes when the cell reports a finished read, even with the file selected.
TEST_F(ZentaTest, WaitStaysWithoutLinkUntilAClimateBlockArrives)
{
    import_file(-1);
    open();
    EXPECT_FALSE(window->Wait_msg()->isHidden());
    tick();
    tick();
    EXPECT_EQ(window->last_view(), DataSource::File);
    EXPECT_FALSE(window->Wait_msg()->isHidden()) << "the file view does not hide it";
    cell() = 2;
    tick();
    EXPECT_TRUE(window->Wait_msg()->isHidden());
}

// A drop sends the number shown in the box, so "16°C" becomes 16 in register 1301, and the list
// sends its position, 1, to 1305. A box without data has nothing to send.
TEST_F(ZentaTest, DropsWriteTheSameRegisterAndRefuseNoDataAndStrangers)
{
    file_RS485_Zentacontrol.KK0_giorno = kNoData;
    link_up();
    import_file(-1);
    open();
    choose(1);
    tick();
    EXPECT_EQ(window->azione_drag(), 1);
    EXPECT_EQ(field(0)->text(), kNotData);
    EXPECT_FALSE(window->drop_from(field(0)));
    EXPECT_TRUE(window->drop_from(field(1)));
    EXPECT_TRUE(window->drop_from(mode()));
    QLineEdit stranger;
    // The outside box borrows the name of one whose drop was accepted just above, which shows that
    // the name alone does not decide where a drop comes from.
    stranger.setObjectName(QStringLiteral("Zentacontrol_1"));
    EXPECT_FALSE(window->drop_from(&stranger));
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, 1301, 16}, {6, 1305, 1}}));
}

// Unlike the climate cell, which returns to 0 once its block is drawn, this one must keep the 2
// set here through a drawing, an edit, a new choice and a tick.
TEST_F(ZentaTest, GeneralParametersAskedOnceAtOpening)
{
    link_up();
    open();
    EXPECT_EQ(cell(kZentaGeneralColumn), 1);
    cell(kZentaGeneralColumn) = 2;
    read_and_tick();
    enter(field(0), QStringLiteral("22"));
    choose(0);
    tick();
    EXPECT_EQ(cell(kZentaGeneralColumn), 2) << "never watched or cleared";
}

// Runs the window without a text file, then with one that holds a caption and a single label.
TEST_F(ZentaTest, TextsFromTheFileAndTheDesignedOnesWithout)
{
    open();
    EXPECT_TRUE(missing_text_targets(window.get(), zenta_texts()).isEmpty());
    EXPECT_EQ(window->Label3()->text(), "Zentacontrol NON presente / Function not avalable");
    EXPECT_EQ(window->windowTitle(), "ZentaControl");
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label_zenta_5"))->text(), "TI00 Modo Temp ambiente:");
    // Releases the first window so that the second is built with no other one alive.
    window.reset();

    write_file(text_file(QStringLiteral("Zentac")).path,
               "[FORM]\r\nform_caption=Clima\r\n[ZENTA]\r\nKP1_pendenza=Pendenza KP1:\r\n");
    open();
    EXPECT_EQ(window->windowTitle(), "Clima");
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label_zenta_2"))->text(), "Pendenza KP1:");
    // The file does not set this text, yet it is not the one seen without a file: the default for
    // an absent key and the designed text are two different strings.
    EXPECT_EQ(window->Label3()->text(), "Funzione NON presente / Function not avalable");
    EXPECT_EQ(window->Wait_msg()->text(), "Wait...");
}

} // namespace
