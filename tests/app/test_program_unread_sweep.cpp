// Every data window of the main window's registry, opened and asked for its
// data against controllers whose habits once left blocks unread for good or
// stored one block's values as another's: copies of replies sent late and out
// of order by a controller that answers id 0, stray zero bytes before a reply
// (id 0 and echoed ids), a slow controller, one that answers past the
// program's time-out and one that answers id 0 with some replies late. Each
// window leaves its "Wait..." or panel 4 says why it cannot (replies not told
// apart, or replies lost; never "Modbus OK"), and no M-Bus meter record holds
// another meter's values: the simulator's meters carry serials of their own
// (the last ten alike, as a gateway's meters can be), and its recipes all
// hold equal values.

#include "tests/mainwin/window/startedmainwindow.h"
#include "tests/support/controllersim.h"

#include "core/wait.h"
#include "datawindow/datawindow.h"
#include "link/connection.h"
#include "link/datamap_arrays.h"
#include "link/tcplink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>

#include <ostream>

namespace {

constexpr int kMeters = 40;
constexpr int kAlikeFrom = 30; // meters from here on hold the same record
constexpr int kAlikeSerial = 7777;
constexpr int kWindowMs = 30000;
// Where replies are lost a window may never fill: it is given less.
constexpr int kLossyWindowMs = 15000;
// A window still waiting this long after its ask may be said on panel 4.
constexpr int kSayAfterMs = 5000;

qint32 own_serial(int meter)
{
    return meter < kAlikeFrom ? 1000 + meter : kAlikeSerial;
}

// The simulator's sample seed with every meter seeded: model 1 and its serial.
QString seed_with_meters()
{
    QFile sample(ControllerSimProcess::seed_path(QStringLiteral("../sample_seed.txt")));
    if (!sample.open(QIODevice::ReadOnly))
        return {};
    QString seed = QString::fromUtf8(sample.readAll());
    for (int n = 0; n < kMeters; ++n) {
        const qint32 serial = own_serial(n);
        seed += QStringLiteral("\nmeter %1 = 0 0 0 0 1 0 %2 %3 0 0").arg(n).arg(serial & 0xFF).arg(serial >> 8);
    }
    return seed + QLatin1Char('\n');
}

struct Habit {
    const char* name;
    QStringList options;
    // Some or all of its replies come past the time-out: a window that waits
    // may be said as replies lost.
    bool loses_replies = false;
};
void PrintTo(const Habit& h, std::ostream* out)
{
    *out << h.name;
}

class UnreadSweep : public StartedMainWindow, public ::testing::WithParamInterface<Habit> {
protected:
    void TearDown() override
    {
        if (connesso_TCP)
            closed_connection();
        sim_.stop();
        StartedMainWindow::TearDown();
    }

    // The first meter record read that is not the simulator's own.
    static QString foreign_meter()
    {
        for (int n = 0; n < kMeters; ++n) {
            const T_Meterbus_device& m = Meterbus_device[static_cast<size_t>(n)];
            if (m.n_serie != 0 && m.n_serie != own_serial(n))
                return QStringLiteral("meter %1 holds serial %2").arg(n).arg(m.n_serie);
        }
        return {};
    }

    ControllerSimProcess sim_;
};

TEST_P(UnreadSweep, EveryDataWindowFillsWithTheControllersValuesOrPanel4SaysWhy)
{
    start();
    const QString seed = seed_with_meters();
    ASSERT_FALSE(seed.isEmpty());
    const quint16 port = sim_.start(seed, GetParam().options);
    ASSERT_NE(port, 0);
    connetti_TCP(QString::number(port), QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(wait_until([] { return connesso_TCP; }, 15000));
    WindowRegistry& registry = window->finestre();
    QStringList swept;
    QStringList said;
    for (const QString& name : registry.names()) {
        auto* w = qobject_cast<DataWindow*>(registry.show(name));
        if (!w || w->cells().cells().empty()) {
            registry.unload(name);
            continue;
        }
        const std::string where = name.toStdString();
        swept << name;
        w->reload_clicked();
        QLabel* wait = w->Wait_msg();
        ASSERT_NE(wait, nullptr) << where;
        // Where replies come past the time-out the panel may say so.
        const QString lost = QStringLiteral("Modbus Connection ERR");
        const auto said_lost = [&](const QString& panel) {
            return GetParam().loses_replies && (panel == lost || panel == kRepliesLateText);
        };
        QElapsedTimer asked;
        asked.start();
        const auto says_why = [&] {
            const QString panel = window->pannello(4);
            return asked.elapsed() > kSayAfterMs &&
                   (panel == kRepliesUntoldText || said_lost(panel));
        };
        const int window_ms = GetParam().loses_replies ? kLossyWindowMs : kWindowMs;
        if (!wait_until([&] { return wait->isHidden() || says_why(); }, window_ms) || !wait->isHidden()) {
            const QString panel = window->pannello(4);
            EXPECT_TRUE(panel == kRepliesUntoldText || said_lost(panel))
                << where << ": still waits after " << window_ms << " ms while panel 4 reads \"" << panel.toStdString()
                << "\"";
            said << name + QStringLiteral(": ") + panel;
        }
        const QString foreign = foreign_meter();
        ASSERT_TRUE(foreign.isEmpty()) << "after " << where << ": " << foreign.toStdString();
        ASSERT_TRUE(connesso_TCP) << "the link closed at " << where;
        registry.unload(name);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_GE(swept.size(), 5) << swept.join(QLatin1Char(' ')).toStdString();
    if (!said.isEmpty())
        std::printf("windows left waiting, with panel 4: %s\n", qPrintable(said.join(QStringLiteral("; "))));
}

QStringList late_every(int every, int late_ms)
{
    return {QStringLiteral("--late-every"), QString::number(every), QStringLiteral("--late-ms"),
            QString::number(late_ms)};
}

INSTANTIATE_TEST_SUITE_P(
    Controllers, UnreadSweep,
    ::testing::Values(
        Habit{"IdZeroCopiesLateOutOfOrder",
              {QStringLiteral("--zero-ids"), QStringLiteral("--copy-ms"), QStringLiteral("6000"),
               QStringLiteral("--copy-every"), QStringLiteral("3")}},
        Habit{"IdZeroStrayZeros", {QStringLiteral("--zero-ids"), QStringLiteral("--zeros-before"), QStringLiteral("5")}},
        Habit{"EchoingStrayZeros", {QStringLiteral("--zeros-before"), QStringLiteral("5")}},
        Habit{"Answers500ms", {QStringLiteral("--delay-ms"), QStringLiteral("500")}},
        Habit{"AnswersPastItsTimeOut", {QStringLiteral("--delay-ms"), QStringLiteral("2000")}, true},
        Habit{"IdZeroSomeLate", QStringList{QStringLiteral("--zero-ids")} + late_every(10, 3500), true}),
    [](const ::testing::TestParamInfo<Habit>& p) { return std::string(p.param.name); });

} // namespace
