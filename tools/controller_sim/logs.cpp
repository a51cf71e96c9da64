/*
 * Parses seed lines into two sparse maps of records and answers register reads out of them.
 * parse_log_line fills the maps by record index; read_log later splits each register number into
 * record and field, so a read may start inside a record and span several. The record size of a
 * sample is applied only when reading, so one seeded sample serves both layouts.
 */
#include "logs.h"

#include <QStringList>

namespace {

constexpr int kMaxRegisters = 125;

// Big-endian; the casts keep bytes from 0x80 up from sign-extending into the result. Needs offset
// + 1 inside pdu.
int word_at(const QByteArray& pdu, int offset)
{
    return (static_cast<uint8_t>(pdu[offset]) << 8) | static_cast<uint8_t>(pdu[offset + 1]);
}

std::optional<long long> number(const QString& token, long long low, long long high)
{
    bool ok = false;
    const long long value = token.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                                ? token.mid(2).toLongLong(&ok, 16)
                                : token.toLongLong(&ok, 10);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

// Register r of the event log.
uint16_t event_register(const SimLogs& logs, int r)
{
    const auto it = logs.events.constFind(r / kSimEventRegisters);
    return it == logs.events.constEnd() ? 0 : (*it)[static_cast<size_t>(r % kSimEventRegisters)];
}

// Register r of the data log with records of record_size registers.
uint16_t sample_register(const SimLogs& logs, int record_size, int r)
{
    // With 12-register records, register 27 is field 3 of record 2, so values[1]; with 10 it is
    // field 7, so values[5].
    const auto it = logs.samples.constFind(r / record_size);
    if (it == logs.samples.constEnd())
        return 0;
    const int field = r % record_size;
    if (field == 0)
        return static_cast<uint16_t>((it->day << 8) | it->month);
    if (field == 1)
        return static_cast<uint16_t>((it->minute << 8) | it->hour);
    return it->values[static_cast<size_t>(field - 2)];
}

} // namespace

bool is_log_line(const QString& first_word)
{
    return first_word.compare(QLatin1String("event"), Qt::CaseInsensitive) == 0 ||
           first_word.compare(QLatin1String("datalog"), Qt::CaseInsensitive) == 0;
}

std::optional<QString> parse_log_line(SimLogs& logs, const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return QStringLiteral("expected '='");
    const QStringList left = line.left(eq).simplified().split(QLatin1Char(' '));
    // SkipEmptyParts turns nothing after '=' into an empty list, which the size checks below
    // refuse.
    const QStringList right = line.mid(eq + 1).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const bool event = left[0].compare(QLatin1String("event"), Qt::CaseInsensitive) == 0;
    // The limits are the last records that fit whole below register 65536: 7280 x 9 + 8 = 65528
    // and 5460 x 12 + 11 = 65531.
    const auto index = left.size() == 2 ? number(left[1], 0, event ? 7280 : 5460) : std::nullopt;
    if (!index)
        return QStringLiteral("expected '%1 <n> ='").arg(left[0]);
    QList<uint16_t> values;
    for (const QString& token : right) {
        const auto v = number(token, -32768, 65535);
        if (!v)
            return QStringLiteral("not a 16-bit value: %1").arg(token);
        // Negative values are kept as two's complement: -1 is stored as 65535.
        values.append(static_cast<uint16_t>(*v & 0xFFFF));
    }
    const int n = static_cast<int>(*index);
    if (event) {
        if (values.size() != kSimEventRegisters)
            return QStringLiteral("an event is nine values");
        std::array<uint16_t, kSimEventRegisters> record{};
        std::copy(values.cbegin(), values.cend(), record.begin());
        // A second line for the same index replaces the first.
        logs.events[n] = record;
        return std::nullopt;
    }
    if (values.size() < 4 || values.size() > 4 + kSimSampleValues)
        return QStringLiteral("a sample is day, month, hour, minute and up to ten values");
    // Negative input has already wrapped to a large unsigned value, so it fails here too: -1
    // arrives as 65535.
    for (int i = 0; i < 4; ++i)
        if (values[i] > 255)
            return QStringLiteral("day, month, hour and minute are one byte each");
    SimSample sample{values[0], values[1], values[2], values[3], {}};
    std::copy(values.cbegin() + 4, values.cend(), sample.values.begin());
    logs.samples[n] = sample;
    return std::nullopt;
}

std::optional<QByteArray> read_log(const SimLogs& logs, bool solar, const QByteArray& pdu)
{
    const int start = word_at(pdu, 2);
    const int count = word_at(pdu, 4);
    // The sum may equal 65536, so register 65535 itself can still be read.
    if (count < 1 || count > kMaxRegisters || start + count > 65536)
        return std::nullopt;
    const bool events = static_cast<uint8_t>(pdu[1]) == 9;
    const int record_size = solar ? 12 : 10;
    QByteArray data;
    for (int r = start; r < start + count; ++r) {
        const uint16_t value = events ? event_register(logs, r) : sample_register(logs, record_size, r);
        data.append(static_cast<char>(value >> 8));
        data.append(static_cast<char>(value & 0xFF));
    }
    return data;
}
