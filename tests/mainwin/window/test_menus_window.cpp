/*
 * Drives the main window through its menus and checks the captions, the visible entries, the
 * window each command opens and the connection made for a stored customer at start-up. The tests
 * share one fixture, which puts a recording desktop service in place of the system's and registers
 * plain widgets whose factories note each build. A command's effect is then read from those
 * records, from the front MDI window, from the log and from the cursor shape. Language files are
 * written before start(), and a factory is registered before the command that needs it.
 */
#include "mainwin/autoconnect.h"
#include "mainwin/desktopservice.h"
#include "mainwin/logointro.h"
#include "mainwin/quarvel_mdi.h"

#include "core/localdb.h"
#include "core/wait.h"
#include "link/cliente.h"
#include "link/identity.h"

#include "tests/mainwin/window/startedmainwindow.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <stdexcept>

namespace {

// Stands in for the system's file and address opener. Each request is recorded before the outcome
// is decided, so a failed attempt shows up in the list too. The two flags give the two ways
// open_file can fail: an exception for a failed start, a false result when no program takes the
// file.
class RecordingDesktop final : public DesktopService {
public:
    bool open_file(const QString& path) override
    {
        opened.append(path);
        if (fail)
            throw std::runtime_error("no editor");
        return !no_opener;
    }
    bool open_address(const QString& address) override
    {
        // Unlike open_file, a failure here is a false result and not an exception.
        opened.append(address);
        return !fail;
    }
    QStringList opened;
    bool fail = false;
    bool no_opener = false; // nothing on the system opens the file
};

// A connection window with the named boxes and an Open button Command1 that
// records the boxes' texts when pressed.
class FakeConnectWindow : public QWidget {
public:
    FakeConnectWindow(const QStringList& boxes, QList<QStringList>& presses)
    {
        for (const QString& name : boxes) {
            auto* box = new QLineEdit(this);
            box->setObjectName(name);
            boxes_.append(box);
        }
        auto* open = new QPushButton(QStringLiteral("Open"), this);
        open->setObjectName(QStringLiteral("Command1"));
        // The list is captured by reference and belongs to the test, so it must outlive this
        // widget. Each press appends one inner list, and the number of inner lists is therefore
        // the number of presses.
        QObject::connect(open, &QPushButton::clicked, this, [this, &presses] {
            QStringList texts;
            for (QLineEdit* b : boxes_)
                texts.append(b->text());
            presses.append(texts);
        });
    }

private:
    // Kept in the order of the names given to the constructor, which is what lets a test read a
    // press by index. The boxes are children of this widget and are deleted with it.
    QList<QLineEdit*> boxes_;
};

// Fixture for the menu tests. The factories and the desktop service write into its members, so one
// test can compare what was asked for with what is on screen.
class MenuWindow : public StartedMainWindow {
protected:
    void SetUp() override
    {
        StartedMainWindow::SetUp();
        set_desktop_service(&desktop);
    }
    void TearDown() override
    {
        StartedMainWindow::TearDown();
        // The service is a member of this fixture, so the global pointer has to be cleared before
        // the fixture is destroyed or it would dangle into the next test.
        set_desktop_service(nullptr);
    }
    // The bytes go to the file as given, without any conversion, so a test can supply single-byte
    // characters such as \xE8.
    void write_language(const QByteArray& bytes) const { write_file(data_path("prog/language/main.ITA"), bytes); }
    QString caption(const char* entry) const { return window->menu(QLatin1String(entry))->text(); }
    // The caption as the menu draws it: access-key marks taken out.
    QString shown(const char* entry) const { return window->menu(QLatin1String(entry))->iconText(); }
    bool visible(const QString& entry) const { return window->menu(entry)->isVisible(); }
    // Registers a window that records when it is built.
    void add(const QString& name, WindowRegistry::Kind kind = WindowRegistry::Kind::Child)
    {
        // Registering builds nothing. The name enters the list when the registry calls the
        // factory, which makes the list a record of real builds and not of registrations.
        window->finestre().register_window(
            name,
            [this, name] {
                built.append(name);
                return new QWidget;
            },
            kind);
    }
    // StackingOrder lists the subwindows from bottom to top, so the last one is in front. The
    // result is null when the MDI area is empty, and a window of Kind::Outside does not count
    // here.
    QMdiSubWindow* front() const
    {
        const auto frames = window->mdi_area()->subWindowList(QMdiArea::StackingOrder);
        return frames.isEmpty() ? nullptr : frames.last();
    }
    QWidget* front_window() const { return front() ? front()->widget() : nullptr; }

