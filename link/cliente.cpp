/*
 * Keeps the customer data of the link as blank-filled texts of fixed width and reads a password
 * text as a 16-bit word. fixed_width gives the shape that reset_cliente restores, and
 * password_word skips the blanks this padding adds.
 */
#include "link/cliente.h"

qint16 cliente_codice = 0;
qint16 RS485_slave_id = 0;
QString cliente_QVIP = QString(kClienteQvipWidth, QLatin1Char(' '));
QString cliente_Passwd_RO = QString(kClientePasswdWidth, QLatin1Char(' '));
QString cliente_Passwd_RW = QString(kClientePasswdWidth, QLatin1Char(' '));
QString cliente_Passwd_URO = QString(kClientePasswdWidth, QLatin1Char(' '));
QString cliente_Passwd_URW = QString(kClientePasswdWidth, QLatin1Char(' '));

namespace {

constexpr quint32 kWordMax = 0xFFFF;

int hex_digit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

} // namespace

QString fixed_width(const QString& text, int width)
{
    return text.left(width).leftJustified(width, QLatin1Char(' '));
}

std::optional<qint16> password_word(const QString& text)
{
    quint32 value = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char(' '))
            continue;
        const int digit = hex_digit(c);
        if (digit < 0)
            break;
        value = value * 16 + static_cast<quint32>(digit);
        // Tested after each digit, so value is at most 0xFFFF before the next multiplication and
        // cannot wrap: "12345" reaches 0x12345 and gives nothing.
        if (value > kWordMax)
            return std::nullopt;
    }
    // Words from 8000 up come out negative: "FFFF" gives -1.
    return static_cast<qint16>(static_cast<quint16>(value));
}

void reset_cliente()
{
    // cliente_codice and RS485_slave_id keep their values here.
    cliente_QVIP = fixed_width(QString(), kClienteQvipWidth);
    cliente_Passwd_RO = fixed_width(QString(), kClientePasswdWidth);
    cliente_Passwd_RW = fixed_width(QString(), kClientePasswdWidth);
    cliente_Passwd_URO = fixed_width(QString(), kClientePasswdWidth);
    cliente_Passwd_URW = fixed_width(QString(), kClientePasswdWidth);
}
