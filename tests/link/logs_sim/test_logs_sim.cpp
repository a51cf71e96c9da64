// The event log and the data log read from the controller simulator through
// the installed log-in and block readers, stored in a temporary database.

#include "core/eventdata.h"
#include "core/localdb.h"
#include "core/texttable.h"
#include "core/vocabulary.h"
#include "link/blockreaders.h"
#include "link/datalog.h"
#include "link/eventlog.h"
#include "link/identity.h"
#include "link/login.h"
#include "link/presets.h"
#include "link/tcplink.h"
#include "tests/support/pinnedzone.h"
#include "tests/link/simlinkfixture.h"
#include "tests/support/tasks.h"
#include "core/wait.h"

#include <QElapsedTimer>
#include <QMap>
#include <QRegularExpression>
#include <QSqlRecord>

#include <map>
#include <set>

namespace {

const QString kSerial = QStringLiteral("#0011223344AA");

QString login_line(const QString& protocol, int datalog, int features)
{
    return QStringLiteral("login firmware=2.74 protocol=%1 serial=0011223344AA type=15 events=500 datalog=%2 "
                          "features=0x%3\n")
        .arg(protocol)
        .arg(datalog)
        .arg(features, 2, 16, QLatin1Char('0'));
}

// What the chart window's check boxes went through.
class RecordingChecks final : public GraphCheckBoxes {
public:
    int Count() const override { return 10; }
    void set_visible(int index, bool on) override { visible[static_cast<size_t>(index)] = on; }
    void uncheck(int index) override { ticked[static_cast<size_t>(index)] = false; }
    std::array<bool, 10> visible{true, true, true, true, true, true, true, true, true, true};
    std::array<bool, 10> ticked{true, true, true, true, true, true, true, true, true, true};
};

class LogsAgainstSimulator : public SimulatorLinkFixture {
protected:
    void SetUp() override
    {
        SimulatorLinkFixture::SetUp();
        reset_log_data();
        install_log_decoders();
        STR_LOG_errori = builtin_rows(QStringLiteral("STR_LOG_errori"));
        STR_input_conversion = builtin_rows(QStringLiteral("STR_input_conversion"));
        init_localdb();
        ASSERT_TRUE(localdb_available());
        ASSERT_TRUE(localdb_path().startsWith(dir.path())) << "never the user's database";
        reply_tick_ms = 20;
        log_enable = 1;
    }
    void TearDown() override
    {
        Graph_check = nullptr;
        STR_LOG_errori.clear();
        STR_input_conversion.clear();
        chiudi_db();
        SimulatorLinkFixture::TearDown();
        reset_log_data();
    }

    void connect_to_simulator(const QString& seed)
    {
        log_in(sim.start(seed));
        window.trace.clear();
    }

    // The start registers of the requests with this function code in the
    // trace, in order; every one asks for count registers.
    QList<int> starts_asked(int fc, int count)
    {
        static const QRegularExpression tx(
            QStringLiteral("TX> 0x[0-9A-F]{2} 0x[0-9A-F]{2} 0x00 0x00 0x00 0x06 0x01 0x([0-9A-F]{2}) 0x([0-9A-F]{2}) "
                           "0x([0-9A-F]{2}) 0x([0-9A-F]{2}) "
                           "0x([0-9A-F]{2})"));
        QList<int> starts;
        for (auto m = tx.globalMatch(window.trace); m.hasNext();) {
            const auto hit = m.next();
            if (hit.captured(1).toInt(nullptr, 16) != fc)
                continue;
            EXPECT_EQ(hit.captured(4).toInt(nullptr, 16) * 256 + hit.captured(5).toInt(nullptr, 16), count);
            starts.append(hit.captured(2).toInt(nullptr, 16) * 256 + hit.captured(3).toInt(nullptr, 16));
        }
        window.trace.clear();
        return starts;
    }

