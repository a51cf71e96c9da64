// The settings file's port map: port numbers mapped to devices of their own
// are read at start-up into the serial layer, and the section is written back
// as the user wrote it.

#include "link/serialline.h"
#include "mainwin/settingsfile.h"

#include "tests/mainwin/mainwinfixture.h"

namespace {

// Takes each text down the start-up path: it is written as the settings file, loaded into lines,
// and read by carica_dati_programma, which fills serial_port_map. serial_device_path then answers
// from that map.
class SerialPortsSetting : public MainwinFixture {
protected:
    void TearDown() override
    {
        // The map is a global of the serial layer. Left filled, it would redirect port numbers in
        // whatever test runs next.
        serial_port_map.clear();
        MainwinFixture::TearDown();
    }
    void read(const QByteArray& text)
    {
        write_ini(text);
        // load gives 300 for a file it could read, however few lines that has. A failure here ends
        // this helper but not the test that called it.
        ASSERT_EQ(load(), 300);
        carica_dati_programma({});
    }
};

TEST_F(SerialPortsSetting, NumbersMapToTheirDevicesAndTheRestIsLeftOut)
{
    // Port 9 is not in the file below, so finding it afterwards would mean the two maps were
    // merged.
    serial_port_map = {{9, "/dev/old"}};
    // Ports 1 and 3 are taken, the blanks around the second trimmed. Port 0, a name that is no
    // number, an empty device and port 40000 are each refused and logged; the 7 belongs to another
    // section and is not looked at.
    read("[GLOBAL]\r\nMDI_MODE=0\r\n"
         "[Serial_ports]\r\n"
         "1=/dev/ttyUSB0\r\n"
         " 3 = /dev/ttyACM0 \r\n"
         "0=/dev/ttyS9\r\n"
         "x=/dev/ttyUSB1\r\n"
         "5=\r\n"
         "40000=/dev/ttyUSB2\r\n"
         "[Email]\r\n"
         "7=/dev/not-a-port\r\n");
    const std::map<int, QString> expected{{1, "/dev/ttyUSB0"}, {3, "/dev/ttyACM0"}};
    EXPECT_EQ(serial_port_map, expected) << "the file's map replaces the one in memory";
    EXPECT_EQ(serial_device_path("1"), "/dev/ttyUSB0");
    // A port missing from the map falls back to the standard device, whose number is one lower:
    // port 2 is /dev/ttyS1.
    EXPECT_EQ(serial_device_path("2"), "/dev/ttyS1");
    for (const char* line : {"0=/dev/ttyS9", "x=/dev/ttyUSB1", "5=", "40000=/dev/ttyUSB2"})
        EXPECT_TRUE(log_texts().contains(QStringLiteral("leggi_porte_seriali(): line left out: ") + line)) << line;
}

TEST_F(SerialPortsSetting, TheMapIsWrittenBackAsReadAndReadAgain)
{
    read("[Serial_ports]\r\n12=/dev/serial/by-id/usb-FTDI_RS485-if00\r\n2=/dev/ttyUSB0\r\n");
    // The map orders its keys 2, 12, but the file comes back as 12, 2: the writer works from the
    // lines it read, not from the map.
    const QByteArray written = testo_dati_programma({});
    EXPECT_TRUE(written.endsWith("[Serial_ports]\r\n12=/dev/serial/by-id/usb-FTDI_RS485-if00\r\n2=/dev/ttyUSB0\r\n"))
        << written.right(120).toStdString();

    // Emptied so that the ports found next can come from the written text alone.
    serial_port_map.clear();
    read(written);
    const std::map<int, QString> expected{{2, "/dev/ttyUSB0"}, {12, "/dev/serial/by-id/usb-FTDI_RS485-if00"}};
    EXPECT_EQ(serial_port_map, expected);

    read("[GLOBAL]\r\nMDI_MODE=0\r\n");
    EXPECT_TRUE(serial_port_map.empty()) << "a file without the section maps nothing";
}

// Every line of the section goes back in its place, whether the program took
// it or not; a ";" starts a comment, on its own line or after a device.
TEST_F(SerialPortsSetting, EveryLineTheUserWroteIsKeptInItsPlace)
{
    // COM6 is refused as a port number but its line is kept. For port 8 the device ends before the
    // ";" and loses its trailing blank; for port 9 nothing is left before the ";", so the port
    // stays unmapped.
    const QByteArray section = "[Serial_ports]\r\n"
                               "; the USB adapters\r\n"
                               "COM6=/dev/ttyUSB0\r\n"
                               "8=/dev/ttyACM0 ; modem\r\n"
                               "2=/dev/ttyUSB1\r\n"
                               "9=;unplugged for now\r\n";
    const std::map<int, QString> expected{{2, "/dev/ttyUSB1"}, {8, "/dev/ttyACM0"}};
    read("[GLOBAL]\r\nMDI_MODE=0\r\n" + section);
    // The second round reads what the first one wrote, so a line doubled, lost or moved by the
    // rewrite would show up there.
    for (int round = 1; round <= 2; ++round) {
        EXPECT_EQ(serial_port_map, expected) << "round " << round;
        EXPECT_EQ(serial_device_path("8"), "/dev/ttyACM0");
        EXPECT_EQ(serial_device_path("9"), "/dev/ttyS8") << "a device of nothing but a comment is none";
        const QByteArray written = testo_dati_programma({});
        EXPECT_TRUE(written.endsWith(section)) << written.right(160).toStdString();
        serial_port_map.clear();
        read(written);
    }
    EXPECT_TRUE(log_texts().contains(QStringLiteral("leggi_porte_seriali(): line left out: COM6=/dev/ttyUSB0")));
    EXPECT_FALSE(log_texts().contains(QStringLiteral("leggi_porte_seriali(): line left out: ; the USB adapters")))
        << "a comment is no wrong line";
}

// A port the map holds beyond the file's lines is written after them.
TEST_F(SerialPortsSetting, APortAddedInMemoryFollowsTheLinesRead)
{
    read("[Serial_ports]\r\n; adapters\r\n5=/dev/ttyUSB0\r\n");
    // Port 3 is in no line of the file, so it goes last, although it is lower than 5.
    serial_port_map[3] = QStringLiteral("/dev/ttyACM1");
    EXPECT_TRUE(
        testo_dati_programma({}).endsWith("[Serial_ports]\r\n; adapters\r\n5=/dev/ttyUSB0\r\n3=/dev/ttyACM1\r\n"));
}

// Every section of the name is read, and the rewrite keeps the lines the file
// holds then (read again just before), added while the program ran or not,
// with those the program added.
TEST_F(SerialPortsSetting, EverySectionIsReadAndTheRewriteKeepsTheLinesOfTheFileThen)
{
    // mapped is the map right after the start-up read; kept lists the lines expected below the one
    // section header of the rewritten file, in order.
    struct Case {
        const char* what;
        QByteArray at_start;
        QByteArray at_end; // the file when the settings are written; empty: as at start
        std::map<int, QString> mapped;
        QStringList kept;
    };
    // When two lines name the same port the first one wins: port 1 stays /dev/ttyACM0, though
    // "1=/dev/ignored" is still written back. Section names match in any letter case.
    const Case cases[] = {
        {"a second section after an empty one",
         "[GLOBAL]\r\nMDI_MODE=0\r\n[Serial_ports]\r\n\r\n[Email]\r\nTo_Name=x\r\n[Serial_ports]\r\n; added by hand\r\n"
         "4=/dev/ttyUSB0\r\n",
         "",
         {{4, "/dev/ttyUSB0"}},
         {"; added by hand", "4=/dev/ttyUSB0"}},
        {"two sections, each with lines",
         "[serial_PORTS]\r\n1=/dev/ttyACM0\r\n[GLOBAL]\r\nMDI_MODE=0\r\n[Serial_ports]\r\n2=/dev/ttyUSB1 ; second\r\n"
         "1=/dev/ignored\r\n",
         "",
         {{1, "/dev/ttyACM0"}, {2, "/dev/ttyUSB1"}},
         {"1=/dev/ttyACM0", "2=/dev/ttyUSB1 ; second", "1=/dev/ignored"}},
        {"a line added while the program runs",
         "[GLOBAL]\r\nMDI_MODE=0\r\n[Serial_ports]\r\n; adapters\r\n1=/dev/ttyUSB0\r\n",
         "[GLOBAL]\r\nMDI_MODE=0\r\n[Serial_ports]\r\n; adapters\r\n1=/dev/ttyUSB0\r\n7=/dev/ttyUSB1 ; plugged in now\r\n"
         "junk line\r\n",
         {{1, "/dev/ttyUSB0"}},
         {"; adapters", "1=/dev/ttyUSB0", "7=/dev/ttyUSB1 ; plugged in now", "junk line"}},
        {"a section appended while the program runs",
         "[GLOBAL]\r\nMDI_MODE=0\r\n[Serial_ports]\r\n",
         "[GLOBAL]\r\nMDI_MODE=0\r\n[Serial_ports]\r\n\r\n[Serial_ports]\r\n9=/dev/ttyACM3\r\n",
         {},
         {"9=/dev/ttyACM3"}},
    };
    for (const Case& c : cases) {
        serial_port_map.clear();
        read(c.at_start);
        EXPECT_EQ(serial_port_map, c.mapped) << c.what;
        // The file changes behind the program's back and is not loaded again here, so lines such
        // as port 7 can only reach the result if the save itself reads the file.
        if (!c.at_end.isEmpty())
            write_ini(c.at_end);
        ASSERT_TRUE(salva_dati_programma({})) << c.what;
        const QString written = QString::fromUtf8(read_ini());
        const qsizetype section = written.indexOf(QLatin1String("[Serial_ports]\r\n"));
        ASSERT_GE(section, 0) << c.what;
        // Several sections, however they were spelled, are merged into a single one under the
        // program's own spelling.
        EXPECT_EQ(written.count(QLatin1String("[Serial_ports]")), 1) << c.what;
        // The section is the last of the file, so everything from its header to the end belongs to
        // it; mid(1) then drops the header and leaves the lines.
        const QStringList lines = written.mid(section).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).mid(1);
        EXPECT_EQ(lines, c.kept) << c.what << "\n" << written.mid(section).toStdString();
    }
}

TEST_F(SerialPortsSetting, APortAddedInMemoryJoinsTheLinesOfTheFileThen)
{
    read("[Serial_ports]\r\n; adapters\r\n5=/dev/ttyUSB0\r\n");
    serial_port_map[3] = QStringLiteral("/dev/ttyACM1");
    // The file gains port 6 while port 3 exists in memory only. Both have to survive: 6 in its
    // place among the file's lines, 3 after them.
    write_ini("[Serial_ports]\r\n; adapters\r\n5=/dev/ttyUSB0\r\n6=/dev/ttyUSB9\r\n");
    ASSERT_TRUE(salva_dati_programma({}));
    EXPECT_TRUE(read_ini().endsWith("[Serial_ports]\r\n; adapters\r\n5=/dev/ttyUSB0\r\n6=/dev/ttyUSB9\r\n3=/dev/ttyACM1\r\n"))
        << read_ini().toStdString();
}

} // namespace
