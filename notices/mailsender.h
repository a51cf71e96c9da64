#pragma once
// The mail component: sends one mail over SMTP (STARTTLS when the server
// offers it, AUTH when asked, a POP3 log-in first when asked) through
// libcurl's multi interface, driven by the Qt event loop on the program's one
// thread. send() returns when the mail is done; meanwhile events keep running
// and Progress, Status, SendFailed and SendSuccesful are emitted.

#include "notices/dialoguemask.h"
#include "notices/mailmessage.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>

class MailSender final : public QObject {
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

public:
    struct Transfer;

private:
    // Runs one prepared transfer to its end; the empty text on success, else the reason.
    QString run(Transfer& t);
    QString pop_login(const MailJob& job);
    QString smtp_send(const MailJob& job, const QByteArray& message);

    static int socket_callback(void* easy, int fd, int what, void* self, void* socketp);
    static int timer_callback(void* multi, long timeout_ms, void* self);
    void socket_event(int fd, int ev_bitmask);
    void check_done();
    void watch(int fd, int what);
    void dialogue(bool outgoing, const QByteArray& data);
    friend int mail_debug_callback(void*, int, char*, size_t, void*);
    friend int mail_progress_callback(void*, qint64, qint64, qint64, qint64);

    void* multi_ = nullptr;
    QTimer timer_;
    struct Watch {
        QPointer<QSocketNotifier> read;
        QPointer<QSocketNotifier> write;
    };
    QHash<int, Watch> watches_;
    Transfer* current_ = nullptr;
    std::unique_ptr<DialogueMask> mask_;
    bool busy_ = false;
    bool aborted_ = false;
    int last_percent_ = -1;
    int connect_timeout_ms_ = kDefaultConnectTimeoutMs;
    int total_timeout_ms_ = kDefaultTotalTimeoutMs;
    QString smtp_host_;
    int encoding_ = kEncodeMime;
};
