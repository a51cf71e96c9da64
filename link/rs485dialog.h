#pragma once
// What the RS485 connection window does, without the window: the port
// settings it offers, the key filter of its number boxes, the device tree it
// lists, and its open, scan, double-click and close steps. The window
// (linkui/connectrs485window.h) only shows and forwards.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <vector>

class ConnectWindowSink;

// The twelve port settings in list order, and the one selected at load.
const QStringList& rs485_settings_list();
constexpr int kRs485DefaultSettingsIndex = 3; // "19200,E,8,1"

// Whether a typed key reaches the port and slave-id boxes: digits and
// Backspace are kept, every other character is swallowed. key is the text
// the key produces (empty for keys that produce none, which pass).
bool rs485_key_kept(const QString& key);

// A number box read as a number: leading blanks skipped, a sign, digits and
// a decimal part as far as they go, rounded and held to 16 bits.
qint16 rs485_box_number(const QString& text);

// One node of the device tree.
struct Rs485TreeNode {
    QString key;
    QString parent_key; // empty for a root
    QString text;
    QString image;      // "Info_RGB" for a root
    bool operator==(const Rs485TreeNode&) const = default;
};
// Roots in id order for every device-list entry 1 to 100 with a model, each
// followed by its three children.
std::vector<Rs485TreeNode> rs485_tree_nodes();
// The slave id a node key begins with; 0 when none.
int rs485_id_of_key(const QString& key);

// The window's state and its link to the settings file's port value.
struct Rs485DialogState {
    QString last_port;     // what the port was last opened with
    QString last_settings;
    // The settings file's Connect_RS485_port; empty hooks read 0.
    std::function<qint16()> port_setting;
    std::function<void(qint16)> set_port_setting;
};
extern Rs485DialogState rs485_dialog;

// The open/close button: connects to (or disconnects from) the slave; after a
// completed link loads the boiler's option file and its signal and alarm
// texts.
void rs485_press_open(ConnectWindowSink* window, const QString& comport, const QString& slave_id,
                      const QString& settings);

// The scan button. set_caption changes the button's caption; the scan runs
// between "Stop scanning" and "Scan RS485 Device". A press while the scan
// runs closes the port, which stops it. True when a scan ran.
bool rs485_press_scan(ConnectWindowSink* window, const QString& comport, const QString& settings,
                      const std::function<void(const QString&)>& set_caption);

// Double-click on a tree node: opens the device's window, or completes the
// link for a compact controller.
void rs485_open_tree_node(ConnectWindowSink* window, const QString& key);

// Whether the window may close: by_user is the close box. Closing while a
// link is open is refused for the user, and closes the link otherwise.
bool rs485_query_unload(ConnectWindowSink* window, bool by_user);

// Fills the close's hook for the window's caption (the window registers
// itself in rs485_ports).
void install_rs485_dialog();
