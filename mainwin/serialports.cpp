#include "mainwin/serialports.h"

#include "core/programlog.h"
#include "link/serialline.h"

#include <set>

namespace {

constexpr int kHighestPort = 32767;

// The section's lines as the settings file held them, and the port numbers
// they map.
struct SectionRead {
    QStringList lines;
    std::map<int, QString> taken;
};
SectionRead section_read;

bool section_header(const QString& line)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'));
}

// The line without its comment.
QString without_comment(const QString& line)
{
    const qsizetype semicolon = line.indexOf(QLatin1Char(';'));
    return semicolon < 0 ? line : line.left(semicolon);
}

// What a line maps: port 0 for a line that maps nothing.
struct PortLine {
    int port = 0;
    QString device;
};

PortLine port_line(const QString& line)
{
    const QString text = without_comment(line);
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    bool number = false;
    const int port = eq > 0 ? text.left(eq).trimmed().toInt(&number) : 0;
    const QString device = eq > 0 ? text.mid(eq + 1).trimmed() : QString();
    if (!number || port < 1 || port > kHighestPort || device.isEmpty())
        return {};
    return {port, device};
}

void leggi_porta(const QString& line)
{
    section_read.lines.append(line);
    if (without_comment(line).trimmed().isEmpty())
        return;
    const PortLine mapped = port_line(line);
    if (mapped.port == 0) {
        write_log_program(QStringLiteral("leggi_porte_seriali(): line left out: ") + line);
        return;
    }
    // Two lines for one port: the first one counts, as for any key.
    if (section_read.taken.contains(mapped.port))
        return;
    serial_port_map[mapped.port] = mapped.device;
    section_read.taken[mapped.port] = mapped.device;
}

// The lines of every section of that name, in file order, without the
// headers and the empty lines.
QStringList section_lines(const LineArray& lines)
{
    const QString header = QLatin1Char('[') + kSerialPortsSection + QLatin1Char(']');
    QStringList out;
    bool inside = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (section_header(line)) {
            inside = line.trimmed().compare(header, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (inside && !line.trimmed().isEmpty())
            out.append(line);
    }
    return out;
}

} // namespace

void leggi_porte_seriali(const LineArray& lines)
{
    serial_port_map.clear();
    section_read = {};
    for (const QString& line : section_lines(lines))
        leggi_porta(line);
}

void scrivi_porte_seriali(IniWriter& writer, const LineArray* present)
{
    writer.section(kSerialPortsSection);
    // The lines as the file holds them now (the user may have added one while
    // the program ran), or as read at start-up when there is no file to read.
    const QStringList lines = present ? section_lines(*present) : section_read.lines;
    // A port the program mapped otherwise since the reading is written as it
    // is now, in the place of its first line; every other line stays as it is.
    const auto changed = [](int port) {
        const auto taken = section_read.taken.find(port);
        const auto now = serial_port_map.find(port);
        const bool was = taken != section_read.taken.end();
        const bool is = now != serial_port_map.end();
        return was != is || (was && taken->second != now->second);
    };
    std::set<int> written;
    for (const QString& line : lines) {
        const int port = port_line(line).port;
        if (port == 0 || !changed(port)) {
            writer.line(line);
            if (port != 0)
                written.insert(port);
            continue;
        }
        if (written.contains(port)) {
            writer.line(line); // a second line for the port, which never counted
            continue;
        }
        written.insert(port);
        if (const auto now = serial_port_map.find(port); now != serial_port_map.end())
            writer.value(QString::number(port), now->second);
    }
    for (const auto& [port, device] : serial_port_map)
        if (!written.contains(port) && changed(port))
            writer.value(QString::number(port), device);
}
