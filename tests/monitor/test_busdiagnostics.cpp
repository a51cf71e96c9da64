// The frames of the expansion-bus diagnostics as plain texts: which devices
// get a frame, captions, status, the raw record, the communication
// diagnostics (shown under the device they name), bounds and the grid.

#include "tests/monitor/busfixture.h"

#include "monitor/busdiagnostics.h"

#include "core/texttable.h"

namespace {

// The tests fill the shared bus records by hand, take a snapshot of them and compare the frames
// built from it as plain data, without opening a window. The text builders for status, raw record
// and communication are also called directly with hand-made records. Device numbers in captions
// count from 1 while the record table counts from 0. Counts that come from the controller are
// tried beyond both ends, since they decide how many records, registers and bytes are walked.
class BusDiagnostics : public BusState {
protected:
    // The snapshot is taken anew on each call, so a change to the shared records shows only in
    // frames fetched afterwards.
    std::vector<BusFrameContent> frames(bool debug = false) const { return bus_frames(current_bus_snapshot(debug)); }
    static QStringList captions(const std::vector<BusFrameContent>& shown)
    {
        QStringList out;
        for (const BusFrameContent& f : shown)
            out << f.caption;
        return out;
    }
    // A text that ends in a line break yields one empty last element, which the expected line
    // counts include.
    static QStringList lines(const QString& text) { return text.split(QStringLiteral("\r\n")); }
};

TEST_F(BusDiagnostics, TypedDevicesTakeFramesInOrder)
{
    num_dispositivi_RS485 = 3;
    RS485_MB_IO[0].Tipo = static_cast<quint8>(DEV_IO_M1);
    RS485_MB_IO[2].Tipo = static_cast<quint8>(DEV_Delta_VFD002L);
    EXPECT_EQ(captions(frames()), (QStringList{"ID: 1", "ID: 3"}));

    // With modo_E on, the untyped second record gets a frame too. With it off, device 3 kept its
    // own number although it was the second frame.
    program_settings.modo_E = true;
    const auto all = frames();
    EXPECT_EQ(captions(all), (QStringList{"ID: 1", "ID: 2", "ID: 3"}));
    EXPECT_EQ(all[1].type_name, "Not Present");
    EXPECT_EQ(all[2].type_name, "Inverter Delta VFD002L");
}

TEST_F(BusDiagnostics, DeviceNotFoundIsShownAndMarked)
{
    num_dispositivi_RS485 = 2;
    // No type is set on either record, so the state alone earns device 2 its frame.
    RS485_MB_IO[1].Stato = kStatoNotFound;
    const auto shown = frames();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "ID: 2 NOT FOUND");
    EXPECT_TRUE(shown[0].not_found);
    EXPECT_EQ(shown[0].view.family, BusFamily::None);
}

TEST_F(BusDiagnostics, StatusText)
{
    // The low three bits choose the word and the next two add the suffixes: 0x19 gives 1 for
    // "Running", bit 3 for "Oc" and bit 4 for "Fs". In 0x0105 the low bits give 5, "Absent", and
    // bit 8 adds no text.
    EXPECT_EQ(bus_status_text(0x0019, 3), "Running (3) Oc Fs");
    EXPECT_EQ(bus_status_text(0x0105, 0), "Absent (0)");
    EXPECT_EQ(bus_status_text(0x0007, 1), kStringNotFound + " (1)");
}

TEST_F(BusDiagnostics, RawRecordLines)
{
    T_RS485_MB_IO d = device(DEV_IO_M3, {{0, 7}, {2, -10}});
    // The high byte and the low byte are printed as separate decimal numbers, 2 and 255.
    d.Sw_ver = 0x02FF;
    d.Dip_switch = 0x23;
    d.Reg_out = -1;
    d.Input = 0x205;
    d.Output = 0x13;
    EXPECT_EQ(lines(bus_raw_record_text(d, 3)),
              (QStringList{"Sw ver:2.255", "Dip Sw:35 (0x23)", "Reg_out:-1 (0xFFFF)", "Input=0x205 bin:10-0000-0101",
                           "Output=0x13 bin:1-0011", "D3xreg(0)=7(0x7)", "D3xreg(1)=0(0x0)", "D3xreg(2)=-10(0xFFF6)",
                           ""}));
    // The controller's count is bounded by the record's 41 registers.
    EXPECT_EQ(lines(bus_raw_record_text(d, 99)).size(), 5 + 41 + 1);
    // A negative count gives no register lines: five fixed lines and the empty last element
    // remain.
    EXPECT_EQ(lines(bus_raw_record_text(d, -3)).size(), 5 + 1);
}