    RecordingDesktop desktop;
    // Names in order of building: last() is the newest window, and an unchanged size means that an
    // open window was reused.
    QStringList built;
    QList<QStringList> presses;
};

TEST_F(MenuWindow, DesignCaptionsWithoutALanguageFile)
{
    start();
    for (const MenuEntry& e : menu_entries()) {
        // shown() takes the access-key marks out, so a design caption with an "&" would not
        // compare equal to it. Those captions have their own test.
        if (!QByteArray(e.design_caption).contains('&')) {
            EXPECT_EQ(shown(e.name), QLatin1String(e.design_caption)) << e.name;
        }
    }
    // Without a language file the design caption "SMS server" is used. With a file that lacks the
    // key, the same entry reads "Server SMS", so the two fallbacks must be kept apart.
    EXPECT_EQ(caption("MNU_SMS_server"), "SMS server");
}

// An "&" before a letter marks the entry's access key; any other "&" is shown.
TEST_F(MenuWindow, AmpersandsInCaptions)
{
    // The empty key sequence in the last row is the expected result for an "&" followed by a
    // space. A menu text with that single "&" would lose it when drawn, so the right shown text
    // also proves that the window doubled it.
    const struct {
        const char* entry;
        const char* shown;
        QKeySequence key;
    } design[] = {
        {"MNU_Uscita", "Uscita", QKeySequence(Qt::ALT | Qt::Key_U)},
        {"MNU_Pargen", "Parametri generali", QKeySequence(Qt::ALT | Qt::Key_P)},
        {"MNU_Ricette", "Ricette", QKeySequence(Qt::ALT | Qt::Key_R)},
        {"MNU_ETHERNET", "Network & service", QKeySequence()},
    };
    start();
    for (const auto& c : design) {
        EXPECT_EQ(shown(c.entry), c.shown) << c.entry;
        EXPECT_EQ(QKeySequence::mnemonic(caption(c.entry)), c.key) << c.entry;
    }
}

TEST_F(MenuWindow, AmpersandsInCaptionsOfTheLanguageFile)
{
    // Three cases in one file: an "&" before a space is literal, "&E" makes Alt+E, and "&&" is
    // already escaped and must not be doubled again.
    write_language("[MENU]\r\nMNU_ETHERNET=Rete & servizio\r\nMNU_Uscita=&Esci\r\nMNU_File=A&&B\r\n");
    start();
    EXPECT_EQ(shown("MNU_ETHERNET"), "Rete & servizio");
    EXPECT_EQ(QKeySequence::mnemonic(caption("MNU_ETHERNET")), QKeySequence());
    EXPECT_EQ(shown("MNU_Uscita"), "Esci");
    EXPECT_EQ(QKeySequence::mnemonic(caption("MNU_Uscita")), QKeySequence(Qt::ALT | Qt::Key_E));
    EXPECT_EQ(shown("MNU_File"), "A&B") << "a doubled \"&\" stays one literal";
}

TEST_F(MenuWindow, CaptionsFromTheLanguageFile)
{
    QByteArray file = "[MENU]\r\n";
    // \xE8 is "è" in Windows-1252. The space after it also ends the hex escape, which would
    // otherwise take in any hex digit that followed.
    for (const MenuEntry& e : menu_entries())
        file += QByteArray(e.name) + "=T\xE8 " + e.name + "\r\n";
    write_language(file);
    start();
    for (const MenuEntry& e : menu_entries()) {
        // An entry without a key default keeps its design caption even though the file holds a
        // line for it.
        const QString expected = e.key_default ? QString::fromUtf8("Tè ") + QLatin1String(e.name)
                                               : QString::fromLatin1(e.design_caption);
        EXPECT_EQ(window->menu(QLatin1String(e.name))->text(), expected) << e.name;
    }
    EXPECT_EQ(window->windowTitle(), "Stelmar - Quarvel 2.0") << "the caption never comes from the file";
}

TEST_F(MenuWindow, LanguageFileLackingKeysGivesTheKeyDefaults)
{
    // One key is present and the rest are absent. The file's existence switches the missing
    // entries from design captions to key defaults: MNU_ETHERNET becomes "Network setup", not
    // "Network & service".
    write_language("[MENU]\r\nMNU_File=Datei\r\n");
    start();
    EXPECT_EQ(caption("MNU_File"), "Datei");
    EXPECT_EQ(caption("MNU_ETHERNET"), "Network setup");
    EXPECT_EQ(caption("MNU_MBUS_IO"), "M-Bus devices");
    EXPECT_EQ(caption("MNU_SMS_email"), "SMS-Email");
    EXPECT_EQ(caption("MNU_SMS_server"), "Server SMS");
    EXPECT_EQ(caption("MNU_EMAIL_SETUP"), "Email Setup");
    EXPECT_EQ(caption("MNU_About"), "About");
    EXPECT_TRUE(log_texts().contains("ERROR (get_field): Varname: MNU_ETHERNET not found (Section=[MENU])"));
}

TEST_F(MenuWindow, ServiceModeEntries)
{
    start();
    for (const QString& name : service_mode_entries())
        EXPECT_FALSE(visible(name)) << name.toStdString();
    EXPECT_FALSE(visible("MNU_STrumenti"));
    EXPECT_TRUE(visible("MNU_Clienti"));

    // The new window is built before the assignment destroys the old one, so two main windows
    // exist for a moment.
    window = std::make_unique<Quarvel_mdi>();
    start("-E");
    for (const QString& name : service_mode_entries())
        EXPECT_TRUE(visible(name)) << name.toStdString();
    // The SMS server entry stays hidden in service mode as well, so it must not be added to the
    // service mode entries.
    EXPECT_FALSE(visible("MNU_SMS_server"));
}

TEST_F(MenuWindow, CompactControllerHidesTheConnectionEntries)
{
    start();
    window->menu_connessione(true, 4);
    for (const QString& name : connection_entries())
        EXPECT_FALSE(visible(name)) << name.toStdString();
    EXPECT_TRUE(visible("MNU_Ricette"));
    // The controller type stays 4 and only the flag changes, so it is the end of the connection
    // that brings the entries back.
    window->menu_connessione(false, 4);
    for (const QString& name : connection_entries())
        EXPECT_TRUE(visible(name)) << name.toStdString();
}

TEST_F(MenuWindow, EachCommandOpensOrRaisesItsWindow)
{
    start();
    for (const MenuCommand& c : menu_commands()) {
        // Modal commands are left out because triggering one would wait in its own event loop
        // until something closes the window.
        if (c.action == MenuAction::OpenWindow && !c.modal)
            add(QLatin1String(c.window));
    }
    // MNU_Ricette chooses its window by the connected controller's type, so both candidates are
    // registered by hand. Type 15 raises the "Ricette" window already open, while type 4 opens
    // "MB_ML".
    add("Ricette");
    add("MB_ML");
    for (const MenuCommand& c : menu_commands()) {
        if (c.action != MenuAction::OpenWindow || c.modal)
            continue;
        const QString name = QLatin1String(c.window);
        window->menu(QLatin1String(c.entry))->trigger();
        EXPECT_EQ(built.last(), name) << c.entry;
        EXPECT_EQ(front_window(), window->finestre().loaded(name)) << c.entry;
        EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor) << c.entry;
    }
    const qsizetype count = built.size();
    window->esegui_menu("MNU_Clienti");
    EXPECT_EQ(built.size(), count) << "an open window is not built again";
    EXPECT_EQ(front_window(), window->finestre().loaded("Clienti")) << "it is brought to the front";

