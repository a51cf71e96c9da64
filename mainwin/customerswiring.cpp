// The customer window joins the main window: its place in the registry and
// what it needs of the main window (the automatic connection, the "-R"
// switch, the list-column widths of the settings file, the chosen customer's
// serial, the maker server's read-only account and the file viewer).

#include "mainwin/quarvel_mdi.h"

#include "customers/clienti.h"
#include "customers/clientihooks.h"
#include "mainwin/autoconnect.h"
#include "mainwin/desktopservice.h"
#include "mainwin/makerfiles.h"
#include "mainwin/programstate.h"
#include "mainwin/settingsfile.h"

bool Quarvel_mdi::registra_clienti()
{
    clienti_hooks.autoconnect_on_load = [](const QString& codice, std::optional<qint64> riga) {
        autoconnect_on_load(codice, riga);
    };
    clienti_hooks.modo_R = [] { return program_state.modo_R; };
    clienti_hooks.COL_Width_CLI = dati_programma.COL_Width_CLI;
    clienti_hooks.cliente_Qvserial = &cliente_Qvserial;
    clienti_hooks.server_report = [] {
        ParametriServer p;
        p.user = stelmar_server_setup.srv_Mysql_User;
        p.password = stelmar_server_setup.srv_Mysql_Passwd;
        p.server = stelmar_server_setup.srv_Mysql_IP_server;
        return p;
    };
    clienti_hooks.apri_file = [](const QString& path) { desktop_service().open_file(path); };
    registry_.register_window(kClientiWindow, [] { return new Clienti; });
    return true;
}
