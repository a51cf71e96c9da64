// The editor windows in the main window: the general-parameters, recipe,
// climate-control and mixing-valves windows join the registry (their menu
// commands open them by name), and the data windows' security-password
// question is answered by an input box checked against the maker's
// configuration password.

#include "mainwin/quarvel_mdi.h"

#include "datawindow/writepath.h"
#include "editors/configio.h"
#include "editors/pargen.h"
#include "editors/ricette.h"
#include "editors/valvole.h"
#include "editors/zentacontrol.h"
#include "mainwin/makerfiles.h"

#include <QInputDialog>
#include <QLineEdit>

bool Quarvel_mdi::registra_editori()
{
    registry_.register_window(kPargenWindow, [] { return new Pargen; });
    registry_.register_window(kRicetteWindow, [] { return new Ricette; });
    registry_.register_window(kConfigIoWindow, [] { return new Config_IO; });
    registry_.register_window(kZentaWindow, [] { return new Zentacontrol; });
    registry_.register_window(kValvoleWindow, [] { return new Valvole_miscelatrici; });
    security_password_hooks.ask = [this](const QString& prompt) -> std::optional<QString> {
        bool ok = false;
        const QString typed = QInputDialog::getText(this, QString(), prompt, QLineEdit::Password, QString(), &ok);
        return ok ? std::optional<QString>(typed) : std::nullopt;
    };
    security_password_hooks.accepts = [](const QString& typed) { return protected_writes_allowed(typed); };
    return true;
}
