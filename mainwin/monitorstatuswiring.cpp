// The runtime status, PID loops and solar windows in the main window: each
// joins the registry under its name, which its menu command opens.

#include "mainwin/quarvel_mdi.h"

#include "monitor/pidwindow.h"
#include "monitor/runtime.h"
#include "monitor/solar.h"

bool Quarvel_mdi::registra_monitor_stato()
{
    registry_.register_window(kRuntimeWindow, [] { return new Runtime; });
    registry_.register_window(kPidWindow, [] { return new PID; });
    registry_.register_window(kSolarWindow, [] { return new Solar; });
    return true;
}
