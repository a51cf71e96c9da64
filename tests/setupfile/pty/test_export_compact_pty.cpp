// End to end over a socat pty pair: the RS485 connection window identifies the
// RTU simulator as the compact controller of the golden setup file, the real
// RS485 poll reads its parameter record while the export window waits, and
// the written file holds the golden copy's sections byte for byte.

#include "core/enumnames.h"
#include "core/programsettings.h"
#include "link/rtumaster.h"
#include "setupfile/exportwindow.h"
#include "setupfile/header.h"
#include "setupfile/painterprinter.h"
#include "setupfile/printwindow.h"
#include "setupfile/setupexport.h"
#include "tests/linkui/rs485simfixture.h"
#include "tests/setupfile/printjob/printjobfixture.h"
#include "tests/setupfile/setupfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPrinter>

namespace {

// A file that cannot be opened gives the same empty result as an empty one, so callers that need
// the file check its content or its presence separately.
QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fixture for export tests over the serial pair. It fixes what would make the output vary, namely
// the locale and the clock, and gives the test an output folder of its own.
class ExportCompactPty : public Rs485SimFixture {
protected:
    void SetUp() override
    {
        Rs485SimFixture::SetUp();
        // The default locale belongs to the whole process, so the old one is kept for TearDown to
        // put back.
        saved_locale_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        init_enum_names();
        program_settings.app_path = dir.path() + QLatin1Char('/');
        QDir(dir.path()).mkpath(QStringLiteral("out"));
        // The file name is built from this time: 7 March 2025, 09:05 becomes 2025_3_7_9_5_0,
        // without leading zeros.
        clock.set(QDateTime(QDate(2025, 3, 7), QTime(9, 5)));
    }
    void TearDown() override
    {
        // The window goes before the base fixture takes down the link it works with.
        export_window_.reset();
        QLocale::setDefault(saved_locale_);
        Rs485SimFixture::TearDown();
    }

