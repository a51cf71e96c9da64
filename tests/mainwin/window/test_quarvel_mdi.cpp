/*
 * Drives the real main window through its whole life: MDIForm_Load reads the settings and the
 * command line, Timer_intro_Timer ends the splash, and close() or chiusura() writes the settings
 * back. What happened is then read from the settings file, the program log, the notices and the
 * widgets themselves. The settings live in globals and in one file in the program folder, so a
 * test that has to see only what the file holds resets the globals between two windows. Child
 * windows go through the registry, which builds each one on demand, and several tests register
 * their own small windows there. Sizes are in twips in the file and in pixels on screen, 15 twips
 * to the pixel.
 */
#include "core/programlog.h"
#include "core/wait.h"
#include "mainwin/logointro.h"
#include "mainwin/quarvel_mdi.h"

#include "core/localdb.h"
#include "core/messages.h"
#include "notices/emailsetup.h"

#include "tests/mainwin/mainwinfixture.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace {

// SetUp builds the window but does not start it, so a test can write a settings file or change the
// clock first and then call start().
class MainWindow : public MainwinFixture {
protected:
    void SetUp() override
    {
        MainwinFixture::SetUp();
        program_folder = data_path("prog");
        current_folder = data_path("cwd");
        ASSERT_TRUE(QDir().mkpath(current_folder));
        window = std::make_unique<Quarvel_mdi>();
    }
    void TearDown() override
    {
        // The window is destroyed before the base fixture takes down what the window may still
        // use, such as the log and the notices.
        window.reset();
        MainwinFixture::TearDown();
    }
    // Loads and shows the window but leaves the splash up, so the window is still disabled
    // afterwards. A test that needs it to take input calls Timer_intro_Timer() next.
    void start(const QString& command_line = QString())
    {
        window->Inet1().timeout_ms = 2000; // the maker's site is out of reach here
        window->MDIForm_Load({program_folder, current_folder, command_line});
        window->show();
    }
    QString text(QTextEdit* box) const { return box->toPlainText(); }
    int count(const QString& line) const { return static_cast<int>(log_texts().count(line)); }

    QString program_folder;
    QString current_folder;
    std::unique_ptr<Quarvel_mdi> window;
};

TEST_F(MainWindow, StartWithoutSettingsFileOrCommandLine)
{
    start();
    const QString cwd = current_folder + "/";
    const QString prog = program_folder + "/";
    // The start-up's own lines, without those of the database and text tables it calls.
    QStringList own;
    // The version text differs from one machine to the next, so that line is cut down to its
    // prefix. The other lines kept must match in full and in this order.
    for (const QString& line : log_texts()) {
        if (!line.startsWith("init_localdb") && !line.startsWith("Loading ") &&
            !line.startsWith("ERROR (IMPORT_language_file)") && !line.startsWith("Retrive_stelmar_") &&
            !line.startsWith("Inet1="))
            own.append(line.startsWith("OS version: ") ? QStringLiteral("OS version: ") : line);
    }
    EXPECT_EQ(own, (QStringList{
                               "********************* Start program************************************",
                               "OS version: ",
                               "Unicode_Language =ITA Italian CHSET=0 LCID=1040",
                               "language_path =" + prog + "language/",
                               "app_path =" + cwd,
                               "exe_path =" + prog,
                               "BIOS_OS_path =" + cwd + "BIOS_OS/",
                               "AUTO_CONNECT_clienti =",
                           }));
    for (const QString& f : QStringList{"boiler_setup", "sondalog", "BIOS_OS", "Log_dati", "Log_program",
                                        "Graphics_data", "Setups", "Schematic"})
        EXPECT_TRUE(QFileInfo(cwd + f).isDir()) << f.toStdString();

    EXPECT_EQ(window->windowTitle(), "Stelmar - Quarvel 2.0");
    EXPECT_FALSE(window->isEnabled()) << "disabled until the splash ends";
    EXPECT_FALSE(window->Logo_intro()->isHidden());
    EXPECT_EQ(text(window->Logo_intro()->Path_dbase()), cwd + "vormex.mdb");
    EXPECT_EQ(text(window->Logo_intro()->comandi()), "Language ITA");
    EXPECT_TRUE(text(window->Logo_intro()->About_REV()).startsWith("Quarvel - Versione 3.9.66\n"));
    EXPECT_TRUE(text(window->Logo_intro()->About_REV()).endsWith("\nVormex ML RS485 Modbus support: 1.3"));
    EXPECT_TRUE(window->Logo_intro()->About_REV()->isReadOnly());
    EXPECT_EQ(program_settings.font_text_combo, "") << "no settings file: the fonts stay empty";
    EXPECT_TRUE(QFileInfo(cwd + "vormex.mdb").isFile()) << "the local database is created in the data folder";
    EXPECT_TRUE(localdb_available());
    EXPECT_EQ(STR_quarvel_trap_error.size(), 20) << "the text tables are built";
    // 3 holds for a start without a settings file; with one that does not name the timeout,
    // SettingsFileFolderWinsOverTheCommandLine gets 10.
    EXPECT_EQ(program_state.TCP_timeout, 3);
    EXPECT_EQ(program_state.URL_web, kURL_web_default);
    EXPECT_EQ(program_state.schematic_path, cwd + "Schematic/");

    const QStringList design{"Prova",    "Stato o errore", "Runtime status", "Modbus connection",
                             "Query no", "TCP query len",  "Libero",         "Drag&drop boiler"};
    // Panels are numbered from 1 and the list from 0, hence n - 1: panel 8 must show "Drag&drop
    // boiler".
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(window->pannello(n), design.at(n - 1));
        EXPECT_EQ(window->pannello_label(n)->objectName(), QStringLiteral("StatusBar1_%1").arg(n));
    }
    // The splash timer fires once, after 3 seconds, while the clock timer has an interval of 1
    // second. Both already run when the load returns.
    EXPECT_EQ(window->Timer_intro().interval(), 3000);
    EXPECT_TRUE(window->Timer_intro().isSingleShot());
    EXPECT_TRUE(window->Timer_intro().isActive());
    EXPECT_EQ(window->Timer_orologio().interval(), 1000);
    EXPECT_TRUE(window->Timer_orologio().isActive());
}

