#include "monitor/recorder.h"

#include "monitor/recorderfile.h"

#include "core/programlog.h"
#include "core/services.h"
#include "datawindow/entryvalue.h"
#include "link/identity.h"
#include "link/richieste.h"
#include "link/rs485ident.h"
#include "link/tcplink.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The age of a read found at the start.
constexpr int kBeforeStart = std::numeric_limits<int>::max() / 2;

qint16& cell(int column)
{
    return richieste_query[kSondalogRow][static_cast<std::size_t>(column)];
}

// The path itself, or the same name with "_2", "_3" ... before ".txt" when a
// file stands there: a file that is not the recording's is never written.
QString unused_path(const QString& path)
{
    if (!QFileInfo::exists(path))
        return path;
    const QString stem = path.endsWith(QStringLiteral(".txt")) ? path.chopped(4) : path;
    for (int n = 2; n < 1000; ++n) {
        const QString candidate = stem + QLatin1Char('_') + QString::number(n) + QStringLiteral(".txt");
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
    return path;
}

// Appends a line whole or not at all, straight to the file (no buffer keeps
// a refused line for a later write). A write the system refuses part way is
// cut back to the line's start; error receives the system's reason.
bool append_line(QFile& file, const QByteArray& line, QString& error)
{
    const int fd = file.handle();
    struct stat before {};
    if (fstat(fd, &before) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    qsizetype done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.constData() + done, static_cast<size_t>(line.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = QString::fromLocal8Bit(std::strerror(n < 0 ? errno : EIO));
            if (done > 0 && ftruncate(fd, before.st_size) != 0)
                error += QStringLiteral(" (part of the line stays in the file)");
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

bool sondalog_request_due(double interval, qint16& conta_tick)
{
    if (std::min(interval, double{kMaxSondalogInterval}) > conta_tick) {
        ++conta_tick;
        return false;
    }
    conta_tick = 0;
    return true;
}

qint16 sondalog_stored_interval(const QString& text)
{
    const double lo = std::numeric_limits<qint16>::min();
    const double hi = std::numeric_limits<qint16>::max();
    return static_cast<qint16>(std::clamp(std::nearbyint(leading_value(text)), lo, hi));
}

void set_sondalog_cells(qint16 value)
{
    for (const int column : kSondalogColumns)
        cell(column) = value;
}

void release_sondalog_cells()
{
    set_sondalog_cells(0);
    cell(kSondalogValveColumn) = 0;
}

bool take_sondalog_sample(int tipo_scheda)
{
    if (tipo_scheda >= kFirstFullSizeType) {
        if (!std::all_of(kSondalogColumns.begin(), kSondalogColumns.end(), [](int c) { return cell(c) == 2; }))
            return false;
        set_sondalog_cells(0);
        return true;
    }
    if (tipo_scheda == kCompactType && cell(0) == 2) {
        cell(0) = 0;
        return true;
    }
    return false;
}

SondalogRecorder::~SondalogRecorder()
{
    stop();
}

void SondalogRecorder::start(bool sdf)
{
    sdf_ = sdf;
    if (sdf_)
        nome_file_ = recorder_file_path(clock_service().local_now());
    num_campioni_ = -1;
    told_.clear();
    notice_.clear();
    gone_told_ = false;
    valves_read_ = false;
    // Reads from before the start are asked again at the first request.
    read_age_.fill(kBeforeStart);
    recording_ = true;
}

void SondalogRecorder::stop()
{
    recording_ = false;
    file_.close();
}

SondalogRecorder::Tick SondalogRecorder::tick(const QString& interval_text)
{
    Tick t;
    if (!connesso_TCP && !connesso_RS485) {
        t.link_lost = true;
        return t;
    }
    if (cell(kSondalogValveColumn) == 2) {
        valves_read_ = true;
        cell(kSondalogValveColumn) = 0;
    }
    for (std::size_t i = 0; i < kSondalogColumns.size(); ++i)
        read_age_[i] = cell(kSondalogColumns[i]) == 2 ? read_age_[i] + 1 : -1;
    if (take_sondalog_sample(scheda_connessa.tipo_scheda)) {
        read_age_.fill(-1);
        t.counted = sample();
    }
    const double interval = leading_value(interval_text);
    if (sondalog_request_due(interval, conta_tick_))
        ask(interval);
    return t;
}

// A block read and not taken yet (another block of the row has not come) is
// kept, not read again, while it is younger than the sampling period: on a
// line that loses answers now and then the row needs each of its blocks read
// once within that time, not all of them between two requests, and no row
// mixes blocks read more than one period apart.
void SondalogRecorder::ask(double interval)
{
    const double period = std::floor(std::clamp(interval, 0.0, double{kMaxSondalogInterval})) + 1;
    const int keep_ticks = static_cast<int>(period);
    for (std::size_t i = 0; i < kSondalogColumns.size(); ++i) {
        if (read_age_[i] >= 0 && read_age_[i] < keep_ticks)
            continue;
        cell(kSondalogColumns[i]) = 1;
        read_age_[i] = -1;
    }
    if (recorder_reads_valves(current_recorder_data().devices))
        cell(kSondalogValveColumn) = 1;
}

// Without the file box ticked nothing is written, yet samples count. A row
// that cannot reach the file is dropped whole and not counted, so the count
// stays the rows in the files; a file that did not open is tried again at the
// next sample. A file gone from under the recording, or a header that no
// longer names the row's columns, sends the rows to a new file.
bool SondalogRecorder::sample()
{
    if (sdf_) {
        RecorderData data = current_recorder_data();
        data.devices.valves_read = valves_read_;
        const QString header = recorder_header(data.devices);
        if (num_campioni_ == -1) {
            if (!create_file(header))
                return false;
        } else if (!file_.isOpen() || !file_in_place() || header != header_) {
            if (!new_file(header))
                return false;
        }
        if (!salva_CSV(data))
            return false;
    }
    ++num_campioni_;
    return true;
}

bool SondalogRecorder::open_with_header(const QString& path, const QString& header, const QString& step, bool quiet)
{
    file_.close();
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        report(step, file_.errorString(), quiet);
        return false;
    }
    QString error;
    if (!append_line(file_, recorder_line(header), error)) {
        report(step, error, quiet);
        file_.close();
        return false;
    }
    header_ = header;
    return true;
}

bool SondalogRecorder::create_file(const QString& header)
{
    if (!open_with_header(nome_file_, header, QStringLiteral("create_file()")))
        return false;
    num_campioni_ = 0;
    return true;
}

bool SondalogRecorder::file_in_place()
{
    struct stat open {};
    struct stat at_path {};
    const bool open_linked = fstat(file_.handle(), &open) == 0 && open.st_nlink > 0;
    if (open_linked && stat(QFile::encodeName(nome_file_).constData(), &at_path) == 0 &&
        open.st_dev == at_path.st_dev && open.st_ino == at_path.st_ino)
        return true;
    file_.close();
    gone_told_ = true;
    notice_ = QStringLiteral("File removed, moved or replaced: ") + nome_file_ +
              QStringLiteral(". The rows go on in a new file of its folder.");
    report(QStringLiteral("salva_CSV()"), notice_);
    return false;
}

bool SondalogRecorder::new_file(const QString& header)
{
    const QString path = unused_path(recorder_file_path(clock_service().local_now()));
    // While a file that went is being replaced the user has been told once;
    // the folder missing meanwhile goes to the program log only.
    nome_file_ = path;
    if (!open_with_header(path, header, QStringLiteral("salva_CSV()"), gone_told_))
        return false;
    write_log_program(QStringLiteral("salva_CSV() ") + path + QStringLiteral(": the rows go on in this new file"));
    return true;
}

bool SondalogRecorder::salva_CSV(const RecorderData& data)
{
    const QByteArray row = recorder_line(recorder_row(data, nota_pendente_, clock_service().local_now()));
    QString error;
    if (!append_line(file_, row, error)) {
        report(QStringLiteral("salva_CSV()"), error);
        return false;
    }
    nota_pendente_.clear();
    told_.clear();
    gone_told_ = false;
    return true;
}

void SondalogRecorder::report(const QString& step, const QString& error, bool quiet)
{
    if (told_.contains(error))
        return;
    told_.insert(error);
    write_log_program(step + QStringLiteral(" ") + nome_file_ + QStringLiteral(": ") + error);
    if (quiet)
        return;
    if (message_sink_)
        message_sink_(error);
    else
        notifier().message(error);
}
