// Settings texts and port names of the serial layer.

#include "link/serialline.h"

#include "tests/support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// Each case pairs a text with the settings it must give. Beyond the plain choices they show that
// the parity letter may be lower case, that blanks around a field are ignored, and that "1.5" is
// read as one and a half stop bits.
TEST(SerialSettingsText, ReadsTheTwelveChoicesAndOthers)
{
    const struct {
        const char* text;
        SerialSettings settings;
    } cases[] = {
        {"19200,E,8,1", {19200, QSerialPort::EvenParity, QSerialPort::Data8, QSerialPort::OneStop}},
        {"1200,E,8,1", {1200, QSerialPort::EvenParity, QSerialPort::Data8, QSerialPort::OneStop}},
        {"57600,N,8,1", {57600, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop}},
        {"9600,n,8,1", {9600, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop}},
        {" 4800 , O , 7 , 2 ", {4800, QSerialPort::OddParity, QSerialPort::Data7, QSerialPort::TwoStop}},
        {"300,M,5,1.5", {300, QSerialPort::MarkParity, QSerialPort::Data5, QSerialPort::OneAndHalfStop}},
        {"2400,S,6,1", {2400, QSerialPort::SpaceParity, QSerialPort::Data6, QSerialPort::OneStop}},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_serial_settings(c.text);
        // Stops the test here, because the next line dereferences the optional.
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.settings) << c.text;
    }
}

TEST(SerialSettingsText, RefusesWhatIsNotASettingsText)
{
    // One rule is broken at a time: too few or too many fields, a speed that is no positive
    // number, an unknown parity letter, data bits outside 5 to 8, stop bits of 3, and a parity
    // field longer than one letter.
    for (const char* text : {"", "19200,E,8", "19200,E,8,1,1", "abc,E,8,1", "0,N,8,1", "-9600,N,8,1",
                             "19200,X,8,1", "19200,E,9,1", "19200,E,4,1", "19200,E,8,3", "19200,EE,8,1"})
        EXPECT_FALSE(parse_serial_settings(text).has_value()) << text;
}

TEST(SerialPortName, NumbersMapThroughTheNamingPathsStand)
{
    // Port numbers count from 1 and device names from 0, so "4" gives ttyS3. A text starting with
    // a slash is passed through as a path, and numbers below 1 give an empty path.
    EXPECT_EQ(serial_device_path("1"), "/dev/ttyS0");
    EXPECT_EQ(serial_device_path(" 4 "), "/dev/ttyS3");
    EXPECT_EQ(serial_device_path("/dev/ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(serial_device_path("0"), "");
    EXPECT_EQ(serial_device_path("-2"), "");
    EXPECT_EQ(serial_device_path(""), "");
    const SerialPortNaming naming{"/tmp/x", "COM"};
    EXPECT_EQ(serial_device_path("3", naming), "/tmp/x/COM2");
    EXPECT_EQ(serial_device_path("/tmp/x/b", naming), "/tmp/x/b");
}

// Numbers the settings file maps reach their own device; the others keep
// the default naming.
TEST(SerialPortName, MappedNumbersReachTheirDevice)
{
    // The map is a global that serial_device_path consults before the naming. Its keys are the
    // numbers as typed, not reduced by one: 3 finds ttyACM0 directly, while the unmapped 2 becomes
    // ttyS1.
    serial_port_map = {{1, "/dev/ttyUSB0"}, {3, "/dev/ttyACM0"}};
    const SerialPortNaming naming{"/tmp/x", "ttyS"};
    const struct {
        const char* port;
        const char* path;
    } cases[] = {
        {"1", "/dev/ttyUSB0"}, {" 3 ", "/dev/ttyACM0"}, {"2", "/tmp/x/ttyS1"},
        {"4", "/tmp/x/ttyS3"}, {"0", ""},              {"/dev/ttyS7", "/dev/ttyS7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serial_device_path(c.port, naming), c.path) << c.port;
    EXPECT_EQ(serial_device_caption(nullptr, "3"), "Device: /dev/ttyACM0");
    EXPECT_EQ(serial_device_caption(nullptr, "0"), "");
    // Emptied again so that later tests see the default naming.
    serial_port_map.clear();
}

// A port mapped to a device that cannot be opened names the device and the
// system's reason.
TEST(SerialPortName, APortThatCannotBeOpenedNamesItsDevice)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath("ttyUSB7");
    serial_port_map = {{2, missing}};
    QSerialLine line;
    const SerialOpenResult opened = line.open("2", "9600,N,8,1");
    // The result already holds its text, so the map can go before the checks.
    serial_port_map.clear();
    EXPECT_EQ(opened.error, SerialOpenError::no_such_port);
    EXPECT_EQ(opened.text, missing + ": No such file or directory");
    EXPECT_EQ(serial_device_problem(missing).text, opened.text);

    const QString plain = dir.filePath("plain");
    write_file(plain, "x");
    EXPECT_TRUE(serial_device_problem(plain).ok());
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser may open every device";
    // With only the read bit left the file is refused, since a serial device has to be written as
    // well.
    QFile::setPermissions(plain, QFileDevice::ReadOwner);
    const SerialOpenResult refused = serial_device_problem(plain);
    EXPECT_EQ(refused.error, SerialOpenError::no_permission);
    // Only the start is compared, because the group's name depends on the machine.
    EXPECT_TRUE(refused.text.startsWith(plain + ": Permission denied (the device belongs to the group "))
        << refused.text.toStdString();
}

TEST(SerialOpenResultNumber, ErrorNumbers)
{
    // The extra parentheses keep the macro from splitting the braces at their comma.
    EXPECT_EQ((SerialOpenResult{SerialOpenError::in_use, "x"}).number(), 8005);
    EXPECT_EQ((SerialOpenResult{SerialOpenError::no_such_port, "x"}).number(), 8002);
    EXPECT_EQ(SerialOpenResult{}.number(), 0);
    EXPECT_TRUE(SerialOpenResult{}.ok());
}

} // namespace