    // Builds the window on first use and keeps it. The tests connect first, so the window is
    // created with the controller already identified.
    ExportRicetteWindow& export_window()
    {
        if (!export_window_) {
            export_window_ = std::make_unique<ExportRicetteWindow>();
            export_window_->findChild<QLineEdit*>(QStringLiteral("Dir1"))->setText(out());
        }
        return *export_window_;
    }
    QString out() const { return dir.filePath(QStringLiteral("out")); }
    QStringList files() const { return QDir(out()).entryList({QStringLiteral("*.txt")}, QDir::Files); }
    // Goes through export_window(), so it may create the window. The name must be the object name
    // of one of its line edits.
    QString field(const char* name) { return export_window().findChild<QLineEdit*>(QLatin1String(name))->text(); }

private:
    QLocale saved_locale_;
    std::unique_ptr<ExportRicetteWindow> export_window_;
};

// Compares the file twice: section by section with the golden copy, then as a whole with what the
// writers produce from the record kept aside.
TEST_F(ExportCompactPty, CompactControllerGivesTheGoldenSectionsAndItsRecipe)
{
    // The golden data map's parameter record, kept aside; the link must read it.
    fill_data_map();
    // A copy by value, taken before the resets below clear the live record.
    const T_parametri_ML golden_ml = parametri_ML;
    reset_params_data();
    reset_arrays_data();
    parametri_ML = {};

    start_simulator_file(QStringLiteral(SETUPFILE_TEST_DATA "/pty/compact_golden_seed.txt"));
    open_slave(QStringLiteral("12"));
    ASSERT_TRUE(connesso_RS485);
    ASSERT_EQ(scheda_connessa.tipo_scheda, 4);

    ExportRicetteWindow& w = export_window();
    // The window's own proposal for a controller with one recipe, trailing blank included. The
    // same text is passed to the writers further down.
    EXPECT_EQ(field("Export_ricette"), QStringLiteral("1 "));
    w.Export_file_Click();

    ASSERT_EQ(files().size(), 1)
        << w.findChild<QPlainTextEdit*>(QStringLiteral("Import_analisi"))->toPlainText().toStdString();
    EXPECT_EQ(files().first(), QStringLiteral("Fiammalta_Alta 30_MLM3_2025_3_7_9_5_0.txt"));
    const QByteArray text = read(QDir(out()).filePath(files().first()));

    const QMap<QByteArray, QByteArray> written = sections_of(text);
    const QMap<QByteArray, QByteArray> golden =
        sections_of(read(QStringLiteral(SETUPFILE_TEST_DATA "/golden/compact.txt")));
    // Needed for the loop below to mean anything: a missing golden file would give an empty map,
    // and the loop would pass without comparing a thing.
    ASSERT_EQ(golden.size(), 7);
    // A golden section missing from the written file, or present there twice, comes back empty and
    // fails against golden text. Extra sections are not noticed here, but the whole-file
    // comparison catches them.
    for (auto it = golden.cbegin(); it != golden.cend(); ++it)
        EXPECT_EQ(written.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_TRUE(text.startsWith("[GLOBAL]\r\n")) << "the header comes first";

    // The whole file is what the writers make of the golden data map: the four
    // recipe parts numbered 1 included.
    parametri_ML = golden_ml;
    SceltaExport s;
    s.ricette = field("Export_ricette");
    const QString expected = dir.filePath(QStringLiteral("expected.txt"));
    // The header goes first and export_ML then works on the same path, with the field texts the
    // window itself used.
    ASSERT_TRUE(EXPORT_header_parm(expected, field("Export_valvole"), s.ricette, field("Export_orologio")));
    ASSERT_TRUE(export_ML(expected, s));
    EXPECT_EQ(text, read(expected));
    EXPECT_EQ(text.count("%1]"), 4);
}

// The export and the printout against a controller that refuses its
// parameter record (exception 02 to the holding register read at 0): the job
// ends at once with the controller's answer, and an earlier file stays as it
// was.
enum class Job { Export, Print };

// The same test body runs once for each Job value. The fixture adds the print window and its
// dialog to the export fixture, and job_window and run choose between the two windows.
class RefusedRecordPty : public ExportCompactPty, public ::testing::WithParamInterface<Job> {
protected:
    void SetUp() override
    {
        ExportCompactPty::SetUp();
        set_printer_dialog(&dialog_);
    }
    void TearDown() override
    {
        // The print window is destroyed before its dialog is unregistered and before the base
        // fixture ends the link.
        print_window_.reset();
        set_printer_dialog(nullptr);
        ExportCompactPty::TearDown();
    }
    QWidget& job_window(Job job)
    {
        if (job == Job::Export)
            return export_window();
        if (!print_window_)
            print_window_ = std::make_unique<StampaRicetteWindow>();
        return *print_window_;
    }
    // Starts the chosen job and returns when its click handler does. The cast holds because
    // job_window gives a StampaRicetteWindow for every job but Export, which has returned above.
    void run(Job job)
    {
        if (job == Job::Export) {
            export_window().Export_file_Click();
            return;
        }
        dialog_.answer = AnsweringPrinterDialog::Answer::Make;
        dialog_.make = [this] { return make_pdf_printer(pdf()); };
        static_cast<StampaRicetteWindow&>(job_window(job)).Export_file_Click();
    }
    QString pdf() const { return QDir(out()).filePath(QStringLiteral("Stampa_setup.pdf")); }

    AnsweringPrinterDialog dialog_;
    std::unique_ptr<StampaRicetteWindow> print_window_;
};

TEST_P(RefusedRecordPty, RefusedBlockEndsTheJobAtOnce)
{
    const Job job = GetParam();
    QByteArray seed = read(QStringLiteral(SETUPFILE_TEST_DATA "/pty/compact_golden_seed.txt"));
    seed.replace("options=0x48 ml", "options=0x48 ml refuse=3:0");
    // replace() leaves the seed unchanged when the options text is not found, and the simulator
    // would then answer normally. This check stops the test in that case.
    ASSERT_TRUE(seed.contains("refuse=3:0"));
    start_simulator(seed);
    open_slave(QStringLiteral("12"));
    ASSERT_TRUE(connesso_RS485);

    // The earlier file sits exactly where the job would write: the export name follows from the
    // fixed clock, the print path from the printer maker.
    const QString earlier = job == Job::Export
                                ? QDir(out()).filePath(QStringLiteral("Fiammalta_Alta 30_MLM3_2025_3_7_9_5_0.txt"))
                                : pdf();
    const QByteArray earlier_text("an earlier file\r\n");
    write_file(earlier, earlier_text);
    // Hidden files are listed too, so a temporary file left behind by the job changes the later
    // comparison.
    const QStringList folder = QDir(out()).entryList(QDir::Files | QDir::Hidden);

    // The moment the controller takes the refused request, seen while the
    // job waits; a guard ends a wait the refusal does not end.
    QElapsedTimer since_refusal;
    // The lambda holds references to local variables and has no context object, so it must be
    // disconnected before they go out of scope. Reading drains the process's buffer, hence the
    // text is appended to output_.
    const auto watch = QObject::connect(&sim_.process, &QProcess::readyReadStandardOutput, [&] {
        output_ += sim_.process.readAllStandardOutput();
        // The clock starts at the first matching request and is not restarted by a repeated one.
        if (!since_refusal.isValid() && output_.contains("REQ id=12 fc=3 addr=0"))
            since_refusal.start();
    });
    QWidget& w = job_window(job);
    QTimer guard;
    guard.setSingleShot(true);
    // Closing the window after 20 seconds ends a job that would otherwise hang the test.
    QObject::connect(&guard, &QTimer::timeout, [&w] { w.close(); });
    guard.start(20000);
    run(job);
    // Taken right after the job returns. The value -1 means the request was never seen during the
    // job, which fails the lower bound below.
    const qint64 after_refusal = since_refusal.isValid() ? since_refusal.elapsed() : -1;
    guard.stop();
    QObject::disconnect(watch);

    ASSERT_TRUE(logged("REQ id=12 fc=3 addr=0")) << "the record was not asked for";
    // Two full link time-outs in milliseconds, ticks times timer interval. A job that went on
    // waiting through more time-outs than that would exceed the limit.
    const qint64 two_time_outs = 2 * kRS485TimeoutTicks * kTimer3IntervalMs;
    EXPECT_GE(after_refusal, 0) << "the refusal went out after the job ended";
    EXPECT_LE(after_refusal, two_time_outs) << "the job ended " << after_refusal << " ms after the refusal";
    EXPECT_EQ(w.findChild<QPlainTextEdit*>(QStringLiteral("Import_analisi"))->toPlainText(),
              QStringLiteral("ERRORE: il controllore rifiuta il blocco 0 (eccezione 02: indirizzo non ammesso)"));
    EXPECT_EQ(QDir(out()).entryList(QDir::Files | QDir::Hidden), folder);
    EXPECT_TRUE(read(earlier) == earlier_text) << "the earlier file was replaced";
    // A refusal is still an answer, so the connection has to survive it.
    EXPECT_TRUE(connesso_RS485);
}

INSTANTIATE_TEST_SUITE_P(Jobs, RefusedRecordPty, ::testing::Values(Job::Export, Job::Print),
                         [](const ::testing::TestParamInfo<Job>& param) {
                             // The returned word becomes the end of the test name, as in
                             // RefusedBlockEndsTheJobAtOnce/export.
                             return std::string(param.param == Job::Export ? "export" : "print");
                         });

} // namespace