    static QList<QSqlRecord> rows(const QString& sql, const QVariantList& values = {})
    {
        const LocalDb::Result r = LocalDb::query(sql, values);
        EXPECT_TRUE(r.ok) << r.error_text.toStdString();
        return r.rows;
    }
};

// --- event log ---------------------------------------------------------------

TEST_F(LogsAgainstSimulator, EventLogAsksOneBlockPerTenEventsBelowTheCount)
{
    connect_to_simulator(login_line(QStringLiteral("1.5.3"), 48, 0));
    const struct {
        qint32 count;
        QList<int> starts;
    } cases[] = {{0, {}}, {1, {0}}, {10, {0}}, {20, {0, 90}}, {25, {0, 90, 180}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        numero_eventi = c.count;
        EXPECT_TRUE(finish(GET_Log_file()));
        EXPECT_EQ(starts_asked(9, 90), c.starts);
    }
}

TEST_F(LogsAgainstSimulator, EventLogStoresEachEventOnceWithItsTexts)
{
    STR_LOG_errori[5] = QStringLiteral("Errore dell'accensione");
    connect_to_simulator(login_line(QStringLiteral("1.5.3"), 48, 0) +
                         QStringLiteral("event 0 = 2024 3 5 8 4 9 5 -1 10\n"
                                        "event 1 = 2024 3 5 8 4 9 1 0 0\n"   // same time, other code
                                        "event 9 = 2024 3 6 0 0 0 999 -32001 0\n"
                                        "event 10 = 2024 3 7 12 0 0 2 0 0\n"));
    numero_eventi = 20;
    ASSERT_TRUE(finish(GET_Log_file()));
    const QString all = QStringLiteral("SELECT Qvserial,data,IDevento,Evento,dato1,dato2,descr FROM logeventi "
                                       "ORDER BY data,IDevento");
    const QList<QSqlRecord> first = rows(all);
    ASSERT_EQ(first.size(), 4) << "the empty records of the log are no events";

    const QSqlRecord& e = first[1];
    EXPECT_EQ(e.value("Qvserial").toString(), kSerial);
    EXPECT_EQ(e.value("data").toString(), "2024-03-05 08:04:09");
    EXPECT_EQ(e.value("IDevento").toInt(), 5);
    EXPECT_EQ(e.value("Evento").toString(), "Errore dell'accensione");
    EXPECT_EQ(e.value("dato1").toString(), "-1  65535 (0xFFFF)");
    EXPECT_EQ(e.value("dato2").toString(), "10  10 (0xA)");
    EXPECT_EQ(e.value("descr").toString(), formatta_dato_evento(5, -1, 10, 0));
    EXPECT_EQ(first[0].value("Evento").toString(), STR_LOG_errori[1]);
    EXPECT_EQ(first[2].value("Evento").toString(), kStringNotFound);
    EXPECT_EQ(first[2].value("dato1").toString(), event_word_text(-32001, true));

    ASSERT_TRUE(finish(GET_Log_file()));
    EXPECT_EQ(rows(all), first) << "a second read adds nothing";
}

TEST_F(LogsAgainstSimulator, EventLogOf152LeavesOutOnlyEventsAfterToday)
{
    // The clock reads 2025-03-07 09:05:00; the controller's clock runs a minute ahead.
    connect_to_simulator(login_line(QStringLiteral("1.5.2"), 48, 0) +
                         QStringLiteral("event 0 = 2025 3 7 9 5 0 1 -1 0\n"
                                        "event 1 = 2025 3 7 9 6 0 2 0 0\n" // a minute after the PC's now
                                        "event 2 = 2025 2 28 23 0 0 3 0 0\n"
                                        "event 3 = 2024 12 31 10 0 0 4 0 0\n"
                                        "event 4 = 2026 1 1 0 0 0 5 0 0\n"
                                        "event 5 = 2025 3 8 0 0 0 6 0 0\n")); // tomorrow
    numero_eventi = 10;
    ASSERT_TRUE(finish(GET_Log_file()));
    const QList<QSqlRecord> stored = rows(QStringLiteral("SELECT IDevento,dato1,descr FROM logeventi ORDER BY data"));
    QList<int> ids;
    for (const QSqlRecord& r : stored)
        ids.append(r.value("IDevento").toInt());
    EXPECT_EQ(ids, (QList<int>{4, 3, 1, 2}));
    ASSERT_EQ(stored.size(), 4);
    EXPECT_EQ(stored[2].value("dato1").toString(), "-1  (0xFFFF)");
    EXPECT_TRUE(stored[2].value("descr").isNull());
}

// --- data log ----------------------------------------------------------------

TEST_F(LogsAgainstSimulator, DataLogAsksTenBlocksForFortyEightSamples)
{
    const struct {
        int features;
        int record;
    } cases[] = {{0x00, 10}, {0x02, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        ControllerSimProcess other;
        log_in(other.start(login_line(QStringLiteral("1.5.3"), 48, c.features)));
        window.trace.clear();
        EXPECT_TRUE(finish(GET_Log_dati()));
        QList<int> expected;
        for (int s = 0; s < 48; s += 5)
            expected.append(s * c.record);
        EXPECT_EQ(starts_asked(10, 5 * c.record), expected);
        connetti_TCP(sim_port, QStringLiteral("127.0.0.1")); // closes
    }
}

TEST_F(LogsAgainstSimulator, DataLogStoresTheSamplesPresentWithTheirValues)
{
    connect_to_simulator(login_line(QStringLiteral("1.5.3"), 48, 0x02) +
                         QStringLiteral("datalog 0 = 6 3 8 30 140 620 72 60 -5 35 650 2 40 55\n"
                                        "datalog 1 = 6 3 8 45 0 0 0 0 0 0 750 0 0 0\n"
                                        "datalog 2 = 0 0 0 0\n"               // an empty slot
                                        "datalog 47 = 7 3 9 0 1 2 3 4 5 6 649 8 9 10\n"
                                        "datalog 48 = 7 3 9 1 1 1 1 1 1 1 1 1 1 1\n"   // past the log
                                        "datalog 49 = 7 3 9 2 1 1 1 1 1 1 1 1 1 1\n"));
    ASSERT_TRUE(finish(GET_Log_dati()));
    const QList<QSqlRecord> stored = rows(QStringLiteral("SELECT * FROM logdati ORDER BY idx DESC"));
    ASSERT_EQ(stored.size(), 3);
    const auto values = [](const QSqlRecord& r) {
        QStringList out;
        for (int i = 0; i < r.count(); ++i)
            out.append(r.value(i).toString());
        return out.join(' ');
    };
    EXPECT_EQ(values(stored[0]), "#0011223344AA 48 2025-03-06 08:30:00 140 620 72 60 -5 35 6 2 40 55");
    EXPECT_EQ(values(stored[1]), "#0011223344AA 47 2025-03-06 08:45:00 0 0 0 0 0 0 8 0 0 0");
    EXPECT_EQ(values(stored[2]), "#0011223344AA 1 2025-03-07 09:00:00 1 2 3 4 5 6 6 8 9 10");
}

TEST_F(LogsAgainstSimulator, DataLogTakesLastYearForDaysAfterToday)
{
    clock.set(QDateTime(QDate(2025, 1, 2), QTime(10, 0)));
    connect_to_simulator(login_line(QStringLiteral("1.5.3"), 5, 0) +
                         QStringLiteral("datalog 0 = 31 12 23 50 1\n"
                                        "datalog 1 = 2 1 9 0 1\n"
                                        "datalog 2 = 2 1 10 30 1\n"   // today, minutes ahead of the clock
                                        "datalog 3 = 29 2 12 0 1\n")); // no 29 February in 2025
    ASSERT_TRUE(finish(GET_Log_dati()));
    QStringList dates;
    for (const QSqlRecord& r : rows(QStringLiteral("SELECT data FROM logdati ORDER BY idx DESC")))
        dates.append(r.value(0).toString());
    EXPECT_EQ(dates, (QStringList{"2024-12-31 23:50:00", "2025-01-02 09:00:00", "2025-01-02 10:30:00",
                                  "2024-02-29 12:00:00"}));
}

TEST_F(LogsAgainstSimulator, DataLogReplacesOnlyThisControllersRows)
{
    for (const QString& serial : {kSerial, QStringLiteral("#FFFFFFFFFFFF")})
        ASSERT_TRUE(LocalDb::exec(QStringLiteral("INSERT INTO logdati (Qvserial,idx,data) VALUES (?,?,?)"),
                                  {serial, 99, QStringLiteral("2020-01-01 00:00:00")}));
    connect_to_simulator(login_line(QStringLiteral("1.5.3"), 5, 0) + QStringLiteral("datalog 0 = 6 3 8 30 1\n"));
    ASSERT_TRUE(finish(GET_Log_dati()));
    QStringList kept;
    for (const QSqlRecord& r : rows(QStringLiteral("SELECT Qvserial,idx FROM logdati ORDER BY Qvserial")))
        kept.append(r.value(0).toString() + ' ' + r.value(1).toString());
    EXPECT_EQ(kept, (QStringList{"#0011223344AA 5", "#FFFFFFFFFFFF 99"}));
}

TEST_F(LogsAgainstSimulator, DataLogChecksFollowTheFirstSample)
{
    RecordingChecks checks;
    Graph_check = &checks;
    connect_to_simulator(login_line(QStringLiteral("1.5.3"), 5, 0) +
                         QStringLiteral("datalog 0 = 6 3 8 30 1 -32002 3 4 5 -32001 7 8\n"
                                        "datalog 1 = 6 3 8 31 1 -32002 3 4 5 6 7 8\n"
                                        "datalog 2 = 0 3 8 32 1\n"));   // no day: logged, not stored
    ASSERT_TRUE(finish(GET_Log_dati()));
    EXPECT_EQ(checks.visible, (std::array<bool, 10>{true, false, true, true, true, true, true, true, false, true}));
    EXPECT_EQ(checks.ticked, (std::array<bool, 10>{true, false, true, true, true, true, false, false, false, true}));
    QStringList flame;
    for (const QSqlRecord& r : rows(QStringLiteral("SELECT TempFiamma,Camera_Pa FROM logdati ORDER BY idx DESC")))
        flame.append(r.value(0).toString() + ' ' + r.value(1).toString());
    // A sensor error is stored as reported, the first sample's too.
    EXPECT_EQ(flame, (QStringList{"-32002 -32001", "-32002 6"}));
    EXPECT_TRUE(log_texts().contains("GET_Log_dati_1_5_3():invalid date 0/3/2025 8:32:00"));
}

// --- the spring change -------------------------------------------------------

// The night the computer's zone (Europe/Rome) moves its clocks forward, a
// controller whose clock does not change logs the skipped hour 02:00 to 02:59
// and then 03:00 to 03:59. Every record and every event is stored at the time
// the controller reports, none moved to another hour, none folded into
// another: its 02:30 event and its 03:30 event of the same code both stay.
TEST_F(LogsAgainstSimulator, SpringNightStoresEveryRecordAndEventAsTheControllerReportsIt)
{
    const PinnedZone rome("Europe/Rome");
    clock.set(QDateTime(QDate(2026, 3, 29), QTime(12, 0)));
    // Sixty samples every five minutes from 00:00 to 04:55, sample n with
    // flue gas 100 + n.
    constexpr int kSamples = 60;
    QString seed = login_line(QStringLiteral("1.5.3"), kSamples, 0);
    QMap<int, QString> reported; // by flue gas
    for (int n = 0; n < kSamples; ++n) {
        const QTime at = QTime(0, 0).addSecs(300 * n);
        reported.insert(100 + n, QStringLiteral("2026-03-29 ") + at.toString(QStringLiteral("HH:mm:00")));
        seed += QStringLiteral("datalog %1 = 29 3 %2 %3 %4\n").arg(n).arg(at.hour()).arg(at.minute()).arg(100 + n);
    }
    const struct {
        const char* time;
        int code;
        int word;
    } events[] = {{"01:30:00", 1, 1}, {"02:00:00", 2, 2}, {"02:30:15", 7, 3},
                  {"03:00:00", 3, 4}, {"03:30:15", 7, 5}, {"04:00:00", 4, 6}};
    for (int n = 0; n < 6; ++n) {
        const QTime at = QTime::fromString(QLatin1String(events[n].time), QStringLiteral("HH:mm:ss"));
        seed += QStringLiteral("event %1 = 2026 3 29 %2 %3 %4 %5 %6 0\n")
                    .arg(n)
                    .arg(at.hour())
                    .arg(at.minute())
                    .arg(at.second())
                    .arg(events[n].code)
                    .arg(events[n].word);
    }
    connect_to_simulator(seed);
    numero_eventi = 6;
    ASSERT_TRUE(finish(GET_Log_dati()));
    ASSERT_TRUE(finish(GET_Log_file()));

    QMap<int, QString> stored_samples;
    QStringList in_idx_order;
    for (const QSqlRecord& r : rows(QStringLiteral("SELECT TempFumi,data FROM logdati ORDER BY idx DESC"))) {
        stored_samples.insert(r.value(0).toInt(), r.value(1).toString());
        in_idx_order.append(r.value(1).toString());
    }
    EXPECT_EQ(stored_samples, reported) << "60 of 60, each at the controller's time";
    QStringList sorted = in_idx_order;
    sorted.sort();
    EXPECT_EQ(in_idx_order, sorted) << "the log's order is the order of its times";

    QStringList stored_events;
    for (const QSqlRecord& r : rows(QStringLiteral("SELECT data,IDevento,dato1 FROM logeventi ORDER BY data")))
        stored_events.append(r.value(0).toString() + ' ' + r.value(1).toString() + ' ' +
                             r.value(2).toString().section(' ', 0, 0));
    QStringList expected_events;
    for (const auto& e : events)
        expected_events.append(QStringLiteral("2026-03-29 %1 %2 %3").arg(QLatin1String(e.time)).arg(e.code).arg(e.word));
    EXPECT_EQ(stored_events, expected_events) << "6 of 6";
    EXPECT_TRUE(log_texts().filter(QStringLiteral("invalid date")).isEmpty()) << log_texts().join('\n').toStdString();
    EXPECT_TRUE(log_texts().filter(QStringLiteral("not stored")).isEmpty()) << log_texts().join('\n').toStdString();
}

// The controller reports two events of one code in the same second with
// other data: the local table keeps one event per time and code, and the
// other is said in the program log with its number and time. Reading the
// same events again says nothing: they are stored already.
TEST_F(LogsAgainstSimulator, AnEventTheTableRefusesIsSaidWithItsNumberAndTime)
{
    connect_to_simulator(login_line(QStringLiteral("1.5.3"), 5, 0) +
                         QStringLiteral("event 0 = 2026 3 29 2 30 15 7 1 0\n"
                                        "event 1 = 2026 3 29 2 30 15 7 2 0\n"
                                        "event 2 = 2026 3 29 4 0 0 4 3 0\n"));
    numero_eventi = 3;
    ASSERT_TRUE(finish(GET_Log_file()));
    EXPECT_EQ(rows(QStringLiteral("SELECT data FROM logeventi")).size(), 2);
    const QStringList said = log_texts().filter(QStringLiteral("not stored"));
    ASSERT_EQ(said.size(), 1) << log_texts().join('\n').toStdString();
    EXPECT_TRUE(said.first().contains(QStringLiteral("event 1 (code 7) at 2026-03-29 02:30:15"))) << said.first().toStdString();

    ASSERT_TRUE(finish(GET_Log_file()));
    EXPECT_EQ(log_texts().filter(QStringLiteral("not stored")).size(), 1) << "a re-read is said once";
}

TEST(LogSeedLines, BadLinesStopTheSimulator)
{
    for (const QString line : {"event 0 = 2024 3 5", "event x = 1 2 3 4 5 6 7 8 9", "datalog 0 = 1 2 3",
                               "datalog 0 = 300 1 1 1", "datalog 0 = 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1"}) {
        ControllerSimProcess sim;
        EXPECT_EQ(sim.start(line), 0) << line.toStdString();
    }
}

// --- late answers ------------------------------------------------------------

// One block of each log answered past the time-out, with either habit of the
// controller's ids: that block stores nothing and the read is not done; every
// other block stores its own records, never the late block's; the next read
// stores the rest.
class LogsWithALateBlock : public LogsAgainstSimulator, public ::testing::WithParamInterface<IdHabit> {
protected:
    void connect_late(const QString& seed, int late_address)
    {
        reply_tick_ms = kLateTestReplyTickMs;
        log_in(sim.start(seed, late_answer_options({late_address}, GetParam())));
        window.trace.clear();
    }
    std::set<int> stored_ids(const QString& sql)
    {
        std::set<int> ids;
        for (const QSqlRecord& r : rows(sql))
            ids.insert(r.value(0).toInt());
        return ids;
    }
};

TEST_P(LogsWithALateBlock, EventLogStoresEachBlockFromItsOwnAnswer)
{
    // Sixty events in six blocks of ten, event n with code n + 1 and its own time.
    QString seed = login_line(QStringLiteral("1.5.3"), 48, 0);
    for (int n = 0; n < 60; ++n)
        seed += QStringLiteral("event %1 = 2024 3 5 8 %2 %3 %4 0 0\n").arg(n).arg(n / 30).arg(n % 30).arg(n + 1);
    connect_late(seed, 90); // the block of events 10 to 19
    numero_eventi = 60;
    const QString codes = QStringLiteral("SELECT IDevento FROM logeventi");
    std::set<int> expected;
    for (int n = 0; n < 60; ++n)
        if (n < 10 || n >= 20)
            expected.insert(n + 1);
    EXPECT_FALSE(finish(GET_Log_file())) << "a read with a block missing is not done";
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("LATE fc=9 addr=90")));
    EXPECT_EQ(stored_ids(codes), expected);
    EXPECT_TRUE(finish(GET_Log_file()));
    for (int n = 10; n < 20; ++n)
        expected.insert(n + 1);
    EXPECT_EQ(stored_ids(codes), expected);
}

TEST_P(LogsWithALateBlock, DataLogStoresEachBlockFromItsOwnAnswer)
{
    // Fifteen samples in three blocks of five, sample n on day n + 1 with
    // flue gas 100 + n.
    QString seed = login_line(QStringLiteral("1.5.3"), 15, 0);
    for (int n = 0; n < 15; ++n)
        seed += QStringLiteral("datalog %1 = %2 1 8 0 %3\n").arg(n).arg(n + 1).arg(100 + n);
    connect_late(seed, 50); // the block of samples 5 to 9 (ten registers each)
    const QString flue = QStringLiteral("SELECT TempFumi FROM logdati");
    EXPECT_FALSE(finish(GET_Log_dati())) << "a read with a block missing is not done";
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("LATE fc=10 addr=50")));
    EXPECT_EQ(stored_ids(flue), std::set<int>{}) << "a read with a block missing stores nothing";
    EXPECT_TRUE(finish(GET_Log_dati()));
    std::set<int> all;
    for (int n = 0; n < 15; ++n)
        all.insert(100 + n);
    EXPECT_EQ(stored_ids(flue), all);
}

