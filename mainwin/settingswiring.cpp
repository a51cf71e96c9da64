// The clock-events and network windows in the main window: both join the
// registry (their menu commands open them by name), and the network window's
// information panel reads the maker's server file the main window fetched.

#include "mainwin/quarvel_mdi.h"

#include "link/makerservers.h"
#include "mainwin/makerfiles.h"
#include "settings/network.h"
#include "settings/networkinfo.h"
#include "settings/rtc.h"

bool Quarvel_mdi::registra_impostazioni()
{
    registry_.register_window(kRtcWindow, [] { return new RTC; });
    registry_.register_window(kNetworkWindow, [] { return new Network_config; });
    server_file_view = [] {
        ServerFileView v;
        v.server_setup_OK = stelmar_server_setup.server_setup_OK;
        v.srv_SQL_name_server = stelmar_server_setup.srv_SQL_name_server;
        v.srv_NTP_IP_server = maker_server_settings.srv_NTP_IP_server;
        v.srv_SQL_IP_server = maker_server_settings.srv_SQL_IP_server;
        v.srv_SQL_IP_server2 = maker_server_settings.srv_SQL_IP_server2;
        v.srv_SQL_UDP = maker_server_settings.srv_SQL_UDP;
        return v;
    };
    return true;
}
