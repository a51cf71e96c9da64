/*
 * Turns a Modbus-style request into the reply bytes and the text lines that record it. Log-ins
 * (code 17) take their own path; the other codes go through a dispatcher that checks the length,
 * then hands over to a read or write handler. Handlers report a refusal as an ordinary reply with
 * the high bit set in the function code, and an empty reply means silence. Writes change the model
 * that later reads see, while the log-in count, the logged-in flag and the per-register read
 * counts also carry over between requests, so replies depend on the order of calls.
 */
#include "responder.h"

#include <QDateTime>

#include <optional>
#include <utility>

namespace {

constexpr char kIllegalFunction = 0x01;
constexpr char kIllegalAddress = 0x02;
constexpr char kIllegalValue = 0x03;
constexpr char kDeviceFailure = 0x04;

// High byte first. The casts to uint8_t stop a byte of 0x80 or more from being sign-extended: FF
// 00 gives 65280. The caller must have checked that offset + 1 lies inside the PDU.
int word_at(const QByteArray& pdu, int offset)
{
    return (static_cast<uint8_t>(pdu[offset]) << 8) | static_cast<uint8_t>(pdu[offset + 1]);
}

// Echoes the unit id and sets the top bit of the function code, so a refused code 3 comes back as
// 0x83. Needs a PDU of at least two bytes.
QByteArray exception(const QByteArray& pdu, char code)
{
    QByteArray reply;
    reply.append(pdu[0]);
    reply.append(static_cast<char>(static_cast<uint8_t>(pdu[1]) | 0x80));
    reply.append(code);
    return reply;
}

template <typename T>
bool all_seeded(const QMap<int, T>& table, int start, int count)
{
    for (int a = start; a < start + count; ++a)
        if (!table.contains(a))
            return false;
    return true;
}

// The exception a read of count addresses from start earns, if any: 03 for a
// count outside 1 to max_count, 02 past the address space or, when strict,
// past the seeded addresses.
template <typename T>
std::optional<QByteArray> read_refusal(const QByteArray& pdu, const QMap<int, T>& table, int max_count, bool strict)
{
    const int start = word_at(pdu, 2);
    const int count = word_at(pdu, 4);
    if (count < 1 || count > max_count)
        return exception(pdu, kIllegalValue);
    // The sum is taken in int, so it cannot wrap: start 65535 with count 1 gives 65536 and passes,
    // count 2 is refused.
    if (start + count > 65536 || (strict && !all_seeded(table, start, count)))
        return exception(pdu, kIllegalAddress);
    return std::nullopt;
}

// The record of a read request: function code, start and count.
QString read_event(const QByteArray& pdu)
{
    return QStringLiteral("READ fc=%1 addr=%2 count=%3")
        .arg(static_cast<uint8_t>(pdu[1]))
        .arg(word_at(pdu, 2))
        .arg(word_at(pdu, 4));
}

// Reads and single writes carry exactly address and count (or value).
bool plain_request(const QByteArray& pdu) { return pdu.size() == 6; }

} // namespace

Responder::Responder(SimModel model, ResponderOptions options)
    : model_(std::move(model))
    , options_(options)
{
}

Answer Responder::answer(const QByteArray& pdu)
{
    if (pdu.size() >= 2 && static_cast<uint8_t>(pdu[1]) == 17) {
        Answer answer = login(pdu);
        // A silent log-in has an empty reply and leaves the flag alone; once set, the flag stays
        // set.
        logged_in_ = logged_in_ || !answer.pdu.isEmpty();
        return answer;
    }
    // Served before muting, so a muted write still changes the model and its events are still
    // returned.
    Answer answer = serve(pdu);
    if (options_.mute_after_login && logged_in_)
        answer.pdu.clear();
    return answer;
}

