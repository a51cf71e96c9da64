#include "link/richieste.h"

#include "core/conversions.h"
#include "link/tcplink.h"

#include <QStringList>

RichiesteQuery richieste_query{};
std::array<comando_modbus, kCodaSlots> coda_comandi{};
qint16 coda_scrivi = 0;
qint16 coda_leggi = 0;
qint16 coda_pendenti = 0;

namespace {

// The number the leading characters of a part form: blanks skipped, an
// optional sign, digits up to the first other character; 0 without digits.
// Large values stop growing once they are out of any octet's range.
qint64 leading_number(const QString& part)
{
    qsizetype i = 0;
    while (i < part.size() && part.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < part.size() && (part.at(i) == QLatin1Char('-') || part.at(i) == QLatin1Char('+')))
        negative = part.at(i++) == QLatin1Char('-');
    qint64 value = 0;
    for (; i < part.size() && part.at(i).isDigit() && part.at(i).unicode() < 128; ++i)
        value = std::min<qint64>(value * 10 + (part.at(i).unicode() - '0'), 1000000);
    return negative ? -value : value;
}

} // namespace

void set_richieste_riga(int row, qint16 value)
{
    if (row < 0 || row >= kRichiesteRows)
        return;
    for (int column = 0; column < kRichiesteServedColumns; ++column)
        richieste_query[row][column] = value;
}

void empty_write_queue()
{
    coda_scrivi = 0;
    coda_leggi = 0;
    coda_pendenti = 0;
}

void accoda_comando(int fc, int indirizzo, int valore)
{
    if (coda_pendenti >= kCodaMaxPending)
        return;
    ++coda_pendenti;
    if (coda_scrivi >= kCodaSlots)
        coda_scrivi = 0;
    coda_comandi[coda_scrivi] = {static_cast<qint16>(fc), static_cast<qint16>(indirizzo),
                                 static_cast<qint16>(valore)};
    ++coda_scrivi;
}

namespace {

// One queued command: one request, its outcome not looked at.
Task<void> invia_comando(comando_modbus command)
{
    co_await MB_query(1, command.fc, command.indirizzo, command.valore);
}

} // namespace

Task<void> invia_coda_comandi()
{
    // The count is read again after every send: commands queued while a send
    // waited go out in this run too.
    while (coda_pendenti > 0) {
        --coda_pendenti;
        if (coda_leggi >= kCodaSlots)
            coda_leggi = 0;
        const comando_modbus command = coda_comandi[coda_leggi];
        ++coda_leggi;
        co_await invia_comando(command);
    }
}

bool ip_to_registers(const QString& text, qint16& first, qint16& second)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    // Four octets and, after a fourth dot, a fifth part that is ignored.
    if (parts.size() < 4 || parts.size() > 5)
        return false;
    int octet[4];
    for (int i = 0; i < 4; ++i) {
        const qint64 value = leading_number(parts.at(i));
        if (value < 0 || value > 255)
            return false;
        octet[i] = static_cast<int>(value);
    }
    first = bytes_to_int(static_cast<quint8>(octet[2]), static_cast<quint8>(octet[3]));
    second = bytes_to_int(static_cast<quint8>(octet[0]), static_cast<quint8>(octet[1]));
    return true;
}
