// Late answers on the RS485 line, against the RTU device simulator over a
// pty pair with the line's own time-out: a slave whose answers come late
// (always, in bursts, or only its identification) is read one register at a
// time, every register holding its own value, so an answer filed for
// another request shows. The same register is asked twice in a row now and
// then.

#include "tests/link/rtu_pty/rtuptyfixture.h"

#include <map>
#include <set>

namespace {

constexpr int kSlave = 6;
// Registers 0 to 9 of the slave hold 100 to 109.
constexpr const char* kRegisters = "hr 6 0 100 101 102 103 104 105 106 107 108 109\n";
// The registers read, in turn: some twice in a row.
constexpr std::array<int, 10> kReadOrder{6, 6, 7, 2, 2, 9, 0, 0, 5, 3};
// A generous bound on a busy machine; the loops end on their goal.
constexpr int kGoalWaitMs = 60000;
// The client's tick: it takes the answers and asks again.
constexpr int kClientTickMs = 20;
// A module back in step is read within this on a busy machine.
constexpr int kBackWaitMs = 30000;

class RtuLatePty : public RtuPty {
protected:
    void SetUp() override
    {
        RtuPty::SetUp();
        timer3_.setInterval(kTimer3IntervalMs); // the line's own time-out
    }

    void open_line(const QByteArray& seed)
    {
        start_simulator(seed);
        ASSERT_TRUE(serial_.open(QStringLiteral("1"), kSettings).ok());
        log_enable_RS485 = 1;
    }

    // One step of a client reading single registers: takes the slave's
    // answers and checks each against the register its request read, then
    // asks the next two registers once nothing of the slave waits.
    void read_step()
    {
        while (RS485_get_queue_response(kSlave, answer) > 0) {
            const quint64 request = RS485_taken_answer_request(kSlave);
            const auto it = asked_.find(request);
            ++filed_;
            if (it == asked_.end() || answer[1] != 3 || answer[2] != 2) {
                misfiled_.push_back(QStringLiteral("an answer of function %1 filed for request %2")
                                        .arg(answer[1])
                                        .arg(request));
                continue;
            }
            if (!answered_.insert(request).second)
                misfiled_.push_back(QStringLiteral("a second answer filed for request %1").arg(request));
            const int value = reg(0);
            if (value != 100 + it->second)
                misfiled_.push_back(QStringLiteral("value %1 (register %2) filed for a read of register %3")
                                        .arg(value)
                                        .arg(value - 100)
                                        .arg(it->second));
            else
                ++right_;
        }
        if (RS485_waiting_requests(kSlave) > 0 || !RS485_port_open())
            return;
        // Two reads at a time, as a module window queues its blocks.
        for (int k = 0; k < 2; ++k) {
            const int reg_asked = kReadOrder[next_ % kReadOrder.size()];
            ++next_;
            // Requests are numbered from 1 in the order queued.
            asked_[RS485_queries_taken + static_cast<quint64>(RS485_query_pendenti) + 1] = reg_asked;
            RS485_put_queue_query(kSlave, 3, static_cast<qint16>(reg_asked), 1);
        }
    }

    // Reads on the client's own tick until done() holds; false when the
    // bound passes first.
    bool read_until(const std::function<bool()>& done, int bound_ms = kGoalWaitMs)
    {
        QTimer tick;
        tick.setInterval(kClientTickMs);
        QObject::connect(&tick, &QTimer::timeout, &tick, [this] { read_step(); });
        tick.start();
        read_step();
        return wait_until(
            [&] {
                count_requests();
                return done();
            },
            bound_ms);
    }

    // The simulator's log: the requests that reached it.
    void count_requests()
    {
        for (const QByteArray& l : peer_.read_lines()) {
            if (l.startsWith("REQ id=6 fc=3 "))
                ++reads_taken_;
            else if (l.startsWith("REQ id=6 fc=17"))
                ++markers_taken_;
            else if (l.startsWith("SET "))
                ++set_;
        }
    }

    void tell_simulator(const QByteArray& statement)
    {
        const int before = set_;
        peer_.process.write(statement + "\n");
        ASSERT_TRUE(wait_until(
            [&] {
                count_requests();
                return set_ > before;
            },
            kAnswerWaitMs))
            << statement.toStdString();
    }

