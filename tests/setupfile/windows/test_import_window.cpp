// The import window offscreen: the file dialog answered by the test, the
// import of a golden file, a refusal, the key filter of the lists, the
// captions of both dialogs; with QUARVEL_SCREENSHOTS set to a folder, both
// dialogs are saved there as pictures.

#include "core/enumnames.h"
#include "core/makers.h"
#include "core/messages.h"
#include "core/programsettings.h"
#include "core/valuedisplay.h"
#include "link/identity.h"
#include "link/importedsetup.h"
#include "link/tcplink.h"
#include "setupfile/exportwindow.h"
#include "setupfile/importwindow.h"
#include "setupfile/setupbuffer.h"
#include "setupfile/setupfiledialogs.h"
#include "tests/setupfile/windows/answeringdialogs.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Drives the export and import windows by calling their click slots or sending key events, then
// checks their controls, found by object name, and the link and setup globals they change. Those
// globals outlive a window, so SetUp puts them in a known state before each test and TearDown
// clears the ones a test may have changed. A test sets the globals, the dialog's answer and the
// files on disk first and builds the window afterwards, where the window takes its contents from
// them.
class SetupWindows : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        init_enum_names();
        carica_tabelle_costruttori();
        STR_quarvel_trap_error = messaggi_predefiniti();
        reset_identity_state();
        reset_imported_header();
        reset_righe_setup();
        // Starts false so that a true value after Import_file_Click proves that this import set
        // it.
        file_setup_caricato = false;
        // The tests expect the folder boiler_setup directly under this path, both where the file
        // dialog opens and in the export's Dir1 box.
        program_settings.app_path = dir.path() + QLatin1Char('/');
        set_setup_file_dialogs(&dialogs);
    }
    void TearDown() override
    {
        // The dialogs object is a member of the fixture and dies with it, so the registered
        // pointer must be withdrawn here.
        set_setup_file_dialogs(nullptr);
        // DesignCaptionsLayoutAndScreenshots sets this to true without any real link; left so, it
        // would make later tests look connected.
        connesso_TCP = false;
        reset_identity_state();
        reset_imported_header();
        file_setup_caricato = false;
        STR_quarvel_trap_error = {};
        ServicesFixture::TearDown();
    }
    // Finds a control by object name and class together: a control of the right name but another
    // class also comes back as null. The failure prints the name looked for.
    template <class W> static W* child(QWidget& w, const char* name)
    {
        W* c = w.findChild<W*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Sends a key press that carries only its text, with key code 0, so a filter has to judge the
    // character. sendEvent delivers before it returns, so the event can live on the stack and the
    // box's text can be checked at once.
    static void type(QWidget* box, QChar c)
    {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
    AnsweringDialogs dialogs;
};

// What the import says of the golden file's clock events and valves: its
// header lists them and it holds none; of its controller's 30 events, those
// past the 25th lie on the clock's registers.
const QString kNoEvents = QStringLiteral("Eventi orologio 26-30 esclusi: starebbero sui registri dell'orologio (da "
                                         "8100); valgono solo gli eventi 1-25\n"
                                         "Eventi orologio non presenti nel file, saltati: 1 2 3 4 5 6 7 8 9 10 11 12 "
                                         "13 14 15 16 17 18 19 20 21 22 23 24 25");
// Neither this text nor kNoEvents ends in a line break; the tests put one between the two, and the
// valves end the report.
const QString kNoValves = QStringLiteral("Valvole miscelatrici non presenti nel file, saltate: 1 2 3 4 5 6 7 8 9 10 11 "
                                         "12 13 14 15 16 17 18 19 20");
// What each list the header filled took from the golden file: nothing.
const QString kNoneTaken = QStringLiteral("Ricette importate, elenco del file: nessuna\n"
                                          "Eventi orologio importati, elenco del file: nessuno\n"
                                          "Valvole miscelatrici importate, elenco del file: nessuna\n");

TEST_F(SetupWindows, ImportOfTheGoldenFileFillsListsAndResult)
{
    ImportRicetteWindow w;
    dialogs.answer = QStringLiteral(SETUPFILE_TEST_DATA "/golden/m3_153_pid.txt");
    // A marker value: the golden file says 4, so 9 still standing after the choice shows the
    // header was not read, and 4 after the import shows it was.
    file_header_parm.MAX_RICETTE = 9;
    w.Import_nomefile_Click();
    EXPECT_EQ(file_header_parm.MAX_RICETTE, 9) << "choosing reads no file";
    EXPECT_EQ(dialogs.asked_filter, QStringLiteral("Text (*.txt *.Txt *.TXT)"));
    EXPECT_EQ(dialogs.asked_folder, dir.filePath(QStringLiteral("boiler_setup")));
    EXPECT_EQ(child<QLineEdit>(w, "Import_nomefile")->text(), dialogs.answer);

    w.Import_file_Click();

    EXPECT_TRUE(file_setup_caricato);
    EXPECT_EQ(file_setup_nome, dialogs.answer);
    // The file's header lists recipes 1 to 4, clock events 1 to 25 and
    // valves 1 to 20, of which it holds none.
    EXPECT_EQ(child<QLineEdit>(w, "Export_ricette")->text(), QString());
    // A list keeps only the numbers that the header names and the file also holds; with no event
    // section in the file, 1 to 25 shrinks to nothing.
    EXPECT_EQ(child<QLineEdit>(w, "Export_orologio")->text(), QString());
    EXPECT_EQ(child<QLineEdit>(w, "Export_valvole")->text(), QString());
    // The whole text is compared, so the order counts too: success lines, what was taken, then
    // skipped recipes, events and valves.
    EXPECT_EQ(child<QPlainTextEdit>(w, "Import_analisi")->toPlainText(),
              QStringLiteral("Setup caricato correttamente\nconsultare i menu RICETTE, PARAMETRI\n"
                             "ZENTACONTROL e VALVOLE MISCELATRICI\n") +
                  kNoneTaken + QStringLiteral("Ricette non presenti nel file, saltate: 1 2 3 4\n") +
                  kNoEvents + QLatin1Char('\n') + kNoValves);
    EXPECT_EQ(file_header_parm.MAX_RICETTE, 4);

    // A refusal says only why, and names its message.
    child<QLineEdit>(w, "Import_nomefile")->clear();
    // With the name box empty the import is refused before any file is opened.
    w.Import_file_Click();
    EXPECT_EQ(notes.messages, QStringList{messaggio(3)});
    // The refusal replaces the earlier report instead of being added below it.
    EXPECT_EQ(child<QPlainTextEdit>(w, "Import_analisi")->toPlainText(), messaggio(3));
    EXPECT_TRUE(file_setup_caricato);
    EXPECT_EQ(file_header_parm.MAX_RICETTE, 4) << "no file read: the last import stays";
}

// A file of an older export from a five-recipe controller: its header names
// recipe 5, which it left out. The import keeps the list to the recipes the
// file holds and says which one it skipped.
TEST_F(SetupWindows, OlderFileNamingARecipeItLeftOutSaysSo)
{
    QFile golden(QStringLiteral(SETUPFILE_TEST_DATA "/golden/m3_153_pid.txt"));
    // Opened without text mode, so the CR LF line ends stay in the bytes and the replacement below
    // can match them.
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    QByteArray text = golden.readAll();
    text.replace("MAX_RICETTE=4\r\nRICETTE_PRESENTI=1 2 3 4 \r\n", "MAX_RICETTE=5\r\nRICETTE_PRESENTI=1 2 3 4 5 \r\n");
    // QByteArray::replace changes nothing when its pattern is absent; this stops the test if the
    // golden file no longer has those two header lines.
    ASSERT_TRUE(text.contains("RICETTE_PRESENTI=1 2 3 4 5 "));
    // Gives recipes 1 to 4 one section each, with VVx0 at 10, 20, 30 and 40, and recipe 5 none.
    // One key is enough for a recipe to count as held, so the header's 1 to 5 becomes 1 to 4
    // imported and 5 skipped.
    for (int n = 1; n <= 4; ++n)
        text += "[RICETTE_COMBURENTE%" + QByteArray::number(n) + "]\r\nVVx0=" + QByteArray::number(10 * n) +
                "\r\n\r\n";
    const QString path = data_path(QStringLiteral("older.txt"));
    write_file(path, text);
    ImportRicetteWindow w;
    child<QLineEdit>(w, "Import_nomefile")->setText(path);

    w.Import_file_Click();

    EXPECT_TRUE(file_setup_caricato);
    EXPECT_EQ(child<QLineEdit>(w, "Export_ricette")->text(), QStringLiteral("1 2 3 4"));
    EXPECT_EQ(child<QPlainTextEdit>(w, "Import_analisi")->toPlainText(),
              QStringLiteral("Setup caricato correttamente\nconsultare i menu RICETTE, PARAMETRI\n"
                             "ZENTACONTROL e VALVOLE MISCELATRICI\n"
                             "Ricette importate, elenco del file: 1 2 3 4\n"
                             "Eventi orologio importati, elenco del file: nessuno\n"
                             "Valvole miscelatrici importate, elenco del file: nessuna\n"
                             "Ricette non presenti nel file, saltate: 5\n") +
                  kNoEvents + QLatin1Char('\n') + kNoValves);
    // Skipped entries are told in the report alone; the user gets no message for them.
    EXPECT_TRUE(notes.messages.isEmpty());
}

TEST_F(SetupWindows, ListsTakeDigitsBlanksAndBackspaceOnly)
{
    ImportRicetteWindow w;
    QLineEdit* recipes = child<QLineEdit>(w, "Export_ricette");
    QLineEdit* valves = child<QLineEdit>(w, "Export_valvole");
    // Typed one character at a time, because setText would bypass the key filter. Of the six, 1,
    // the blank and 2 stay, while a, the comma and x are dropped.
    for (QChar c : QStringLiteral("1a 2,x"))
        type(recipes, c);
    EXPECT_EQ(recipes->text(), QStringLiteral("1 2"));
    // The valves box does not filter: the letter stays in it.
    for (QChar c : QStringLiteral("3a"))
        type(valves, c);
    EXPECT_EQ(valves->text(), QStringLiteral("3a"));
}

TEST_F(SetupWindows, DesignCaptionsLayoutAndScreenshots)
{
    // The link state and the board's counts are set before the windows are built: the recipe list
    // is checked straight after construction, and 4 recipes give "1 2 3 4 " with a trailing blank.
    connesso_TCP = true;
    scheda_connessa.MAX_RICETTE = 4;
    scheda_connessa.MAX_RTC_PROG = 30;
    scheda_connessa.MAX_VALV_MISCEL = 20;
    ExportRicetteWindow e;
    ImportRicetteWindow i;
    EXPECT_EQ(e.windowTitle(), QStringLiteral("Export Setup"));
    EXPECT_EQ(i.windowTitle(), QStringLiteral("Import Setup"));
    EXPECT_EQ(child<QGroupBox>(e, "Frame1")->title(), QStringLiteral("Opzioni export"));
    EXPECT_EQ(child<QLabel>(e, "Label_nomefile")->text(), QStringLiteral("Nome del file"));
    EXPECT_EQ(child<QCheckBox>(e, "Export_ricette_opz_8")->text(), QStringLiteral("PID generali"));
    EXPECT_EQ(child<QLabel>(i, "Label_PRorologio")->text(),
              QStringLiteral("Programmi da importare separati da spazio"));
    EXPECT_EQ(child<QRadioButton>(i, "Option_import_1")->text(), QStringLiteral("Import per Vormex ML"));
    EXPECT_TRUE(child<QRadioButton>(i, "Option_import_0")->isChecked());
    EXPECT_EQ(child<QLineEdit>(e, "Export_ricette")->text(), QStringLiteral("1 2 3 4 "));
    // isHidden is asked rather than isVisible, since the windows are not shown yet and every child
    // would count as not visible.
    EXPECT_FALSE(child<QPushButton>(e, "Export_file")->isHidden());
    EXPECT_TRUE(child<QLabel>(e, "Wait_msg")->isHidden());
    EXPECT_EQ(child<QLineEdit>(e, "Dir1")->text(), QDir::toNativeSeparators(dir.filePath(QStringLiteral("boiler_setup"))));
    // Frames side by side, 5775 and 4335 twips wide.
    EXPECT_EQ(child<QGroupBox>(e, "Frame1")->width(), 385);
    EXPECT_EQ(child<QGroupBox>(e, "Frame2")->x(), 385 + 4);
    EXPECT_GE(e.width(), 385 + 4 + 289);
    // Every caption fits its control.
    for (QWidget* w : {static_cast<QWidget*>(&e), static_cast<QWidget*>(&i)}) {
        // QAbstractButton takes in push buttons, check boxes and radio buttons at any depth. A
        // size hint may exceed the real width by 2 pixels before the caption counts as cut.
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            EXPECT_LE(b->sizeHint().width(), b->width() + 2) << b->objectName().toStdString();
        for (QLabel* l : w->findChildren<QLabel*>())
            EXPECT_LE(l->sizeHint().width(), l->width() + 2) << l->objectName().toStdString();
    }

    const QString shots = qEnvironmentVariable("QUARVEL_SCREENSHOTS");
    // Without the variable the test ends here, with all its checks done and no window shown.
    if (shots.isEmpty())
        return;
    e.show();
    i.show();
    // A sample path for the picture only; no import is started with it.
    child<QLineEdit>(i, "Import_nomefile")->setText(QStringLiteral("/home/tecnico/boiler_setup/setup.txt"));
    QApplication::processEvents();
    EXPECT_TRUE(e.grab().save(QDir(shots).filePath(QStringLiteral("setup2-export.png"))));
    EXPECT_TRUE(i.grab().save(QDir(shots).filePath(QStringLiteral("setup2-import.png"))));
}

TEST_F(SetupWindows, CaptionsFromTheLanguageFiles)
{
    // The slash is needed because the file names are appended directly to this path.
    program_settings.language_path = dir.filePath(QStringLiteral("language")) + QLatin1Char('/');
    write_file(program_settings.language_path + QStringLiteral("export.ITA"),
               "[FORM]\r\nform_caption=Esporta\r\n[RICETTE]\r\nPID_generali=PID generali nuovi\r\n"
               "[VARIE]\r\nNomefile=File:\r\n");
    write_file(program_settings.language_path + QStringLiteral("Import.ITA"),
               "[FORM]\r\nImport_file=Importa\r\nImport_mode_ML=Compatto\r\n");
    // Built only after both files are written, since the captions are checked straight after
    // construction.
    ExportRicetteWindow e;
    ImportRicetteWindow i;
    EXPECT_EQ(e.windowTitle(), QStringLiteral("Esporta"));
    EXPECT_EQ(child<QCheckBox>(e, "Export_ricette_opz_8")->text(), QStringLiteral("PID generali nuovi"));
    EXPECT_EQ(child<QLabel>(e, "Label_nomefile")->text(), QStringLiteral("File:"));
    EXPECT_EQ(child<QGroupBox>(e, "Frame1")->title(), QStringLiteral("Opzioni Export")); // the key's default
    // Import.ITA has no form_caption, so the title stays the one seen without a language file.
    EXPECT_EQ(i.windowTitle(), QStringLiteral("Import Setup"));
    EXPECT_EQ(child<QPushButton>(i, "Import_file")->text(), QStringLiteral("Importa"));
    EXPECT_EQ(child<QRadioButton>(i, "Option_import_1")->text(), QStringLiteral("Compatto"));
    EXPECT_EQ(child<QLabel>(i, "Label_valvole")->text(),
              QStringLiteral("Valvole miscelatrici da importare separate da spazio"));
}

} // namespace