Answer Responder::serve(const QByteArray& pdu)
{
    // Too short to hold the unit id and function code that even an exception must echo.
    if (pdu.size() < 2)
        return {};
    const int fc = static_cast<uint8_t>(pdu[1]);
    if (fc == 5 || fc == 6) {
        if (!plain_request(pdu))
            return {exception(pdu, kIllegalValue), {}};
        return fc == 5 ? write_coil(pdu) : write_register(pdu);
    }
    if (fc == 9 || fc == 10) {
        // The length is tested here because a malformed request is still recorded, and read_event
        // needs bytes 2 to 5.
        QStringList events;
        if (options_.log_reads && pdu.size() >= 6)
            events.append(read_event(pdu));
        const auto data = plain_request(pdu) ? read_log(model_.logs, (model_.identity.features & 0x02) != 0, pdu)
                                             : std::nullopt;
        return {data ? with_count(pdu.left(2), *data) : exception(pdu, kIllegalValue), events};
    }
    const bool read = fc == 1 || fc == 2 || fc == 3 || fc == 4 || fc == 8 || fc == 12;
    if (!read)
        return {exception(pdu, kIllegalFunction), {}};
    // Must precede read_event and the handlers, which read bytes 2 to 5 unchecked.
    if (!plain_request(pdu))
        return {exception(pdu, kIllegalValue), {}};
    QStringList events;
    if (options_.log_reads)
        events.append(read_event(pdu));
    // Tested before the count, so a refused block asked for with a bad count earns 02, not 03.
    // This refusal is recorded even when log_reads is off.
    if (const auto refused = refused_read(pdu)) {
        events.append(refused->second);
        return {refused->first, events};
    }
    QByteArray answer;
    // The filter above leaves code 8 as the one case for default.
    switch (fc) {
    case 1: answer = read_bits(pdu, model_.coils); break;
    case 2: answer = read_bits(pdu, model_.discrete); break;
    case 3: answer = read_registers(pdu, model_.holding); break;
    case 4: answer = read_registers(pdu, model_.input); break;
    case 12: answer = read_meter(pdu); break;
    default: answer = read_bits(pdu, model_.flags); break;
    }
    // A read refused (--strict, a count out of range) is logged as the
    // knob's refusals are.
    if (options_.log_reads && answer.size() > 1 && (static_cast<uint8_t>(answer[1]) & 0x80) != 0)
        events.append(QStringLiteral("REFUSED fc=%1 addr=%2 count=%3").arg(fc).arg(word_at(pdu, 2)).arg(word_at(pdu, 4)));
    return {answer, events};
}

// Byte count, then the data; the count lies by one with the bad-count knob.
QByteArray Responder::with_count(const QByteArray& head, const QByteArray& data) const
{
    QByteArray reply = head;
    reply.append(static_cast<char>((data.size() + (options_.bad_count ? 1 : 0)) & 0xFF));
    reply.append(data);
    return reply;
}

// An address without an entry reads 0. Where a register is in several option sets the last
// override below wins: count over clock over flicker. The counters are keyed by address alone, so
// codes 3 and 4 share them.
QByteArray Responder::read_registers(const QByteArray& pdu, const QMap<int, uint16_t>& table) const
{
    if (const auto refused = read_refusal(pdu, table, 125, options_.strict))
        return *refused;
    const int start = word_at(pdu, 2);
    const int count = word_at(pdu, 4);
    QByteArray data;
    for (int a = start; a < start + count; ++a) {
        uint16_t value = table.value(a, 0);
        // A stored 100 reads 100, 101, 100, 101; a stored 0xFFFF wraps to 0 on the odd reads.
        if (options_.flicker_registers.contains(a))
            value = static_cast<uint16_t>(value + (flicker_reads_[a]++ % 2));
        // The value wraps after 10000 half-seconds, that is every 5000 s, so differences must be
        // taken modulo kClockRegisterModulo.
        if (options_.clock_registers.contains(a))
            value = static_cast<uint16_t>(QDateTime::currentMSecsSinceEpoch() / 500 % kClockRegisterModulo);
        if (options_.count_registers.contains(a))
            value = static_cast<uint16_t>(counted_reads_[a]++);
        data.append(static_cast<char>(value >> 8));
        data.append(static_cast<char>(value & 0xFF));
    }
    return with_count(pdu.left(2), data);
}

// Bit k of the answer is address start + k, first byte least significant.
QByteArray Responder::read_bits(const QByteArray& pdu, const QMap<int, bool>& table) const
{
    if (const auto refused = read_refusal(pdu, table, 2000, options_.strict))
        return *refused;
    const int start = word_at(pdu, 2);
    const int count = word_at(pdu, 4);
    // Rounds up to whole bytes: 10 bits take 2 bytes. Bit k = 9 lands in byte 1 under mask 0x02,
    // and the six unused bits stay 0.
    QByteArray data((count + 7) / 8, '\0');
    for (int k = 0; k < count; ++k)
        if (table.value(start + k, false))
            data[k / 8] = static_cast<char>(static_cast<uint8_t>(data[k / 8]) | (1 << (k % 8)));
    return with_count(pdu.left(2), data);
}

// The controller's M-Bus meter request: the start field holds the meter
// number (0 to 39), the count field 1; the answer is the meter's record.
QByteArray Responder::read_meter(const QByteArray& pdu) const
{
    const int meter = word_at(pdu, 2);
    if (word_at(pdu, 4) != 1)
        return exception(pdu, kIllegalValue);
    if (meter >= kMeterCount || (options_.strict && !model_.meters.contains(meter)))
        return exception(pdu, kIllegalAddress);
    // Without strict, a meter the seed never named reads as a full record of zeros.
    return with_count(pdu.left(2), model_.meters.value(meter, QByteArray(kMeterRecordSize, '\0')));
}

