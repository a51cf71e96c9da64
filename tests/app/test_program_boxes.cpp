// The real program on an X server of the test's own, against the controller
// simulator, ended by SIGTERM while a message box waits: the recorder's
// file-error box (from its timer) and the charts' point message (from a
// click on the line). The program ends within 2 s with status 0, its closing
// lines logged once and its settings written; the recorder goes on writing
// rows while its box waits and opens no second box.

#include "core/localdb.h"
#include "core/wait.h"
#include "tests/app/programfixture.h"
#include "tests/support/controllersim.h"
#include "tests/support/filesizecap.h"
#include "tests/support/helperprocess.h"
#include "tests/support/xserver.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemWatcher>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>

namespace {

// Ten samples of the data log, a minute apart, for the chart.
QString seed()
{
    QString text = QStringLiteral(
        "login firmware=2.74 protocol=1.5.3 serial=0011223344AA maker=4 model=2 type=15 recipes=5 rtc=30 "
        "events=20 datalog=10 ain=4 aout=2 features=0x00 rs485=3 valves=2 devregs=6 ro=1234\n");
    for (int n = 0; n < 10; ++n)
        text += QStringLiteral("datalog %1 = 14 12 10 %2 %3 600 70 60 5 30 650 2 40 55\n").arg(n).arg(n).arg(100 + 20 * n);
    return text;
}

// The box the program shows for its messages carries the program's title.
const QString kBoxTitle = QStringLiteral("Quarvel");
const QString kMainTitle = QStringLiteral("Stelmar - Quarvel 2.0");
// The program is gone this soon after SIGTERM, the shut-down included.
constexpr int kEndMs = 2000;
constexpr int kWaitMs = 20000;
// Files may grow to this; the recorder's file is padded up to it, a full disk.
constexpr qint64 kCapBytes = 4 * 1024 * 1024;

class ProgramBoxes : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        ASSERT_TRUE(x.start(1280, 800)) << "Xvfb with XTEST";
        port = sim.start(seed());
        ASSERT_NE(port, 0);
        init_localdb();
        ASSERT_TRUE(localdb_available());
        const auto r = LocalDb::exec(
            QStringLiteral("INSERT INTO customer (codice, Nome, Cognome, Indir, CAP, Citta, Telf, Telc, Email, QVIP, "
                           "QVSMS, QVEmail, Passwd_RO, Nota) VALUES (12, 'Rossi', '', '', '', '', '', '', '', ?, '', "
                           "'', '1234', '')"),
            {QStringLiteral("127.0.0.1:%1").arg(port)});
        ASSERT_TRUE(r.ok);
        chiudi_db();
        watcher.addPath(dir.path());
    }
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
        ProgramFixture::TearDown();
    }

    // The program on the X server, connecting to the customer at start.
    void start(const QStringList& more = {})
    {
        on_display(program, x.display());
        const QString exe = install_program();
        // The cap goes with the program into its process, not into this one.
        const FileSizeCap cap(kCapBytes);
        ASSERT_TRUE(cap.ok());
        program.start(exe, QStringList{"-C", "12", "-W", "http://127.0.0.1:9"} + more);
        ASSERT_TRUE(program.waitForStarted(kHelperReadyMs));
    }

    // SIGTERM, then what a clean end leaves behind.
    void terminate_and_check_the_end()
    {
        QElapsedTimer took;
        took.start();
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        ASSERT_TRUE(program.waitForFinished(15000)) << "still running with the box open";
        EXPECT_LT(took.elapsed(), kEndMs);
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "crashed";
        EXPECT_EQ(program.exitCode(), 0);
        const QStringList log = program_log();
        EXPECT_EQ(log.count("chiusura() Program ending...."), 1) << log.join('\n').toStdString();
        EXPECT_EQ(log.count("Program terminated correct"), 1);
        QFile settings(program_folder() + "/quarvel.ini");
        ASSERT_TRUE(settings.open(QIODevice::ReadOnly)) << "the settings were written";
        EXPECT_TRUE(settings.readAll().contains("[Sondalog]"));
    }

    // Waits for a condition on the files of the data folder: each change of
    // a watched folder or file looks again.
    bool wait_files(const std::function<bool()>& done)
    {
        return wait_until(
            [&] {
                for (const QString& sub : {QStringLiteral("sondalog"), QStringLiteral("Log_program")}) {
                    const QString folder = data_path(sub);
                    if (QFileInfo::exists(folder) && !watcher.directories().contains(folder))
                        watcher.addPath(folder);
                    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
                        if (!watcher.files().contains(folder + "/" + name))
                            watcher.addPath(folder + "/" + name);
                    }
                }
                return done();
            },
            kWaitMs);
    }
    QString recorder_file() const
    {
        const QStringList files = QDir(data_path("sondalog")).entryList(QDir::Files);
        return files.size() == 1 ? data_path("sondalog/" + files[0]) : QString();
    }
    QByteArrayList rows() const
    {
        const QString path = recorder_file();
        QFile f(path);
        if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
            return {};
        QByteArrayList lines = f.readAll().split('\n');
        lines.removeLast(); // after the last line end
        return lines.mid(1); // after the header
    }
    qsizetype log_count(const QString& prefix) const
    {
        qsizetype n = 0;
        for (const QString& line : program_log())
            n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }
    // The recorder's file as a full disk finds it: the next row cannot go in.
    // Returns its size before.
    qint64 fill_recorder_file()
    {
        QFile f(recorder_file());
        const qint64 size = f.size();
        EXPECT_TRUE(f.resize(kCapBytes));
        return size;
    }

    // Runs the command the run script prints for a picture of its display
    // ("See it:"), in the data folder, and reads the picture it writes.
    QImage run_script_picture()
    {
        QFile script(QStringLiteral(QUARVEL_RUN_SCRIPT));
        if (!script.open(QIODevice::ReadOnly))
            return {};
        const QString text = QString::fromUtf8(script.readAll());
        const QRegularExpressionMatch see =
            QRegularExpression(QStringLiteral("See it:\\s+(.*)$"), QRegularExpression::MultilineOption).match(text);
        const QRegularExpressionMatch file = QRegularExpression(QStringLiteral("(\\S+\\.png)")).match(see.captured(1));
        if (!see.hasMatch() || !file.hasMatch())
            return {};
        QString command = see.captured(1);
        command.replace(QStringLiteral("$DISPLAY"), x.display());
        QProcess shell;
        shell.setWorkingDirectory(dir.path());
        shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
        if (!shell.waitForFinished(30000) || shell.exitCode() != 0)
            return {};
        return QImage(data_path(file.captured(1)));
    }

    XServer x;
    ControllerSimProcess sim;
    quint16 port = 0;
    QProcess program;
    QFileSystemWatcher watcher;
};

