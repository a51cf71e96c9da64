// The customer window joins the main window: its place in the registry and
// what it needs of the main window (the automatic connection, the "-R"
// switch and the list-column widths of the settings file).

#include "mainwin/quarvel_mdi.h"

#include "customers/clienti.h"
#include "customers/clientihooks.h"
#include "mainwin/autoconnect.h"
#include "mainwin/programstate.h"
#include "mainwin/settingsfile.h"

bool Quarvel_mdi::registra_clienti()
{
    clienti_hooks.autoconnect_on_load = [](const QString& codice) { autoconnect_on_load(codice); };
    clienti_hooks.modo_R = [] { return program_state.modo_R; };
    clienti_hooks.COL_Width_CLI = dati_programma.COL_Width_CLI;
    registry_.register_window(kClientiWindow, [] { return new Clienti; });
    return true;
}
