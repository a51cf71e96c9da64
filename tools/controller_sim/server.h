#pragma once
// The simulator's TCP side: takes Modbus TCP frames apart, hands each PDU to
// the responder and sends the answer back with the delay and split knobs.

#include "responder.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <deque>

struct DeliveryOptions {
    int delay_ms = 0;           // every answer waits this long
    bool split = false;         // every answer goes out in two pieces
    int split_pause_ms = 50;    // pause between the two pieces
    bool prompt_logins = false; // log-in answers go out at once, without the delay
    bool log_answers = false;   // an "ANSWER fc=.. addr=.." line as each answer's last byte goes out,
                                // and "CLOSED" when the program's side closes the connection
    // Late answers: those to requests starting at one of late_addresses (the
    // first late_times of each, all when 0) and to the requests numbered in
    // late_requests (counted from 1 after the log-in, log-ins not counted)
    // wait late_ms instead of delay_ms. Answers still leave in order.
    int late_ms = 0;
    QSet<int> late_addresses;
    // Start address and count of requests whose answers are late, in the
    // same way as late_addresses.
    QSet<QPair<int, int>> late_reads;
    int late_times = 0;
    QSet<int> late_requests;
    bool zero_ids = false; // every answer carries transaction id 0, whatever the request's
    // Peers that send what is no answer: one stray byte after every answer in
    // a segment of its own; before every answer, in a segment of its own, a
    // copy of it under protocol id 1 with every byte after the byte count
    // 0x55.
    bool stray_byte = false;
    bool wrong_protocol = false;
    // Every answer sent again this long after it (0: right behind it), -1
    // never; the answers behind it wait for the copy.
    int repeat_ms = -1;
    // Every Nth request after the log-in is late, as late_requests are.
    int late_every = 0;
    // Once, zeros_count bytes 0x00 in a segment of their own right before
    // the Nth answer after the log-in (0: never).
    int zeros_before = 0;
    int zeros_count = 4;
    // Every copy_every-th answer sent again copy_ms after it, on its own
    // time: answers behind it do not wait for it, so a copy later than the
    // next answer comes after that answer (-1: never).
    int copy_ms = -1;
    int copy_every = 1;
    // Once, right before the Nth answer after the log-in and in the same
    // segment, a copy of the answer before it under protocol id 1: its bytes
    // run straight into the Nth answer's (0: never).
    int protocol_copy_before = 0;
    // The first answer to the record read of each of these meters is lost,
    // and the answer sent last goes out again in its place (a stack sending
    // its stale buffer).
    QSet<int> stale_meters;
};

// Takes one whole frame (header and PDU) off the front of the received bytes.
// Bytes that cannot start a frame (the 0x00 the program sends after each
// request, say) are dropped one at a time. Returns the PDU from the unit id
// on and sets *header to its 6-byte header, or an empty array when no whole
// frame is there yet.
QByteArray take_frame(QByteArray& received, QByteArray* header);

class Session : public QObject {
    Q_OBJECT
public:
    // answers counts the answers queued after a log-in on every connection
    // of the simulator: the habits that happen once happen once a run.
    Session(QTcpSocket* socket, Responder& responder, const DeliveryOptions& delivery, int& answers, QObject* parent);

signals:
    void event(const QString& line);

private:
    void on_ready_read();
    // The delay of the answer to this request; a late one is told.
    int answer_delay(const QByteArray& pdu);
    void queue(const QByteArray& bytes, qint64 after_ms, const QString& sent_line = {});
    // The answer's frame with the stray-byte and wrong-protocol knobs.
    void queue_answer(const QByteArray& frame, qint64 after_ms, const QString& sent_line);
    void pump();
    // Sends what is due of the copies that keep no place.
    void pump_loose();

    struct Piece {
        qint64 due_ms;
        QByteArray bytes;
        QString sent_line; // recorded once the piece has gone out
    };
    QPointer<QTcpSocket> socket_;
    Responder& responder_;
    DeliveryOptions delivery_;
    QByteArray received_;
    std::deque<Piece> outgoing_;
    std::deque<Piece> loose_; // copies on their own time, by due time
    int& answers_;            // answers queued after a log-in, all connections
    QByteArray last_answer_;  // the frame of the last answer queued
    QTimer send_timer_;
    QElapsedTimer clock_;
    int requests_ = 0;            // requests after the log-in, log-ins not counted
    QHash<int, int> late_given_;  // late answers given so far, by start address
    QSet<int> stale_given_;       // meters whose answer was lost for a stale one
};

class SimServer : public QObject {
    Q_OBJECT
public:
    SimServer(Responder& responder, const DeliveryOptions& delivery, QObject* parent = nullptr);

    // Listens on 127.0.0.1; port 0 picks a free one. False on failure.
    bool listen(quint16 port);
    quint16 port() const { return server_.serverPort(); }
    QString error() const { return server_.errorString(); }

    // The event lines (reads, writes, log-ins) also go to this file, one a line.
    bool open_log(const QString& path);

private:
    void on_new_connection();
    void record(const QString& line);

    QTcpServer server_;
    Responder& responder_;
    DeliveryOptions delivery_;
    int answers_ = 0;
    QFile log_;
};
