/*
 * Turns seed text into a table of simulated Modbus RTU slaves and builds the bytes each one
 * answers with. The seed parser and the single-statement entry share one line parser, so both take
 * the same statements, and a slave's device line must come before the other statements that name
 * its id. A request goes the other way: the slave is looked up and may stay silent, its handler
 * builds a body without CRC, and the faults asked for and the CRC are put on last. Function 5 and
 * 6 writes change the same tables that later reads use. Nothing here waits; delays are only stored
 * on the device.
 */
#include "devices.h"
#include "iomodules.h"
#include "zenta.h"

#include <QStringList>

#include <cstdio>

namespace {

// Both limits keep the answer's one-byte length field in range: 125 registers are 250 bytes, and
// so are 2000 bits.
constexpr int kMaxRegisters = 125;
constexpr int kMaxBits = 2000;
// Devices of this type give the longer identification answer and log their coil writes. The
// register layout does not depend on it; the ml word asks for that.
constexpr int kCompactType = 4;

// Reads decimal, or hex after 0x. Base 10 is explicit, so "010" is 10 and not octal. Empty text,
// trailing characters and values beyond int give nullopt; a negative decimal passes, so callers
// check their own range.
std::optional<int> number(const QString& text)
{
    bool ok = false;
    const int value = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toInt(&ok, 16)
                                                                                 : text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Takes exactly two parts of 0 to 255, since each is later sent as one byte. The parts are whole
// numbers, so "1.10" has minor 10, not 1. On failure major and minor keep their values.
bool version(const QString& text, int& major, int& minor)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 2)
        return false;
    const auto a = number(parts.at(0));
    const auto b = number(parts.at(1));
    if (!a || !b || *a < 0 || *a > 255 || *b < 0 || *b > 255)
        return false;
    major = *a;
    minor = *b;
    return true;
}

bool byte_option(const QString& value, int& target)
{
    const auto n = number(value);
    if (!n || *n < 0 || *n > 255)
        return false;
    target = *n;
    return true;
}

// One "key=value" or flag word of a device line.
bool device_option(SimDevice& d, const QString& word)
{
    // A word without '=' becomes the key with an empty value. The flags below compare the whole
    // word, so "silent=1" matches none of them and is refused at the end.
    const QString key = word.section(QLatin1Char('='), 0, 0);
    const QString value = word.section(QLatin1Char('='), 1);
    if (word == QLatin1String("silent")) {
        d.silent = true;
        return true;
    }
    if (word == QLatin1String("badcrc")) {
        d.bad_crc = true;
        return true;
    }
    if (word == QLatin1String("ml")) {
        d.ml_layout = true;
        return true;
    }
    if (word == QLatin1String("bytewise")) {
        d.bytewise = true;
        return true;
    }
    if (word == QLatin1String("short")) {
        d.short_answers = true;
        return true;
    }
    if (word == QLatin1String("lambda")) {
        d.lambda_layout = true;
        return true;
    }
    if (word == QLatin1String("io")) {
        d.io_layout = true;
        return true;
    }
    if (word == QLatin1String("zenta")) {
        d.zenta_layout = true;
        return true;
    }
    // "refuse=3:100" makes function 3 reads that start at 100 fail. Without the colon the start is
    // empty and the option is refused.
    if (key == QLatin1String("refuse")) {
        const auto fc = number(value.section(QLatin1Char(':'), 0, 0));
        const auto start = number(value.section(QLatin1Char(':'), 1));
        if (!fc || *fc < 1 || *fc > 4 || !start || *start < 0 || *start > 65535)
            return false;
        d.refuse_fc = *fc;
        d.refuse_start = *start;
        return true;
    }
    // "late=50-80" gives a range and "late=50" the range 50 to 50. Text that is no number turns
    // into -1, which the last check refuses, as it does a top below the bottom.
    if (key == QLatin1String("late")) {
        const auto n = number(value.section(QLatin1Char('-'), 0, 0));
        const auto top = value.contains(QLatin1Char('-')) ? number(value.section(QLatin1Char('-'), 1)) : n;
        d.late_ms = n ? *n : -1;
        d.late_max_ms = top ? *top : -1;
        return d.late_ms >= 0 && d.late_max_ms >= d.late_ms;
    }
    if (key == QLatin1String("idlate")) {
        const auto n = number(value);
        d.id_late_ms = n ? *n : -1;
        return d.id_late_ms >= 0;
    }
    if (key == QLatin1String("fw"))
        return version(value, d.fw_major, d.fw_minor);
    if (key == QLatin1String("rev"))
        return version(value, d.rev_major, d.rev_minor);
    if (key == QLatin1String("type"))
        return byte_option(value, d.type);
    if (key == QLatin1String("dip"))
        return byte_option(value, d.dip);
    if (key == QLatin1String("maker"))
        return byte_option(value, d.maker);
    if (key == QLatin1String("boiler"))
        return byte_option(value, d.boiler);
    if (key == QLatin1String("recipes"))
        return byte_option(value, d.recipes);
    if (key == QLatin1String("options"))
        return byte_option(value, d.options);
    return false;
}

