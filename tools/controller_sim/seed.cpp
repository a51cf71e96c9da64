// Seed file of the controller simulator.
//
// One statement per line; "#" starts a comment, blank lines are ignored.
//
//   <table> <address> = <value> [<value> ...]   consecutive addresses from <address>
//   <table> <address> * <n> = <value>           the one value at n consecutive addresses
//
//   table  hr    holding registers (read 3, write 6)
//          ir    input registers (read 4)
//          coil  coils (read 1, write 5)
//          di    discrete inputs (read 2)
//          flag  emergency flags 0 to 31 (read with the controller's code 8)
//   Addresses are 0-based (0 to 65535). Values are decimal (negative allowed:
//   -32000 is stored as 0x8300) or hexadecimal with "0x"; registers take
//   16 bits, bits take 0 or 1. A later line overwrites an earlier one.
//
//   meter <n> [<offset>] = <byte> [<byte> ...]
//                            M-Bus meter n (0 to 39) read with the controller's
//                            code 12: bytes 0 to 255 of its 182-byte record from
//                            <offset> (default 0); bytes not given are 0. A
//                            meter is "seeded" once a line names it.
//
//   login key=value ...      the identification reply (function code 17)
//     firmware=2.74          major and minor number (bytes 3, 4)
//     protocol=1.5.3         three numbers (bytes 5 to 7)
//     serial=0011223344AA    twelve hexadecimal digits (bytes 8 to 13)
//     maker=N model=N        boiler-maker and boiler-model codes (bytes 14, 15)
//     type=14|15             controller generation, sent as board byte 1 or 2;
//     board=N                or the raw board byte (byte 16)
//     recipes=N rtc=N        recipes, clock-program events (bytes 17, 18)
//     events=N               event-log capacity, 16-bit (bytes 19, 20)
//     datalog=N ain=N aout=N data-log capacity, analogue inputs, outputs (21 to 23)
//     features=0x21          feature bits (byte 24)
//     rs485=N valves=N       expansion devices, mixing valves (bytes 25, 26)
//     devregs=N              data registers per expansion device (byte 27)
//     datalen=N              data bytes of the reply (default 25): fewer cut
//                            the reply short, more pad it with zeros
//     ro=HHHH rw=HHHH uro=HHHH urw=HHHH   the four passwords, up to four
//                            hexadecimal digits each (default 0)
//   Several login lines add up. Keys not given keep their defaults
//   (see SimIdentity).
//
//   event <n> = ... and datalog <n> = ...: records of the event log and the
//   data log (format in logs.h).

#include "seed.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <functional>

