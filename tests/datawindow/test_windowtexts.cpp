/*
 * Checks how a window's captions are filled from language files, using one small window with a
 * control of each target kind. A test writes a file into the language folder, runs
 * set_window_language or the load and apply steps by hand, then compares the window's texts and
 * the program log with exact lists. Three sources of text are told apart throughout: the caption
 * the window was built with, the entry's built-in Italian text, and the file's text. The connected
 * controller and the maker tables are globals that steer the file name and the steam keys, so the
 * test class saves and restores them around each test.
 */
#include "datawindow/windowtexts.h"
#include "coreui/languageui.h"

#include "core/makers.h"
#include "core/programlog.h"
#include "core/textfile.h"
#include "link/identity.h"
#include "tests/support/testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

namespace {

// Each row gives section, key, built-in text, target and text path; "Single" alone adds a sixth
// field, the key read instead when the connected controller supports steam. The numbering differs
// by target: on_tab counts from 1, so "Third" lands on tab index 2, while on_element and
// on_combo_item count from 0, so "Item2" is Label_item_2 and "Mode1" is the second combo row.
constexpr WindowText kEntries[] = {
    {"FORM", "form_caption", "Finestra", on_window(), TextPath::Unicode},
    {"FORM", "Frame1", "Cornice", on_control("Frame1"), TextPath::Unicode},
    {"FORM", "BT_save", "Salva", on_control("BT_save"), TextPath::Unicode},
    {"FORM", "Check1", "Abilita", on_control("Check1"), TextPath::Plain},
    {"LABELS", "Row", "Riga:", on_every_element("Label_row"), TextPath::CodePage},
    {"LABELS", "Single", "Singola:", on_control("Label_single"), TextPath::CodePage, "Single_BAR"},
    {"LABELS", "Item2", "Voce 2:", on_element("Label_item", 2), TextPath::CodePage},
    {"TABS", "First", "Primo", on_tab("TabStrip1", 1), TextPath::CodePage},
    {"TABS", "Third", "Terzo", on_tab("TabStrip1", 3), TextPath::CodePage},
    {"TABS", "Bar2", "Barra", on_tab("TabBar2", 2), TextPath::CodePage},
    {"LIST", "Mode1", "Modo uno", on_combo_item("LB_mode", 1), TextPath::Plain},
};

// Targets are looked up by object name, so the names set here must match those in kEntries. Every
// control starts with a "... built" text that appears in neither the table nor the files, which
// makes an untouched caption recognisable.
class Fixture : public QWidget {
public:
    Fixture()
    {
        setObjectName(QStringLiteral("Fixture"));
        setWindowTitle(QStringLiteral("Window built"));
        auto* layout = new QVBoxLayout(this);
        frame = new QGroupBox(QStringLiteral("Frame built"), this);
        frame->setObjectName(QStringLiteral("Frame1"));
        layout->addWidget(frame);
        auto* inner = new QVBoxLayout(frame);
        save = add<QPushButton>(inner, "BT_save", "Save built");
        check = add<QCheckBox>(inner, "Check1", "Check built");
        // Label_row_0 to Label_row_2 form the unbroken array that on_every_element("Label_row")
        // fills from a single entry.
        for (int i = 0; i < 3; ++i)
            rows.append(add<QLabel>(inner, qPrintable(QStringLiteral("Label_row_%1").arg(i)), "Row built"));
        // Element 4 follows a gap: an array ends at its first missing element.
        after_gap = add<QLabel>(inner, "Label_row_4", "Row built");
        single = add<QLabel>(inner, "Label_single", "Single built");
        for (int i = 0; i < 3; ++i)
            items.append(
                add<QLabel>(inner, qPrintable(QStringLiteral("Label_item_%1").arg(i)), "Item built"));
        untouched = add<QLabel>(inner, "Label_other", "Other built");
        tabs = new QTabWidget(this);
        tabs->setObjectName(QStringLiteral("TabStrip1"));
        // The tabs start with the same text, so a test sees by position alone which one changed.
        // The table has entries for tabs 1 and 3, and tab 2 shows that its neighbours' texts do
        // not spill over.
        for (int i = 0; i < 3; ++i)
            tabs->addTab(new QWidget, QStringLiteral("Tab built"));
        layout->addWidget(tabs);
        bar = new QTabBar(this);
        bar->setObjectName(QStringLiteral("TabBar2"));
        bar->addTab(QStringLiteral("Bar built"));
        bar->addTab(QStringLiteral("Bar built"));
        layout->addWidget(bar);
        combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("LB_mode"));
        combo->addItems({QStringLiteral("Mode built"), QStringLiteral("Mode built")});
        layout->addWidget(combo);
    }

