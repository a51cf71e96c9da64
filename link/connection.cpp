#include "link/connection.h"

#include "core/conversions.h"
#include "core/dateconversion.h"
#include "core/localdb.h"
#include "core/messages.h"
#include "core/nicstatus.h"
#include "core/programlog.h"
#include "core/services.h"
#include "core/wait.h"
#include "link/compactcontroller.h"
#include "link/datamap_arrays.h"
#include "link/datamap_params.h"
#include "link/datamap_runtime.h"
#include "link/identity.h"
#include "link/linkports.h"
#include "link/permissions.h"
#include "link/richieste.h"
#include "link/tcplink.h"

#include <QTcpSocket>

#include <algorithm>

ConnectionHooks connection_hooks;

namespace {

const QString kOpenConnection = QStringLiteral("Open connection");
constexpr quint16 kDefaultPort = 501;
// Device codes of the controllers: below the full-size ones are the modules,
// and among them the compact controller.
constexpr qint16 kCompactController = 4;
constexpr qint16 kFirstFullSizeController = 14;

// The address a customer row names: a host, optionally ":" and a port.
struct Endpoint {
    QString host;
    quint16 port = 0;
};

Endpoint customer_endpoint(const QString& qvip)
{
    const QString text = qvip.trimmed();
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {text, kDefaultPort};
    bool ok = false;
    const uint port = text.mid(colon + 1).trimmed().toUInt(&ok);
    return {text.left(colon).trimmed(), ok && port <= 65535 ? static_cast<quint16>(port) : quint16(0)};
}

// The host and port the open TCP link was made to; empty host when none.
Endpoint connected_endpoint()
{
    const QTcpSocket* s = link_ports.Winsock1;
    if (!s || s->state() != QAbstractSocket::ConnectedState)
        return {};
    const QString name = s->peerName().isEmpty() ? s->peerAddress().toString() : s->peerName();
    return {name.trimmed(), s->peerPort()};
}

bool same_endpoint(const Endpoint& a, const Endpoint& b)
{
    return !a.host.isEmpty() && a.port != 0 && a.port == b.port &&
           a.host.compare(b.host, Qt::CaseInsensitive) == 0;
}

QString serial_text()
{
    QString text;
    for (const qint16 b : serial_bytes)
        text += hex_pad(2, b);
    return text;
}

bool rs485_port_open()
{
    return connection_hooks.rs485_port_open && connection_hooks.rs485_port_open();
}

bool rs485_connected()
{
    return connection_hooks.rs485_connected && connection_hooks.rs485_connected();
}

template <typename Hook, typename... Args>
void call(const Hook& hook, const Args&... args)
{
    if (hook)
        hook(args...);
}

void set_timer(LinkTimer* timer, bool on)
{
    if (timer)
        timer->set_enabled(on);
}

bool socket_closed()
{
    return !link_ports.Winsock1 || link_ports.Winsock1->state() == QAbstractSocket::UnconnectedState;
}

// Closes the socket and waits for it; one that does not report closed in time
// is dropped.
void close_socket()
{
    if (socket_closed())
        return;
    link_ports.Winsock1->close();
    if (!wait_until(socket_closed, kCloseWaitMs) && link_ports.Winsock1)
        link_ports.Winsock1->abort();
}

void close_tcp_side()
{
    if (link_ports.Connect) {
        link_ports.Connect->set_command1_caption(kOpenConnection);
        link_ports.Connect->set_trace_text(QString());
    }
    close_socket();
}

void close_rs485_side()
{
    call(connection_hooks.close_rs485_port);
    // The port closes at once or not at all; the wait only lets events run.
    wait_until([] { return !rs485_port_open(); }, kCloseWaitMs);
    call(connection_hooks.set_rs485_command1_caption, kOpenConnection);
}

void reset_connected_identity()
{
    info_scheda& s = scheda_connessa;
    s.tipo_scheda = 0;
    s.serial = QStringLiteral("***NONE***");
    s.MAX_RICETTE = 0;
    s.MAX_VALV_MISCEL = 0;
    s.MAX_RTC_PROG = 0;
    s.PID_SUPPORTED = false;
    s.SOLAR_SUPPORTED = false;
    s.VALV_MISCEL_SUPPORTED = false;
    s.ZENTA_SUPPORTED = false;
    s.STEAM_SUPPORTED = false;
    s.costruttore = 0;
    s.modello = 0;
}

void clear_bus_devices()
{
    const int used = std::clamp<int>(num_dispositivi_RS485, 0, kBusDeviceRecords);
    if (used > 0)
        call(connection_hooks.clear_bus_device_types, used);
    num_dispositivi_RS485 = 0;
}

// What must not outlive the link: queued writes, RS485 requests and answers,
// and the permission granted for this controller.
void forget_link_work()
{
    empty_write_queue();
    for (const auto& hook : connection_hooks.on_link_closed)
        if (hook)
            hook();
    reset_permessi();
}

// The data map forgets the controller: its blocks go back to the state of a
// fresh start, so nothing read from it reaches a window, an export or a
// printout made for the next one. The imported setup is the file's and stays.
void forget_controller_data()
{
    reset_runtime_data();
    reset_params_live();
    reset_arrays_live();
    parametri_ML = {};
}

} // namespace

