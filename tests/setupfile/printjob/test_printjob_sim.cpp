// End to end: a setup exported from the controller simulator through the
// real link, poll and decoders, imported again, and printed from the file
// source to a PDF; pdftotext shows the imported values in their rows.

#include "tests/setupfile/printjob/printjobfixture.h"

#include "core/enumnames.h"
#include "core/makers.h"
#include "core/messages.h"
#include "core/programsettings.h"
#include "core/valuedisplay.h"
#include "core/vocabulary.h"
#include "core/wait.h"
#include "link/datamap_arrays.h"
#include "link/datamap_params.h"
#include "link/decoders_arrays.h"
#include "link/decoders_params.h"
#include "link/decoders_runtime.h"
#include "link/importedsetup.h"
#include "link/pollcycle.h"
#include "link/richieste.h"
#include "link/tcplink.h"
#include "setupfile/exportwindow.h"
#include "setupfile/painterprinter.h"
#include "setupfile/printwindow.h"
#include "setupfile/setupbuffer.h"
#include "setupfile/setupimport.h"
#include "tests/link/poll_sim/simlink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>

#include <iostream>

namespace {

// Fixture that joins the simulator link with the decoders, the enum, maker and string tables and a
// printer dialog that answers by itself, so that the export and print windows run against the data
// map the poll fills. The data map, the imported header and the request table are globals that
// outlive a test, so SetUp and TearDown both reset them.
class PrintJobSim : public SimLinkFixture {
protected:
    void SetUp() override
    {
        SimLinkFixture::SetUp();
        init_enum_names();
        carica_tabelle_costruttori();
        carica_stringhe();
        STR_quarvel_trap_error = messaggi_predefiniti();
        reset_params_data();
        reset_arrays_data();
        reset_imported_header();
        reset_righe_setup();
        install_runtime_decoders();
        install_parameter_decoders();
        install_array_decoders();
        // Reads left pending by an earlier test would otherwise be taken up by this test's poll.
        richieste_query = {};
        program_settings.app_path = dir.path() + QLatin1Char('/');
        QDir(dir.path()).mkpath(QStringLiteral("out"));
        // Connected here but not started: export_from_sim starts the timer once the login is done.
        QObject::connect(&poll_timer_, &QTimer::timeout, &poll_timer_, &Timer1_Timer);
        set_printer_dialog(&dialog_);
    }
    void TearDown() override
    {
        // The dialog is a member of the fixture, so its registered address is dropped before the
        // object goes away.
        set_printer_dialog(nullptr);
        poll_timer_.stop();
        richieste_query = {};
        reset_params_data();
        reset_arrays_data();
        reset_imported_header();
        file_setup_caricato = false;
        SimLinkFixture::TearDown();
    }

    // The export window's file of the simulator's setup.
    QString export_from_sim()
    {
        log_in(sim.start_file(QStringLiteral(PRINTJOB_SEEDS "/print_m3.txt")));
        EXPECT_TRUE(connesso_TCP);
        // The link drives the poll through this port, so it is set before the timer starts. The
        // wrapper stands for the same poll_timer_ that is started next.
        link_ports.Timer1 = &poll_link_timer_;
        poll_timer_.start(100);
        ExportRicetteWindow w;
        w.findChild<QLineEdit*>(QStringLiteral("Dir1"))->setText(dir.filePath(QStringLiteral("out")));
        w.findChild<QLineEdit*>(QStringLiteral("Export_ricette"))->setText(QStringLiteral("1"));
        w.findChild<QLineEdit*>(QStringLiteral("Export_orologio"))->setText(QStringLiteral("1 2"));
        // The click returns when the job is over, and meanwhile the poll timer supplies the
        // parameters it waits for. That is why the timer is stopped after this call and not before
        // it.
        w.Export_file_Click();
        poll_timer_.stop();
        const QStringList files = QDir(dir.filePath(QStringLiteral("out"))).entryList({QStringLiteral("*.txt")});
        // An EXPECT, because a fatal ASSERT cannot be used in a function that returns a value.
        // With no file the result is an empty string, on which the caller stops.
        EXPECT_EQ(files.size(), 1);
        return files.isEmpty() ? QString() : dir.filePath(QStringLiteral("out/") + files.first());
    }

