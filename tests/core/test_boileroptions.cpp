/*
 * Checks the loading and saving of a boiler's options file: nine numeric flags under [OPTION] and
 * two custom file names under [PATH]. The loader takes a path and fills the global
 * opzioni_caldaia, going through the global line array righe_opzioni. Since both globals outlive a
 * test, the fixture puts foreign names in the record beforehand and resets both afterwards. Most
 * tests write a file, load it, then compare the flags, the names and the log, because a default of
 * 1 can look the same as a 1 that was read.
 */
#include "core/boileroptions.h"

#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>

namespace {

// The flags in the order of their keys in the file, so that one comparison covers the nine and a
// position in the list points to a key.
std::vector<qint16> flag_list()
{
    const OpzioniCaldaia& o = opzioni_caldaia;
    return {o.opzione_Coclea2,     o.opzione_Stellare, o.opzione_secondaria,
            o.opzione_aspiratore,  o.opzione_griglia,  o.opzione_ceneri,
            o.opzione_scambiatore, o.opzione_Lambda,   o.opzione_pressione};
}

// What a flag falls back to when its file, section or key is missing: 1, not 0.
const std::vector<qint16> kAllPresent(9, 1);

class BoilerOptions : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        opzioni_caldaia = {};
        // Leftovers of an earlier load: a load that finds no name has to clear these, not leave
        // them standing.
        opzioni_caldaia.CUSTOM_SIGNAL_FILE = "from_another_boiler.txt";
        opzioni_caldaia.CUSTOM_ALARM_FILE = "from_another_boiler_alarms.txt";
    }
    void TearDown() override
    {
        opzioni_caldaia = {};
        // The loader's lines stay in this global after a load, so they are emptied for the next
        // test.
        righe_opzioni = make_line_array(kRigheOpzioniSize);
        ServicesFixture::TearDown();
    }
    // Every call uses the same path, so a second call in a test replaces the first file.
    QString write_options(const QByteArray& text) const
    {
        const QString path = boiler_options_path(3, 12);
        write_file(path, text);
        return path;
    }
};

const QByteArray kFullFile =
    "[OPTION]\r\nCoclea2=0\r\nStellare=1\r\nsecondaria=1\r\naspiratore=1\r\ngriglia=1\r\n"
    "ceneri=1\r\nscambiatore=1\r\nLambda=1\r\npressione=1\r\n[PATH]\r\n"
    "CUSTOM_SIGNAL_FILE=segnali_3_12.txt\r\nCUSTOM_ALARM_FILE=allarmi_3_12.txt\r\n\r\n";

TEST_F(BoilerOptions, PathOfMakerAndModel)
{
    EXPECT_EQ(boiler_options_path(3, 12), data_path("Setups/mnu_setup_3_12.ini"));
    EXPECT_EQ(boiler_options_path(0, 0), data_path("Setups/mnu_setup_0_0.ini"));
}

TEST_F(BoilerOptions, MissingFileMeansEveryPartPresentAndNoCustomFiles)
{
    carica_opzioni_caldaia(boiler_options_path(3, 12));
    EXPECT_EQ(flag_list(), kAllPresent);
    EXPECT_EQ(opzioni_caldaia.CUSTOM_SIGNAL_FILE, "");
    EXPECT_EQ(opzioni_caldaia.CUSTOM_ALARM_FILE, "");
    EXPECT_TRUE(log_lines().isEmpty());
}

