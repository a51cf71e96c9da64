/*
 * Writes option files into the test data folder and checks the lists, the loaded flag and the log
 * lines that carica_liste_opzioni() gives back. The main test runs once per text encoding with the
 * same content, so the result must not depend on how the file is stored. The lists come in a fixed
 * order of sections, whatever the file leaves out.
 */
#include "customers/opzionicliente.h"

#include "clientifixture.h"

#include <QRegularExpression>
#include <QStringEncoder>

namespace {

// Testers STR_0, STR_1 and STR_3 (a gap after two); models filled; powers missing.
const QString kFile = "[COLLAUDATORE]\r\nSTR_0=Mario Rossi\r\nSTR_1= Lucia Bianchi \r\nSTR_3=Nessuno\r\n"
                      "[MODELLO_CALDAIA]\r\nstr_0=BX 30\r\nSTR_1=Caldaia à legna\r\n"
                      "[VERSIONE_CALDAIA]\r\nSTR_0=Base\r\n"
                      "[ALLESTIMENTO_CALDAIA]\r\n[SCHEMA_CALDAIA]\r\nSTR_0=E1\r\n"
                      "[CENTRO_ASSISTENZA]\r\nSTR_0=CAT Nord\r\n";

struct Encoding {
    const char* name;
    QByteArray (*encode)(const QString&);
};

// Windows-1252 stores "à" as a single byte, unlike UTF-16, so this form tests the reading of 8-bit
// files.
QByteArray ansi(const QString& text)
{
    QStringEncoder to1252("windows-1252");
    return to1252.encode(text);
}

class OptionLists : public ClientiFixture, public ::testing::WithParamInterface<Encoding> {};

TEST_P(OptionLists, SectionsGiveExactlyTheirEntries)
{
    write_file(data_path("UserData_customer.txt"), GetParam().encode(kFile));
    const ListeOpzioni l = carica_liste_opzioni();
    ASSERT_TRUE(l.caricate);
    // Reading stops at the first missing number: STR_2 is absent, so STR_3 is not listed. Spaces
    // around a value are removed.
    EXPECT_EQ(l.liste[0], QStringList({"Mario Rossi", "Lucia Bianchi"}));
    // The first key is written str_0 in the file, so keys are matched without regard to case.
    EXPECT_EQ(l.liste[1], QStringList({"BX 30", "Caldaia à legna"}));
    // The section after a filled one is missing: no entries of the one before.
    EXPECT_EQ(l.liste[2], QStringList());
    EXPECT_EQ(l.liste[3], QStringList({"Base"}));
    EXPECT_EQ(l.liste[4], QStringList());
    EXPECT_EQ(l.liste[5], QStringList({"E1"}));
    EXPECT_EQ(l.liste[6], QStringList({"CAT Nord"}));

    const QStringList log = log_texts();
    // The number logged is the last index and not the count: two entries give 1, one gives 0, and
    // an empty or missing section gives -1.
    const QStringList expected = {
        "Loading " + data_path("UserData_customer.txt") + " ......",
        "Load COLLAUDATORE string =1",
        "Load MODELLO_CALDAIA string =1",
        "Load POTENZA_CALDAIA string =-1",
        "Load VERSIONE_CALDAIA string =0",
        "Load ALLESTIMENTO_CALDAIA string =-1",
        "Load SCHEMA_CALDAIA string =0",
        "Load CENTRO_ASSISTENZA string =0",
    };
    QStringList ours = log.filter(QRegularExpression("^Load"));
    EXPECT_EQ(ours, expected);
}

// Becomes the suffix of the test's name, where GoogleTest accepts only letters, digits and
// underscores.
std::string encoding_name(const ::testing::TestParamInfo<Encoding>& p)
{
    return p.param.name;
}

INSTANTIATE_TEST_SUITE_P(Encodings, OptionLists,
                         ::testing::Values(Encoding{"Ansi", ansi}, Encoding{"Utf16le", utf16le_with_bom}),
                         encoding_name);

TEST_F(ClientiFixture, MissingOptionFileKeepsTheLists)
{
    const ListeOpzioni l = carica_liste_opzioni();
    EXPECT_FALSE(l.caricate);
    EXPECT_EQ(log_texts().filter("Unable to open").size(), 1);
    // The space in the pattern matters: it finds the "Load <section>" lines but not the "Loading"
    // line.
    EXPECT_TRUE(log_texts().filter(QRegularExpression("^Load ")).isEmpty());
}

TEST_F(ClientiFixture, OptionSectionKeepsItsFirst201Entries)
{
    QString text = "[COLLAUDATORE]\r\n";
    // arg(i) fills both %1, so the entries run from STR_0=T0 to STR_204=T204. The first 201 end at
    // T200.
    for (int i = 0; i < 205; ++i)
        text += QString("STR_%1=T%1\r\n").arg(i);
    write_file(data_path("UserData_customer.txt"), ansi(text));
    const ListeOpzioni l = carica_liste_opzioni();
    ASSERT_EQ(l.liste[0].size(), 201);
    EXPECT_EQ(l.liste[0].last(), "T200");
}

} // namespace
