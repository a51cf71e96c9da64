// The mail transport over libcurl's multi interface: libcurl tells which
// sockets to watch and when to call it back; QSocketNotifier and a QTimer on
// the program's event loop do the watching, so the program keeps running
// while a mail is sent.

#include "notices/mailtransport.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <curl/curl.h>

#include <cstring>
#include <memory>

namespace {

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};

// The static makes libcurl's global set-up run once, at the first transport; the constructor calls
// this before it uses any other libcurl function.
void curl_global()
{
    static CurlGlobal global;
}

// One easy handle with what it points to, kept alive while it runs.
struct Transfer {
    CURL* easy = nullptr;
    curl_slist* recipients = nullptr;
    // A copy, since read_callback takes the message from here long after start() has returned.
    MailTransfer job;
    MailTransportEvents* events = nullptr;
    // Bytes of the message already handed to libcurl, and so the offset of the next piece.
    qsizetype uploaded = 0;
    char error[CURL_ERROR_SIZE] = {};
    bool done = false;
    CURLcode result = CURLE_OK;
    QByteArray reply_line; // the server's reply line being received
    bool logged_in = false; // the server accepted the SMTP log-in
    QString refusal;        // why the transfer ended itself, if it did

    Transfer(const MailTransfer& j, MailTransportEvents* e) : easy(curl_easy_init()), job(j), events(e) {}
    ~Transfer()
    {
        // libcurl uses this list without copying it, so a Transfer may be destroyed only when its
        // handle is out of the multi handle. end(), check_done() and the transport's destructor
        // see to that.
        curl_slist_free_all(recipients);
        curl_easy_cleanup(easy);
    }
    // libcurl holds the addresses of this object and of its error buffer, so it must stay one
    // object in one place.
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
};

const QString kNoLogIn = QStringLiteral("The server offers no log-in (AUTH): the mail was not sent");
const QString kNoEncryption =
    QStringLiteral("The server offers no encrypted connection, so the log-in was not sent: ");

size_t read_callback(char* buffer, size_t size, size_t nitems, void* userdata)
{
    auto* t = static_cast<Transfer*>(userdata);
    // The message goes out only after the log-in that was asked for: a server
    // that offered none would otherwise take the mail unauthenticated.
    if (t->job.log_in && !t->logged_in) {
        // The abort code alone yields only a general error, so the reason is kept here and
        // finish() prefers it.
        t->refusal = kNoLogIn;
        return CURL_READFUNC_ABORT;
    }
    const qsizetype room = static_cast<qsizetype>(size * nitems);
    // Hands out what fits: 100000 bytes with room for 65536 go as 65536, then 34464, then 0, and
    // the 0 tells libcurl that the upload is complete.
    const qsizetype n = qMin(room, t->job.message.size() - t->uploaded);
    if (n > 0)
        std::memcpy(buffer, t->job.message.constData() + t->uploaded, static_cast<size_t>(n));
    t->uploaded += n;
    return static_cast<size_t>(n);
}

// Notes the SMTP reply 235, the log-in accepted, in the server's lines.
void watch_replies(Transfer& t, const QByteArray& data)
{
    // A reply can come in pieces, so "23" followed by "5 OK\n" must still count. Finished lines
    // are removed, which keeps the current one at the front for the test. POP3 replies do not
    // start with a number, but only the upload asks for logged_in.
    t.reply_line += data;
    qsizetype end = 0;
    while ((end = t.reply_line.indexOf('\n')) >= 0) {
        if (t.reply_line.startsWith("235"))
            t.logged_in = true;
        t.reply_line.remove(0, end + 1);
    }
}

int debug_callback(CURL* /*easy*/, curl_infotype type, char* data, size_t size, void* transfer)
{
    auto* t = static_cast<Transfer*>(transfer);
    const QByteArray bytes(data, static_cast<qsizetype>(size));
    // libcurl also reports its own remarks, the mail data and the raw TLS bytes here; only the
    // protocol lines go on to the dialogue.
    if (type == CURLINFO_HEADER_IN) {
        watch_replies(*t, bytes);
        t->events->transport_dialogue(false, bytes);
    } else if (type == CURLINFO_HEADER_OUT) {
        t->events->transport_dialogue(true, bytes);
    }
    return 0;
}

int progress_callback(void* events, curl_off_t /*dltotal*/, curl_off_t /*dlnow*/, curl_off_t ultotal,
                      curl_off_t ulnow)
{
    // The meanings are opposite: true from the events object means go on, while a value other than
    // 0 makes libcurl end the transfer as aborted by callback.
    return static_cast<MailTransportEvents*>(events)->transport_progress(ultotal, ulnow) ? 0 : 1;
}

