/*
 * Keeps the menu tree and the commands of its entries as two constant tables, and works out
 * captions and visibility from them without touching a widget. The tables and the name lists are
 * joined only by entry name, so a name must be spelled alike everywhere. Visibility is a map that
 * starts as designed and passes by value through the service-mode and link steps, each returning
 * the updated map. MNU_UPG_BIOS is set by both steps, so the one applied last decides whether it
 * shows.
 */
#include "mainwin/menus.h"

#include "core/language.h"
#include "core/programlog.h"
#include "core/services.h"

namespace {

constexpr int kCompactController = 4;
// Lower bound, inclusive: type 13 still falls under the rules for smaller controllers, type 14
// does not.
constexpr int kFullSizeControllers = 14; // 14 and above

// A parent must name another row exactly, and comes before its items. The last text can differ
// from the design caption: MNU_ETHERNET is designed as "Network & service" but falls back to
// "Network setup" when the language file lacks its key. A null there keeps the entry out of the
// translation.
const QList<MenuEntry> kEntries = {
    {"MNU_File", "", "File", "File", false},
    {"MNU_Opzioni_mnu", "MNU_File", "Opzioni", "Opzioni", false},
    {"MNU_Uscita", "MNU_File", "&Uscita", "&Uscita", false},
    {"MNU_Connessione", "", "Connessione", "Connessione", false},
    {"MNU_Clienti", "MNU_Connessione", "Clienti", "Clienti", false},
    {"MNU_OPEN_Conn", "MNU_Connessione", "Connessione", "Connessione", false},
    {"MNU_RS485_Conn", "MNU_Connessione", "COM RS485", "COM RS485", false},
    {"MNU_MeterBus", "MNU_Connessione", "MeterBus", nullptr, false},
    {"MNU_Caldaia", "", "Caldaia", "Caldaia", false},
    {"MNU_stato", "MNU_Caldaia", "Stato", "Stato", false},
    {"MNU_Pargen", "MNU_Caldaia", "&Parametri generali", "&Parametri generali", false},
    {"MNU_Ricette", "MNU_Caldaia", "&Ricette", "&Ricette", false},
    {"MNU_Orologio", "MNU_Caldaia", "Orologio", "Orologio", false},
    {"MNU_Setups", "MNU_Caldaia", "Editor Setup", "Editor Setup", false},
    {"MNU_password", "MNU_Caldaia", "Password", "Password", false},
    {"MNU_Climatizzazione", "", "Climatizzazione", "Climatizzazione", false},
    {"MNU_ZentaControl", "MNU_Climatizzazione", "ZentaControl", "ZentaControl", false},
    {"MNU_Valvole_Miscelatrici", "MNU_Climatizzazione", "Valvole Miscelatrici", "Valvole Miscelatrici", false},
    {"MNU_Diagnostica", "", "Diagnostica", "Diagnostica", false},
    {"MNU_LogEventi", "MNU_Diagnostica", "Log Eventi", "Log Eventi", false},
    {"MNU_PID", "MNU_Diagnostica", "PID", "PID", false},
    {"MNU_CONF_IO", "MNU_Diagnostica", "Config.In/OUT", "Config.In/OUT", false},
    {"MNU_MODBUS_IO", "MNU_Diagnostica", "Modbus IO Expansion", "Modbus IO Expansion", false},
    {"MNU_ETHERNET", "MNU_Diagnostica", "Network & service", "Network setup", false},
    {"MNU_MBUS_IO", "MNU_Diagnostica", "M-Bus Devices", "M-Bus devices", false},
    {"MNU_VOR_RUNTIME", "MNU_Diagnostica", "Vormex Satus", "Vormex Satus", false},
    {"MNU_Solare", "", "Solare", "Solare", false},
    {"MNU_Grafici", "", "Grafici", "Grafici", false},
    {"MNU_Utility", "", "Utility", "Utility", false},
    {"MNU_Sondalog", "MNU_Utility", "Sondalog", "Sondalog", false},
    {"MNU_Import_ricette", "MNU_Utility", "Import Setup", "Import Setup", false},
    {"MNU_Export_ricette", "MNU_Utility", "Export Setup", "Export Setup", false},
    {"MNU_Print_setup", "MNU_Utility", "Stampa setup", "Stampa setup", false},
    {"MNU_UPG_BIOS", "MNU_Utility", "Ugrade BIOS/OS", "Ugrade BIOS/OS", true},
    {"MNU_STrumenti", "MNU_Utility", "Strumenti", "Strumenti", true},
    {"MNU_SMS_email", "", "SMS-email", "SMS-Email", false},
    {"MNU_SMS_server", "MNU_SMS_email", "SMS server", "Server SMS", true},
    {"MNU_EMAIL_SETUP", "MNU_SMS_email", "Email setup", "Email Setup", false},
    {"MNU_INFO", "", "Info", nullptr, false},
    {"MNU_Stelmar_web", "MNU_INFO", "Stelmar Web Site", nullptr, false},
    {"MNU_About", "MNU_INFO", "About", nullptr, false},
    {"MNU_Log_errors", "MNU_INFO", "Log errors", nullptr, false},
};

using A = MenuAction;
// Menus that only open a list of items have no row, while MNU_Solare and MNU_Grafici sit on the
// menu bar and do have one, as they have no items. MNU_Ricette names no window because
// finestra_ricette chooses it by device type.
const QList<MenuCommand> kCommands = {
    {"MNU_Opzioni_mnu", A::OpenWindow, "Setup_menu", true, false},
    {"MNU_Uscita", A::Exit, nullptr, false, false},
    {"MNU_Clienti", A::OpenWindow, "Clienti", false, false},
    {"MNU_OPEN_Conn", A::OpenWindow, "Connect", true, false},
    {"MNU_RS485_Conn", A::OpenWindow, "Connect_RS485", true, false},
    {"MNU_MeterBus", A::OpenWindow, "Connect_MetetrBus", true, false},
    {"MNU_stato", A::OpenWindow, "Boiler", true, false},
    {"MNU_Pargen", A::OpenWindow, "Pargen", true, false},
    {"MNU_Ricette", A::RecipesWindow, nullptr, true, false},
    {"MNU_Orologio", A::OpenWindow, "RTC", true, false},
    {"MNU_Setups", A::Hourglass, nullptr, true, false},
    {"MNU_password", A::Password, "Password", false, false},
    {"MNU_ZentaControl", A::OpenWindow, "Zentacontrol", true, false},
    {"MNU_Valvole_Miscelatrici", A::OpenWindow, "Valvole_miscelatrici", true, false},
    {"MNU_LogEventi", A::OpenWindow, "LogE", false, false},
    {"MNU_PID", A::OpenWindow, "PID", false, false},
    {"MNU_CONF_IO", A::OpenWindow, "Config_IO", false, false},
    {"MNU_MODBUS_IO", A::OpenWindow, "ModBus_IO", true, false},
    {"MNU_ETHERNET", A::OpenWindow, "Network_config", true, false},
    {"MNU_MBUS_IO", A::OpenWindow, "MBUS_IO", false, false},
    {"MNU_VOR_RUNTIME", A::OpenWindow, "Runtime", false, false},
    {"MNU_Solare", A::OpenWindow, "Solar", true, false},
    {"MNU_Grafici", A::OpenWindow, "Graphics", false, false},
    {"MNU_Sondalog", A::OpenWindow, "Sondalog", true, false},
    {"MNU_Import_ricette", A::OpenWindow, "Import_ricette", true, false},
    {"MNU_Export_ricette", A::OpenWindow, "Export_ricette", true, false},
    {"MNU_Print_setup", A::OpenWindow, "Stampa_ricette", true, false},
    {"MNU_UPG_BIOS", A::OpenWindow, "Upgrade_bios_os", true, false},
    {"MNU_STrumenti", A::OpenWindow, "Strumenti", true, false},
    {"MNU_SMS_server", A::OpenWindow, "SMS_server", true, false},
    {"MNU_EMAIL_SETUP", A::OpenWindow, "Email_setup", true, false},
    {"MNU_Stelmar_web", A::OpenWindow, "Stelmar_web", true, true},
    {"MNU_About", A::About, "About_form", false, true},
    {"MNU_Log_errors", A::LogErrors, nullptr, true, false},
};

// Sets the listed entries to one value and leaves the others as they were. The map is taken by
// value, so a caller's own copy changes only if it assigns the result.
MenuVisibility with(MenuVisibility visible, const QStringList& entries, bool on)
{
    // The index operator inserts a name the map lacks, so a misspelled name adds a stray entry
    // instead of failing.
    for (const QString& name : entries)
        visible[name] = on;
    return visible;
}

} // namespace

