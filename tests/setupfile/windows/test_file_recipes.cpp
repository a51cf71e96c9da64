// The recipes of an imported setup file as the recipe window offers them,
// the printout prints them and a drop writes them: only recipes the file
// holds, nothing of a file imported earlier, and a recipe the file holds
// beyond the controller's five said as such. The files are written here by
// hand; the controller is the simulator with five recipes, and its write log
// judges what reached it. A dropped value the controller refuses is said on
// the status bar, naming the field and the controller's answer.

#include "tests/setupfile/windows/importedfilefixture.h"
#include "tests/setupfile/windows/recipedrop.h"

#include "core/valuedisplay.h"
#include "core/vocabulary.h"
#include "editors/ricette.h"
#include "editors/ricettefields.h"

#include <QComboBox>
#include <QRegularExpression>

namespace {

constexpr int kRecipeBase = 20000;
constexpr int kRecipeStride = 81; // the seed's controller has PID loops
constexpr int kFuelOffset = 80;

// Register of a recipe field on the controller, recipe n from 1.
int recipe_register(int n, int offset)
{
    return kRecipeBase + (n - 1) * kRecipeStride + offset;
}

// The combustion-air keys of a recipe section, in register order.
const char* const kAirKeys[] = {"VVx0", "VVx4", "VVx5", "VVx7", "VVx8", "VVx9", "VVx10", "VVx20"};

// A setup file of a full-size controller with PID loops: a header listing
// `listed` and the combustion-air and times sections of the recipes `held`,
// field k of recipe n holding n * 10 + k + shift.
QByteArray setup_text(int max_recipes, const QList<int>& listed, const QList<int>& held, int shift)
{
    HeaderLists header;
    header.max_recipes = max_recipes;
    header.recipes = listed;
    QByteArray text = global_section(header);
    for (int n : held) {
        text += "[RICETTE_COMBURENTE%" + QByteArray::number(n) + "]\r\n";
        for (int k = 0; k < 8; ++k)
            text += QByteArray(kAirKeys[k]) + '=' + QByteArray::number(n * 10 + k + shift) + "\r\n";
        text += "\r\n[RICETTE_TEMPI%" + QByteArray::number(n) +
                "]\r\nT0_Time_preriscaldo=" + QByteArray::number(n * 10 + shift) + "\r\n\r\n";
    }
    return text;
}

// Field k of the combustion air of recipe n in a file written with shift.
int air_value(int n, int k, int shift)
{
    return n * 10 + k + shift;
}

constexpr int kFullShift = 3;  // the full file's values
constexpr int kOlderShift = 6; // the older file's

class FileRecipes : public ImportedFileSim {
protected:
    void SetUp() override
    {
        ImportedFileSim::SetUp();
        STR_modo_BIOMASSA = builtin_rows(QStringLiteral("STR_modo_BIOMASSA"));
        allow_recipe_drops();
    }
    void TearDown() override
    {
        recipes_.reset();
        ImportedFileSim::TearDown();
    }

    // A controller with five recipes (81 registers each), seeded from the
    // export seed; more is handed to the simulator.
    void connect_five_recipes(QStringList more = {})
    {
        QFile common(QStringLiteral(SETUP_SEEDS "/export_pid.txt"));
        ASSERT_TRUE(common.open(QIODevice::ReadOnly));
        QByteArray text = common.readAll() + "\nlogin recipes=5\n";
        for (int n = 3; n <= 5; ++n) {
            text += "hr " + QByteArray::number(recipe_register(n, 0)) + " =";
            for (int offset = 0; offset < kFuelOffset; ++offset)
                text += ' ' + QByteArray::number(90 + n);
            text += " 1\n";
        }
        const QString seed = dir.filePath(QStringLiteral("five_recipes.txt"));
        write_file(seed, text);
        connect_sim_file(seed, more);
        ASSERT_EQ(scheda_connessa.MAX_RICETTE, 5);
    }

    // The recipe window once the controller's recipes are read.
    Ricette& recipes()
    {
        if (!recipes_) {
            recipes_ = std::make_unique<Ricette>();
            EXPECT_TRUE(wait_until([] { return richieste_query[kRicetteRow][kRicetteColumn] == 2; }, 10000))
                << "the recipes were not read";
            recipes_->display_tick();
        }
        return *recipes_;
    }
    QStringList file_items()
    {
        QStringList out;
        QComboBox* selector = recipes().sel_ricetta();
        for (int i = 0; i < selector->count(); ++i)
            if (selector->itemText(i).startsWith(QStringLiteral("Ricetta file")))
                out << selector->itemText(i);
        return out;
    }
    // Shows the selector's item and drops the control onto the controller.
    bool drop_item(const QString& item, const char* control) { return drop_file_item(recipes(), item, control); }
    // The writes the simulator logged into recipe n.
    QStringList writes_into_recipe(int n)
    {
        QStringList out;
        static const QRegularExpression addr(QStringLiteral("addr=(\\d+)"));
        for (const QString& line : sim.writes()) {
            const int reg = addr.match(line).captured(1).toInt();
            if (reg >= recipe_register(n, 0) && reg < recipe_register(n + 1, 0))
                out << line;
        }
        return out;
    }
    // The printout of the imported file's recipes: its headings.
    QStringList printed_from_file() { return headings(print_from_file()); }