TEST_F(BoilerOptions, FullFileIsReadWithoutLogLines)
{
    // Coclea2=0 is the one flag here that differs from the default; for the other eight, the empty
    // log is what shows that their keys were found.
    carica_opzioni_caldaia(write_options(kFullFile));
    EXPECT_EQ(flag_list(), (std::vector<qint16>{0, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(opzioni_caldaia.CUSTOM_SIGNAL_FILE, "segnali_3_12.txt");
    EXPECT_EQ(opzioni_caldaia.CUSTOM_ALARM_FILE, "allarmi_3_12.txt");
    EXPECT_TRUE(log_lines().isEmpty());
}

TEST_F(BoilerOptions, FlagValuesAndMissingKeys)
{
    const QByteArray text = "[OPTION]\r\nCoclea2=0.5\r\nStellare=1.5\r\nsecondaria=2.5\r\naspiratore=yes\r\n"
                            "ceneri=-1\r\nscambiatore= 7 \r\nLambda=3abc\r\npressione=99999\r\n[PATH]\r\n"
                            "CUSTOM_SIGNAL_FILE=a.txt\r\nCUSTOM_ALARM_FILE=alarms,extra.txt\r\n";
    carica_opzioni_caldaia(write_options(text));
    // Halves round to the even number (0.5 gives 0, 1.5 and 2.5 both give 2), text without a
    // number gives 0, 3abc gives its leading 3, and 99999 stops at the qint16 limit. The absent
    // griglia stays 1 and is logged.
    EXPECT_EQ(flag_list(), (std::vector<qint16>{0, 2, 2, 0, 1, -1, 7, 3, 32767}));
    // A name of five characters is no name; a name with a comma is taken whole.
    EXPECT_EQ(opzioni_caldaia.CUSTOM_SIGNAL_FILE, "");
    EXPECT_EQ(opzioni_caldaia.CUSTOM_ALARM_FILE, "alarms,extra.txt");
    EXPECT_EQ(log_texts(), QStringList{"ERROR (get_field): Varname: GRIGLIA not found (Section=[OPTION])"});
}

TEST_F(BoilerOptions, MissingSectionsLogEveryKey)
{
    carica_opzioni_caldaia(write_options("[OTHER]\r\nx=1\r\n"));
    EXPECT_EQ(flag_list(), kAllPresent);
    EXPECT_EQ(opzioni_caldaia.CUSTOM_SIGNAL_FILE, "");
    EXPECT_EQ(opzioni_caldaia.CUSTOM_ALARM_FILE, "");
    QStringList expected;
    for (const char* key : {"Coclea2", "Stellare", "secondaria", "aspiratore", "griglia", "ceneri",
                            "scambiatore", "Lambda", "pressione"})
        expected.append(
            QStringLiteral("ERROR (get_field): Section: [OPTION] not found (varname=%1)").arg(key));
    expected.append("ERROR (get_field): Section: [PATH] not found (varname=CUSTOM_SIGNAL_FILE)");
    expected.append("ERROR (get_field): Section: [PATH] not found (varname=CUSTOM_ALARM_FILE)");
    EXPECT_EQ(log_texts(), expected);
}

TEST_F(BoilerOptions, PathSectionWithoutNames)
{
    carica_opzioni_caldaia(write_options("[OPTION]\r\n[PATH]\r\n"));
    EXPECT_EQ(opzioni_caldaia.CUSTOM_SIGNAL_FILE, "");
    EXPECT_EQ(opzioni_caldaia.CUSTOM_ALARM_FILE, "");
    // The first nine log lines are the flags missing from the empty [OPTION].
    EXPECT_EQ(log_texts().mid(9),
              (QStringList{
                  "ERROR (get_field): Varname: CUSTOM_SIGNAL_FILE not found (Section=[PATH])",
                  "ERROR (get_field): Varname: CUSTOM_ALARM_FILE not found (Section=[PATH])",
              }));
}

TEST_F(BoilerOptions, HundredItemsAtMost)
{
    QByteArray text = "[OPTION]\r\nCoclea2=0\r\n";
    // Two lines above plus filler3 to filler100 make exactly 100, and line n lands at index n of
    // righe_opzioni.
    for (int i = 3; i <= 100; ++i)
        text += "filler" + QByteArray::number(i) + "\r\n";
    carica_opzioni_caldaia(write_options(text));
    EXPECT_EQ(opzioni_caldaia.opzione_Coclea2, 0);
    EXPECT_EQ(righe_opzioni[100], "filler100");

    carica_opzioni_caldaia(write_options(text + "one too many\r\n"));
    // With a 101st line the file's values are not used: Coclea2 is back at 1 although the file
    // says 0.
    EXPECT_EQ(flag_list(), kAllPresent);
}

TEST_F(BoilerOptions, ShorterSecondFileReadsOnlyItsOwnLines)
{
    carica_opzioni_caldaia(write_options(kFullFile));
    carica_opzioni_caldaia(write_options("[OPTION]\r\nCoclea2=0\r\n"));
    // Stellare is 1 in the first file and also by default, so this alone would not reveal a stale
    // line; the cleared name and the log entry do.
    EXPECT_EQ(opzioni_caldaia.opzione_Stellare, 1);
    EXPECT_EQ(opzioni_caldaia.CUSTOM_SIGNAL_FILE, "");
    EXPECT_TRUE(log_texts().contains("ERROR (get_field): Varname: STELLARE not found (Section=[OPTION])"));
}

TEST_F(BoilerOptions, SaveWritesTheFourteenLinesAndReadsBack)
{
    // Saving does not create the folder, as the failure test below relies on.
    QDir().mkpath(data_path("Setups"));
    opzioni_caldaia = {
        1, 0, 1, 0, 1, 0, 1, 0, 1, "segnali_speciali.txt", QString::fromUtf8("allarmi, caldaia è.txt")};
    const OpzioniCaldaia saved = opzioni_caldaia;
    const QString path = boiler_options_path(0, 0);
    salva_opzioni_caldaia(path);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The fourteenth line is the empty one at the end. The name with a comma has its whole line
    // put in quotes, and è is written as the single byte E8, not as UTF-8.
    EXPECT_EQ(file.readAll(),
              QByteArray("[OPTION]\r\nCoclea2=1\r\nStellare=0\r\nsecondaria=1\r\naspiratore=0\r\n"
                         "griglia=1\r\nceneri=0\r\nscambiatore=1\r\nLambda=0\r\npressione=1\r\n"
                         "[PATH]\r\nCUSTOM_SIGNAL_FILE=segnali_speciali.txt\r\n"
                         "\"CUSTOM_ALARM_FILE=allarmi, caldaia \xE8.txt\"\r\n\r\n"));
    file.close();

    // Emptied so that the values compared below can come only from the file.
    opzioni_caldaia = {};
    carica_opzioni_caldaia(path);
    EXPECT_EQ(flag_list(), (std::vector<qint16>{1, 0, 1, 0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(opzioni_caldaia.CUSTOM_SIGNAL_FILE, saved.CUSTOM_SIGNAL_FILE);
    EXPECT_EQ(opzioni_caldaia.CUSTOM_ALARM_FILE, saved.CUSTOM_ALARM_FILE);
    EXPECT_TRUE(notes.messages.isEmpty());
}

TEST_F(BoilerOptions, SaveFailureIsShownAndChangesNothing)
{
    opzioni_caldaia.opzione_griglia = 0;
    salva_opzioni_caldaia(data_path("no_such_folder/mnu_setup_0_0.ini"));
    ASSERT_EQ(notes.messages.size(), 1);
    EXPECT_FALSE(notes.messages.first().isEmpty());
    EXPECT_EQ(opzioni_caldaia.opzione_griglia, 0);
    EXPECT_EQ(opzioni_caldaia.CUSTOM_SIGNAL_FILE, "from_another_boiler.txt");
}

} // namespace
