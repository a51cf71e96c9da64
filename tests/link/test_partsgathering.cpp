#include "link/partsgathering.h"
#include "link/richieste.h"

#include "tests/link/linktestsupport.h"
#include "tests/support/tasks.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

const QString kController = QStringLiteral("#0011223344D0 1.5.3 2.74 15: meters");
const QString kOtherController = QStringLiteral("#0011223344D1 1.5.3 2.74 15: meters");
const QString kOtherProtocol = QStringLiteral("#0011223344D0 1.5.2 2.74 15: meters");
constexpr int kParts = 5;

// The parts a pass would ask.
std::vector<int> wanted(const PartsGathering& g)
{
    std::vector<int> parts;
    for (int part = 0; part < kParts; ++part)
        if (g.wanted(part))
            parts.push_back(part);
    return parts;
}

// One pass in which the listed parts are answered, no write since `written`.
bool pass(PartsGathering& g, const QString& source, std::initializer_list<int> answered, quint64 written = 0)
{
    g.begin_pass(source, kParts, written);
    for (int part : answered)
        g.answered(part, written);
    return g.end_pass(written);
}

TEST(PartsGathering, PassesAskOnlyWhatIsMissingAcrossConnections)
{
    PartsGathering g;
    g.begin_pass(kController, kParts, 0);
    EXPECT_EQ(wanted(g), (std::vector<int>{0, 1, 2, 3, 4}));
    g.answered(0, 0);
    g.answered(2, 0);
    g.answered(3, 0);
    EXPECT_FALSE(g.end_pass(0));

    g.begin_pass(kController, kParts, 0); // a new connection to the same controller
    EXPECT_EQ(wanted(g), (std::vector<int>{1, 4}));
    g.answered(4, 0);
    EXPECT_FALSE(g.end_pass(0));
    EXPECT_TRUE(pass(g, kController, {1}));

    // Read whole, while the column's other readers are not yet: it stays so.
    g.begin_pass(kController, kParts, 0);
    EXPECT_TRUE(wanted(g).empty());
    EXPECT_TRUE(g.end_pass(0));
}

TEST(PartsGathering, AColumnReadOrNoLongerAskedStartsAfresh)
{
    EXPECT_TRUE(pass(column_gathering(27), kController, {0, 1, 2, 3, 4}));
    EXPECT_FALSE(pass(column_gathering(18), kController, {0, 1, 2}));
    forget_column_gathering(27);
    forget_column_gathering(18);
    for (int column : {27, 18}) {
        column_gathering(column).begin_pass(kController, kParts, 0);
        EXPECT_EQ(wanted(column_gathering(column)), (std::vector<int>{0, 1, 2, 3, 4})) << column;
    }
    forget_all_gatherings();
}

TEST(PartsGathering, AWriteDuringTheGatheringHasThePartsReadBeforeItReadAgain)
{
    PartsGathering g;
    // The first two parts answered, then a write (number 7) goes out, then the third.
    g.begin_pass(kController, kParts, 3);
    g.answered(0, 3);
    g.answered(1, 3);
    g.answered(2, 7);
    EXPECT_FALSE(g.end_pass(7));

    g.begin_pass(kController, kParts, 7);
    EXPECT_EQ(wanted(g), (std::vector<int>{0, 1, 3, 4}));
    for (int part : {0, 1, 3, 4})
        g.answered(part, 7);
    EXPECT_TRUE(g.end_pass(7));

    // Every part answered, but a write went out before the pass ended.
    g.begin_pass(kController, kParts, 7);
    for (int part = 0; part < kParts; ++part)
        g.answered(part, part < 3 ? 7 : 8);
    EXPECT_FALSE(g.end_pass(8)) << "parts 0 to 2 were read before the write";
    g.begin_pass(kController, kParts, 8);
    EXPECT_EQ(wanted(g), (std::vector<int>{0, 1, 2}));
}

TEST(PartsGathering, AnotherControllerProtocolOrPlanStartsAfresh)
{
    for (const QString& other : {kOtherController, kOtherProtocol}) {
        PartsGathering g;
        EXPECT_FALSE(pass(g, kController, {0, 1, 2, 3}));
        g.begin_pass(other, kParts, 0);
        EXPECT_EQ(wanted(g), (std::vector<int>{0, 1, 2, 3, 4})) << other.toStdString();
        g.answered(4, 0);
        EXPECT_FALSE(g.end_pass(0)) << "the parts of the first controller do not count";
    }
    PartsGathering g;
    EXPECT_FALSE(pass(g, kController, {0, 1, 2, 3}));
    g.begin_pass(kController, kParts + 1, 0); // the controller reports another count
    EXPECT_EQ(g.answered_parts(), 0);
}

TEST(PartsGathering, ABlockOfNoRequestsIsReadAtOnce)
{
    PartsGathering g;
    g.begin_pass(kController, 0, 0);
    EXPECT_TRUE(g.end_pass(0));
}

using WritesAskingColumns = LinkFixture;

// A write numbers the columns it asks for again once it has gone out, and
// only those.
TEST_F(WritesAskingColumns, AWrittenColumnCarriesTheWritesNumber)
{
    const quint64 meters = last_write_asking(27);
    const quint64 recipes = last_write_asking(18);
    accoda_comando(6, 20000, 5, AskAfterWrite{3, 1u << 18});
    EXPECT_EQ(last_write_asking(18), recipes) << "not gone out yet";
    finish(invia_coda_comandi());
    EXPECT_GT(last_write_asking(18), recipes);
    EXPECT_EQ(last_write_asking(27), meters);
    EXPECT_EQ(last_write_asking(-1), 0U);
}

} // namespace