// The two sources rank differently for each value. For the data folder the file wins and the -P
// folder is not even filled with its subfolders; for the connection the command line wins, so -C
// 12 replaces AUTO_CONNECT=7.
TEST_F(MainWindow, SettingsFileFolderWinsOverTheCommandLine)
{
    const QString data = data_path("dati");
    write_ini("[PATH]\r\napp_path=" + data.toUtf8() + "\r\n[ON_LOAD]\r\nAUTO_CONNECT=7\r\n");
    start("-P " + data_path("other") + " -C 12 -U 25");
    EXPECT_EQ(program_settings.app_path, data + "/") << "a folder without its slash gets one";
    EXPECT_TRUE(QFileInfo(data + "/Setups").isDir());
    EXPECT_FALSE(QFileInfo::exists(data_path("other/Setups")));
    EXPECT_EQ(dati_programma.AUTO_CONNECT_clienti, "12");
    EXPECT_EQ(text(window->Logo_intro()->comandi()), "Language ITA   Start connection 12");
    EXPECT_EQ(program_state.TCP_timeout, 10);
    EXPECT_EQ(program_settings.font_text_label, "MS Sans Serif");
    EXPECT_EQ(count("AUTO_CONNECT_clienti =12"), 1);
}

// With no settings file the -P folder is used, and the shut-down writes it under [PATH] with its
// closing slash. The next start then finds it there without the option.
TEST_F(MainWindow, CommandLineFolderGoesIntoTheNewSettingsFile)
{
    const QString data = data_path("dati");
    start("-P " + data);
    EXPECT_EQ(program_settings.app_path, data + "/");
    window->close();
    EXPECT_TRUE(read_ini().contains("\r\n[PATH]\r\napp_path=" + data.toUtf8() + "/\r\nDATABASE=vormex.mdb\r\n"));
}

TEST_F(MainWindow, WindowPlaceFromTheSettingsFile)
{
    write_ini("[GLOBAL]\r\nMDI_TOP=1500\r\nMDI_LEFT=1500\r\nMDI_WIDTH=9000\r\nMDI_HEIGHT=6000\r\nMDI_MODE=0\r\n");
    start();
    // The stored values are whole pixels at 15 twips each (100, 100, 600 and 400), so a conversion
    // to pixels and back cannot shift them by rounding.
    EXPECT_EQ(window->posizione(), (WindowPlace{1500, 1500, 9000, 6000, 0}));
}

// The place and size a settings file gives the window, read back from the
// file the shut-down writes: "MDI_TOP=..." and its kin, twips to pixels.
QRect stored_place(const QByteArray& ini)
{
    const auto value = [&ini](const char* key) { return settings_number(ini, key); };
    // QRect takes x before y, so the left edge comes first although the file lists the top first.
    // MDI_LEFT=1500 gives x = 100.
    return {twips_to_pixels(value("MDI_LEFT")), twips_to_pixels(value("MDI_TOP")),
            twips_to_pixels(value("MDI_WIDTH")), twips_to_pixels(value("MDI_HEIGHT"))};
}

