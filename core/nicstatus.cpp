/*
 * Writes a text report about one network adapter to the program log. get_NIC_status asks a
 * NetworkAdapterSource for the adapters, picks one and has network_adapter_report turn its
 * properties into lines. The system source fills the same property names from QNetworkInterface
 * through adapter_of. The names are the only link between the two sides, so a key changed in
 * adapter_of must change in kReport as well.
 */
#include "core/nicstatus.h"

#include "core/programlog.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QStringList>
#include <QSysInfo>

#include <iterator>

namespace {

struct ReportLine {
    const char* label;
    const char* property;
};

// The order here is the order of the lines. The property must match the adapter's key exactly,
// case included; a name the adapter lacks still gives its line, with nothing after the label.
constexpr ReportLine kReport[] = {
    {"Name: ", "Name"},
    {"Net Connection ID: ", "NetConnectionID"},
    {"Net Connection Status: ", "NetConnectionStatus"},
    {"Adapter Type: ", "AdapterType"},
    {"MAC Address: ", "MACAddress"},
    {"Availability: ", "Availability"},
    {"Computer Name: ", "SystemName"},
    {"AutoSense: ", "AutoSense"},
    {"ManagerErrorCode: ", "ConfigManagerErrorCode"},
    {"ManagerUserConfig: ", "ConfigManagerUserConfig"},
    {"DeviceID: ", "DeviceID"},
    {"ErrorCleared: ", "ErrorCleared"},
    {"ErrorDescription: ", "ErrorDescription"},
    {"Index: ", "Index"},
    {"InterfaceIndex: ", "InterfaceIndex"},
    {"LastErrorCode: ", "LastErrorCode"},
    {"Manufacturer: ", "Manufacturer"},
    {"MaxNumberControlled: ", "MaxNumberControlled"},
    {"MaxSpeed: ", "MaxSpeed"},
    {"NetworkAddresses: ", "NetworkAddresses"},
    {"PermanentAddress: ", "PermanentAddress"},
    {"PNPDeviceID: ", "PNPDeviceID"},
    {"Power Mngmnt: ", "PowerManagementCapabilities"},
    {"Power Supported: ", "PowerManagementSupported"},
    {"ServiceName: ", "ServiceName"},
    {"Speed: ", "Speed"},
    {"Status: ", "Status"},
    {"StatusInfo: ", "StatusInfo"},
    {"CreationClassName: ", "CreationClassName"},
    {"TimeOfLastReset: ", "TimeOfLastReset"},
};

// The index is the status code. Each text starts with a space because it is appended directly to
// the number, as in "Net Connection Status: 2 Connected".
const char* const kStatusTexts[] = {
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

// A value as text; lists are written item by item, separated by ", ".
QString value_text(const QVariant& value)
{
    if (value.isNull())
        return QString();
    // Handled before toString(), which would write a bool in lower case as "true" or "false".
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QVariantList) {
        QStringList items;
        // Each item goes through this function again, so bools and nested lists inside a list get
        // the same form; a null item leaves an empty place between two separators.
        for (const QVariant& item : value.toList())
            items.append(value_text(item));
        return items.join(QStringLiteral(", "));
    }
    return value.toString();
}

bool has_mac_address(const NetworkAdapter& adapter)
{
    return !value_text(adapter.value(QStringLiteral("MACAddress"))).isEmpty();
}

NetworkAdapter adapter_of(const QNetworkInterface& nic)
{
    NetworkAdapter a;
    a.insert(QStringLiteral("Name"), nic.humanReadableName());
    a.insert(QStringLiteral("NetConnectionID"), nic.name());
    const auto flags = nic.flags();
    // The numbers are indexes of kStatusTexts: an interface that is not up is 0, " Disconnected";
    // up and running is 2, " Connected"; up but not running is 7, " Media disconnected".
    const int status = !flags.testFlag(QNetworkInterface::IsUp)       ? 0
                       : flags.testFlag(QNetworkInterface::IsRunning) ? 2
                                                                      : 7;
    a.insert(QStringLiteral("NetConnectionStatus"), status);
    if (nic.type() == QNetworkInterface::Ethernet)
        a.insert(QStringLiteral("AdapterType"), QStringLiteral("Ethernet 802.3"));
    else if (nic.type() == QNetworkInterface::Wifi)
        a.insert(QStringLiteral("AdapterType"), QStringLiteral("Wireless"));
    const QString mac = nic.hardwareAddress();
    // Leaving the key out is what makes has_mac_address false, so get_NIC_status passes over the
    // loopback and other interfaces without a real address.
    if (!mac.isEmpty() && mac != QLatin1String("00:00:00:00:00:00"))
        a.insert(QStringLiteral("MACAddress"), mac);
    a.insert(QStringLiteral("SystemName"), QSysInfo::machineHostName());
    a.insert(QStringLiteral("DeviceID"), QString::number(nic.index()));
    a.insert(QStringLiteral("Index"), nic.index());
    a.insert(QStringLiteral("InterfaceIndex"), nic.index());
    QStringList addresses;
    for (const QNetworkAddressEntry& entry : nic.addressEntries())
        addresses.append(entry.ip().toString());
    if (!addresses.isEmpty())
        a.insert(QStringLiteral("NetworkAddresses"), addresses);
    return a;
}

class SystemNetworkAdapters final : public NetworkAdapterSource {
public:
    bool list(QList<NetworkAdapter>& adapters) const override
    {
        // Entries the caller's list already held must not mix with the current ones. An empty
        // result still counts as success.
        adapters.clear();
        for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces())
            adapters.append(adapter_of(nic));
        return true;
    }
};

} // namespace

const NetworkAdapterSource& system_network_adapters()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid as the default argument of get_NIC_status.
    static const SystemNetworkAdapters adapters;
    return adapters;
}

QString net_connection_status_text(const QVariant& status)
{
    bool ok = false;
    // For a null status ok stays false. Testing ok matters for text that is not a number too:
    // toInt gives 0 for it, which would otherwise read as " Disconnected".
    const int code = status.isNull() ? -1 : status.toInt(&ok);
    if (!ok || code < 0 || code >= static_cast<int>(std::size(kStatusTexts)))
        return QString();
    return QLatin1String(kStatusTexts[code]);
}

QString network_adapter_report(const NetworkAdapter& adapter)
{
    QString report;
    for (const ReportLine& line : kReport) {
        const QVariant value = adapter.value(QLatin1String(line.property));
        report += QLatin1String(line.label) + value_text(value);
        if (qstrcmp(line.property, "NetConnectionStatus") == 0)
            report += net_connection_status_text(value);
        report += QStringLiteral("\r\n");
    }
    return report;
}

int get_NIC_status(const NetworkAdapterSource& source)
{
    QList<NetworkAdapter> adapters;
    if (!source.list(adapters)) {
        write_log_program(QStringLiteral("get_NIC_status(): ERROR"));
        return 0;
    }
    QString report;
    for (const NetworkAdapter& adapter : adapters) {
        // The report is overwritten, not extended: with three matching adapters only the third is
        // logged, whatever its connection status.
        if (has_mac_address(adapter))
            report = network_adapter_report(adapter);
    }
    write_log_program(QStringLiteral("get_NIC_status():") + report);
    return 0;
}
