#include "core/wait.h"

#include <QAbstractEventDispatcher>
#include <QBasicTimer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QTimerEvent>

#include <memory>
#include <utility>
#include <vector>

namespace {

// The waits in progress, innermost last, and what each depth keeps for the
// next wait at that depth.
class Waits final : public QObject {
public:
    explicit Waits(QObject* parent) : QObject(parent) {}
    bool wait(const std::function<bool()>& done, int timeout_ms);
    // Ends every wait in progress, innermost first.
    void end_all();
    // A wait, a turn of pending events under some handler, or a poll step is
    // in progress.
    bool waiting() const { return depth_ > 0 || pumping_ > 0 || steps_ > 0; }
    void pump();
    void begin_step() { ++steps_; }
    void end_step();
    // Held until the last wait in progress ends.
    void hold(QPointer<QObject> context, std::function<void()> f) { held_.push_back({std::move(context), std::move(f)}); }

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

    void release_held();

    std::vector<std::unique_ptr<Level>> levels_;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> held_;
    std::size_t depth_ = 0;
    int pumping_ = 0;
    int steps_ = 0;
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
    level.loop.exec(QEventLoop::AllEvents);
    --depth_;
    level.deadline.stop();
    level.done = nullptr;
    const bool met = level.met || done();
    if (!waiting())
        release_held();
    return met;
}

void Waits::pump()
{
    ++pumping_;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    --pumping_;
    if (!waiting())
        release_held();
}

void Waits::end_step()
{
    --steps_;
    if (!waiting())
        release_held();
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

void Waits::end_all()
{
    for (std::size_t i = depth_; i > 0; --i) {
        Level& level = *levels_[i - 1];
        level.deadline.stop();
        level.loop.quit();
    }
}

void Waits::release_held()
{
    for (auto& [context, f] : std::exchange(held_, {})) {
        if (context)
            after_waits(context, std::move(f));
    }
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

enum class EndState { Running, Unwinding, ShuttingDown };
EndState end_state = EndState::Running;

} // namespace

bool wait_until(const std::function<bool()>& done, int timeout_ms)
{
    if (done())
        return true;
    if (timeout_ms <= 0 || !QCoreApplication::instance() || end_state == EndState::Unwinding)
        return false;
    return waits().wait(done, timeout_ms);
}

void process_pending_events()
{
    if (QCoreApplication::instance())
        waits().pump();
}

void end_waits()
{
    if (end_state != EndState::Running)
        return;
    end_state = EndState::Unwinding;
    if (QCoreApplication::instance())
        waits().end_all();
}

void shutdown_begins()
{
    end_state = EndState::ShuttingDown;
}

bool unwinding_for_end()
{
    return end_state == EndState::Unwinding;
}

bool program_ending()
{
    return end_state != EndState::Running;
}

void program_end_reset()
{
    end_state = EndState::Running;
}

void after_waits(QObject* context, std::function<void()> f)
{
    QTimer::singleShot(0, context, [context = QPointer<QObject>(context), f = std::move(f)]() mutable {
        // A wait may have begun before the event loop came here.
        if (waits().waiting())
            waits().hold(context, std::move(f));
        else
            f();
    });
}

bool wait_in_progress()
{
    return QCoreApplication::instance() && waits().waiting();
}

PollStep::PollStep()
{
    if (QCoreApplication::instance())
        waits().begin_step();
}

PollStep::~PollStep()
{
    if (QCoreApplication::instance())
        waits().end_step();
}
