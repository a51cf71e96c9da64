/*
 * Turns a port number or path and a settings text into an open QSerialPort, and hands its activity
 * and failures on. The free functions parse, name and check a device without opening it.
 * QSerialLine::open takes the settings first, then the path, then the port, and asks
 * serial_device_problem only once opening has failed. While the port is open, Qt's signals become
 * comm events, and a fatal error goes to device_failed before a queued call closes the port.
 */
#include "link/serialline.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

// Keys are port numbers as the user gives them, counted from 1; an entry's path is used as it
// stands and takes precedence over folder and prefix.
std::map<int, QString> serial_port_map;

namespace {

// Takes a single letter in either case; a word such as "Even" gives nullopt. The caller has
// trimmed the text.
std::optional<QSerialPort::Parity> parity_of(const QString& text)
{
    const QString p = text.toUpper();
    if (p == QLatin1String("N"))
        return QSerialPort::NoParity;
    if (p == QLatin1String("E"))
        return QSerialPort::EvenParity;
    if (p == QLatin1String("O"))
        return QSerialPort::OddParity;
    if (p == QLatin1String("M"))
        return QSerialPort::MarkParity;
    if (p == QLatin1String("S"))
        return QSerialPort::SpaceParity;
    return std::nullopt;
}

// Compares text, not numbers: "1.5" is taken, "2.0" is not.
std::optional<QSerialPort::StopBits> stop_bits_of(const QString& text)
{
    if (text == QLatin1String("1"))
        return QSerialPort::OneStop;
    if (text == QLatin1String("1.5"))
        return QSerialPort::OneAndHalfStop;
    if (text == QLatin1String("2"))
        return QSerialPort::TwoStop;
    return std::nullopt;
}

SerialOpenResult open_failure(SerialOpenError error, const QString& text)
{
    return {error, text};
}

QString system_reason(int error_number)
{
    return QString::fromLocal8Bit(std::strerror(error_number));
}

// The name of the group that owns the file, or its number.
QString group_of(const QString& path)
{
    // The result is empty when stat fails, for instance because the device went in the meantime; a
    // group id without a name comes back as its number.
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    if (const struct group* g = ::getgrgid(st.st_gid))
        return QString::fromLocal8Bit(g->gr_name);
    return QString::number(st.st_gid);
}

} // namespace

// Wants exactly four parts, baud, parity, data bits and stop bits, each trimmed: "9600, n, 8, 1"
// gives 9600, NoParity, Data8 and OneStop.
std::optional<SerialSettings> parse_serial_settings(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    bool baud_ok = false;
    bool bits_ok = false;
    const qint32 baud = parts.at(0).trimmed().toInt(&baud_ok);
    const int bits = parts.at(2).trimmed().toInt(&bits_ok);
    const auto parity = parity_of(parts.at(1).trimmed());
    const auto stop = stop_bits_of(parts.at(3).trimmed());
    // The cast below relies on the 5 to 8 check, as the DataBits enumerators have just those
    // values. The baud rate need only be positive here; whether the device can run at it shows
    // when the port opens.
    if (!baud_ok || baud <= 0 || !bits_ok || bits < 5 || bits > 8 || !parity || !stop)
        return std::nullopt;
    return SerialSettings{baud, *parity, static_cast<QSerialPort::DataBits>(bits), *stop};
}

QString serial_device_path(const QString& port, const SerialPortNaming& naming)
{
    const QString text = port.trimmed();
    bool number = false;
    const int n = text.toInt(&number);
    // Text that is no int is taken as a device path unchanged, so empty text comes back empty.
    if (!number)
        return text;
    // An empty path stands for a number that names no port; open() reports it as no_such_port.
    if (n < 1)
        return {};
    if (const auto mapped = serial_port_map.find(n); mapped != serial_port_map.end())
        return mapped->second;
    // Ports count from 1, device files from 0: with folder /dev and prefix ttyS, port "3" is
    // /dev/ttyS2.
    return QDir(naming.folder).filePath(naming.prefix + QString::number(n - 1));
}

// An ok result tells that the path exists and this user may read and write it, not that the port
// is free: another program may still hold it.
SerialOpenResult serial_device_problem(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (!QFileInfo::exists(path))
        return open_failure(SerialOpenError::no_such_port, path + QStringLiteral(": ") + system_reason(ENOENT));
    if (::access(name.constData(), R_OK | W_OK) != 0) {
        // Kept at once, because the calls that build the text may change errno.
        const int error = errno;
        if (error == EACCES || error == EPERM)
            return open_failure(SerialOpenError::no_permission,
                                path + QStringLiteral(": ") + system_reason(error) +
                                    QStringLiteral(" (the device belongs to the group %1: the user must be a member)")
                                        .arg(group_of(path)));
        return open_failure(SerialOpenError::other, path + QStringLiteral(": ") + system_reason(error));
    }
    return {};
}

QString serial_device_caption(const SerialLine* line, const QString& port)
{
    // Without a line the default naming applies, so the path may differ from the one a line with
    // its own naming would open.
    const QString path = line ? line->device_path(port) : serial_device_path(port);
    return path.isEmpty() ? QString() : QStringLiteral("Device: ") + path;
}

