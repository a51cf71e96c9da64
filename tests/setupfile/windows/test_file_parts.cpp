// What the windows offer, a drop writes and the printout prints as an
// imported setup file's, against the parts the last import read from it. The
// files are real exports of the controller simulator: FA, and FB of the same
// controller with every value one more; the simulator's write log judges
// what reached the controller, its seed what each file holds.

#include "tests/setupfile/windows/answeringdialogs.h"
#include "tests/setupfile/windows/importedfilefixture.h"
#include "tests/setupfile/windows/partsfiles.h"
#include "tests/setupfile/windows/recipedrop.h"

#include "core/messages.h"
#include "datawindow/writepath.h"
#include "editors/pargen.h"
#include "editors/pargenfields.h"
#include "editors/ricette.h"
#include "editors/valvole.h"
#include "editors/zentacontrol.h"
#include "link/connection.h"
#include "settings/rtc.h"
#include "setupfile/importwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>

namespace {

constexpr int kFa = 0; // FA's shift
constexpr int kFb = 1;

class FileParts : public ImportedFileSim {
protected:
    void SetUp() override
    {
        ImportedFileSim::SetUp();
        install_connection();
        allow_recipe_drops();
        set_setup_file_dialogs(&dialogs_);
    }
    void TearDown() override
    {
        windows_.clear();
        import_window_.reset();
        set_setup_file_dialogs(nullptr);
        ImportedFileSim::TearDown();
    }

    // A real export of the controller of the shift, kept under name; the
    // link is then up to that controller.
    QString export_of(int shift, const char* name)
    {
        if (connesso_TCP) {
            connetti_TCP(sim_port, QStringLiteral("127.0.0.1")); // the connection button closes it
            hang_up();
        }
        const QString seed = dir.filePath(QStringLiteral("parts_%1.seed").arg(shift));
        write_file(seed, parts_seed(shift));
        connect_sim_file(seed);
        window().Export_file_Click();
        const QStringList made = files();
        EXPECT_EQ(made.size(), 1) << analysis().toStdString();
        const QString path = dir.filePath(QLatin1String(name));
        EXPECT_TRUE(QFile::rename(QDir(out()).filePath(made.value(0)), path));
        return path;
    }
    // FB first, then FA, whose controller stays connected to take the drops.
    void export_fa_fb()
    {
        fb_ = export_of(kFb, "FB.txt");
        fa_ = export_of(kFa, "FA.txt");
    }

    // Imports the file as the dialog does with its boxes as scelta says.
    EsitoImport import_file(const QString& path, SceltaImport scelta = {})
    {
        scelta.nome_file = path;
        const EsitoImport esito = esegui_import(scelta);
        EXPECT_TRUE(esito.riuscito) << path.toStdString();
        return esito;
    }

    // The window, opened once and drawn from the controller's data.
    template <class W> DataWindow& open() { return windows_.open<W>(); }
    // Everything queued so far has reached the controller: a coil write no
    // window makes, behind it.
    void settle()
    {
        queue_write({}, 5, 99, 1);
        EXPECT_TRUE(sim.wait_exact_line(QStringLiteral("WRITE fc=5 addr=99 value=1"), 10000));
    }
    // The writes the simulator logged into registers first..last.
    QStringList writes_into(int first, int last)
    {
        static const QRegularExpression addr(QStringLiteral("addr=(\\d+)"));
        QStringList out;
        for (const QString& line : sim.writes()) {
            const int reg = addr.match(line).captured(1).toInt();
            if (reg >= first && reg <= last)
                out << line;
        }
        return out;
    }
    static QString write_line(int reg, int value)
    {
        return QStringLiteral("WRITE fc=6 addr=%1 value=%2").arg(reg).arg(value);
    }

    // The import dialog, answering the file dialog with answer.
    ImportRicetteWindow& import_window()
    {
        if (!import_window_)
            import_window_ = std::make_unique<ImportRicetteWindow>();
        return *import_window_;
    }
    QLineEdit* box(const char* name) { return import_window().findChild<QLineEdit*>(QLatin1String(name)); }
    QString analysis_box()
    {
        return import_window().findChild<QPlainTextEdit*>(QStringLiteral("Import_analisi"))->toPlainText();
    }
    // The file chosen in the dialog, then imported by the button.
    void choose_and_import(const QString& path)
    {
        dialogs_.answer = path;
        import_window().Import_nomefile_Click();
        import_window().Import_file_Click();
    }

