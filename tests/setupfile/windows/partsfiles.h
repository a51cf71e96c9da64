#pragma once
// One controller of the simulator and the setup files the tests of the
// imported parts make from it: its seed, with every value moved by a shift
// (the file FA is the export of shift 0, FB of shift 1, the same controller
// with every value one more), and the surgery of an exported file: sections
// taken out by name, a header key given another value.

#include <QByteArray>
#include <QList>

#include <functional>
#include <utility>

// A third-generation controller under protocol 1.5.3 with PID loops, solar
// circuit, mixing valves and climate control; five recipes, thirty clock
// events and four valves unless said otherwise. Every parameter, recipe and
// valve register holds its own address plus shift, so a write tells the
// register and the file its value came from; the clock events hold an hour, minute, day and command a
// clock takes, moved by the shift too; the addresses and ports are ordinary
// ones, their last octet moved.
inline QByteArray parts_seed(int shift, int clock_events = 30, int valves = 4)
{
    QByteArray seed =
        "login firmware=2.74 protocol=1.5.3 type=15 serial=0011223344CC maker=1 model=1 features=0x0F\n"
        "login recipes=5 rtc=" +
        QByteArray::number(clock_events) + " valves=" + QByteArray::number(valves) +
        "\n"
        "hr 0 * 100 = 0\n";
    const auto values = [&seed](int first, const QList<int>& list) {
        seed += "hr " + QByteArray::number(first) + " =";
        for (int v : list)
            seed += ' ' + QByteArray::number(v);
        seed += '\n';
    };
    const auto own_addresses = [&](int first, int last) {
        QList<int> list;
        for (int reg = first; reg <= last; ++reg)
            list << reg + shift;
        values(first, list);
    };
    const std::pair<int, int> blocks[] = {{600, 610},   {700, 713},   {800, 821},   {900, 926},
                                          {1000, 1016}, {1100, 1099 + 9 * valves}, {1300, 1306}, {6700, 6721},
                                          {6800, 6808}, {6900, 6902}, {6920, 6923}, {7000, 7011}};
    for (const auto& [first, last] : blocks)
        own_addresses(first, last);
    // Five recipes of 81 registers, in rows of 81.
    for (int first = 20000; first < 20000 + 5 * 81; first += 81)
        own_addresses(first, first + 80);
    // LAN: 192.168.10.(21 + shift), mask 255.255.255.0, gateway 192.168.10.1.
    values(6950, {2581 + shift, 49320, 65280, 65535, 2561, 49320, 0, 0, 0, 0, 0, 0});
    // Server 10.22.1.2 (+ shift), time server, port, refresh, time zone.
    values(7100, {2582 + shift, 258, 2583 + shift, 772, 5000 + shift, 60 + shift, 1 + shift, 0, 2584, 1286});
    QList<int> events;
    for (int n = 1; n <= clock_events; ++n)
        events << (n - 1) % 20 + shift << n + shift << (n - 1) % 9 + shift << (n - 1) % 8 + shift;
    values(8000, events);
    values(8100, {3102, 3845, 792, 2024, 1});
    return seed;
}

// The text between a section line and the next section line.
inline QByteArray section_of(const QByteArray& file, const QByteArray& name)
{
    const qsizetype at = file.indexOf("[" + name + "]\r\n");
    if (at < 0)
        return {};
    const qsizetype next = file.indexOf("\r\n[", at + 1);
    return file.mid(at, next < 0 ? -1 : next - at);
}

// The file without the sections whose names (without brackets) drop says.
inline QByteArray without_sections(const QByteArray& file, const std::function<bool(const QByteArray&)>& drop)
{
    QByteArray out;
    bool keep = true;
    const QList<QByteArray> lines = file.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray t = lines[i].trimmed();
        if (t.startsWith('[') && t.endsWith(']'))
            keep = !drop(t.mid(1, t.size() - 2));
        if (keep)
            out += lines[i] + (i + 1 < lines.size() ? "\n" : "");
    }
    return out;
}

// The sections named base followed by a number.
inline std::function<bool(const QByteArray&)> numbered(const QByteArray& base,
                                                       const std::function<bool(int)>& number)
{
    return [base, number](const QByteArray& name) {
        if (!name.startsWith(base + '%'))
            return false;
        return number(name.mid(base.size() + 1).toInt());
    };
}

// The file with the header's key given value.
inline QByteArray with_header_value(QByteArray file, const QByteArray& key, const QByteArray& value)
{
    const qsizetype at = file.indexOf("\r\n" + key + '=');
    if (at < 0)
        return file;
    const qsizetype from = at + 2 + key.size() + 1;
    file.replace(from, file.indexOf("\r\n", from) - from, value);
    return file;
}
