// The event-log and charts windows in the main window: the event log is a
// child window, the charts stand outside the frame; both are in the registry,
// so their menu commands open them by name and the link's closing unloads them.

#include "mainwin/quarvel_mdi.h"

#include "monitor/chartswindow.h"
#include "monitor/eventlogwindow.h"

bool Quarvel_mdi::registra_log_monitor()
{
    registry_.register_window(kEventLogWindow, [] { return new EventLogWindow; });
    registry_.register_window(kChartsWindow, [] { return new ChartsWindow; }, WindowRegistry::Kind::Outside);
    return true;
}
