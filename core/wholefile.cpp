#include "core/wholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ".<name>.part-XXXXXX" beside the target: hidden, and tied to the target's
// name so a later write of the same file finds what a killed one left.
QString temporary_prefix(const QFileInfo& target)
{
    return QStringLiteral(".") + target.fileName() + QStringLiteral(".part-");
}

// The names mkstemp gives: the prefix above and six letters or digits.
bool temporary_name(const QString& name)
{
    static const QString kPart = QStringLiteral(".part-");
    constexpr qsizetype kRandom = 6;
    const qsizetype part = name.size() - kRandom - kPart.size();
    if (!name.startsWith(QLatin1Char('.')) || part < 2 || QStringView(name).mid(part, kPart.size()) != kPart)
        return false;
    for (const QChar c : QStringView(name).last(kRandom)) {
        const char16_t u = c.unicode();
        const bool letter_or_digit = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
        if (!letter_or_digit)
            return false;
    }
    return true;
}

// A write in progress holds a lock on its temporary until the rename, so a
// temporary that can be locked belongs to no write: the writer was killed.
// It is removed under the lock, so no writer can take it up meanwhile.
bool remove_if_abandoned(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    bool removed = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        removed = ::unlink(QFile::encodeName(path).constData()) == 0;
    ::close(fd); // releases the lock
    return removed;
}

// Locks the new temporary for the length of the write. False when a clean-up
// removed it between its creation and the lock: the writer makes another.
bool lock_temporary(int fd, const QByteArray& name, int* lock_fd)
{
    *lock_fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (*lock_fd < 0)
        return false;
    while (::flock(*lock_fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat held {};
    struct stat named {};
    const bool still_named = ::fstat(fd, &held) == 0 && ::stat(name.constData(), &named) == 0 &&
                             held.st_ino == named.st_ino && held.st_dev == named.st_dev && held.st_nlink > 0;
    if (!still_named) {
        ::close(*lock_fd);
        *lock_fd = -1;
    }
    return still_named;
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
    const QDir dir = QFileInfo(path).absoluteDir();
    QStringList out;
    // Names are compared as they are: a "[", "?" or "*" in a file name is no pattern.
    for (const QString& n : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (temporary_name(n))
            out << dir.filePath(n);
    return out;
}

WholeFileResult write_whole_file(const QString& path, const QByteArray& bytes, bool owner_only)
{
    const QFileInfo target(path);
    // Names with a time stamp are never written twice, so what a killed write
    // left goes at the next write into the same folder, whatever file it is.
    for (const QString& old : leftover_temporaries(path))
        remove_if_abandoned(old);

    QByteArray tmp_name;
    int fd = -1;
    int lock_fd = -1;
    constexpr int kAttempts = 5;
    for (int attempt = 1;; ++attempt) {
        tmp_name = QFile::encodeName(target.absoluteDir().filePath(temporary_prefix(target) + QStringLiteral("XXXXXX")));
        fd = ::mkstemp(tmp_name.data());
        if (fd < 0)
            return failed(errno);
        if (lock_temporary(fd, tmp_name, &lock_fd))
            break;
        const int error = errno;
        ::close(fd);
        if (attempt == kAttempts) {
            ::unlink(tmp_name.constData());
            return failed(error != 0 ? error : EAGAIN);
        }
    }
    // The lock goes with the write, whichever way it ends.
    struct LockHolder {
        int fd;
        ~LockHolder() { ::close(fd); }
    } const lock{lock_fd};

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