TEST_F(ProgramBoxes, RecorderBoxWaitsWhileRowsGoOnAndSigtermEndsTheProgram)
{
    start({"-T", "1"});
    // The recorder opens at the end of the splash and records.
    ASSERT_TRUE(wait_files([&] { return rows().size() >= 2; })) << "no rows";
    const QString file = recorder_file();

    // The disk is full: the next row fails and its box opens.
    const qint64 before = fill_recorder_file();
    ASSERT_NE(x.wait_window(kBoxTitle, kWaitMs), 0u) << "no box for the failed row";
    EXPECT_EQ(log_count("salva_CSV() "), 1);
    // Space comes back while the box waits: the rows go on.
    ASSERT_TRUE(QFile(file).resize(before));
    const qsizetype rows_before = rows().size();
    EXPECT_TRUE(wait_files([&] { return rows().size() >= rows_before + 2; })) << "the recording stopped at the box";
    ASSERT_NE(x.window(kBoxTitle), 0u) << "the box still waits";

    // A second failure while the box is open is logged and opens no second box.
    const qint64 again = fill_recorder_file();
    EXPECT_TRUE(wait_files([&] { return log_count("salva_CSV() ") >= 2; }));
    ASSERT_TRUE(QFile(file).resize(again));
    EXPECT_TRUE(wait_files([&] { return rows().size() >= rows_before + 3; }));
    EXPECT_EQ(x.windows(kBoxTitle), 1);

    terminate_and_check_the_end();
    // Every row reached the file whole.
    const QByteArrayList written = rows();
    for (const QByteArray& row : written) {
        EXPECT_TRUE(row.endsWith('\r')) << row.toStdString();
        EXPECT_EQ(row.count(';'), written.first().count(';')) << row.toStdString();
    }
}

// A colour that the chart's theme gives its lines.
bool line_colour(QRgb pixel)
{
    static const QList<QRgb> colours{qRgb(0x20, 0x9f, 0xdf), qRgb(0x99, 0xca, 0x53), qRgb(0xf6, 0xa6, 0x25),
                                     qRgb(0x6d, 0x5f, 0xd5), qRgb(0xbf, 0x59, 0x3e)};
    return colours.contains((pixel & RGB_MASK) | 0xff000000u);
}

// A point of the chart's lines on screen, or nothing: the middle of a run of
// one line colour longer than the legend's markers.
std::optional<QPoint> point_on_a_line(XServer& x, std::uint32_t charts)
{
    constexpr int kLongerThanAMarker = 40;
    const QRect at = x.geometry(charts);
    const QImage screen = x.grab(at);
    for (int py = 0; py < screen.height(); ++py) {
        int run = 0;
        for (int px = 0; px < screen.width(); ++px) {
            const bool same = line_colour(screen.pixel(px, py)) && (run == 0 || screen.pixel(px, py) == screen.pixel(px - 1, py));
            run = same ? run + 1 : (line_colour(screen.pixel(px, py)) ? 1 : 0);
            if (run == kLongerThanAMarker)
                return at.topLeft() + QPoint(px - run / 2, py);
        }
    }
    return std::nullopt;
}

