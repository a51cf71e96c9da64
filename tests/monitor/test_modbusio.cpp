// The expansion-bus diagnostics window offscreen: request cells at load,
// ticks and unload, the frame grid, the frames it fills and hides, the
// not-found colour, the views a double click switches, the valve tick, and a
// picture of the window.

#include "tests/monitor/busfixture.h"
#include "tests/monitor/screenshot.h"

#include "monitor/busdiagnostics.h"
#include "monitor/modbusio.h"

#include "datawindow/lamp.h"
#include "datawindow/twips.h"
#include "link/tcplink.h"

#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QScrollArea>
#include <QStatusBar>
#include <QWheelEvent>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QApplication>
#include <QMouseEvent>

#include <memory>

namespace {

// A mouse event of the given type at pos, sent straight to the widget.
void send_mouse(QWidget* w, QEvent::Type type, QPoint pos = {5, 5})
{
    // sendEvent() runs the widget's handler before it returns, so the caller can check the effect
    // on the next line without processing events.
    QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Opens the diagnostics window on a prepared bus state. The window works with two request cells,
// one for the device table and one for the valves: 1 asks for a read, 2 means it was read, 0 that
// the window is closed. The unique_ptr lets a test close the window and open it again.
class ModbusIoWindow : public BusState {
protected:
    void SetUp() override
    {
        BusState::SetUp();
        connesso_TCP = true;
    }
    void TearDown() override
    {
        // The window is destroyed first, because its closing still writes the request cells; after
        // the base teardown that write would fall on state already cleaned up.
        window.reset();
        connesso_TCP = false;
        BusState::TearDown();
    }
    // Returns a reference into the shared table, so a test can both check a cell and set it in the
    // link's place.
    static qint16& cell(int column) { return richieste_query[kModbusIoRow][static_cast<std::size_t>(column)]; }
    void open()
    {
        window = std::make_unique<ModBus_IO>();
        window->resize(twips_to_px(10000), twips_to_px(8000));
    }
    // Both cells read, then one display tick.
    void read_and_tick()
    {
        // Both cells are set again on every call, because a tick that draws turns the table cell
        // back to 1.
        cell(kModbusIoTableColumn) = 2;
        cell(kModbusIoValveColumn) = 2;
        window->display_tick();
    }
    void six_devices()
    {
        // Seven entries: six with a device type, and index 3 without one and marked not found.
        // Frames are titled from 1, so index 3 is the frame with ID: 4.
        num_dispositivi_RS485 = 7;
        registri_dispositivo_RS485 = {8, 20};
        RS485_MB_IO[0].Tipo = static_cast<quint8>(DEV_IO_M1);
        // Bits 0, 2 and 9 are set, shown as 10-0000-0101.
        RS485_MB_IO[0].Input = 0x205;
        RS485_MB_IO[1].Tipo = static_cast<quint8>(DEV_Zenta_M4);
        RS485_MB_IO[2].Tipo = static_cast<quint8>(DEV_Lambda_M3);
        RS485_MB_IO[3].Stato = kStatoNotFound; // index 3 empty and not found
        RS485_MB_IO[4].Tipo = static_cast<quint8>(DEV_Delta_VFD007E);
        RS485_MB_IO[4].D3xreg[4] = 0x1B;
        // Held in hundredths: 5000 is shown as F 50.
        RS485_MB_IO[4].D3xreg[6] = 5000;
        RS485_MB_IO[5].Tipo = static_cast<quint8>(DEV_PM700_Powermeter);
        // Held in ten-thousandths: 9500 is shown as a power factor of 0.95.
        RS485_MB_IO[5].Reg_out = 9500;
        RS485_MB_IO[6].Tipo = static_cast<quint8>(DEV_25B_A2P5N114);
    }
    std::unique_ptr<ModBus_IO> window;
};

TEST_F(ModbusIoWindow, CellsAtLoadTicksAndUnload)
{
    open();
    EXPECT_EQ(cell(kModbusIoTableColumn), 1);
    // The display tick waits until both cells are 2. Without valves nobody would answer a valve
    // request, so that cell starts as already read.
    EXPECT_EQ(cell(kModbusIoValveColumn), 2) << "no valves: the display waits for the table only";
    window->valve_tick();
    EXPECT_EQ(cell(kModbusIoValveColumn), 2);
    window.reset();
    EXPECT_EQ(cell(kModbusIoTableColumn), 0);
    EXPECT_EQ(cell(kModbusIoValveColumn), 0);

    scheda_connessa.VALV_MISCEL_SUPPORTED = true;
    open();
    EXPECT_EQ(cell(kModbusIoValveColumn), 1);
    window->valve_tick();
    EXPECT_EQ(cell(kModbusIoValveColumn), 1) << "a pending read is left";
    // An answered valve read is asked for again at the next valve tick, while a pending 1 is left
    // alone.
    cell(kModbusIoValveColumn) = 2;
    window->valve_tick();
    EXPECT_EQ(cell(kModbusIoValveColumn), 1);
    // When the link goes down the valve cell returns to 2, the same value as on a board without
    // valves.
    connesso_TCP = false;
    window->valve_tick();
    EXPECT_EQ(cell(kModbusIoValveColumn), 2);
}

TEST_F(ModbusIoWindow, TickWaitsForBothCellsAndAsksAgain)
{
    six_devices();
    open();
    // The table is read but the valves are pending, so the tick must neither draw nor use up the
    // table cell, which stays at 2.
    cell(kModbusIoTableColumn) = 2;
    cell(kModbusIoValveColumn) = 1;
    window->display_tick();
    EXPECT_TRUE(window->frame(0)->isHidden());
    EXPECT_EQ(cell(kModbusIoTableColumn), 2);
    read_and_tick();
    EXPECT_EQ(cell(kModbusIoTableColumn), 1);
    EXPECT_FALSE(window->frame(0)->isHidden());

    // Losing the link clears the display: the frames are hidden and their boxes emptied, so no old
    // values stay on screen.
    connesso_TCP = false;
    window->display_tick();
    for (int k = 0; k < kBusFrames; ++k)
        EXPECT_TRUE(window->frame(k)->isHidden()) << k;
    EXPECT_EQ(window->box_text(0, "MB_TYPE"), "");
}

TEST_F(ModbusIoWindow, FramesShowTheTable)
{
    six_devices();
    open();
    read_and_tick();
    const QStringList expected{"ID: 1", "ID: 2", "ID: 3", "ID: 4 NOT FOUND", "ID: 5", "ID: 6", "ID: 7"};
    for (int k = 0; k < expected.size(); ++k) {
        EXPECT_FALSE(window->frame(k)->isHidden()) << k;
        EXPECT_EQ(window->frame(k)->title(), expected[k]);
    }
    for (int k = static_cast<int>(expected.size()); k < kBusFrames; ++k)
        EXPECT_TRUE(window->frame(k)->isHidden()) << k;
    EXPECT_EQ(window->frame_colour(3), QColor(255, 128, 128));
    EXPECT_NE(window->frame_colour(0), QColor(255, 128, 128));
    EXPECT_EQ(window->box_text(4, "MB_TYPE"), "Inverter Delta VFD007E");
    EXPECT_EQ(window->box_text(4, "MB_FUNZ"), "Aria Primaria");
    EXPECT_EQ(window->box_text(4, "DELTA_output_Freq"), "F 50");
    // Both lamps come from the value 0x1B that six_devices() puts in D3xreg[4].
    EXPECT_EQ(window->lamp(4, "Delta_RUN_LED")->colour(), kLampRed);
    EXPECT_EQ(window->lamp(4, "Delta_STOP_LED")->colour(), kLampGrey);
    EXPECT_TRUE(window->box_text(0, "MB_Input").startsWith("Input=0x205 bin:10-0000-0101\r\n"));
    EXPECT_TRUE(window->box_text(5, "PM700_data").endsWith("Power factor=0.95\r\n"));
    // The register text of the debug view is kept up to date even while that view is hidden, as
    // the check on debug_frame(0) below shows.
    EXPECT_TRUE(window->box_text(0, "MB_Regs").contains("Input=0x205 bin:10-0000-0101\r\n"));
    EXPECT_FALSE(window->sub_frame(4, SubFrame::Delta)->isHidden());
    EXPECT_FALSE(window->sub_frame(0, SubFrame::Io)->isHidden());
    EXPECT_TRUE(window->debug_frame(0)->isHidden());
    EXPECT_TRUE(window->sub_frame(6, SubFrame::PowerFlex40)->isHidden()) << "no family fills the 25B drives";

    window->resize(twips_to_px(4 * kFrameWidth + 200), twips_to_px(2 * kFrameHeight));
    keep_screenshot(window.get(), QStringLiteral("monitor4-modbusio.png"));
}

// With no device frame to show, the window says why instead of staying blank:
// no link, no data yet, or a bus without devices; a device hides the words.
TEST_F(ModbusIoWindow, NothingToShowIsSaid)
{
    // Returns the first label with text that sits directly in the window; labels inside the device
    // frames have another parent and are passed over. isVisibleTo() is used because the window
    // itself is not shown in this test, and isVisible() would be false for its labels.
    const auto said = [this] {
        for (const QLabel* label : window->findChildren<QLabel*>())
            if (!label->isHidden() && label->isVisibleTo(window.get()) && !label->text().isEmpty() &&
                label->parentWidget() == window.get())
                return label->text();
        return QString();
    };
    connesso_TCP = false;
    open();
    EXPECT_TRUE(said().contains("Connection closed")) << said().toStdString();
    window.reset();

    connesso_TCP = true;
    open();
    EXPECT_TRUE(said().contains("Waiting")) << said().toStdString();
    // The table has been read but lists no device, which needs other words than a table still
    // awaited.
    num_dispositivi_RS485 = 0;
    read_and_tick();
    EXPECT_TRUE(said().contains("No expansion device")) << said().toStdString();

    six_devices();
    read_and_tick();
    EXPECT_EQ(said(), QString()) << "the frames show";
}

TEST_F(ModbusIoWindow, MaximisedFramesAreNeverCutAtTheWidth)
{
    // Fifteen devices fill all the frames, so the check covers each column and row of the grid.
    num_dispositivi_RS485 = 15;
    for (int i = 0; i < 15; ++i)
        RS485_MB_IO[static_cast<std::size_t>(i)].Tipo = static_cast<quint8>(DEV_IO_M1);
    open();
    QMdiArea area;
    QMdiSubWindow* frame = area.addSubWindow(window.get());
    area.show();
    for (const int screen : {1024, 1280, 1600, 1920}) {
        SCOPED_TRACE(screen);
        area.resize(screen, 900);
        frame->showMaximized();
        QApplication::processEvents();
        read_and_tick();
        // Makes sure the window really was maximised, since otherwise the widths below would be
        // measured at some other size.
        ASSERT_EQ(frame->width(), area.viewport()->width());
        for (int k = 0; k < kBusFrames; ++k) {
            ASSERT_FALSE(window->frame(k)->isHidden()) << k;
            // QRect::right() is left + width - 1, so the last pixel column inside the window is
            // width() - 1.
            EXPECT_LE(window->frame(k)->geometry().right(), window->width() - 1) << "ID: " << k + 1;
        }
    }
    window.release(); // the area's frame owns it now
}

TEST_F(ModbusIoWindow, MaximisedAt1280x800TheWheelReachesTheLastDevice)
{
    num_dispositivi_RS485 = 13;
    for (int i = 0; i < 13; ++i)
        RS485_MB_IO[static_cast<std::size_t>(i)].Tipo = static_cast<quint8>(DEV_IO_M1);
    open();
    // The program's frame on a 1280x800 screen: menu bar, window area, status bar.
    QMainWindow main;
    main.menuBar()->addMenu(QStringLiteral("Diagnostica"));
    main.statusBar()->showMessage(QStringLiteral("Modbus connection"));
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    main.resize(1280, 800);
    // Ownership passes to the frame here, and window is null from now on.
    QMdiSubWindow* frame = area->addSubWindow(window.release());
    main.show();
    frame->showMaximized();
    QApplication::processEvents();
    // read_and_tick() goes through window, which is null now, so this test takes the pointer from
    // the frame, sets both cells by hand and calls the tick itself.
    auto* diagnostics = static_cast<ModBus_IO*>(frame->widget());
    cell(kModbusIoTableColumn) = 2;
    cell(kModbusIoValveColumn) = 2;
    diagnostics->display_tick();
    QApplication::processEvents();
    QGroupBox* last = diagnostics->frame(12);
    ASSERT_FALSE(last->isHidden());
    ASSERT_EQ(last->title(), "ID: 13");

    auto* sheet = diagnostics->findChild<QScrollArea*>();
    ASSERT_NE(sheet, nullptr) << "the frames do not scroll";
    QWidget* view = sheet->viewport();
    // Maps the last frame into the coordinates of the viewport. It is worked out afresh at each
    // call, because scrolling moves the frame; the whole rectangle has to be inside, not just a
    // part.
    const auto in_view = [&] {
        const QRect shown(last->mapTo(view, QPoint(0, 0)), last->size());
        return view->rect().contains(shown);
    };
    EXPECT_FALSE(in_view()) << "the third row does not fit 800 pixels";
    // The user turns the wheel over the window until the bar stops.
    QScrollBar* bar = sheet->verticalScrollBar();
    // An angle of -120 is one notch of the wheel downwards. The limit of 50 turns ends the loop
    // even if the bar does not react.
    for (int turn = 0; turn < 50 && bar->value() < bar->maximum(); ++turn) {
        const QPointF at(view->width() / 2.0, view->height() / 2.0);
        QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
    }
    EXPECT_TRUE(in_view()) << "ID: 13 is out of reach";
    EXPECT_LE(last->mapTo(diagnostics, QPoint(last->width(), 0)).x(), diagnostics->width()) << "cut at the width";
}

TEST_F(ModbusIoWindow, MultiLineBoxKeepsWhereTheUserScrolled)
{
    num_dispositivi_RS485 = 1;
    RS485_MB_IO[0].Tipo = static_cast<quint8>(DEV_IO_M1);
    // All ten inputs are on, one line each, which is more than the box can show at once.
    RS485_MB_IO[0].Input = 0x3FF;
    open();
    // The window has to be shown and laid out, or the box would have no real height and its scroll
    // bar no range.
    window->show();
    read_and_tick();
    QApplication::processEvents();
    auto* input = window->findChild<QPlainTextEdit*>("MB_Input_0");
    ASSERT_NE(input, nullptr);
    QScrollBar* bar = input->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the box holds more lines than it shows";
    // The user scrolls down to inputs 6 to 10.
    bar->setValue(bar->maximum());
    const int scrolled = bar->value();
    const QString shown = input->toPlainText();
    read_and_tick();
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), scrolled) << "same text: the box is left alone";
    EXPECT_EQ(input->toPlainText(), shown);
    // New values: the text follows, the place stays.
    RS485_MB_IO[0].Input = 0x1FF;
    // 0x1FF differs from 0x3FF in bit 9 only, so input 10 goes off. The text has to be replaced
    // this time, and the bar must still stand where the user left it.
    read_and_tick();
    QApplication::processEvents();
    EXPECT_TRUE(input->toPlainText().contains("Input(10)=Off"));
    EXPECT_EQ(bar->value(), scrolled);
}

