/*
 * Drives the options dialog through its real widgets and checks what it shows, what Save writes
 * and what stays untouched. Each test first prepares shared global settings, boiler options and
 * controller identity, since the dialog takes its contents from them when open() builds it. The
 * boiler options come later: Timer1_Timer fills their frame once a TCP link is flagged, then stops
 * the timer. Save_file_Click carries the boxes back into the globals, the settings file and, if
 * the frame was filled, the option file of that maker and model. Because the globals outlive a
 * test, the fixture resets them both before and after it.
 */
#include "core/boileroptions.h"
#include "core/language.h"
#include "core/localdb.h"
#include "core/makers.h"
#include "core/messages.h"
#include "core/signalsalarms.h"
#include "core/vocabulary.h"
#include "core/wait.h"
#include "coreui/textfit.h"
#include "link/identity.h"
#include "link/linkports.h"
#include "link/rtumaster.h"
#include "link/tcplink.h"
#include "mainwin/filepicker.h"
#include "mainwin/quarvel_mdi.h"
#include "mainwin/setupmenu.h"

#include "tests/mainwin/mainwinfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

// Stands in for the file dialog, so no test blocks on a modal window. It hands back the preset
// answer, where an empty string means the user cancelled, and records the folder and filter of
// each request for later checks.
class AnsweringPicker final : public FilePicker {
public:
    QString open_file(QWidget*, const QString& folder, const QString& filter) override
    {
        folders.append(folder);
        filters.append(filter);
        return answer;
    }
    QString answer;
    QStringList folders;
    QStringList filters;
};

