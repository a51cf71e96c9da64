// The boiler window joins the main window's registry: the menu entry
// MNU_stato and the end of the splash (for a TCP link) open it by name.

#include "mainwin/quarvel_mdi.h"

#include "synoptic/boilerwindow.h"

void Quarvel_mdi::registra_sinottico()
{
    registry_.register_window(QStringLiteral("Boiler"), [] { return new Boiler; });
}
