#pragma once
// Tests reach only this machine. An HTTP request for another host goes to a
// proxy port on loopback where nothing listens, so it fails at once and no
// name is looked up; plain sockets and loopback requests are left alone.

#include <QNetworkProxyFactory>

class LoopbackOnlyProxyFactory final : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        const QString host = query.peerHostName();
        const bool local = host.isEmpty() || host == QLatin1String("localhost") || host.startsWith(QLatin1String("127.")) ||
                           host == QLatin1String("::1");
        if (query.queryType() == QNetworkProxyQuery::UrlRequest && !local)
            return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 9)};
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    }
};

// Installs the factory for the whole test program (Qt takes ownership).
inline void keep_tests_on_loopback()
{
    QNetworkProxyFactory::setApplicationProxyFactory(new LoopbackOnlyProxyFactory);
}
