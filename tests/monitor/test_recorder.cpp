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
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstring>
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
