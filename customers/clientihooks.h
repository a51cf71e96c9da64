#pragma once
// What the customer window needs of the main window, handed in when the main
// window joins it: the automatic connection, the "-R" switch and the table of
// list-column widths of the settings file.

#include <QString>
#include <QtGlobal>

#include <functional>
#include <span>

struct ClientiHooks {
    // Loads the customer with this code and connects to its controller.
    std::function<void(const QString& codice)> autoconnect_on_load;
    // True when the program was started with "-R".
    std::function<bool()> modo_R;
    // COL_Width_CLI: list-column widths in twips, entry i for column i.
    std::span<qint32> COL_Width_CLI;
};

extern ClientiHooks clienti_hooks;
