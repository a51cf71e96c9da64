#pragma once
// The firmware window's HTTP client over Qt's network access, every fetch
// with a deadline. It reports the transfer states so that the window's
// transfer-status code is 0 after a fetch exactly when the document arrived:
// "Connecting..." when the fetch starts; "Connected!" once the request went
// out on an open connection, then the response states; an HTTP error answer
// or a transfer failure after connecting is the error state (response code
// and text, such as "404:Not Found"). A connection that never came up
// (refused, host unknown, deadline passed before connecting) reports nothing
// after "Connecting...". A document larger than the client's bound (by its
// announced length, or by what has arrived) stops the fetch at once, as an
// error; the client holds no more than the bound meanwhile.

#include "notices/aggiornamentofw.h"

#include <QNetworkAccessManager>

class ClienteHttp final : public ClienteFirmware {
public:
    explicit ClienteHttp(int timeout_ms, qint64 max_bytes = kDocumentoMassimo)
        : timeout_ms_(timeout_ms), max_bytes_(max_bytes)
    {
    }
    QByteArray OpenURL(const QString& url, const Notifica& notifica) override;

private:
    int timeout_ms_;
    qint64 max_bytes_;
    QNetworkAccessManager manager_;
};
