// The data recorder's logic: the request schedule over row 16, the sample
// gate by controller kind, the count, the note, and the file from the first
// sample on, also when the folder cannot be written for a while.

#include "tests/monitor/recorderfixture.h"

#include "monitor/recorder.h"
#include "tests/support/filesizecap.h"
#include "monitor/recorderfile.h"

#include "datawindow/entryvalue.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// The ticks (from 1) at which the schedule asks, over n ticks from conta_tick 0.
QList<int> request_ticks(double interval, int n)
{
    QList<int> ticks;
    qint16 conta = 0;
    for (int t = 1; t <= n; ++t) {
        if (sondalog_request_due(interval, conta))
            ticks.append(t);
    }
    return ticks;
}

TEST(SondalogSchedule, RequestTicksByInterval)
{
    const struct {
        const char* text;
        QList<int> ticks;
    } cases[] = {
        {"10", {11, 22, 33}},
        {" 10 s", {11, 22, 33}},
        {"2.5", {4, 8, 12, 16, 20, 24, 28, 32}},
        {"0", {}},
        {"", {}},
        {"abc", {}},
        {"-3", {}},
    };
    for (const auto& c : cases) {
        QList<int> expected = c.ticks;
        if (expected.isEmpty())
            for (int t = 1; t <= 33; ++t)
                expected.append(t);
        EXPECT_EQ(request_ticks(leading_value(QLatin1String(c.text)), 33), expected) << c.text;
    }
}

TEST(SondalogSchedule, IntervalBeyond16BitsCountsAs32767)
{
    EXPECT_EQ(request_ticks(40000, 70000), (QList<int>{32768, 65536}));
}

TEST(SondalogSchedule, StoredIntervalRoundsHalfToEvenWithin16Bits)
{
    const std::pair<const char*, qint16> cases[] = {{"2.5", 2},       {"3.5", 4},     {"10", 10},
                                                    {"abc", 0},       {"-2.5", -2},   {"99999", 32767},
                                                    {"-99999", -32768}, {"7.49 s", 7}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(sondalog_stored_interval(text), value) << text;
}

class SampleGate : public RecorderState {};

TEST_F(SampleGate, CellsThatMustHold2ByControllerKind)
{
    const struct {
        int type;
        std::array<qint16, 3> cells; // columns 0, 15, 20
        bool sample;
        std::array<qint16, 3> after;
    } cases[] = {
        {15, {2, 2, 2}, true, {0, 0, 0}},  {14, {2, 2, 1}, false, {2, 2, 1}}, {14, {1, 2, 2}, false, {1, 2, 2}},
        {4, {2, 1, 1}, true, {0, 1, 1}},   {4, {1, 2, 2}, false, {1, 2, 2}},  {0, {2, 2, 2}, false, {2, 2, 2}},
        {13, {2, 2, 2}, false, {2, 2, 2}}, {5, {2, 2, 2}, false, {2, 2, 2}},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 3; ++i)
            cell(std::array{0, 15, 20}[i]) = c.cells[i];
        EXPECT_EQ(take_sondalog_sample(c.type), c.sample) << c.type;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(cell(std::array{0, 15, 20}[i]), c.after[i]) << c.type << " column " << i;
    }
}