// Stores the values at consecutive addresses from start, over whatever a layout or an earlier line
// put there. Returns an empty string on success, otherwise the message.
QString table_values(SimDevice& d, const QString& table, int start, const QStringList& values)
{
    for (int k = 0; k < values.size(); ++k) {
        const auto v = number(values.at(k));
        if (!v)
            return QStringLiteral("bad value '%1'").arg(values.at(k));
        const int address = start + k;
        if (table == QLatin1String("hr") || table == QLatin1String("ir")) {
            // Allows both signed and unsigned notation for the same 16 bits: -1 is stored as
            // 65535.
            if (*v < -32768 || *v > 65535)
                return QStringLiteral("register value out of range");
            (table == QLatin1String("hr") ? d.holding : d.input)[address] = static_cast<uint16_t>(*v);
        } else {
            if (*v != 0 && *v != 1)
                return QStringLiteral("bit value must be 0 or 1");
            (table == QLatin1String("coil") ? d.coils : d.discrete)[address] = *v == 1;
        }
    }
    return {};
}

// The compact controller's registers for its option bits (see devices.h).
void lay_out_compact(SimDevice& d)
{
    const auto on = [&d](int bit) { return ((d.options >> bit) & 1) != 0; };
    // The position in this list is the register address and the entry is the record field, so a
    // group left out moves all later fields down. With no option bits set, field 97 lands in
    // register 64, which reads 1097; with only bit 6 set, fields 67 to 76 take registers 64 to 73
    // and field 97 moves to 74.
    QList<int> words; // record field per holding register, -1 unused
    for (int w = 0; w < 40; ++w)
        words << w;
    words << 41 << 43 << 44 << 45 << 47 << 48;
    for (int w = 49; w <= 66; ++w)
        words << w;
    // The groups follow the order of the registers, not of the option bits; swapping two blocks
    // would change the addresses whenever both bits are set.
    if (on(6))
        for (int w = 67; w <= 76; ++w)
            words << w;
    if (on(7))
        words << 77 << 78 << 79;
    if (on(3))
        words << 80 << 81;
    if (on(4))
        words << 82 << 83;
    if (on(5))
        words << 88 << 89;
    // Without bit 0, field 93 keeps its register and reads 9999, so fields 94 to 96 stay where
    // they are.
    if (on(2))
        words << 90 << 91 << 92 << (on(0) ? 93 : -1) << 94 << 95 << 96;
    words << 97 << 98 << 99 << 100 << 101 << 46 << 40 << 42;
    for (int r = 0; r < words.size(); ++r)
        d.holding[r] = static_cast<uint16_t>(words.at(r) < 0 ? 9999 : 1000 + words.at(r));

    // Same scheme as above. With bits 2, 6 and 7 all set, live value v sits in input register v;
    // with none of them, register 8 already holds value 13 and reads 513.
    QList<int> values; // live value per input register
    for (int v = 0; v < 8; ++v)
        values << v;
    if (on(2))
        values << 8 << 9 << 10 << 11 << 12;
    values << 13 << 14 << 15 << 16;
    if (on(6))
        values << 17;
    if (on(7))
        values << 18;
    if (on(2))
        values << 19 << 20 << 21;
    for (int r = 0; r < values.size(); ++r)
        d.input[r] = static_cast<uint16_t>(500 + values.at(r));
}

// A lambda module's registers by model (type 3 Lambda-M1, 7 Lambda-M3, 5
// Lambda-M4): holding register k holds 100 + k and input register k 1000 + k
// over the model's block, coils 0 and 2 are on, inputs 0 and 1 are set.
bool lay_out_lambda(SimDevice& d)
{
    int holding = 0;
    int input = 0;
    switch (d.type) {
    case 3:
        holding = 14;
        input = 9;
        break;
    case 7:
        holding = 17;
        input = 15;
        break;
    case 5:
        holding = 20;
        input = 18;
        break;
    default:
        return false;
    }
    for (int k = 0; k < holding; ++k)
        d.holding[k] = static_cast<uint16_t>(100 + k);
    for (int k = 0; k < input; ++k)
        d.input[k] = static_cast<uint16_t>(1000 + k);
    d.coils[0] = true;
    d.coils[2] = true;
    d.discrete[0] = true;
    d.discrete[1] = true;
    return true;
}

