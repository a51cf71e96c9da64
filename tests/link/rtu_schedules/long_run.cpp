// The long run of random RS485 schedules, not part of the suite:
//   RTU_SCHEDULES=100000 [RTU_SCHEDULE_FIRST=n] link_rtu_schedules_long
// (the target rtu_schedules_run plays 100,000). It stops at the first
// schedule with a finding and prints it; otherwise it says how many it
// played and how long that took.

#include "tests/link/rtu_schedules/rtuschedule.h"
#include "tests/support/testsupport.h"

#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr int kDefaultSchedules = 100000;
constexpr quint64 kDefaultFirstSeed = 1000000;

quint64 env_number(const char* name, quint64 fallback)
{
    bool ok = false;
    const quint64 n = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? n : fallback;
}

using RtuSchedulesLong = ServicesFixture;

TEST_F(RtuSchedulesLong, PlaysEverySchedule)
{
    const int count = static_cast<int>(env_number("RTU_SCHEDULES", kDefaultSchedules));
    const quint64 first = env_number("RTU_SCHEDULE_FIRST", kDefaultFirstSeed);
    constexpr int kBatch = 1000;
    QElapsedTimer clock;
    clock.start();
    int done = 0;
    while (done < count) {
        int played = 0;
        const int batch = std::min(kBatch, count - done);
        const QString failure = play_seeds(first + static_cast<quint64>(done), batch, &played);
        ASSERT_TRUE(failure.isEmpty()) << "seed " << first + static_cast<quint64>(done + played - 1) << ":\n"
                                       << failure.toStdString();
        done += batch;
        std::printf("%d schedules, %.1f s\n", done, static_cast<double>(clock.elapsed()) / 1000.0);
        std::fflush(stdout);
    }
    std::printf("seeds %llu to %llu: %d schedules without a finding in %.1f s\n",
                static_cast<unsigned long long>(first), static_cast<unsigned long long>(first + count - 1),
                count, static_cast<double>(clock.elapsed()) / 1000.0);
}

} // namespace