class Recorder : public RecorderState {
protected:
    void SetUp() override
    {
        RecorderState::SetUp();
        connesso_TCP = true;
        Stato_Runtime.Texaust = 140;
    }
    // One tick with the data there (2 in the cells) or not.
    SondalogRecorder::Tick tick(bool data, const QString& interval = QStringLiteral("10"))
    {
        if (data)
            set_cells(2);
        return recorder.tick(interval);
    }
    QByteArrayList file_lines() const
    {
        QByteArrayList lines = read_all(recorder.nome_file()).split('\n');
        lines.removeAll(QByteArray());
        return lines;
    }
    // Makes the recorder's folder unwritable, or writable again. Root writes
    // into a read-only folder, so for root a file stands where the folder was.
    void folder_writable(bool writable)
    {
        const QString folder = sondalog_path();
        if (geteuid() != 0) {
            QFile::setPermissions(folder, writable ? QFile::permissions(folder) | QFileDevice::WriteOwner
                                                   : QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            return;
        }
        if (writable) {
            QFile::remove(folder);
            QDir().mkpath(folder);
        } else {
            QDir(folder).removeRecursively();
            write_file(folder, "not a folder");
        }
    }
    SondalogRecorder recorder;
};

TEST_F(Recorder, AskedAtTheEleventhTickAndWrittenAtTheNext)
{
    recorder.start(true);
    EXPECT_EQ(recorder.num_campioni(), -1);
    EXPECT_TRUE(recorder.recording());
    EXPECT_TRUE(recorder_files().isEmpty()) << "start neither opens nor writes";
    for (int t = 1; t <= 10; ++t)
        tick(false);
    EXPECT_EQ(cell(0), 0);
    tick(false);
    EXPECT_EQ(cell(0), 1);
    EXPECT_EQ(cell(15), 1);
    EXPECT_EQ(cell(20), 1);
    EXPECT_TRUE(tick(true).counted);
    EXPECT_EQ(recorder.num_campioni(), 1);
    EXPECT_EQ(cell(0), 0);
    const QString name = QFileInfo(recorder.nome_file()).fileName();
    EXPECT_EQ(recorder_files(), QStringList{name});
    EXPECT_EQ(name, nome_costruttore(1) + "_" + nome_modello(1, 1) + "_#0012AB34CD562024_3_5_9_7_3.txt");
    const QByteArrayList lines = file_lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("Date ; Time ; Nota ; Stato"));
    EXPECT_TRUE(lines[1].startsWith("5/3/2024;9:7:03;;"));
    EXPECT_TRUE(lines[1].contains(";140 ;"));
}

TEST_F(Recorder, AnotherRowsReadCompletesASample)
{
    recorder.start(true);
    tick(false);
    tick(false);
    EXPECT_TRUE(tick(true).counted) << "the poll wrote 2 on another window's request";
    EXPECT_EQ(recorder.num_campioni(), 1);
}

TEST_F(Recorder, TickCountCarriesOverToTheNextRecording)
{
    recorder.start(false);
    for (int t = 1; t <= 5; ++t)
        tick(false);
    recorder.stop();
    recorder.start(false);
    EXPECT_EQ(recorder.conta_tick(), 5);
    for (int t = 1; t <= 5; ++t)
        tick(false);
    EXPECT_EQ(cell(0), 0);
    tick(false);
    EXPECT_EQ(cell(0), 1) << "the first request comes at the 6th tick";
}

// On a line that loses an answer now and then one block of the row fails
// while the others are read: the blocks read wait for it (up to the
// sampling period) instead of being read again at every request.
TEST_F(Recorder, BlocksReadWaitForTheOneThatFailed)
{
    // Interval 1: a request at every second tick.
    recorder.start(true);
    tick(false, "1");
    tick(false, "1");
    ASSERT_EQ(cell(0), 1);
    cell(0) = 2;
    cell(20) = 2; // the device table's read failed: its cell stays asked
    tick(false, "1");
    tick(false, "1"); // the next request
    EXPECT_EQ(cell(0), 2) << "a block read for the row is read again";
    EXPECT_EQ(cell(20), 2);
    EXPECT_EQ(cell(15), 1);
    cell(15) = 2;
    EXPECT_TRUE(tick(false, "1").counted);
    EXPECT_EQ(recorder.num_campioni(), 1);

    // A block that waits longer than the period is read again: no row mixes
    // blocks read more than one period apart.
    for (const int interval : {1, 10}) {
        SCOPED_TRACE(interval);
        const QString text = QString::number(interval);
        for (int n = 0; n < 30 && cell(0) != 1; ++n)
            tick(false, text);
        ASSERT_EQ(cell(0), 1);
        cell(0) = 2;
        int kept = 0;
        for (; kept < 40 && cell(0) == 2; ++kept)
            tick(false, text);
        EXPECT_EQ(cell(0), 1);
        EXPECT_GE(kept, interval + 1);
        EXPECT_LE(kept, 2 * (interval + 1));
    }
}

TEST_F(Recorder, LinkLostEndsTheTickBeforeAnything)
{
    recorder.start(true);
    connesso_TCP = false;
    connesso_RS485 = false;
    EXPECT_TRUE(tick(true, "0").link_lost);
    EXPECT_EQ(cell(0), 2) << "nothing taken, nothing asked";
    connesso_RS485 = true;
    EXPECT_FALSE(tick(false, "0").link_lost);
}

TEST_F(Recorder, WithoutTheFileBoxSamplesCountAndNothingIsWritten)
{
    recorder.start(false);
    EXPECT_TRUE(recorder.nome_file().isEmpty());
    QList<qint32> counts;
    for (int t = 0; t < 3; ++t) {
        tick(true);
        counts.append(recorder.num_campioni());
    }
    EXPECT_EQ(counts, (QList<qint32>{0, 1, 2}));
    EXPECT_TRUE(recorder_files().isEmpty());
}

