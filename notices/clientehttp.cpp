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
    QObject::connect(reply.get(), &QNetworkReply::requestSent, reply.get(), [&] {
        if (!connected)
            pending.insert(pending.end(), {kConnected, kRequestSent});
        connected = true;
    });
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(),
                     [&] { pending.push_back(kReceiving); });
    const QDeadlineTimer deadline(timeout_ms_);
    bool finished = reply->isFinished();
    while (!finished) {
        finished = wait_until([&] { return reply->isFinished() || !pending.empty(); },
                              static_cast<int>(deadline.remainingTime())) &&
                   reply->isFinished();
        const std::vector<int> told = std::exchange(pending, {});
        for (const int state : told)
            notifica(state, 0, QString());
        if (!finished && deadline.hasExpired())
            break;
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
    const QByteArray body = reply->readAll();
    notifica(kReceived, 0, QString());
    return body;
}