// A place stored on a larger monitor (or a second one that is gone) is pulled
// back inside the screen the window opens on, and written back so at exit.
TEST_F(MainWindow, StoredPlaceOutsideTheScreenIsPulledIn)
{
    // In pixels the window is 400 x 300 in three of the cases. 90000 twips put it at 6000, the
    // larger one asks for 6000 x 4000, and the last starts at 600 and so ends at 1000, out of
    // sight only on a screen narrower than that.
    const struct {
        const char* name;
        const char* place; // MDI_TOP, MDI_LEFT, MDI_WIDTH, MDI_HEIGHT
    } cases[] = {
        {"far below and right", "MDI_TOP=90000\r\nMDI_LEFT=90000\r\nMDI_WIDTH=6000\r\nMDI_HEIGHT=4500"},
        {"above and left", "MDI_TOP=-30000\r\nMDI_LEFT=-45000\r\nMDI_WIDTH=6000\r\nMDI_HEIGHT=4500"},
        {"larger than the screen", "MDI_TOP=0\r\nMDI_LEFT=0\r\nMDI_WIDTH=90000\r\nMDI_HEIGHT=60000"},
        {"partly out on the right", "MDI_TOP=1500\r\nMDI_LEFT=9000\r\nMDI_WIDTH=6000\r\nMDI_HEIGHT=4500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reset a case would start from the place and settings the case before it left
        // in the globals.
        reset_main_state();
        window = std::make_unique<Quarvel_mdi>();
        write_ini(QByteArray("[GLOBAL]\r\n") + c.place + "\r\nMDI_MODE=0\r\n");
        start();
        // Moves and resizes may still be queued after show(), so they are let through before the
        // geometry is read.
        process_pending_events();
        const QRect screen = window->screen()->availableGeometry();
        ASSERT_FALSE(screen.isEmpty());
        // The frame is checked, not just the client area, because a title bar above the screen's
        // edge would leave the user nothing to drag the window by.
        EXPECT_TRUE(screen.contains(window->frameGeometry()))
            << "window at " << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
            << window->frameGeometry().width() << "x" << window->frameGeometry().height() << " on a screen of "
            << screen.width() << "x" << screen.height();
        // close() runs the shut-down, which rewrites the settings file, so the read below gets the
        // corrected place and no longer the case's own text.
        EXPECT_TRUE(window->close());
        const QRect written = stored_place(read_ini());
        EXPECT_TRUE(screen.contains(written)) << "written back at " << written.x() << "," << written.y() << " "
                                              << written.width() << "x" << written.height();
    }
}

// A file saved with MDI_MODE=1 has its place ignored altogether, so the window keeps the one it
// was built with. That is read before the start for comparison: 14340 x 10695 twips, or 956 x 713
// pixels.
TEST_F(MainWindow, MinimisedWindowPlaceIsNotApplied)
{
    const WindowPlace designed = window->posizione();
    write_ini("[GLOBAL]\r\nMDI_TOP=1500\r\nMDI_LEFT=3000\r\nMDI_WIDTH=9000\r\nMDI_HEIGHT=6000\r\nMDI_MODE=1\r\n");
    start();
    EXPECT_EQ(window->posizione(), designed);
    EXPECT_EQ(designed.width, 14340);
    EXPECT_EQ(designed.height, 10695);
}

// A window that counts how often it is built and records when it is closed.
struct Recorder {
    QStringList built;
    QStringList closed;
};

// Notes its name in built when constructed and in closed when it gets a close event, so a window
// deleted without being closed does not appear in closed. It holds a reference to the recorder,
// which must therefore outlive it.
class RecordingWindow : public QWidget {
public:
    RecordingWindow(Recorder& r, const QString& name) : recorder_(r), name_(name) { r.built.append(name); }

protected:
    void closeEvent(QCloseEvent* e) override
    {
        recorder_.closed.append(name_);
        e->accept();
    }

private:
    Recorder& recorder_;
    QString name_;
};

// Registers six recording windows under names the program opens, before the start. Opening
// "Boiler" then builds a RecordingWindow, and the recorder shows which windows were opened and in
// what order.
class MainWindowWithChildren : public MainWindow {
protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        for (const char* name : {"Connect", "Connect_RS485", "Boiler", "Sondalog", "SMS_server", "Email_setup"})
            add(QString::fromLatin1(name));
    }
    void add(const QString& name, WindowRegistry::Kind kind = WindowRegistry::Kind::Child)
    {
        // The factory runs when the window is first wanted, not at registration, so built stays
        // empty until something opens. The name is captured by value because the caller's string
        // is gone by then.
        window->finestre().register_window(name, [this, name] { return new RecordingWindow(recorder, name); },
                                           kind);
    }
    // Looks only at the direct parent. It gives null for a window that is not loaded, for one
    // outside the MDI area and for one placed in a scroll area inside its frame.
    QMdiSubWindow* frame(const QString& name) const
    {
        QWidget* w = window->finestre().loaded(name);
        return w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr;
    }
    // The window in front of the MDI area.
    QMdiSubWindow* front() const
    {
        // Qt lists the windows in stacking order from the bottom up, so the last one is in front.
        const auto frames = window->mdi_area()->subWindowList(QMdiArea::StackingOrder);
        return frames.isEmpty() ? nullptr : frames.last();
    }
    // Outlives the windows that refer to it: the base TearDown destroys the main window with its
    // children, and the fixture's members go only after that.
    Recorder recorder;
};

TEST_F(MainWindowWithChildren, ChildKeepsItsDesignedSizeWhenRestored)
{
    window->finestre().register_window("Designed", [] {
        auto* w = new QWidget;
        w->setGeometry(4, 23, 400, 300); // placed by hand, no layout
        return w;
    });
    start();
    // The window is first asked for minimised, so show() has to restore it and cannot rely on a
    // size the frame had before. With no layout the widget has no size hint, and only its own 400
    // x 300 tells how large it should be.
    window->finestre().minimise("Designed");
    window->finestre().show("Designed");
    QMdiSubWindow* f = frame("Designed");
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->isMinimized());
    EXPECT_GE(f->widget()->width(), 400);
    EXPECT_GE(f->widget()->height(), 300);
}