TEST_F(Recorder, NoteGoesToTheNextRowOnlyTheLastOne)
{
    recorder.start(true);
    recorder.add_note("first");
    recorder.add_note("second");
    tick(true);
    tick(true);
    const QByteArrayList lines = file_lines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].startsWith("5/3/2024;9:7:03;second;"));
    EXPECT_TRUE(lines[2].startsWith("5/3/2024;9:7:03;;"));
    EXPECT_TRUE(recorder.nota_pendente().isEmpty());
}

// What a spreadsheet's reader makes of the file: per line its field count and
// its third field (the note), read by Python's csv reader with ";" between
// fields and its usual quoting. Nothing when python3 is missing.
std::optional<QList<std::pair<int, QString>>> csv_notes(const QString& path)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return std::nullopt;
    const QString script = QStringLiteral(
        "import csv, json, sys\n"
        "with open(sys.argv[1], newline='', encoding='cp1252') as f:\n"
        "    rows = csv.reader(f, delimiter=';')\n"
        "    print(json.dumps([[len(r), r[2] if len(r) > 2 else ''] for r in rows]))\n");
    QProcess p;
    p.start(python, {QStringLiteral("-c"), script, path});
    if (!p.waitForFinished(60000))
        return QList<std::pair<int, QString>>{};
    QList<std::pair<int, QString>> lines;
    for (const QJsonValue& v : QJsonDocument::fromJson(p.readAllStandardOutput()).array())
        lines.append({v.toArray().at(0).toInt(), v.toArray().at(1).toString()});
    return lines;
}

// A note holds what a technician types or pastes: the file's own ";",
// quotes, a tab, line breaks. Every row keeps the header's columns and the
// note stays whole in its one field, for the file's lines and for a
// spreadsheet's reader alike.
TEST_F(Recorder, NoteStaysInItsFieldWhateverItHolds)
{
    const struct {
        const char* typed;
        const char* field; // as the row carries it
    } cases[] = {
        {"pulizia; cambio sonda", "pulizia, cambio sonda"},
        {";;", ",,"},
        {"sonda \"B\" sostituita", "sonda 'B' sostituita"},
        {"\"nuova\" sonda; ok", "'nuova' sonda, ok"},
        {"\"aperta", "'aperta"},
        {"fumi\t180", "fumi 180"},
        {"riga 1\r\nriga 2", "riga 1 riga 2"},
        {"riga 1\nriga 2\rriga 3", "riga 1 riga 2 riga 3"},
        {"caldaia \xc3\xa8 ferma, ok", "caldaia \xc3\xa8 ferma, ok"},
    };
    recorder.start(true);
    for (const auto& c : cases) {
        recorder.add_note(QString::fromUtf8(c.typed));
        tick(true);
    }
    const QByteArrayList lines = file_lines();
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(std::size(cases)) + 1) << "a note split its row";
    const qsizetype columns = lines[0].split(';').size();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const QByteArrayList fields = lines[static_cast<qsizetype>(i) + 1].split(';');
        EXPECT_EQ(fields.size(), columns) << cases[i].typed;
        EXPECT_EQ(QString::fromLatin1(fields.value(2)), QString::fromUtf8(cases[i].field)) << cases[i].typed;
    }

    const auto read = csv_notes(recorder.nome_file());
    if (!read)
        GTEST_SKIP() << "python3 is not installed";
    ASSERT_EQ(read->size(), static_cast<qsizetype>(std::size(cases)) + 1) << "rows as a spreadsheet reads them";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& [fields, note] = read->at(static_cast<qsizetype>(i) + 1);
        EXPECT_EQ(fields, columns) << cases[i].typed;
        EXPECT_EQ(note, QString::fromUtf8(cases[i].field)) << cases[i].typed;
    }
}

TEST_F(Recorder, UnwritableFolderToldOnceAndRetriedUntilItOpens)
{
    recorder.start(true);
    folder_writable(false);
    for (int t = 0; t < 3; ++t) {
        EXPECT_FALSE(tick(true).counted);
        EXPECT_EQ(recorder.num_campioni(), -1) << "the next sample tries again";
    }
    EXPECT_EQ(notes.messages.size(), 1) << notes.messages.join('|').toStdString();
    EXPECT_EQ(log_texts().filter("create_file()").size(), 1);

    folder_writable(true);
    recorder.add_note("back");
    EXPECT_TRUE(tick(true).counted);
    EXPECT_TRUE(tick(true).counted);
    const QByteArrayList lines = file_lines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("Date ;"));
    EXPECT_TRUE(lines[1].startsWith("5/3/2024;9:7:03;back;")) << "the note waited for a written row";
    EXPECT_EQ(recorder.num_campioni(), lines.size() - 1) << "the count equals the rows in the file";
    EXPECT_EQ(notes.messages.size(), 1);
}