    // The texts of every target and of the untouched controls, in one list.
    QStringList texts() const
    {
        // The order is fixed, because the expected lists are compared position by position: 4
        // single texts, 3 rows, 2 labels, 3 items, 1 untouched label, 3 tabs, 2 bar tabs and 2
        // combo rows, 20 in all. A control added here needs an entry at the same place in every
        // expected list.
        QStringList out{windowTitle(), frame->title(), save->text(), check->text()};
        for (const QLabel* row : rows)
            out.append(row->text());
        out << after_gap->text() << single->text();
        for (const QLabel* item : items)
            out.append(item->text());
        out << untouched->text();
        for (int i = 0; i < tabs->count(); ++i)
            out.append(tabs->tabText(i));
        out << bar->tabText(0) << bar->tabText(1) << combo->itemText(0) << combo->itemText(1);
        return out;
    }

    QGroupBox* frame;
    QPushButton* save;
    QCheckBox* check;
    QList<QLabel*> rows;
    QLabel* after_gap;
    QLabel* single;
    QList<QLabel*> items;
    QLabel* untouched;
    QTabWidget* tabs;
    QTabBar* bar;
    QComboBox* combo;

private:
    // The control is created without a parent; adding it to the layout gives it the group box as
    // parent. That makes it part of the window's object tree, where it can be found by name and is
    // deleted with the window.
    template <typename T> T* add(QVBoxLayout* layout, const char* name, const char* text)
    {
        auto* control = new T(QString::fromLatin1(text));
        control->setObjectName(QLatin1String(name));
        layout->addWidget(control);
        return control;
    }
};

// The fixture's texts before any file: window, frame, button, check box,
// rows 0-2, row 4, single, items 0-2, other, tabs 1-3, bar tabs, combo rows.
QStringList built_texts()
{
    return {"Window built", "Frame built", "Save built",  "Check built",  "Row built",
            "Row built",    "Row built",   "Row built",   "Single built", "Item built",
            "Item built",   "Item built",  "Other built", "Tab built",    "Tab built",
            "Tab built",    "Bar built",   "Bar built",   "Mode built",   "Mode built"};
}

// Every value differs from both the built caption and the entry's built-in text, so a match proves
// that the text came from the file. Single and Single_BAR are both present, which lets the same
// file serve controllers with and without steam.
const QByteArray kFullFile = "[FORM]\r\n"
                             "form_caption=Window\r\n"
                             "Frame1=Frame\r\n"
                             "BT_save=Save\r\n"
                             "Check1=Enable\r\n"
                             "[LABELS]\r\n"
                             "Row=Row:\r\n"
                             "Single=Single:\r\n"
                             "Single_BAR=Single bar:\r\n"
                             "Item2=Item 2:\r\n"
                             "[TABS]\r\n"
                             "First=First\r\n"
                             "Third=Third\r\n"
                             "Bar2=Bar\r\n"
                             "[LIST]\r\n"
                             "Mode1=Mode one\r\n";