// A window that sizes its own frame after it opened (the boiler to its
// picture, a status window to its contents) is held to the window area, so
// its close button stays in sight; what does not fit scrolls inside its
// frame.
TEST_F(MainWindowWithChildren, AWindowThatWidensItsFrameKeepsItsCloseButtonInSight)
{
    window->finestre().register_window("Grows", [] {
        auto* w = new QWidget;
        w->setGeometry(0, 0, 300, 200);
        return w;
    });
    start();
    window->Timer_intro_Timer();
    QWidget* w = window->finestre().show("Grows");
    process_pending_events();
    // Taken before the resize. Once the window scrolls inside its frame its parent is no longer
    // the frame, and frame() would return null.
    QMdiSubWindow* f = frame("Grows");
    ASSERT_NE(f, nullptr);
    const int room = window->mdi_area()->viewport()->width();
    const int height = f->height();
    // Asks for 600 pixels more than the area is wide and 900 more than the frame was high, so both
    // directions have to be held back.
    f->resize(room + 600, height + 900);
    process_pending_events();
    EXPECT_LE(f->width(), room) << "frame " << f->width() << " wide in an area of " << room;
    const QRect area(QPoint(0, 0), window->mdi_area()->viewport()->size());
    EXPECT_TRUE(area.contains(f->geometry())) << "frame " << f->height() << " high in an area of " << area.height();
    EXPECT_NE(qobject_cast<QScrollArea*>(f->widget()), nullptr) << "the window scrolls inside its frame";
    // Only the frame is cut to the area. The content must stay taller than the frame, or there
    // would be nothing to scroll to.
    EXPECT_GT(w->height(), f->height()) << "the window keeps the height it was given";

    // A larger main window lets it be as wide as the larger area.
    window->resize(window->width() + 200, window->height());
    // The area gets its new width only once the resize has been processed. Read earlier, the next
    // line would ask for the old width and prove nothing about the larger area.
    process_pending_events();
    f->resize(window->mdi_area()->viewport()->width(), f->height());
    process_pending_events();
    EXPECT_EQ(f->width(), window->mdi_area()->viewport()->width());
}

TEST_F(MainWindowWithChildren, SplashEndWithoutALinkOpensNothing)
{
    // The file switches on the SMS server, the probe log and the e-mail window, yet none may open,
    // because at the end of the splash there is no link.
    write_ini("[SMS_server]\r\nSMS_SERVER_COM=3\r\nSMS_SERVER_ACTIVE=True\r\n"
              "[Sondalog]\r\nsondalog_interval=10\r\nEnable_sondalog=True\r\n"
              "[Email]\r\nEMAIL_server_open=True\r\n");
    start();
    window->Timer_intro_Timer();
    EXPECT_TRUE(window->Logo_intro()->isHidden());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(window->Timer_intro().isActive());
    EXPECT_EQ(recorder.built, QStringList{});
}

TEST_F(MainWindowWithChildren, SplashTimerEndsTheSplashOnce)
{
    start();
    // Here the timer itself ends the splash, not a direct call of its handler. It is restarted at
    // 1 ms to save the 3 seconds, and the wait gives up after 5 seconds if the window is never
    // enabled.
    window->Timer_intro().setInterval(1);
    window->Timer_intro().start();
    EXPECT_TRUE(wait_until([&] { return window->isEnabled(); }, 5000));
    EXPECT_TRUE(window->Logo_intro()->isHidden());
    EXPECT_FALSE(window->Timer_intro().isActive());
}

TEST_F(MainWindowWithChildren, SplashEndWithATcpLink)
{
    start();
    // The actions are filled in by hand, so the opening of the windows is tested without a real
    // link. Building follows a fixed order: the connection window first and minimised, then the
    // boiler, then the e-mail window.
    AzioniFineSplash a;
    a.minimizza_Connect = true;
    a.mostra_Boiler = true;
    a.apri_Email_setup = true;
    window->esegui_fine_splash(a);
    EXPECT_EQ(recorder.built, (QStringList{"Connect", "Boiler", "Email_setup"}));
    ASSERT_NE(frame("Connect"), nullptr);
    EXPECT_TRUE(frame("Connect")->isMinimized());
    EXPECT_FALSE(frame("Boiler")->isMinimized());
    EXPECT_EQ(front(), frame("Email_setup")) << "the last window opened is in front";
}

TEST_F(MainWindowWithChildren, SplashEndWithAnRs485Link)
{
    start();
    AzioniFineSplash a;
    // The same routine with the serial flags: the RS485 window is opened in place of the TCP one,
    // and no boiler is built because its flag stays false.
    a.minimizza_Connect_RS485 = true;
    a.apri_Sondalog = true;
    a.apri_SMS_server = true;
    window->esegui_fine_splash(a);
    EXPECT_EQ(recorder.built, (QStringList{"Connect_RS485", "Sondalog", "SMS_server"}));
    EXPECT_TRUE(frame("Connect_RS485")->isMinimized());
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor) << "the hourglass is gone after opening";
}