// A whole read, then a read whose answer for one block comes too late to be
// taken, from a controller whose samples have changed meanwhile: the rows
// of the whole read stay, every sample of them, until a read is whole again.
TEST_P(LogsWithALateBlock, DataLogKeepsTheRowsOfTheLastWholeReadWhenABlockIsLost)
{
    const auto seed = [](int flue_base) {
        QString text = login_line(QStringLiteral("1.5.3"), 15, 0);
        for (int n = 0; n < 15; ++n)
            text += QStringLiteral("datalog %1 = %2 1 8 0 %3\n").arg(n).arg(n + 1).arg(flue_base + n);
        return text;
    };
    const auto samples = [](int flue_base) {
        std::set<int> flue;
        for (int n = 0; n < 15; ++n)
            flue.insert(flue_base + n);
        return flue;
    };
    const QString flue = QStringLiteral("SELECT TempFumi FROM logdati");
    ControllerSimProcess whole;
    log_in(whole.start(seed(100)));
    ASSERT_TRUE(finish(GET_Log_dati()));
    ASSERT_EQ(stored_ids(flue), samples(100));
    connetti_TCP(sim_port, QStringLiteral("127.0.0.1")); // closes

    connect_late(seed(200), 50); // the block of samples 5 to 9
    EXPECT_FALSE(finish(GET_Log_dati())) << "a read with a block missing is not done";
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("LATE fc=10 addr=50")));
    EXPECT_EQ(stored_ids(flue), samples(100)) << "the rows of the last whole read stay";
    EXPECT_EQ(rows(QStringLiteral("SELECT idx FROM logdati")).size(), 15);

    EXPECT_TRUE(finish(GET_Log_dati()));
    EXPECT_EQ(stored_ids(flue), samples(200));
}

