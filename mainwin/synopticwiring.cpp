// The boiler window joins the main window's registry: the menu entry
// MNU_stato and the end of the splash (for a TCP link) open it by name, and
// the RS485 connection shows it once the compact controller is identified.

#include "mainwin/quarvel_mdi.h"

#include "link/rs485ident.h"
#include "synoptic/boilerwindow.h"

#include <QPointer>

void Quarvel_mdi::registra_sinottico()
{
    registry_.register_window(QStringLiteral("Boiler"), [] { return new Boiler; });
    rs485_hooks.show_Boiler = [self = QPointer<Quarvel_mdi>(this)] {
        if (self)
            self->registry_.show(QStringLiteral("Boiler"));
    };
}