    std::string misfiled_text() const
    {
        QString text;
        for (const QString& m : misfiled_)
            text += m + QLatin1Char('\n');
        return text.toStdString() + window.trace.right(3000).toStdString();
    }

    std::map<quint64, int> asked_; // request number -> register read
    std::set<quint64> answered_;
    std::vector<QString> misfiled_;
    int filed_ = 0;
    int right_ = 0;
    size_t next_ = 0;
    int reads_taken_ = 0;
    int markers_taken_ = 0;
    int set_ = 0;
};

// A slave that answers every request late, by a fixed delay or by one that
// changes from answer to answer: none of its answers is filed for another
// request, and each time its marker's answer has come it is read again.
struct EveryLate {
    const char* late;
    int reads; // reads that reach the slave before the case ends
};

class EveryAnswerLate : public RtuLatePty, public ::testing::WithParamInterface<EveryLate> {};

TEST_P(EveryAnswerLate, IsNeverFiledForAnotherRequest)
{
    open_line(QByteArray("device 6 type=10 late=") + GetParam().late + "\n" + kRegisters);
    const bool done = read_until([&] { return reads_taken_ >= GetParam().reads || !misfiled_.empty(); });
    EXPECT_TRUE(misfiled_.empty()) << misfiled_text();
    EXPECT_TRUE(done) << "reads taken by the slave: " << reads_taken_ << ", markers: " << markers_taken_;
    EXPECT_EQ(filed_, right_) << misfiled_text();
}

INSTANTIATE_TEST_SUITE_P(RtuLatePty, EveryAnswerLate,
                         ::testing::Values(EveryLate{"700", 6}, EveryLate{"3500", 3},
                                           EveryLate{"700-3500", 4}));

// Bursts of late answers from a slave that otherwise answers at once: no
// late answer is filed, and after each burst its answers are filed again.
TEST_F(RtuLatePty, AfterEachBurstOfLateAnswersTheSlaveIsReadAgain)
{
    open_line(QByteArray("device 6 type=10\n") + kRegisters);
    ASSERT_TRUE(read_until([&] { return right_ >= 3 || !misfiled_.empty(); })) << misfiled_text();
    struct Burst {
        const char* late;
        int answers;
    };
    for (const Burst b : {Burst{"700", 1}, Burst{"900", 2}, Burst{"1500", 3}, Burst{"3500", 2}, Burst{"800", 5},
                          Burst{"2000", 4}}) {
        SCOPED_TRACE(b.late);
        tell_simulator(QByteArray("late 6 ") + b.late + " " + QByteArray::number(b.answers));
        const int taken_before = reads_taken_ + markers_taken_;
        // The burst's answers are made once that many requests reached the
        // slave; the answers filed after that are in time again.
        ASSERT_TRUE(read_until([&] {
            return reads_taken_ + markers_taken_ >= taken_before + b.answers || !misfiled_.empty();
        })) << misfiled_text();
        const int right_before = right_;
        EXPECT_TRUE(read_until([&] { return right_ >= right_before + 3 || !misfiled_.empty(); }))
            << "the slave is not read again";
        ASSERT_TRUE(misfiled_.empty()) << misfiled_text();
    }
    EXPECT_EQ(filed_, right_) << misfiled_text();
}

// A module whose identification answer comes later than the time-out while
// its reads are quick: once a late read has put it out of step, its
// marker's late answer brings it back, and its reads resume.
TEST_F(RtuLatePty, AModuleWhoseIdentificationIsLateIsReadAgain)
{
    open_line(QByteArray("device 6 type=10 idlate=700\n") + kRegisters + "late 6 900 1\n");
    // The module is read at once once back: the bound only ends the case
    // that never comes back.
    EXPECT_TRUE(read_until([&] { return right_ >= 6 || !misfiled_.empty(); }, kBackWaitMs) && right_ >= 6)
        << "answers filed: " << right_ << ", markers: " << markers_taken_ << ", reads: " << reads_taken_;
    EXPECT_TRUE(misfiled_.empty()) << misfiled_text();
}

} // namespace
