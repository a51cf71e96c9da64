// The M-Bus meter windows in the main window: the M-Bus connection window
// (menu "MeterBus") and the controller's M-Bus table window (menu
// "M-Bus Devices").

#include "mainwin/quarvel_mdi.h"

#include "devices/mbusconnect.h"
#include "devices/mbusio.h"

void Quarvel_mdi::registra_meter()
{
    registry_.register_window(kMBusConnectWindow, [] { return new Connect_MetetrBus; });
    registry_.register_window(kMBusIOWindow, [] { return new MBUS_IO; });
}