// What the fixture shows after kFullFile, steam off.
QStringList full_file_texts()
{
    // The "built" texts left over mark what the table must not reach: row 4 behind the gap, items
    // 0 and 1, the untouched label, tab 2, the first bar tab and the first combo row.
    return {"Window",    "Frame",   "Save",       "Enable",     "Row:",       "Row:",        "Row:",
            "Row built", "Single:", "Item built", "Item built", "Item 2:",    "Other built", "First",
            "Tab built", "Third",   "Bar built",  "Bar",        "Mode built", "Mode one"};
}

// The derived SetUp runs after the base one and the derived TearDown before it, so the globals are
// saved and put back while the base fixture's services are in place.
class WindowTexts : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        // These are program-wide globals. The copies are taken before the tables are loaded, so a
        // test that edits a model name, as the refused-name test does, leaves nothing behind for
        // the next one.
        saved_identity_ = scheda_connessa;
        saved_makers_ = costruttori_caldaia;
        saved_models_ = modelli_caldaia;
        carica_tabelle_costruttori();
        // A blank identity means no controller is connected; maker and model then give the name
        // part ID_NOT_FOUND each.
        scheda_connessa = info_scheda{};
        QDir().mkpath(program_settings.language_path);
    }
    void TearDown() override
    {
        scheda_connessa = saved_identity_;
        costruttori_caldaia = saved_makers_;
        modelli_caldaia = saved_models_;
        ServicesFixture::TearDown();
    }

    // The name is appended with no separator, so language_path has to end in one.
    QString language_file(const QString& name) const { return program_settings.language_path + name; }
    void write_language(const QString& name, const QByteArray& bytes) const
    {
        write_file(language_file(name), bytes);
    }
    // The whole log line is built here because the tests compare the log exactly. A load that
    // fails for another reason, such as too many lines or a refused name, is expected to log this
    // same line.
    QString unable(const QString& name) const
    {
        return QStringLiteral("ERROR (IMPORT_language_file): Unable to open ") + language_file(name);
    }
    // Connects a controller of maker 8 ("Kelvaro"), model 1 ("Pelto 15-35").
    void connect_kelvaro() const
    {
        // Both numbers count from 1, while the tables count from 0: maker 8, model 1 is
        // modelli_caldaia[7][0].
        scheda_connessa.costruttore = 8;
        scheda_connessa.modello = 1;
    }
    // With true, the file named after the connected maker and model is tried first and the general
    // fixture file second; with false, only the general one. The result tells whether one of them
    // loaded.
    bool run(bool maker_model_file)
    {
        return set_window_language(&window, {"fixture", maker_model_file, kEntries});
    }

    // GoogleTest builds a new test object for each test, so every test starts with the built
    // captions.
    Fixture window;

private:
    info_scheda saved_identity_;
    TextTable saved_makers_;
    QList<TextTable> saved_models_;
};

// The empty log matters as much as the texts: with every key present, no lookup may report an
// error.
TEST_F(WindowTexts, EveryKindOfTargetTakesItsTextAndNothingElseChanges)
{
    write_language(QStringLiteral("fixture.ITA"), kFullFile);
    ASSERT_TRUE(run(false));
    EXPECT_EQ(window.texts(), full_file_texts());
    EXPECT_TRUE(log_texts().isEmpty());
}

// A failed load must not put the built-in texts over real captions, so the window keeps "Frame
// built" rather than "Cornice".
TEST_F(WindowTexts, NoFileKeepsEveryBuiltCaption)
{
    EXPECT_FALSE(run(false));
    EXPECT_EQ(window.texts(), built_texts());
    EXPECT_EQ(log_texts(), QStringList{unable(QStringLiteral("fixture.ITA"))});
}