    static QString pdf_text(const QString& pdf)
    {
        QProcess p;
        // The layout option keeps the cells of a table row on one text line, which line_with
        // depends on; the final dash sends the text to standard output. If the tool cannot run,
        // the wait fails the test and the text stays empty.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(30000));
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The printed line that holds the text, blanks squeezed.
    static QString line_with(const QString& text, const QString& needle)
    {
        for (QString line : text.split(QLatin1Char('\n'))) {
            // Squeezing runs of blanks lets a cell such as "|   121 °C   |" match "| 121 °C |"
            // whatever the column width. The first matching line is returned, and an empty string
            // when there is none.
            line = line.simplified();
            if (line.contains(needle))
                return line;
        }
        return QString();
    }

    // Protected because the test body is a derived class that sets the answer and the printer
    // maker.
    AnsweringPrinterDialog dialog_;

private:
    QTimer poll_timer_;
    QtLinkTimer poll_link_timer_{&poll_timer_};
};

// Export, import, wiping of the live data and printing follow one another in this order. The wipe
// has to come after the import and before the print, so that the printed values can come from
// nothing but the imported copy.
TEST_F(PrintJobSim, ExportedSetupImportedAndPrintedFromTheFile)
{
    const QString setup = export_from_sim();
    ASSERT_FALSE(setup.isEmpty());
    QFile f(setup);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray file = f.readAll();
    // Checked before the import, so a value lost in the poll or the export fails here and not
    // first as a wrong row in the PDF.
    EXPECT_TRUE(file.contains("F18_TH_Fumi_on=121")) << file.toStdString();
    EXPECT_TRUE(file.contains("IP_ADDRESS=192.168.7.21"));

    SceltaImport import;
    import.nome_file = setup;
    ASSERT_TRUE(esegui_import(import).riuscito);
    // The controller is gone and its data with it: only the file can print.
    hang_up();
    // The flag and the live records are cleared by hand. A print that read the live F18 field
    // would then miss the 121 expected below.
    connesso_TCP = false;
    config_Impostazioni = {};
    config_temperature = {};
    config_LAN_config = {};
    Evento_RTC = {};
    Ricetta_comburente = {};

    const QString pdf = dir.filePath(QStringLiteral("setup.pdf"));
    dialog_.answer = AnsweringPrinterDialog::Answer::Make;
    // The path is captured by value, so the maker does not depend on the local variable when the
    // job calls it.
    dialog_.make = [pdf] { return make_pdf_printer(pdf); };
    StampaRicetteWindow w;
    w.Timer_export().setInterval(5);
    // Selects the file as data source, which has to be done before the click starts the job.
    w.findChild<QRadioButton*>(QStringLiteral("source_dati_1"))->setChecked(true);
    w.Export_file_Click();
    EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join(QLatin1Char('|')).toStdString();

    const QString text = pdf_text(pdf);
    ASSERT_FALSE(text.isEmpty());
    // Setting this environment variable prints the extracted text, which helps when a layout
    // change breaks a row check.
    if (qEnvironmentVariableIsSet("PRINTJOB_SHOW_TEXT"))
        std::cout << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Customer: ") + nome_costruttore(1) + QStringLiteral(" boiler:") +
                              nome_modello(1, 3)));
    EXPECT_FALSE(line_with(text, QFileInfo(setup).fileName()).isEmpty()) << "the file's path under the banner";
    EXPECT_TRUE(text.contains(QStringLiteral("IP ADDRESS=192.168.7.21")));
    // Parameter rows: code, description, limits and the imported value.
    EXPECT_TRUE(line_with(text, QStringLiteral("F18 Temperatura fumi ON:")).contains(QStringLiteral("| 121 °C |")))
        << line_with(text, QStringLiteral("F18 Temperatura fumi ON:")).toStdString();
    EXPECT_TRUE(line_with(text, QStringLiteral("F21 Temperatura fumi Fast:")).contains(QStringLiteral("| 351 °C |")));
    EXPECT_TRUE(line_with(text, QStringLiteral("Ricetta in uso:")).contains(QStringLiteral("| 2 |")));
    // The recipe listed in the file, and the clock event in its row.
    EXPECT_TRUE(text.contains(QStringLiteral("Aria comburente n.1:")));
    EXPECT_TRUE(line_with(text, QStringLiteral("VC0 Accensione:")).contains(QStringLiteral("| 31 % |")));
    // The export field listed recipe 1 alone, so a heading for recipe 2 would mean the print added
    // a recipe the file does not hold.
    EXPECT_FALSE(text.contains(QStringLiteral("Aria comburente n.2:")));
    // Hour and minutes are matched without leading zeros, as 7:5, and the first line holding that
    // text must also name the event.
    EXPECT_TRUE(line_with(text, QStringLiteral("7:5")).contains(QStringLiteral("Accensione")));
}

} // namespace
