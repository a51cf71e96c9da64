#include "core/wait.h"

#include <QAbstractEventDispatcher>
#include <QBasicTimer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QThread>
#include <QTimerEvent>

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The waits in progress, innermost last, and what each depth keeps for the
// next wait at that depth.
class Waits final : public QObject {
public:
    explicit Waits(QObject* parent) : QObject(parent) {}
    ~Waits() override;
    bool wait(const std::function<bool()>& done, int timeout_ms);
    // Ends every wait in progress, innermost first.
    void end_all();
    // A wait, or a turn of pending events under some handler, is in progress.
    bool waiting() const { return depth_ > 0 || pumping_ > 0; }
    void pump();

    void run_detached(const std::function<void()>& f);
    bool detached_pending() const { return detached_.active; }
    bool inside_detached() const { return detached_.inside; }
    // Resumes the detached run over and over until it is done, without
    // waiting (for the program's end, when waits no longer wait).
    void finish_detached();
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

    // The detached run: its own stack, and where it returns to each time it
    // waits or ends.
    struct Detached {
        ucontext_t caller{};
        ucontext_t run{};
        void* stack = nullptr;
        std::size_t stack_size = 0;
        std::function<void()> body;
        bool active = false;    // started, not finished
        bool inside = false;    // its stack is running
        bool suspended = false; // parked in one of its own waits
        bool finished = false;
        const std::function<bool()>* done = nullptr;
        bool met = false;
        QBasicTimer wake;       // its wait's deadline, or 0 once it may go on
        int loop_level = 0;     // the thread's loop level when it last went on
        int nested = 0;         // waits and turns of events it runs nested
    };
    // A wait or turn of events asked for by the detached run itself, not by
    // code inside a loop that the run started.
    bool own_wait_of_detached() const;
    bool park_detached(const std::function<bool()>& done, int timeout_ms);
    void resume_detached();
    void detached_ended();
    static void detached_entry();

    Detached detached_;
    static Waits* running_detached_;

    std::vector<std::unique_ptr<Level>> levels_;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> held_;
    std::size_t depth_ = 0;
    int pumping_ = 0;
    QPointer<QAbstractEventDispatcher> watched_;
};

Waits* Waits::running_detached_ = nullptr;

Waits::~Waits()
{
    if (detached_.stack)
        munmap(detached_.stack, detached_.stack_size);
}

bool Waits::own_wait_of_detached() const
{
    return detached_.inside && detached_.nested == 0 &&
           QThread::currentThread()->loopLevel() == detached_.loop_level;
}

bool Waits::wait(const std::function<bool()>& done, int timeout_ms)
{
    watch_dispatcher();
    if (own_wait_of_detached())
        return park_detached(done, timeout_ms);
    const bool in_run = detached_.inside;
    if (in_run)
        ++detached_.nested;
    Level& level = level_at(depth_);
    level.done = &done;
    level.met = false;
    level.deadline.start(timeout_ms, Qt::PreciseTimer, this);
    ++depth_;
    level.loop.exec();
    --depth_;
    level.deadline.stop();
    level.done = nullptr;
    const bool met = level.met || done();
    if (in_run)
        --detached_.nested;
    if (!waiting())
        release_held();
    return met;
}

void Waits::pump()
{
    if (own_wait_of_detached()) {
        // The run steps aside for one turn of the event loop.
        static const std::function<bool()> at_once = [] { return true; };
        park_detached(at_once, 0);
        return;
    }
    const bool in_run = detached_.inside;
    if (in_run)
        ++detached_.nested;
    ++pumping_;
    QCoreApplication::processEvents();
    --pumping_;
    if (in_run)
        --detached_.nested;
    if (!waiting())
        release_held();
}

