/*
 * Checks how carica_segnali_allarmi fills the signal and alarm text tables for a boiler. A table
 * takes its texts from the custom file named in opzioni_caldaia, else from the default file of the
 * language, else from the rows built into the program. The tests write small files, set the global
 * options, load, and compare the global tables and the exact log lines. Those globals outlive a
 * test, so the fixture resets them around each one.
 */
#include "core/boileroptions.h"
#include "core/signalsalarms.h"
#include "core/vocabulary.h"

#include "tests/support/testsupport.h"

namespace {

// Builds one section of a language file with rows numbered from zero. section("STR_alarm", 2, "x")
// gives the header, then STR_0=x0 and STR_1=x1, each ended by CR LF. The last row therefore
// carries the number rows - 1, which the tests look for.
QByteArray section(const char* name, int rows, const char* prefix)
{
    QByteArray out = QByteArray("[") + name + "]\r\n";
    for (int i = 0; i < rows; ++i)
        out += "STR_" + QByteArray::number(i) + "=" + prefix + QByteArray::number(i) + "\r\n";
    return out;
}

class SignalsAlarms : public ServicesFixture {
protected:
    void SetUp() override
    {
        // Runs before the resets below, so that they have the last word on the globals.
        ServicesFixture::SetUp();
        opzioni_caldaia = {};
        export_signal_ID = nullptr;
        STR_signals.clear();
        // A leftover row on purpose: a load that only added to the table, or skipped it, would
        // show.
        STR_alarm = {"left from an earlier load"};
    }
    void TearDown() override
    {
        opzioni_caldaia = {};
        // The callback set by a test may hold references to its local variables, so it must not
        // outlive the test.
        export_signal_ID = nullptr;
        ServicesFixture::TearDown();
    }
    QString lang(const QString& name) const { return program_settings.language_path + name; }
    // Called only by tests that want language defaults; without it a load falls through to the
    // built-in rows.
    void write_defaults() const
    {
        write_file(lang("Signal_default.ITA"), section("STR_signals", 32, "default signal "));
        write_file(lang("ext_alarms.ITA"), section("STR_alarm", 32, "default alarm "));
    }
};

TEST_F(SignalsAlarms, LanguageDefaultsWithoutCustomNames)
{
    write_defaults();
    opzioni_caldaia.CUSTOM_SIGNAL_FILE = "a.txt";   // five characters: not used
    opzioni_caldaia.CUSTOM_ALARM_FILE = "        "; // blanks only
    carica_segnali_allarmi();
    EXPECT_EQ(STR_signals.last(), "default signal 31");
    EXPECT_EQ(STR_alarm.last(), "default alarm 31");
    // The numbers logged are the highest index, not the count: 32 rows end at 31. The absence of
    // any custom file line shows that both names were passed over without an attempt to open them.
    EXPECT_EQ(log_texts(), (QStringList{
                               "Loading " + lang("Signal_default.ITA") + " ......",
                               "Loaded DEFAULT STR_signals string =31",
                               "Loading " + lang("ext_alarms.ITA") + " ......",
                               "Load STR_Errori_caldaia string =31",
                           }));
}

TEST_F(SignalsAlarms, CustomFilesWinOverDefaults)
{
    write_defaults();
    // Ten rows against the 32 of the default, so a table that mixed the two sources would have the
    // wrong size.
    write_file(data_path("boiler_signals.txt"), section("STR_signals", 10, "custom signal "));
    write_file(data_path("boiler_alarms.txt"), section("STR_alarm", 1, "custom alarm "));
    opzioni_caldaia.CUSTOM_SIGNAL_FILE = "boiler_signals.txt";
    opzioni_caldaia.CUSTOM_ALARM_FILE = "boiler_alarms.txt";
    carica_segnali_allarmi();
    EXPECT_EQ(STR_signals.size(), 10);
    // Row 10 exists in the default file but not in the custom one; the custom table replaces the
    // default and is not filled up from it.
    EXPECT_EQ(get_enum_string(10, STR_signals), kStringNotFound);
    // A custom file of one row counts as found.
    EXPECT_EQ(STR_alarm, TextTable{"custom alarm 0"});
    // Highest index again: 9 for ten rows and 0 for a single row, where -1 would mean that none
    // was found.
    EXPECT_EQ(log_texts(), (QStringList{
                               "Loading signals file boiler_signals.txt ......",
                               "Custom signal file: boiler_signals.txt found: STR_signals string =9",
                               "Loading alarm file boiler_alarms.txt ......",
                               "USER Alarm signal file: boiler_alarms.txt found: STR_alarm string =0",
                           }));
}

TEST_F(SignalsAlarms, UnusableCustomFileFallsBackToDefault)
{
    write_defaults();
    // The file opens but lacks the wanted section, so the load reports -1 and goes on to the
    // default.
    write_file(data_path("no_section.txt"), section("OTHER", 3, "x"));
    write_file(data_path("elsewhere.txt"), section("STR_alarm", 3, "outside "));
    opzioni_caldaia.CUSTOM_SIGNAL_FILE = "no_section.txt";
    opzioni_caldaia.CUSTOM_ALARM_FILE = "../elsewhere.txt";
    carica_segnali_allarmi();
    EXPECT_EQ(STR_signals.last(), "default signal 31");
    EXPECT_EQ(STR_alarm.last(), "default alarm 31");
    // Order matters here: for each table the custom attempt and its error come before the default.
    // The alarm error names the path as it was configured, without the data folder in front.
    EXPECT_EQ(log_texts(), (QStringList{
                               "Loading signals file no_section.txt ......",
                               "ERROR (get_field): Section: [STR_SIGNALS] not found (varname=STR_0)",
                               "Custom signal file: no_section.txt found: STR_signals string =-1",
                               "Loading " + lang("Signal_default.ITA") + " ......",
                               "Loaded DEFAULT STR_signals string =31",
                               "Loading alarm file ../elsewhere.txt ......",
                               "ERROR (IMPORT_language_file): Unable to open ../elsewhere.txt",
                               "Loading " + lang("ext_alarms.ITA") + " ......",
                               "Load STR_Errori_caldaia string =31",
                           }));
}

TEST_F(SignalsAlarms, MissingCustomFileIsLoggedAndDefaultTried)
{
    opzioni_caldaia.CUSTOM_SIGNAL_FILE = "not_there.txt";
    carica_segnali_allarmi();
    // Neither the custom file nor a language default exists in this test, so the built-in rows are
    // the last resort.
    EXPECT_EQ(STR_signals, builtin_rows("STR_signals"));
    // Only the signal part is compared; the lines of the alarm table come after it.
    EXPECT_EQ(log_texts().mid(0, 4),
              (QStringList{
                  "Loading signals file not_there.txt ......",
                  "ERROR (IMPORT_language_file): Unable to open " + data_path("not_there.txt"),
                  "Loading " + lang("Signal_default.ITA") + " ......",
                  "ERROR (IMPORT_language_file): Unable to open " + lang("Signal_default.ITA"),
              }));
}

TEST_F(SignalsAlarms, EveryReloadStartsFromBuiltInRows)
{
    write_file(data_path("boiler_alarms.txt"), section("STR_alarm", 5, "custom alarm "));
    write_file(data_path("boiler_signals.txt"), section("STR_signals", 5, "custom signal "));
    opzioni_caldaia.CUSTOM_SIGNAL_FILE = "boiler_signals.txt";
    opzioni_caldaia.CUSTOM_ALARM_FILE = "boiler_alarms.txt";
    carica_segnali_allarmi();
    // Makes sure the first boiler's texts really were loaded, or the check after the second load
    // would prove little.
    ASSERT_EQ(STR_alarm.size(), 5);

    // The next boiler names no files and no language file loads: neither table
    // keeps the texts of the previous boiler.
    opzioni_caldaia = {};
    carica_segnali_allarmi();
    EXPECT_EQ(STR_signals, builtin_rows("STR_signals"));
    EXPECT_EQ(STR_alarm, builtin_rows("STR_alarm"));
    // A spot check with a literal text, independent of builtin_rows, which supplies the expected
    // value in the lines above.
    EXPECT_EQ(STR_alarm[16], "Livello H2O pompa/Pressione H2O Alta");
}

TEST_F(SignalsAlarms, ServiceModeExportsAfterEveryReload)
{
    int exports = 0;
    QStringList seen;
    // Copies the table at the moment of the call, which shows whether the export runs before or
    // after the texts are loaded.
    export_signal_ID = [&] {
        ++exports;
        seen = STR_signals;
    };
    carica_segnali_allarmi();
    // The callback is set but modo_E is not, so the load must leave it alone.
    EXPECT_EQ(exports, 0);
    program_settings.modo_E = true;
    write_defaults();
    carica_segnali_allarmi();
    carica_segnali_allarmi();
    // Two loads in service mode give two exports; the earlier load outside it adds none.
    EXPECT_EQ(exports, 2);
    // The export saw the freshly loaded language file, so it ran after the signals were in place.
    EXPECT_EQ(seen.first(), "default signal 0");
}

} // namespace