// The same with a controller that answers id 0, the late block's answer
// coming later than the time-out and the wait after it put together (about
// 2.4 time-outs, as 3.5 s after a time-out of 1.6 s): every stored row is the
// controller's own for its index, whichever read stores it.
class LogsWithAVeryLateBlock : public LogsAgainstSimulator {
protected:
    void connect_very_late(const QString& seed, int late_address)
    {
        reply_tick_ms = kLateTestReplyTickMs;
        QStringList options = late_answer_options({late_address}, {"AnswersIdZero", true});
        options[options.indexOf(QStringLiteral("--late-ms")) + 1] = QStringLiteral("1000");
        log_in(sim.start(seed, options));
        window.trace.clear();
    }
};

TEST_F(LogsWithAVeryLateBlock, DataLogRowsAreEachSamplesOwn)
{
    QString seed = login_line(QStringLiteral("1.5.3"), 15, 0);
    for (int n = 0; n < 15; ++n)
        seed += QStringLiteral("datalog %1 = %2 1 8 0 %3\n").arg(n).arg(n + 1).arg(100 + n);
    connect_very_late(seed, 50);
    const auto rows_are_own = [this] {
        for (const QSqlRecord& r : rows(QStringLiteral("SELECT idx,TempFumi FROM logdati"))) {
            const int n = 15 - r.value(0).toInt();
            if (r.value(1).toInt() != 100 + n)
                return ::testing::AssertionFailure() << "index " << r.value(0).toInt() << " holds flue gas "
                                                     << r.value(1).toInt();
        }
        return ::testing::AssertionSuccess();
    };
    bool done = finish(GET_Log_dati());
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("LATE fc=10 addr=50")));
    EXPECT_TRUE(rows_are_own());
    for (int read = 0; read < 4 && !done; ++read) {
        done = finish(GET_Log_dati());
        EXPECT_TRUE(rows_are_own());
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(rows(QStringLiteral("SELECT idx FROM logdati")).size(), 15);
}