    QString fa_;
    QString fb_;
    AnsweringDialogs dialogs_;
    OpenedWindows windows_;
    std::unique_ptr<ImportRicetteWindow> import_window_;
};

// The printed pages of the climate section and of the general parameters
// (settings, temperatures, functional, auxiliary, solar and probe pages).
const QStringList kClimateAndGeneralPages{
    QStringLiteral("ZentaControl"),
    QStringLiteral("Impostazioni funzionamento"),
    QStringLiteral("Temperature"),
    QStringLiteral("Modo start/stop"),
    QStringLiteral("Motor:"),
    QStringLiteral("Valvola stellare / Iniettore camera"),
    QStringLiteral("Agitatore silos"),
    QStringLiteral("Griglia mobile"),
    QStringLiteral("Estrazione ceneri"),
    QStringLiteral("Pulizia fascio tubiero e filtro fumi"),
    QStringLiteral("Solare"),
    QStringLiteral("Sonda Lambda"),
    QStringLiteral("PID Sonda Lambda"),
    QStringLiteral("Pressione camera combustione"),
    QStringLiteral("Pressione circuito idraulico"),
};

// FB imported with the climate box and every general-parameter box
// unticked, after FA or as the first import ever: neither window offers
// "Parametri da file", so nothing of FA and no zero of no file is dropped,
// and the printout from the file, under FB's name, has neither part.
class ClimateAndGeneralUnticked : public FileParts, public ::testing::WithParamInterface<bool> {};

TEST_P(ClimateAndGeneralUnticked, AreNeitherOfferedNorWrittenNorPrinted)
{
    const bool after_fa = GetParam();
    export_fa_fb();
    if (after_fa) {
        import_file(fa_);
        EXPECT_EQ(file_items(open<Zentacontrol>()), QStringList{kItemFile});
        EXPECT_EQ(file_items(open<Pargen>()), QStringList{kItemFile});
    }
    SceltaImport scelta;
    scelta.pargen.fill(false);
    scelta.zentacontrol = false;
    import_file(fb_, scelta);

    EXPECT_EQ(file_items(open<Zentacontrol>()), QStringList{});
    EXPECT_EQ(file_items(open<Pargen>()), QStringList{});
    // Were the item offered, these would go out before the marker.
    drop_file_item(open<Zentacontrol>(), kItemFile, "Zentacontrol_0");
    drop_file_item(open<Pargen>(), kItemFile, "Tcaldaia");
    settle();
    EXPECT_EQ(writes_into(1300, 1306), QStringList{});
    EXPECT_EQ(writes_into(600, 610), QStringList{});

    const RecordingLinePrinter& printed = print_from_file();
    const QStringList pages = headings(printed);
    for (const QString& page : kClimateAndGeneralPages)
        EXPECT_FALSE(pages.contains(page))
            << page.toStdString() << " in " << pages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(printed.lines().join(QLatin1Char('\n')).contains(QStringLiteral("FB.txt")));
}

INSTANTIATE_TEST_SUITE_P(Imports, ClimateAndGeneralUnticked, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "after_FA" : "first_import");
                         });

// Both parts ticked in FB: both windows offer it, and a drop writes FB's
// value, the register's own on FB's controller (one more than FA's); the
// printout has both parts.
TEST_F(FileParts, ClimateAndGeneralTickedAreOfferedWithTheLastFilesValues)
{
    export_fa_fb();
    import_file(fa_);
    import_file(fb_);
    ASSERT_TRUE(drop_file_item(open<Zentacontrol>(), kItemFile, "Zentacontrol_0"));
    EXPECT_TRUE(sim.wait_exact_line(write_line(1300, 1300 + kFb), 10000));
    ASSERT_TRUE(drop_file_item(open<Pargen>(), kItemFile, "Tcaldaia"));
    EXPECT_TRUE(sim.wait_exact_line(write_line(602, 602 + kFb), 10000));
    const QStringList pages = headings(print_from_file());
    for (const QString& page : kClimateAndGeneralPages)
        EXPECT_TRUE(pages.contains(page))
            << page.toStdString() << " not in " << pages.join(QLatin1Char('|')).toStdString();
}

// An older file cut from FB: its header lists recipes 1-5, clock events
// 1-31 and valves 1-4; it holds recipes 1-4, events 1-5 and valves 1-2.
QByteArray older_file(const QString& fb)
{
    QFile f(fb);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    QByteArray events;
    for (int n = 1; n <= 31; ++n)
        events += QByteArray::number(n) + ' ';
    text = with_header_value(text, "MAX_RTC_PROG", "31");
    text = with_header_value(text, "RTC_PRESENTI", events);
    text = without_sections(text, [](const QByteArray& name) {
        return numbered("RTC_EVENTS", [](int n) { return n > 5; })(name) ||
               numbered("MISCELATRICE", [](int n) { return n > 2; })(name) ||
               (name.startsWith("RICETTE_") && name.endsWith("%5"));
    });
    EXPECT_TRUE(text.contains("[RICETTE_COMBURENTE%4]") && !text.contains("[RICETTE_COMBURENTE%5]"));
    return text;
}

