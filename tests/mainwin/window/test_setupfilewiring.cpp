// The setup menu entries open the export and import windows as child windows;
// unloading the export window while it waits ends the export first.

#include "core/makers.h"
#include "core/wait.h"
#include "link/identity.h"
#include "link/tcplink.h"
#include "mainwin/quarvel_mdi.h"
#include "setupfile/exportwindow.h"
#include "tests/mainwin/mainwinfixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

namespace {

class SetupFileWiring : public MainwinFixture {
protected:
    void TearDown() override
    {
        // The connection flag is a global that outlives the test, so it is cleared here; otherwise
        // the next test would start as if a controller were connected.
        connesso_TCP = false;
        reset_identity_state();
        MainwinFixture::TearDown();
    }
};

TEST_F(SetupFileWiring, MenuEntriesOpenTheSetupWindows)
{
    Quarvel_mdi window;
    for (const char* name : {"Export_ricette", "Import_ricette"}) {
        window.esegui_menu(QStringLiteral("MNU_") + QLatin1String(name));
        QWidget* opened = window.finestre().loaded(QLatin1String(name));
        ASSERT_NE(opened, nullptr) << name;
        EXPECT_EQ(opened->objectName(), QLatin1String(name));
        // The direct parent being an MDI frame tells a child window from one that opened on its
        // own as a top-level window.
        EXPECT_NE(qobject_cast<QMdiSubWindow*>(opened->parentWidget()), nullptr) << name;
    }
    EXPECT_EQ(window.mdi_area()->subWindowList().size(), 2);
}

TEST_F(SetupFileWiring, UnloadDuringTheWaitGivesUpThenTheWindowGoes)
{
    carica_tabelle_costruttori();
    scheda_connessa.tipo_scheda = 15;
    scheda_connessa.costruttore = 1;
    scheda_connessa.modello = 1;
    scheda_connessa.serial = QStringLiteral("#00A1B2C3D4E5");
    connesso_TCP = true; // no poll runs: the blocks never arrive
    // The path ends in a slash because other paths are built by appending a name directly to it.
    program_settings.app_path = data_path(QStringLiteral("data")) + QLatin1Char('/');
    const QDir folder(data_path(QStringLiteral("data/boiler_setup")));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    Quarvel_mdi window;
    window.esegui_menu(QStringLiteral("MNU_Export_ricette"));
    auto* exporter = dynamic_cast<ExportRicetteWindow*>(window.finestre().loaded(QStringLiteral("Export_ricette")));
    ASSERT_NE(exporter, nullptr);
    // The unload has to be queued before the click, because the click returns only once the export
    // has ended. The timer fires from the event processing that goes on during that wait.
    QTimer::singleShot(300, &window, [&window] { window.finestre().unload(QStringLiteral("Export_ricette")); });

    exporter->Export_file_Click();

    EXPECT_TRUE(folder.entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(notes.messages.isEmpty());
    // The frame may go only after further events have run, so the test polls for up to 5 seconds
    // instead of checking at once.
    EXPECT_TRUE(wait_until([&window] { return window.mdi_area()->subWindowList().isEmpty(); }, 5000));
}

} // namespace