TEST_F(LogsWithAVeryLateBlock, EventLogRowsAreEachEventsOwn)
{
    QString seed = login_line(QStringLiteral("1.5.3"), 48, 0);
    for (int n = 0; n < 60; ++n)
        seed += QStringLiteral("event %1 = 2024 3 5 8 %2 %3 %4 0 0\n").arg(n).arg(n / 30).arg(n % 30).arg(n + 1);
    connect_very_late(seed, 90);
    numero_eventi = 60;
    const auto codes = [this] {
        std::multiset<int> ids;
        for (const QSqlRecord& r : rows(QStringLiteral("SELECT IDevento FROM logeventi")))
            ids.insert(r.value(0).toInt());
        return ids;
    };
    const auto no_stranger = [&codes] {
        const std::multiset<int> ids = codes();
        for (const int id : ids)
            if (ids.count(id) > 1)
                return ::testing::AssertionFailure() << "event code " << id << " stored twice";
        return ::testing::AssertionSuccess();
    };
    bool done = finish(GET_Log_file());
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("LATE fc=9 addr=90")));
    EXPECT_TRUE(no_stranger());
    for (int read = 0; read < 4 && !done; ++read) {
        done = finish(GET_Log_file());
        EXPECT_TRUE(no_stranger());
    }
    EXPECT_TRUE(done);
    std::multiset<int> all;
    for (int n = 0; n < 60; ++n)
        all.insert(n + 1);
    EXPECT_EQ(codes(), all);
}

