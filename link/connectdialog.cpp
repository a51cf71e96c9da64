/*
 * Turns the text of the connection boxes into checked values and drives the link with them. The
 * password and port helpers work on their argument alone, while the other functions share state
 * with the link code through globals such as connesso_TCP and the cliente_Passwd strings. A press
 * of the button runs in a fixed order: port check, passwords stored, connetti_TCP, then the link
 * flags decide whether the follow-up steps run.
 */
#include "link/connectdialog.h"

#include "core/boileroptions.h"
#include "core/messages.h"
#include "core/programlog.h"
#include "core/services.h"
#include "core/signalsalarms.h"
#include "link/cliente.h"
#include "link/identity.h"
#include "link/linkports.h"
#include "link/makerservers.h"
#include "link/richieste.h"
#include "link/tcplink.h"

#include <QTcpSocket>

ConnectDialogHooks connect_dialog_hooks;

namespace {

constexpr int kMessageCloseFirst = 5;
constexpr int kColumnSettings = 7;

bool is_hex_digit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// connetti_TCP closes the socket when it is not closed; otherwise it connects.
bool will_connect()
{
    // A missing socket counts as closed, so the port is still checked.
    return !link_ports.Winsock1 || link_ports.Winsock1->state() == QAbstractSocket::UnconnectedState;
}

void store_passwords(const ConnectFields& fields)
{
    cliente_Passwd_RO = fixed_width(fields.passwd_RO, kClientePasswdWidth);
    cliente_Passwd_RW = fixed_width(fields.passwd_RW, kClientePasswdWidth);
    cliente_Passwd_URO = fixed_width(fields.passwd_URO, kClientePasswdWidth);
    cliente_Passwd_URW = fixed_width(fields.passwd_URW, kClientePasswdWidth);
}

void after_new_link()
{
    // The path comes from the connected controller's maker and model, which closed_connection sets
    // to 0, so this must run while the link is up.
    carica_opzioni_caldaia(boiler_options_path(scheda_connessa.costruttore, scheda_connessa.modello));
    carica_segnali_allarmi();
    richieste_query[0][kColumnSettings] = 1;
    if (connect_dialog_hooks.aggiorna_cliente_connesso)
        connect_dialog_hooks.aggiorna_cliente_connesso();
}

} // namespace

std::optional<QChar> password_key(QChar typed)
{
    const QChar c = typed >= QLatin1Char('a') && typed <= QLatin1Char('z') ? typed.toUpper() : typed;
    if (is_hex_digit(c))
        return c;
    return std::nullopt;
}

std::optional<QString> password_text(const QString& text)
{
    // One bad character or a fifth digit refuses the whole text: "12aF" gives "12AF", "12AF0"
    // gives nothing. Empty text passes as an empty string.
    if (text.size() > kPasswordDigits)
        return std::nullopt;
    QString kept;
    for (QChar c : text) {
        const std::optional<QChar> key = password_key(c);
        if (!key)
            return std::nullopt;
        kept.append(*key);
    }
    return kept;
}

std::optional<quint16> tcp_port(const QString& text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    // The range is tested on the int, before narrowing; 65537 cast first would wrap to 1 and pass.
    if (!ok || port < 1 || port > 65535)
        return std::nullopt;
    return static_cast<quint16>(port);
}

bool press_Command1(const ConnectFields& fields)
{
    // The port matters only when this press connects. fields_of_open_link leaves it empty, so
    // checking it on every press would block closing.
    if (will_connect() && !tcp_port(fields.port)) {
        notifier().message(QStringLiteral("Porta TCP non valida: ") + fields.port.trimmed() +
                           QStringLiteral(" (1-65535)"));
        return false;
    }
    store_passwords(fields);
    if (!connesso_TCP)
        set_trace_text(QString());
    connetti_TCP(fields.port.trimmed(), fields.host.trimmed());
    if (connesso_TCP && connessione_aperta)
        after_new_link();
    // True means only that the port was not refused; the link may still have failed to open.
    return true;
}

std::optional<ConnectFields> demo_fields()
{
    if (!demo_settings_available())
        return std::nullopt;
    const MakerServerSettings& s = maker_server_settings;
    // All six members are strings filled by position, so the order must match ConnectFields; the
    // compiler would not catch a swap.
    return ConnectFields{s.srv_Demo_name,       s.srv_Demo_TCP_PORT,   s.srv_Demo_Passwd_RO,
                         s.srv_Demo_Passwd_RW, s.srv_Demo_Passwd_URO, s.srv_Demo_Passwd_URW};
}

bool refuse_while_connected()
{
    if (!connesso_TCP)
        return false;
    append_trace(messaggio(kMessageCloseFirst) + QStringLiteral("\r\n"));
    return true;
}

std::optional<ConnectFields> fields_of_open_link()
{
    if (!connesso_TCP)
        return std::nullopt;
    // Trimming removes the padding added by store_passwords.
    return ConnectFields{cliente_QVIP.trimmed(),       QString(),
                         cliente_Passwd_RO.trimmed(),  cliente_Passwd_RW.trimmed(),
                         cliente_Passwd_URO.trimmed(), cliente_Passwd_URW.trimmed()};
}

bool query_unload(bool closed_by_user)
{
    if (!connesso_TCP)
        return true;
    if (closed_by_user) {
        refuse_while_connected();
        return false;
    }
    write_log_program(QStringLiteral("Connect:Form_QueryUnload() Closing connection...."));
    run_closed_connection();
    return true;
}
