/*
 * Carries one mail from the job to a final signal: send() gets the transport, logs in over POP3 if
 * asked, composes the message and passes it to smtp_send. Both protocol steps go through run(),
 * which waits with the event loop turning while the transport calls back with dialogue and
 * progress. Steps report by text, empty for success, and the first failure skips the rest. This
 * object may be deleted or aborted during the wait, hence the checks on alive and aborted_ after
 * it.
 */
#include "notices/mailsender.h"

#include "core/services.h"
#include "core/wait.h"
#include "notices/mailtransportloader.h"

#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QUuid>

namespace {

constexpr int kWaitMarginMs = 5000;

// The hosts a mail may be sent to: a name, an IPv4 address or a bracketed
// IPv6 address, optionally ":" and a port; nothing that changes the URL.
// The port, 0 when none is given; -1 for a host that is none of these.
int porta_host(const QString& host)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^(?:[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?|\[[0-9A-Fa-f:.]+\])(?::([0-9]{1,5}))?$)"));
    const auto m = re.match(host);
    if (!m.hasMatch())
        return -1;
    if (!m.hasCaptured(1))
        return 0;
    // Five digits reach 99999, so the range is checked here: 465 is returned, 70000 gives -1. A
    // typed 0 also gives -1, because a result of 0 means that no port was given.
    const int port = m.captured(1).toInt();
    return port >= 1 && port <= 65535 ? port : -1;
}

bool host_valido(const QString& host)
{
    return porta_host(host) >= 0;
}

} // namespace

MailSender::MailSender(QObject* parent) : QObject(parent) {}

MailSender::~MailSender()
{
    aborted_ = true;
}

void MailSender::set_timeouts(int connect_ms, int total_ms)
{
    connect_timeout_ms_ = connect_ms;
    total_timeout_ms_ = total_ms;
}

QByteArray indirizzo_server(const QString& host, MailProtocol protocol, int smtps_port, int pop3s_port)
{
    const int port = porta_host(host);
    const bool smtp = protocol == MailProtocol::Smtp;
    const bool tls = port > 0 && port == (smtp ? smtps_port : pop3s_port);
    const QByteArray scheme = smtp ? (tls ? "smtps://" : "smtp://") : (tls ? "pop3s://" : "pop3://");
    return scheme + host.toUtf8() + (smtp ? "" : "/");
}

void MailSender::set_implicit_tls_ports(int smtps, int pop3s)
{
    smtps_port_ = smtps;
    pop3s_port_ = pop3s;
}

void MailSender::set_trusted_certificates(const QString& pem_file)
{
    trusted_certificates_ = pem_file;
}

void MailSender::abort()
{
    // The flag also covers the moments when no transfer runs, where the transport has nothing to
    // end: send() tests it before composing the message.
    aborted_ = true;
    if (transport_)
        transport_->abort();
}

void MailSender::transport_dialogue(bool outgoing, const QByteArray& data)
{
    if (!mask_)
        return;
    // Pieces can end in mid-line, so each direction collects its own bytes and the mask gets whole
    // lines. "250 a\r\n25" gives one Status and keeps "25" for the next call.
    QByteArray& partial = outgoing ? partial_out_ : partial_in_;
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

bool MailSender::transport_progress(qint64 total, qint64 now)
{
    // The total is 0 while no upload size is known, which would also be a division by zero.
    if (total > 0) {
        const int percent = static_cast<int>(now * 100 / total);
        // A percentage is emitted once, when it changes; the -1 set by send() lets a first 0
        // through.
        if (percent != last_percent_) {
            last_percent_ = percent;
            emit Progress(percent);
        }
    }
    return !aborted_;
}

QString MailSender::run(MailTransfer& transfer)
{
    transfer.ca_file = QFile::encodeName(trusted_certificates_);
    transfer.connect_timeout_ms = connect_timeout_ms_;
    transfer.total_timeout_ms = total_timeout_ms_;
    // A line left unfinished by the POP3 transfer must not run into the SMTP dialogue.
    partial_in_.clear();
    partial_out_.clear();
    const QString not_started = transport_->start(transfer, this);
    if (!not_started.isEmpty())
        return not_started;
    // The total time-out counts per transfer, so a mail with a POP3 log-in may use it twice.
    const QPointer<MailSender> alive(this);
    // The transfer's own time-outs end it; the margin is for a transport that does not.
    wait_until([this, &alive] { return !alive || transport_->finished(); }, total_timeout_ms_ + kWaitMarginMs);
    if (!alive)
        return QString();
    const QString reason = transport_->finish();
    // The reason can quote the server, so it passes the mask like a received line before
    // SendFailed carries it.
    return reason.isEmpty() || !mask_ ? reason : mask_->received(reason);
}

QString MailSender::pop_login(const MailJob& job)
{
    if (!host_valido(job.pop3_host))
        return QStringLiteral("POP3 host not valid: \"") + job.pop3_host + QLatin1Char('"');
    MailTransfer t;
    t.url = indirizzo_server(job.pop3_host, MailProtocol::Pop3, smtps_port_, pop3s_port_);
    t.log_in = true;
    t.user = job.user.toUtf8();
    t.password = job.password.toUtf8();
    // NOOP without a body fetches nothing from the mailbox; the transfer succeeds once the log-in
    // is accepted.
    t.custom_request = "NOOP";
    t.no_body = true;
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
    MailTransfer t;
    for (const QString& r : rcpt) {
        // One bad recipient stops the whole mail before anything is sent to the others.
        if (!indirizzo_sicuro(r))
            return QStringLiteral("Recipient address not valid: \"") + r + QLatin1Char('"');
        t.recipients.append('<' + r.toUtf8() + '>');
    }
    t.url = indirizzo_server(job.smtp_host, MailProtocol::Smtp, smtps_port_, pop3s_port_);
    t.mail_from = '<' + job.from_email.toUtf8() + '>';
    if (job.use_auth) {
        t.log_in = true;
        t.user = job.user.toUtf8();
        t.password = job.password.toUtf8();
    }
    t.upload = true;
    t.message = message;
    return run(t);
}

void MailSender::send(const MailJob& job)
{
    // Events run during a send, so a slot can call send() again; that call fails without touching
    // the state of the running one.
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
    if (!transport_)
        transport_ = load_mail_transport(&failure);
    if (failure.isEmpty() && job.pop_login)
        failure = pop_login(job);
    if (failure.isEmpty() && alive && !aborted_) {
        // The parts are base64, which has no hyphen, so no line in them can be mistaken for the
        // boundary.
        const QByteArray boundary = "----=_Quarvel_" + QUuid::createUuid().toByteArray(QUuid::Id128);
        const auto message = componi_messaggio(job, clock_service().local_now(), boundary, &failure);
        if (message)
            failure = smtp_send(job, *message);
    }
    if (!alive)
        return;
    // An abort that already produced a reason keeps it; this text is for one that left none.
    if (aborted_ && failure.isEmpty())
        failure = QStringLiteral("Send aborted");
    // The state is cleared before the signal, so that a slot connected to it can start the next
    // send at once.
    busy_ = false;
    mask_.reset();
    if (failure.isEmpty())
        emit SendSuccesful();
    else
        emit SendFailed(failure);
}