// --- a line where every reply comes twice and, regularly, one comes late ------

// Each read of a log as the poll makes it, one pass after the other, loses
// one block or another: a log taken as read only when one pass answered
// every block is never read. It must be read within a deadline, every row
// the controller's own.
class LogsOnALateLine : public LogsAgainstSimulator, public ::testing::WithParamInterface<IdHabit> {
protected:
    // Later than the link's reply wait; a pass is a few seconds at most.
    static constexpr int kLateMs = 2500;
    static constexpr int kDeadlineMs = 60000;

    void connect_late_every(const QString& seed, int late_every)
    {
        reply_tick_ms = 0; // the link's own reply wait
        QStringList options{QStringLiteral("--repeat-ms"), QStringLiteral("0"), QStringLiteral("--late-every"),
                            QString::number(late_every), QStringLiteral("--late-ms"), QString::number(kLateMs)};
        if (GetParam().zero_ids)
            options << QStringLiteral("--zero-ids");
        log_in(sim.start(seed, options));
    }
    // Runs the reader pass after pass until it reports the log read.
    ::testing::AssertionResult read_by_passes(Task<bool> (*reader)())
    {
        QElapsedTimer clock;
        clock.start();
        int passes = 0;
        while (clock.elapsed() < kDeadlineMs) {
            // A new connection to the same controller may be under way.
            if (!wait_until([] { return connesso_TCP; }, 15000))
                return ::testing::AssertionFailure() << "the link did not come back";
            ++passes;
            if (finish(reader()))
                return ::testing::AssertionSuccess() << passes << " passes";
        }
        return ::testing::AssertionFailure() << "not read in " << clock.elapsed() << " ms, " << passes << " passes";
    }
};

