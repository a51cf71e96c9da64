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
    serial_port_map[mapped.port] = mapped.device;
    section_read.taken[mapped.port] = mapped.device;
}

} // namespace

void leggi_porte_seriali(const LineArray& lines)
{
    serial_port_map.clear();
    section_read = {};
    const QString header = QLatin1Char('[') + kSerialPortsSection + QLatin1Char(']');
    qsizetype i = 1;
    while (i < lines.size() && lines.at(i).trimmed().compare(header, Qt::CaseInsensitive) != 0)
        ++i;
    for (++i; i < lines.size() && !section_header(lines.at(i)); ++i) {
        if (!lines.at(i).trimmed().isEmpty())
            leggi_porta(lines.at(i));
    }
}

void scrivi_porte_seriali(IniWriter& writer)
{
    writer.section(kSerialPortsSection);
    // A port whose device changed since the reading is written as it is now,
    // where its line was.
    std::set<int> written;
    for (const QString& line : section_read.lines) {
        const int port = port_line(line).port;
        const auto taken = section_read.taken.find(port);
        const auto now = serial_port_map.find(port);
        if (taken == section_read.taken.end()) {
            writer.line(line); // not taken (a comment, a wrong line): as written
            continue;
        }
        if (now == serial_port_map.end())
            continue;
        if (now->second == taken->second)
            writer.line(line);
        else
            writer.value(QString::number(port), now->second);
        written.insert(port);
    }
    for (const auto& [port, device] : serial_port_map)
        if (!written.contains(port))
            writer.value(QString::number(port), device);
}