const QStringList& connection_menus()
{
    static const QStringList menus{
        QStringLiteral("MNU_Pargen"),  QStringLiteral("MNU_Climatizzazione"), QStringLiteral("MNU_Diagnostica"),
        QStringLiteral("MNU_Solare"),  QStringLiteral("MNU_OPEN_Conn"),       QStringLiteral("MNU_Orologio"),
        QStringLiteral("MNU_UPG_BIOS"), QStringLiteral("MNU_STrumenti"),
    };
    return menus;
}

const QStringList& windows_unloaded_on_close()
{
    static const QStringList windows{
        QStringLiteral("Ricette"), QStringLiteral("RTC"),        QStringLiteral("Zentacontrol"),
        QStringLiteral("Valvole_miscelatrici"), QStringLiteral("LogE"), QStringLiteral("PID"),
        QStringLiteral("Config_IO"), QStringLiteral("ModBus_IO"), QStringLiteral("Solar"),
        QStringLiteral("Graphics"), QStringLiteral("MB_ML"),     QStringLiteral("Upgrade_bios_os"),
        QStringLiteral("Strumenti"),
    };
    return windows;
}

void aggiorna_cliente_connesso()
{
    if (!localdb_available())
        return;
    const LocalDb::Result row =
        LocalDb::query(QStringLiteral("SELECT QVIP FROM customer WHERE codice = ?"), {cliente_codice});
    if (!row.ok) {
        notifier().message(row.error_text);
        return;
    }
    // A link the user opened by hand to another address is not this customer's.
    if (row.rows.isEmpty() || !same_endpoint(customer_endpoint(row.rows.first().value(0).toString()),
                                             connected_endpoint()))
        return;
    const LocalDb::Result r = LocalDb::exec(
        QStringLiteral("UPDATE customer SET Qvserial = ?, FW_VER = ?, MB_VER = ?, DATA_LastConn = ? "
                       "WHERE codice = ?"),
        {serial_text(), scheda_connessa.Firmware_ver, scheda_connessa.Modbus_protocol_ver,
         LocalTimeToUTC(clock_service().local_now()), cliente_codice});
    if (!r.ok)
        notifier().message(r.error_text);
}

void abilita_menu_connessione(bool connected)
{
    if (!connected)
        for (const QString& window : windows_unloaded_on_close())
            call(connection_hooks.unload_window, window);
    bool visible = true;
    if (connected && scheda_connessa.tipo_scheda < kFirstFullSizeController) {
        if (scheda_connessa.tipo_scheda != kCompactController)
            return;
        visible = false;
    }
    for (const QString& menu : connection_menus())
        call(connection_hooks.set_menu_visible, menu, visible);
}

void closed_connection()
{
    if (!socket_closed() || connesso_TCP)
        close_tcp_side();
    else if (rs485_port_open() || rs485_connected())
        close_rs485_side();

    set_status_panel(2, messaggio(8));
    for (int panel = 3; panel <= 8; ++panel)
        set_status_panel(panel, QString());
    set_timer(link_ports.Timer1, false);
    set_timer(link_ports.Timer_poll485, false);

    call(connection_hooks.clear_rs485_connected);
    connesso_TCP = false;
    connessione_aperta = false;
    contatore_query = 0;
    reset_connected_identity();
    clear_bus_devices();
    forget_link_work();
    forget_controller_data();

    write_log_program(QStringLiteral("closed_connection() Connection closed"));
    if (connection_hooks.network_adapters)
        get_NIC_status(*connection_hooks.network_adapters);
    else
        get_NIC_status();
    abilita_menu_connessione(false);
}

void install_connection()
{
    tcp_link_hooks.closed_connection = closed_connection;
    tcp_link_hooks.abilita_menu_connessione = abilita_menu_connessione;
}
