// A controller of the simulator that refuses every read of a register it was
// not seeded with: every data window of the main window's registry, opened
// and asked for its data (as its reload or its selector asks), leaves its
// "Wait..." at once and says on the status bar, where refusals are said,
// that the controller refused its block, naming the window, the block's first
// register (one the simulator logged as refused) and the controller's answer.

#include "tests/mainwin/window/startedmainwindow.h"
#include "tests/support/controllersim.h"

#include "core/wait.h"
#include "datawindow/datawindow.h"
#include "datawindow/writepath.h"
#include "link/connection.h"
#include "link/tcplink.h"

#include <QCoreApplication>
#include <QLabel>
#include <QRegularExpression>

namespace {

// The log-in and nothing else: every block a window asks for is refused.
const QString kSeed = QStringLiteral(
    "login firmware=2.74 protocol=1.5.3 type=15 serial=0011223344AF maker=1 model=1 recipes=3 rtc=30 events=20 "
    "datalog=10 ain=4 aout=2 features=0x0F rs485=3 valves=2 devregs=6\n");

class RefusedReadSweep : public StartedMainWindow {
protected:
    void TearDown() override
    {
        if (connesso_TCP)
            closed_connection();
        sim_.stop();
        StartedMainWindow::TearDown();
    }

    // The window's refusal on the status bar: "<title>: block from register N
    // refused by the controller (exception 02: illegal data address)".
    QString said_for(const QString& title) const
    {
        const QRegularExpression said(QStringLiteral("^%1: block from register (\\d+) refused by the controller "
                                                     "\\(exception 02: illegal data address\\)$")
                                          .arg(QRegularExpression::escape(title)));
        for (const QString& line : window->pannello(kDropStatusPanel).split(QLatin1Char('\n')))
            if (const QRegularExpressionMatch m = said.match(line); m.hasMatch())
                return m.captured(1);
        return {};
    }

    ControllerSimProcess sim_;
};

TEST_F(RefusedReadSweep, EveryDataWindowLeavesItsWaitAndSaysWhichBlockTheControllerRefused)
{
    start();
    const quint16 port = sim_.start(kSeed, {QStringLiteral("--strict"), QStringLiteral("--log-reads")});
    ASSERT_NE(port, 0);
    connetti_TCP(QString::number(port), QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(wait_until([] { return connesso_TCP; }, 15000));
    WindowRegistry& registry = window->finestre();
    QStringList swept;
    for (const QString& name : registry.names()) {
        auto* w = qobject_cast<DataWindow*>(registry.show(name));
        if (!w || w->cells().cells().empty()) {
            registry.unload(name);
            continue;
        }
        const std::string where = name.toStdString();
        swept << name;
        w->reload_clicked();
        auto* wait = w->findChild<QLabel*>(QStringLiteral("Wait_msg"));
        ASSERT_NE(wait, nullptr) << where;
        EXPECT_FALSE(wait->isHidden()) << where << ": no wait shown while its data is asked for";
        ASSERT_TRUE(wait_until([&] { return !said_for(w->windowTitle()).isEmpty(); }, 20000))
            << where << ": the status bar reads \"" << window->pannello(kDropStatusPanel).toStdString() << "\"";
        const QString reg = said_for(w->windowTitle());
        EXPECT_FALSE(sim_.lines_starting(QStringLiteral("REFUSED fc=")).filter(QStringLiteral(" addr=%1 ").arg(reg)).isEmpty())
            << where << ": register " << reg.toStdString() << " was not refused by the controller";
        EXPECT_TRUE(wait->isHidden()) << where << ": still waits for a block the controller refused";
        registry.unload(name);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_GE(swept.size(), 5) << swept.join(QLatin1Char(' ')).toStdString();
}

} // namespace