    window->esegui_menu("MNU_Ricette");
    EXPECT_EQ(built.last(), "Ricette") << "nothing connected";
    scheda_connessa.tipo_scheda = 15;
    window->esegui_menu("MNU_Ricette");
    EXPECT_EQ(built.count("Ricette"), 1);
    scheda_connessa.tipo_scheda = 4;
    window->esegui_menu("MNU_Ricette");
    EXPECT_EQ(built.last(), "MB_ML");
    EXPECT_EQ(front_window(), window->finestre().loaded("MB_ML"));
}

TEST_F(MenuWindow, UnregisteredWindowsAndTheEditorSetupOpenNothing)
{
    start();
    window->esegui_menu("MNU_Setups");
    window->esegui_menu("MNU_password");
    EXPECT_EQ(window->mdi_area()->subWindowList().size(), 0);
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(MenuWindow, BusWindowsOpenFromTheirMenus)
{
    start();
    // No factory is added here, so these are the windows the program registers itself.
    // MNU_STrumenti is hidden without service mode, yet esegui_menu still runs its command.
    window->esegui_menu("MNU_MODBUS_IO");
    window->esegui_menu("MNU_STrumenti");
    ASSERT_NE(window->finestre().loaded("ModBus_IO"), nullptr);
    EXPECT_EQ(window->finestre().loaded("ModBus_IO")->windowTitle(), "ModBus I/O expansion board");
    ASSERT_NE(window->finestre().loaded("Strumenti"), nullptr);
    EXPECT_EQ(window->finestre().loaded("Strumenti")->windowTitle(), "Strumentazione / Test instruments");
    EXPECT_EQ(window->mdi_area()->subWindowList().size(), 2);
}

TEST_F(MenuWindow, GeneralParametersOpenFromTheirMenu)
{
    start();
    window->esegui_menu("MNU_Pargen");
    QWidget* pargen = window->finestre().loaded("Pargen");
    ASSERT_NE(pargen, nullptr);
    EXPECT_EQ(pargen->objectName(), "Pargen");
    EXPECT_EQ(pargen->windowTitle(), "Parametri generali");
    const QWidget* content = pargen->findChild<QWidget*>(QStringLiteral("Frame_main"));
    ASSERT_NE(content, nullptr);
    // QRect::right() is x + width - 1, so content at x 0 that is 600 wide asks for a window at
    // least 599 wide.
    EXPECT_GE(pargen->width(), content->geometry().right()) << "the MDI frame fits the window's content";
    EXPECT_GE(pargen->height(), content->geometry().bottom());
}

TEST_F(MenuWindow, PasswordIsShownWithoutComingToTheFront)
{
    start();
    add("Boiler");
    add("Password", WindowRegistry::Kind::Outside);
    // MNU_stato puts "Boiler" in front first. "Password" lies outside the MDI area, so showing it
    // must leave the front subwindow as it was.
    window->esegui_menu("MNU_stato");
    window->esegui_menu("MNU_password");
    ASSERT_NE(window->finestre().loaded("Password"), nullptr);
    EXPECT_FALSE(window->finestre().loaded("Password")->isHidden());
    EXPECT_FALSE(window->finestre().loaded("Password")->isModal());
    EXPECT_EQ(front_window(), window->finestre().loaded("Boiler"));
}

TEST_F(MenuWindow, FailureWhileOpeningIsIgnoredOnlyByGuardedCommands)
{
    start();
    // The explicit return type is needed: a lambda that only throws would deduce void and not fit
    // the factory type.
    for (const char* name : {"Pargen", "LogE"})
        window->finestre().register_window(QLatin1String(name), []() -> QWidget* { throw std::runtime_error("x"); });
    EXPECT_NO_THROW(window->esegui_menu("MNU_Pargen"));
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
    EXPECT_THROW(window->esegui_menu("MNU_LogEventi"), std::runtime_error);
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor) << "the cursor is restored either way";
}