void Waits::run_detached(const std::function<void()>& f)
{
    if (detached_.active) {
        f();
        return;
    }
    if (!detached_.stack) {
        constexpr std::size_t kStackBytes = 8u << 20;
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void* memory = mmap(nullptr, kStackBytes, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
        if (memory == MAP_FAILED) {
            f();
            return;
        }
        // The lowest page stays unmapped for writing: an overflow faults at once.
        (void)mprotect(memory, page, PROT_NONE);
        detached_.stack = memory;
        detached_.stack_size = kStackBytes;
    }
    watch_dispatcher();
    detached_.body = f;
    detached_.active = true;
    detached_.finished = false;
    detached_.suspended = false;
    detached_.nested = 0;
    getcontext(&detached_.run);
    detached_.run.uc_stack.ss_sp = detached_.stack;
    detached_.run.uc_stack.ss_size = detached_.stack_size;
    detached_.run.uc_link = nullptr;
    makecontext(&detached_.run, &Waits::detached_entry, 0);
    running_detached_ = this;
    detached_.loop_level = QThread::currentThread()->loopLevel();
    detached_.inside = true;
    swapcontext(&detached_.caller, &detached_.run);
    detached_ended();
}

void Waits::detached_entry()
{
    Waits* self = running_detached_;
    self->detached_.body();
    self->detached_.finished = true;
    self->detached_.inside = false;
    swapcontext(&self->detached_.run, &self->detached_.caller);
}

bool Waits::park_detached(const std::function<bool()>& done, int timeout_ms)
{
    Detached& d = detached_;
    d.done = &done;
    d.met = false;
    d.suspended = true;
    d.wake.start(std::max(timeout_ms, 0), Qt::PreciseTimer, this);
    d.inside = false;
    swapcontext(&d.run, &d.caller);
    // Going on again, from the event loop.
    d.wake.stop();
    d.done = nullptr;
    return d.met || done();
}

void Waits::resume_detached()
{
    Detached& d = detached_;
    if (!d.suspended || d.inside)
        return;
    d.suspended = false;
    running_detached_ = this;
    d.loop_level = QThread::currentThread()->loopLevel();
    d.inside = true;
    swapcontext(&d.caller, &d.run);
    detached_ended();
}

void Waits::detached_ended()
{
    detached_.inside = false;
    if (!detached_.finished)
        return;
    detached_.active = false;
    detached_.finished = false;
    detached_.body = nullptr;
    if (!waiting())
        release_held();
}

void Waits::finish_detached()
{
    // Every resumption runs the run up to its next wait or turn of events, and
    // none of its waits waits any more: it ends after finitely many.
    while (detached_.active && detached_.suspended && !detached_.inside)
        resume_detached();
}

void Waits::timerEvent(QTimerEvent* event)
{
    if (detached_.wake.timerId() == event->timerId()) {
        detached_.wake.stop();
        resume_detached();
        return;
    }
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
    Detached& d = detached_;
    if (d.suspended && !d.met && d.done && (*d.done)()) {
        // It goes on from the event loop, not from inside this check.
        d.met = true;
        d.wake.start(0, Qt::PreciseTimer, this);
    }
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
    if (detached_.suspended)
        detached_.wake.start(0, Qt::PreciseTimer, this);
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
    // A detached run left half-way would go on under the shut-down: it ends
    // first, while waits still end at once.
    if (QCoreApplication::instance() && waits().detached_pending()) {
        const EndState before = end_state;
        end_state = EndState::Unwinding;
        waits().finish_detached();
        end_state = before;
    }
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

void run_detached(const std::function<void()>& f)
{
    if (!QCoreApplication::instance() || end_state != EndState::Running) {
        f();
        return;
    }
    waits().run_detached(f);
}

bool detached_run_pending()
{
    return QCoreApplication::instance() && waits().detached_pending();
}

bool settle_detached_run(int timeout_ms)
{
    if (!detached_run_pending())
        return true;
    if (waits().inside_detached())
        return false;
    return wait_until([] { return !waits().detached_pending(); }, timeout_ms);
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
