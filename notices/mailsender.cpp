#include "notices/mailsender.h"

#include "core/services.h"
#include "core/wait.h"

#include <QRegularExpression>
#include <QUuid>

#include <curl/curl.h>

#include <cstring>

namespace {

constexpr int kWaitMarginMs = 5000;

// The hosts a mail may be sent to: a name, an IPv4 address or a bracketed
// IPv6 address, optionally ":" and a port; nothing that changes the URL.
bool host_valido(const QString& host)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^(?:[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?|\[[0-9A-Fa-f:.]+\])(?::([0-9]{1,5}))?$)"));
    const auto m = re.match(host);
    if (!m.hasMatch())
        return false;
    if (m.hasCaptured(1)) {
        const int port = m.captured(1).toInt();
        return port >= 1 && port <= 65535;
    }
    return true;
}

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};

void curl_global()
{
    static CurlGlobal global;
}

} // namespace

struct MailSender::Transfer {
    CURL* easy = nullptr;
    curl_slist* recipients = nullptr;
    QByteArray upload;
    qsizetype uploaded = 0;
    char error[CURL_ERROR_SIZE] = {};
    bool done = false;
    CURLcode result = CURLE_OK;
    QByteArray partial_in;
    QByteArray partial_out;

    Transfer() : easy(curl_easy_init()) {}
    ~Transfer()
    {
        curl_slist_free_all(recipients);
        curl_easy_cleanup(easy);
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
};

namespace {

size_t read_callback(char* buffer, size_t size, size_t nitems, void* userdata)
{
    auto* t = static_cast<MailSender::Transfer*>(userdata);
    const qsizetype room = static_cast<qsizetype>(size * nitems);
    const qsizetype n = qMin(room, t->upload.size() - t->uploaded);
    if (n > 0)
        std::memcpy(buffer, t->upload.constData() + t->uploaded, static_cast<size_t>(n));
    t->uploaded += n;
    return static_cast<size_t>(n);
}

} // namespace

int mail_debug_callback(void* /*easy*/, int type, char* data, size_t size, void* self)
{
    auto* sender = static_cast<MailSender*>(self);
    if (type == CURLINFO_HEADER_IN)
        sender->dialogue(false, QByteArray(data, static_cast<qsizetype>(size)));
    else if (type == CURLINFO_HEADER_OUT)
        sender->dialogue(true, QByteArray(data, static_cast<qsizetype>(size)));
    return 0;
}

int mail_progress_callback(void* self, qint64, qint64, qint64 ultotal, qint64 ulnow)
{
    auto* sender = static_cast<MailSender*>(self);
    if (ultotal > 0) {
        const int percent = static_cast<int>(ulnow * 100 / ultotal);
        if (percent != sender->last_percent_) {
            sender->last_percent_ = percent;
            emit sender->Progress(percent);
        }
    }
    return sender->aborted_ ? 1 : 0;
}

namespace {

int debug_trampoline(CURL* easy, curl_infotype type, char* data, size_t size, void* self)
{
    return mail_debug_callback(easy, static_cast<int>(type), data, size, self);
}

int progress_trampoline(void* self, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow)
{
    return mail_progress_callback(self, dltotal, dlnow, ultotal, ulnow);
}

} // namespace

MailSender::MailSender(QObject* parent) : QObject(parent)
{
    curl_global();
    multi_ = curl_multi_init();
    curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &MailSender::socket_callback);
    curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &MailSender::timer_callback);
    curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { socket_event(CURL_SOCKET_TIMEOUT, 0); });
}

MailSender::~MailSender()
{
    aborted_ = true;
    for (auto it = watches_.begin(); it != watches_.end(); ++it) {
        delete it->read.data();
        delete it->write.data();
    }
    curl_multi_cleanup(multi_);
}

void MailSender::set_timeouts(int connect_ms, int total_ms)
{
    connect_timeout_ms_ = connect_ms;
    total_timeout_ms_ = total_ms;
}

