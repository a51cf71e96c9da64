#pragma once
// The network window's information panel: the state of the maker's server
// file with the servers it names, and the PC's local and UTC time. Plain text
// built from values, so it is tested without a window.

#include "core/dateconversion.h"
#include "core/timezonestate.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>

// What the panel shows of the maker's server file.
struct ServerFileView {
    bool server_setup_OK = false;
    // The file came but was refused: its first line says so, not that the
    // link to the server failed.
    bool server_file_refused = false;
    QString srv_NTP_IP_server;
    QString srv_SQL_name_server;
    QString srv_SQL_IP_server;
    QString srv_SQL_IP_server2;
    std::array<qint16, 2> srv_SQL_UDP{}; // port, send period
};

// The main window fills it from the server file it fetched; empty: nothing
// fetched.
extern std::function<ServerFileView()> server_file_view;
ServerFileView current_server_file_view();

// The captions of the labels the panel's lines begin with.
struct InternetDataCaptions {
    QString ntp;     // Label_TK_NTP(0)
    QString sql1;    // Label_RT_ServerSQL(0)
    QString sql2;    // Label_RT_ServerSQL(3)
    QString port;    // Label_RT_ServerSQL(1)
    QString refresh; // Label_RT_ServerSQL(2)
};

// The first line of a refused server file.
inline const QString kServerFileRefused = QStringLiteral("File del server rifiutato");

// The eight lines, joined by CR LF.
QString internet_data_text(const ServerFileView& server, const InternetDataCaptions& captions,
                           const QDateTime& local, const TimeZoneSource& zone = system_time_zone());
