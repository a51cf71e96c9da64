// The export and the printout against a controller that answers late, and
// against one that goes silent half-way through the job: a late controller
// gives the same file as a quick one, its values those of the simulator's
// registers, and the window counts the blocks as they come; a silenced one
// ends the job with the failure message, and no file is written or replaced.
// A controller with five recipes has all five in the file, the printout and
// the import; one that refuses a block of the job ends it at once with a
// message that names the block and the controller's answer.

#include "tests/setupfile/printjob/printjobfixture.h"
#include "tests/setupfile/windows/exportsimfixture.h"
#include "tests/setupfile/windows/recipedrop.h"
#include "tests/setupfile/windows/setupkeys.h"

#include "core/valuedisplay.h"
#include "link/connection.h"
#include "link/eventlog.h"
#include "link/importedsetup.h"
#include "setupfile/painterprinter.h"
#include "setupfile/printwindow.h"
#include "setupfile/setupimport.h"

#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryFile>

#include <algorithm>

#include <csignal>
#include <sys/types.h>

namespace {

enum class Job { Export, Print };

struct SlowCase {
    const char* name;
    int answer_ms;
    int tcp_timeout; // the link's reply time-out, in its 400 ms ticks
};

// A late controller the user has set the link's time-out for.
const SlowCase kSlowCases[] = {{"answers_after_500ms", 500, 3}, {"answers_after_2s", 2000, 6}};

const char* const kSeed = "export_pid.txt";

// Keys of the file and the registers of the seed they carry.
struct KeyRegister {
    const char* section;
    const char* key;
    int reg;
};
const KeyRegister kKeys[] = {
    {"Parametri_Impostazioni", "TH_caldaia", 602},   {"Parametri_Temperature", "F18_TH_Fumi_on", 701},
    {"Parametri_Ausiliari", "P66_Pau_ceneri", 821},  {"Parametri_Sonde", "L01_Set_o2", 901},
    {"Configura_solare", "Temp_EM", 7002},           {"Offset_inputs", "Offset_RT4", 6923},
    {"Parametri_Network", "PORT_SQL_UDP", 7104},     {"RICETTE_COMBURENTE%1", "VVx20", 20007},
    {"RICETTE_PID_GEN%2", "P41_PID_delta_aspir", 20160}, {"RTC_EVENTS%3", "HH", 8008},
    {"MISCELATRICE%2", "TV1_miscelatr", 1117},
};

// The recipe sections and their keys with each key's register offset in the
// recipe block (the PID recipe of 81 registers); P26_PID_Biomassa is a name.
struct RecipeKey {
    const char* section;
    const char* key;
    int offset;
};
const RecipeKey kRecipeKeys[] = {
    {"RICETTE_COMBURENTE", "VVx0", 0},          {"RICETTE_COMBURENTE", "VVx20", 7},
    {"RICETTE_SECONDARIA", "Vs0", 8},           {"RICETTE_SECONDARIA", "Vs20", 15},
    {"RICETTE_ASPIRAZIONE", "VAx0", 16},        {"RICETTE_ASPIRAZIONE", "VAx9b", 23},
    {"RICETTE_ASPIRAZIONE", "VAx20", 25},       {"RICETTE_COCLEA1", "CLx0", 26},
    {"RICETTE_COCLEA1", "CVx1", 38},            {"RICETTE_COCLEA2", "CLx0", 39},
    {"RICETTE_COCLEA2", "CVx1", 51},            {"RICETTE_TEMPI", "T0_Time_preriscaldo", 52},
    {"RICETTE_TEMPI", "T14_Time_delay_man", 63}, {"RICETTE_PID_VENT", "Kp", 64},
    {"RICETTE_PID_VENT", "Limite_OUT_max", 69}, {"RICETTE_PID_COCLEE", "Kp", 70},
    {"RICETTE_PID_COCLEE", "Limite_OUT_max", 75}, {"RICETTE_PID_GEN", "P42_PID_delta_second", 76},
    {"RICETTE_PID_GEN", "P41_PID_delta_aspir", 79},
};
constexpr int kRecipeBase = 20000;
constexpr int kRecipeStride = 81;
constexpr int kFuelOffset = 80;

// The start of recipe n (from 1) in the controller.
int recipe_register(int n, int offset)
{
    return kRecipeBase + (n - 1) * kRecipeStride + offset;
}

class SlowController : public ExportWindowSim {
protected:
    void SetUp() override
    {
        ExportWindowSim::SetUp();
        install_connection();
        set_printer_dialog(&dialog_);
        QObject::connect(&watch_, &QTimer::timeout, [this] { look_at_wait_label(); });
    }
    void TearDown() override
    {
        watch_.stop();
        print_window_.reset();
        set_printer_dialog(nullptr);
        resume_sim();
        reset_imported_header();
        file_setup_caricato = false;
        ExportWindowSim::TearDown();
    }

