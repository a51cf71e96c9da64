#pragma once
// The link's view of the current customer: the controller's address and the
// four access passwords that the log-in sends. Fixed-width texts: a longer
// value is cut, a shorter one padded with blanks on the right.

#include <QString>
#include <QtGlobal>

#include <optional>

constexpr int kClienteQvipWidth = 41;
constexpr int kClientePasswdWidth = 21;

// The current customer's code: 0 at program start, set by the automatic
// connection and the customer window, never cleared; the update of the
// customer's row after a connection reads it.
extern qint16 cliente_codice;
// The controller's Modbus slave id on the RS485 line; the automatic connection
// sets it before it opens the RS485 link.
extern qint16 RS485_slave_id;

extern QString cliente_QVIP;
extern QString cliente_Passwd_RO;
extern QString cliente_Passwd_RW;
extern QString cliente_Passwd_URO;
extern QString cliente_Passwd_URW;

// text cut or blank-padded to width characters.
QString fixed_width(const QString& text, int width);

// The 16-bit word a password text stands for: hexadecimal digits read up to
// the first other character, blanks skipped, nothing read giving 0. Empty
// when the digits spell more than 16 bits.
std::optional<qint16> password_word(const QString& text);

// The five fields back to blanks.
void reset_cliente();
