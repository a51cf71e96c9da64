// A value typed while the poll reads a block of many requests (the meter
// table, the recipes, the event log, the data log, the parameters...) goes
// out before that read's next request, not at the end of the read: a meter
// table read on a line whose replies are sometimes late lasts tens of
// seconds. Every column of the poll, against controllers that answer slowly,
// with id 0, or some replies past their time-out. The write asks its block
// again, and the block is then read whole after the write. The controller's
// log of the requests it received is the judge.

#include "core/wait.h"
#include "link/decoders_arrays.h"
#include "link/decoders_params.h"
#include "link/decoders_runtime.h"
#include "link/eventlog.h"
#include "link/pollcycle.h"
#include "link/richieste.h"
#include "link/tcplink.h"

#include "tests/link/polltick.h"
#include "tests/link/simlinkfixture.h"

#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

namespace {

constexpr int kRow = 0;
constexpr int kWrittenRegister = 7300;
constexpr int kWrittenValue = 4321;
// Ticks the write and a whole read after it may take on the latest line.
constexpr int kTicks = 8;
// Ticks in which the block alone shows its requests and whether it can be
// read whole.
constexpr int kFirstReadTicks = 3;

struct Controller {
    const char* name;
    QStringList options;
    // Every reply comes in time: a block of many requests can be read whole
    // in one tick.
    bool in_time = true;
};

QStringList late_every_fifth(QStringList options)
{
    return options << QStringLiteral("--late-every") << QStringLiteral("5") << QStringLiteral("--late-ms")
                   << QString::number(kLateAnswerMs);
}

const Controller kControllers[] = {
    {"EchoesIdsSlowly", {QStringLiteral("--delay-ms"), QStringLiteral("60")}},
    {"AnswersIdZero", {QStringLiteral("--zero-ids"), QStringLiteral("--delay-ms"), QStringLiteral("10")}},
    {"AnswersIdZeroOneReplyInFivePastItsTimeOut",
     late_every_fifth({QStringLiteral("--zero-ids"), QStringLiteral("--delay-ms"), QStringLiteral("10")}), false},
    {"EchoesIdsOneReplyInFivePastItsTimeOut", late_every_fifth({QStringLiteral("--delay-ms"), QStringLiteral("10")}),
     false},
};

// Every column a poll method serves over TCP.
std::vector<int> served_columns()
{
    std::vector<int> columns;
    for (int column = 1; column < kRichiesteColumns; ++column)
        if (column != 4)
            columns.push_back(column);
    return columns;
}

struct Case {
    Controller controller;
    int column;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.controller.name << ", column " << c.column;
}

std::vector<Case> all_cases()
{
    std::vector<Case> cases;
    for (const Controller& controller : kControllers)
        for (int column : served_columns())
            cases.push_back({controller, column});
    return cases;
}

// A read as the controller logged it: its function, start and count. The
// link's markers (first input registers, odd counts) are not a block's.
bool is_marker(const QString& read)
{
    static const QRegularExpression marker(QStringLiteral("^READ fc=4 addr=0 count=\\d*[13579]$"));
    return marker.match(read).hasMatch();
}

class WritesBetweenReads : public SimulatorPollFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        SimulatorPollFixture::SetUp();
        install_runtime_decoders();
        install_parameter_decoders();
        install_array_decoders();
        install_log_decoders();
        reply_tick_ms = kLateTestReplyTickMs;
        numero_eventi = 100;
    }
    void TearDown() override
    {
        act_timer.stop();
        SimulatorPollFixture::TearDown();
    }

    // The block's own reads logged from line `from` on, in order, each form once.
    QStringList block_reads(const QStringList& lines, qsizetype from, qsizetype to) const
    {
        QStringList forms;
        for (qsizetype i = from; i < std::min(to, lines.size()); ++i) {
            const QString& line = lines.at(i);
            if (line.startsWith(QLatin1String("READ ")) && !is_marker(line) && !forms.contains(line))
                forms << line;
        }
        return forms;
    }

    // Each of the block's requests was logged again after line `from`: the
    // same registers, or more from the same start (as a line without ids
    // reads a block whose answer is like another's).
    bool read_whole(const QStringList& lines, qsizetype from, const QStringList& own) const
    {
        const auto start = [](const QString& form) { return form.left(form.indexOf(QLatin1String(" count="))); };
        QStringList after;
        for (const QString& form : block_reads(lines, from, lines.size()))
            after << start(form);
        return std::all_of(own.begin(), own.end(), [&](const QString& form) { return after.contains(start(form)); });
    }

    QTimer act_timer;
};