const QList<MenuEntry>& menu_entries() { return kEntries; }

// Compares names case-sensitively, row by row. The pointer leads into the constant table, so it
// stays valid while the program runs and must not be deleted; an unknown name gives null.
const MenuEntry* find_menu_entry(const QString& name)
{
    for (const MenuEntry& e : kEntries) {
        if (name == QLatin1String(e.name))
            return &e;
    }
    return nullptr;
}

QHash<QString, QString> menu_captions(const LineArray& lines)
{
    QHash<QString, QString> captions;
    for (const MenuEntry& e : kEntries) {
        // Entries without a key default get no element in the result, so a lookup for MNU_About
        // finds nothing and its design caption has to come from the table.
        if (!e.key_default)
            continue;
        const QString name = QLatin1String(e.name);
        const QString text = get_field(kMenuSection, name, lines, QString::fromLatin1(e.key_default), true);
        // The conversion runs on the fallback text as well as on text read from the file.
        captions.insert(name, converti_testo_lingua(text));
    }
    return captions;
}

// Examples: "&Uscita" stays as it is, "Network & service" becomes "Network && service", and "A&&B"
// keeps its pair.
QString testo_menu(const QString& caption)
{
    QString out;
    // Room for two added ampersands; a caption that needs more simply makes the string grow.
    out.reserve(caption.size() + 2);
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i);
        out += c;
        if (c != QLatin1Char('&'))
            continue;
        // At the end of the caption the null character stands in for the next one; it is no letter
        // or digit, so a trailing "&" is doubled.
        const QChar next = i + 1 < caption.size() ? caption.at(i + 1) : QChar();
        // Copies the second "&" and steps past it; otherwise the loop would examine it again and
        // could double it once more.
        if (next == QLatin1Char('&'))
            out += caption.at(++i);
        else if (!next.isLetterOrNumber())
            out += c;
    }
    return out;
}