// Carries out one statement on the line and returns an empty string on success, otherwise the
// message. The caller must pass at least one word.
QString parse_line(SimLine& line, const QStringList& words)
{
    const QString& what = words.at(0);
    if (words.size() < 2)
        return QStringLiteral("missing slave id");
    const auto id = number(words.at(1));
    if (!id || *id < 1 || *id > 247)
        return QStringLiteral("slave id must be 1 to 247");
    if (what == QLatin1String("device")) {
        SimDevice d;
        for (int i = 2; i < words.size(); ++i)
            if (!device_option(d, words.at(i)))
                return QStringLiteral("bad device option '%1'").arg(words.at(i));
        // The layouts run after all words are read because they depend on type and options; "ml
        // options=4" and "options=4 ml" therefore give the same device.
        if (d.ml_layout)
            lay_out_compact(d);
        if (d.lambda_layout && !lay_out_lambda(d))
            return QStringLiteral("lambda needs type 3, 5 or 7");
        if (d.io_layout && !lay_out_io_module(d))
            return QStringLiteral("io needs type 1, 6 or 13");
        if (d.zenta_layout && !lay_out_zenta(d))
            return QStringLiteral("zenta needs type 2, 8 or 11");
        // A second device line for the same id replaces the whole device, including its tables,
        // mute and ignored functions.
        line[*id] = d;
        return {};
    }
    if (what == QLatin1String("late")) {
        if (!line.contains(*id))
            return QStringLiteral("no device line for id %1").arg(*id);
        // A missing word reads as empty text and so fails as a number. Without a count it is 1:
        // "late 5 200" stores 200 ms and a count of 1 for slave 5.
        const auto ms = number(words.value(2));
        const auto count = words.size() > 3 ? number(words.at(3)) : std::optional<int>(1);
        if (!ms || *ms < 0 || !count || *count < 0)
            return QStringLiteral("late needs a delay in ms and a count");
        line[*id].late_next_ms = *ms;
        line[*id].late_next = *count;
        return {};
    }
    if (what == QLatin1String("mute")) {
        if (!line.contains(*id))
            return QStringLiteral("no device line for id %1").arg(*id);
        const auto ms = number(words.value(2));
        if (!ms || *ms < 0)
            return QStringLiteral("mute needs a length in ms");
        // The time runs from the moment the statement is parsed. A length of 0 is expired at once
        // and so ends an earlier mute.
        line[*id].muted_until = QDeadlineTimer(*ms, Qt::PreciseTimer);
        return {};
    }
    if (what == QLatin1String("ignore")) {
        if (!line.contains(*id))
            return QStringLiteral("no device line for id %1").arg(*id);
        // The codes are collected first, so a bad one leaves the old list in place. The new list
        // replaces the old one; a statement without codes clears it.
        QList<int> fcs;
        for (int i = 2; i < words.size(); ++i) {
            const auto fc = number(words.at(i));
            if (!fc || *fc < 1 || *fc > 127)
                return QStringLiteral("ignore takes function codes from 1 to 127");
            fcs.append(*fc);
        }
        line[*id].ignored_fcs = fcs;
        return {};
    }
    if (what == QLatin1String("alarms")) {
        if (!line.contains(*id))
            return QStringLiteral("no device line for id %1").arg(*id);
        // Parsed as 64 bits because number() stops at the int range, while the flags may use all
        // 32 bits, as in 0x80000000.
        bool ok = false;
        const QString text = words.value(2);
        const qulonglong v = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toULongLong(&ok, 16)
                                                                                     : text.toULongLong(&ok, 10);
        if (!ok || v > 0xFFFFFFFFull)
            return QStringLiteral("bad alarm flags");
        line[*id].alarms = static_cast<uint32_t>(v);
        return {};
    }
    if (what != QLatin1String("hr") && what != QLatin1String("ir") && what != QLatin1String("coil") &&
        what != QLatin1String("di"))
        return QStringLiteral("unknown statement '%1'").arg(what);
    if (!line.contains(*id))
        return QStringLiteral("no device line for id %1").arg(*id);
    const auto start = words.size() > 2 ? number(words.at(2)) : std::nullopt;
    if (!start || *start < 0 || *start > 65535)
        return QStringLiteral("bad start address");
    return table_values(line[*id], what, *start, words.mid(3));
}

