/*
 * Turns the presses and double-clicks of the serial connection window into calls on the
 * identification code, and the text of its boxes into 16-bit numbers. Opening and scanning note
 * the port and settings in rs485_dialog, so that a later double-click can reopen a port closed in
 * between. The globals tipo_connessione and connessione_aperta together tell whether a serial or a
 * TCP link is up. The device tree is built from schede_RS485, and a double-click reads the device
 * id back out of the node's key.
 */
#include "link/rs485dialog.h"

#include "core/boileroptions.h"
#include "core/makers.h"
#include "core/messages.h"
#include "core/programlog.h"
#include "core/services.h"
#include "core/signalsalarms.h"
#include "core/texttable.h"
#include "core/wait.h"
#include "link/connection.h"
#include "link/identity.h"
#include "link/linkports.h"
#include "link/rs485ident.h"
#include "link/rtumaster.h"
#include "link/serialline.h"
#include "link/tcplink.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

Rs485DialogState rs485_dialog;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

void set_port_setting(qint16 port)
{
    if (rs485_dialog.set_port_setting)
        rs485_dialog.set_port_setting(port);
}

// tipo_connessione is 1 for TCP/IP and 0 for RS485. The value 0 alone does not prove a serial
// link; it counts only together with connessione_aperta.
bool tcp_link_open()
{
    return tipo_connessione == 1 && connessione_aperta;
}

bool rs485_link_open()
{
    return tipo_connessione == 0 && connessione_aperta;
}

// The port the double-click needs: opened again with what it was last given.
bool reopen_port()
{
    SerialLine* line = rs485_ports.MSComm1;
    // A line already open counts as success and keeps its settings. No line, or no port remembered
    // yet, gives false without a message.
    if (!line || line->is_open() || rs485_dialog.last_port.isEmpty())
        return line && line->is_open();
    const SerialOpenResult result = line->open(rs485_dialog.last_port, rs485_dialog.last_settings);
    if (!result.ok())
        notifier().message(result.text);
    return result.ok();
}

void remember_port(const QString& port, const QString& settings)
{
    rs485_dialog.last_port = port;
    rs485_dialog.last_settings = settings;
}

} // namespace

const QStringList& rs485_settings_list()
{
    // kRs485DefaultSettingsIndex counts into this order (entry 3 is 19200,E,8,1), so inserting or
    // sorting entries moves the default.
    static const QStringList list{
        QStringLiteral("1200,E,8,1"),  QStringLiteral("2400,E,8,1"),  QStringLiteral("9600,E,8,1"),
        QStringLiteral("19200,E,8,1"), QStringLiteral("38400,E,8,1"), QStringLiteral("57600,E,8,1"),
        QStringLiteral("1200,N,8,1"),  QStringLiteral("2400,N,8,1"),  QStringLiteral("9600,N,8,1"),
        QStringLiteral("19200,N,8,1"), QStringLiteral("38400,N,8,1"), QStringLiteral("57600,N,8,1"),
    };
    return list;
}

bool rs485_key_kept(const QString& key)
{
    if (key.isEmpty())
        return true;
    const QChar c = key.at(0);
    // Code 8 is Backspace. Signs and dots are refused here although rs485_box_number would read
    // them.
    return key.size() == 1 && ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c.unicode() == 8);
}

qint16 rs485_box_number(const QString& text)
{
    // Anchored at the start but open at the end: " 12abc" gives 12, and a text without a leading
    // number gives 0. A half is rounded away from zero below, so "-2.5" gives -3.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?(\\d+(\\.\\d*)?|\\.\\d+))"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return 0;
    const double value = std::round(m.captured(1).toDouble());
    // Held to the range before the cast, because converting an out-of-range double to qint16 is
    // undefined; 99999 becomes 32767.
    return static_cast<qint16>(std::clamp(value, -32768.0, 32767.0));
}

std::vector<Rs485TreeNode> rs485_tree_nodes()
{
    std::vector<Rs485TreeNode> nodes;
    for (int id = kRS485FirstId; id <= kRS485LastId; ++id) {
        const info_scheda& s = schede_RS485[id];
        if (s.tipo_scheda == 0)
            continue;
        // Root and child keys both start with the id, as in "12 ID" and "12: DipSwitch", which
        // rs485_id_of_key relies on. The root is added before its children because they name it as
        // parent.
        const QString root = QStringLiteral("%1 ID").arg(id);
        const QString prefix = QStringLiteral("%1: ").arg(id);
        nodes.push_back({root, {},
                         QStringLiteral("ID %1: ").arg(id) + get_enum_string(s.tipo_scheda, tipi_dispositivo),
                         QStringLiteral("Info_RGB")});
        nodes.push_back({prefix + QStringLiteral("Firmware_ver"), root, QStringLiteral("FW Ver:") + s.Firmware_ver, {}});
        nodes.push_back({prefix + QStringLiteral("Modbus_protocol_ver"), root,
                         QStringLiteral("Modbus Ver:") + s.Modbus_protocol_ver, {}});
        // The unsigned cast prints a negative value as its 16 bits: -1 shows as FFFF.
        nodes.push_back({prefix + QStringLiteral("DipSwitch"), root,
                         QStringLiteral("DipSwitch Val: 0x") +
                             QString::number(static_cast<quint16>(s.DipSwitch), 16).toUpper(),
                         {}});
    }
    return nodes;
}