TEST_F(MainWindowWithChildren, EachWindowExistsOnce)
{
    start();
    window->Timer_intro_Timer();
    WindowRegistry& r = window->finestre();
    QWidget* first = r.show("Boiler");
    r.show("Sondalog");
    EXPECT_EQ(front(), frame("Sondalog"));
    // The second show() must return the same pointer and leave built at two names, so nothing is
    // constructed again.
    EXPECT_EQ(r.show("Boiler"), first);
    EXPECT_EQ(recorder.built, (QStringList{"Boiler", "Sondalog"}));
    EXPECT_EQ(front(), frame("Boiler")) << "shown again: brought to the front";
    EXPECT_EQ(first->objectName(), "Boiler");

    r.minimise("Boiler");
    EXPECT_TRUE(frame("Boiler")->isMinimized());
    r.show("Boiler");
    EXPECT_FALSE(frame("Boiler")->isMinimized());
    EXPECT_EQ(r.show("Nessuna"), nullptr) << "a window nobody registered";
}

TEST_F(MainWindowWithChildren, UnloadInTheGivenOrder)
{
    start();
    WindowRegistry& r = window->finestre();
    add("Graphics", WindowRegistry::Kind::Outside);
    for (const char* name : {"Sondalog", "Boiler", "Graphics", "Email_setup"})
        r.show(QString::fromLatin1(name));
    EXPECT_TRUE(r.loaded("Graphics")->isWindow()) << "the charts stand outside the frame";
    // The windows close in the order of this list, not in the order they were opened. "Connect"
    // was never opened and is passed over without being built, and "Boiler" stays open because the
    // list does not name it.
    r.unload_in_order({"Email_setup", "Connect", "Graphics", "Sondalog"});
    EXPECT_EQ(recorder.closed, (QStringList{"Email_setup", "Graphics", "Sondalog"}));
    EXPECT_EQ(r.loaded("Sondalog"), nullptr);
    EXPECT_NE(r.loaded("Boiler"), nullptr);
    r.show("Sondalog");
    EXPECT_EQ(recorder.built.count("Sondalog"), 2) << "an unloaded window is built anew";
}

TEST_F(MainWindow, ClockShowsLocalTimeAndUtc)
{
    clock.set(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 7))); // Europe/Rome, one hour ahead of UTC
    start();
    window->Timer_orologio_Timer();
    // The hour has no leading zero but minutes and seconds have, so 9:05:07 in Rome's winter time
    // gives 8:05:07 UTC. pannello() keeps the CR LF as it was set, while the label itself holds a
    // plain line feed.
    EXPECT_EQ(window->pannello(1), "Local time: 9:05:07\r\n (UTC time: 8:05:07)");
    EXPECT_EQ(window->pannello_label(1)->text(), "Local time: 9:05:07\n (UTC time: 8:05:07)");
}

TEST_F(MainWindow, ShutDownRewritesTheSettingsOnce)
{
    start();
    // The comma makes this a hard value: the whole line, key included, must be written in quotes
    // so that it is not split when read back.
    dati_programma.email_cfg.To_Name = "Ufficio tecnico, sede Nord";
    dati_programma.COL_Width_CLI[25] = 2500;
    // Taken before the close because the file must hold the place the window had while it was
    // open.
    const WindowPlace place = window->posizione();
    EXPECT_TRUE(window->close());
    EXPECT_EQ(read_ini(), testo_dati_programma(place));
    EXPECT_TRUE(read_ini().contains("\r\n\"To_Name=Ufficio tecnico, sede Nord\"\r\n"));
    EXPECT_TRUE(read_ini().contains("\r\nSTR_25=2500\r\n"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(ini_path()).constData(), &info), 0);
    // Only the owner may read or write the file, which also keeps what is typed into the e-mail
    // window.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The shut-down has already run by now. Neither a direct call nor a second close may run it
    // again, so each closing line must be in the log exactly once.
    window->chiusura();
    window->close();
    const QStringList log = log_texts();
    ASSERT_GE(log.size(), 2);
    // The link's own closing lines come between the two.
    EXPECT_EQ(log.last(), "Program terminated correct");
    EXPECT_LT(log.indexOf("chiusura() Program ending...."), log.indexOf("closed_connection() Connection closed"));
    EXPECT_EQ(count("chiusura() Program ending...."), 1);
    EXPECT_EQ(count("Program terminated correct"), 1);
}