void MailSender::abort()
{
    aborted_ = true;
    if (current_ && !current_->done) {
        curl_multi_remove_handle(multi_, current_->easy);
        current_->done = true;
        current_->result = CURLE_ABORTED_BY_CALLBACK;
    }
}

int MailSender::socket_callback(void* /*easy*/, int fd, int what, void* self, void* /*socketp*/)
{
    static_cast<MailSender*>(self)->watch(fd, what);
    return 0;
}

int MailSender::timer_callback(void* /*multi*/, long timeout_ms, void* self)
{
    auto* sender = static_cast<MailSender*>(self);
    if (timeout_ms < 0)
        sender->timer_.stop();
    else
        sender->timer_.start(static_cast<int>(timeout_ms));
    return 0;
}

void MailSender::watch(int fd, int what)
{
    Watch& w = watches_[fd];
    const auto drop = [](QPointer<QSocketNotifier>& n) {
        if (n) {
            n->setEnabled(false);
            n->deleteLater();
        }
        n = nullptr;
    };
    if (what == CURL_POLL_REMOVE) {
        drop(w.read);
        drop(w.write);
        watches_.remove(fd);
        return;
    }
    const bool want_read = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
    const bool want_write = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
    if (want_read && !w.read) {
        w.read = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(w.read, &QSocketNotifier::activated, this, [this, fd] { socket_event(fd, CURL_CSELECT_IN); });
    }
    if (want_write && !w.write) {
        w.write = new QSocketNotifier(fd, QSocketNotifier::Write, this);
        connect(w.write, &QSocketNotifier::activated, this, [this, fd] { socket_event(fd, CURL_CSELECT_OUT); });
    }
    if (!want_read)
        drop(w.read);
    if (!want_write)
        drop(w.write);
}

void MailSender::socket_event(int fd, int ev_bitmask)
{
    if (!current_ || current_->done)
        return;
    int running = 0;
    curl_multi_socket_action(multi_, fd, ev_bitmask, &running);
    check_done();
}

void MailSender::check_done()
{
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg == CURLMSG_DONE && current_ && msg->easy_handle == current_->easy) {
            current_->result = msg->data.result;
            current_->done = true;
            curl_multi_remove_handle(multi_, current_->easy);
        }
    }
}

void MailSender::dialogue(bool outgoing, const QByteArray& data)
{
    if (!current_ || !mask_)
        return;
    QByteArray& partial = outgoing ? current_->partial_out : current_->partial_in;
    partial += data;
    qsizetype end = 0;
    while ((end = partial.indexOf('\n')) >= 0) {
        QString line = QString::fromUtf8(partial.left(end)).trimmed();
        partial.remove(0, end + 1);
        if (line.isEmpty())
            continue;
        emit Status(outgoing ? mask_->sent(line) : mask_->received(line));
    }
}