// Without a file a caption that is only the designer's name for the control
// gives way to the entry's built-in text; real built captions stay.
TEST_F(WindowTexts, NoFileReplacesOnlyTheDesignersNames)
{
    // In these cases a control word followed by a number counts as a designer's name, with or
    // without a blank between them, and so does "Label user". "Frames" and "Label utente" come
    // close but are real captions and stay.
    const struct {
        const char* built;
        bool replaced;
    } cases[] = {{"Frame7", true}, {"Frame 2", true}, {"Label user", true}, {"Form1", true},
                 {"Frame built", false}, {"Frames", false}, {"Label utente", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.built);
        // The caption is set afresh for each case because the run before may have replaced it with
        // "Cornice".
        set_unicode_caption(window.findChild<QObject*>(QStringLiteral("Frame1")), QLatin1String(c.built));
        EXPECT_FALSE(run(false));
        EXPECT_EQ(target_caption(&window, on_control("Frame1")), c.replaced ? "Cornice" : c.built);
        EXPECT_EQ(target_caption(&window, on_control("BT_save")), "Save built");
    }
}

// One key read by two entries of different meanings (their built-in texts
// differ): the first shows the file's text, the second its own built-in text.
// Entries of one meaning share the file's text.
TEST_F(WindowTexts, KeySharedByTwoMeaningsServesTheFirst)
{
    // The third row writes the key as "auto" to show that sharing ignores case: it has the same
    // built-in text as the first row, so it counts as the same meaning and gets the file's text
    // too.
    static constexpr WindowText shared[] = {
        {"FORM", "Auto", "Connessione automatica:", on_control("Frame1"), TextPath::Plain},
        {"FORM", "Auto", "Salva in uscita", on_control("BT_save"), TextPath::Plain},
        {"FORM", "auto", "Connessione automatica:", on_control("Check1"), TextPath::Plain},
    };
    write_language(QStringLiteral("fixture.ITA"), "[FORM]\r\nAuto=Connect at start:\r\n");
    // The load fills righe_file, which the next call reads, so it has to come first and has to
    // succeed.
    ASSERT_GT(load_text_file(text_file(QStringLiteral("fixture"))), 0);
    apply_window_texts(&window, shared, righe_file, false);
    EXPECT_EQ(target_caption(&window, on_control("Frame1")), "Connect at start:");
    EXPECT_EQ(target_caption(&window, on_control("BT_save")), "Salva in uscita");
    EXPECT_EQ(target_caption(&window, on_control("Check1")), "Connect at start:");
}

// Once a file has loaded, an entry it does not serve takes its built-in text instead of keeping
// the built caption. That is the difference from having no file at all, where "Frame built" would
// stay.
TEST_F(WindowTexts, MissingSectionAndKeysGiveDefaultsWithTheReaderLogLines)
{
    write_language(QStringLiteral("fixture.ITA"),
                   "[FORM]\r\nform_caption=Window\r\n[LABELS]\r\nRow=Row:\r\n");
    ASSERT_TRUE(run(false));
    EXPECT_EQ(window.texts(),
              (QStringList{"Window",     "Cornice",   "Salva",       "Abilita",    "Row:",
                           "Row:",       "Row:",      "Row built",   "Singola:",   "Item built",
                           "Item built", "Voce 2:",   "Other built", "Primo",      "Tab built",
                           "Terzo",      "Bar built", "Barra",       "Mode built", "Modo uno"}));
    // One line per failed lookup, in table order: 11 entries less the two found, form_caption and
    // Row, leave 9. A key missing from a section that exists is logged in capitals, while a
    // missing section is logged with the key as the table writes it.
    EXPECT_EQ(log_texts(), (QStringList{
                               "ERROR (get_field): Varname: FRAME1 not found (Section=[FORM])",
                               "ERROR (get_field): Varname: BT_SAVE not found (Section=[FORM])",
                               "ERROR (get_field): Varname: CHECK1 not found (Section=[FORM])",
                               "ERROR (get_field): Varname: SINGLE not found (Section=[LABELS])",
                               "ERROR (get_field): Varname: ITEM2 not found (Section=[LABELS])",
                               "ERROR (get_field): Section: [TABS] not found (varname=First)",
                               "ERROR (get_field): Section: [TABS] not found (varname=Third)",
                               "ERROR (get_field): Section: [TABS] not found (varname=Bar2)",
                               "ERROR (get_field): Section: [LIST] not found (varname=Mode1)",
                           }));
}