// Keeps one multi handle with at most one transfer in it, current_. libcurl asks through
// socket_callback and timer_callback for what it wants watched; what happens comes back through
// socket_event, which lets libcurl work on and then collects the result. An ended transfer stays
// in current_ until finish() takes it, and start() refuses a new one until then.
class CurlMailTransport final : public MailTransport {
public:
    CurlMailTransport()
    {
        curl_global();
        multi_ = curl_multi_init();
        curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &CurlMailTransport::socket_callback);
        curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &CurlMailTransport::timer_callback);
        curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
        timer_.setSingleShot(true);
        // CURL_SOCKET_TIMEOUT in place of a socket tells libcurl that its time has run out. The
        // timer is single-shot because libcurl asks anew for each wait.
        QObject::connect(&timer_, &QTimer::timeout, &context_, [this] { socket_event(CURL_SOCKET_TIMEOUT, 0); });
    }

    ~CurlMailTransport() override
    {
        // A running handle must leave the multi handle before it is freed, and the multi handle
        // goes last. The QPointers turn null with the deletes below, so a late watch() for the
        // same socket finds nothing to delete again.
        if (current_ && !current_->done)
            curl_multi_remove_handle(multi_, current_->easy);
        current_.reset();
        for (auto it = watches_.begin(); it != watches_.end(); ++it) {
            delete it->read.data();
            delete it->write.data();
        }
        curl_multi_cleanup(multi_);
    }

    QString start(const MailTransfer& job, MailTransportEvents* events) override
    {
        if (current_)
            return QStringLiteral("A mail transfer is already running");
        auto t = std::make_unique<Transfer>(job, events);
        if (!t->easy)
            return QStringLiteral("The mail transfer could not be started");
        setup(*t);
        // Moving the pointer leaves the Transfer where it is, so the addresses that setup() gave
        // to libcurl stay valid.
        current_ = std::move(t);
        // No network work is done here: libcurl asks for a timer, and the first step runs when the
        // event loop fires it.
        if (curl_multi_add_handle(multi_, current_->easy) != CURLM_OK) {
            current_.reset();
            return QStringLiteral("The mail transfer could not be started");
        }
        return QString();
    }

    // An idle transport counts as finished, so a wait on it ends at once.
    bool finished() const override { return !current_ || current_->done; }

    // The transfer stays in current_, so that finish() can still tell the reason.
    void abort() override { end(CURLE_ABORTED_BY_CALLBACK); }

    QString finish() override
    {
        if (!current_)
            return QString();
        // Without effect on a transfer that has ended; one still running is stopped here as timed
        // out.
        end(CURLE_OPERATION_TIMEDOUT);
        timer_.stop();
        // Frees current_ for the next start(); the Transfer itself lives until the reason has been
        // copied out of it.
        const std::unique_ptr<Transfer> t = std::move(current_);
        if (t->result == CURLE_OK)
            return QString();
        if (!t->refusal.isEmpty())
            return t->refusal;
        // libcurl's detailed text comes first, and the general one for the code stands in when the
        // buffer is empty.
        QString reason = QString::fromUtf8(t->error).trimmed();
        if (reason.isEmpty())
            reason = QString::fromUtf8(curl_easy_strerror(t->result));
        return t->result == CURLE_USE_SSL_FAILED ? kNoEncryption + reason : reason;
    }