QString system_reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

TEST_F(Recorder, RowsThatFailAfterTheFileIsOpenAreDroppedWhole)
{
    recorder.start(true);
    for (const char* note : {"row 1", "row 2"}) {
        recorder.add_note(note);
        ASSERT_TRUE(tick(true).counted);
    }
    const qint64 full = QFileInfo(recorder.nome_file()).size();
    const qint64 row = (full - file_lines().front().size() - 1) / 2;
    ASSERT_GT(row, 20);
    {
        // Half a row's room left: the third row is cut part way, the fourth finds none.
        const FileSizeCap cap(static_cast<rlim_t>(full + row / 2));
        ASSERT_TRUE(cap.ok());
        for (const char* note : {"row 3", "row 4"}) {
            recorder.add_note(note);
            EXPECT_FALSE(tick(true).counted) << note;
        }
    }
    recorder.add_note("row 5");
    EXPECT_TRUE(tick(true).counted);
    recorder.stop();

    const QByteArray bytes = read_all(recorder.nome_file());
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    QByteArrayList lines = bytes.split('\n');
    lines.removeAll(QByteArray());
    ASSERT_EQ(lines.size(), 4) << bytes.toStdString();
    EXPECT_TRUE(lines[0].startsWith("Date ;"));
    const char* const kept[] = {"5/3/2024;9:7:03;row 1;", "5/3/2024;9:7:03;row 2;", "5/3/2024;9:7:03;row 5;"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(lines[i + 1].startsWith(kept[i])) << lines[i + 1].toStdString();
        EXPECT_TRUE(lines[i + 1].endsWith('\r'));
        EXPECT_EQ(lines[i + 1].size(), lines[1].size());
    }
    EXPECT_FALSE(bytes.contains("row 3")) << "nothing of a dropped row reaches the file later";
    EXPECT_FALSE(bytes.contains("row 4"));
    EXPECT_EQ(recorder.num_campioni(), lines.size() - 1) << "the count equals the rows in the file";
    // One message for the one cause, in the system's words.
    EXPECT_EQ(notes.messages, QStringList{system_reason(EFBIG)});
    EXPECT_EQ(log_texts().filter("salva_CSV()").size(), 1);
    EXPECT_TRUE(log_texts().filter("salva_CSV()").value(0).endsWith(system_reason(EFBIG)));
}

TEST_F(Recorder, FileOnAFullDeviceGivesTheSystemsReason)
{
    if (!QFileInfo::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    recorder.start(true);
    // The recorder's file is a device on which every write finds no space.
    ASSERT_TRUE(QFile::link("/dev/full", recorder.nome_file()));
    for (int t = 0; t < 2; ++t) {
        EXPECT_FALSE(tick(true).counted);
        EXPECT_EQ(recorder.num_campioni(), -1) << "the next sample tries again";
    }
    EXPECT_EQ(notes.messages, QStringList{system_reason(ENOSPC)});
}

TEST_F(Recorder, TwoRecordingsInOneSecondShareTheirFile)
{
    recorder.start(true);
    tick(true);
    recorder.stop();
    EXPECT_FALSE(recorder.file_open());
    recorder.start(true);
    tick(true);
    const QByteArrayList lines = file_lines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[2].startsWith("Date ;")) << "the second appends its own header";
    EXPECT_EQ(recorder_files().size(), 1);
}

// Every line of every recorder file in the folder, by file name.
QMap<QString, QByteArrayList> lines_by_file(const QString& folder)
{
    QMap<QString, QByteArrayList> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        QFile f(QDir(folder).filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QByteArrayList lines = f.readAll().split('\n');
        lines.removeAll(QByteArray());
        files.insert(name, lines);
    }
    return files;
}