// Blanks around section names, keys and values are dropped and case is ignored, so "  FORM_CAPTION
// =  Window  " serves the form_caption entry with "Window".
TEST_F(WindowTexts, SectionOnTheFirstLineAndNamesInAnyCaseWithBlanks)
{
    write_language(QStringLiteral("fixture.ITA"), "  [form]  \r\n  FORM_CAPTION  =  Window  \r\n"
                                                  "frame1= Frame\r\n[Labels]\r\n row =Row:\r\n");
    ASSERT_TRUE(run(false));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Window"));
    EXPECT_EQ(window.frame->title(), QStringLiteral("Frame"));
    EXPECT_EQ(window.rows.at(2)->text(), QStringLiteral("Row:"));
}

// A key with nothing after the equals sign counts as found and clears the caption; only an absent
// key brings the built-in text. Row stands under [FORM] here, so the lookup in [LABELS] misses it
// and gives "Riga:".
TEST_F(WindowTexts, KeyInAnotherSectionTakesItsDefaultAndAnEmptyValueAnEmptyCaption)
{
    write_language(QStringLiteral("fixture.ITA"), "[FORM]\r\nform_caption=\r\nRow=Row in the wrong place\r\n"
                                                  "[LABELS]\r\nSingle=\r\n");
    ASSERT_TRUE(run(false));
    EXPECT_EQ(window.windowTitle(), QString());
    EXPECT_EQ(window.single->text(), QString());
    EXPECT_EQ(window.rows.at(0)->text(), QStringLiteral("Riga:"));
}

// The same window is filled twice, because the steam flag is read at each run and not fixed in the
// table.
TEST_F(WindowTexts, SteamKeysAreChosenByTheConnectedControllerAtTheRun)
{
    write_language(QStringLiteral("fixture.ITA"), kFullFile);
    scheda_connessa.STEAM_SUPPORTED = true;
    ASSERT_TRUE(run(false));
    EXPECT_EQ(window.single->text(), QStringLiteral("Single bar:"));
    EXPECT_EQ(window.rows.at(0)->text(), QStringLiteral("Row:"))
        << "an entry without a steam key reads its key";

    // A steam controller with a file that holds only the plain key: the default.
    write_language(QStringLiteral("fixture.ITA"), "[LABELS]\r\nSingle=Single:\r\n");
    // With steam on, the lookup asks for Single_BAR alone. It does not fall back to the plain
    // Single key, so the caption becomes "Singola:" and not "Single:".
    ASSERT_TRUE(run(false));
    EXPECT_EQ(window.single->text(), QStringLiteral("Singola:"));
    EXPECT_TRUE(log_texts().contains(
        QStringLiteral("ERROR (get_field): Varname: SINGLE_BAR not found (Section=[LABELS])")));
}

// Both files carry the same Russian words with a comma inside. The UTF-16LE file gives the whole
// value, while the code page file gives only the part before the comma.
TEST_F(WindowTexts, UnicodeFileAndCodePageFileGiveTheSameTexts)
{
    const QString cyrillic = QString::fromUtf8("Сохранить, всё");
    write_language(QStringLiteral("fixture.ITA"), utf16le_with_bom(QStringLiteral("[FORM]\r\nBT_save=") +
                                                                   cyrillic + QStringLiteral("\r\n")));
    ASSERT_TRUE(run(false));
    EXPECT_EQ(window.save->text(), cyrillic) << "a UTF-16LE value keeps its comma";

    // The same text in Windows-1251 under a Cyrillic language: cut at the comma.
    language_state.code_page = 1251;
    // The value is written as single bytes without a byte order mark, so the code page set above
    // decides how they are read.
    write_language(QStringLiteral("fixture.ITA"),
                   QByteArray("[FORM]\r\nBT_save=") +
                       QByteArray("\xD1\xEE\xF5\xF0\xE0\xED\xE8\xF2\xFC, \xE2\xF1\xB8") + QByteArray("\r\n"));
    ASSERT_TRUE(run(false));
    EXPECT_EQ(window.save->text(), QString::fromUtf8("Сохранить"));
}

