#pragma once
// The simulator's end of the serial line: cuts the received bytes into
// request frames, lets the devices answer and delivers the answers as the
// knobs say (late, byte by byte).

#include "devices.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>

class SimSerialLine : public QObject {
public:
    explicit SimSerialLine(SimLine devices);
    // Opens the device path with a settings text "baud,parity,bits,stop".
    bool open(const QString& path, const QString& settings, QString* error);
    // A seed statement applied to the devices while the line runs; the
    // problem, or empty.
    QString apply(const QString& statement) { return apply_statement(devices_, statement); }

private:
    void take_bytes();
    // The next whole request at the front of pending_, or empty when more
    // bytes are needed; drops bytes that start no frame.
    QByteArray next_request();
    void deliver(int id, const QByteArray& answer);
    void send_bytewise(QByteArray rest);

    SimLine devices_;
    QSerialPort port_;
    QByteArray pending_;
};