// An exception answer is the slave id, the function code with its top bit set, and the reason:
// function 3 refused with code 2 gives 83 02 after the id.
QByteArray exception(const QByteArray& request, int code)
{
    QByteArray out = request.left(1);
    out.append(static_cast<char>(request.at(1) | 0x80));
    out.append(static_cast<char>(code));
    return out;
}

// Reads two bytes, high one first: 01 F4 is 500. The caller must make sure that i + 1 is inside
// the array. The casts keep bytes from 0x80 up from turning negative where char is signed.
int be16(const QByteArray& b, int i)
{
    return (static_cast<uint8_t>(b.at(i)) << 8) | static_cast<uint8_t>(b.at(i + 1));
}

// The third byte counts what follows it: four version bytes, type and dip make 6; for the compact
// type, five bytes, four settings and six zeros make 15. A field added here must change that count
// too.
QByteArray identification(int id, const SimDevice& d)
{
    QByteArray out;
    out.append(static_cast<char>(id));
    out.append(static_cast<char>(17));
    const bool compact = d.type == kCompactType;
    out.append(static_cast<char>(compact ? 15 : 6));
    for (int b : {d.fw_major, d.fw_minor, d.rev_major, d.rev_minor, d.type})
        out.append(static_cast<char>(b));
    if (!compact) {
        out.append(static_cast<char>(d.dip));
        return out;
    }
    for (int b : {d.maker, d.boiler, d.recipes, d.options})
        out.append(static_cast<char>(b));
    out.append(QByteArray(6, '\0')); // high byte of the options and spare bytes
    return out;
}

// Bit k of the answer goes into byte k / 8, lowest bit first, and unused top bits stay 0. With
// coils 0 and 2 on, reading 3 coils from 0 gives one data byte, 05. Addresses not in the table
// read as off.
QByteArray read_bits(const QByteArray& request, const QMap<int, bool>& table)
{
    const int start = be16(request, 2);
    const int count = be16(request, 4);
    if (count < 1 || count > kMaxBits)
        return exception(request, 3);
    QByteArray out = request.left(2);
    const int bytes = (count + 7) / 8;
    out.append(static_cast<char>(bytes));
    QByteArray data(bytes, '\0');
    for (int k = 0; k < count; ++k)
        if (table.value(start + k, false))
            data[k / 8] = static_cast<char>(data.at(k / 8) | (1 << (k % 8)));
    return out + data;
}

// Each register goes out high byte first, and an address not in the table reads as 0, so a read
// outside the seeded block still succeeds.
QByteArray read_registers(const QByteArray& request, const QMap<int, uint16_t>& table)
{
    const int start = be16(request, 2);
    const int count = be16(request, 4);
    if (count < 1 || count > kMaxRegisters)
        return exception(request, 3);
    QByteArray out = request.left(2);
    out.append(static_cast<char>(2 * count));
    for (int k = 0; k < count; ++k) {
        const uint16_t v = table.value(start + k, 0);
        out.append(static_cast<char>(v >> 8));
        out.append(static_cast<char>(v & 0xFF));
    }
    return out;
}

// The write log of the compact controller's coils: one line per function 5
// write, "WRITE id=I coil=C value=ON|OFF|V".
void log_coil_write(int id, int coil, int value)
{
    const QByteArray shown = value == 0xFF00 ? QByteArray("ON") : value == 0 ? QByteArray("OFF") : QByteArray::number(value);
    std::printf("WRITE id=%d coil=%d value=%s\n", id, coil, shown.constData());
    std::fflush(stdout);
}

// Builds the answer body without CRC. A zenta device's own handler comes first, and the common
// handling below, refusals included, applies only when it returns nothing.
QByteArray respond(int id, SimDevice& d, const QByteArray& request)
{
    const int fc = static_cast<uint8_t>(request.at(1));
    if (d.zenta_layout)
        if (std::optional<QByteArray> answer = zenta_respond(id, d, request))
            return *answer;
    // Only the exact start address is refused, with code 2 (illegal data address); a read that
    // starts lower and runs across it is answered. The function code is compared first, so a
    // 4-byte function 17 request is not read beyond its end.
    if (fc == d.refuse_fc && be16(request, 2) == d.refuse_start)
        return exception(request, 2);
    switch (fc) {
    case 17:
        return identification(id, d);
    case 1:
        return read_bits(request, d.coils);
    case 2:
        return read_bits(request, d.discrete);
    case 3:
        return read_registers(request, d.holding);
    case 4:
        return read_registers(request, d.input);
    case 8: {
        // The compact controller's alarm flags: 4 bytes, the first least significant.
        QByteArray out = request.left(2);
        out.append(static_cast<char>(4));
        for (int i = 0; i < 4; ++i)
            out.append(static_cast<char>((d.alarms >> (8 * i)) & 0xFF));
        return out;
    }
    // Only FF00 switches the coil on; other values store off, though the log shows the value as
    // received. The answer repeats the first six bytes of the request, which is the normal reply
    // to a single write.
    case 5:
        d.coils[be16(request, 2)] = be16(request, 4) == 0xFF00;
        if (d.type == kCompactType || d.io_layout)
            log_coil_write(id, be16(request, 2), be16(request, 4));
        return request.left(6);
    case 6:
        d.holding[be16(request, 2)] = static_cast<uint16_t>(be16(request, 4));
        if (d.io_layout)
            log_register_write(id, be16(request, 2), be16(request, 4));
        return request.left(6);
    default:
        return exception(request, 1);
    }
}

} // namespace