// The recorder's file is taken from under it while recording: removed,
// moved to another name, or removed and another file put in its place. The
// next row notices it, says so once (program log and window), leaves what
// stands at the old place alone and goes on into a new file of the folder,
// header first.
TEST_F(Recorder, FileGoneOrReplacedIsToldAndRowsGoOnInANewFile)
{
    const struct {
        const char* name;
        std::function<void(const QString& file)> act;
    } cases[] = {
        {"removed", [](const QString& file) { ASSERT_TRUE(QFile::remove(file)); }},
        {"moved", [](const QString& file) { ASSERT_TRUE(QFile::rename(file, file + ".bak")); }},
        {"replaced",
         [](const QString& file) {
             ASSERT_TRUE(QFile::remove(file));
             write_file(file, "someone else's file\r\n");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(sondalog_path()).removeRecursively();
        QDir().mkpath(sondalog_path());
        notes.messages.clear();
        clock.set(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)));
        recorder.start(true);
        recorder.add_note("before");
        ASSERT_TRUE(tick(true).counted);
        const QString first = recorder.nome_file();
        const QByteArray first_bytes = read_all(first);
        const qsizetype logged = log_texts().filter(first).size();
        c.act(first);
        const QByteArray left_behind = read_all(QFile::exists(first) ? first : first + ".bak");
        clock.set(QDateTime(QDate(2024, 3, 5), QTime(9, 8, 10)));
        recorder.add_note("after");
        EXPECT_TRUE(tick(true).counted);
        EXPECT_TRUE(tick(true).counted);
        recorder.stop();

        ASSERT_EQ(notes.messages.size(), 1) << notes.messages.join('|').toStdString();
        EXPECT_TRUE(notes.messages[0].contains(first)) << notes.messages[0].toStdString();
        EXPECT_EQ(log_texts().filter(first).size(), logged + 1) << log_texts().join('\n').toStdString();
        if (QString(c.name) == "moved") {
            EXPECT_EQ(read_all(first + ".bak"), first_bytes) << "the rows written before stay as they were";
        } else if (QString(c.name) == "replaced") {
            EXPECT_EQ(read_all(first), left_behind) << "another's file is never written";
        }
        const QString second = recorder.nome_file();
        EXPECT_NE(second, first);
        EXPECT_TRUE(second.startsWith(sondalog_path()));
        const QByteArrayList lines = file_lines();
        ASSERT_EQ(lines.size(), 3);
        EXPECT_TRUE(lines[0].startsWith("Date ; Time ; Nota ;"));
        EXPECT_TRUE(lines[1].startsWith("5/3/2024;9:8:10;after;"));
        EXPECT_EQ(recorder.num_campioni(), 3) << "the count goes on over both files";
    }
}

// The recorder's folder is renamed away while recording: said, no row is
// written anywhere while the folder is missing, and once the folder is made
// again the rows go on in a new file there; the moved file keeps its rows.
TEST_F(Recorder, FolderRenamedAwayIsToldAndRowsGoOnOnceItIsBack)
{
    recorder.start(true);
    recorder.add_note("row 1");
    ASSERT_TRUE(tick(true).counted);
    const QString first = recorder.nome_file();
    const QString moved = data_path("sondalog_moved");
    ASSERT_TRUE(QDir().rename(sondalog_path(), moved));
    const QString moved_file = QDir(moved).filePath(QFileInfo(first).fileName());
    const QByteArray moved_bytes = read_all(moved_file);
    clock.set(QDateTime(QDate(2024, 3, 5), QTime(9, 9, 0)));
    for (int t = 0; t < 3; ++t)
        EXPECT_FALSE(tick(true).counted) << "no row while the folder is gone";
    EXPECT_EQ(recorder.num_campioni(), 1);
    ASSERT_EQ(notes.messages.size(), 1) << notes.messages.join('|').toStdString();
    EXPECT_TRUE(notes.messages[0].contains(first));
    EXPECT_FALSE(log_texts().filter(first).isEmpty());
    EXPECT_EQ(read_all(moved_file), moved_bytes);

    ASSERT_TRUE(QDir().mkpath(sondalog_path()));
    recorder.add_note("row 2");
    EXPECT_TRUE(tick(true).counted);
    EXPECT_TRUE(tick(true).counted);
    EXPECT_EQ(recorder.num_campioni(), 3);
    EXPECT_EQ(read_all(moved_file), moved_bytes) << "the rows written before are never touched";
    const auto files = lines_by_file(sondalog_path());
    ASSERT_EQ(files.size(), 1);
    const QByteArrayList lines = files.first();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("Date ;"));
    EXPECT_TRUE(lines[1].startsWith("5/3/2024;9:9:00;row 2;"));
    EXPECT_EQ(QDir(sondalog_path()).filePath(files.firstKey()), recorder.nome_file());
}

