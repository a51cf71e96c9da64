#pragma once
// The maker's server settings, read from the maker's server file by the main
// window's downloader: the servers the controller should report to, and the
// maker's demo controller of the connection window. Empty until the file has
// been fetched and parsed; the downloader sets fetched_and_parsed last.

#include <QString>
#include <QtGlobal>

#include <array>

struct MakerServerSettings {
    QString srv_SQL_IP_server;  // dotted address of the data server
    QString srv_SQL_IP_server2; // dotted address of the second data server
    QString srv_NTP_IP_server;  // dotted address of the time server
    // 0: UDP port of the data server; 1: report period in units of 5 s.
    std::array<qint16, 2> srv_SQL_UDP{};
    // Which of the five values above the file itself gave. A key the file
    // lacks leaves its built-in value above for the windows to show, but that
    // value is never written to a controller.
    struct GivenKeys {
        bool SQL_IP_server = false;
        bool SQL_IP_server2 = false;
        bool NTP_IP_server = false;
        bool SQL_UDP_PORT = false;
        bool SQL_UDP_RATE = false;
    };
    GivenKeys given;

    // Section Demo_Baord_Stelmar: the maker's demo controller.
    QString srv_Demo_name; // host
    QString srv_Demo_TCP_PORT;
    QString srv_Demo_Passwd_RO;
    QString srv_Demo_Passwd_RW;
    QString srv_Demo_Passwd_URO;
    QString srv_Demo_Passwd_URW;

    // The file was downloaded and its keys read.
    bool fetched_and_parsed = false;
};

extern MakerServerSettings maker_server_settings;

// The file was fetched and names a demo controller.
bool demo_settings_available();
