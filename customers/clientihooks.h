#pragma once
// What the customer window needs of the main window, handed in when the main
// window joins it: the automatic connection, the "-R" switch, the table of
// list-column widths of the settings file, the selected customer's serial,
// the maker server's read-only account and the desktop's file viewer.

#include "customers/rdoconn.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <span>

struct ClientiHooks {
    // Loads the customer with this code and connects to its controller; the
    // row identity, when given, names the customer whatever its code.
    std::function<void(const QString& codice, std::optional<qint64> riga)> autoconnect_on_load;
    // True when the program was started with "-R".
    std::function<bool()> modo_R;
    // COL_Width_CLI: list-column widths in twips, entry i for column i.
    std::span<qint32> COL_Width_CLI;
    // cliente_Qvserial: the serial of the customer last chosen, 21 characters.
    QString* cliente_Qvserial = nullptr;
    // The read-only account of the maker's server: user, password and server.
    std::function<ParametriServer()> server_report;
    // Opens a file in the system text viewer.
    std::function<void(const QString& path)> apri_file;
};

extern ClientiHooks clienti_hooks;