// The starting map holds every entry, so the later steps overwrite existing values. MNU_SMS_server
// starts hidden and is in neither name list, so those steps leave it hidden.
MenuVisibility menu_visibility_design()
{
    MenuVisibility visible;
    for (const MenuEntry& e : kEntries)
        visible.insert(QLatin1String(e.name), !e.hidden);
    return visible;
}

const QStringList& service_mode_entries()
{
    // Built on the first call and then shared, so the returned reference stays valid.
    static const QStringList names{"MNU_VOR_RUNTIME", "MNU_UPG_BIOS", "MNU_RS485_Conn"};
    return names;
}

const QStringList& connection_entries()
{
    // Naming a menu such as MNU_Diagnostica covers the menu itself; the flags of its items stay
    // unchanged in the map.
    static const QStringList names{"MNU_Pargen",    "MNU_Climatizzazione", "MNU_Diagnostica", "MNU_Solare",
                                   "MNU_OPEN_Conn", "MNU_Orologio",        "MNU_UPG_BIOS",    "MNU_STrumenti"};
    return names;
}

MenuVisibility mostra_menu_servizio(MenuVisibility visible, bool modo_E)
{
    return with(std::move(visible), service_mode_entries(), modo_E);
}

// With an open link, type 4 hides the entries, type 10 returns the map untouched and type 14 shows
// them. Without a link the type is ignored and they are shown.
MenuVisibility menu_connessione(MenuVisibility visible, bool link_open, int tipo_scheda)
{
    if (link_open && tipo_scheda < kFullSizeControllers) {
        if (tipo_scheda == kCompactController)
            return with(std::move(visible), connection_entries(), false);
        // Whatever an earlier step set is kept here, including entries hidden by a previous call
        // for type 4.
        return visible;
    }
    // This also shows entries designed as hidden, such as MNU_STrumenti.
    return with(std::move(visible), connection_entries(), true);
}

const QList<MenuCommand>& menu_commands() { return kCommands; }

// Null means the entry has no command, as for a menu that only holds items, so callers must check
// before using the result.
const MenuCommand* find_menu_command(const QString& entry)
{
    for (const MenuCommand& c : kCommands) {
        if (entry == QLatin1String(c.entry))
            return &c;
    }
    return nullptr;
}

// Only type 4 gets "MB_ML"; any other value, zero included, gives "Ricette".
QString finestra_ricette(int tipo_scheda)
{
    return tipo_scheda == kCompactController ? QStringLiteral("MB_ML") : QStringLiteral("Ricette");
}

// The date is read from the clock service at each call, so after midnight the path is that of the
// new day's log.
QString log_errori_path()
{
    return program_log_path(clock_service().local_now().date());
}

// The caller says whether the file exists; the disk is not checked here. The path gets a line of
// its own between the heading and the reason.
QString testo_log_non_aperto(const QString& path, bool exists)
{
    const QString why = exists ? QStringLiteral("no program to open text files is available on this system.")
                               : QStringLiteral("the program has written no log today yet.");
    return QStringLiteral("The program log cannot be shown:\r\n") + path + QStringLiteral("\r\n") + why;
}
