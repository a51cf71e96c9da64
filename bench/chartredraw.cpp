// Chart redraws: the memory the charts window keeps while its chart is drawn
// again and again, as the slider and the download cycle of a window left open
// all day redraw it. The reference is a bare chart of the same Qt, shown at
// the same size and redrawn with as many series of as many points, keeping
// its two axes. Each runs in a process of its own; the figures are the
// resident memory at the end and its growth from the end of a warm-up.
//
//   bench_chartredraw [--redraws 10000] [--warmup 500]

#include "bench/benchsupport.h"

#include "core/dateconversion.h"
#include "core/localdb.h"
#include "core/programsettings.h"
#include "link/identity.h"
#include "monitor/charts.h"
#include "monitor/chartswindow.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QLineSeries>
#include <QProcess>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QValueAxis>

#include <cstdio>
#include <functional>

#include <unistd.h>

namespace {

constexpr int kRows = 129; // the range the window shows at opening
const QSize kSize(1000, 600);

// Resident memory of this process, in KB.
double resident_kb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
}

struct Memory {
    double warm_kb = -1;
    double end_kb = -1;
};

// Runs redraw warmup times, then redraws times, one redraw per turn of the
// event loop, so that painting and deferred deletions run between them as
// in the program.
Memory measure(const std::function<void(int)>& redraw, int warmup, int redraws)
{
    Memory m;
    int n = 0;
    QTimer step;
    step.setInterval(0);
    QObject::connect(&step, &QTimer::timeout, [&] {
        if (n == warmup)
            m.warm_kb = resident_kb();
        if (n == warmup + redraws) {
            m.end_kb = resident_kb();
            step.stop();
            QApplication::quit();
            return;
        }
        redraw(n++);
    });
    step.start();
    QApplication::exec();
    return m;
}

// The reference: a bare chart that replaces its series and keeps its axes.
Memory bare_chart(int warmup, int redraws)
{
    QChartView view;
    view.resize(kSize);
    view.show();
    QChart* chart = view.chart();
    auto* x = new QValueAxis;
    auto* y = new QValueAxis;
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    return measure(
        [&](int n) {
            chart->removeAllSeries();
            for (int s = 0; s < kChartBoxes; ++s) {
                auto* series = new QLineSeries;
                for (int r = 0; r < kRows; ++r)
                    series->append(r, (r + s + n % 2) % 50);
                chart->addSeries(series);
                series->attachAxis(x);
                series->attachAxis(y);
            }
            x->setRange(0, kRows - 1);
            y->setRange(0, 50);
        },
        warmup, redraws);
}

// The program: the charts window on a local database that holds a day's
// worth of samples, its slider moved one step back and forth.
Memory charts_window(int warmup, int redraws)
{
    QTemporaryDir dir;
    program_settings.app_path = dir.path() + QLatin1Char('/');
    init_localdb();
    scheda_connessa.serial = QStringLiteral("#0011223344AA");
    const QDateTime start(QDate(2024, 3, 5), QTime(0, 0));
    LocalDb::exec(QStringLiteral("BEGIN"));
    for (int idx = 1; idx <= 1440; ++idx) {
        LocalDb::exec(QStringLiteral("INSERT INTO logdati (Qvserial,idx,data,TempFumi,TempFiamma,TempOUT,TempIN,"
                                     "TExter,Lambda,TSolare,TBoiler,Camera_Pa,Press_vapore) "
                                     "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                      {scheda_connessa.serial, idx, db_date_text(start.addSecs(60 * (idx - 1))), 150 + idx % 20,
                       600 + idx % 30, 70, 60, 5, 800, 40, 45, -20, 0});
    }
    LocalDb::exec(QStringLiteral("COMMIT"));
    Memory m;
    {
        ChartsWindow window;
        window.resize(kSize);
        window.show();
        m = measure([&](int n) { window.slider()->setValue(n % 2 ? 127 : 128); }, warmup, redraws);
    }
    chiudi_db();
    return m;
}

int run_subject(const QString& subject, int warmup, int redraws)
{
    const Memory m = subject == QLatin1String("window") ? charts_window(warmup, redraws) : bare_chart(warmup, redraws);
    std::printf("memory %.0f %.0f\n", m.warm_kb, m.end_kb);
    return m.end_kb > 0 ? 0 : 2;
}

Memory run_child(const QString& subject, const QStringList& options)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    end_with_parent(child);
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--subject"), subject} + options);
    Memory m;
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return m;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.trimmed().split(' ');
        if (f.size() == 3 && f[0] == "memory") {
            m.warm_kb = f[1].toDouble();
            m.end_kb = f[2].toDouble();
        }
    }
    return m;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int redraws = std::max(1, int_option(args, QStringLiteral("--redraws"), 10000));
    const int warmup = std::max(0, int_option(args, QStringLiteral("--warmup"), 500));
    const qsizetype subject = args.indexOf(QStringLiteral("--subject"));
    if (subject >= 0)
        return run_subject(args.value(subject + 1), warmup, redraws);

    std::printf("chart redraw: %d redraws after %d of warm-up, %d rows, platform %s\n", redraws, warmup, kRows,
                qPrintable(QGuiApplication::platformName()));
    std::fflush(stdout);
    const QStringList options{QStringLiteral("--redraws"), QString::number(redraws), QStringLiteral("--warmup"),
                              QString::number(warmup)};
    const Memory reference = run_child(QStringLiteral("bare"), options);
    const Memory program = run_child(QStringLiteral("window"), options);
    if (reference.end_kb <= 0 || program.end_kb <= 0) {
        std::fprintf(stderr, "bench_chartredraw: a run failed\n");
        return 2;
    }
    report(QStringLiteral("chart redraw, KB per 1000 redraws"), (program.end_kb - program.warm_kb) * 1000 / redraws,
           (reference.end_kb - reference.warm_kb) * 1000 / redraws, QStringLiteral("KB"));
    report(QStringLiteral("chart redraw, resident memory at the end"), program.end_kb / 1024, reference.end_kb / 1024,
           QStringLiteral("MB"));
    return 0;
}
