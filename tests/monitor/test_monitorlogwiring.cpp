// The event-log and charts windows in the main window: their menu commands
// open LogE as a child window and Graphics outside the frame, and the link's
// closing unloads both.

#include "link/connection.h"
#include "link/tcplink.h"
#include "mainwin/quarvel_mdi.h"
#include "monitor/chartswindow.h"
#include "monitor/eventlogwindow.h"
#include "tests/mainwin/mainwinfixture.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

class MonitorLogWiring : public MainwinFixture {};

TEST_F(MonitorLogWiring, MenusOpenTheWindowsAndTheLinksClosingUnloadsThem)
{
    Quarvel_mdi window;
    window.esegui_menu(QStringLiteral("MNU_LogEventi"));
    window.esegui_menu(QStringLiteral("MNU_Grafici"));
    QWidget* loge = window.finestre().loaded(kEventLogWindow);
    QWidget* charts = window.finestre().loaded(kChartsWindow);
    ASSERT_NE(loge, nullptr);
    ASSERT_NE(charts, nullptr);
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(loge->parentWidget()), nullptr);
    EXPECT_EQ(qobject_cast<QMdiSubWindow*>(charts->parentWidget()), nullptr);
    EXPECT_TRUE(charts->isWindow());

    abilita_menu_connessione(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.finestre().loaded(kEventLogWindow), nullptr);
    EXPECT_EQ(window.finestre().loaded(kChartsWindow), nullptr);
}

} // namespace