// A settings file that cannot be written at the shut-down: the failure is
// logged with the file and the system's reason, and shown only while the
// window is still up.
TEST_F(MainWindow, ShutDownWriteFailureIsLoggedAndShownWhileTheWindowIsUp)
{
    for (const bool up : {true, false}) {
        SCOPED_TRACE(up ? "window up" : "window hidden");
        notes.messages.clear();
        window = std::make_unique<Quarvel_mdi>();
        // The start comes before the folder is made. A folder already there counts as a settings
        // file that could not be read, and the shut-down would then leave it alone instead of
        // trying to write and failing.
        start();
        // A folder in the file's place: the new file cannot go there.
        ASSERT_TRUE(QDir().mkdir(ini_path()));
        if (up) {
            window->close();
        } else {
            // With the window hidden, chiusura() is called directly: the same failure must reach
            // the log, but no box.
            window->hide();
            window->chiusura();
        }
        const QString text = ini_path() + ": " + QString::fromLocal8Bit(std::strerror(EISDIR));
        EXPECT_EQ(count("salva_dati_programma() ERROR: " + text), 1) << log_texts().join('\n').toStdString();
        EXPECT_EQ(notes.messages, up ? QStringList{text} : QStringList{});
        EXPECT_TRUE(QFileInfo(ini_path()).isDir());
        // The failed write must not leave its partial file behind. That name starts with a dot, so
        // it is listed only with QDir::Hidden.
        EXPECT_TRUE(QDir(program_folder).entryList({".quarvel.ini.part-*"}, QDir::Files | QDir::Hidden).isEmpty());
        window.reset();
        QDir(ini_path()).removeRecursively();
        // The log is removed so that the next round counts only its own lines; otherwise the error
        // would be found twice.
        QFile::remove(program_log_path(clock.local_now().date()));
    }
}

// A settings file the start-up could not read is not written over at the
// end: it is kept aside, the user is told, and the settings of the run go
// into a new file.
TEST_F(MainWindow, OverLongSettingsFileIsKeptAsideAndTheUserTold)
{
    // One font line and 300 numbered keys make 301 items, one more than the reader takes. The font
    // is a readable value at the top, so its absence later shows that the file was dropped whole
    // and not just cut off at the limit.
    QByteArray too_long = "[GLOBAL]\r\nfont_text_combo=Arial\r\n";
    for (int i = 0; i < 300; ++i)
        too_long += "k" + QByteArray::number(i) + "=v\r\n";
    write_ini(too_long);
    start("-P " + data_path("dati"));
    EXPECT_EQ(program_settings.app_path, data_path("dati") + "/");
    EXPECT_EQ(count("IMPORT_dati_programma(): more than 300 items in " + ini_path()), 1)
        << "a line written before the folders are settled is in the data folder's log";
    EXPECT_EQ(program_settings.DATABASE, "vormex.mdb");
    EXPECT_EQ(program_settings.font_text_combo, "") << "treated as missing";
    window->close();
    const QStringList aside = QDir(program_folder).entryList({"quarvel.ini.unreadable-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    // The file kept aside must hold the same bytes, so nothing the user had in it is lost.
    EXPECT_EQ(read_file(QDir(program_folder).filePath(aside.at(0))), too_long);
    EXPECT_TRUE(read_ini().contains("DATABASE=vormex.mdb\r\n"));
    ASSERT_EQ(notes.messages.size(), 1) << "the window was up: the user is told in a box";
    EXPECT_TRUE(notes.messages.at(0).contains(aside.at(0))) << notes.messages.at(0).toStdString();
    EXPECT_EQ(count("Program terminated correct"), 1);
}

// Types a text into a box as the keyboard does: the box takes the focus, its
// text is selected and every character is a key press and release.
void type_into(QLineEdit* box, const QString& text) {
    box->setFocus();
    // With the old text selected, the first character typed replaces it, so a box that already
    // holds a value ends up with the new one alone.
    box->selectAll();
    for (const QChar c : text) {
        // For ASCII letters Qt's key code is the capital's code, so "a" is sent as key 0x41 while
        // the event's text stays "a". The line edit inserts that text.
        const int key = c.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(box, &release);
    }
}

// What the user types into the e-mail window is in the settings file at the
// end and in the window again after the next start, whatever characters it
// holds: every value in every box, a round at a time.
TEST_F(MainWindow, EveryValueTypedInTheEmailWindowComesBackAfterARestart) {
    // Characters that could upset a line of the settings file: a comma, a quote, a comma or a
    // blank at the start, an equals sign and a semicolon.
    const QStringList values{"pw,12\"3", "a\"b", ",lead", " blank", "x=y;z"};
    const QStringList boxes{"txtPassword", "txtServer", "txtFromName", "txtToName", "txtCcName"};
    const auto email_box = [&](const QString& name) {
        QWidget* email = window->finestre().show(kEmailWindow);
        return email ? email->findChild<QLineEdit*>(name) : nullptr;
    };
    for (qsizetype round = 0; round < values.size(); ++round) {
        // Shifts the values by one box each round. In round 1 the last box gets (4 + 1) % 5 = 0,
        // the first value, and after five rounds each value has been in each box.
        const auto value_of = [&](qsizetype box) { return values.at((box + round) % values.size()); };
        window = std::make_unique<Quarvel_mdi>();
        start();
        window->Timer_intro_Timer(); // the splash ends: the window takes input
        for (qsizetype b = 0; b < boxes.size(); ++b) {
            QLineEdit* box = email_box(boxes.at(b));
            ASSERT_NE(box, nullptr) << boxes.at(b).toStdString();
            type_into(box, value_of(b));
            ASSERT_EQ(box->text(), value_of(b));
        }
        window->close();
        window.reset();
        // Clears the settings held in memory, so after the second start the boxes can only show
        // what came from the file.
        reset_main_state();

        window = std::make_unique<Quarvel_mdi>();
        start();
        for (qsizetype b = 0; b < boxes.size(); ++b) {
            QLineEdit* box = email_box(boxes.at(b));
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), value_of(b))
                << boxes.at(b).toStdString() << " after a restart; the file:\n"
                << read_ini().toStdString();
        }
        window->close();
        window.reset();
        reset_main_state();
        // Stops after the first round that fails, since later rounds would mostly repeat the same
        // long output.
        if (HasFailure())
            return;
    }
}

