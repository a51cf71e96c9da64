// The setup menu entries open the export and import windows as child windows.

#include "mainwin/quarvel_mdi.h"
#include "tests/mainwin/mainwinfixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

using SetupFileWiring = MainwinFixture;

TEST_F(SetupFileWiring, MenuEntriesOpenTheSetupWindows)
{
    Quarvel_mdi window;
    for (const char* name : {"Export_ricette", "Import_ricette"}) {
        window.esegui_menu(QStringLiteral("MNU_") + QLatin1String(name));
        QWidget* opened = window.finestre().loaded(QLatin1String(name));
        ASSERT_NE(opened, nullptr) << name;
        EXPECT_EQ(opened->objectName(), QLatin1String(name));
        EXPECT_NE(qobject_cast<QMdiSubWindow*>(opened->parentWidget()), nullptr) << name;
    }
    EXPECT_EQ(window.mdi_area()->subWindowList().size(), 2);
}

} // namespace
