// The setup export, import and print windows in the main window's registry;
// their menu entries open them by name.

#include "mainwin/quarvel_mdi.h"

#include "setupfile/exportwindow.h"
#include "setupfile/importwindow.h"
#include "setupfile/printwindow.h"

bool Quarvel_mdi::registra_setupfile()
{
    registry_.register_window(QStringLiteral("Export_ricette"), [] { return new ExportRicetteWindow; });
    registry_.register_window(QStringLiteral("Import_ricette"), [] { return new ImportRicetteWindow; });
    registry_.register_window(QStringLiteral("Stampa_ricette"), [] { return new StampaRicetteWindow; });
    return true;
}
