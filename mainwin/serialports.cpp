#include "mainwin/serialports.h"

#include "core/programlog.h"
#include "link/serialline.h"

namespace {

constexpr int kHighestPort = 32767;

bool section_header(const QString& line)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'));
}

void leggi_porta(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    bool number = false;
    const int port = eq > 0 ? line.left(eq).trimmed().toInt(&number) : 0;
    const QString device = eq > 0 ? line.mid(eq + 1).trimmed() : QString();
    if (!number || port < 1 || port > kHighestPort || device.isEmpty()) {
        write_log_program(QStringLiteral("leggi_porte_seriali(): line left out: ") + line);
        return;
    }
    serial_port_map[port] = device;
}

} // namespace

void leggi_porte_seriali(const LineArray& lines)
{
    serial_port_map.clear();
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
    for (const auto& [port, device] : serial_port_map)
        writer.value(QString::number(port), device);
}