    static QString seed() { return QStringLiteral(SETUP_SEEDS "/") + QLatin1String(kSeed); }

    // Logs in to the simulator, late by answer_ms, with the link's time-out
    // set as the user would for such a controller. The data map starts empty,
    // so whatever the job writes was read on this link.
    void connect_controller(int answer_ms, int tcp_timeout, QStringList more = {})
    {
        if (connesso_TCP) {
            connetti_TCP(sim_port, QStringLiteral("127.0.0.1")); // the user closes the link
            ASSERT_FALSE(connesso_TCP);
            hang_up();
        }
        reset_params_data();
        reset_arrays_data();
        richieste_query = {};
        TCP_timeout = tcp_timeout;
        QStringList options{QStringLiteral("--prompt-logins")};
        if (answer_ms > 0)
            options << QStringLiteral("--delay-ms") << QString::number(answer_ms);
        connect_sim_file(seed_path_.isEmpty() ? seed() : seed_path_, options + more);
    }

    QWidget& job_window(Job job)
    {
        if (job == Job::Export)
            return window();
        if (!print_window_) {
            print_window_ = std::make_unique<StampaRicetteWindow>();
            // Its first tick fills the lists from the controller.
            auto* recipes = print_window_->findChild<QLineEdit*>(QStringLiteral("Export_ricette"));
            EXPECT_TRUE(wait_until([recipes] { return !recipes->text().isEmpty(); }, 5000));
        }
        return *print_window_;
    }
    QLabel* wait_label(Job job) { return job_window(job).findChild<QLabel*>(QStringLiteral("Wait_msg")); }
    QString job_analysis(Job job)
    {
        return job_window(job).findChild<QPlainTextEdit*>(QStringLiteral("Import_analisi"))->toPlainText();
    }
    QString pdf() const { return QDir(out()).filePath(QStringLiteral("Stampa_setup.pdf")); }

    // Runs the job with the window's own choices: the export into the
    // output folder, the printout into the PDF file. Returns the file it
    // wrote, empty when it wrote none.
    QByteArray run(Job job)
    {
        seen_.clear();
        running_ = job;
        job_window(job);
        watch_.start(10);
        QByteArray written;
        if (job == Job::Export) {
            const QStringList before = files();
            window().Export_file_Click();
            for (const QString& f : files())
                if (!before.contains(f) || read(QDir(out()).filePath(f)) != earlier_)
                    written = read(QDir(out()).filePath(f));
        } else {
            const QDateTime before = QFileInfo(pdf()).lastModified();
            dialog_.answer = AnsweringPrinterDialog::Answer::Make;
            dialog_.make = [this] { return make_pdf_printer(pdf()); };
            auto& w = static_cast<StampaRicetteWindow&>(job_window(Job::Print));
            w.Export_file_Click();
            if (QFileInfo::exists(pdf()) && (QFileInfo(pdf()).lastModified() != before || !before.isValid()))
                written = read(pdf());
        }
        watch_.stop();
        return written;
    }

