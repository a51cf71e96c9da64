/*
 * Checks the lookup tables for boiler makers, their models and device types, and the functions
 * that turn codes into names and names back into codes. The fixture loads the tables before each
 * test, and the tests then read them directly or through the lookups. Maker and model codes start
 * at 1 while the lists start at 0, so maker 8, model 32 is row 31 of list 7. Several texts occur
 * under more than one code, which is why reading a name back can give a lower code than the one it
 * came from.
 */
#include "core/makers.h"

#include "tests/support/testsupport.h"

#include <map>

namespace {

class Makers : public ::testing::Test {
protected:
    // Loading is repeated for each test on the same shared lists, so it has to refill them.
    // Appending would give maker code 27 a row, and the tests expect that code to be unknown.
    void SetUp() override { carica_tabelle_costruttori(); }
};

TEST_F(Makers, TableSizes)
{
    EXPECT_EQ(costruttori_caldaia.size(), 26);
    // Expected model count by maker, with maker 1 at position 0. Makers 5 and 9 have no models at
    // all.
    const int model_rows[26] = {5, 4, 6, 4, 0, 3, 5, 32, 0, 1, 1, 3, 17, 2, 1, 1, 6, 1, 1, 1, 1, 1, 1, 23, 23, 1};
    // ASSERT stops the test here on a wrong size, since at() below must not be called past the
    // end.
    ASSERT_EQ(modelli_caldaia.size(), 26);
    for (int maker = 1; maker <= 26; ++maker)
        EXPECT_EQ(modelli_caldaia.at(maker - 1).size(), model_rows[maker - 1]) << maker;
    ASSERT_EQ(tipi_dispositivo.size(), 16);
    // Device type codes index the list directly from 0, unlike maker codes.
    EXPECT_EQ(tipi_dispositivo.first(), "Not Present");
    EXPECT_EQ(tipi_dispositivo.at(4), "Stelmar Vormex ML");
    EXPECT_EQ(tipi_dispositivo.at(14), "Vormex M2");
    EXPECT_EQ(tipi_dispositivo.at(15), "Vormex M3");
}

TEST_F(Makers, MakerNames)
{
    EXPECT_EQ(nome_costruttore(1), "Stelmar");
    EXPECT_EQ(nome_costruttore(4), "Borna");
    EXPECT_EQ(nome_costruttore(8), "Kelvaro");
    EXPECT_EQ(nome_costruttore(26), costruttori_caldaia.last());
    // Two codes share one maker name, so the name alone cannot tell 17 from 13.
    EXPECT_EQ(nome_costruttore(13), nome_costruttore(17));
    // Codes just outside 1 to 26 have no name, and neither does kNoData, the result of a failed
    // name lookup.
    for (int maker : {0, -1, 27, kNoData})
        EXPECT_EQ(nome_costruttore(maker), kIdNotFound) << maker;
    // The search by name stops at the first match, so 17 reads back as 13 and the other makers
    // return their own code.
    for (int maker = 1; maker <= 26; ++maker)
        EXPECT_EQ(codice_costruttore(nome_costruttore(maker)), maker == 17 ? 13 : maker) << maker;
}

TEST_F(Makers, ModelNames)
{
    EXPECT_EQ(nome_modello(8, 32), modelli_caldaia.at(7).last());
    // Covers one past the last model, makers with empty lists, makers outside the table, and zero
    // or negative models. None of them may reach a list access.
    const int missing[][2] = {{8, 33}, {5, 1}, {9, 1}, {27, 1}, {0, 1}, {1, 0}, {-1, 1}, {1, -1}};
    for (const auto& code : missing)
        EXPECT_EQ(nome_modello(code[0], code[1]), kIdNotFound) << code[0] << "/" << code[1];
    const std::map<int, const char*> named = {
        {2, "Vetra 30-90"},      {5, "Pelto100 test"},    {6, "Pelto 1300-2000"},  {14, "Vetra 130-230"},
        {15, "Vetra 300-500"},   {16, "Vetra 650-950"},   {17, "Vetra 1300-2000"}, {18, "Vetra 130-230"},
        {19, "Vetra 300-500"},   {20, "Vetra 650-950"},   {21, "Vetra 1300-2000"}, {22, "Pelto 700 MK3"},
        {23, "Pelto 2100 MK3"},  {24, "Pelto 5200 MK3"},  {27, "Vetra 2700-4100"}, {28, "Vetra 2700-4100"},
        {29, "Pelto Vetra 400"},
    };
    for (const auto& [model, text] : named) {
        EXPECT_EQ(nome_modello(8, model), QLatin1String(text)) << model;
        // Makers 24 and 25 have only 23 rows, so entries 24 and 27 to 29 exist for maker 8 alone.
        if (model <= 23) {
            EXPECT_EQ(nome_modello(24, model), QLatin1String(text)) << model;
            EXPECT_EQ(nome_modello(25, model), QLatin1String(text)) << model;
        }
    }
    EXPECT_EQ(nome_modello(17, 6), "Vetra 30-90");
}

TEST_F(Makers, SharedModelTexts)
{
    // Each row is maker, model, then the maker and model that must give the same text: maker 17,
    // model 2 reads like maker 8, model 4.
    const int shared[][4] = {{16, 1, 15, 1}, {22, 1, 19, 1}, {21, 1, 1, 1}, {17, 1, 8, 9}, {17, 2, 8, 4},
                             {17, 3, 8, 3},  {17, 4, 8, 7},  {17, 5, 8, 1}, {17, 6, 8, 2}};
    for (const auto& s : shared)
        EXPECT_EQ(nome_modello(s[0], s[1]), nome_modello(s[2], s[3])) << s[0] << "/" << s[1];
    for (int model = 1; model <= 23; ++model) {
        EXPECT_EQ(nome_modello(24, model), nome_modello(8, model)) << model;
        EXPECT_EQ(nome_modello(25, model), nome_modello(8, model)) << model;
    }
}

// A model name read back gives its own code, or the first code of a repeated
// text; every other text of a list is its own.
TEST_F(Makers, ModelCodesReadBack)
{
    // Maps a repeated model code to the first code with the same text. Model 18 is "Vetra 130-230"
    // like model 14, so it reads back as 14.
    const std::map<int, int> kelvaro_repeats = {{10, 9},  {11, 4},  {12, 3},  {13, 7},  {18, 14},
                                                {19, 15}, {20, 16}, {21, 17}, {26, 25}, {28, 27}};
    // For maker 13 the texts of models 3 to 6 come again at 7 to 10 and at 11 to 14, so 7 and 11
    // both read back as 3.
    std::map<int, std::map<int, int>> repeats = {
        {8, kelvaro_repeats},
        {13, {{7, 3}, {8, 4}, {9, 5}, {10, 6}, {11, 3}, {12, 4}, {13, 5}, {14, 6}}},
    };
    for (const auto& [model, first] : kelvaro_repeats) {
        // Repeats 26 and 28 lie beyond the 23 rows of makers 24 and 25.
        if (model <= 23) {
            repeats[24][model] = first;
            repeats[25][model] = first;
        }
    }
    for (int maker = 1; maker <= 26; ++maker) {
        for (int model = 1; model <= modelli_caldaia.at(maker - 1).size(); ++model) {
            // Indexing with a maker that has no repeats inserts an empty map, so find() gives
            // end() and the model's own code is expected.
            const auto repeat = repeats[maker].find(model);
            const int expected = repeat == repeats[maker].end() ? model : repeat->second;
            EXPECT_EQ(codice_modello(maker, nome_modello(maker, model)), expected) << maker << "/" << model;
        }
    }
}

TEST_F(Makers, CodesByName)
{
    EXPECT_EQ(codice_costruttore(QStringLiteral("stelmar")), 1);
    EXPECT_EQ(codice_costruttore(QStringLiteral("STELMAR")), 1);
    // Case is ignored but spaces are not trimmed, so a leading space makes the name unknown.
    EXPECT_EQ(codice_costruttore(QStringLiteral(" Stelmar")), kNoData);
    EXPECT_EQ(codice_costruttore(QString()), kNoData);
    EXPECT_EQ(codice_costruttore(kIdNotFound), kNoData);
    EXPECT_EQ(codice_modello(8, nome_modello(8, 29).toLower()), 29);
    // The search stays within the given maker's list: this text is model 6 here but model 2 for
    // maker 8.
    EXPECT_EQ(codice_modello(17, QStringLiteral("Vetra 30-90")), 6);
    EXPECT_EQ(codice_modello(8, QStringLiteral("Vetra 130-230")), 14);
    // A text valid for maker 8 is still unknown to maker 5, whose list is empty.
    EXPECT_EQ(codice_modello(5, nome_modello(8, 1)), kNoData);
    EXPECT_EQ(codice_modello(5, QString()), kNoData);
    EXPECT_EQ(codice_modello(10, nome_modello(10, 1)), 1);
    EXPECT_EQ(codice_modello(26, nome_modello(26, 1)), 1);
    // Makers 0 and 27 fall on either side of the valid range, so even a real model text gives
    // kNoData.
    EXPECT_EQ(codice_modello(0, nome_modello(1, 1)), kNoData);
    EXPECT_EQ(codice_modello(27, nome_modello(1, 1)), kNoData);
    EXPECT_EQ(codice_modello(8, kIdNotFound), kNoData);
}

TEST_F(Makers, DeviceTypesByCode)
{
    EXPECT_EQ(get_enum_string(15, tipi_dispositivo), "Vormex M3");
    // With 16 entries the last code is 15, so 16 is the first one out of range.
    EXPECT_EQ(get_enum_string(16, tipi_dispositivo), kStringNotFound);
    EXPECT_EQ(get_enum_index(QStringLiteral("stelmar vormex ml"), tipi_dispositivo), 4);
}

} // namespace
