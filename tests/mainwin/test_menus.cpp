/*
 * Checks the main window's menu as data: the table of entries, the captions read from a language
 * file, and maps that tell for each entry whether it is shown. Visibility is built in steps, from
 * the design map through mostra_menu_servizio and menu_connessione, each taking the map the step
 * before returned. The steps overlap on some entries, so their order changes the result. Most
 * checks reduce a map to the sorted list of its hidden entries and compare that.
 */
#include "mainwin/menus.h"

#include "tests/support/testsupport.h"


namespace {

using Menus = ServicesFixture;

// The entries a visibility leaves hidden, sorted.
QStringList hidden(const MenuVisibility& v)
{
    // The names are sorted so that a comparison does not depend on the order in which the map is
    // walked.
    QStringList names;
    for (auto it = v.cbegin(); it != v.cend(); ++it) {
        if (!it.value())
            names.append(it.key());
    }
    names.sort();
    return names;
}

QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

LineArray language_lines(const QStringList& lines)
{
    // Lines are stored from index 1, as in the buffer of the settings file; element 0 stays as
    // make_line_array made it.
    LineArray a = make_line_array(kRigheFileSize);
    for (int i = 0; i < lines.size(); ++i)
        a[i + 1] = lines.at(i);
    return a;
}

TEST_F(Menus, TreeHasTheThirtySevenTranslatedEntriesUnderTheirMenus)
{
    int translated = 0;
    for (const MenuEntry& e : menu_entries()) {
        // An entry with a key_default can take its caption from the language file. That holds for
        // 37 of the 42; the other five, MNU_About and MNU_MeterBus among them, get no caption from
        // it.
        translated += e.key_default ? 1 : 0;
        const QString parent = QLatin1String(e.parent);
        // An empty parent marks a top-level menu. Any other parent name must itself be an entry,
        // or the item would have nowhere to hang.
        if (!parent.isEmpty()) {
            EXPECT_NE(find_menu_entry(parent), nullptr) << e.name;
        }
    }
    EXPECT_EQ(translated, 37);
    EXPECT_EQ(menu_entries().size(), 42);
    for (const MenuCommand& c : menu_commands())
        EXPECT_NE(find_menu_entry(QLatin1String(c.entry)), nullptr) << c.entry;
}

TEST_F(Menus, CaptionsFromAFullFile)
{
    QStringList lines{"[MENU]"};
    for (const MenuEntry& e : menu_entries()) {
        // arg() replaces both %1 marks with the same name, so MNU_File yields the line "MNU_File=T
        // MNU_File" and each caption shows which key it came from.
        if (e.key_default)
            lines.append(QStringLiteral("%1=T %1").arg(QLatin1String(e.name)));
    }
    lines.append("MNU_About=Non letto");
    const QHash<QString, QString> captions = menu_captions(language_lines(lines));
    EXPECT_EQ(captions.size(), 37);
    EXPECT_EQ(captions.value("MNU_Uscita"), "T MNU_Uscita");
    EXPECT_EQ(captions.value("MNU_ETHERNET"), "T MNU_ETHERNET");
    EXPECT_FALSE(captions.contains("MNU_About")) << "the Info menu is never translated";
    EXPECT_FALSE(captions.contains("MNU_MeterBus"));
    // An empty log proves that each key looked up was found, since a missing one leaves an error
    // line.
    EXPECT_EQ(log_texts(), QStringList{});
}

TEST_F(Menus, MissingKeysTakeTheirDefaultsAndAreLogged)
{
    const QHash<QString, QString> captions =
        menu_captions(language_lines({"[MENU]", "MNU_File=Datei", "MNU_Uscita=&Beenden"}));
    EXPECT_EQ(captions.value("MNU_File"), "Datei");
    EXPECT_EQ(captions.value("MNU_Uscita"), "&Beenden");
    // The five whose default differs from the design caption.
    EXPECT_EQ(captions.value("MNU_ETHERNET"), "Network setup");
    EXPECT_EQ(captions.value("MNU_MBUS_IO"), "M-Bus devices");
    EXPECT_EQ(captions.value("MNU_SMS_email"), "SMS-Email");
    EXPECT_EQ(captions.value("MNU_SMS_server"), "Server SMS");
    EXPECT_EQ(captions.value("MNU_EMAIL_SETUP"), "Email Setup");
    EXPECT_EQ(captions.value("MNU_Pargen"), "&Parametri generali");
    const QStringList log = log_texts();
    // One line for each key that fell back to its default: 37 translated entries less the two
    // given in the file.
    EXPECT_EQ(log.size(), 35);
    EXPECT_TRUE(log.contains("ERROR (get_field): Varname: MNU_ETHERNET not found (Section=[MENU])"));
}

TEST_F(Menus, FileWithoutTheSectionGivesEveryDefault)
{
    // MNU_File is present but under another section, so it must not be picked up.
    const QHash<QString, QString> captions = menu_captions(language_lines({"[ALTRO]", "MNU_File=Datei"}));
    EXPECT_EQ(captions.value("MNU_File"), "File");
    EXPECT_EQ(log_texts().first(), "ERROR (get_field): Section: [MENU] not found (varname=MNU_File)");
}

// One row of inputs for the service step and the connection step, with the entries expected to
// stay hidden. Their order is free, as the test sorts them.
struct VisibilityCase {
    const char* name;
    bool modo_E;
    bool link_open;
    int tipo_scheda;
    QStringList hidden;
};

// The entries a link to a type 4 controller hides together, with or without service mode.
const QStringList kConnectionEntries{"MNU_Pargen",    "MNU_Climatizzazione", "MNU_Diagnostica", "MNU_Solare",
                                     "MNU_OPEN_Conn", "MNU_Orologio",        "MNU_UPG_BIOS",    "MNU_STrumenti"};

TEST_F(Menus, VisibilityByServiceModeLinkAndDeviceType)
{
    // What the service step leaves hidden outside service mode. A type 0 link adds and removes
    // nothing, while a closed link shows MNU_STrumenti and MNU_UPG_BIOS again, which is why the
    // first row of the table is shorter.
    const QStringList service_off{"MNU_RS485_Conn", "MNU_SMS_server", "MNU_STrumenti", "MNU_UPG_BIOS",
                                  "MNU_VOR_RUNTIME"};
    const QStringList compact = kConnectionEntries + QStringList{"MNU_RS485_Conn", "MNU_SMS_server", "MNU_VOR_RUNTIME"};
    const VisibilityCase cases[] = {
        {"no link", false, false, 0, {"MNU_RS485_Conn", "MNU_SMS_server", "MNU_VOR_RUNTIME"}},
        {"no link, service mode", true, false, 0, {"MNU_SMS_server"}},
        {"link, type 0 changes nothing", false, true, 0, service_off},
        {"link, type 0, service mode", true, true, 0, {"MNU_SMS_server", "MNU_STrumenti"}},
        {"link, compact controller", false, true, 4, compact},
        {"link, compact controller, service mode", true, true, 4,
         kConnectionEntries + QStringList{"MNU_SMS_server"}},
        {"link, second generation", false, true, 14, {"MNU_RS485_Conn", "MNU_SMS_server", "MNU_VOR_RUNTIME"}},
        {"link, third generation", false, true, 15, {"MNU_RS485_Conn", "MNU_SMS_server", "MNU_VOR_RUNTIME"}},
        {"link, third generation, service mode", true, true, 15, {"MNU_SMS_server"}},
    };
    for (const VisibilityCase& c : cases) {
        // Each row starts from the design map, so no row inherits entries hidden by the one
        // before.
        const MenuVisibility start = mostra_menu_servizio(menu_visibility_design(), c.modo_E);
        EXPECT_EQ(hidden(menu_connessione(start, c.link_open, c.tipo_scheda)), sorted(c.hidden)) << c.name;
    }
}

TEST_F(Menus, DesignAndServiceStep)
{
    EXPECT_EQ(hidden(menu_visibility_design()), (QStringList{"MNU_SMS_server", "MNU_STrumenti", "MNU_UPG_BIOS"}));
    // A link at start-up shows the firmware entry; the service step that follows hides it again.
    const MenuVisibility linked = menu_connessione(menu_visibility_design(), true, 15);
    EXPECT_TRUE(linked.value("MNU_UPG_BIOS"));
    EXPECT_FALSE(mostra_menu_servizio(linked, false).value("MNU_UPG_BIOS"));
    // The service step leaves MNU_STrumenti alone, so it stays shown as the link step set it.
    EXPECT_TRUE(mostra_menu_servizio(linked, false).value("MNU_STrumenti"));
}

TEST_F(Menus, CompactControllerThenLinkClosed)
{
    MenuVisibility v = mostra_menu_servizio(menu_visibility_design(), false);
    v = menu_connessione(v, true, 4);
    v = menu_connessione(v, true, 0);
    EXPECT_FALSE(v.value("MNU_Pargen")) << "a type below 14 other than 4 leaves the entries as they are";
    // With the link closed the device type no longer counts: type 4 is passed, yet the entries it
    // had hidden come back.
    v = menu_connessione(v, false, 4);
    EXPECT_EQ(hidden(v), (QStringList{"MNU_RS485_Conn", "MNU_SMS_server", "MNU_VOR_RUNTIME"}));
    for (const char* name : {"MNU_stato", "MNU_Ricette", "MNU_Setups", "MNU_password"})
        EXPECT_TRUE(menu_connessione(v, true, 4).value(QLatin1String(name))) << name;
}

TEST_F(Menus, RecipesWindowByDeviceType)
{
    EXPECT_EQ(finestra_ricette(0), "Ricette");
    EXPECT_EQ(finestra_ricette(4), "MB_ML");
    EXPECT_EQ(finestra_ricette(14), "Ricette");
    EXPECT_EQ(finestra_ricette(15), "Ricette");
}

TEST_F(Menus, LogErrorsOpensTodaysProgramLog)
{
    // Month and day carry no leading zeros, so a log looked up as 2025_03_07 would not be found.
    EXPECT_EQ(log_errori_path(), program_settings.app_path + "Log_program/2025_3_7.txt");
}

} // namespace
