/*
 * Turns a server view, captions and a local time into one block of text, and gets that view from a
 * replaceable function asked anew at each call, so nothing is cached here.
 */
#include "settings/networkinfo.h"

#include "core/dateconversion.h"
#include "core/messages.h"

#include <QLocale>
#include <QStringList>

std::function<ServerFileView()> server_file_view;

ServerFileView current_server_file_view()
{
    // Calling an empty std::function would throw, so without a provider a default view is
    // returned: both its flags are false, and the panel then opens with message 13.
    return server_file_view ? server_file_view() : ServerFileView{};
}

QString internet_data_text(const ServerFileView& server, const InternetDataCaptions& captions,
                           const QDateTime& local, const TimeZoneSource& zone)
{
    const QString blank = QStringLiteral(" ");
    const QString ip = QStringLiteral(" IP: ");
    QStringList lines;
    // A refusal wins over server_setup_OK: with both flags true the refusal line shows, not
    // message 14.
    lines << (server.server_file_refused ? kServerFileRefused : messaggio(server.server_setup_OK ? 14 : 13));
    lines << captions.ntp + blank + server.srv_NTP_IP_server;
    lines << captions.sql1 + blank + server.srv_SQL_name_server + ip + server.srv_SQL_IP_server;
    lines << captions.sql2 + blank + server.srv_SQL_name_server + ip + server.srv_SQL_IP_server2;
    lines << captions.port + blank + QString::number(server.srv_SQL_UDP[0]);
    lines << captions.refresh + blank + QString::number(server.srv_SQL_UDP[1]);
    lines << QStringLiteral("Local time: ") + general_date_text(local) + blank + GetTimeZoneInfo(zone) + blank +
                 stato_ora_legale(zone);
    lines << QStringLiteral("UTC time: ") + general_date_text(LocalTimeToUTC(local));
    return lines.join(QStringLiteral("\r\n"));
}