// A read of a block the knob refuses: exception 02, recorded as
// "REFUSED fc=F addr=A count=N".
std::optional<std::pair<QByteArray, QString>> Responder::refused_read(const QByteArray& pdu) const
{
    const int fc = static_cast<uint8_t>(pdu[1]);
    // Compares the start address alone: with 100 in the set, a read of 5 from 98 is still answered
    // although it covers 100.
    if (fc > 4 || !options_.refused_reads.contains(word_at(pdu, 2)))
        return std::nullopt;
    return std::pair{exception(pdu, kIllegalAddress), QStringLiteral("REFUSED fc=%1 addr=%2 count=%3")
                                                          .arg(fc)
                                                          .arg(word_at(pdu, 2))
                                                          .arg(word_at(pdu, 4))};
}

Answer Responder::write_coil(const QByteArray& pdu)
{
    const int address = word_at(pdu, 2);
    const int value = word_at(pdu, 4);
    // A coil write carries 0xFF00 for on and 0x0000 for off; a value of 1 is refused with 03.
    if (value != 0xFF00 && value != 0x0000)
        return {exception(pdu, kIllegalValue), {}};
    if (options_.strict && !model_.coils.contains(address))
        return {exception(pdu, kIllegalAddress), {}};
    if (options_.refused_coils.contains(address))
        return {exception(pdu, kDeviceFailure),
                {QStringLiteral("REFUSED fc=5 addr=%1 value=%2").arg(address).arg(value == 0xFF00 ? 1 : 0)}};
    // Without strict this may create the entry.
    model_.coils[address] = value == 0xFF00;
    // A successful write is acknowledged by echoing the request.
    return {pdu, {QStringLiteral("WRITE fc=5 addr=%1 value=%2").arg(address).arg(value == 0xFF00 ? 1 : 0)}};
}

Answer Responder::write_register(const QByteArray& pdu)
{
    const int address = word_at(pdu, 2);
    const int value = word_at(pdu, 4);
    if (options_.strict && !model_.holding.contains(address))
        return {exception(pdu, kIllegalAddress), {}};
    if (options_.refused_registers.contains(address))
        return {exception(pdu, kDeviceFailure),
                {QStringLiteral("REFUSED fc=6 addr=%1 value=%2").arg(address).arg(static_cast<int16_t>(value))}};
    model_.holding[address] = static_cast<uint16_t>(value);
    // Recorded as signed: 0x8300 is logged as -32000, the way a seed file may write it.
    return {pdu, {QStringLiteral("WRITE fc=6 addr=%1 value=%2").arg(address).arg(static_cast<int16_t>(value))}};
}

// The request carries the RO, RW, URO and URW password words after the
// function code. The controller's handling of a wrong password is not known:
// it answers as for the right ones and the record says which words differed.
Answer Responder::login(const QByteArray& pdu)
{
    // Silent log-ins count too: with silent_logins = 2, the third is the first to be answered.
    ++logins_;
    const QString number = QString::number(logins_);
    if (logins_ <= options_.silent_logins)
        return {{}, {QStringLiteral("LOGIN %1 silent").arg(number)}};

    // Must keep the order of the passwords array, which the seed parser fills as ro, rw, uro, urw.
    static const char* const names[] = {"RO", "RW", "URO", "URW"};
    QStringList wrong;
    for (int i = 0; i < 4; ++i) {
        const int offset = 2 + 2 * i;
        // A word the request is too short to hold counts as 0, so it matches a password left at 0.
        const int word = pdu.size() >= offset + 2 ? word_at(pdu, offset) : 0;
        if (word != model_.identity.passwords[static_cast<size_t>(i)])
            wrong.append(QLatin1String(names[i]));
    }

    const SimIdentity& id = model_.identity;
    QByteArray data;
    const auto put = [&data](int byte) { data.append(static_cast<char>(byte & 0xFF)); };
    // The order of these calls is the reply layout, 25 bytes in all; the first lands at byte 3,
    // after unit id, function code and byte count.
    put(id.firmware_major);
    put(id.firmware_minor);
    for (int p : id.protocol)
        put(p);
    for (int s : id.serial)
        put(s);
    put(id.maker);
    put(id.model);
    put(id.board);
    put(id.recipes);
    put(id.rtc_events);
    // put keeps the low byte, so a capacity of 1000 goes out as 3, 232.
    put(id.event_log >> 8);
    put(id.event_log);
    put(id.data_log);
    put(id.analog_inputs);
    put(id.analog_outputs);
    put(id.features);
    put(id.rs485_devices);
    put(id.mixing_valves);
    put(id.device_registers);
    // The final true also allows cutting: data_length 20 drops the last five bytes, 30 adds five
    // zeros. The byte count follows the resulting length.
    data = data.leftJustified(id.data_length, '\0', true);

    const QString passwords = wrong.isEmpty() ? QStringLiteral("ok") : QStringLiteral("wrong:") + wrong.join(QLatin1Char(','));
    return {with_count(pdu.left(2), data), {QStringLiteral("LOGIN %1 passwords=%2").arg(number, passwords)}};
}