TEST_P(LogsOnALateLine, EventLogIsReadEveryEventOnce)
{
    QString seed = login_line(QStringLiteral("1.5.3"), 48, 0);
    for (int n = 0; n < 60; ++n)
        seed += QStringLiteral("event %1 = 2024 3 5 8 %2 %3 %4 0 0\n").arg(n).arg(n / 30).arg(n % 30).arg(n + 1);
    connect_late_every(seed, 5); // six blocks a pass
    numero_eventi = 60;
    ASSERT_TRUE(read_by_passes(GET_Log_file));
    std::multiset<int> codes;
    for (const QSqlRecord& r : rows(QStringLiteral("SELECT IDevento FROM logeventi")))
        codes.insert(r.value(0).toInt());
    std::multiset<int> all;
    for (int n = 0; n < 60; ++n)
        all.insert(n + 1);
    EXPECT_EQ(codes, all);
}

TEST_P(LogsOnALateLine, DataLogIsReadEverySampleAtItsIndex)
{
    QString seed = login_line(QStringLiteral("1.5.3"), 48, 0);
    for (int n = 0; n < 48; ++n)
        seed += QStringLiteral("datalog %1 = %2 %3 8 0 %4\n").arg(n).arg(n % 28 + 1).arg(n / 28 + 1).arg(100 + n);
    connect_late_every(seed, 7); // ten blocks a pass
    ASSERT_TRUE(read_by_passes(GET_Log_dati));
    std::map<int, int> flue_by_index;
    for (const QSqlRecord& r : rows(QStringLiteral("SELECT idx,TempFumi FROM logdati")))
        flue_by_index[r.value(0).toInt()] = r.value(1).toInt();
    std::map<int, int> expected;
    for (int n = 0; n < 48; ++n)
        expected[48 - n] = 100 + n;
    EXPECT_EQ(flue_by_index, expected);
}

INSTANTIATE_TEST_SUITE_P(Habits, LogsOnALateLine, ::testing::ValuesIn(id_habits()),
                         [](const ::testing::TestParamInfo<IdHabit>& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(Habits, LogsWithALateBlock, ::testing::ValuesIn(id_habits()),
                         [](const ::testing::TestParamInfo<IdHabit>& p) { return std::string(p.param.name); });

} // namespace
