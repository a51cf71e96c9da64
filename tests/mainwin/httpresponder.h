#pragma once
// A tiny HTTP server on an ephemeral loopback port for the maker-file tests:
// each path answers with its status and body; unknown paths get 404; a
// silent server accepts connections and never answers.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QSet>

#include <functional>

class HttpResponder : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body;
    };

    HttpResponder()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
            }
        });
    }

    quint16 port() const { return server_.serverPort(); }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
    void set(const QString& path, const QByteArray& body, int status = 200, const QByteArray& reason = "OK")
    {
        answers_.insert(path, {status, reason, body});
    }
    bool silent = false;
    QStringList requested;
    // Called with each request's path once its headers are in.
    std::function<void(const QString&)> on_request;

private:
    void serve(QTcpSocket* s)
    {
        QByteArray& buffer = pending_[s];
        buffer += s->readAll();
        if (!buffer.contains("\r\n\r\n") || served_.contains(s))
            return;
        served_.insert(s);
        const QString path = QString::fromLatin1(buffer.split(' ').value(1));
        requested.append(path);
        if (on_request)
            on_request(path);
        if (silent)
            return;
        const Answer a = answers_.value(path, Answer{404, "Not Found", "missing"});
        s->write("HTTP/1.1 " + QByteArray::number(a.status) + ' ' + a.reason + "\r\nContent-Type: text/plain\r\n" +
                 "Content-Length: " + QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n" + a.body);
        s->disconnectFromHost();
        pending_.remove(s);
    }

    QTcpServer server_;
    QHash<QString, Answer> answers_;
    QHash<QTcpSocket*, QByteArray> pending_;
    QSet<QTcpSocket*> served_;
};