int rs485_id_of_key(const QString& key)
{
    // The number pattern stops after the digits, so "12: DipSwitch" gives 12.
    return rs485_box_number(key);
}

void rs485_press_open(ConnectWindowSink* window, const QString& comport, const QString& slave_id,
                      const QString& settings)
{
    if (!connesso_RS485 && window)
        window->set_trace_text(QString());
    const qint16 port = rs485_box_number(comport);
    set_port_setting(port);
    const QString port_text = QString::number(port);
    // With the port open this press closes it, so the settings it was opened with stay remembered
    // for reopen_port.
    if (!RS485_port_open())
        remember_port(port_text, settings.trimmed());
    connetti_RS485(window, rs485_box_number(slave_id), port_text, settings.trimmed());
    // connetti_RS485 returns nothing, so the flags tell the outcome. Identifying a module does not
    // raise them; maker and model are read only once complete_rs485_connection has filled
    // scheda_connessa.
    if (connesso_RS485 && connessione_aperta) {
        carica_opzioni_caldaia(boiler_options_path(scheda_connessa.costruttore, scheda_connessa.modello));
        carica_segnali_allarmi();
    }
}

bool rs485_press_scan(ConnectWindowSink* window, const QString& comport, const QString& settings,
                      const std::function<void(const QString&)>& set_caption)
{
    // Tested first because the branch below closes any open port and could not tell a live link
    // from a scan.
    if (rs485_link_open()) {
        if (window)
            window->set_trace_text(QStringLiteral("ComPort already in use by Vormex Connect"));
        return false;
    }
    set_port_setting(rs485_box_number(comport));
    bool scanned = false;
    if (RS485_port_open()) {
        // Also how a running scan is stopped: its next identifications find
        // the port closed.
        RS485_close_port();
    } else {
        set_caption(QStringLiteral("Stop scanning"));
        remember_port(comport, settings.trimmed());
        scan_RS485(window, comport, settings.trimmed());
        scanned = true;
    }
    set_caption(QStringLiteral("Scan RS485 Device"));
    return scanned;
}

void rs485_open_tree_node(ConnectWindowSink* window, const QString& key)
{
    const int id = rs485_id_of_key(key);
    // A double-click before any node was clicked names no device.
    if (!valid_rs485_id(id) || schede_RS485[id].tipo_scheda == 0)
        return;
    reopen_port();
    // True asks for the link to be completed; a module has had its window shown by then and gives
    // false. The TCP check inside therefore stops only the controller, and modules can be opened
    // beside a TCP link.
    if (RS485_open_device_form(id, schede_RS485[id].tipo_scheda)) {
        if (tcp_link_open()) {
            if (window)
                window->append_trace(QStringLiteral("Error connection already open by TCP/IP") + kCrLf);
        } else {
            // The compact controller: the same link as the open button makes.
            info_scheda record = schede_RS485[id];
            // This writes the serial into the record before copying it to scheda_connessa; storing
            // the record afterwards keeps the list entry in step.
            complete_rs485_connection(window, id, record);
            schede_RS485[id] = record;
        }
    }
    process_pending_events();
}

bool rs485_query_unload(ConnectWindowSink* window, bool by_user)
{
    if (!connesso_RS485) {
        // Without a link the port may still be open from a scan or a module; closing it also ends
        // a scan still under way.
        RS485_close_port();
        return true;
    }
    if (!by_user) {
        write_log_program(QStringLiteral("Connect_RS485: Form_QueryUnload() closing connection......"));
        run_closed_connection();
        return true;
    }
    if (window)
        window->append_trace(messaggio(5) + kCrLf);
    return false;
}

void install_rs485_dialog()
{
    // The window is looked up at each call, so the hook keeps no pointer to it and does nothing
    // while none is registered.
    connection_hooks.set_rs485_command1_caption = [](const QString& text) {
        if (rs485_ports.Connect_RS485)
            rs485_ports.Connect_RS485->set_command1_caption(text);
    };
}
