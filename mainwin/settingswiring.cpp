// The clock-events and network windows in the main window: both join the
// registry (their menu commands open them by name), and the network window's
// information panel reads the maker's server file the main window fetched.

#include "mainwin/quarvel_mdi.h"

#include "mainwin/makerfiles.h"
#include "settings/network.h"
#include "settings/networkinfo.h"
#include "settings/rtc.h"

bool Quarvel_mdi::registra_impostazioni()
{
    registry_.register_window(kRtcWindow, [] { return new RTC; });
    registry_.register_window(kNetworkWindow, [] { return new Network_config; });
    server_file_view = vista_file_server;
    return true;
}
