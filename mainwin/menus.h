#pragma once
// The main window's menu tree, the captions it takes from the language file
// "main.<language code>", the commands its entries run and the rules that show
// and hide entries by service mode, link and connected device type. Plain data
// and functions: the window builds its menu bar from them.

#include "core/textfile.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// One menu control. parent is empty for an entry of the menu bar; key_default
// is null for an entry the language file does not translate.
struct MenuEntry {
    const char* name;
    const char* parent;
    const char* design_caption;
    const char* key_default;
    bool hidden; // invisible as designed
};

// Every entry in menu-bar order, each menu followed by its items.
const QList<MenuEntry>& menu_entries();
const MenuEntry* find_menu_entry(const QString& name);

// The section of "main.<code>" that holds the captions.
inline const QString kMenuSection = QStringLiteral("MENU");
// Base name of the main window's language file.
inline const QString kMainLanguageFile = QStringLiteral("main");

// The caption of every translated entry read from lines (a loaded language
// file): the key is the entry's name, a missing key gives the key default and
// a log line.
QHash<QString, QString> menu_captions(const LineArray& lines);

// A caption as a menu takes it: an "&" before a letter or digit marks the
// access key, a doubled one stays, and any other "&" is doubled so that it
// shows as itself ("Network & service").
QString testo_menu(const QString& caption);

// Entry name -> visible.
using MenuVisibility = QHash<QString, bool>;

// Visibility as designed.
MenuVisibility menu_visibility_design();

// The entries the service mode shows (and hides without it).
const QStringList& service_mode_entries();
// The entries that follow the link and the connected device type.
const QStringList& connection_entries();

// The service-mode step at the end of the start-up.
MenuVisibility mostra_menu_servizio(MenuVisibility visible, bool modo_E);

// A link opening (link_open, with the connected device type) or closing:
// a link to a device type below 14 hides the connection entries for the
// compact controller (4) and leaves them alone for the others; a link to a
// type of 14 or more, or no link, shows them.
MenuVisibility menu_connessione(MenuVisibility visible, bool link_open, int tipo_scheda);

// What a menu entry does.
enum class MenuAction {
    OpenWindow,    // the open-window pattern on `window`
    Exit,          // unload the main window
    Hourglass,     // the pattern's cursor steps only, nothing opens
    Password,      // events run once, then the window is shown, not raised
    About,         // the background panel shows, then the about window, modal
    LogErrors,     // today's program log in the system text editor
    RecipesWindow, // the compact controller's window or the recipes editor
};

struct MenuCommand {
    const char* entry;
    MenuAction action;
    const char* window; // null where the action names none
    bool guarded;       // errors while opening are ignored
    bool modal;
};

// The command of every entry that has one.
const QList<MenuCommand>& menu_commands();
const MenuCommand* find_menu_command(const QString& entry);

// The window MNU_Ricette opens for a connected device type.
QString finestra_ricette(int tipo_scheda);

// Today's program log file, as the program log names it.
QString log_errori_path();
// What "Log errors" says when no program could open today's log: the file and
// why (no program to open it, or no log written today yet).
QString testo_log_non_aperto(const QString& path, bool exists);
