#pragma once
// The simulator's end of the serial line: cuts the received bytes into
// request frames, lets the devices answer and delivers the answers as the
// knobs say (late, byte by byte).

#include "devices.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QSerialPort>
#include <QTimer>

class SimSerialLine : public QObject {
public:
    explicit SimSerialLine(SimLine devices);
    // Opens the device path with a settings text "baud,parity,bits,stop".
    bool open(const QString& path, const QString& settings, QString* error);
    // A seed statement applied to the devices while the line runs; the
    // problem, or empty.
    // "release ID" sends every answer the device still holds back (late) at
    // once, in order.
    QString apply(const QString& statement);

private:
    void take_bytes();
    // The next whole request at the front of pending_, or empty when more
    // bytes are needed; drops bytes that start no frame.
    QByteArray next_request();
    void deliver(int id, int fc, const QByteArray& answer);
    // Sends the answers that are due, one after the other, and arms the
    // timer for the next one.
    void pump();
    void send_bytewise(QByteArray rest);

    SimLine devices_;
    QSerialPort port_;
    QByteArray pending_;
    QElapsedTimer clock_;
    // By slave id: when its last answer goes out (clock_ ms).
    QMap<int, qint64> last_due_;
    struct Waiting {
        int id = 0;
        QByteArray answer;
        bool bytewise = false;
    };
    // Answers not yet sent, by when they are due and then in the order they
    // were made: one queue for the line, sent strictly in this order, each
    // once the one before has left whole.
    QMap<QPair<qint64, quint64>, Waiting> waiting_;
    quint64 serial_ = 0;
    QTimer pump_timer_;
    bool sending_ = false; // an answer is leaving byte by byte
};