// A settings file the program cannot read is kept aside as the program
// starts, and the user is told then, in a box that names the file kept aside
// and says the program runs on default settings; the end writes a new file
// and tells nothing more.
TEST_F(MainWindow, AnUnreadableSettingsFileIsKeptAsideAndToldAtStartUp) {
    QByteArray too_long = "[GLOBAL]\r\n";
    for (int i = 0; i < 301; ++i)
        too_long += "k" + QByteArray::number(i) + "=v\r\n";
    // The NUL case passes its length of 16 because a plain C string would end at the first NUL,
    // and its literal is split after \x7F because the E would be read as another hex digit. In the
    // last case C3 opens a two-byte character, but 28 cannot continue one.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"more than 300 settings", too_long},
        {"no text (NUL bytes)", QByteArray("\x7F"
                                           "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0",
                                           16)},
        {"not UTF-8 behind the UTF-8 mark", QByteArray("\xEF\xBB\xBF[GLOBAL]\r\nMDI_LEFT=\xC3\x28\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir prog(program_folder);
        // Clears what the case before left, both the file kept aside and the newly written
        // settings, so that exactly one file kept aside is found below.
        for (const QString& n : prog.entryList(QDir::Files))
            prog.remove(n);
        notes.messages.clear();
        write_ini(c.bytes);
        window = std::make_unique<Quarvel_mdi>();
        start();
        const QStringList aside = prog.entryList({"quarvel.ini.unreadable-*"}, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << "kept aside at start-up";
        EXPECT_EQ(read_file(prog.filePath(aside.at(0))), c.bytes);
        // Between the start and the shut-down there is no settings file at all. The new one
        // appears only when the window closes.
        EXPECT_FALSE(QFileInfo::exists(ini_path()));
        ASSERT_EQ(notes.messages.size(), 1) << "told at start-up";
        EXPECT_TRUE(notes.messages.at(0).contains(aside.at(0))) << notes.messages.at(0).toStdString();
        EXPECT_TRUE(notes.messages.at(0).contains("default settings")) << notes.messages.at(0).toStdString();
        window->close();
        window.reset();
        reset_main_state();
        EXPECT_EQ(notes.messages.size(), 1) << "nothing more at the end";
        EXPECT_EQ(prog.entryList({"quarvel.ini.unreadable-*"}, QDir::Files).size(), 1);
        EXPECT_TRUE(read_ini().contains("DATABASE=vormex.mdb\r\n"));
    }
}

// A folder in the file's place cannot be read either, but it is not moved aside as an unreadable
// file is. It stays where it is, and the shut-down logs that it wrote nothing.
TEST_F(MainWindow, UnreadableSettingsFileIsLeftUntouched) {
    ASSERT_TRUE(QDir().mkdir(ini_path()));
    start();
    window->close();
    EXPECT_TRUE(QFileInfo(ini_path()).isDir());
    EXPECT_EQ(count("salva_dati_programma(): " + ini_path() + " left as it is: it could not be read at start-up"),
              1);
}

// A stored width or height of 0, below 0 or no number is no size: the window
// opens at its designed size (956 x 713, within the screen as a stored size
// of 14340 x 10695 twips does), not squeezed to its menu.
TEST_F(MainWindow, NoSizeInTheSettingsFileGivesTheDesignedSize)
{
    ASSERT_EQ(QSize(twips_to_pixels(14340), twips_to_pixels(10695)), QSize(956, 713));
    // Starts a new window on the given texts and returns the size it opened with. The close writes
    // the settings file again, but the next call replaces it before its own start.
    const auto started_with = [&](const QByteArray& width, const QByteArray& height) {
        window = std::make_unique<Quarvel_mdi>();
        write_ini("[GLOBAL]\r\nMDI_TOP=0\r\nMDI_LEFT=0\r\nMDI_WIDTH=" + width + "\r\nMDI_HEIGHT=" + height +
                  "\r\nMDI_MODE=0\r\n");
        start();
        process_pending_events();
        const QSize size = window->size();
        window->close();
        window.reset();
        return size;
    };
    // Measured and not taken as 956 x 713, because a smaller screen would reduce it; the cases
    // below are reduced the same way.
    const QSize designed = started_with("14340", "10695");
    const QSize given(twips_to_pixels(6000), twips_to_pixels(4500));
    // Sizes smaller than the menu needs (300 x 200 twips is 20 x 13 pixels)
    // and absurd ones ("1e9" reads as 1) are no sizes either.
    const struct {
        const char* width;
        const char* height;
        bool width_kept;
        bool height_kept;
    } cases[] = {{"0", "0", false, false},     {"-9000", "-6000", false, false},
                 {"abc", "x1", false, false},  {"", "", false, false},
                 {"0", "4500", false, true},   {"6000", "-1", true, false},
                 {"300", "200", false, false}, {"1e9", "1e9", false, false},
                 {"6000", "200", true, false}, {"999999999", "4500", false, true}};
    for (const auto& c : cases) {
        const std::string what = std::string("MDI_WIDTH=") + c.width + " MDI_HEIGHT=" + c.height;
        const QSize size = started_with(c.width, c.height);
        EXPECT_EQ(size.width(), c.width_kept ? given.width() : designed.width()) << what;
        EXPECT_EQ(size.height(), c.height_kept ? given.height() : designed.height()) << what;
    }
}

// A new label with the panel's design text, font, frame and text format
// gives the width the panel must at least have.
int design_width(const QLabel* panel, const QString& design)
{
    QLabel probe(design);
    probe.setFont(panel->font());
    probe.setFrameStyle(panel->frameStyle());
    probe.setTextFormat(panel->textFormat());
    // A short text such as "Prova" may need less than 60 pixels, and 60 is then the least width.
    return std::max(60, probe.sizeHint().width());
}

TEST_F(MainWindow, StatusPanelsAreAtLeastAsWideAsTheirDesignTexts)
{
    const QStringList design{"Prova",    "Stato o errore", "Runtime status", "Modbus connection",
                             "Query no", "TCP query len",  "Libero",         "Drag&drop boiler"};
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(window->pannello_label(n)->minimumWidth(), design_width(window->pannello_label(n), design.at(n - 1)))
            << "new window, panel " << n;
    // Panels 1 to 5 are centred at start-up and panel 8 shows another text
    // by then: each is still measured by its design text. (Once shown, each
    // panel takes the size the status bar gives it.)
    window->set_pannello(8, "x");
    // Loads the window without start(), which would also show it. A shown panel is sized by the
    // status bar, and its minimum width could then no longer be compared.
    window->Inet1().timeout_ms = 2000;
    window->MDIForm_Load({program_folder, current_folder, QString()});
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(window->pannello_label(n)->minimumWidth(), design_width(window->pannello_label(n), design.at(n - 1)))
            << "started window, panel " << n;
}

TEST_F(MainWindow, BackgroundPanelLayout)
{
    start();
    window->resize(1000, 800);
    // The layout is computed from the outer size, frame included, in twips, and its results are
    // turned back into pixels to compare with the widgets.
    const QRect outer = window->frameGeometry();
    const LogoIntroLayout expected = layout_logo_intro(pixels_to_twips(outer.width()), pixels_to_twips(outer.height()));
    LogoIntro* logo = window->Logo_intro();
    EXPECT_EQ(logo->y(), twips_to_pixels(expected.top));
    EXPECT_EQ(logo->height(), twips_to_pixels(expected.height));
    EXPECT_EQ(logo->About_REV()->x(), twips_to_pixels(expected.left[0]));
    EXPECT_EQ(logo->Logo_vormex()->x(), twips_to_pixels(expected.left[3]));
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(window->pannello_label(n)->alignment(), Qt::AlignCenter) << n;

    window->showMinimized();
    // Taken after minimising, so that only the resize that follows could change it.
    const QRect before = logo->geometry();
    window->resize(500, 400);
    EXPECT_EQ(logo->geometry(), before) << "a minimised window lays nothing out";
}

} // namespace

namespace {

// A child window larger than the window area is reached by scrolling the
// area, at the designed main-window size; a small one needs no scroll bar.
TEST_F(MainWindow, WindowAreaScrollsToAWindowLargerThanIt)
{
    start();
    window->Timer_intro_Timer();
    QMdiArea* area = window->mdi_area();
    // The first child is larger than the whole main window at its designed 956 x 713, so both
    // scroll bars are needed. The second fits in both directions and needs neither.
    const struct {
        const char* name;
        QSize size;
        bool scrolls;
    } cases[] = {
        {"PID at its designed size", {1106, 820}, true},
        {"a small window", {200, 150}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* child = new QWidget;
        // A fixed size keeps the frame from shrinking the child to fit, so scrolling is the only
        // way to reach the rest of it.
        child->setFixedSize(c.size);
        QMdiSubWindow* frame = area->addSubWindow(child);
        // At the top left corner the child can stick out only to the right and below, so its size
        // alone decides whether the bars appear.
        frame->move(0, 0);
        frame->show();
        process_pending_events();
        for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
            EXPECT_EQ(!bar->isHidden() && bar->maximum() > 0, c.scrolls) << bar->orientation();
        if (c.scrolls) {
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            process_pending_events();
            // Scrolling the area moves the frames themselves, so after the scroll to the end the
            // frame's bottom edge must lie within the visible height.
            EXPECT_LE(frame->geometry().bottom(), area->viewport()->height()) << "its bottom comes into view";
        }
        // Deleting the frame also deletes the child it holds, so the next case starts with an
        // empty area and no leftover scroll range.
        delete frame;
        process_pending_events();
    }
}

} // namespace
