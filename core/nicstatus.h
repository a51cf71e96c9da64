#pragma once
// The network adapter report written to the program log when a controller
// link closes.

#include <QList>
#include <QString>
#include <QVariantMap>

// One adapter: its properties by name (Name, NetConnectionID,
// NetConnectionStatus, MACAddress, ...); a property that is absent or Null has
// no value.
using NetworkAdapter = QVariantMap;

class NetworkAdapterSource {
public:
    virtual ~NetworkAdapterSource() = default;
    // The adapters in the system's order; false when they cannot be listed.
    virtual bool list(QList<NetworkAdapter>& adapters) const = 0;
};

// The computer's interfaces through QNetworkInterface. An interface with no
// hardware address (or an all-zero one, as the loopback has) has no MACAddress.
const NetworkAdapterSource& system_network_adapters();

// The text of a connection status code: " Disconnected" for 0 ... " Credentials
// required" for 12; empty for any other value or none.
QString net_connection_status_text(const QVariant& status);

// One line per property, label, value and CR LF, in the report's order.
QString network_adapter_report(const NetworkAdapter& adapter);

// Logs "get_NIC_status():" followed by the report of the last listed adapter
// with a MAC address (nothing when none has one), or "get_NIC_status(): ERROR"
// when the adapters cannot be listed. Always 0.
int get_NIC_status(const NetworkAdapterSource& source = system_network_adapters());