// Shares, in per cent, of a picture's pixels that are light (a box's face) or
// dark (its letters).
int share(const QImage& image, bool light)
{
    if (image.isNull() || image.width() * image.height() == 0)
        return 0;
    qint64 n = 0;
    for (int py = 0; py < image.height(); ++py) {
        for (int px = 0; px < image.width(); ++px) {
            const int v = qGray(image.pixel(px, py));
            n += light ? (v > 180 ? 1 : 0) : (v < 100 ? 1 : 0);
        }
    }
    return static_cast<int>(n * 100 / (qint64(image.width()) * image.height()));
}
int light_share(const QImage& image)
{
    return share(image, true);
}
int dark_share(const QImage& image)
{
    return share(image, false);
}
// A message box as painted: mostly its light face, with some dark letters on it.
bool shows_text(const QImage& box)
{
    const int dark = dark_share(box);
    return light_share(box) >= 60 && dark >= 1 && dark <= 30;
}

TEST_F(ProgramBoxes, PointMessageFromAClickOnTheChartThenSigterm)
{
    // The charts' menu entry with a mnemonic, so the keyboard reaches it.
    ASSERT_TRUE(QDir().mkpath(program_folder() + "/language"));
    QFile language(program_folder() + "/language/main.ITA");
    ASSERT_TRUE(language.open(QIODevice::WriteOnly));
    language.write("[MENU]\r\nMNU_Grafici=&Grafici\r\n");
    language.close();
    // The recorder's first row tells that the splash has ended and the main
    // window takes input; Alt+G opens the charts.
    start({"-T", "1"});
    ASSERT_TRUE(wait_files([&] { return rows().size() >= 1; })) << "no rows";
    const std::uint32_t main = x.wait_window(kMainTitle, kWaitMs);
    ASSERT_NE(main, 0u);
    x.focus(main);
    x.key('g', true);
    const std::uint32_t charts = x.wait_window(QStringLiteral("Grafici"), kWaitMs);
    ASSERT_NE(charts, 0u) << "the charts window did not open";
    // The chart is drawn once the data log has been read; the screen sends no
    // event when it repaints, so each X event or 100 ms looks again.
    std::optional<QPoint> on_line;
    const QDeadlineTimer drawn(kWaitMs);
    while (!(on_line = point_on_a_line(x, charts)) && !drawn.hasExpired())
        x.wait_event(100);
    ASSERT_TRUE(on_line.has_value()) << "no line drawn";

    x.click(*on_line);
    const std::uint32_t box = x.wait_window(kBoxTitle, kWaitMs);
    ASSERT_NE(box, 0u) << "no point message";
    // The box shows its text, as the screen shows it (a light face with dark
    // letters, not a black square), over the charts window, moved off it and
    // moved back over it; it looks the same wherever it stands.
    const QRect first = x.geometry(box);
    const QRect area = x.geometry(charts);
    ASSERT_TRUE(area.contains(first.center())) << "the box is not over the charts window";
    const struct {
        const char* where;
        QPoint at;
    } places[] = {
        {"over the charts window", first.topLeft()},
        {"off the charts window", QPoint(area.right() + 10, area.bottom() + 10)},
        {"back over the charts window", area.topLeft() + QPoint(area.width() / 4, area.height() / 3)},
    };
    QImage face; // the box as painted at its first place
    for (const auto& p : places) {
        SCOPED_TRACE(p.where);
        x.move(box, p.at);
        const auto painted = [&] {
            const QRect at = x.geometry(box);
            const QImage shown = x.grab(at);
            return at.topLeft() == p.at && shows_text(shown) && (face.isNull() || shown == face);
        };
        const QDeadlineTimer deadline(kWaitMs);
        while (!painted() && !deadline.hasExpired())
            x.wait_event(100);
        const QImage shown = x.grab(x.geometry(box));
        EXPECT_TRUE(painted()) << "the point message is not painted: " << light_share(shown) << " % light, "
                               << dark_share(shown) << " % dark";
        if (face.isNull()) {
            face = shown;
            // The picture the run script tells the user to take of its
            // display shows the box as the screen does.
            const QImage picture = run_script_picture();
            ASSERT_FALSE(picture.isNull()) << "the run script's picture command made no picture";
            const QImage in_picture = picture.copy(x.geometry(box)).convertToFormat(shown.format());
            EXPECT_TRUE(shows_text(in_picture)) << "the box in the run script's picture: " << light_share(in_picture)
                                                << " % light, " << dark_share(in_picture) << " % dark";
        }
    }
    terminate_and_check_the_end();
}

} // namespace