namespace {

struct ParseError {
    QString reason;
};

long long parse_number(const QString& token)
{
    bool ok = false;
    long long value = 0;
    if (token.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = token.mid(2).toLongLong(&ok, 16);
    else
        value = token.toLongLong(&ok, 10);
    if (!ok)
        throw ParseError{QStringLiteral("not a number: %1").arg(token)};
    return value;
}

long long parse_in_range(const QString& token, long long low, long long high)
{
    const long long value = parse_number(token);
    if (value < low || value > high)
        throw ParseError{QStringLiteral("%1 outside %2 to %3").arg(token).arg(low).arg(high)};
    return value;
}

int parse_byte(const QString& token) { return static_cast<int>(parse_in_range(token, 0, 255)); }

// "2.74" -> {2, 74}; "1.5.3" -> {1, 5, 3}.
QList<int> parse_dotted(const QString& token, int parts)
{
    const QStringList pieces = token.split(QLatin1Char('.'));
    if (pieces.size() != parts)
        throw ParseError{QStringLiteral("expected %1 numbers joined by '.': %2").arg(parts).arg(token)};
    QList<int> numbers;
    for (const QString& piece : pieces)
        numbers.append(parse_byte(piece));
    return numbers;
}

uint16_t parse_password(const QString& token)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{0,4}$"));
    if (!hex.match(token).hasMatch())
        throw ParseError{QStringLiteral("a password is up to four hexadecimal digits")};
    return token.isEmpty() ? 0 : static_cast<uint16_t>(token.toUInt(nullptr, 16));
}

void parse_login_key(SimIdentity& id, const QString& key, const QString& value)
{
    using Setter = std::function<void(const QString&)>;
    const auto byte_of = [](int& field) { return Setter([&field](const QString& v) { field = parse_byte(v); }); };
    const QHash<QString, Setter> setters{
        {QStringLiteral("firmware"), [&id](const QString& v) {
             const QList<int> n = parse_dotted(v, 2);
             id.firmware_major = n[0];
             id.firmware_minor = n[1];
         }},
        {QStringLiteral("protocol"), [&id](const QString& v) {
             const QList<int> n = parse_dotted(v, 3);
             id.protocol = {n[0], n[1], n[2]};
         }},
        {QStringLiteral("serial"), [&id](const QString& v) {
             static const QRegularExpression twelve(QStringLiteral("^[0-9A-Fa-f]{12}$"));
             if (!twelve.match(v).hasMatch())
                 throw ParseError{QStringLiteral("a serial is twelve hexadecimal digits")};
             for (int i = 0; i < 6; ++i)
                 id.serial[static_cast<size_t>(i)] = v.mid(2 * i, 2).toInt(nullptr, 16);
         }},
        {QStringLiteral("type"), [&id](const QString& v) {
             const long long type = parse_in_range(v, 14, 15);
             id.board = type == 14 ? 1 : 2;
         }},
        {QStringLiteral("board"), byte_of(id.board)},
        {QStringLiteral("maker"), byte_of(id.maker)},
        {QStringLiteral("model"), byte_of(id.model)},
        {QStringLiteral("recipes"), byte_of(id.recipes)},
        {QStringLiteral("rtc"), byte_of(id.rtc_events)},
        {QStringLiteral("events"), [&id](const QString& v) {
             id.event_log = static_cast<int>(parse_in_range(v, -32768, 65535)) & 0xFFFF;
         }},
        {QStringLiteral("datalog"), byte_of(id.data_log)},
        {QStringLiteral("ain"), byte_of(id.analog_inputs)},
        {QStringLiteral("aout"), byte_of(id.analog_outputs)},
        {QStringLiteral("features"), byte_of(id.features)},
        {QStringLiteral("rs485"), byte_of(id.rs485_devices)},
        {QStringLiteral("valves"), byte_of(id.mixing_valves)},
        {QStringLiteral("devregs"), byte_of(id.device_registers)},
        {QStringLiteral("datalen"), [&id](const QString& v) {
             id.data_length = static_cast<int>(parse_in_range(v, 0, 200));
         }},
        {QStringLiteral("ro"), [&id](const QString& v) { id.passwords[0] = parse_password(v); }},
        {QStringLiteral("rw"), [&id](const QString& v) { id.passwords[1] = parse_password(v); }},
        {QStringLiteral("uro"), [&id](const QString& v) { id.passwords[2] = parse_password(v); }},
        {QStringLiteral("urw"), [&id](const QString& v) { id.passwords[3] = parse_password(v); }},
    };
    const auto setter = setters.constFind(key.toLower());
    if (setter == setters.constEnd())
        throw ParseError{QStringLiteral("unknown login key: %1").arg(key)};
    (*setter)(value);
}

void parse_login(SimIdentity& id, const QStringList& words)
{
    for (qsizetype i = 1; i < words.size(); ++i) {
        const qsizetype eq = words[i].indexOf(QLatin1Char('='));
        if (eq <= 0)
            throw ParseError{QStringLiteral("expected key=value: %1").arg(words[i])};
        parse_login_key(id, words[i].left(eq), words[i].mid(eq + 1));
    }
}

template <typename T>
void store_values(QMap<int, T>& table, int address, const QList<long long>& values)
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        const long long at = address + i;
        if (at > 65535)
            throw ParseError{QStringLiteral("address past 65535")};
        table[static_cast<int>(at)] = static_cast<T>(values[i]);
    }
}

