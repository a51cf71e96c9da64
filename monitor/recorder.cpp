#include "monitor/recorder.h"

#include "monitor/recorderfile.h"

#include "core/programlog.h"
#include "core/services.h"
#include "datawindow/entryvalue.h"
#include "link/identity.h"
#include "link/richieste.h"
#include "link/rs485ident.h"
#include "link/tcplink.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

namespace {

qint16& cell(int column)
{
    return richieste_query[kSondalogRow][static_cast<std::size_t>(column)];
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
    if (take_sondalog_sample(scheda_connessa.tipo_scheda))
        t.counted = sample();
    if (sondalog_request_due(leading_value(interval_text), conta_tick_))
        set_sondalog_cells(1);
    return t;
}

// Without the file box ticked nothing is written, yet samples count. A row
// that cannot reach the file is dropped whole and not counted, so the count
// stays the rows in the file; a file that did not open is tried again at the
// next sample.
bool SondalogRecorder::sample()
{
    if (sdf_) {
        if (num_campioni_ == -1 && !create_file())
            return false;
        if (!salva_CSV())
            return false;
    }
    ++num_campioni_;
    return true;
}

bool SondalogRecorder::create_file()
{
    file_.close();
    file_.setFileName(nome_file_);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        report(QStringLiteral("create_file()"), file_.errorString());
        return false;
    }
    QString error;
    if (!append_line(file_, recorder_line(recorder_header(current_recorder_data().devices)), error)) {
        report(QStringLiteral("create_file()"), error);
        file_.close();
        return false;
    }
    num_campioni_ = 0;
    return true;
}

bool SondalogRecorder::salva_CSV()
{
    const QByteArray row =
        recorder_line(recorder_row(current_recorder_data(), nota_pendente_, clock_service().local_now()));
    QString error;
    if (!append_line(file_, row, error)) {
        report(QStringLiteral("salva_CSV()"), error);
        return false;
    }
    nota_pendente_.clear();
    told_.clear();
    return true;
}

void SondalogRecorder::report(const QString& step, const QString& error)
{
    if (told_.contains(error))
        return;
    told_.insert(error);
    write_log_program(step + QStringLiteral(" ") + nome_file_ + QStringLiteral(": ") + error);
    if (message_sink_)
        message_sink_(error);
    else
        notifier().message(error);
}