QString MailSender::run(Transfer& t)
{
    curl_easy_setopt(t.easy, CURLOPT_ERRORBUFFER, t.error);
    curl_easy_setopt(t.easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(t.easy, CURLOPT_PROXY, "");
    curl_easy_setopt(t.easy, CURLOPT_PROTOCOLS_STR, "smtp,pop3");
    curl_easy_setopt(t.easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect_timeout_ms_));
    curl_easy_setopt(t.easy, CURLOPT_TIMEOUT_MS, static_cast<long>(total_timeout_ms_));
    curl_easy_setopt(t.easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    curl_easy_setopt(t.easy, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(t.easy, CURLOPT_DEBUGFUNCTION, &debug_trampoline);
    curl_easy_setopt(t.easy, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(t.easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(t.easy, CURLOPT_XFERINFOFUNCTION, &progress_trampoline);
    curl_easy_setopt(t.easy, CURLOPT_XFERINFODATA, this);

    current_ = &t;
    if (curl_multi_add_handle(multi_, t.easy) != CURLM_OK) {
        current_ = nullptr;
        return QStringLiteral("The mail transfer could not be started");
    }
    wait_until([&t] { return t.done; }, total_timeout_ms_ + kWaitMarginMs);
    if (!t.done) { // the transfer's own time-out did not end it
        curl_multi_remove_handle(multi_, t.easy);
        t.done = true;
        t.result = CURLE_OPERATION_TIMEDOUT;
    }
    current_ = nullptr;
    timer_.stop();
    if (t.result == CURLE_OK)
        return QString();
    QString reason = QString::fromUtf8(t.error).trimmed();
    if (reason.isEmpty())
        reason = QString::fromUtf8(curl_easy_strerror(t.result));
    return mask_ ? mask_->received(reason) : reason;
}

QString MailSender::pop_login(const MailJob& job)
{
    if (!host_valido(job.pop3_host))
        return QStringLiteral("POP3 host not valid: \"") + job.pop3_host + QLatin1Char('"');
    Transfer t;
    const QByteArray url = "pop3://" + job.pop3_host.toUtf8() + '/';
    curl_easy_setopt(t.easy, CURLOPT_URL, url.constData());
    const QByteArray user = job.user.toUtf8();
    const QByteArray password = job.password.toUtf8();
    curl_easy_setopt(t.easy, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(t.easy, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(t.easy, CURLOPT_CUSTOMREQUEST, "NOOP");
    curl_easy_setopt(t.easy, CURLOPT_NOBODY, 1L);
    const QString failure = run(t);
    return failure.isEmpty() ? QString() : QStringLiteral("POP3 log-in failed: ") + failure;
}

QString MailSender::smtp_send(const MailJob& job, const QByteArray& message)
{
    if (!host_valido(job.smtp_host))
        return QStringLiteral("SMTP host not valid: \"") + job.smtp_host + QLatin1Char('"');
    if (!indirizzo_sicuro(job.from_email))
        return QStringLiteral("Sender address not valid: \"") + job.from_email + QLatin1Char('"');
    const QStringList rcpt = destinatari(job);
    if (rcpt.isEmpty())
        return QStringLiteral("No recipient address");
    Transfer t;
    for (const QString& r : rcpt) {
        if (!indirizzo_sicuro(r))
            return QStringLiteral("Recipient address not valid: \"") + r + QLatin1Char('"');
        t.recipients = curl_slist_append(t.recipients, ('<' + r.toUtf8() + '>').constData());
    }
    const QByteArray url = "smtp://" + job.smtp_host.toUtf8();
    const QByteArray from = '<' + job.from_email.toUtf8() + '>';
    const QByteArray user = job.user.toUtf8();
    const QByteArray password = job.password.toUtf8();
    curl_easy_setopt(t.easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(t.easy, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(t.easy, CURLOPT_MAIL_RCPT, t.recipients);
    if (job.use_auth) {
        curl_easy_setopt(t.easy, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(t.easy, CURLOPT_PASSWORD, password.constData());
    }
    t.upload = message;
    curl_easy_setopt(t.easy, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(t.easy, CURLOPT_READFUNCTION, &read_callback);
    curl_easy_setopt(t.easy, CURLOPT_READDATA, &t);
    curl_easy_setopt(t.easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    return run(t);
}

void MailSender::send(const MailJob& job)
{
    if (busy_) {
        emit SendFailed(QStringLiteral("A mail is already being sent"));
        return;
    }
    busy_ = true;
    aborted_ = false;
    last_percent_ = -1;
    smtp_host_ = job.smtp_host;
    encoding_ = job.encode;
    mask_ = std::make_unique<DialogueMask>(QStringList{job.password});
    const QPointer<MailSender> alive(this);

    QString failure;
    if (job.pop_login)
        failure = pop_login(job);
    if (failure.isEmpty() && alive && !aborted_) {
        const QByteArray boundary = "----=_Quarvel_" + QUuid::createUuid().toByteArray(QUuid::Id128);
        const auto message = componi_messaggio(job, clock_service().local_now(), boundary, &failure);
        if (message)
            failure = smtp_send(job, *message);
    }
    if (!alive)
        return;
    if (aborted_ && failure.isEmpty())
        failure = QStringLiteral("Send aborted");
    busy_ = false;
    mask_.reset();
    if (failure.isEmpty())
        emit SendSuccesful();
    else
        emit SendFailed(failure);
}