TEST_F(BusDiagnostics, CommunicationDiagnosticsText)
{
    T_RS485_MB_IO_LOW_ERR e;
    e.MB_error = 5;
    e.MB_operation_fail = 12;
    e.MB_status_fail = 0x000B;
    e.MB_RX_buffer[0] = 0x01;
    e.MB_RX_buffer[1] = 0x83;
    e.MB_RX_buffer[2] = 0x0A;
    EXPECT_EQ(bus_communication_text(e, 0x0008, 4), "Debug communication:\r\nError:5 5 \r\nOperation_fail:12\r\n"
                                                    "Status fail:Fault Oc\r\nRX buffer:\r\n(0x1)(0x83)(0xA)(0x0)");
    // A conversion error code is explained from the text table; -9701 selects its row 1.
    e.MB_error = -9701;
    EXPECT_EQ(lines(bus_communication_text(e, 0, 0))[1],
              "Error:-9701 " + get_enum_string(1, STR_input_conversion));
    // Three set bytes followed by 38 zeros account for 41 printed bytes, although 500 were asked
    // for.
    EXPECT_TRUE(bus_communication_text(e, 0, 500).endsWith(QString("(0x0)").repeated(38)));
}

TEST_F(BusDiagnostics, DiagnosticsShowUnderTheDeviceTheyName)
{
    num_dispositivi_RS485 = 3;
    registri_dispositivo_RS485 = {2, 20};
    RS485_MB_IO[0].Tipo = static_cast<quint8>(DEV_IO_M1);
    RS485_MB_IO[2].Tipo = static_cast<quint8>(DEV_IO_M3); // device 2 (index 1) is skipped
    // The match goes by device number, not frame position: device 3 is shown in the second frame.
    RS485_MB_IO_LOW_ERR.MB_debug_ID = 3;
    auto shown = frames(true);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].caption, "ID: 3");
    EXPECT_TRUE(shown[1].regs.startsWith("Debug communication:\r\n"));
    EXPECT_EQ(lines(shown[1].regs).last(), QString("(0x0)").repeated(20));
    EXPECT_TRUE(shown[0].regs.startsWith("Sw ver:"));

    RS485_MB_IO_LOW_ERR.MB_debug_ID = 2; // the skipped device: no frame shows it
    shown = frames(true);
    EXPECT_TRUE(shown[0].regs.startsWith("Sw ver:"));
    EXPECT_TRUE(shown[1].regs.startsWith("Sw ver:"));

    RS485_MB_IO_LOW_ERR.MB_debug_ID = 3;
    EXPECT_TRUE(frames(false)[1].regs.startsWith("Sw ver:")) << "only while debug_comunicazione is on";
}

TEST_F(BusDiagnostics, FifteenFramesAndFortyOneDevices)
{
    for (auto& d : RS485_MB_IO)
        d.Tipo = static_cast<quint8>(DEV_IO_M1);
    num_dispositivi_RS485 = 16;
    const auto shown = frames();
    // Sixteen typed devices are counted but only fifteen frames are built, and the last caption
    // confirms that the first fifteen are kept.
    ASSERT_EQ(shown.size(), 15u);
    EXPECT_EQ(shown.back().caption, "ID: 15");

    program_settings.modo_E = true;
    num_dispositivi_RS485 = 300; // more than the table holds: only its 41 records count
    EXPECT_EQ(frames().size(), 15u);
    num_dispositivi_RS485 = -4;
    EXPECT_TRUE(frames().empty());
}

TEST(BusGrid, ColumnsFromTheWindowWidth)
{
    // The width is divided by the frame width and rounded down, but never below 4 columns: 17475 /
    // 3495 is exactly 5, 17474 falls to 4, and 15 / 2 gives 7. A frame width of 0 gives 4 as well,
    // so it must be caught before the division.
    const struct {
        int window, frame, columns;
    } cases[] = {{10000, 3495, 4}, {20000, 3495, 5}, {17475, 3495, 5}, {17474, 3495, 4}, {13, 2, 6},
                 {15, 2, 7},        {0, 3495, 4},     {5000, 0, 4},      {28800, 3475, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(bus_grid_columns(c.window, c.frame), c.columns) << c.window << "/" << c.frame;
}

} // namespace
