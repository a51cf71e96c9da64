#include "core/wholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ".<name>.part-XXXXXX" beside the target: hidden, and tied to the target's
// name so a later write of the same file finds what a killed one left.
QString temporary_prefix(const QFileInfo& target)
{
    return QStringLiteral(".") + target.fileName() + QStringLiteral(".part-");
}

QString system_reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

WholeFileResult failed(int error)
{
    return {false, system_reason(error), error};
}

bool write_all(int fd, const char* data, qsizetype size, int* error)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            return false;
        }
        if (n == 0) {
            *error = EIO;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// The whole present content of a file; a missing file is empty.
bool read_present(const QString& path, QByteArray* out, int* error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return errno == ENOENT;
    }
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = errno;
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        out->append(chunk, static_cast<qsizetype>(n));
    }
    ::close(fd);
    return true;
}

}  // namespace

QStringList leftover_temporaries(const QString& path)
{
    const QFileInfo target(path);
    const QDir dir = target.absoluteDir();
    QStringList out;
    const QStringList names =
        dir.entryList({temporary_prefix(target) + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& n : names)
        out << dir.filePath(n);
    return out;
}

WholeFileResult write_whole_file(const QString& path, const QByteArray& bytes, bool owner_only)
{
    const QFileInfo target(path);
    for (const QString& old : leftover_temporaries(path))
        QFile::remove(old);

    QByteArray tmp_name =
        QFile::encodeName(target.absoluteDir().filePath(temporary_prefix(target) + QStringLiteral("XXXXXX")));
    const int fd = ::mkstemp(tmp_name.data());
    if (fd < 0)
        return failed(errno);

    // mkstemp makes the file owner-only; a private file stays so (also where
    // an earlier file was readable by others), an existing target keeps its
    // mode, a new one gets the usual mode.
    mode_t mode = 0600;
    struct stat st {};
    if (!owner_only && ::stat(QFile::encodeName(target.absoluteFilePath()).constData(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else if (!owner_only) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    int error = 0;
    bool ok = ::fchmod(fd, mode) == 0 || (error = errno, false);
    ok = ok && write_all(fd, bytes.constData(), bytes.size(), &error);
    ok = ok && (::fsync(fd) == 0 || (error = errno, false));
    if (::close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    ok = ok && (::rename(tmp_name.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) == 0 ||
                (error = errno, false));
    if (!ok) {
        ::unlink(tmp_name.constData());
        return failed(error);
    }
    // The rename itself reaches the disk with the folder.
    const int dir_fd = ::open(QFile::encodeName(target.absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dir_fd >= 0) {
        ::fsync(dir_fd);
        ::close(dir_fd);
    }
    return {true, {}};
}

WholeFileResult append_whole_file(const QString& path, const QByteArray& bytes)
{
    QByteArray whole;
    int error = 0;
    if (!read_present(path, &whole, &error))
        return failed(error);
    whole.append(bytes);
    return write_whole_file(path, whole);
}

WholeFileResult append_to_file(const QString& path, const QByteArray& bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return failed(errno);
    int error = 0;
    const bool written = write_all(fd, bytes.constData(), bytes.size(), &error);
    if (::close(fd) != 0 && written)
        return failed(errno);
    return written ? WholeFileResult{true, {}, 0} : failed(error);
}

QString whole_file_failure(const QString& path, const QString& reason)
{
    return QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason;
}