int SerialOpenResult::number() const
{
    switch (error) {
    case SerialOpenError::none:
        return 0;
    case SerialOpenError::in_use:
        return kPortInUseErrorNumber;
    case SerialOpenError::no_such_port:
        return kNoSuchPortErrorNumber;
    case SerialOpenError::bad_settings:
        return kBadSettingsErrorNumber;
    case SerialOpenError::no_permission:
        return kNoPermissionErrorNumber;
    case SerialOpenError::other:
        break;
    }
    return kOtherPortErrorNumber;
}

QSerialLine::QSerialLine(SerialPortNaming naming) : naming_(std::move(naming))
{
    // The port is also the context object, so these lambdas, which hold this, are disconnected
    // when port_ is destroyed.
    QObject::connect(&port_, &QSerialPort::readyRead, &port_, [this] { raise(kCommEventReceive); });
    QObject::connect(&port_, &QSerialPort::bytesWritten, &port_, [this] {
        // bytesWritten can come for part of the data: if 200 bytes leave as 120 and 80, only the
        // second signal finds the buffer empty and raises the send event.
        if (port_.bytesToWrite() == 0)
            raise(kCommEventSend);
    });
    QObject::connect(&port_, &QSerialPort::errorOccurred, &port_,
                     [this](QSerialPort::SerialPortError error) { port_error(error); });
}

void QSerialLine::port_error(QSerialPort::SerialPortError error)
{
    // A resource error is a device gone (unplugged, hung up, EIO); a read or
    // write that fails leaves the descriptor as useless. Either way the
    // port's notifiers would fire again at once, forever.
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError && error != QSerialPort::WriteError)
        return;
    // Errors of a closed port, or while a failure already stands, are passed over, so the first
    // reason is kept; open() clears it.
    if (!port_.isOpen() || !failure().ok())
        return;
    // A device that has gone says so; one still there gives the error's text.
    SerialOpenResult reason = serial_device_problem(path_);
    if (reason.ok())
        reason = open_failure(SerialOpenError::other, path_ + QStringLiteral(": ") + port_.errorString());
    device_failed(reason);
    // The port is inside its own notifier now: it closes as soon as that has
    // returned, before any other event.
    QMetaObject::invokeMethod(&port_, [this] { close_failed(); }, Qt::QueuedConnection);
}

QSerialLine::~QSerialLine()
{
    // Cleared before close(), so that nothing the port emits while closing reaches a handler whose
    // owner may be going too.
    on_comm = nullptr;
    close();
}

SerialOpenResult QSerialLine::open(const QString& port, const QString& settings)
{
    // Checked before clear_failure(), so a call on an open port leaves its state as it was.
    if (port_.isOpen())
        return open_failure(SerialOpenError::in_use, QStringLiteral("Port already open"));
    clear_failure();
    const auto parsed = parse_serial_settings(settings);
    if (!parsed)
        return open_failure(SerialOpenError::bad_settings, QStringLiteral("Invalid property value"));
    const QString path = serial_device_path(port, naming_);
    if (path.isEmpty())
        return open_failure(SerialOpenError::no_such_port, QStringLiteral("Invalid port number"));
    port_.setPortName(path);
    port_.setBaudRate(parsed->baud);
    port_.setParity(parsed->parity);
    port_.setDataBits(parsed->data_bits);
    port_.setStopBits(parsed->stop_bits);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    // Kept for port_error, which needs the path to find out later whether the device is still
    // there.
    path_ = path;
    if (!port_.open(QIODevice::ReadWrite)) {
        // Text and code are both read before clearError(), which resets them.
        const QString text = path + QStringLiteral(": ") + port_.errorString();
        const QSerialPort::SerialPortError error = port_.error();
        port_.clearError();
        // A missing or forbidden device says so; one that is there and
        // usable was refused because another program holds it (the serial
        // layer's own text for that speaks of permissions and locking).
        if (const SerialOpenResult problem = serial_device_problem(path); !problem.ok())
            return problem;
        if (error == QSerialPort::PermissionError)
            return open_failure(SerialOpenError::in_use, path + QStringLiteral(": ") + system_reason(EBUSY));
        return open_failure(SerialOpenError::other, text);
    }
    // Ptys and many USB adapters have no request-to-send line.
    set_rts(true);
    return {};
}

QString QSerialLine::device_path(const QString& port) const
{
    return serial_device_path(port, naming_);
}

void QSerialLine::close()
{
    if (port_.isOpen())
        port_.close();
    // Runs on a closed port too, so no old error is left for the next open.
    port_.clearError();
}

bool QSerialLine::is_open() const
{
    return port_.isOpen();
}

qint64 QSerialLine::bytes_waiting() const
{
    return port_.isOpen() ? port_.bytesAvailable() : 0;
}

QByteArray QSerialLine::read(qint64 max)
{
    if (!port_.isOpen())
        return {};
    // A max of 0 or less means everything received so far; neither call waits for more.
    return max > 0 ? port_.read(max) : port_.readAll();
}

void QSerialLine::write(const QByteArray& bytes)
{
    // Only queues the bytes: they leave as the event loop runs, and the bytesWritten handler tells
    // when the last has gone. On a closed port they are dropped.
    if (port_.isOpen())
        port_.write(bytes);
}

void QSerialLine::set_rts(bool on)
{
    if (!port_.isOpen())
        return;
    port_.setRequestToSend(on);
    // A device without this line leaves an error behind, which must not be mistaken for a failure
    // of the open port.
    port_.clearError();
}
