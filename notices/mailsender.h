#pragma once
// The mail component: sends one mail over SMTP (STARTTLS when the server
// offers it, AUTH when asked, a POP3 log-in first when asked) through the mail
// transport module (notices/mailtransport.h), loaded on the first send and
// driven by the Qt event loop on the program's one thread. send() returns when
// the mail is done; meanwhile events keep running and Progress, Status,
// SendFailed and SendSuccesful are emitted. A transport module that cannot be
// loaded makes the send fail with the reason.

#include "notices/dialoguemask.h"
#include "notices/mailmessage.h"
#include "notices/mailtransport.h"

#include <QObject>

#include <memory>

class MailSender final : public QObject, private MailTransportEvents {
    Q_OBJECT
public:
    static constexpr int kDefaultConnectTimeoutMs = 15000;
    static constexpr int kDefaultTotalTimeoutMs = 120000;

    explicit MailSender(QObject* parent = nullptr);
    ~MailSender() override;

    void set_timeouts(int connect_ms, int total_ms);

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
    QString smtp_host_;
    int encoding_ = kEncodeMime;
};
