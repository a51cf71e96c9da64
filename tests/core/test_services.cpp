#include "core/ansicodec.h"
#include "core/texttable.h"
#include "core/wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <string>
#include <vector>

#include "tests/support/testsupport.h"

namespace {

TEST(AnsiCodec, Windows1252RoundTrip)
{
    const QByteArray bytes("caf\xE9 \x80 \x93quoted\x94");
    const QString text = decode_ansi(bytes);
    EXPECT_EQ(text, QString::fromUtf8("café € “quoted”"));
    EXPECT_EQ(encode_ansi(text), bytes);
}

TEST(AnsiCodec, UndefinedBytesKeepTheirValueAndMissingCharactersBecomeQuestionMarks)
{
    EXPECT_EQ(decode_ansi(QByteArray("a\x81z")), QString::fromUtf8("a\u0081z"));
    EXPECT_EQ(encode_ansi(QString::fromUtf8("a\u4e2dz")), QByteArray("a?z"));
}

TEST(AnsiCodec, OtherCodePages)
{
    EXPECT_TRUE(code_page_supported(1250));
    EXPECT_EQ(decode_ansi(QByteArray("\xE8"), 1251), QString::fromUtf8("и"));
    EXPECT_EQ(decode_ansi(QByteArray("\xF5"), 1250), QString::fromUtf8("ő"));
    EXPECT_EQ(encode_ansi(QString::fromUtf8("ő"), 1250), QByteArray("\xF5"));
    EXPECT_FALSE(code_page_supported(99999));
}

TEST(TextTableLookups, EnumStringAndIndex)
{
    const TextTable cmd = {"DISABLED", "CALD_ON", "CALD_OFF"};
    EXPECT_EQ(get_enum_string(2, cmd), "CALD_OFF");
    for (int n : {3, -1, -32000})
        EXPECT_EQ(get_enum_string(n, cmd), kStringNotFound) << n;
    EXPECT_EQ(get_enum_index("cald_off", cmd), 2);
    EXPECT_EQ(get_enum_index("CALD-OFF", cmd), kNoData);
    const TextTable boolean = {"FALSE", "TRUE"};
    EXPECT_EQ(get_enum_index("True", boolean), -1);
    EXPECT_EQ(get_enum_index("false", boolean), 0);
    EXPECT_EQ(get_enum_index("1", boolean), kNoData);
    EXPECT_EQ(get_enum_index(kStringNotFound, cmd), kNoData);
}

TEST(Wait, EndsWhenConditionHoldsWhileEventsRun)
{
    bool fired = false;
    QTimer::singleShot(20, [&] { fired = true; });
    EXPECT_TRUE(wait_until([&] { return fired; }, 2000));
}

TEST(Wait, EndsAtDeadline)
{
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(wait_until([] { return false; }, 50));
    EXPECT_GE(t.elapsed(), 50);
    EXPECT_LT(t.elapsed(), 1000);
}

// The condition is looked at each time events have run, not on a clock: a
// wait in which nothing happens checks it only a few times, however long.
TEST(Wait, ChecksItsConditionWhenEventsHaveRunNotOnAClock)
{
    int checks = 0;
    EXPECT_FALSE(wait_until(
        [&] {
            ++checks;
            return false;
        },
        200));
    EXPECT_LE(checks, 5);
}

// A queued call makes the condition hold: the wait ends on it, long before
// its deadline, and a hundred waits in a row each do.
TEST(Wait, EndsOnTheEventThatMakesItsConditionHold)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 100; ++i) {
        bool done = false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { done = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(wait_until([&] { return done; }, 60000)) << i;
    }
    EXPECT_LT(t.elapsed(), 30000) << "the waits ran into their deadlines";
}

// A wait started inside another (a timer tick that sends a request while a
// reply is awaited) ends first, on its own condition or deadline; the outer
// one then ends on its own condition, even when that came true meanwhile.
TEST(Wait, NestedWaitsEachEndOnTheirOwn)
{
    bool outer = false;
    bool inner = false;
    std::vector<std::string> order;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(5, [&] { outer = true; });
        QTimer::singleShot(30, [&] { inner = true; });
        EXPECT_TRUE(wait_until([&] { return inner; }, 5000));
        order.push_back("inner");
        EXPECT_FALSE(wait_until([] { return false; }, 20));
        order.push_back("inner deadline");
    });
    EXPECT_TRUE(wait_until([&] { return outer; }, 5000));
    order.push_back("outer");
    EXPECT_EQ(order, (std::vector<std::string>{"inner", "inner deadline", "outer"}));
}

// What runs after the waits (a box shown from a timer) comes when none is in
// progress, also when it was asked for inside one or inside a turn of pending
// events, so it never sits on a wait's tick.
TEST(Wait, AfterWaitsRunsWhenNoWaitIsInProgress)
{
    QObject context;
    std::vector<std::string> order;
    // The program's main loop, which is no wait.
    QEventLoop main_loop;
    QTimer::singleShot(0, [&] {
        after_waits(&context, [&] {
            order.push_back("after");
            main_loop.quit();
        });
        process_pending_events();
        order.push_back("pending events run");
        EXPECT_FALSE(wait_until([] { return false; }, 20));
        order.push_back("wait over");
    });
    QTimer::singleShot(5000, &main_loop, &QEventLoop::quit);
    main_loop.exec();
    EXPECT_EQ(order, (std::vector<std::string>{"pending events run", "wait over", "after"}));
}

// The end of the program: the waits in progress end at once, later ones do
// not wait until the shut-down begins, whose own waits wait again.
TEST(Wait, EndOfTheProgramEndsTheWaitsUntilTheShutDown)
{
    QElapsedTimer took;
    took.start();
    std::vector<std::string> order;
    QTimer::singleShot(0, [&] {
        EXPECT_FALSE(wait_until([] { return false; }, 60000));
        order.push_back("inner ended");
        EXPECT_FALSE(wait_until([] { return false; }, 60000));
        order.push_back("new wait did not wait");
    });
    QTimer::singleShot(10, [] { end_waits(); });
    EXPECT_FALSE(wait_until([] { return false; }, 60000));
    EXPECT_LT(took.elapsed(), 30000);
    EXPECT_TRUE(program_ending());
    EXPECT_TRUE(unwinding_for_end());
    EXPECT_EQ(order, (std::vector<std::string>{"inner ended", "new wait did not wait"}));
    shutdown_begins();
    EXPECT_FALSE(unwinding_for_end());
    EXPECT_TRUE(program_ending());
    bool closed = false;
    QTimer::singleShot(5, [&] { closed = true; });
    EXPECT_TRUE(wait_until([&] { return closed; }, 5000)) << "the shut-down's own wait";
    program_end_reset();
    EXPECT_FALSE(program_ending());
}

} // namespace