// The two files are not merged. The maker-and-model file has no Frame1 key, so the frame shows the
// built-in "Cornice" although the general file has "Frame".
TEST_F(WindowTexts, MakerAndModelFileWinsAndOnlyTheLoadedFileCounts)
{
    connect_kelvaro();
    write_language(QStringLiteral("fixture_Kelvaro_Pelto 15-35.ITA"),
                   "[FORM]\r\nform_caption=Kelvaro window\r\n");
    write_language(QStringLiteral("fixture.ITA"), kFullFile);
    ASSERT_TRUE(run(true));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kelvaro window"));
    EXPECT_EQ(window.frame->title(), QStringLiteral("Cornice")) << "the general file's text is not used";
    EXPECT_FALSE(log_texts().join('\n').contains(QStringLiteral("Unable to open")));
}

TEST_F(WindowTexts, GeneralFileServesWhenTheMakerAndModelFileDoesNotLoad)
{
    write_language(QStringLiteral("fixture.ITA"), kFullFile);
    // Each case prepares a different reason for the first file to fail and names the file that the
    // single log line must mention. The general file then has to supply every text.
    const struct {
        const char* what;
        std::function<void()> prepare;
        QString first_file;
    } cases[] = {
        {"no maker-and-model file", [this] { connect_kelvaro(); },
         QStringLiteral("fixture_Kelvaro_Pelto 15-35.ITA")},
        {"no controller connected", [] {}, QStringLiteral("fixture_ID_NOT_FOUND_ID_NOT_FOUND.ITA")},
        {"a maker-and-model file of 801 lines",
         [this] {
             // The two lines above the loop and its 799 make 801, one more than a file may have;
             // the test after this one covers the 800 that still load.
             connect_kelvaro();
             QByteArray lines = "[FORM]\r\nform_caption=Too long\r\n";
             for (int i = 0; i < 799; ++i)
                 lines += "x=y\r\n";
             write_language(QStringLiteral("fixture_Kelvaro_Pelto 15-35.ITA"), lines);
         },
         QStringLiteral("fixture_Kelvaro_Pelto 15-35.ITA")},
        {"an empty maker-and-model file",
         [this] {
             connect_kelvaro();
             write_language(QStringLiteral("fixture_Kelvaro_Pelto 15-35.ITA"), QByteArray());
         },
         QStringLiteral("fixture_Kelvaro_Pelto 15-35.ITA")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scheda_connessa = info_scheda{};
        c.prepare();
        // The log is removed so that each case is compared with its own line only, not with those
        // of earlier cases.
        QFile::remove(program_log_path(clock.local_now().date()));
        ASSERT_TRUE(run(true));
        EXPECT_EQ(window.texts(), full_file_texts());
        EXPECT_EQ(log_texts(), QStringList{unable(c.first_file)});
        // The case's own file is removed so that it cannot serve a later case that connects the
        // same controller. Where no file was written, the call has no effect.
        QFile::remove(language_file(c.first_file));
    }
}

// The upper limit itself is accepted: 2 lines and 798 from the loop make exactly 800.
TEST_F(WindowTexts, MakerAndModelFileOf800LinesLoads)
{
    connect_kelvaro();
    QByteArray lines = "[FORM]\r\nform_caption=Just fits\r\n";
    for (int i = 0; i < 798; ++i)
        lines += "x=y\r\n";
    write_language(QStringLiteral("fixture_Kelvaro_Pelto 15-35.ITA"), lines);
    ASSERT_TRUE(run(true));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Just fits"));
}

// The log order shows the order of the attempts, the maker-and-model name first and the general
// name second.
TEST_F(WindowTexts, NeitherFileLoadsLeavesTwoLogLinesAndEveryCaption)
{
    EXPECT_FALSE(run(true));
    EXPECT_EQ(window.texts(), built_texts());
    EXPECT_EQ(log_texts(), (QStringList{unable(QStringLiteral("fixture_ID_NOT_FOUND_ID_NOT_FOUND.ITA")),
                                        unable(QStringLiteral("fixture.ITA"))}));
}

TEST_F(WindowTexts, NameThatWouldLeaveTheLanguageFolderIsRefused)
{
    // Without the refusal the model name below would reach a file of the
    // data folder through the folder "fixture_Kelvaro_".
    connect_kelvaro();
    // With this model the file name becomes fixture_Kelvaro_/../../outside.ITA. The first ".."
    // leads back to the language folder and the second to the data folder above it.
    modelli_caldaia[7][0] = QStringLiteral("/../../outside");
    QDir().mkpath(language_file(QStringLiteral("fixture_Kelvaro_")));
    write_file(data_path(QStringLiteral("outside.ITA")), "[FORM]\r\nform_caption=Outside\r\n");
    // This proves that the path really reaches the file. Without it the test could pass merely
    // because nothing was there to open.
    ASSERT_TRUE(QFile::exists(language_file(QStringLiteral("fixture_Kelvaro_/../../outside.ITA"))));
    write_language(QStringLiteral("fixture.ITA"), kFullFile);

    ASSERT_TRUE(run(true));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Window"));
    EXPECT_EQ(log_texts(), QStringList{unable(QStringLiteral("fixture_Kelvaro_/../../outside.ITA"))});

    // A backslash or two dots in a row are each enough for a refusal. The single dot in "Pelto
    // 1.5" below must pass, since real model names may contain one.
    for (const char* name : {"a\\b", "a..b"}) {
        EXPECT_TRUE(
            text_file(QStringLiteral("fixture"), {QStringLiteral("Kelvaro"), QLatin1String(name)}).refused)
            << name;
    }
    EXPECT_FALSE(
        text_file(QStringLiteral("fixture"), {QStringLiteral("Kelvaro"), QStringLiteral("Pelto 1.5")})
            .refused);
}

// The base name and the parts are joined with underscores and the current language code becomes
// the extension, so the same call yields another file once the language changes.
TEST_F(WindowTexts, TextFileNames)
{
    language_state.language_code = QStringLiteral("ENG");
    EXPECT_EQ(text_file(QStringLiteral("pargen")).path, language_file(QStringLiteral("pargen.ENG")));
    EXPECT_EQ(text_file(QStringLiteral("caldaia"), {"Kelvaro", "Pelto 15-35", "#0011AABBCCDD"}).path,
              language_file(QStringLiteral("caldaia_Kelvaro_Pelto 15-35_#0011AABBCCDD.ENG")));
    connect_kelvaro();
    EXPECT_EQ(connected_maker_model(), (QStringList{"Kelvaro", "Pelto 15-35"}));
}

TEST_F(WindowTexts, LaterEntriesAndLaterFilesAddToTheTexts)
{
    // A window with a second file (such as its user labels) loads it after
    // its own texts and applies a second table; the first texts stay.
    write_language(QStringLiteral("fixture.ITA"), kFullFile);
    ASSERT_TRUE(run(false));
    write_language(QStringLiteral("labels.ITA"), "[User_label]\r\nLabel_item1=Mine\r\n");
    // This load replaces the lines in righe_file, so the first table must have been applied before
    // it. The second apply touches only its own target, which is why item 2 keeps "Item 2:".
    ASSERT_GT(load_text_file(text_file(QStringLiteral("labels"))), 0);
    constexpr WindowText user[] = {
        {"User_label", "Label_item1", "Label user", on_element("Label_item", 1), TextPath::Plain}};
    apply_window_texts(&window, user, righe_file, false);
    EXPECT_EQ(window.items.at(1)->text(), QStringLiteral("Mine"));
    EXPECT_EQ(window.items.at(2)->text(), QStringLiteral("Item 2:"));
}

TEST_F(WindowTexts, InitialCaptionsAndMissingTargets)
{
    // The first caption fills a tab that has no entry in the table; the second takes precedence
    // over an entry's built-in text, "Cornice costruita" instead of "Cornice".
    constexpr InitialCaption captions[] = {{on_tab("TabStrip1", 2), "Secondo"},
                                           {on_control("Frame1"), "Cornice costruita"}};
    apply_initial_captions(&window, kEntries, captions);
    EXPECT_EQ(window.texts(), (QStringList{"Finestra",    "Cornice costruita",
                                           "Salva",       "Abilita",
                                           "Riga:",       "Riga:",
                                           "Riga:",       "Row built",
                                           "Singola:",    "Item built",
                                           "Item built",  "Voce 2:",
                                           "Other built", "Primo",
                                           "Secondo",     "Terzo",
                                           "Bar built",   "Barra",
                                           "Mode built",  "Modo uno"}));
    EXPECT_TRUE(missing_text_targets(&window, kEntries).isEmpty());

    // Most rows miss by one step: element 3 after 0 to 2, tabs 0 and 4 around 1 to 3, combo row 2
    // after 0 and 1. Label_other does exist but is a label, so asking it for a tab counts as
    // missing too.
    constexpr WindowText absent[] = {
        {"S", "a", "", on_control("Nowhere"), TextPath::Unicode},
        {"S", "b", "", on_element("Label_item", 3), TextPath::CodePage},
        {"S", "c", "", on_every_element("Label_none"), TextPath::CodePage},
        {"S", "d", "", on_tab("TabStrip1", 4), TextPath::CodePage},
        {"S", "e", "", on_tab("TabStrip1", 0), TextPath::CodePage},
        {"S", "f", "", on_tab("Label_other", 1), TextPath::CodePage},
        {"S", "g", "", on_combo_item("LB_mode", 2), TextPath::Plain},
    };
    EXPECT_EQ(missing_text_targets(&window, absent),
              (QStringList{"Nowhere", "Label_item(3)", "Label_none(*)", "TabStrip1 tab 4", "TabStrip1 tab 0",
                           "Label_other tab 1", "LB_mode row 2"}));

    // Absent targets are passed over; their lookups still log in order.
    write_language(QStringLiteral("fixture.ITA"), "[S]\r\n");
    ASSERT_GT(load_text_file(text_file(QStringLiteral("fixture"))), 0);
    const QStringList before = window.texts();
    apply_window_texts(&window, absent, righe_file, false);
    EXPECT_EQ(window.texts(), before);
    // The file holds just the section line, so all seven lookups find [S] and miss their key. The
    // count also shows that applying the initial captions and listing the missing targets logged
    // nothing.
    EXPECT_EQ(log_texts().size(), 7);
    EXPECT_EQ(log_texts().last(), QStringLiteral("ERROR (get_field): Varname: G not found (Section=[S])"));
}

TEST_F(WindowTexts, CaptionsReadBackByTarget)
{
    write_language(QStringLiteral("fixture.ITA"), kFullFile);
    ASSERT_TRUE(run(false));
    QStringList got;
    // An entry for a whole array gives one text and not one per element, so the 11 entries yield
    // 11 texts, with "Row:" appearing once.
    for (const WindowText& e : kEntries)
        got.append(target_caption(&window, e.target));
    EXPECT_EQ(got, (QStringList{"Window", "Frame", "Save", "Enable", "Row:", "Single:", "Item 2:", "First",
                                "Third", "Bar", "Mode one"}));
    EXPECT_EQ(target_caption(&window, on_control("Label_other")), QStringLiteral("Other built"));
    // An absent target reads back as an empty text, the same result as a caption that is really
    // empty; missing_text_targets is what tells the two apart.
    for (const TextTarget& absent : {on_control("Nowhere"), on_tab("TabStrip1", 4),
                                     on_combo_item("LB_mode", 2), on_every_element("Label_none")})
        EXPECT_EQ(target_caption(&window, absent), QString()) << target_text(absent).toStdString();
}

} // namespace
