#pragma once
// A serial line as the RS485 master uses it: open by port name and settings
// text, the bytes waiting, reads, writes, the request-to-send line, and one
// event handler for "bytes received" and "sent". QSerialLine runs it on a
// QSerialPort; tests put an in-memory line in its place.

#include <QByteArray>
#include <QSerialPort>
#include <QString>

#include <functional>
#include <map>
#include <optional>

// A settings text such as "19200,E,8,1": baud rate, parity (N, E, O, M, S),
// data bits (5 to 8) and stop bits (1, 1.5, 2).
struct SerialSettings {
    qint32 baud = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits data_bits = QSerialPort::Data8;
    QSerialPort::StopBits stop_bits = QSerialPort::OneStop;

    bool operator==(const SerialSettings&) const = default;
};

// The settings of the text, or nothing when it is not one.
std::optional<SerialSettings> parse_serial_settings(const QString& text);

// Where a bare port number points by default: number n is
// folder/prefix(n - 1).
struct SerialPortNaming {
    QString folder = QStringLiteral("/dev");
    QString prefix = QStringLiteral("ttyS");
};

// Port numbers mapped to a device of their own (3 to "/dev/ttyUSB0", a USB
// adapter), as the settings file gives them; a number without an entry
// follows the default naming. Read at start-up, written back at shut-down.
extern std::map<int, QString> serial_port_map;

// The device path of a port text: a bare number n >= 1 through the port map,
// else through the naming, anything else as it stands (a device path). Empty
// for a number below 1 or an empty text.
QString serial_device_path(const QString& port, const SerialPortNaming& naming = {});

// Why opening a port failed.
enum class SerialOpenError {
    none,
    in_use,        // another program holds the port
    no_such_port,  // no device at that name
    bad_settings,  // the settings text cannot be read or the port refuses it
    no_permission, // the user may not read and write the device
    other,
};

// The serial control's error number for an opening failure (8005 for a port
// in use, as the connection dialogs test).
constexpr int kPortInUseErrorNumber = 8005;
constexpr int kNoSuchPortErrorNumber = 8002;
constexpr int kBadSettingsErrorNumber = 380;
constexpr int kOtherPortErrorNumber = 8015;
constexpr int kNoPermissionErrorNumber = 8010;

struct SerialOpenResult {
    SerialOpenError error = SerialOpenError::none;
    // The error's text, empty on success: for a port that names a device, the
    // device's path, ": " and the system's reason.
    QString text;

    bool ok() const { return error == SerialOpenError::none; }
    int number() const;
};

// What keeps the device at path from being opened, found without opening
// it: missing, or not readable and writable by this user (the reason then
// names the group the device belongs to, such as dialout). Nothing found is
// success; a device held by another program shows only when opened.
SerialOpenResult serial_device_problem(const QString& path);

// Communication events handed to the line's handler.
constexpr int kCommEventSend = 1;    // the output has left the buffer
constexpr int kCommEventReceive = 2; // bytes are waiting
// The device failed while the port was open (pulled out, hung up, an I/O
// error): the line has closed itself and failure() says which device and why.
constexpr int kCommEventDeviceLost = 1100;

class SerialLine {
public:
    virtual ~SerialLine() = default;

    virtual SerialOpenResult open(const QString& port, const QString& settings) = 0;
    // Closes the port; closing a closed port is no error.
    virtual void close() = 0;
    virtual bool is_open() const = 0;
    // Bytes received and not read yet.
    virtual qint64 bytes_waiting() const = 0;
    // Up to max waiting bytes (all of them for max 0).
    virtual QByteArray read(qint64 max) = 0;
    virtual void write(const QByteArray& bytes) = 0;
    // Sets the request-to-send line; a line that has none ignores it.
    virtual void set_rts(bool on) = 0;
    // The device a port text means on this line; empty for a line that is
    // no device (in memory).
    virtual QString device_path(const QString&) const { return {}; }
    // The device the line was last opened on; empty for a line that is no
    // device or was never opened.
    virtual QString last_device() const { return {}; }

    // Called with kCommEventReceive when bytes arrive, with kCommEventSend
    // when the output has been sent and with kCommEventDeviceLost when the
    // device failed.
    std::function<void(int event)> on_comm;

    // Why the line closed itself: its text names the device and gives the
    // system's reason ("/dev/ttyUSB0: No such file or directory"). Success
    // otherwise, and again once the port is opened.
    const SerialOpenResult& failure() const { return failure_; }
    // The line closed itself because its device failed.
    bool device_lost() const { return !failure_.ok() && !is_open(); }

protected:
    void raise(int event)
    {
        if (on_comm)
            on_comm(event);
    }
    // The device failed: failure() says why from now on...
    void device_failed(const SerialOpenResult& reason) { failure_ = reason; }
    // ...and the port closes, so nothing keeps polling or writing a dead
    // descriptor; the handler hears of it.
    void close_failed()
    {
        if (failure_.ok() || !is_open())
            return;
        close();
        raise(kCommEventDeviceLost);
    }
    void clear_failure() { failure_ = {}; }

private:
    SerialOpenResult failure_;
};

// The text beside a port number box: "Device: " and the device the number
// means on the line (the default naming without one); empty for no device.
QString serial_device_caption(const SerialLine* line, const QString& port);

// A SerialLine over a QSerialPort of its own.
class QSerialLine final : public SerialLine {
public:
    explicit QSerialLine(SerialPortNaming naming = {});
    ~QSerialLine() override;

    SerialOpenResult open(const QString& port, const QString& settings) override;
    void close() override;
    bool is_open() const override;
    qint64 bytes_waiting() const override;
    QByteArray read(qint64 max) override;
    void write(const QByteArray& bytes) override;
    void set_rts(bool on) override;
    QString device_path(const QString& port) const override;
    QString last_device() const override { return path_; }

    QSerialPort& port() { return port_; }

private:
    void port_error(QSerialPort::SerialPortError error);

    SerialPortNaming naming_;
    QSerialPort port_;
    QString path_; // the device of the last opening
};
