// The setup export and import windows in the main window's registry; their
// menu entries open them by name.

#include "mainwin/quarvel_mdi.h"

#include "setupfile/exportwindow.h"
#include "setupfile/importwindow.h"

bool Quarvel_mdi::registra_setupfile()
{
    registry_.register_window(QStringLiteral("Export_ricette"), [] { return new ExportRicetteWindow; });
    registry_.register_window(QStringLiteral("Import_ricette"), [] { return new ImportRicetteWindow; });
    return true;
}
