// The main window opens the controller's M-Bus table window from its menu
// while a TCP link to the controller simulator is up: the link reads the 40
// meter records and the window shows them as a tree.

#include "coreui/windowframe.h"
#include "mainwin/logointro.h"
#include "mainwin/quarvel_mdi.h"

#include "core/wait.h"
#include "devices/mbusio.h"
#include "devices/mbusmeter.h"
#include "devices/mbustreeview.h"
#include "link/connection.h"
#include "link/datamap_arrays.h"
#include "link/identity.h"
#include "link/richieste.h"
#include "link/tcplink.h"
#include "linkui/connectwindow.h"
#include "tests/mainwin/mainwinfixture.h"
#include "tests/support/controllersim.h"

#include <QDir>
#include <QFile>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test starts the simulator as a separate process, connects through the real connection
// window and lets the link fill the table in the background. The link's request table, data arrays
// and identity are globals, so they are reset both before and after a test.
class MBusIOSim : public MainwinFixture {
protected:
    void SetUp() override
    {
        MainwinFixture::SetUp();
        saved_locale_ = QLocale();
        // The C locale keeps number and date texts such as "12.345m3" independent of the machine's
        // settings.
        QLocale::setDefault(QLocale::c());
        richieste_query = {};
        reset_arrays_data();
        reset_identity_state();
    }
    void TearDown() override
    {
        // The order matters: the link is closed while both ends still exist, then the windows go,
        // then the simulator, and only then are the globals that they used reset.
        if (connesso_TCP)
            closed_connection();
        mdi.reset();
        sim.stop();
        richieste_query = {};
        reset_arrays_data();
        reset_identity_state();
        QLocale::setDefault(saved_locale_);
        MainwinFixture::TearDown();
    }

    // The window for the notes: set MBUS_SCREENSHOTS to a folder.
    static void save_screenshot(QWidget* window)
    {
        // Without the variable nothing is written, so a normal run leaves no picture behind.
        const QString folder = qEnvironmentVariable("MBUS_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        QWidget* outer = window_frame(window);
        outer->grab().save(QDir(folder).filePath(QStringLiteral("meter2-MBUS_IO.png")));
    }

    // Connects to the simulator on port and opens the window from the menu.
    void open_window(quint16 port, MBUS_IO** window)
    {
        // The window comes back through a pointer because ASSERT macros need a function returning
        // void. They end only this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
        // to stop as well.
        ASSERT_NE(port, 0);
        mdi = std::make_unique<Quarvel_mdi>();
        MBus_carica_modelli();
        auto* connect = dynamic_cast<ConnectWindow*>(mdi->finestre().show(QStringLiteral("Connect")));
        ASSERT_NE(connect, nullptr);
        connect->set_fields({QStringLiteral("127.0.0.1"), QString::number(port), QString(), QString(), QString(), QString()});
        connect->press_Command1();
        ASSERT_TRUE(connesso_TCP) << sim.lines().join('\n').toStdString();
        mdi->esegui_menu(QStringLiteral("MNU_MBUS_IO"));
        *window = dynamic_cast<MBUS_IO*>(mdi->finestre().loaded(kMBusIOWindow));
        ASSERT_NE(*window, nullptr);
    }

    ControllerSimProcess sim;
    std::unique_ptr<Quarvel_mdi> mdi;

private:
    QLocale saved_locale_;
};

TEST_F(MBusIOSim, MenuOpensTheWindowAndItShowsTheFortyEntries)
{
    const quint16 port = sim.start_file(QDir(QStringLiteral(MBUS_SEEDS)).filePath(QStringLiteral("mbus_meters.txt")));
    MBUS_IO* window = nullptr;
    ASSERT_NO_FATAL_FAILURE(open_window(port, &window));
    MBusTreeView* tree = window->TreeView1();
    // The records arrive over the link after the window has opened, so the test waits for all 40
    // rows. On a timeout the message shows the window's request cell, which helps to see how far
    // the reading got.
    ASSERT_TRUE(wait_until([tree] { return tree->topLevelItemCount() == 40; }, 20000))
        << "cell " << richieste_query[kMBusIORow][kMBusIOColumn];
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "ID 1: ISTA_ISTAMETER_III_HOT");
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "ID 2: NONE");
    EXPECT_EQ(tree->topLevelItem(39)->text(0), "ID 40: ISTA_SENSONIC_II_RL");
    QStringList first;
    for (int i = 0; i < tree->topLevelItem(0)->childCount(); ++i)
        first << tree->topLevelItem(0)->child(i)->text(0);
    EXPECT_EQ(first.mid(0, 8), (QStringList{"Serial:11223344", "Buil date:7/5/19", "Refresh:14/12/26 9:30",
                                            "Error code: 0x12", "Volume totale:12.345m3", "Calore totale:0MWh",
                                            QStringLiteral("Temp.out:65\u00B0C"),
                                            QStringLiteral("Temp.Return:40\u00B0C")}));
    EXPECT_EQ(tree->topLevelItem(39)->child(0)->text(0), "Serial:FFFFFFFE");
    // Once the tree is filled the window must have stopped its own timer.
    EXPECT_FALSE(window->Timer1()->isActive());

    mdi->resize(1100, 800);
    mdi->Logo_intro()->hide();
    mdi->setEnabled(true);
    mdi->show();
    tree->expandItem(tree->topLevelItem(0));
    process_pending_events();
    save_screenshot(window);
}

// A controller without ids that loses meter 5's answer and sends meter 4's
// record, the frame it sent last, in its place: every row of the window shows
// its own meter's serial, as the seed gives it.
TEST_F(MBusIOSim, AStaleFrameInPlaceOfALostAnswerShowsNoRowAnotherMetersSerial)
{
    QFile file(QDir(QStringLiteral(MBUS_SEEDS)).filePath(QStringLiteral("mbus_meters.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString seed = QString::fromUtf8(file.readAll());
    QStringList serials{QStringLiteral("11223344")};
    // Each meter between the first and the last gets its own serial, so a record shown in the
    // wrong row is noticed. The low byte is written first: for n = 1 the serial is 0x3E9, written
    // as 233 and 3 and expected as "3E9".
    for (int n = 1; n < 39; ++n) {
        const int serial = 0x3E8 + n;
        seed += QStringLiteral("\nmeter %1 4 = 0x01 0x00 %2 %3 0x00 0x00\n").arg(n).arg(serial & 0xFF).arg(serial >> 8);
        serials << QString::number(serial, 16).toUpper();
    }
    serials << QStringLiteral("FFFFFFFE");
    const quint16 port = sim.start(seed, {QStringLiteral("--zero-ids"), QStringLiteral("--stale-meter"), QStringLiteral("4")});
    MBUS_IO* window = nullptr;
    ASSERT_NO_FATAL_FAILURE(open_window(port, &window));
    MBusTreeView* tree = window->TreeView1();
    ASSERT_TRUE(wait_until([tree] { return tree->topLevelItemCount() == 40; }, 60000))
        << "cell " << richieste_query[kMBusIORow][kMBusIOColumn];
    // This confirms that the simulator really sent the stale frame; otherwise correct serials
    // would prove nothing about that case.
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("STALE fc=12 addr=4")));
    for (int n = 0; n < 40; ++n) {
        QTreeWidgetItem* row = tree->topLevelItem(n);
        // A row without children has no child(0) to read, so the test stops here before using it.
        ASSERT_GT(row->childCount(), 0) << "ID " << n + 1;
        EXPECT_EQ(row->child(0)->text(0), QStringLiteral("Serial:") + serials.at(n)) << "ID " << n + 1;
    }
}

} // namespace
