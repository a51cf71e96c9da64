#include "link/richieste.h"

#include "core/conversions.h"
#include "link/decodersteps.h"
#include "link/tcplink.h"

#include <QList>
#include <QStringView>

#include <utility>

RichiesteQuery richieste_query{};
std::array<comando_modbus, kCodaSlots> coda_comandi{};
qint16 coda_scrivi = 0;
qint16 coda_leggi = 0;
qint16 coda_pendenti = 0;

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

std::function<void(const QString& why)> byte_write_refused;

namespace {

// The number of the last ask a write made, and that of each cell's last one.
quint64 ask_serial = 0;
std::array<std::array<quint64, kRichiesteColumns>, kRichiesteRows> asked_after_write{};
// By column: the number of the last write that asked for it, in any row.
std::array<quint64, kRichiesteColumns> column_written{};

void ask_after_write(const AskAfterWrite& ask)
{
    if (ask.empty() || ask.row >= kRichiesteRows)
        return;
    ++ask_serial;
    for (int column = 0; column < kRichiesteColumns; ++column) {
        if (!(ask.columns & (1u << column)))
            continue;
        richieste_query[ask.row][column] = 1;
        asked_after_write[ask.row][column] = ask_serial;
        column_written[static_cast<std::size_t>(column)] = ask_serial;
    }
}

void accoda(const comando_modbus& command)
{
    if (coda_pendenti >= kCodaMaxPending)
        return;
    ++coda_pendenti;
    if (coda_scrivi >= kCodaSlots)
        coda_scrivi = 0;
    coda_comandi[coda_scrivi] = command;
    ++coda_scrivi;
}

// The controller's "no data" value: the register's bytes are not known.
constexpr qint16 kRegisterNoData = -32000;

// Reads of the register a one-byte write makes before it says the register's
// other byte unknown.
constexpr int kByteWriteReads = 3;

// A one-byte write: the register as the controller holds it now (its read
// taken, or said unchanged: the value stored last is the controller's), with
// the one byte replaced. The register is read again while its bytes are not
// known; nothing is written when no read tells them.
Task<void> send_byte_command(comando_modbus command)
{
    const auto refused = [&command](const QString& why) {
        if (!byte_write_refused)
            return;
        if (command.campo.isEmpty())
            byte_write_refused(QStringLiteral("Register %1 not written: %2").arg(command.indirizzo).arg(why));
        else
            byte_write_refused(QStringLiteral("%1: %2 (register %3)").arg(command.campo, why).arg(command.indirizzo));
    };
    bool read = false;
    for (int i = 0; i < kByteWriteReads && !read; ++i)
        read = co_await ask_registers(kReadHoldingRegisters, command.indirizzo, 1) && tcp_last_answer_known();
    if (!read) {
        refused(QStringLiteral("its other byte could not be read from the controller"));
        co_return;
    }
    const qint16 held = answer_register(0);
    if (held == kRegisterNoData) {
        refused(QStringLiteral("the controller holds no data in it"));
        co_return;
    }
    const int shift = command.byte == 1 ? 8 : 0;
    const quint16 kept = static_cast<quint16>(held) & static_cast<quint16>(~(0xFF << shift));
    const quint16 word = kept | static_cast<quint16>((command.valore & 0xFF) << shift);
    co_await MB_query(kControllerUnit, 6, command.indirizzo, static_cast<qint16>(word));
}

// One queued command: one request (a one-byte write: a read, then the
// write), its outcome not looked at.
Task<void> invia_comando(comando_modbus command)
{
    if (command.byte >= 0)
        co_await send_byte_command(command);
    else
        co_await MB_query(1, command.fc, command.indirizzo, command.valore);
    // Sent or not, the block is read again: it shows what the controller holds.
    ask_after_write(command.ask);
}

} // namespace

void accoda_comando(int fc, int indirizzo, int valore, AskAfterWrite ask)
{
    accoda({static_cast<qint16>(fc), static_cast<qint16>(indirizzo), static_cast<qint16>(valore), -1, ask, {}});
}

void accoda_byte(int indirizzo, int byte, int valore, AskAfterWrite ask, const QString& campo)
{
    accoda({6, static_cast<qint16>(indirizzo), static_cast<qint16>(valore), static_cast<qint8>(byte == 1 ? 1 : 0),
            ask, campo});
}

void forget_asks_after_write(int row, quint32 columns)
{
    for (int i = 0; i < coda_pendenti; ++i) {
        comando_modbus& command = coda_comandi[static_cast<size_t>((coda_leggi + i) % kCodaSlots)];
        if (command.ask.row == row)
            command.ask.columns &= ~columns;
    }
    if (row < 0 || row >= kRichiesteRows)
        return;
    for (int column = 0; column < kRichiesteColumns; ++column)
        if (columns & (1u << column))
            asked_after_write[row][column] = 0;
}

quint64 asks_after_write_serial()
{
    return ask_serial;
}

quint64 last_write_asking(int column)
{
    if (column < 0 || column >= kRichiesteColumns)
        return 0;
    return column_written[static_cast<std::size_t>(column)];
}

void hold_asks_after_write(int column, quint64 since)
{
    if (column < 0 || column >= kRichiesteColumns)
        return;
    const quint32 bit = 1u << column;
    for (int row = 0; row < kRichiesteRows; ++row)
        if (asked_after_write[row][column] > since)
            richieste_query[row][column] = 1;
    for (int i = 0; i < coda_pendenti; ++i) {
        const AskAfterWrite& ask = coda_comandi[static_cast<size_t>((coda_leggi + i) % kCodaSlots)].ask;
        if (!ask.empty() && ask.row < kRichiesteRows && (ask.columns & bit))
            richieste_query[ask.row][column] = 1;
    }
}

namespace {

bool queue_being_sent = false;

} // namespace

bool write_queue_being_sent()
{
    return queue_being_sent;
}

Task<void> invia_coda_comandi()
{
    if (coda_pendenti <= 0)
        co_return;
    // A one-byte write reads its register first: that read must not start
    // another run of the queue inside this one.
    const bool outer = !std::exchange(queue_being_sent, true);
    struct EndOfRun {
        bool outer;
        ~EndOfRun()
        {
            if (outer)
                queue_being_sent = false;
        }
    } end_of_run{outer};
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

namespace {

// One part of a dotted address: one to three decimal digits, 0 to 255; -1
// for anything else.
int octet_of(QStringView part)
{
    if (part.isEmpty() || part.size() > 3)
        return -1;
    int value = 0;
    for (const QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value <= 255 ? value : -1;
}

} // namespace

bool ip_to_registers(const QString& text, qint16& first, qint16& second)
{
    // Four parts and nothing else: no blank, sign, empty or fifth part.
    const QList<QStringView> parts = QStringView(text).split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    int octet[4];
    for (int i = 0; i < 4; ++i) {
        octet[i] = octet_of(parts.at(i));
        if (octet[i] < 0)
            return false;
    }
    first = bytes_to_int(static_cast<quint8>(octet[2]), static_cast<quint8>(octet[3]));
    second = bytes_to_int(static_cast<quint8>(octet[0]), static_cast<quint8>(octet[1]));
    return true;
}