TEST_F(ModbusIoWindow, GridOfFourColumnsAtTenThousandTwips)
{
    open();
    window->show();
    window->resize(twips_to_px(24000), twips_to_px(8000));
    QApplication::processEvents();
    EXPECT_EQ(window->columns(), 6) << "a seventh column would be cut";
    window->resize(twips_to_px(10000), twips_to_px(8000));
    QApplication::processEvents();
    EXPECT_EQ(window->columns(), 4);
    // With four columns, index 3 closes the first row and index 4 opens the second at the left
    // edge.
    const TwipsRect f4 = twips_geometry(window->frame(4));
    const TwipsRect f3 = twips_geometry(window->frame(3));
    EXPECT_EQ(f4.left, 0);
    EXPECT_GT(f4.top, 0);
    EXPECT_EQ(f3.top, 0);
    EXPECT_GT(f3.left, twips_geometry(window->frame(2)).left);
    // 12 / 4 and 14 / 4 both give 3, so the two frames share the fourth row.
    EXPECT_EQ(twips_geometry(window->frame(14)).top, twips_geometry(window->frame(12)).top);
}

TEST_F(ModbusIoWindow, DoubleClickSwitchesViews)
{
    six_devices();
    open();
    read_and_tick();
    // A double click swaps the view made for the device type with the debug view. The choice
    // belongs to the frame and must outlive the redraws of later ticks.
    window->double_click(4);
    EXPECT_FALSE(window->debug_frame(4)->isHidden());
    EXPECT_TRUE(window->sub_frame(4, SubFrame::Delta)->isHidden());
    read_and_tick();
    EXPECT_TRUE(window->sub_frame(4, SubFrame::Delta)->isHidden()) << "the debug view stays";
    window->double_click(4);
    EXPECT_TRUE(window->debug_frame(4)->isHidden());
    EXPECT_FALSE(window->sub_frame(4, SubFrame::Delta)->isHidden());

    // The 25B drives: debug view first, then the PowerFlex 40 sub-frame.
    window->double_click(6);
    EXPECT_FALSE(window->debug_frame(6)->isHidden());
    window->double_click(6);
    EXPECT_FALSE(window->sub_frame(6, SubFrame::PowerFlex40)->isHidden());
    EXPECT_TRUE(window->debug_frame(6)->isHidden());
    read_and_tick();
    EXPECT_FALSE(window->sub_frame(6, SubFrame::PowerFlex40)->isHidden()) << "the redraw keeps the chosen view";

    // A device without a family stays in its debug view.
    window->double_click(3);
    // Index 3 has no device type and so no other view to go to: the second double click leaves the
    // debug view in place.
    window->double_click(3);
    EXPECT_FALSE(window->debug_frame(3)->isHidden());

    // Real double click on the frame.
    send_mouse(window->frame(4), QEvent::MouseButtonDblClick);
    EXPECT_FALSE(window->debug_frame(4)->isHidden());
}

