// The monitoring windows in the main window: the expansion-bus diagnostics
// and the gas-analyser readout join the registry, so their menu commands
// open them by name and the link's close unloads them.

#include "mainwin/quarvel_mdi.h"

#include "devices/strumenti.h"
#include "monitor/modbusio.h"

bool Quarvel_mdi::registra_monitor()
{
    registry_.register_window(kModbusIoWindow, [] { return new ModBus_IO; });
    registry_.register_window(kStrumentiWindow, [] { return new Strumenti; });
    return true;
}