// "<table> <address> [* n] = values..."
void parse_table_line(SimModel& model, const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        throw ParseError{QStringLiteral("expected '='")};
    const QStringList left = line.left(eq).simplified().split(QLatin1Char(' '));
    const QStringList right = line.mid(eq + 1).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (right.isEmpty())
        throw ParseError{QStringLiteral("no values")};
    if (left.size() != 2 && !(left.size() == 4 && left[2] == QLatin1String("*")))
        throw ParseError{QStringLiteral("expected '<table> <address> [* <n>] ='")};

    const QString table = left[0].toLower();
    const bool bits = table == QLatin1String("coil") || table == QLatin1String("di") || table == QLatin1String("flag");
    const int address = static_cast<int>(parse_in_range(left[1], 0, 65535));
    QList<long long> values;
    for (const QString& token : right)
        values.append(bits ? parse_in_range(token, 0, 1) : parse_in_range(token, -32768, 65535) & 0xFFFF);
    if (left.size() == 4) {
        if (values.size() != 1)
            throw ParseError{QStringLiteral("'* n' takes one value")};
        values = QList<long long>(parse_in_range(left[3], 1, 65536), values[0]);
    }

    if (table == QLatin1String("hr"))
        store_values(model.holding, address, values);
    else if (table == QLatin1String("ir"))
        store_values(model.input, address, values);
    else if (table == QLatin1String("coil"))
        store_values(model.coils, address, values);
    else if (table == QLatin1String("di"))
        store_values(model.discrete, address, values);
    else if (table == QLatin1String("flag")) {
        if (address + values.size() > 32)
            throw ParseError{QStringLiteral("emergency flags are 0 to 31")};
        store_values(model.flags, address, values);
    } else
        throw ParseError{QStringLiteral("unknown table: %1").arg(left[0])};
}

// "meter <n> [<offset>] = bytes..."
void parse_meter_line(SimModel& model, const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        throw ParseError{QStringLiteral("expected '='")};
    const QStringList left = line.left(eq).simplified().split(QLatin1Char(' '));
    const QStringList right = line.mid(eq + 1).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (left.size() != 2 && left.size() != 3)
        throw ParseError{QStringLiteral("expected 'meter <n> [<offset>] ='")};
    if (right.isEmpty())
        throw ParseError{QStringLiteral("no values")};
    const int meter = static_cast<int>(parse_in_range(left[1], 0, kMeterCount - 1));
    const int offset = left.size() == 3 ? static_cast<int>(parse_in_range(left[2], 0, kMeterRecordSize - 1)) : 0;
    if (offset + right.size() > kMeterRecordSize)
        throw ParseError{QStringLiteral("a meter record is %1 bytes").arg(kMeterRecordSize)};
    QByteArray& record = model.meters[meter];
    if (record.isEmpty())
        record = QByteArray(kMeterRecordSize, '\0');
    for (qsizetype i = 0; i < right.size(); ++i)
        record[offset + i] = static_cast<char>(parse_byte(right[i]));
}

} // namespace

std::optional<SimModel> parse_seed(const QString& text, QString* error)
{
    SimModel model;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString line = lines[n].section(QLatin1Char('#'), 0, 0).simplified();
        if (line.isEmpty())
            continue;
        try {
            const QStringList words = line.split(QLatin1Char(' '));
            if (words[0].compare(QLatin1String("login"), Qt::CaseInsensitive) == 0)
                parse_login(model.identity, words);
            else if (is_log_line(words[0])) {
                if (const auto reason = parse_log_line(model.logs, line))
                    throw ParseError{*reason};
            }
            else if (words[0].compare(QLatin1String("meter"), Qt::CaseInsensitive) == 0)
                parse_meter_line(model, line);
            else
                parse_table_line(model, line);
        } catch (const ParseError& e) {
            if (error)
                *error = QStringLiteral("line %1: %2").arg(n + 1).arg(e.reason);
            return std::nullopt;
        }
    }
    return model;
}
