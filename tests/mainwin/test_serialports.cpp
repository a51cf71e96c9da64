// The settings file's port map: port numbers mapped to devices of their own
// are read at start-up into the serial layer and written back as read.

#include "link/serialline.h"
#include "mainwin/settingsfile.h"

#include "tests/mainwin/mainwinfixture.h"

namespace {

class SerialPortsSetting : public MainwinFixture {
protected:
    void TearDown() override
    {
        serial_port_map.clear();
        MainwinFixture::TearDown();
    }
    void read(const QByteArray& text)
    {
        write_ini(text);
        ASSERT_EQ(load(), 300);
        carica_dati_programma({});
    }
};

TEST_F(SerialPortsSetting, NumbersMapToTheirDevicesAndTheRestIsLeftOut)
{
    serial_port_map = {{9, "/dev/old"}};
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
    EXPECT_EQ(serial_device_path("2"), "/dev/ttyS1");
    for (const char* line : {"0=/dev/ttyS9", "x=/dev/ttyUSB1", "5=", "40000=/dev/ttyUSB2"})
        EXPECT_TRUE(log_texts().contains(QStringLiteral("leggi_porte_seriali(): line left out: ") + line)) << line;
}

TEST_F(SerialPortsSetting, TheMapIsWrittenBackAsReadAndReadAgain)
{
    read("[Serial_ports]\r\n12=/dev/serial/by-id/usb-FTDI_RS485-if00\r\n2=/dev/ttyUSB0\r\n");
    const QByteArray written = testo_dati_programma({});
    EXPECT_TRUE(written.endsWith("[Serial_ports]\r\n2=/dev/ttyUSB0\r\n12=/dev/serial/by-id/usb-FTDI_RS485-if00\r\n"))
        << written.right(120).toStdString();

    serial_port_map.clear();
    read(written);
    const std::map<int, QString> expected{{2, "/dev/ttyUSB0"}, {12, "/dev/serial/by-id/usb-FTDI_RS485-if00"}};
    EXPECT_EQ(serial_port_map, expected);

    read("[GLOBAL]\r\nMDI_MODE=0\r\n");
    EXPECT_TRUE(serial_port_map.empty()) << "a file without the section maps nothing";
}

} // namespace