// A device appears in an empty slot of the device table while recording,
// and goes again: every row stands under a header of its own columns.
TEST_F(Recorder, DeviceTableChangeKeepsEveryRowUnderItsOwnHeader)
{
    recorder.start(true);
    recorder.add_note("no device");
    ASSERT_TRUE(tick(true).counted);
    num_dispositivi_RS485 = 2;
    registri_dispositivo_RS485 = {8, 8};
    RS485_MB_IO[1].Tipo = 1; // an input/output module in slot 1
    RS485_MB_IO[1].D3xreg[0] = 1500;
    recorder.add_note("io module");
    ASSERT_TRUE(tick(true).counted);
    ASSERT_TRUE(tick(true).counted);
    RS485_MB_IO[1].Tipo = 0;
    recorder.add_note("gone again");
    ASSERT_TRUE(tick(true).counted);
    recorder.stop();

    int rows = 0;
    QByteArrayList notes_seen;
    for (const auto& [name, lines] : lines_by_file(sondalog_path()).asKeyValueRange()) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_FALSE(lines.isEmpty());
        qsizetype columns = -1;
        for (const QByteArray& line : lines) {
            if (line.startsWith("Date ;")) {
                columns = line.split(';').size();
                continue;
            }
            ASSERT_GT(columns, 0) << "a row before any header";
            EXPECT_EQ(line.split(';').size(), columns) << line.toStdString();
            notes_seen.append(line.split(';').value(2));
            ++rows;
        }
    }
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(recorder.num_campioni(), 4);
    EXPECT_TRUE(notes_seen.contains("io module"));
    EXPECT_TRUE(notes_seen.contains("gone again"));
}

// A climate module's zones record the mode of their valves, a block that no
// request of the recorder's cells reads: the recorder asks for it with its
// own requests, and a mode column stays empty until the block was read.
TEST_F(Recorder, ClimateModeColumnsEmptyUntilTheValveBlockIsRead)
{
    scheda_connessa.VALV_MISCEL_SUPPORTED = true;
    scheda_connessa.MAX_VALV_MISCEL = 4;
    num_dispositivi_RS485 = 1;
    registri_dispositivo_RS485 = {4, 4};
    RS485_MB_IO[0].Tipo = 2;           // a climate module (Zenta M1)
    RS485_MB_IO[0].Dip_switch = 0x10;  // zones 3 and 4: valves 2 and 3
    RS485_Valvole_Miscelatrici[2].VM0_PMP_modo = 1; // what the map holds, never read on this link
    RS485_Valvole_Miscelatrici[3].VM0_PMP_modo = 3;
    constexpr int kValveColumn = 17;
    recorder.start(true);
    for (int t = 0; t < 11; ++t)
        tick(false);
    EXPECT_EQ(cell(kValveColumn), 1) << "the recorder asks for the valve block with its cells";
    ASSERT_TRUE(tick(true).counted); // the valve block not read yet
    cell(kValveColumn) = 2;
    ASSERT_TRUE(tick(true).counted);

    const QByteArrayList lines = file_lines();
    ASSERT_EQ(lines.size(), 3);
    const QByteArrayList header = lines[0].split(';');
    QList<qsizetype> modes;
    for (qsizetype i = 0; i < header.size(); ++i)
        if (header[i].trimmed() == "Zenta(0) Modo")
            modes.append(i);
    ASSERT_EQ(modes.size(), 2);
    const QByteArrayList before = lines[1].trimmed().split(';');
    const QByteArrayList after = lines[2].trimmed().split(';');
    for (const qsizetype i : modes)
        EXPECT_EQ(before.value(i), "") << "a mode written before its block was read";
    EXPECT_EQ(after.value(modes[0]), "Auto");
    EXPECT_EQ(after.value(modes[1]), "Notte");
}

TEST_F(Recorder, CompactControllerRowsOnColumn0)
{
    connesso_TCP = false;
    connesso_RS485 = true;
    scheda_connessa.tipo_scheda = 4;
    scheda_connessa.serial = QStringLiteral("MLM3");
    recorder.start(true);
    cell(0) = 2;
    EXPECT_TRUE(recorder.tick("10").counted);
    const QByteArrayList lines = file_lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1].count(';'), 16);
    EXPECT_TRUE(QFileInfo(recorder.nome_file()).fileName().contains("_MLM32024_3_5_"));
}

} // namespace
