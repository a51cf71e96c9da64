// The runtime status, PID loops and solar windows in the main window: their
// menu commands open them, and closing the link unloads the PID loops and
// solar windows while the runtime status window stays.

#include "mainwin/quarvel_mdi.h"

#include "core/localdb.h"
#include "link/cliente.h"
#include "link/connection.h"
#include "link/identity.h"
#include "link/richieste.h"
#include "tests/mainwin/mainwinfixture.h"

#include <QApplication>
#include <QGroupBox>
#include <QMdiArea>

#include <memory>

namespace {

// Each test gets a started main window with its splash already ended, on a data folder of its own
// and with no command line, so the menu commands run as they would for a user.
class StatusWindowsMenu : public MainwinFixture {
protected:
    void SetUp() override
    {
        MainwinFixture::SetUp();
        current_folder = data_path("cwd");
        ASSERT_TRUE(QDir().mkpath(current_folder));
        window = std::make_unique<Quarvel_mdi>();
        window->Inet1().timeout_ms = 2000; // the maker's site is out of reach here
        window->MDIForm_Load({data_path("prog"), current_folder, QString()});
        window->show();
        // Calling the splash timer's handler directly ends the splash at once. The main window
        // stays disabled until then.
        window->Timer_intro_Timer();
    }
    void TearDown() override
    {
        // The window goes first, while the database and the shared state its code may use are
        // still there.
        window.reset();
        chiudi_db();
        reset_identity_state();
        reset_cliente_corrente();
        // The request table is global, so a cell left at 1 here would still be set for the next
        // test.
        richieste_query = {};
        MainwinFixture::TearDown();
    }
    std::unique_ptr<Quarvel_mdi> window;
    QString current_folder;
};

TEST_F(StatusWindowsMenu, OpenFromTheirMenusAndOnlyRuntimeOutlivesTheLink)
{
    const std::pair<const char*, const char*> commands[] = {
        {"MNU_VOR_RUNTIME", "Runtime"}, {"MNU_PID", "PID"}, {"MNU_Solare", "Solar"}};
    for (auto [entry, name] : commands) {
        window->esegui_menu(QLatin1String(entry));
        // loaded() gives null for a window that is not open, so a pointer here shows that the menu
        // command opened it.
        QWidget* shown = window->finestre().loaded(QLatin1String(name));
        ASSERT_NE(shown, nullptr) << entry;
        EXPECT_EQ(shown->objectName(), QLatin1String(name));
        const QWidget* frame = shown->findChild<QGroupBox*>();
        ASSERT_NE(frame, nullptr);
        EXPECT_GE(shown->width(), frame->geometry().right()) << "the MDI frame fits the window's content";
        EXPECT_GE(shown->height(), frame->geometry().bottom()) << entry;
    }
    EXPECT_EQ(richieste_query[12][8], 1);
    EXPECT_EQ(richieste_query[9][12], 1);
    EXPECT_EQ(richieste_query[14][20], 1);

    abilita_menu_connessione(false);
    // Processing events by hand does not carry out deleteLater(), so the deferred deletions are
    // delivered here before the registry is asked what is left.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(window->finestre().loaded(QStringLiteral("Runtime")), nullptr);
    EXPECT_EQ(window->finestre().loaded(QStringLiteral("PID")), nullptr);
    EXPECT_EQ(window->finestre().loaded(QStringLiteral("Solar")), nullptr);
    EXPECT_EQ(richieste_query[9][12], 0) << "an unloaded window releases its cells";
    EXPECT_EQ(richieste_query[14][20], 0);
    EXPECT_EQ(richieste_query[12][8], 1);
}

} // namespace