TEST_F(ModbusIoWindow, FrameTakenOverByAnotherTypeDropsTheOldView)
{
    six_devices();
    open();
    read_and_tick();
    ASSERT_FALSE(window->sub_frame(4, SubFrame::Delta)->isHidden());
    // Another type now answers at the same place in the table, so the frame must drop the Delta
    // view and show the one that fits.
    RS485_MB_IO[4].Tipo = static_cast<quint8>(DEV_IO_M3);
    read_and_tick();
    EXPECT_TRUE(window->sub_frame(4, SubFrame::Delta)->isHidden());
    EXPECT_FALSE(window->sub_frame(4, SubFrame::Io)->isHidden());
    RS485_MB_IO[4].Tipo = static_cast<quint8>(DEV_Free_3); // a type without a family
    read_and_tick();
    EXPECT_TRUE(window->sub_frame(4, SubFrame::Io)->isHidden());
    // A type without a view of its own does not bring up the debug view by itself; that takes a
    // double click.
    EXPECT_TRUE(window->debug_frame(4)->isHidden());
}

TEST_F(ModbusIoWindow, ClickInTheDebugBoxTurnsTheDiagnosticsOn)
{
    six_devices();
    // This number counts from 1 like the frame titles, so 5 is the device at index 4. Only its box
    // changes to the communication text; index 3 keeps the usual one.
    RS485_MB_IO_LOW_ERR.MB_debug_ID = 5;
    open();
    window->show();
    EXPECT_FALSE(window->debug_comunicazione());
    auto* regs = window->findChild<QPlainTextEdit*>("MB_Regs_2");
    ASSERT_NE(regs, nullptr);
    // A QPlainTextEdit is a scroll area and gets its mouse events through the viewport, so the
    // press is sent there. The click is in the box of index 2, yet the switch holds for the whole
    // window.
    send_mouse(regs->viewport(), QEvent::MouseButtonPress);
    EXPECT_TRUE(window->debug_comunicazione());
    read_and_tick();
    EXPECT_TRUE(window->box_text(4, "MB_Regs").startsWith("Debug communication:\r\n"));
    EXPECT_TRUE(window->box_text(3, "MB_Regs").startsWith("Sw ver:"));
    // A second click turns the diagnostics off again.
    window->regs_click();
    read_and_tick();
    EXPECT_TRUE(window->box_text(4, "MB_Regs").startsWith("Sw ver:"));
}

TEST_F(ModbusIoWindow, SixteenthDeviceGetsNoFrame)
{
    // All table entries get a valid type, so a missing sixteenth frame can only come from the
    // limit on frames.
    for (auto& d : RS485_MB_IO)
        d.Tipo = static_cast<quint8>(DEV_IO_M1);
    num_dispositivi_RS485 = 16;
    open();
    read_and_tick();
    EXPECT_EQ(window->frame(14)->title(), "ID: 15");
    // The anchored pattern matches the device frames by object name and leaves out group boxes
    // named otherwise.
    EXPECT_TRUE(window->findChildren<QGroupBox*>(QRegularExpression("^MB_IO_\\d+$")).size() == kBusFrames);
    num_dispositivi_RS485 = 0;
    read_and_tick();
    for (int k = 0; k < kBusFrames; ++k)
        EXPECT_TRUE(window->frame(k)->isHidden()) << k;
    // Even with no device the table is asked for again, so one added later can appear.
    EXPECT_EQ(cell(kModbusIoTableColumn), 1);
}

} // namespace
