// The firmware side of the main window: the firmware-update window joins the
// registry (its menu entry opens it by name) with the maker's web address,
// the firmware folder and the fetch deadline; the service mode's maintenance
// exports get the command-line switches, the administrator account of the
// settings file and the firmware folder, and the signal export follows each
// controller connection.

#include "mainwin/quarvel_mdi.h"

#include "core/programsettings.h"
#include "core/signalsalarms.h"
#include "customers/manutenzione.h"
#include "mainwin/makerfiles.h"
#include "mainwin/programstate.h"
#include "mainwin/settingsfile.h"
#include "notices/upgradebiosos.h"

namespace {

const QString kMakerDatabase = QStringLiteral("vormex");

} // namespace

void collega_manutenzione()
{
    manutenzione_hooks.modo_E = [] { return program_settings.modo_E; };
    manutenzione_hooks.accesso = [] { return argomento_Q_attivo(program_state.argomento_Q); };
    manutenzione_hooks.amministratore = [] {
        return ParametriServer{dati_programma.chiavi.Admin_User, dati_programma.chiavi.Admin_Passwd,
                               stelmar_server_setup.srv_Mysql_IP_server, program_settings.ODBC_MYSQL_CONNECTOR,
                               kMakerDatabase};
    };
    manutenzione_hooks.BIOS_OS_path = [] { return program_state.BIOS_OS_path; };
    export_signal_ID = [] { manutenzione::export_signal_ID(); };
}

void Quarvel_mdi::collega_aggiornamenti()
{
    upgrade_hooks.URL_web = [] { return program_state.URL_web; };
    upgrade_hooks.BIOS_OS_path = [] { return program_state.BIOS_OS_path; };
    upgrade_hooks.timeout_ms = kInetTimeoutMs;
    registry_.register_window(kUpgradeWindow, [] { return new Upgrade_bios_os; });
    collega_manutenzione();
}