    std::unique_ptr<Ricette> recipes_;
};

const QList<int> kOneToFive{1, 2, 3, 4, 5};
const QList<int> kOneToFour{1, 2, 3, 4};

// An older export of a five-recipe controller: its header lists recipe 5,
// which it left out. Imported alone, and after a full file of five recipes
// (the dialog's box then holds 1 to 5): the window offers the file's
// recipes 1 to 4 only, a drop of each writes the older file's value, nothing
// reaches recipe 5 on the controller, and the printout from the file has no
// recipe 5.
class OlderFile : public FileRecipes, public ::testing::WithParamInterface<bool> {};

TEST_P(OlderFile, RecipeTheFileDoesNotHoldIsNeitherOfferedNorWrittenNorPrinted)
{
    const bool after_full = GetParam();
    connect_five_recipes();
    if (after_full) {
        import("full.txt", setup_text(5, kOneToFive, kOneToFive, kFullShift));
        EXPECT_EQ(file_items().size(), 5);
        recipes_.reset();
    }
    const EsitoImport esito = import("older.txt", setup_text(5, kOneToFive, kOneToFour, kOlderShift));
    EXPECT_TRUE(esito.avviso.contains(QStringLiteral("Ricette non presenti nel file, saltate: 5")))
        << esito.avviso.toStdString();

    EXPECT_EQ(file_items(),
              (QStringList{"Ricetta file n.1", "Ricetta file n.2", "Ricetta file n.3", "Ricetta file n.4"}));
    for (const QString& item : file_items()) {
        const int n = item.section(QLatin1Char('.'), 1).toInt();
        EXPECT_TRUE(drop_item(item, "VxVentola_2"))
            << item.toStdString() << ": " << recipes().drop_refused().toStdString();
        EXPECT_TRUE(sim.wait_exact_line(QStringLiteral("WRITE fc=6 addr=%1 value=%2")
                                            .arg(recipe_register(n, 2))
                                            .arg(air_value(n, 2, kOlderShift)),
                                        10000))
            << item.toStdString() << ": " << sim.writes().join(QLatin1Char('|')).toStdString();
    }
    // Recipe 5 cannot be chosen, so nothing of it is dropped; a drop of it,
    // were it offered, would have gone out before the last of the others.
    EXPECT_FALSE(drop_item(QStringLiteral("Ricetta file n.5"), "VxVentola_0"));
    EXPECT_TRUE(writes_into_recipe(5).isEmpty())
        << writes_into_recipe(5).join(QLatin1Char('|')).toStdString();

    const QStringList printed = printed_from_file();
    EXPECT_TRUE(printed.contains(QStringLiteral("Aria comburente n.4:")))
        << printed.join(QLatin1Char('|')).toStdString();
    for (const QString& heading : printed)
        EXPECT_FALSE(heading.contains(QStringLiteral("n.5"))) << heading.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Imports, OlderFile, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "after_a_full_file" : "alone");
                         });

// A hand-made file holding recipe 6 (the controller's array holds five): the
// import says that the controller has five, not that the file lacks it, and
// the window offers the file's recipes 1 to 5.
TEST_F(FileRecipes, RecipeBeyondTheControllersFiveIsSaidAsSuch)
{
    connect_five_recipes();
    const QList<int> six{1, 2, 3, 4, 5, 6};
    const EsitoImport esito = import("six.txt", setup_text(6, six, six, kFullShift));
    EXPECT_FALSE(esito.avviso.contains(QStringLiteral("non presenti nel file")))
        << esito.avviso.toStdString();
    EXPECT_TRUE(esito.avviso.contains(QStringLiteral("6"))) << esito.avviso.toStdString();
    EXPECT_TRUE(esito.avviso.contains(QStringLiteral("controllore"))) << esito.avviso.toStdString();
    EXPECT_TRUE(esito.avviso.contains(QStringLiteral("5"))) << esito.avviso.toStdString();
    EXPECT_EQ(file_items(), (QStringList{"Ricetta file n.1", "Ricetta file n.2", "Ricetta file n.3",
                                         "Ricetta file n.4", "Ricetta file n.5"}));
}

// The controller refuses the register of recipe 5's VC0 (exception 04): the
// drop of the file's value is said on the status bar where a refused drop is
// said, naming the field, the controller's answer and the register; the
// other field's drop goes out.
TEST_F(FileRecipes, DropTheControllerRefusesIsSaidNamingTheField)
{
    connect_five_recipes({QStringLiteral("--refuse-write"), QString::number(recipe_register(5, 0))});
    import("full.txt", setup_text(5, kOneToFive, kOneToFive, kFullShift));
    ASSERT_TRUE(drop_item(QStringLiteral("Ricetta file n.5"), "VxVentola_0"))
        << recipes().drop_refused().toStdString();
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("REFUSED fc=6 addr=%1 value=%2")
                                        .arg(recipe_register(5, 0))
                                        .arg(air_value(5, 0, kFullShift)),
                                    10000))
        << sim.writes().join(QLatin1Char('|')).toStdString();
    const QString said =
        QStringLiteral("VC0 Accensione: refused by the controller (exception 04: device failure) "
                       "(register %1)")
            .arg(recipe_register(5, 0));
    EXPECT_TRUE(wait_until([&] { return status.panels.value(kDropStatusPanel) == said; }, 5000))
        << status.panels.value(kDropStatusPanel).toStdString();
    EXPECT_EQ(recipes().drop_refused(), said);

    EXPECT_TRUE(drop_item(QStringLiteral("Ricetta file n.5"), "VxVentola_1"));
    EXPECT_TRUE(sim.wait_exact_line(QStringLiteral("WRITE fc=6 addr=%1 value=%2")
                                        .arg(recipe_register(5, 1))
                                        .arg(air_value(5, 1, kFullShift)),
                                    10000))
        << sim.writes().join(QLatin1Char('|')).toStdString();
}

} // namespace