TEST_P(WritesBetweenReads, ATypedValueGoesOutBeforeTheReadsNextRequestAndTheBlockIsReadAgainAfterIt)
{
    const Case& c = GetParam();
    log_in(sim.start_file(ControllerSimProcess::seed_path(QStringLiteral("export_pid.txt")),
                          QStringList{QStringLiteral("--log-reads")} << c.controller.options));
    ASSERT_TRUE(connesso_TCP);

    // Everything the log-in asked is in the log once a write queued behind
    // it is.
    accoda_comando(6, kWrittenRegister, kWrittenValue - 1);
    run_tick();
    ASSERT_TRUE(sim.wait_exact_line(
        QStringLiteral("WRITE fc=6 addr=%1 value=%2").arg(kWrittenRegister).arg(kWrittenValue - 1)));
    // The block alone, as it is read without a write: its requests.
    const qsizetype before = sim.lines().size();
    richieste_query[kRow][c.column] = 1;
    for (int tick = 0; tick < kFirstReadTicks && richieste_query[kRow][c.column] != 2; ++tick)
        run_tick();
    // One reply in five late fails most reads of a block of many requests
    // (every one, where the requests of a try come in fives): there the
    // block must be asked again after the write, not read whole.
    const bool whole = c.controller.in_time;
    ASSERT_TRUE(!whole || richieste_query[kRow][c.column] == 2) << "the block was not read";
    const QStringList lines_alone = sim.lines();
    const QStringList own = block_reads(lines_alone, before, lines_alone.size());
    if (own.size() < 2)
        GTEST_SKIP() << "the block is one request: nothing goes between its requests";

    // Read again; the value is typed while the read waits for a reply.
    qsizetype typed_at = -1;
    act_timer.setInterval(2);
    QObject::connect(&act_timer, &QTimer::timeout, [&] {
        if (typed_at >= 0 || !attesa_risposta || !poll_cycle_running())
            return;
        typed_at = sim.lines().size();
        accoda_comando(6, kWrittenRegister, kWrittenValue, {kRow, 1u << c.column});
        act_timer.stop();
    });
    richieste_query[kRow][c.column] = 1;
    act_timer.start();
    const QString write = QStringLiteral("WRITE fc=6 addr=%1 value=%2").arg(kWrittenRegister).arg(kWrittenValue);
    qsizetype written = -1;
    for (int tick = 0; tick < kTicks; ++tick) {
        run_tick();
        const QStringList lines = sim.lines();
        written = lines.indexOf(write);
        if (written >= 0 && (whole ? read_whole(lines, written, own) && richieste_query[kRow][c.column] == 2
                                      : !block_reads(lines, written, lines.size()).isEmpty()))
            break;
    }
    ASSERT_GE(typed_at, 0) << "no reply wait to type in";
    const QStringList lines = sim.lines();
    ASSERT_GE(written, 0) << "the typed value never went out";
    // Besides the request under way when the value was typed, none of the
    // block's requests went before the write.
    const QStringList ahead = block_reads(lines, typed_at, written);
    EXPECT_LE(ahead.size(), 1) << "the write waited behind " << ahead.size() << " of the block's "
                               << own.size() << " requests: " << ahead.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(sim.writes().count(write), 1) << "the value was written more than once";
    // Whatever the read had taken before the write, the block is read again
    // after it: the window shows what the controller holds.
    const QStringList after = block_reads(lines, written, lines.size());
    if (!whole) {
        EXPECT_FALSE(after.isEmpty()) << "the block was not asked again after the write";
        return;
    }
    EXPECT_TRUE(read_whole(lines, written, own))
        << "the block was not read whole after the write: its requests " << own.join(QStringLiteral("; ")).toStdString()
        << "; after the write " << after.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(richieste_query[kRow][c.column], 2);
}

INSTANTIATE_TEST_SUITE_P(Columns, WritesBetweenReads, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<Case>& p) {
                             return std::string(p.param.controller.name) + "_Column" +
                                    std::to_string(p.param.column);
                         });

} // namespace
