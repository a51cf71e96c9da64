#include "notices/clientehttp.h"

#include "core/wait.h"

#include <QDeadlineTimer>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int kConnecting = 3;
constexpr int kConnected = 4;
constexpr int kRequestSent = 6;
constexpr int kReceiving = 7;
constexpr int kReceived = 8;
constexpr int kError = 11;
constexpr qint64 kReadBuffer = 64 * 1024; // what the reply buffers before it is read

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

} // namespace

QByteArray ClienteHttp::OpenURL(const QString& url, const Notifica& notifica)
{
    notifica(kConnecting, 0, QString());
    const std::unique_ptr<QNetworkReply, ReplyDeleter> reply(manager_.get(QNetworkRequest{QUrl(url)}));
    // The reply's signals only queue their states; they are told from here,
    // outside the signal, since telling one lets events run.
    std::vector<int> pending;
    bool connected = false;
    // The connections end with this call, before the reply is deleted.
    const QObject context;
    QObject::connect(reply.get(), &QNetworkReply::requestSent, &context, [&] {
        if (!connected)
            pending.insert(pending.end(), {kConnected, kRequestSent});
        connected = true;
    });
    // The document is read as it arrives, so that no more than the bound is
    // ever held; a larger one stops the fetch.
    reply->setReadBufferSize(kReadBuffer);
    QByteArray body;
    bool too_large = false;
    const auto take = [&] {
        if (too_large)
            return;
        body += reply->readAll();
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (body.size() > max_bytes_ || (announced.isValid() && announced.toLongLong() > max_bytes_)) {
            too_large = true;
            body = QByteArray();
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &context, [&] {
        pending.push_back(kReceiving);
        take();
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &context, take);
    const QDeadlineTimer deadline(timeout_ms_);
    bool finished = reply->isFinished();
    while (!finished && !too_large) {
        finished = wait_until([&] { return reply->isFinished() || too_large || !pending.empty(); },
                              static_cast<int>(deadline.remainingTime())) &&
                   reply->isFinished();
        const std::vector<int> told = std::exchange(pending, {});
        for (const int state : told)
            notifica(state, 0, QString());
        if (!finished && deadline.hasExpired())
            break;
    }
    if (!too_large && finished)
        take();
    if (too_large) {
        reply->abort();
        notifica(kError, 0, QStringLiteral("Document larger than %1 bytes: download stopped").arg(max_bytes_));
        return {};
    }
    if (!finished) {
        reply->abort();
        if (connected)
            notifica(kError, QNetworkReply::TimeoutError, QStringLiteral("Request timed out"));
        return {};
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!connected && status.isValid()) {
        connected = true;
        notifica(kConnected, 0, QString());
    }
    if (!connected)
        return {}; // never connected: the code stays at "Connecting..."
    const int code = status.toInt();
    if (!status.isValid() || reply->error() != QNetworkReply::NoError) {
        if (status.isValid() && (code < 200 || code > 299))
            notifica(kError, code, reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        else
            notifica(kError, static_cast<int>(reply->error()), reply->errorString());
        return {};
    }
    notifica(kReceived, 0, QString());
    return body;
}
