/*
 * Holds the SMS window's logic that needs no widgets: raising its request flags on a timer tick,
 * reading a port number and stamping a log line.
 */
#include "notices/smsserver.h"

#include "core/dateconversion.h"
#include "core/services.h"
#include "link/identity.h"
#include "link/richieste.h"
#include "notices/emailserver.h"

void sms_timer_tick(qint16& tick_count)
{
    if (!controllore_connesso())
        return;
    auto& row = richieste_query[kSmsRow];
    const qint16 tipo = scheda_connessa.tipo_scheda;
    if ((tipo == 4 || tipo >= 14) && row[0] == 2)
        row[0] = 0;
    if (tick_count < kSmsTicksPerRequest) {
        ++tick_count;
        return;
    }
    row[0] = 1;
    row[kSmsDevicesColumn] = 1;
    row[kSmsSolarColumn] = 1;
    tick_count = 0;
}

std::optional<qint16> sms_port_number(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype n = 0;
    while (n < t.size() && t.at(n).isDigit() && t.at(n).unicode() < 128)
        ++n;
    if (n == 0)
        return qint16{0};
    bool ok = false;
    // ok turns false when the digits overflow 64 bits, and the range check catches the rest:
    // "4abc" gives 4, "-1" gives 0 and "32768" gives nothing.
    const qint64 value = t.left(n).toLongLong(&ok);
    if (!ok || value > 32767)
        return std::nullopt;
    return static_cast<qint16>(value);
}

QString sms_log_line(const QString& text)
{
    return general_date_text(clock_service().local_now()) + u' ' + text + QStringLiteral("\r\n");
}