// Closes the modal window once the menu command waits for it.
struct ModalCloser {
    // Read while the modal window is still open, since the panel may be hidden again by the time
    // the menu command returns.
    bool logo_shown = false;
    QString modal;
    QTimer timer;
    // Call this before the menu command, which blocks while its modal window is open. The timer
    // fires inside that nested event loop and is the only thing there that closes the window.
    void arm(Quarvel_mdi& w)
    {
        modal.clear();
        timer.setInterval(5);
        // Without this, a second arm() would add another handler to the same timer, and both would
        // run on each tick.
        QObject::disconnect(&timer, nullptr, nullptr, nullptr);
        QObject::connect(&timer, &QTimer::timeout, [this, &w] {
            QWidget* m = QApplication::activeModalWidget();
            // No modal window is up yet. The timer keeps running and looks again 5 ms later.
            if (!m)
                return;
            timer.stop();
            logo_shown = !w.Logo_intro()->isHidden();
            modal = m->objectName();
            m->close();
        });
        timer.start();
    }
};

// An about window that knows nothing of the panel: the main window shows the
// panel behind it and hides it when the about window is unloaded.
TEST_F(MenuWindow, AboutShowsThePanelUntilTheAboutWindowIsUnloaded)
{
    start();
    add("About_form", WindowRegistry::Kind::Outside);
    ModalCloser closer;
    closer.arm(*window);
    window->esegui_menu("MNU_About");
    EXPECT_EQ(closer.modal, "About_form");
    EXPECT_TRUE(closer.logo_shown);
    // The panel may be hidden after esegui_menu has returned, so the test waits for it, for up to
    // 5000 ms.
    EXPECT_TRUE(wait_until([&] { return window->Logo_intro()->isHidden(); }, 5000));
    EXPECT_EQ(window->finestre().loaded("About_form"), nullptr);

    add("Stelmar_web", WindowRegistry::Kind::Outside);
    closer.arm(*window);
    window->esegui_menu("MNU_Stelmar_web");
    EXPECT_EQ(closer.modal, "Stelmar_web");
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

// Today's log opens in the system's program for it; where none can open it
// (none installed, or the start failed) the command says so and why.
TEST_F(MenuWindow, LogErrorsOpensTodaysLogOrSaysWhyItCannot)
{
    start();
    // The date in the log's file name has no leading zeros: 2025_3_7, not 2025_03_07.
    const QString today = current_folder + "/Log_program/2025_3_7.txt";
    window->esegui_menu("MNU_Log_errors");
    EXPECT_EQ(desktop.opened, QStringList{today});
    EXPECT_EQ(notes.messages, QStringList{});
    const struct {
        const char* name;
        bool fail;
        bool no_opener;
    } cases[] = {{"no program opens it", false, true}, {"the start fails", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both flags are set in each round, so the first case's missing opener does not carry over
        // into the second, where open_file throws.
        desktop.fail = c.fail;
        desktop.no_opener = c.no_opener;
        notes.messages.clear();
        // The failure is told to the user in one message and adds no line to the log.
        const qsizetype lines = log_texts().size();
        EXPECT_NO_THROW(window->esegui_menu("MNU_Log_errors"));
        EXPECT_EQ(log_texts().size(), lines);
        ASSERT_EQ(notes.messages.size(), 1);
        EXPECT_TRUE(notes.messages.at(0).contains(today)) << notes.messages.at(0).toStdString();
        EXPECT_TRUE(notes.messages.at(0).startsWith("The program log cannot be shown:")) << notes.messages.at(0).toStdString();
    }
}

TEST_F(MenuWindow, ExitEndsTheProgram)
{
    start();
    window->menu("MNU_Uscita")->trigger();
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(log_texts().count("Program terminated correct"), 1);
}

// Start-up with "-C": the customer's controller address and passwords reach
// the Connect window's boxes and its Open button is pressed.
TEST_F(MenuWindow, StartUpConnectsTheCustomerOfTheCommandLine)
{
    program_settings.app_path = current_folder + "/";
    init_localdb();
    // The row has to exist before MDIForm_Load, which looks the customer up and connects within
    // the same call. The address "caldaia1:502" is split at the colon into the host and port
    // boxes.
    ASSERT_TRUE(LocalDb::exec("INSERT INTO customer (codice,Nome,Cognome,Indir,CAP,Citta,Telf,Telc,Email,QVIP,"
                              "QVSMS,QVEmail,Passwd_RO,Passwd_RW,Passwd_URO,Passwd_URW,Nota) "
                              "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                              {12, "", "", "", "", "", "", "", "", "caldaia1:502", "", "", "A1", "B2", "C3", "D4", ""}));
    chiudi_db();
    const QStringList boxes{"Host_IP_Add", "Host_IP_Port", "Passwd_RO", "Passwd_RW", "Passwd_URO", "Passwd_URW"};
    window->finestre().register_window("Connect", [&] { return new FakeConnectWindow(boxes, presses); });
    window->MDIForm_Load({data_path("prog"), current_folder, "-C 12"});
    ASSERT_EQ(presses.size(), 1) << "pressed while the main window is still disabled";
    EXPECT_EQ(presses.first().mid(0, 2), (QStringList{"caldaia1", "502"}));
    // Indexes follow the order of the box names above: 2 is Passwd_RO and 5 is Passwd_URW. The
    // texts are trimmed because padding around a password is not what is tested.
    EXPECT_EQ(presses.first().at(2).trimmed(), "A1");
    EXPECT_EQ(presses.first().at(5).trimmed(), "D4");
    EXPECT_EQ(front_window(), window->finestre().loaded("Connect"));
    EXPECT_TRUE(log_texts().contains("autoconnect_on_load(): By TCP/IP caldaia1:502"));
    EXPECT_EQ(cliente_codice, 12);
}

TEST_F(MenuWindow, CustomerWindowConnectsOverRs485)
{
    start();
    // The same column that holds a host and port for TCP/IP holds a serial address here: "COM12 4"
    // gives port 12 and slave 4. start() has already opened the database, so the row can be
    // inserted directly.
    ASSERT_TRUE(LocalDb::exec("INSERT INTO customer (codice,Nome,Cognome,Indir,CAP,Citta,Telf,Telc,Email,QVIP,"
                              "QVSMS,QVEmail,Nota) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                              {3, "", "", "", "", "", "", "", "", "COM12 4", "", "", ""}));
    window->finestre().register_window("Connect_RS485",
                                       [&] { return new FakeConnectWindow({"comport", "RS485_ID"}, presses); });
    // Takes the customer code alone, without the "-C" of the command line.
    autoconnect_on_load("3");
    EXPECT_EQ(presses, (QList<QStringList>{{"12", "4"}}));
    EXPECT_EQ(RS485_slave_id, 4);
    EXPECT_TRUE(log_texts().contains("autoconnect_on_load(): By COM: 12 ID:  4"));
}

} // namespace