QString one_to(int last)
{
    QStringList out;
    for (int n = 1; n <= last; ++n)
        out << QString::number(n);
    return out.join(QLatin1Char(' '));
}

// The older file imported through the dialog, its lists filled from its
// header, then FA with the lists as the dialog left them: the lists the
// older file's header gave are taken again from FA's, so FA's recipe 5,
// clock events 6 to 25 (those below the clock's registers of the 30 its
// controller has) and valves 3 and 4 are imported, offered and dropped
// with FA's values; the analysis says where each list came from. A list the
// user typed in between stays as typed.
TEST_F(FileParts, ListsTheOlderFilesHeaderGaveAreTakenAgainFromTheNextFile)
{
    export_fa_fb();
    const QString older = dir.filePath(QStringLiteral("older.txt"));
    write_file(older, older_file(fb_));
    choose_and_import(older);
    EXPECT_EQ(box("Export_ricette")->text(), one_to(4));
    EXPECT_EQ(box("Export_orologio")->text(), one_to(5));
    EXPECT_EQ(box("Export_valvole")->text(), one_to(2));

    choose_and_import(fa_);

    EXPECT_EQ(box("Export_ricette")->text(), one_to(5));
    EXPECT_EQ(box("Export_orologio")->text(), one_to(25));
    EXPECT_EQ(box("Export_valvole")->text(), one_to(4));
    const QString said = analysis_box();
    for (const QString& line :
         {QStringLiteral("Ricette importate, elenco del file: ") + one_to(5),
          QStringLiteral("Eventi orologio importati, elenco del file: ") + one_to(25),
          QStringLiteral("Valvole miscelatrici importate, elenco del file: ") + one_to(4)})
        EXPECT_TRUE(said.contains(line)) << said.toStdString();
    EXPECT_EQ(file_items(open<Ricette>()).size(), 5);
    EXPECT_EQ(file_items(open<RTC>()).size(), 25);
    EXPECT_EQ(file_items(open<Valvole_miscelatrici>()).size(), 4);
    // Recipe 5 starts at 20000 + 4 * 81, event 25's minute is 8001 + 24 * 4
    // (the last event before the controller's clock), valve 4's outlet
    // minimum 1101 + 3 * 9: FA's values, the seed's.
    ASSERT_TRUE(drop_file_item(open<Ricette>(), QStringLiteral("Ricetta file n.5"), "VxVentola_0"));
    EXPECT_TRUE(sim.wait_exact_line(write_line(20324, 20324 + kFa), 10000));
    ASSERT_TRUE(drop_file_item(open<RTC>(), QStringLiteral("File n.25"), "RTC_evento_1"))
        << open<RTC>().drop_refused().toStdString();
    EXPECT_TRUE(sim.wait_exact_line(write_line(8097, 25 + kFa), 10000));
    ASSERT_TRUE(drop_file_item(open<Valvole_miscelatrici>(), QStringLiteral("File n.4"), "Valvola_misc_0"));
    EXPECT_TRUE(sim.wait_exact_line(write_line(1128, 1128 + kFa), 10000));

    // The user types the recipe list over: FB then takes recipe 2 alone, and
    // the other lists again from its own header.
    QLineEdit* recipes = box("Export_ricette");
    recipes->selectAll();
    QKeyEvent two(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"));
    QApplication::sendEvent(recipes, &two);
    choose_and_import(fb_);
    EXPECT_EQ(recipes->text(), QStringLiteral("2"));
    EXPECT_EQ(box("Export_orologio")->text(), one_to(25));
    EXPECT_TRUE(analysis_box().contains(QStringLiteral("Ricette importate, elenco digitato: 2")))
        << analysis_box().toStdString();
    EXPECT_EQ(file_items(open<Ricette>()), QStringList{QStringLiteral("Ricetta file n.2")});
}

// A refused import after a good one: the analysis box holds the refusal
// alone, whichever refusal it is.
TEST_F(FileParts, RefusedImportLeavesOnlyTheRefusalInTheAnalysis)
{
    export_fa_fb();
    choose_and_import(fa_);
    ASSERT_TRUE(analysis_box().startsWith(QStringLiteral("Setup caricato correttamente")));

    const QString other = dir.filePath(QStringLiteral("other.txt"));
    write_file(other, "[SOMETHING]\r\nA=1\r\n");
    choose_and_import(other);
    EXPECT_EQ(analysis_box(), messaggio(2));
    EXPECT_EQ(notes.messages.last(), messaggio(2));

    choose_and_import(fa_);
    box("Import_nomefile")->clear();
    import_window().Import_file_Click();
    EXPECT_EQ(analysis_box(), messaggio(3));
}

} // namespace
