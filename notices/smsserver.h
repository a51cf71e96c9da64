#pragma once
// The SMS window's server: while it runs and a controller is connected, its
// timer keeps three of the controller's blocks asked for through the window's
// own row of the request-flag table, every 13th counted tick. The server sends
// nothing; a message leaves only with the window's test send.

#include <QString>
#include <QtGlobal>

#include <optional>

constexpr int kSmsRow = 19;             // the SMS window's row of richieste_query
constexpr int kSmsDevicesColumn = 15;   // the I/O-device block
constexpr int kSmsSolarColumn = 20;     // the solar-status block
constexpr int kSmsTicksPerRequest = 12; // a request every 13th tick
constexpr int kSmsTimerMs = 5000;

// One tick of the server's timer; tick_count runs 0 to 12. Ticks without a
// connected controller do nothing and are not counted.
void sms_timer_tick(qint16& tick_count);

// The port number of the port box: its leading decimal number, 0 when it has
// none; nothing when the number does not fit 16 bits.
std::optional<qint16> sms_port_number(const QString& text);

// One line of the dialogue log: the local date and time as the locale writes
// them, a blank, the text and CR LF.
QString sms_log_line(const QString& text);
