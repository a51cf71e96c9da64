#pragma once
// A Modbus TCP proxy on an ephemeral loopback port between the program's link
// and the controller simulator, for controllers with habits the simulator
// lacks: it rewrites every reply's transaction id, refuses the marker reads
// (input registers from 0, 1, 3, 5 or 7 of them) with exception 02, and sends
// each reply a second time, at once or some time later. Requests pass as they
// came; the replies keep the simulator's order.

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

struct ProxyHabits {
    // Every reply carries this transaction id; -1 keeps the simulator's.
    int reply_id = -1;
    bool refuse_markers = false;
    // A copy of every reply: -1 none, 0 right behind it, else this many ms later.
    int repeat_ms = -1;
};

class LineProxy {
public:
    LineProxy();
    ~LineProxy();
    LineProxy(const LineProxy&) = delete;
    LineProxy& operator=(const LineProxy&) = delete;

    // Listens on 127.0.0.1 and, for each connection, dials the simulator on
    // upstream_port; the port the program should dial, 0 on failure.
    quint16 start(quint16 upstream_port, const ProxyHabits& habits);

    // The request PDUs (unit id on) in the order they came.
    QList<QByteArray> requests;

private:
    void accept();
    void from_program();
    void from_simulator();
    void deliver(QByteArray frame, const QByteArray& request);

    QTcpServer server_;
    ProxyHabits habits_;
    quint16 upstream_port_ = 0;
    std::unique_ptr<QTcpSocket> program_;
    std::unique_ptr<QTcpSocket> simulator_;
    QByteArray from_program_;
    QByteArray from_simulator_;
    // Requests sent on whose replies have not come back yet, oldest first.
    QList<QByteArray> unanswered_;
};
