#pragma once
// The mail component: sends one mail over SMTP through the mail transport
// module (notices/mailtransport.h), loaded on the first send and driven by the
// Qt event loop on the program's one thread. The connection is encrypted where
// the server offers it; the SMTP log-in (AUTH) and the POP3 log-in that may
// come first go out only encrypted: STARTTLS or STLS, or TLS from the first
// byte on the ports 465 and 995. send() returns when the mail is done;
// meanwhile events keep running and Progress, Status, SendFailed and
// SendSuccesful are emitted. A transport module that cannot be loaded makes
// the send fail with the reason.

#include "notices/dialoguemask.h"
#include "notices/mailmessage.h"
#include "notices/mailtransport.h"

#include <QObject>

#include <memory>

// The well-known ports that speak TLS from the first byte.
inline constexpr int kSmtpsPort = 465;
inline constexpr int kPop3sPort = 995;

enum class MailProtocol { Smtp, Pop3 };

// The transport's address of a mail server typed as host[:port]: the scheme
// that speaks TLS from the first byte when the port is the implicit-TLS one
// of the protocol, else the one that starts in clear.
QByteArray indirizzo_server(const QString& host, MailProtocol protocol, int smtps_port, int pop3s_port);

class MailSender final : public QObject, private MailTransportEvents {
    Q_OBJECT
public:
    static constexpr int kDefaultConnectTimeoutMs = 15000;
    static constexpr int kDefaultTotalTimeoutMs = 120000;

    explicit MailSender(QObject* parent = nullptr);
    ~MailSender() override;

    void set_timeouts(int connect_ms, int total_ms);
    // The ports taken as implicit TLS (465 and 995 unless set).
    void set_implicit_tls_ports(int smtps, int pop3s);
    // A PEM file of certificates trusted instead of the system's (empty: the system's).
    void set_trusted_certificates(const QString& pem_file);

    // Sends one mail; returns when it is done, failed or aborted.
    void send(const MailJob& job);
    // Ends a running send; it reports SendFailed.
    void abort();
    bool busy() const { return busy_; }

    // The SMTP host of the last send, as the sender read it.
    QString smtp_host() const { return smtp_host_; }
    // The encoding of the last send (0 MIME before any).
    int encoding() const { return encoding_; }

signals:
    void Progress(int percent);
    void Status(const QString& status);
    void SendFailed(const QString& explanation);
    void SendSuccesful();

private:
    // Runs one transfer to its end; the empty text on success, else the reason.
    QString run(MailTransfer& transfer);
    QString pop_login(const MailJob& job);
    QString smtp_send(const MailJob& job, const QByteArray& message);

    void transport_dialogue(bool outgoing, const QByteArray& data) override;
    bool transport_progress(qint64 total, qint64 now) override;

    std::unique_ptr<MailTransport> transport_;
    std::unique_ptr<DialogueMask> mask_;
    QByteArray partial_in_;
    QByteArray partial_out_;
    bool busy_ = false;
    bool aborted_ = false;
    int last_percent_ = -1;
    int connect_timeout_ms_ = kDefaultConnectTimeoutMs;
    int total_timeout_ms_ = kDefaultTotalTimeoutMs;
    int smtps_port_ = kSmtpsPort;
    int pop3s_port_ = kPop3sPort;
    QString trusted_certificates_;
    QString smtp_host_;
    int encoding_ = kEncodeMime;
};