    // What the user reads of a file: the setup file as it is, the PDF's text.
    static QString readable(Job job, const QByteArray& file)
    {
        if (job == Job::Export)
            return QString::fromLatin1(file);
        QTemporaryFile f;
        if (!f.open())
            return QString();
        f.write(file);
        f.flush();
        QProcess p;
        p.start(QStringLiteral("pdftotext"), QStringList{QStringLiteral("-layout"), f.fileName(), QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(30000));
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The counts of blocks the wait label showed, as "received of awaited".
    QList<QPair<int, int>> counts_shown() const
    {
        QList<QPair<int, int>> out;
        static const QRegularExpression count(QStringLiteral("(\\d+) di (\\d+)"));
        for (const QString& text : seen_)
            if (const auto m = count.match(text); m.hasMatch())
                out.append({m.captured(1).toInt(), m.captured(2).toInt()});
        return out;
    }

    // The job's label is watched while it runs; once it shows half the
    // blocks come (or, without a count, once the controller has sent a few
    // blocks), the controller is silenced when silence_half_way is set.
    void look_at_wait_label()
    {
        if (!refusal_seen_.isValid() && !refused_answer_.isEmpty() && !sim.lines_starting(refused_answer_).isEmpty())
            refusal_seen_.start();
        QLabel* label = wait_label(running_);
        if (!label->isHidden() && (seen_.isEmpty() || seen_.last() != label->text())) {
            seen_ << label->text();
            if (label->sizeHint().width() > label->width())
                cut_ << label->text();
        }
        if (!silence_half_way || silenced_)
            return;
        const auto counts = counts_shown();
        const bool half = !counts.isEmpty() && counts.last().first * 2 >= counts.last().second &&
                          counts.last().first > 0;
        int read_so_far = 0;
        for (int column = 1; column < kRichiesteColumns; ++column)
            read_so_far += richieste_query[kRigaExport][static_cast<std::size_t>(column)] == 2;
        if (half || read_so_far >= 4)
            silence();
    }
    // The controller hangs: the link stays open and nothing more is answered.
    void silence()
    {
        silenced_ = ::kill(static_cast<pid_t>(sim.process().processId()), SIGSTOP) == 0;
        ASSERT_TRUE(silenced_);
    }
    void resume_sim()
    {
        if (silenced_)
            ::kill(static_cast<pid_t>(sim.process().processId()), SIGCONT);
        silenced_ = false;
    }

    // The common seed with five recipes: recipes 3 to 5 hold n * 1000 plus
    // the register's offset and the shift (the fuel type n + 2), values no
    // other register has.
    void seed_five_recipes(int shift = 0)
    {
        QFile common(seed());
        ASSERT_TRUE(common.open(QIODevice::ReadOnly));
        QByteArray text = common.readAll() + "\nlogin recipes=5\n";
        for (int n = 3; n <= 5; ++n) {
            text += "hr " + QByteArray::number(recipe_register(n, 0)) + " =";
            for (int offset = 0; offset < kFuelOffset; ++offset)
                text += ' ' + QByteArray::number(n * 1000 + offset + shift);
            text += ' ' + QByteArray::number(n + 2) + '\n';
        }
        seed_path_ = dir.filePath(QStringLiteral("five_recipes_seed_%1.txt").arg(shift));
        QFile seeded(seed_path_);
        ASSERT_TRUE(seeded.open(QIODevice::WriteOnly));
        seeded.write(text);
    }

    AnsweringPrinterDialog dialog_;
    QString seed_path_; // another seed than the common one
    bool silence_half_way = false;
    bool silenced_ = false;
    Job running_ = Job::Export;
    QByteArray earlier_;
    QStringList seen_;
    QStringList cut_; // texts the label was too narrow for
    QString refused_answer_;     // the simulator's line of the refusal as it goes out
    QElapsedTimer refusal_seen_; // started when that line came

private:
    QTimer watch_;
    std::unique_ptr<StampaRicetteWindow> print_window_;
};

class SlowControllerJob : public SlowController,
                          public ::testing::WithParamInterface<std::tuple<Job, SlowCase>> {};

TEST_P(SlowControllerJob, GivesTheQuickControllersFileAndCountsTheBlocks)
{
    const auto [job, slow] = GetParam();
    connect_controller(0, 3);
    const QByteArray quick = run(job);
    ASSERT_FALSE(quick.isEmpty()) << job_analysis(job).toStdString();
    if (job == Job::Print)
        QFile::remove(pdf());
    else
        QFile::remove(QDir(out()).filePath(files().first()));
    notes.messages.clear();

    connect_controller(slow.answer_ms, slow.tcp_timeout);
    const QByteArray late = run(job);
    ASSERT_FALSE(late.isEmpty()) << "no file; message: " << notes.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(readable(job, late), readable(job, quick));

    // The values are the controller's own.
    const QMap<int, qint16> registers = ControllerSimProcess::seed_holding_registers(seed());
    ASSERT_FALSE(registers.isEmpty());
    if (job == Job::Export) {
        for (const KeyRegister& k : kKeys)
            EXPECT_EQ(value_of(late, QLatin1String(k.section), QLatin1String(k.key)),
                      QString::number(registers.value(k.reg)))
                << k.section << " " << k.key;
    } else {
        const QString text = readable(job, late);
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            if (line.simplified().contains(QStringLiteral("F18 Temperatura fumi ON:"))) {
                EXPECT_TRUE(line.simplified().contains(QStringLiteral("| %1 ").arg(registers.value(701))))
                    << line.simplified().toStdString();
            }
        }
        EXPECT_TRUE(text.contains(QStringLiteral("F18 Temperatura fumi ON:")));
    }

    // The wait label counted the blocks up as they came.
    const auto counts = counts_shown();
    ASSERT_FALSE(counts.isEmpty()) << seen_.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(std::any_of(counts.begin(), counts.end(),
                            [](const QPair<int, int>& c) { return c.first > 0 && c.first < c.second; }))
        << seen_.join(QLatin1Char('|')).toStdString();
    for (qsizetype i = 1; i < counts.size(); ++i)
        EXPECT_GE(counts[i].first, counts[i - 1].first) << seen_.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(cut_.isEmpty()) << cut_.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(wait_label(job)->text(), QStringLiteral("Wait..."));
    EXPECT_TRUE(wait_label(job)->isHidden());
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, SlowControllerJob, ::testing::Combine(::testing::Values(Job::Export, Job::Print), ::testing::ValuesIn(kSlowCases)),
    [](const ::testing::TestParamInfo<std::tuple<Job, SlowCase>>& param) {
        return std::string(std::get<0>(param.param) == Job::Export ? "export_" : "print_") + std::get<1>(param.param).name;
    });

class SilencedController : public SlowController, public ::testing::WithParamInterface<Job> {};

TEST_P(SilencedController, EndsWithTheMessageAndLeavesTheEarlierFileAsItWas)
{
    const Job job = GetParam();
    connect_controller(500, 3);
    earlier_ = run(job);
    ASSERT_FALSE(earlier_.isEmpty()) << job_analysis(job).toStdString();
    const QStringList folder = QDir(out()).entryList(QDir::Files | QDir::Hidden);

    silence_half_way = true;
    const QByteArray written = run(job);
    EXPECT_TRUE(silenced_) << "the job ended before half its blocks had come";
    EXPECT_TRUE(written.isEmpty());
    EXPECT_EQ(notes.messages, QStringList{messaggio(0)});
    EXPECT_EQ(job_analysis(job), messaggio(0));
    // Nothing written, nothing replaced, nothing left beside.
    EXPECT_EQ(QDir(out()).entryList(QDir::Files | QDir::Hidden), folder);
    const QString kept = job == Job::Print ? pdf() : QDir(out()).filePath(folder.first());
    EXPECT_TRUE(read(kept) == earlier_) << "the earlier file was replaced";
    // The label told how far the blocks had come before the controller went quiet.
    const auto counts = counts_shown();
    ASSERT_FALSE(counts.isEmpty()) << seen_.join(QLatin1Char('|')).toStdString();
    EXPECT_GT(counts.last().first, 0);
    EXPECT_LT(counts.last().first, counts.last().second);
    EXPECT_TRUE(connesso_TCP) << "the link stayed open: the wait ended by its own time-outs";
}

// A window of the data log open beside the export: its long read (forty
// requests) comes between the export's blocks on every poll round, and the
// link answers every one of them, so the export waits on to its end.
TEST_F(SlowController, ExportWaitsThroughAnotherWindowsLongReadOnAnAnsweringLink)
{
    QFile common(seed());
    ASSERT_TRUE(common.open(QIODevice::ReadOnly));
    QByteArray text = common.readAll();
    text.replace("login recipes=", "login datalog=200 recipes=");
    seed_path_ = dir.filePath(QStringLiteral("datalog_seed.txt"));
    QFile seeded(seed_path_);
    ASSERT_TRUE(seeded.open(QIODevice::WriteOnly));
    seeded.write(text);
    seeded.close();
    install_log_decoders();

    connect_controller(0, 3);
    const QByteArray quick = run(Job::Export);
    ASSERT_FALSE(quick.isEmpty());
    QFile::remove(QDir(out()).filePath(files().first()));

    connect_controller(500, 3, {QStringLiteral("--log-reads")});
    ASSERT_EQ(scheda_connessa.MAX_LOG_DATI, 200);
    QTimer chart; // the data-log window asks for its block again and again
    QObject::connect(&chart, &QTimer::timeout, [] { richieste_query[0][11] = 1; });
    chart.start(100);
    const QByteArray late = run(Job::Export);
    chart.stop();
    EXPECT_FALSE(late.isEmpty()) << "no file: " << notes.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(late == quick) << "not the quick controller's file";
    EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_GE(sim.lines_starting(QStringLiteral("READ fc=10 ")).size(), 40) << "the data log was not read meanwhile";
}

// The export and the printout, each on the same controller.
class ControllerJob : public SlowController, public ::testing::WithParamInterface<Job> {};

// A controller with five recipes: the window lists them all, and recipe 5
// reaches the file with the controller's values, the printout, and the
// imported copies when the file is imported back.
TEST_P(ControllerJob, FiveRecipesAllInTheJob)
{
    const Job job = GetParam();
    seed_five_recipes();
    connect_controller(0, 3);
    ASSERT_EQ(scheda_connessa.MAX_RICETTE, 5);
    EXPECT_EQ(job_window(job).findChild<QLineEdit*>(QStringLiteral("Export_ricette"))->text(),
              QStringLiteral("1 2 3 4 5 "));
    const QByteArray written = run(job);
    ASSERT_FALSE(written.isEmpty()) << job_analysis(job).toStdString();
    EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join(QLatin1Char('|')).toStdString();
    const QMap<int, qint16> registers = ControllerSimProcess::seed_holding_registers(seed_path_);
    ASSERT_EQ(registers.value(recipe_register(5, 0)), 5000);

    if (job == Job::Print) {
        const QString text = readable(job, written);
        for (const char* heading : {"Aria comburente n.5:", "Coclea 2 n.5:", "Tempi n.5:", "PID FAN n.5:"})
            EXPECT_TRUE(text.contains(QLatin1String(heading))) << heading;
        for (int offset : {0, 7, 39, 52, 64, 79}) {
            const QRegularExpression value(QStringLiteral("\\|\\s*%1\\b").arg(registers.value(recipe_register(5, offset))));
            EXPECT_TRUE(text.contains(value)) << "recipe 5, offset " << offset;
        }
        return;
    }
    EXPECT_EQ(value_of(written, QStringLiteral("GLOBAL"), QStringLiteral("RICETTE_PRESENTI")), QStringLiteral("1 2 3 4 5 "));
    for (const RecipeKey& k : kRecipeKeys) {
        for (int n : {4, 5}) {
            EXPECT_EQ(value_of(written, QLatin1String(k.section) + QLatin1Char('%') + QString::number(n),
                               QLatin1String(k.key)),
                      QString::number(registers.value(recipe_register(n, k.offset))))
                << k.section << "%" << n << " " << k.key;
        }
    }
    EXPECT_EQ(value_of(written, QStringLiteral("RICETTE_PID_GEN%5"), QStringLiteral("P26_PID_Biomassa")),
              QStringLiteral("LEGNA")); // fuel type 7
    EXPECT_FALSE(job_analysis(job).contains(QStringLiteral("saltate"))) << job_analysis(job).toStdString();

    // Imported back with another controller connected, whose recipe 5 holds
    // other values: recipe 5 fills the fifth imported recipe and, dropped
    // onto the controller from the recipe window, is written there.
    const QString file = QDir(out()).filePath(files().first());
    seed_five_recipes(100);
    connect_controller(0, 3);
    ASSERT_NE(ControllerSimProcess::seed_holding_registers(seed_path_).value(recipe_register(5, 0)),
              registers.value(recipe_register(5, 0)));
    SceltaImport scelta;
    scelta.nome_file = file;
    const EsitoImport esito = esegui_import(scelta);
    ASSERT_TRUE(esito.riuscito);
    EXPECT_EQ(esito.ricette, QStringLiteral("1 2 3 4 5"));
    EXPECT_EQ(file_Ricetta_comburente[4].VVx0, registers.value(recipe_register(5, 0)));
    EXPECT_EQ(file_Ricetta_coclea2[4].CVx1, registers.value(recipe_register(5, 51)));
    EXPECT_EQ(file_Ricetta_tempi[4].T14_Time_delay_man, registers.value(recipe_register(5, 63)));
    EXPECT_EQ(file_Ricetta_PID_gen[4].P41_PID_delta_aspir, registers.value(recipe_register(5, 79)));
    EXPECT_EQ(file_Ricetta_PID_gen[4].P26_PID_Biomassa, registers.value(recipe_register(5, kFuelOffset)));

    const std::pair<const char*, int> drops[] = {{"VxVentola_0", 0}, {"TxTempi_11", 63}};
    drop_file_recipe(5, {QLatin1String(drops[0].first), QLatin1String(drops[1].first)});
    for (const auto& [control, offset] : drops) {
        EXPECT_TRUE(sim.wait_exact_line(QStringLiteral("WRITE fc=6 addr=%1 value=%2")
                                            .arg(recipe_register(5, offset))
                                            .arg(registers.value(recipe_register(5, offset))),
                                        10000))
            << control << ": " << sim.writes().join(QLatin1Char('|')).toStdString();
    }
}

// Recipe numbers typed beyond what the controller has are skipped, and the
// window says which.
TEST_P(ControllerJob, RecipesBeyondTheControllersAreSkippedAndSaid)
{
    const Job job = GetParam();
    connect_controller(0, 3); // two recipes
    ASSERT_EQ(scheda_connessa.MAX_RICETTE, 2);
    job_window(job).findChild<QLineEdit*>(QStringLiteral("Export_ricette"))->setText(QStringLiteral("2 5 3 5"));
    const QByteArray written = run(job);
    ASSERT_FALSE(written.isEmpty()) << job_analysis(job).toStdString();
    EXPECT_TRUE(job_analysis(job).contains(QStringLiteral("Ricette non presenti nel controllore, saltate: 5 3")))
        << job_analysis(job).toStdString();
    if (job == Job::Export) {
        EXPECT_FALSE(value_of(written, QStringLiteral("RICETTE_COMBURENTE%2"), QStringLiteral("VVx0")).isEmpty());
        EXPECT_FALSE(written.contains("RICETTE_COMBURENTE%3"));
        EXPECT_FALSE(written.contains("RICETTE_COMBURENTE%5"));
    }
}

// The controller refuses a block of the job (exception 02 for the server
// block at 7100): the job ends within two time-outs of the refusal, says
// which block and what the controller answered, and writes no file; the
// earlier one stays as it was.
TEST_P(ControllerJob, RefusedBlockEndsTheJobAtOnce)
{
    const Job job = GetParam();
    connect_controller(500, 3);
    earlier_ = run(job);
    ASSERT_FALSE(earlier_.isEmpty()) << job_analysis(job).toStdString();
    const QStringList folder = QDir(out()).entryList(QDir::Files | QDir::Hidden);
    notes.messages.clear();

    connect_controller(500, 3, {QStringLiteral("--refuse-read"), QStringLiteral("7100"), QStringLiteral("--log-answers")});
    refused_answer_ = QStringLiteral("ANSWER fc=3 addr=7100");
    refusal_seen_.invalidate();
    QElapsedTimer job_time;
    job_time.start();
    const QByteArray written = run(job);
    const qint64 ended = job_time.elapsed();
    ASSERT_FALSE(sim.lines_starting(QStringLiteral("REFUSED fc=3 addr=7100")).isEmpty()) << "the block was not asked for";
    ASSERT_TRUE(sim.wait_line(refused_answer_, 5000));
    // Unseen while the job ran: it ended before the test saw the answer go out.
    const qint64 after_refusal = refusal_seen_.isValid() ? refusal_seen_.elapsed() - (job_time.elapsed() - ended) : 0;
    const qint64 two_time_outs = 2 * TCP_timeout * kTimer2IntervalMs;
    EXPECT_LE(after_refusal, two_time_outs) << "the job ended " << after_refusal << " ms after the refusal";

    const QString said = QStringLiteral("ERRORE: il controllore rifiuta il blocco 7100 (eccezione 02: indirizzo non ammesso)");
    EXPECT_EQ(notes.messages, QStringList{said});
    EXPECT_EQ(job_analysis(job), said);
    EXPECT_TRUE(written.isEmpty());
    EXPECT_EQ(QDir(out()).entryList(QDir::Files | QDir::Hidden), folder);
    const QString kept = job == Job::Print ? pdf() : QDir(out()).filePath(folder.first());
    EXPECT_TRUE(read(kept) == earlier_) << "the earlier file was replaced";
    EXPECT_TRUE(wait_label(job)->isHidden());
    EXPECT_TRUE(connesso_TCP);
}

// Another window asks again and again for a block the controller refuses
// (the date and time at 8100), which the export does not await: the export
// goes on to the quick controller's file without a message.
TEST_F(SlowController, AnotherWindowsRefusedBlockLeavesTheExportToFinish)
{
    connect_controller(0, 3);
    const QByteArray quick = run(Job::Export);
    ASSERT_FALSE(quick.isEmpty());
    QFile::remove(QDir(out()).filePath(files().first()));

    connect_controller(500, 3, {QStringLiteral("--refuse-read"), QStringLiteral("8100")});
    QTimer clock_window;
    QObject::connect(&clock_window, &QTimer::timeout, [] { richieste_query[0][14] = 1; });
    clock_window.start(100);
    const QByteArray late = run(Job::Export);
    clock_window.stop();
    EXPECT_FALSE(sim.lines_starting(QStringLiteral("REFUSED fc=3 addr=8100")).isEmpty()) << "the block was not asked for";
    EXPECT_TRUE(late == quick) << "not the quick controller's file: " << analysis().toStdString();
    EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Jobs, SilencedController, ::testing::Values(Job::Export, Job::Print),
                         [](const ::testing::TestParamInfo<Job>& param) {
                             return std::string(param.param == Job::Export ? "export" : "print");
                         });
INSTANTIATE_TEST_SUITE_P(Jobs, ControllerJob, ::testing::Values(Job::Export, Job::Print),
                         [](const ::testing::TestParamInfo<Job>& param) {
                             return std::string(param.param == Job::Export ? "export" : "print");
                         });

} // namespace
