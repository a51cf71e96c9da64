// The data recorder on a link to the controller simulator: the recorder's
// requests in row 16 are served by the real poll tick, and the row it writes
// holds the values of the simulated controller's registers, its expansion
// devices included.

#include "tests/link/polltick.h"
#include "tests/link/simlinkfixture.h"

#include "monitor/sondalog.h"

#include "core/makers.h"
#include "core/vocabulary.h"
#include "core/wait.h"
#include "link/datamap_arrays.h"
#include "link/datamap_params.h"
#include "link/datamap_runtime.h"
#include "link/decoders_arrays.h"
#include "link/decoders_params.h"
#include "link/decoders_runtime.h"
#include "link/identity.h"
#include "link/linkports.h"
#include "link/pollcycle.h"
#include "link/refusedrequest.h"
#include "link/richieste.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

#include <memory>

namespace {

constexpr int kClockModulo = 10000;

class RecorderOnSimulator : public SimulatorPollFixture {
protected:
    void SetUp() override
    {
        SimulatorPollFixture::SetUp();
        install_runtime_decoders();
        install_parameter_decoders();
        install_array_decoders();
        for (const VocabularyTable& t : vocabulary_tables())
            *t.table = t.builtin;
        carica_tabelle_costruttori();
        QDir(dir.path()).mkpath(QStringLiteral("sondalog"));
    }
    void TearDown() override
    {
        link_ports.Timer1 = nullptr;
        poll_timer_.stop();
        recorder.reset();
        SimulatorPollFixture::TearDown();
    }
    // The poll tick as the program runs it: Timer1 armed again at the end of
    // every cycle.
    void start_poll()
    {
        poll_timer_.setSingleShot(true);
        QObject::connect(&poll_timer_, &QTimer::timeout, [] { Timer1_Timer(); });
        link_ports.Timer1 = &poll_;
        poll_.set_interval(kTimer1IntervalMs);
        poll_.set_enabled(true);
    }
    static bool row_read()
    {
        for (int c : {0, 15, 20}) {
            if (richieste_query[kSondalogRow][static_cast<std::size_t>(c)] != 2)
                return false;
        }
        return true;
    }
    // The recorder's tick asks, poll ticks serve the row, the next tick writes.
    void one_sample()
    {
        recorder->Timer_sondalog_Timer();
        for (int tick = 0; tick < 5 && !row_read(); ++tick)
            run_tick();
        ASSERT_TRUE(row_read());
        recorder->Timer_sondalog_Timer();
    }
    // The file's header names and a row's values, column by column.
    QList<std::pair<QString, QString>> columns(int row) const
    {
        QFile f(recorder->recorder().nome_file());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        const QStringList header = QString::fromLatin1(lines.value(0).trimmed()).split(';');
        const QStringList values = QString::fromLatin1(lines.value(row).chopped(1)).split(';');
        EXPECT_EQ(header.size(), values.size());
        QList<std::pair<QString, QString>> out;
        for (qsizetype i = 0; i < std::min(header.size(), values.size()); ++i)
            out.append({header[i].trimmed(), values[i]});
        return out;
    }
    static QString value(const QList<std::pair<QString, QString>>& cols, const QString& name, int nth = 0)
    {
        for (const auto& [h, v] : cols) {
            if (h == name && nth-- == 0)
                return v;
        }
        return QStringLiteral("<missing>");
    }