class SetupMenuDialog : public MainwinFixture {
protected:
    void SetUp() override
    {
        MainwinFixture::SetUp();
        // Only the address of a fixture member is handed over, so TearDown puts null back before
        // the fixture is destroyed.
        set_file_picker(&picker);
        reset_state();
        program_settings.language_path = data_path("lang") + "/";
        ASSERT_TRUE(QDir().mkpath(program_settings.app_path + "Setups"));
        STR_quarvel_trap_error = messaggi_predefiniti();
        carica_tabelle_costruttori();
        // The hook captures this fixture. It must be set after reset_state(), which empties all
        // hooks, and the same reset in TearDown removes it before the counter goes away.
        tcp_link_hooks.closed_connection = [this] { ++closed_links; };
        init_localdb();
    }
    void TearDown() override
    {
        // The dialog goes first, while the database, the globals and the picker it may use are
        // still in place.
        dialog.reset();
        chiudi_db();
        reset_state();
        set_file_picker(nullptr);
        MainwinFixture::TearDown();
    }
    static void reset_state()
    {
        // Emptying the hooks before the other resets keeps those from reaching the fixture's
        // counter of closed links.
        tcp_link_hooks = {};
        reset_tcp_link_state();
        reset_identity_state();
        opzioni_caldaia = OpzioniCaldaia{};
        file_personalizzati_scelti.clear();
    }
    void open()
    {
        // The fixed place makes the saved position predictable: 15 and 30 come back as MDI_TOP=15
        // and MDI_LEFT=30 in the settings file. On a second call the new dialog is built before
        // reset() destroys the previous one.
        dialog.reset(new Setup_menu([] { return WindowPlace{15, 30, 9000, 6000, 0}; }));
        dialog->show();
    }
    template <typename W> W* field(const QString& name) const
    {
        W* w = dialog->findChild<W*>(name);
        // The fatal ASSERT macros work only in functions returning void, so a missing widget is
        // reported here by name and null is still returned to the caller.
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    QCheckBox* option(int i) const { return field<QCheckBox>(QStringLiteral("Opzione_mnu_%1").arg(i)); }
    // Fakes a connection by setting the flag and the identity only; no socket is opened. Call it
    // before Timer1_Timer(), which looks for the link when deciding whether to fill the boiler
    // frame.
    void connect_controller(int maker, int model)
    {
        connesso_TCP = true;
        scheda_connessa.costruttore = static_cast<qint16>(maker);
        scheda_connessa.modello = static_cast<qint16>(model);
    }
    QByteArray read(const QString& path) const
    {
        QFile f(path);
        // The marker text keeps an absent file apart from one that exists but is empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    AnsweringPicker picker;
    std::unique_ptr<Setup_menu> dialog;
    int closed_links = 0;
};

TEST_F(SetupMenuDialog, OpensWithTheSettingsAndTheLanguageFile)
{
    program_settings.Unicode_Language = "ENG English_US CHSET=0 LCID=1033";
    program_settings.DATABASE = "vormex.mdb";
    program_settings.ODBC_MYSQL_CONNECTOR = "QMARIADB";
    program_settings.font_text_label = "Tahoma";
    dati_programma.AUTO_CONNECT_clienti = "12";
    dati_programma.AUTO_SAVE_CONNECT = 1;
    opzioni_caldaia.CUSTOM_SIGNAL_FILE = "/lang/segnali.txt";
    program_state.command_line = "-C 12 -Q segreto-di-servizio -E";
    // Only the setting names English in this test; set_unicode_language is not called, and the
    // captions still come from the ITA file. The file leaves out most keys on purpose, so both its
    // own texts and the built-in defaults are exercised.
    write_file(data_path("lang/mnu_setup.ITA"), "[FORM]\r\nform_caption=Opzioni\r\n[GENERALI]\r\nLingua=Lingua:\r\n"
                                                "Auto_reconnect=Salva connessione\r\n[BOILER]\r\ncoclea2=Coclea due\r\n");
    open();
    EXPECT_EQ(dialog->windowTitle(), "Opzioni");
    EXPECT_EQ(field<QLabel>("Label_0")->text(), "Lingua:");
    EXPECT_EQ(field<QLabel>("Label_1")->text(), "Salva connessione");
    EXPECT_EQ(field<QCheckBox>("Opzione_Auto_reconnect")->text(), "Salva in uscita la connessione")
        << "the box shares the label's key: it keeps its own text";
    EXPECT_EQ(option(0)->text(), "Coclea due");
    EXPECT_EQ(option(1)->text(), "Valvola stellare/Iniettore") << "missing key: built-in default";
    EXPECT_EQ(field<QPushButton>("Save_file")->text(), "Save");

    EXPECT_EQ(field<QComboBox>("Language")->count(), 14);
    EXPECT_EQ(field<QComboBox>("Language")->itemText(0), "ITA Italian CHSET=0 LCID=1040");
    EXPECT_EQ(field<QComboBox>("Language")->currentText(), "ENG English_US CHSET=0 LCID=1033");
    EXPECT_EQ(field<QLineEdit>("Auto_reconnect")->text(), "12");
    EXPECT_EQ(field<QLineEdit>("Import_nomefile_0")->text(), "/lang/segnali.txt");
    EXPECT_EQ(field<QLineEdit>("Import_Database")->text(), "vormex.mdb");
    EXPECT_TRUE(field<QCheckBox>("Opzione_Auto_reconnect")->isChecked());
    EXPECT_FALSE(field<QCheckBox>("Opzione_CHK_newversion")->isChecked());
    EXPECT_EQ(field<QComboBox>("DSN_Providers")->currentText(), "QMARIADB");
    EXPECT_EQ(field<QComboBox>("LB_font_text_label")->currentText(), "Tahoma");
    // The mask has a fixed look: a value of 19 characters becomes 8 asterisks, so not even its
    // length shows. The arguments around it stay readable.
    EXPECT_EQ(field<QLineEdit>("Command_args")->text(), "-C 12 -Q ******** -E") << "the -Q value is never shown";
    EXPECT_TRUE(field<QLineEdit>("Command_args")->isReadOnly());

    EXPECT_TRUE(field<QGroupBox>("Frame_main_1")->isHidden());
    EXPECT_FALSE(field<QLabel>("Label3")->isHidden());
    EXPECT_EQ(field<QLabel>("Label3")->font().pointSize(), 18) << "red 18-point type";
    EXPECT_TRUE(dialog->Timer1().isActive());
    // Calling the handler directly, here and in the tests below, makes the tick happen at a known
    // moment instead of waiting for the timer.
    dialog->Timer1_Timer();
    EXPECT_TRUE(field<QGroupBox>("Frame_main_1")->isHidden()) << "no TCP link yet";
    EXPECT_TRUE(dialog->Timer1().isActive());
}

// The start-up customer's label and the save-at-exit box read one key of the
// language file; each shows its own meaning, with the shipped file and with a
// language that has no file.
TEST_F(SetupMenuDialog, AutoConnectLabelAndSaveAtExitBoxShowTheirOwnCaptions)
{
    ASSERT_TRUE(QDir().mkpath(data_path("lang")));
    // QFile::copy does not overwrite and returns false if the target exists, so this relies on the
    // test's data folder having no such file yet.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUARVEL_LANGUAGE_DIR "/mnu_setup.ITA"), data_path("lang/mnu_setup.ITA")));
    const struct {
        const char* language;
        const char* label;
        const char* language_label;
    } cases[] = {
        {"ITA Italian CHSET=0 LCID=1040", "Connessione automatica caricamento:", "Linguaggio:"},
        {"ENG English_US CHSET=0 LCID=1033", "Auto connection:", "Language:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        program_settings.Unicode_Language = QString::fromLatin1(c.language);
        // The setting alone does not switch the active language, so both are set, and before
        // open(), which picks the captions. Only the ITA file was copied, so the English round has
        // to use built-in texts.
        set_unicode_language(program_settings.Unicode_Language);
        open();
        EXPECT_EQ(field<QLabel>("Label_1")->text(), QString::fromLatin1(c.label));
        EXPECT_EQ(field<QCheckBox>("Opzione_Auto_reconnect")->text(), "Salva in uscita la connessione");
        EXPECT_EQ(field<QLabel>("Label_0")->text(), QString::fromLatin1(c.language_label));
    }
}

// A settings file without a driver: the driver box shows no placeholder, and
// Save writes none into the settings file.
TEST_F(SetupMenuDialog, NoDriverShowsAnEmptyBoxAndSavesNoPlaceholder)
{
    write_ini("[GLOBAL]\r\nMDI_MODE=0\r\n[PATH]\r\nDATABASE=vormex.mdb\r\n");
    ASSERT_EQ(load(), 300);
    carica_dati_programma({});
    open();
    EXPECT_EQ(field<QComboBox>("DSN_Providers")->currentText(), "");
    dialog->Save_file_Click();
    const QByteArray ini = read_ini();
    // The line breaks on both sides make this match a whole line with nothing after the equals
    // sign, not just the start of a longer value.
    EXPECT_TRUE(ini.contains("\r\nODBC_MYSQL_CONNECTOR=\r\n")) << ini.constData();
    EXPECT_FALSE(ini.contains("NOT_FOUND")) << ini.constData();
}

TEST_F(SetupMenuDialog, ConnectedControllerFillsTheOptionsOnceAndSaveWritesEverything)
{
    opzioni_caldaia.opzione_Stellare = 1;
    opzioni_caldaia.opzione_pressione = 1;
    connect_controller(1, 1);
    open();
    dialog->Timer1_Timer();
    EXPECT_FALSE(field<QGroupBox>("Frame_main_1")->isHidden());
    EXPECT_TRUE(field<QLabel>("Label3")->isHidden()) << "the frame covers \"Connection closed\"";
    EXPECT_FALSE(dialog->Timer1().isActive()) << "filled once";
    EXPECT_EQ(field<QLineEdit>("RIC_Customer")->text(), nome_costruttore(1));
    EXPECT_EQ(field<QLineEdit>("RIC_Boiler")->text(), nome_modello(1, 1));
    // Box numbers follow the order of the keys in the option file, counted from 0: Coclea2 is 0,
    // Stellare is 1 and pressione is 8. The two options set above therefore tick boxes 1 and 8 and
    // leave 0 clear.
    EXPECT_FALSE(option(0)->isChecked());
    EXPECT_TRUE(option(1)->isChecked());
    EXPECT_TRUE(option(8)->isChecked());
    // The boiler-options frame, hidden during the every-window check, fits
    // its texts too (the font and driver lists hold the system's names).
    process_pending_events();
    // Pending events are processed first so that the frame just shown has its final layout before
    // its texts are measured.
    for (const TestoTagliato& cut : testi_tagliati(dialog.get())) {
        EXPECT_TRUE(cut.control.startsWith("LB_font_") || cut.control == "DSN_Providers")
            << cut.control.toStdString() << ": " << cut.text.toStdString();
    }

    // These edits last until Save because the fill has already happened and the timer is off;
    // another fill would copy the stored options over them.
    option(0)->setChecked(true);
    option(8)->setChecked(false);
    field<QCheckBox>("Opzione_CHK_newversion")->setChecked(true);
    // Entries in the driver list carry a number in front. Save keeps the bare name, so "2: QMYSQL"
    // is stored as QMYSQL.
    field<QComboBox>("DSN_Providers")->setCurrentText("2: QMYSQL");
    field<QComboBox>("Language")->setCurrentIndex(1);
    picker.answer = data_path("lang/allarmi.txt");
    // The argument picks the box: 0 is the signal file, 1 the alarm file. Only the alarm file is
    // chosen here, which is why CUSTOM_SIGNAL_FILE stays empty in the saved file.
    dialog->Import_nomefile_Click(1);
    EXPECT_EQ(picker.folders, QStringList{program_settings.language_path});
    dialog->Save_file_Click();
    EXPECT_TRUE(dialog->isHidden()) << "Save closes the dialog";

    EXPECT_EQ(opzioni_caldaia.opzione_Coclea2, 1);
    EXPECT_EQ(opzioni_caldaia.opzione_pressione, 0);
    // The two numbers in the name are maker and model. The whole text is compared, so key order,
    // line ends and the zeros for unticked boxes are all part of the check.
    EXPECT_EQ(read(program_settings.app_path + "Setups/mnu_setup_1_1.ini"),
              "[OPTION]\r\nCoclea2=1\r\nStellare=1\r\nsecondaria=0\r\naspiratore=0\r\ngriglia=0\r\nceneri=0\r\n"
              "scambiatore=0\r\nLambda=0\r\npressione=0\r\n[PATH]\r\nCUSTOM_SIGNAL_FILE=\r\nCUSTOM_ALARM_FILE=" +
                  data_path("lang/allarmi.txt").toUtf8() + "\r\n\r\n");
    EXPECT_EQ(program_settings.ODBC_MYSQL_CONNECTOR, "QMYSQL");
    EXPECT_EQ(language_state.language_code, "ENG");
    EXPECT_EQ(closed_links, 0) << "same database: the link stays";
    const QByteArray ini = read_ini();
    EXPECT_TRUE(ini.contains("MDI_TOP=15\r\nMDI_LEFT=30\r\n"));
    EXPECT_TRUE(ini.contains("Unicode_Language=ENG English_US CHSET=0 LCID=1033\r\n"));
    EXPECT_TRUE(ini.contains("QUARVEL_CHK_NEWVER=1\r\n"));
    EXPECT_TRUE(ini.contains("ODBC_MYSQL_CONNECTOR=QMYSQL\r\n"));
    EXPECT_TRUE(ini.contains("CUSTOM_ALARM_FILE=" + data_path("lang/allarmi.txt").toUtf8()));
}

// A signal or alarm file picked in the dialog is read from where it was
// picked, at the next connection and after a restart; a full path that only
// an option file names stays out.
TEST_F(SetupMenuDialog, PickedSignalAndAlarmFilesLoadFromThePickedPath)
{
    const QString signals_path = data_path("lang/segnali_caldaia.txt");
    const QString alarms_path = data_path("lang/allarmi_caldaia.txt");
    write_file(signals_path, "[STR_signals]\r\nSTR_0=Coclea\r\nSTR_1=Ventola\r\n");
    write_file(alarms_path, "[STR_alarm]\r\nSTR_0=Allarme proprio\r\nSTR_1=Secondo\r\n");
    connect_controller(3, 12);
    open();
    dialog->Timer1_Timer();
    picker.answer = signals_path;
    dialog->Import_nomefile_Click(0);
    picker.answer = alarms_path;
    dialog->Import_nomefile_Click(1);
    dialog->Save_file_Click();
    EXPECT_TRUE(read_ini().contains("CUSTOM_SIGNAL_FILE=" + signals_path.toUtf8() + "\r\n"));

    // Repeats the loading steps of a connection without a link. The order matters: the option file
    // supplies the two custom paths, and the second call reads the files they name.
    const auto connect_again = [] {
        carica_opzioni_caldaia(boiler_options_path(3, 12));
        carica_segnali_allarmi();
    };
    connect_again();
    EXPECT_EQ(opzioni_caldaia.CUSTOM_SIGNAL_FILE, signals_path);
    EXPECT_EQ(STR_signals, (QStringList{"Coclea", "Ventola"}));
    EXPECT_EQ(STR_alarm, (QStringList{"Allarme proprio", "Secondo"}));

    // After a restart the settings file still knows the user's choice.
    file_personalizzati_scelti.clear();
    // The list of picked files in memory was just emptied, so these two calls have to restore the
    // user's choice from the settings file. Without it the full paths in the option file would be
    // refused like the foreign one below.
    ASSERT_EQ(load(), 300);
    carica_dati_programma({});
    connect_again();
    EXPECT_EQ(STR_signals, (QStringList{"Coclea", "Ventola"}));

    // Another boiler's option file naming a full path of its own: refused.
    const QString foreign = data_path("lang/altro.txt");
    write_file(foreign, "[STR_signals]\r\nSTR_0=Estraneo\r\n");
    write_file(boiler_options_path(4, 1), "[PATH]\r\nCUSTOM_SIGNAL_FILE=" + foreign.toUtf8() + "\r\n");
    carica_opzioni_caldaia(boiler_options_path(4, 1));
    carica_segnali_allarmi();
    // The foreign file exists and holds a valid entry, so the built-in "Signal 1" comes from the
    // refusal and not from a missing file. value(0) gives an empty string if the list is empty,
    // where indexing would be out of range.
    EXPECT_EQ(STR_signals.value(0), "Signal 1");
    EXPECT_TRUE(log_texts().contains("ERROR (IMPORT_language_file): Unable to open " + foreign));
}

TEST_F(SetupMenuDialog, SaveWithoutAFilledFrameLeavesTheOptionFile)
{
    // A controller on RS485 (or none): the frame never fills.
    scheda_connessa.costruttore = 2;
    scheda_connessa.modello = 1;
    opzioni_caldaia.opzione_Lambda = 1;
    const QString path = program_settings.app_path + "Setups/mnu_setup_2_1.ini";
    write_file(path, "[OPTION]\r\nLambda=1\r\n");
    open();
    dialog->Timer1_Timer();
    dialog->Save_file_Click();
    // The boxes were never filled, so writing them out would turn Lambda=1 into 0. Save must
    // therefore skip both the file and the options in memory.
    EXPECT_EQ(read(path), "[OPTION]\r\nLambda=1\r\n");
    EXPECT_EQ(opzioni_caldaia.opzione_Lambda, 1);
    // With no frame filled, Save must not create an option file for maker 0 and model 0 either.
    EXPECT_FALSE(QFile::exists(program_settings.app_path + "Setups/mnu_setup_0_0.ini"));
    EXPECT_TRUE(QFile::exists(ini_path())) << "the settings are still written";
}

TEST_F(SetupMenuDialog, DatabaseSwitchClosesTheLinkAndReopensTheDatabase)
{
    open();
    picker.answer = "/media/d/archivio/clienti.mdb";
    // Picking only changes the text box. The link and the open database are left alone until Save.
    dialog->Import_Database_Click();
    EXPECT_EQ(picker.folders, QStringList{program_settings.app_path});
    EXPECT_EQ(field<QLineEdit>("Import_Database")->text(), "clienti.mdb") << "the folder is dropped";
    dialog->Save_file_Click();
    EXPECT_EQ(closed_links, 1);
    EXPECT_TRUE(log_texts().contains("Setup_menu:Save_file_Click() Closing connection...."));
    EXPECT_EQ(program_settings.DATABASE, "clienti.mdb");
    EXPECT_TRUE(localdb_available());
    // Only the file name survives from the picked path, so the database is opened, and created if
    // needed, beside the program's other data and not in the picked folder.
    EXPECT_EQ(localdb_path(), program_settings.app_path + "clienti.mdb") << "opened in the data folder";
    EXPECT_TRUE(QFile::exists(program_settings.app_path + "clienti.mdb"));
    EXPECT_FALSE(QFile::exists("/media/d/archivio/clienti.mdb"));
    EXPECT_TRUE(read_ini().contains("DATABASE=clienti.mdb\r\n"));
}

TEST_F(SetupMenuDialog, DatabasePickerRefusalsAndCaseOnlyChanges)
{
    open();
    const QLineEdit* box = field<QLineEdit>("Import_Database");
    picker.answer = "/tmp/CLIENTI.MDB";
    dialog->Import_Database_Click();
    // A refusal shows as one message and an unchanged box, whereas the cancelled pick further down
    // leaves the box alone too.
    EXPECT_EQ(notes.messages, QStringList{"Connessione Chiusa"});
    EXPECT_EQ(box->text(), "vormex.mdb");
    picker.answer.clear();
    dialog->Import_Database_Click();
    EXPECT_EQ(box->text(), "vormex.mdb") << "cancelled";
    picker.answer = "/tmp/VORMEX.mdb";
    dialog->Import_Database_Click();
    EXPECT_EQ(box->text(), "VORMEX.mdb");
    dialog->Save_file_Click();
    // Save compares the names without regard to case: VORMEX.mdb equals vormex.mdb, so the link
    // stays open and the setting keeps its old spelling even though the box shows the new one.
    EXPECT_EQ(closed_links, 0) << "a change of case only is no switch";
    EXPECT_EQ(program_settings.DATABASE, "vormex.mdb");
}

TEST_F(SetupMenuDialog, CloseAppliesNothing)
{
    open();
    field<QLineEdit>("Import_Database");
    field<QCheckBox>("Opzione_CHK_newversion")->setChecked(true);
    dialog->Close_win_Click();
    EXPECT_TRUE(dialog->isHidden());
    EXPECT_EQ(dati_programma.QUARVEL_CHK_NEWVER, 0);
    // No settings file exists before the test, so its absence shows that Close wrote nothing at
    // all.
    EXPECT_FALSE(QFile::exists(ini_path()));
}

// Goes through the main window's menu rather than open(), so the fixture's own dialog stays null.
// Comparing the two pointers shows that a second command reuses the loaded window.
TEST_F(SetupMenuDialog, MenuCommandOpensTheRegisteredDialogOnce)
{
    auto window = std::make_unique<Quarvel_mdi>();
    window->esegui_menu("MNU_Opzioni_mnu");
    QWidget* first = window->finestre().loaded(kSetupMenuWindow);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->objectName(), "Setup_menu");
    window->esegui_menu("MNU_Opzioni_mnu");
    EXPECT_EQ(window->finestre().loaded(kSetupMenuWindow), first) << "it exists once";
    // The window leaves the link's ports before it goes, so the next window
    // does not reach into this one's.
    attach_MSComm1(nullptr);
    attach_Winsock1(nullptr);
    window.reset();
}

} // namespace
