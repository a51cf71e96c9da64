#pragma once
// The mail transport: the part of the mail sender that talks SMTP and POP3
// over the network. It lives in a module of its own (quarvel_mailtransport),
// loaded on the first send, so that the program does not map the network
// library and its dependencies at every start. The mail sender and the module
// both include this header; the module's one exported function hands out a
// transport when the interface version it was built with is the caller's.
//
// A transport runs one transfer at a time on the program's one thread,
// driven by the Qt event loop: start() returns at once, finished() turns
// true once the transfer has ended, finish() tells the outcome.

#include <QByteArray>
#include <QList>
#include <QString>

// Raised whenever a declaration below changes.
inline constexpr int kMailTransportVersion = 2;

// One SMTP or POP3 transfer, as the transport carries it out.
//
// A log-in goes out only over an encrypted connection: with log_in the
// transfer uses TLS from the first byte (the "smtps" and "pop3s" schemes) or
// switches to it (STARTTLS, STLS) before anything else, and fails when the
// server offers neither; an SMTP server that then offers no log-in fails the
// transfer before any byte of the message. Without log_in the transfer
// switches to TLS where the server offers it.
struct MailTransfer {
    QByteArray url;                // "smtp[s]://host[:port]" or "pop3[s]://host[:port]/"
    bool log_in = false;           // send user and password
    QByteArray user;
    QByteArray password;
    QByteArray custom_request;     // e.g. "NOOP" for a POP3 log-in only
    bool no_body = false;
    QByteArray mail_from;          // "<address>"
    QList<QByteArray> recipients;  // "<address>" each
    bool upload = false;           // send `message` as the mail's data
    QByteArray message;
    QByteArray ca_file;            // certificates trusted instead of the system's; empty: the system's
    int connect_timeout_ms = 0;
    int total_timeout_ms = 0;
};

// What a transport tells its user while a transfer runs.
class MailTransportEvents {
public:
    // A piece of the protocol dialogue, as sent or received.
    virtual void transport_dialogue(bool outgoing, const QByteArray& data) = 0;
    // Upload progress; returns false to end the transfer.
    virtual bool transport_progress(qint64 total, qint64 now) = 0;

protected:
    ~MailTransportEvents() = default;
};

class MailTransport {
public:
    virtual ~MailTransport() = default;
    // Starts a transfer; the empty text when it runs, else why it could not start.
    virtual QString start(const MailTransfer& transfer, MailTransportEvents* events) = 0;
    virtual bool finished() const = 0;
    // Ends the running transfer as aborted.
    virtual void abort() = 0;
    // Ends the transfer (as timed out if it has not finished) and gives the
    // empty text on success, else the reason.
    virtual QString finish() = 0;
};

// The function the module exports. It sets *module_version to the version
// the module was built with and returns a new transport (the caller owns it),
// or nullptr when that version is not `version`.
#define QUARVEL_MAIL_TRANSPORT_FACTORY "quarvel_create_mail_transport"
extern "C" {
using MailTransportFactory = MailTransport* (*)(int version, int* module_version);
}
