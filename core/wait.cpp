#include "core/wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

bool wait_until(const std::function<bool()>& done, int timeout_ms, int poll_ms)
{
    if (done())
        return true;
    if (timeout_ms <= 0 || !QCoreApplication::instance())
        return false;
    QElapsedTimer elapsed;
    elapsed.start();
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    poll.setInterval(poll_ms);
    bool result = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            result = true;
            loop.quit();
        } else if (elapsed.hasExpired(timeout_ms)) {
            loop.quit();
        }
    });
    poll.start();
    loop.exec();
    return result;
}

void process_pending_events()
{
    QCoreApplication::processEvents();
}
