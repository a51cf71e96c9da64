#pragma once
// One mail as the sender takes it, and the text of that mail on the wire:
// headers, a UTF-8 body (plain or HTML), attachments as base64 MIME parts or
// as uuencode blocks. Plain functions, no I/O but reading the attachments.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Everything one send needs, in the order the window hands it over.
struct MailJob {
    QString smtp_host; // "host" or "host:port"
    QString from_email;
    QString from_name;
    QString to_email;
    QString to_name;
    QString cc_email;
    QString cc_name;
    QString bcc_email;
    QString subject;
    QString body;
    QString attachments; // files separated by ";"
    bool html = false;
    int encode = 0;   // 0 MIME, 1 UU encoding
    int priority = 3; // 3 normal, 1 high, 5 low
    bool receipt = false;
    bool use_auth = false;
    bool pop_login = false;
    QString user;
    QString password; // never logged, traced or shown
    QString pop3_host;
};

constexpr int kEncodeMime = 0;
constexpr int kEncodeUU = 1;

// The files of an attachment list: split at ";", each trimmed, empty ones dropped.
QStringList split_attachments(const QString& list);

// The addresses of an address field: split at ";", each trimmed, empty ones dropped.
QStringList split_addresses(const QString& field);

// True for an address that can go into an envelope and a header as it stands:
// no line break, blank, angle bracket or control character.
bool indirizzo_sicuro(const QString& address);

// The envelope recipients: To, Cc and Bcc in that order.
QStringList destinatari(const MailJob& job);

// A header text as it can stand in a header: ASCII as it is, anything else
// as an RFC 2047 UTF-8 word; line breaks become blanks.
QByteArray header_text(const QString& text);

// "Name <address>" (the name encoded as header_text), or "<address>" without a name.
QByteArray mailbox(const QString& name, const QString& address);

// A file as a uuencode block: "begin 644 name", the lines, "`", "end", CR LF each.
QByteArray uuencode(const QByteArray& data, const QString& name);

// Base64 in lines of 76 characters, CR LF after each.
QByteArray base64_lines(const QByteArray& data);

// The whole message, CR LF line ends. Attachment files are read here; a file
// that cannot be read gives no message and its reason in *error. The
// boundary is fixed by the caller so that tests can compare whole texts.
std::optional<QByteArray> componi_messaggio(const MailJob& job, const QDateTime& date, const QByteArray& boundary,
                                            QString* error);