// Gives the whole line or nothing: the first bad statement ends the parse. error may be null.
std::optional<SimLine> parse_seed(const QString& text, QString* error)
{
    SimLine line;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        // Skipped lines still count, so the number in a message matches the line of the text.
        const QString content = lines.at(n).section(QLatin1Char('#'), 0, 0).trimmed();
        if (content.isEmpty())
            continue;
        const QString problem = parse_line(line, content.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        if (!problem.isEmpty()) {
            if (error)
                *error = QStringLiteral("line %1: %2").arg(n + 1).arg(problem);
            return std::nullopt;
        }
    }
    return line;
}

// Changes a line already in use, with the same statements as the seed. Unlike a blank seed line,
// an empty statement is an error.
QString apply_statement(SimLine& line, const QString& statement)
{
    const QStringList words = statement.section(QLatin1Char('#'), 0, 0).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("empty statement");
    return parse_line(line, words);
}

// The Modbus CRC, worked bit by bit from the low end, hence the reversed polynomial A001. The
// start value FFFF is also the result for empty input.
uint16_t sim_crc16(const QByteArray& bytes)
{
    uint16_t crc = 0xFFFF;
    for (char c : bytes) {
        crc = static_cast<uint16_t>(crc ^ static_cast<uint8_t>(c));
        for (int i = 0; i < 8; ++i) {
            const bool low = (crc & 1) != 0;
            crc = static_cast<uint16_t>(crc >> 1);
            if (low)
                crc = static_cast<uint16_t>(crc ^ 0xA001);
        }
    }
    return crc;
}

// The low byte goes first, unlike the register values: 01 03 00 00 00 01 has the CRC 0A84 and is
// sent with 84 0A at its end.
QByteArray with_crc(QByteArray frame)
{
    const uint16_t crc = sim_crc16(frame);
    frame.append(static_cast<char>(crc & 0xFF));
    frame.append(static_cast<char>(crc >> 8));
    return frame;
}

// Lengths of whole request frames: id, function and two CRC bytes make 4, and two 16-bit fields
// more make 8. 0 means the length is not known for this function.
int request_length(int function_code)
{
    if (function_code == 17)
        return 4;
    if ((function_code >= 1 && function_code <= 6) || function_code == 8)
        return 8;
    return 0;
}

// An empty result means silence, and the request is then not carried out either: a write to a
// muted slave is neither stored nor logged. The request must be as long as request_length() gives
// for its function, because the handlers index into it without checking. Its CRC is not checked
// here.
QByteArray answer_to(SimLine& line, const QByteArray& request)
{
    const int id = static_cast<uint8_t>(request.at(0));
    auto it = line.find(id);
    const int fc = static_cast<uint8_t>(request.at(1));
    if (it == line.end() || it->silent || !it->muted_until.hasExpired() || it->ignored_fcs.contains(fc))
        return {};
    QByteArray body = respond(id, *it, request);
    // Exception answers are 3 bytes long and so stay whole. A read of two registers shrinks from 7
    // bytes to 6 and its count from 4 to 3. This happens before the CRC is added, so the short
    // frame still carries a matching one.
    if (it->short_answers && fc >= 1 && fc <= 4 && body.size() > 3) {
        // One data byte fewer, the byte count saying so.
        body.chop(1);
        body[2] = static_cast<char>(body.size() - 3);
    }
    QByteArray answer = with_crc(body);
    // Done after the CRC is computed, so only the checksum is wrong and the data stays intact. XOR
    // with a nonzero value is sure to change the byte.
    if (it->bad_crc)
        answer[answer.size() - 1] = static_cast<char>(answer.at(answer.size() - 1) ^ 0x5A);
    return answer;
}