private:
    void setup(Transfer& t)
    {
        const MailTransfer& j = t.job;
        CURL* e = t.easy;
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
        // Keeps libcurl from using signals for its time-outs, as these would act on the whole
        // program.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PROXY, "");
        // Whatever the address says, no other protocol is spoken.
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "smtp,smtps,pop3,pop3s");
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(j.connect_timeout_ms));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(j.total_timeout_ms));
        // A password goes out only encrypted; a mail without log-in takes
        // encryption where the server offers it.
        curl_easy_setopt(e, CURLOPT_USE_SSL, static_cast<long>(j.log_in ? CURLUSESSL_ALL : CURLUSESSL_TRY));
        if (!j.ca_file.isEmpty()) {
            curl_easy_setopt(e, CURLOPT_CAINFO, j.ca_file.constData());
            // Without this a built-in certificate directory would still count beside the given
            // file.
            curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
        }
        // Not just for display: libcurl calls debug_callback only in verbose mode, and logged_in
        // is set from there. Without it, each upload with a log-in would be refused by
        // read_callback.
        curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, &debug_callback);
        curl_easy_setopt(e, CURLOPT_DEBUGDATA, &t);
        // The progress callback runs only with this at 0; through it the sender's abort flag
        // reaches the transfer.
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &progress_callback);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.events);
        curl_easy_setopt(e, CURLOPT_URL, j.url.constData());
        if (j.log_in) {
            curl_easy_setopt(e, CURLOPT_USERNAME, j.user.constData());
            curl_easy_setopt(e, CURLOPT_PASSWORD, j.password.constData());
        }
        if (!j.custom_request.isEmpty())
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, j.custom_request.constData());
        if (j.no_body)
            curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        if (!j.mail_from.isEmpty())
            curl_easy_setopt(e, CURLOPT_MAIL_FROM, j.mail_from.constData());
        for (const QByteArray& r : j.recipients)
            t.recipients = curl_slist_append(t.recipients, r.constData());
        if (t.recipients)
            curl_easy_setopt(e, CURLOPT_MAIL_RCPT, t.recipients);
        if (j.upload) {
            curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(e, CURLOPT_READFUNCTION, &read_callback);
            curl_easy_setopt(e, CURLOPT_READDATA, &t);
            // progress_callback gets this size as the upload total, from which the percentage is
            // worked out.
            curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(j.message.size()));
        }
    }

    // Takes the running transfer out of the multi handle with `result`, unless it has ended.
    void end(CURLcode result)
    {
        // The first outcome stands: a transfer that completed remains a success when abort() or
        // finish() comes later.
        if (current_ && !current_->done) {
            curl_multi_remove_handle(multi_, current_->easy);
            current_->done = true;
            current_->result = result;
        }
    }

    static int socket_callback(CURL* /*easy*/, curl_socket_t fd, int what, void* self, void* /*socketp*/)
    {
        static_cast<CurlMailTransport*>(self)->watch(fd, what);
        return 0;
    }

    static int timer_callback(CURLM* /*multi*/, long timeout_ms, void* self)
    {
        auto* transport = static_cast<CurlMailTransport*>(self);
        // A negative time means that no timer is wanted. A new time replaces the old one, and 0
        // fires on the next turn of the event loop; libcurl must not be called from inside its own
        // callback.
        if (timeout_ms < 0)
            transport->timer_.stop();
        else
            transport->timer_.start(static_cast<int>(timeout_ms));
        return 0;
    }

    void watch(int fd, int what)
    {
        // libcurl names the whole wanted state each time, so notifiers are made or dropped by the
        // difference: from INOUT to IN the read one stays and the write one goes.
        Watch& w = watches_[fd];
        const auto drop = [](QPointer<QSocketNotifier>& n) {
            if (n) {
                // watch() can run inside this notifier's own signal, through socket_event and
                // libcurl, so the object is only marked for deletion. Disabling it stops further
                // events at once.
                n->setEnabled(false);
                n->deleteLater();
            }
            n = nullptr;
        };
        if (what == CURL_POLL_REMOVE) {
            drop(w.read);
            drop(w.write);
            // The reference w is invalid from here on, hence the return.
            watches_.remove(fd);
            return;
        }
        const bool want_read = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
        const bool want_write = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
        if (want_read && !w.read) {
            w.read = new QSocketNotifier(fd, QSocketNotifier::Read, &context_);
            QObject::connect(w.read, &QSocketNotifier::activated, &context_,
                             [this, fd] { socket_event(fd, CURL_CSELECT_IN); });
        }
        if (want_write && !w.write) {
            w.write = new QSocketNotifier(fd, QSocketNotifier::Write, &context_);
            QObject::connect(w.write, &QSocketNotifier::activated, &context_,
                             [this, fd] { socket_event(fd, CURL_CSELECT_OUT); });
        }
        if (!want_read)
            drop(w.read);
        if (!want_write)
            drop(w.write);
    }

    void socket_event(int fd, int ev_bitmask)
    {
        // A timer or notifier can still fire after abort() or the end of the transfer; such an
        // event is dropped.
        if (!current_ || current_->done)
            return;
        int running = 0;
        curl_multi_socket_action(multi_, fd, ev_bitmask, &running);
        check_done();
    }

    void check_done()
    {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
            if (msg->msg == CURLMSG_DONE && current_ && msg->easy_handle == current_->easy) {
                // The result is read before the handle is removed, because the removal makes msg
                // invalid.
                current_->result = msg->data.result;
                current_->done = true;
                curl_multi_remove_handle(multi_, current_->easy);
            }
        }
    }

    struct Watch {
        QPointer<QSocketNotifier> read;
        QPointer<QSocketNotifier> write;
    };

    // Parent and connection context of the notifiers and the timer.
    QObject context_;
    CURLM* multi_ = nullptr;
    QTimer timer_;
    QHash<int, Watch> watches_;
    std::unique_ptr<Transfer> current_;
};

} // namespace

extern "C" __attribute__((visibility("default"))) MailTransport* quarvel_create_mail_transport(int version,
                                                                                               int* module_version)
{
    // Set even when the versions differ, so that the caller can tell which one the module has.
    if (module_version)
        *module_version = kMailTransportVersion;
    if (version != kMailTransportVersion)
        return nullptr;
    return new CurlMailTransport;
}
