// The monitoring windows in the main window: the expansion-bus diagnostics
// and the gas-analyser readout join the registry, so their menu commands
// open them by name and the link's close unloads them; the data recorder
// joins it too, starting from the recorder's settings values and leaving
// them there when it unloads.

#include "mainwin/quarvel_mdi.h"

#include "devices/strumenti.h"
#include "monitor/modbusio.h"
#include "monitor/sondalog.h"

namespace {

SondalogSettings program_sondalog_settings()
{
    SondalogSettings s;
    s.sondalog_interval = dati_programma.sondalog_interval;
    s.Enable_sondalog = dati_programma.Enable_sondalog;
    s.store = [](qint16 interval, bool enable) {
        dati_programma.sondalog_interval = interval;
        dati_programma.Enable_sondalog = enable;
    };
    return s;
}

} // namespace

bool Quarvel_mdi::registra_monitor()
{
    registry_.register_window(kModbusIoWindow, [] { return new ModBus_IO; });
    registry_.register_window(kStrumentiWindow, [] { return new Strumenti; });
    registry_.register_window(kSondalogWindow, [] { return new Sondalog(program_sondalog_settings()); });
    return true;
}