    std::unique_ptr<Sondalog> recorder;

private:
    QTimer poll_timer_;
    QtLinkTimer poll_{&poll_timer_};
};

TEST_F(RecorderOnSimulator, RowsHoldTheControllersRegisters)
{
    log_in_seed(QStringLiteral("recorder_153.txt"));
    ASSERT_EQ(num_dispositivi_RS485, 13);
    SondalogSettings settings;
    settings.sondalog_interval = 10;
    settings.Enable_sondalog = true;
    recorder = std::make_unique<Sondalog>(settings);
    ASSERT_TRUE(recorder->recorder().recording());
    recorder->Slg_scansione()->setText(QStringLiteral("0"));
    // Another window keeps the mixing valves refreshed.
    richieste_query[7][17] = 1;

    one_sample();
    one_sample();
    EXPECT_EQ(recorder->Slg_ncampioni()->text(), QStringLiteral("2"));
    const auto row = columns(1);
    ASSERT_EQ(row.size(), 19 + 12 * 8 + 66) << "eight registers per present device, and the family columns";
    const std::pair<const char*, const char*> expected[] = {
        {"Stato", "Accensione"},      {"Temp_Fumi", "140 "},        {"Temp_Fiamma", "620 "},
        {"TEMP_Esterna", "8 "},       {"TEMP_Scheda", "35"},        {"TEMP_Solare", "65 "},
        {"TEMP_Boiler", "48 "},       {"lambda", "8.5 "},           {"PresCamera", "-20 "},
        {"Pres.Vapore", "1.5 "},      {"TH Caldaia", "75 "},        {"MB I/O(0) Input(3)", "On"},
        {"MB I/O(0) Input AD(4)", "4.095"}, {"Zenta(1) Zona", "3"},   {"Zenta(1) Modo", "Auto"},
        {"O2%", "8.5 "},              {"Inverter(4) Hz", "50"},     {"Inverter(4) Err", "3 (3)"},
        {"Inverter(5) 7121 Fault", "-1 (FFFF)"}, {"Inverter(6) FC90 Trip", "0xFFFF"},
        {"Inverter(7) Hz", "50.5"},   {"Inverter(7) Trip", "0x127"}, {"Inverter(8) 8448 Status", "0xB"},
        {"Inverter(9) Warn", "16 (10)"}, {"RT2", "Non conf."},
    };
    for (const auto& [name, v] : expected)
        EXPECT_EQ(value(row, name), v) << name;
    EXPECT_EQ(value(row, "Zenta(1) Modo", 1), "Notte");

    // With QUARVEL_RECORDER_GRAB naming a file the window is saved there as a picture.
    const QString grab = qEnvironmentVariable("QUARVEL_RECORDER_GRAB");
    if (!grab.isEmpty()) {
        recorder->show();
        recorder->grab().save(grab);
    }
}

// No other window reads the mixing valves: the recorder asks for their
// block itself, and its climate mode columns hold nothing but the
// controller's modes (empty before the block was read).
TEST_F(RecorderOnSimulator, ClimateModesAreTheControllersWithoutAnotherWindow)
{
    log_in_seed(QStringLiteral("recorder_153.txt"));
    SondalogSettings settings;
    settings.Enable_sondalog = true;
    recorder = std::make_unique<Sondalog>(settings);
    ASSERT_TRUE(recorder->recorder().recording());
    recorder->Slg_scansione()->setText(QStringLiteral("0"));
    for (int n = 0; n < 3; ++n)
        one_sample();
    for (int row = 1; row <= 3; ++row) {
        SCOPED_TRACE(row);
        const auto cols = columns(row);
        const QString first = value(cols, "Zenta(1) Modo");
        const QString second = value(cols, "Zenta(1) Modo", 1);
        EXPECT_TRUE(first.isEmpty() || first == "Auto") << first.toStdString();
        EXPECT_TRUE(second.isEmpty() || second == "Notte") << second.toStdString();
        if (row == 3) {
            EXPECT_EQ(first, "Auto");
            EXPECT_EQ(second, "Notte");
        }
    }
}

// The wall clock in half-seconds as the simulator's clock registers read it.
int clock_count()
{
    return static_cast<int>(QDateTime::currentMSecsSinceEpoch() / 500 % kClockModulo);
}

// How many half-seconds the clock value read is after the one noted.
int clock_after(int read, int noted)
{
    return (read - noted + kClockModulo + kClockModulo / 2) % kClockModulo - kClockModulo / 2;
}

// The program as it runs: the poll tick again and again, the recorder's timer
// every second, at interval 1. The flue temperature reads the wall clock, so
// each row tells when its runtime block was answered: never before the
// recorder asked for the row.
TEST_F(RecorderOnSimulator, EveryRowHoldsARuntimeBlockReadAfterItsAsk)
{
    log_in_seed(QStringLiteral("recorder_153.txt"), {QStringLiteral("--clock-register"), QStringLiteral("1")});
    start_poll();

    SondalogSettings settings;
    settings.sondalog_interval = 1;
    settings.Enable_sondalog = true;
    recorder = std::make_unique<Sondalog>(settings);
    ASSERT_TRUE(recorder->recorder().recording());
    recorder->Slg_scansione()->setText(QStringLiteral("1"));
    // Right behind each recorder tick: the clock when it asked, and which
    // ask each row it wrote answers.
    int asked_at = -1;
    QList<std::pair<int, int>> rows; // clock at the ask, clock at the row
    QObject::connect(recorder->Timer_sondalog(), &QTimer::timeout, [&] {
        if (recorder->recorder().num_campioni() > rows.size() && asked_at >= 0)
            rows.append({asked_at, clock_count()});
        if (recorder->recorder().conta_tick() == 0)
            asked_at = clock_count();
    });
    constexpr int kRows = 6;
    ASSERT_TRUE(wait_until([&] { return rows.size() >= kRows; }, 60000)) << rows.size() << " rows";

    int oldest = 0;
    for (int row = 1; row <= kRows; ++row) {
        SCOPED_TRACE(row);
        const int read = value(columns(row), QStringLiteral("Temp_Fumi")).trimmed().toInt();
        const auto [ask, written] = rows[row - 1];
        EXPECT_GE(clock_after(read, ask), 0) << "read at " << read << ", asked at " << ask;
        oldest = std::max(oldest, clock_after(written, read));
    }
    RecordProperty("oldest_runtime_value_ms", oldest * 500);
}

// Every window that keeps the controller's fast blocks fresh asks column 0 of
// its row (the boiler view, the runtime status, the PID loops, the recorder,
// the main window's row 0). Whichever row asks, and at the worst moment (a
// cycle under way, its runtime block read and the last of the fast blocks
// being read), the row is told read only after a read made after its ask.
// The flue temperature counts its reads.
using CyclicAsks = RecorderOnSimulator;

TEST_F(CyclicAsks, EveryRowsAskIsServedByAReadMadeAfterIt)
{
    log_in_seed(QStringLiteral("recorder_153.txt"), {QStringLiteral("--count-register"), QStringLiteral("1")});
    start_poll();
    constexpr int kLastFastColumn = 6;
    // The fast blocks have been read once.
    richieste_query[0][0] = 1;
    ASSERT_TRUE(wait_until([] { return richieste_query[0][0] == 2; }, 10000));
    richieste_query[0][0] = 0;

    for (int row = 0; row < 23; ++row) {
        SCOPED_TRACE(row);
        richieste_query[0][kLastFastColumn] = 1;
        ASSERT_TRUE(wait_until([] { return colonna_in_lettura == kLastFastColumn; }, 10000));
        const qint16 reads_before = Stato_Runtime.Texaust;
        richieste_query[row][0] = 1;
        ASSERT_TRUE(wait_until([row] { return richieste_query[row][0] == 2; }, 10000));
        EXPECT_GT(Stato_Runtime.Texaust, reads_before);
        richieste_query[row][0] = 0;
    }
}

// On a line that loses an answer the blocks of a row's cyclic refresh come
// over several cycles: a block read for the row is not asked again for it,
// and the row is done once the last of them has been read after its ask.
TEST_F(CyclicAsks, ABlockLostInACycleIsAskedAloneInTheNext)
{
    constexpr int kRow = 12;
    log_in_seed(QStringLiteral("recorder_153.txt"),
                {QStringLiteral("--count-register"), QStringLiteral("1"), QStringLiteral("--late-addr"),
                 QStringLiteral("150"), QStringLiteral("--late-times"), QStringLiteral("1"), QStringLiteral("--late-ms"),
                 QStringLiteral("2500")});
    richieste_query[kRow][0] = 1;
    run_tick(); // the current parameters (register 150) answered past the time-out
    EXPECT_EQ(richieste_query[kRow][0], 1);
    EXPECT_EQ(richieste_query[kRow][6], 1);
    const qint16 runtime_reads = Stato_Runtime.Texaust;
    run_tick();
    EXPECT_EQ(richieste_query[kRow][0], 2);
    EXPECT_EQ(Stato_Runtime.Texaust, runtime_reads) << "the runtime block was read again";
}

} // namespace
