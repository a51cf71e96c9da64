/*
 * Checks the text report built for a network adapter and the choice of which adapter goes into the
 * program log. Most logging tests pass a prepared adapter list to get_NIC_status() and then read
 * the log back, either as raw bytes or as message texts. The report tests call the formatting
 * functions directly, without a log. The last test runs against the adapters of the machine
 * itself, so it checks only what holds on any machine.
 */
#include "core/nicstatus.h"
#include "core/programlog.h"

#include "tests/support/testsupport.h"

#include <QFile>

namespace {

// Stands in for the system's adapter list, with the result and the success flag set by each test.
class FedAdapters final : public NetworkAdapterSource {
public:
    bool list(QList<NetworkAdapter>& out) const override
    {
        // The list is handed over even when ok is false, so a caller that ignored the return value
        // would report these adapters and fail the listing test.
        out = adapters;
        return ok;
    }
    QList<NetworkAdapter> adapters;
    bool ok = true;
};

// Report labels in output order. Tests use a label's position as its line number, so moving one
// shifts the indexes they check.
const QStringList kLabels = {
    "Name: ",
    "Net Connection ID: ",
    "Net Connection Status: ",
    "Adapter Type: ",
    "MAC Address: ",
    "Availability: ",
    "Computer Name: ",
    "AutoSense: ",
    "ManagerErrorCode: ",
    "ManagerUserConfig: ",
    "DeviceID: ",
    "ErrorCleared: ",
    "ErrorDescription: ",
    "Index: ",
    "InterfaceIndex: ",
    "LastErrorCode: ",
    "Manufacturer: ",
    "MaxNumberControlled: ",
    "MaxSpeed: ",
    "NetworkAddresses: ",
    "PermanentAddress: ",
    "PNPDeviceID: ",
    "Power Mngmnt: ",
    "Power Supported: ",
    "ServiceName: ",
    "Speed: ",
    "Status: ",
    "StatusInfo: ",
    "CreationClassName: ",
    "TimeOfLastReset: ",
};

class NicStatus : public ServicesFixture {
protected:
    // The program log of the clock's day, line ends included.
    QByteArray log_bytes() const
    {
        // Opened without the Text flag, so "\r\n" reaches the comparisons unchanged.
        QFile f(program_log_path(clock.local_now().date()));
        // A log that cannot be opened reads as empty, which makes the comparison fail instead of
        // stopping the run.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(NicStatus, AdapterWithNoValuesGivesTheThirtyLabelsInOrder)
{
    QString expected;
    for (const QString& label : kLabels)
        expected += label + "\r\n";
    // A missing value leaves its label and line in place, so line numbers do not depend on what an
    // adapter supplies.
    EXPECT_EQ(network_adapter_report({}), expected);
}

TEST_F(NicStatus, ReportLinesCarryValuesAndTheStatusText)
{
    // Mixes value types to cover each conversion: text, numbers, a null, a string list and a bool.
    // Keys can differ from labels, as with SystemName, which is printed after "Computer Name: ".
    const NetworkAdapter nic = {
        {"Name", "Intel(R) Ethernet Connection I219-V"},
        {"NetConnectionID", "Ethernet"},
        {"NetConnectionStatus", 2},
        {"AdapterType", "Ethernet 802.3"},
        {"MACAddress", "00:1B:21:3A:4F:5C"},
        {"SystemName", "OFFICINA-PC"},
        {"ErrorCleared", QVariant()},
        {"Index", 7},
        {"NetworkAddresses", QStringList{"192.168.1.20", "fe80::1"}},
        {"PowerManagementSupported", false},
        {"Speed", QVariant(qulonglong(1000000000))},
    };
    const QStringList lines = network_adapter_report(nic).split("\r\n");
    // Thirty lines that each end in "\r\n" split into 31 parts, the last one empty. ASSERT
    // protects the indexing that follows.
    ASSERT_EQ(lines.size(), 31);
    EXPECT_EQ(lines[0], "Name: Intel(R) Ethernet Connection I219-V");
    // The number is kept and the status text is added behind it.
    EXPECT_EQ(lines[2], "Net Connection Status: 2 Connected");
    EXPECT_EQ(lines[4], "MAC Address: 00:1B:21:3A:4F:5C");
    EXPECT_EQ(lines[6], "Computer Name: OFFICINA-PC");
    EXPECT_EQ(lines[11], "ErrorCleared: ");
    EXPECT_EQ(lines[13], "Index: 7");
    EXPECT_EQ(lines[19], "NetworkAddresses: 192.168.1.20, fe80::1");
    // The report writes bools with a capital letter, whereas QVariant::toString() would give
    // "false".
    EXPECT_EQ(lines[23], "Power Supported: False");
    EXPECT_EQ(lines[25], "Speed: 1000000000");
    EXPECT_EQ(lines[30], "");
}

TEST_F(NicStatus, StatusTexts)
{
    // Each text starts with the space that separates it from the number, so code 2 gives "2
    // Connected" and a code without text leaves no trailing space.
    const char* const texts[] = {
        " Disconnected",
        " Connecting",
        " Connected",
        " Disconnecting",
        " Hardware not present",
        " Hardware disabled",
        " Hardware malfunction",
        " Media disconnected",
        " Authenticating",
        " Authentication succeeded",
        " Authentication failed",
        " Invalid address",
        " Credentials required",
    };
    for (int code = 0; code <= 12; ++code)
        EXPECT_EQ(net_connection_status_text(code), texts[code]) << code;
    // QVariant::toInt() returns 0 for both a null value and "x", so a plain conversion would
    // wrongly report them as Disconnected.
    for (const QVariant& other : {QVariant(13), QVariant(-1), QVariant(), QVariant("x")})
        EXPECT_EQ(net_connection_status_text(other), "") << other.toString().toStdString();
    EXPECT_EQ(network_adapter_report({{"NetConnectionStatus", 99}}).split("\r\n")[2],
              "Net Connection Status: 99");
}

TEST_F(NicStatus, LogsTheLastListedAdapterWithAMacAddress)
{
    FedAdapters fed;
    const NetworkAdapter first = {
        {"Name", "first"}, {"MACAddress", "00:00:00:00:00:01"}, {"NetConnectionStatus", 7}};
    const NetworkAdapter second = {
        {"Name", "second"}, {"MACAddress", "00:00:00:00:00:02"}, {"NetConnectionStatus", 2}};
    const NetworkAdapter no_mac = {{"Name", "tunnel"}, {"MACAddress", ""}};
    // Order matters: second replaces first because it comes later, and no_mac, though last, does
    // not count because its address is empty.
    fed.adapters = {first, second, no_mac};
    EXPECT_EQ(get_NIC_status(fed), 0);
    // The report already ends in "\r\n" and the log adds its own, so the entry closes with an
    // empty line.
    EXPECT_EQ(log_bytes(), "9:5: get_NIC_status():" + network_adapter_report(second).toLatin1() + "\r\n");
}

TEST_F(NicStatus, NoAdapterWithAMacAddressLogsTheNameAlone)
{
    FedAdapters fed;
    // An absent MACAddress key and a null value both count as having no address.
    fed.adapters = {{{"Name", "loopback"}}, {{"Name", "tunnel"}, {"MACAddress", QVariant()}}};
    EXPECT_EQ(get_NIC_status(fed), 0);
    // An empty list that was read successfully is logged like one without addresses, not as an
    // error.
    fed.adapters.clear();
    EXPECT_EQ(get_NIC_status(fed), 0);
    EXPECT_EQ(log_texts(), QStringList({"get_NIC_status():", "get_NIC_status():"}));
}

TEST_F(NicStatus, ListingFailureLogsErrorOnly)
{
    FedAdapters fed;
    // This adapter has an address and would be reported if the failure were not checked first.
    fed.adapters = {{{"Name", "x"}, {"MACAddress", "00:00:00:00:00:01"}}};
    fed.ok = false;
    // The return value is 0 on failure too, so only the log tells the two outcomes apart.
    EXPECT_EQ(get_NIC_status(fed), 0);
    EXPECT_EQ(log_texts(), QStringList{"get_NIC_status(): ERROR"});
}

TEST_F(NicStatus, SystemAdaptersAreReported)
{
    EXPECT_EQ(get_NIC_status(), 0);
    const QByteArray log = log_bytes();
    // The adapter details vary by machine, so only the start and the line end are compared.
    EXPECT_TRUE(log.startsWith("9:5: get_NIC_status():")) << log.left(80).toStdString();
    EXPECT_TRUE(log.endsWith("\r\n"));
    QList<NetworkAdapter> adapters;
    ASSERT_TRUE(system_network_adapters().list(adapters));
    // A machine without adapters passes, since the loop then has nothing to check.
    for (const NetworkAdapter& a : adapters) {
        EXPECT_FALSE(a.value("Name").toString().isEmpty());
        // An adapter without an address passes here, because a missing value reads as an empty
        // string. Only the all-zero address is ruled out.
        EXPECT_NE(a.value("MACAddress").toString(), "00:00:00:00:00:00");
    }
}

} // namespace
