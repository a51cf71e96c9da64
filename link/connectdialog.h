#pragma once
// What the TCP connection window does, without the window: the password key
// filter, the port check, the open/close button with the steps after a new
// link, the demo controller and the refusal to close while a link is open.
// The window (linkui/connectwindow.h) only shows the fields and calls these.

#include <QChar>
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>
#include <optional>

// The window's boxes as they stand.
struct ConnectFields {
    QString host;
    QString port;
    QString passwd_RO;
    QString passwd_RW;
    QString passwd_URO;
    QString passwd_URW;

    bool operator==(const ConnectFields&) const = default;
};

// Hexadecimal digits a password box holds at most (one 16-bit word).
constexpr int kPasswordDigits = 4;

// The password key filter: a lower-case letter becomes upper case; then a
// digit or A to F is kept. Anything else is refused (empty).
std::optional<QChar> password_key(QChar typed);
// A password box's whole text after the filter: upper-case hexadecimal digits,
// at most four. Empty when a character is refused or the text is too long.
std::optional<QString> password_text(const QString& text);
// The port box's text as a TCP port 1 to 65535.
std::optional<quint16> tcp_port(const QString& text);

// Steps after a new link that other parts of the program provide; empty
// until they are filled.
struct ConnectDialogHooks {
    // Records the connection in the customer table.
    std::function<void()> aggiorna_cliente_connesso;
};
extern ConnectDialogHooks connect_dialog_hooks;

// Open or close, the window's Command1. Stores the passwords blank-padded to
// 21 characters, empties the trace box while no link is logged in, opens or
// closes the link and, after a new link, loads the boiler's options, signal
// and alarm texts, asks for the settings and records the customer. A port
// outside 1 to 65535 is refused with a message before anything else; false then.
bool press_Command1(const ConnectFields& fields);

// The maker's demo controller, or nothing when its settings were not fetched.
std::optional<ConnectFields> demo_fields();

// While a TCP link is logged in: message 5 and CR LF into the trace box,
// true. The demo button and the user's close box then do nothing else.
bool refuse_while_connected();

// The fields the window shows when it loads over a logged-in link: the
// stored address and passwords. Empty while no link is logged in.
std::optional<ConnectFields> fields_of_open_link();

// The window is closing. Over a logged-in link the user's own close is
// refused (false, message 5 in the trace box); a close by the program logs
// and closes the link first. True when the window may close.
bool query_unload(bool closed_by_user);
