// The event-log and data-log readers: their texts and rules, and a data-log
// read whose blocks a scripted peer answers or refuses.

#include "core/dateconversion.h"
#include "core/localdb.h"
#include "core/valuedisplay.h"
#include "core/vocabulary.h"
#include "link/datalog.h"
#include "link/eventlog.h"
#include "link/identity.h"
#include "link/tcplink.h"
#include "tests/link/linktestsupport.h"
#include "tests/support/pinnedzone.h"
#include "tests/support/tasks.h"

#include <QSet>
#include <QSqlRecord>

namespace {

class EventWords : public ::testing::Test {
protected:
    void SetUp() override { STR_input_conversion = builtin_rows(QStringLiteral("STR_input_conversion")); }
    void TearDown() override { STR_input_conversion.clear(); }
};

TEST_F(EventWords, ValueUnsignedAndHexadecimalTexts)
{
    const struct {
        qint16 word;
        const char* v1_5_3;
        const char* v1_5_2;
    } cases[] = {
        {-1, "-1  65535 (0xFFFF)", "-1  (0xFFFF)"},
        {10, "10  10 (0xA)", "10  (0xA)"},
        {0, "0  0 (0x0)", "0  (0x0)"},
        {-32768, "-32768  32768 (0x8000)", "-32768  (0x8000)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(event_word_text(c.word, true), c.v1_5_3);
        EXPECT_EQ(event_word_text(c.word, false), c.v1_5_2);
    }
    // A reserved error value reads as its error text.
    EXPECT_EQ(event_word_text(-32001, false), valore_o_errore(-32001, QString(), 1.0F) + " (0x82FF)");
    EXPECT_NE(valore_o_errore(-32001, QString(), 1.0F), "-32001 ");
}

TEST(LogRules, LambdaInWholePerCentHalfToEven)
{
    const std::pair<qint16, qint16> cases[] = {{650, 6}, {750, 8}, {649, 6}, {651, 7}, {50, 0},
                                               {150, 2}, {0, 0},   {-1, -1}, {-32002, -32002}};
    for (const auto& [raw, whole] : cases)
        EXPECT_EQ(lambda_whole_percent(raw), whole) << raw;
}

TEST(LogRules, EventBlocksStopAtTheLastStartRegisterARequestCarries)
{
    const std::vector<int> blocks = event_log_blocks(100000);
    ASSERT_EQ(blocks.size(), 365U);
    EXPECT_EQ(blocks.back() * kEventRegisters, 32760);
    EXPECT_TRUE(event_log_blocks(-5).empty());
}

// The controller's times are kept as it reports them, whatever the
// computer's zone (Europe/Rome) does with its own clock that night: a time
// the clocks skip in spring, or repeat in autumn, is neither moved nor
// folded, for events and samples alike.
TEST(LogRules, ControllerTimesStayAsReportedAcrossTheChangesOfTheClock)
{
    const PinnedZone rome("Europe/Rome");
    const QDateTime now(QDate(2026, 12, 1), QTime(12, 0));
    const struct {
        int month, day, hour, minute, second;
    } cases[] = {
        {3, 29, 1, 59, 59}, {3, 29, 2, 0, 0},   {3, 29, 2, 30, 15}, {3, 29, 3, 0, 0},
        {10, 25, 2, 30, 0}, {10, 25, 3, 0, 0},  {7, 1, 12, 0, 0},
    };
    for (const auto& c : cases) {
        const QString reported = QStringLiteral("2026-%1-%2 %3:%4:%5")
                                     .arg(c.month, 2, 10, QLatin1Char('0'))
                                     .arg(c.day, 2, 10, QLatin1Char('0'))
                                     .arg(c.hour, 2, 10, QLatin1Char('0'))
                                     .arg(c.minute, 2, 10, QLatin1Char('0'))
                                     .arg(c.second, 2, 10, QLatin1Char('0'));
        SCOPED_TRACE(reported.toStdString());
        const QDateTime event = event_time(T_Log_file{2026, static_cast<qint16>(c.month), static_cast<qint16>(c.day),
                                                      static_cast<qint16>(c.hour), static_cast<qint16>(c.minute),
                                                      static_cast<qint16>(c.second), 1, 0, 0});
        EXPECT_EQ(db_date_text(event), reported);
        if (c.second != 0)
            continue;
        T_Log_dati sample;
        sample.giorno = static_cast<qint16>(c.day);
        sample.mese = static_cast<qint16>(c.month);
        sample.ora = static_cast<qint16>(c.hour);
        sample.minuti = static_cast<qint16>(c.minute);
        EXPECT_EQ(db_date_text(data_log_sample_time(sample, now)), reported);
    }
    // Fields that make no date stay invalid.
    EXPECT_FALSE(event_time(T_Log_file{2026, 2, 30, 1, 0, 0, 1, 0, 0}).isValid());
    EXPECT_FALSE(event_time(T_Log_file{2026, 3, 29, 24, 0, 0, 1, 0, 0}).isValid());
}

// A data log of ten samples from a peer that refuses the blocks asked in
// `refused` (by first sample).
class DataLogBlocks : public LinkFixture {
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        reset_identity_state();
        init_localdb();
        ASSERT_TRUE(localdb_available());
        scheda_connessa.serial = QStringLiteral("#0011223344AA");
        scheda_connessa.MAX_LOG_DATI = 10;
        ASSERT_TRUE(LocalDb::exec(QStringLiteral("INSERT INTO logdati (Qvserial,idx) VALUES (?,99)"),
                                  {scheda_connessa.serial}));
        open_link();
        peer.respond = [this](const QByteArray& request) {
            const int first = (static_cast<quint8>(request[8]) * 256 + static_cast<quint8>(request[9])) / 10;
            if (refused.contains(first)) {
                peer.send(mbap(hex("01 8A 02")));
                return;
            }
            QByteArray pdu = hex("01 0A 64");
            for (int k = 0; k < kSamplesPerBlock; ++k)
                pdu += hex("06 03 1E 08 00 01") + QByteArray(14, '\0');
            peer.send(mbap(pdu));
        };
    }
    void TearDown() override
    {
        chiudi_db();
        reset_identity_state();
        reset_log_data();
        LinkFixture::TearDown();
    }

    QList<int> stored_idx()
    {
        QList<int> idx;
        for (const QSqlRecord& r : LocalDb::query(QStringLiteral("SELECT idx FROM logdati ORDER BY idx DESC")).rows)
            idx.append(r.value(0).toInt());
        return idx;
    }

    QSet<int> refused;
};

// A refused block stores nothing and the read goes on; the read is done only
// when every block was answered, and only a read that is done replaces the
// controller's rows.
TEST_F(DataLogBlocks, ARefusedBlockIsSkippedAndTheReadIsNotDone)
{
    const struct {
        QSet<int> refused;
        bool result;
        QList<int> idx;
    } cases[] = {
        {{0}, false, {99}},
        {{5}, false, {99}},
        {{0, 5}, false, {99}},
        {{}, true, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {{5}, false, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}}, // the rows of the last whole read stay
    };
    for (const auto& c : cases) {
        refused = c.refused;
        EXPECT_EQ(finish(GET_Log_dati_1_5_2()), c.result);
        EXPECT_EQ(stored_idx(), c.idx);
    }
    EXPECT_EQ(peer.requests.size(), 10);
}

} // namespace
