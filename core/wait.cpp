#include "core/wait.h"

#include <QAbstractEventDispatcher>
#include <QBasicTimer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimerEvent>

#include <memory>
#include <vector>

namespace {

// The waits in progress, innermost last, and what each depth keeps for the
// next wait at that depth.
class Waits final : public QObject {
public:
    explicit Waits(QObject* parent) : QObject(parent) {}
    bool wait(const std::function<bool()>& done, int timeout_ms);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    struct Level {
        QEventLoop loop;
        QBasicTimer deadline;
        const std::function<bool()>* done = nullptr;
        bool met = false;
    };

    // Called each time the event loop has run what was pending and is about
    // to sleep: the innermost wait checks its condition.
    void check();
    void watch_dispatcher();
    Level& level_at(std::size_t depth);

    std::vector<std::unique_ptr<Level>> levels_;
    std::size_t depth_ = 0;
    QPointer<QAbstractEventDispatcher> watched_;
};

bool Waits::wait(const std::function<bool()>& done, int timeout_ms)
{
    watch_dispatcher();
    Level& level = level_at(depth_);
    level.done = &done;
    level.met = false;
    level.deadline.start(timeout_ms, Qt::PreciseTimer, this);
    ++depth_;
    level.loop.exec();
    --depth_;
    level.deadline.stop();
    level.done = nullptr;
    return level.met || done();
}

void Waits::timerEvent(QTimerEvent* event)
{
    for (std::size_t i = 0; i < depth_; ++i) {
        Level& level = *levels_[i];
        if (level.deadline.timerId() == event->timerId()) {
            level.deadline.stop();
            level.loop.quit();
            return;
        }
    }
    QObject::timerEvent(event);
}

void Waits::check()
{
    if (depth_ == 0)
        return;
    Level& level = *levels_[depth_ - 1];
    if (level.met || !level.done || !(*level.done)())
        return;
    level.met = true;
    level.loop.quit();
}

void Waits::watch_dispatcher()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread());
    if (!dispatcher || dispatcher == watched_)
        return;
    if (watched_)
        disconnect(watched_, nullptr, this, nullptr);
    watched_ = dispatcher;
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &Waits::check, Qt::DirectConnection);
}

Waits::Level& Waits::level_at(std::size_t depth)
{
    while (levels_.size() <= depth)
        levels_.push_back(std::make_unique<Level>());
    return *levels_[depth];
}

Waits& waits()
{
    // Owned by the application object, so it goes with it; a test program
    // that makes a new application gets a new one.
    static QPointer<Waits> instance;
    if (!instance)
        instance = new Waits(QCoreApplication::instance());
    return *instance;
}

} // namespace

bool wait_until(const std::function<bool()>& done, int timeout_ms)
{
    if (done())
        return true;
    if (timeout_ms <= 0 || !QCoreApplication::instance())
        return false;
    return waits().wait(done, timeout_ms);
}

void process_pending_events()
{
    QCoreApplication::processEvents();
}
