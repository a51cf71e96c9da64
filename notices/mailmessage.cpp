/*
 * Turns one MailJob into the bytes of a mail: componi_messaggio reads the attachments, writes the
 * headers and appends either a MIME or a uuencode body. The header helpers build on each other,
 * address_header on mailbox and mailbox on header_text. Nothing is kept between calls; date and
 * MIME boundary come in as arguments, so the same job, files, date and boundary give the same
 * bytes.
 */
#include "notices/mailmessage.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {

const QByteArray kCrLf = QByteArrayLiteral("\r\n");

// "a; ;b" gives "a" and "b"; a field of blanks and semicolons gives an empty list, which
// componi_messaggio tests before it writes To or Cc.
QStringList split_list(const QString& list)
{
    QStringList out;
    for (const QString& part : list.split(QLatin1Char(';'))) {
        const QString item = part.trimmed();
        if (!item.isEmpty())
            out.append(item);
    }
    return out;
}

// A tab or another control character also makes a text count as not plain, and so sends it to the
// encoding path. An empty text is plain.
bool is_plain_ascii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 32 || c.unicode() > 126)
            return false;
    }
    return true;
}

// The job has one display name per field, so it goes to the first address; the others stand as
// bare "<address>" boxes.
QByteArray address_header(const QByteArray& name, const QStringList& addresses, const QString& first_name)
{
    QByteArrayList boxes;
    for (qsizetype i = 0; i < addresses.size(); ++i)
        boxes.append(mailbox(i == 0 ? first_name : QString(), addresses.at(i)));
    return name + ": " + boxes.join(", ") + kCrLf;
}

QByteArray rfc2822_date(const QDateTime& date)
{
    // The C locale keeps day and month names English, as mail dates require, whatever the
    // desktop's language.
    const QLocale c = QLocale::c();
    const int offset = date.offsetFromUtc() / 60;
    // The sign is written apart because both divisions work on the absolute value: an offset of
    // -12600 seconds is -210 minutes and gives "-0330".
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    return (c.toString(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) + zone).toLatin1();
}

// The body text with CR LF line ends.
QByteArray body_bytes(const QString& body)
{
    QString text = body;
    // All line ends become a single LF first. Replacing LF directly would turn an existing CR LF
    // into CR CR LF.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text.toUtf8();
}

QByteArray body_content_type(const MailJob& job)
{
    return QByteArray("Content-Type: ") + (job.html ? "text/html" : "text/plain") + "; charset=UTF-8" + kCrLf;
}

struct Attachment {
    QString name;
    QByteArray data;
};

// All or nothing: the first file that cannot be opened gives nullopt, so no mail is composed
// without one of its attachments. No files at all is a success with an empty list.
std::optional<QList<Attachment>> read_attachments(const MailJob& job, QString* error)
{
    QList<Attachment> out;
    for (const QString& path : split_attachments(job.attachments)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("Attachment not readable: ") + path;
            return std::nullopt;
        }
        out.append({QFileInfo(path).fileName(), file.readAll()});
    }
    return out;
}

QByteArray quoted_file_name(const QString& name)
{
    QString safe = name;
    // The double quote delimits the header parameter, so one inside the name becomes an
    // underscore.
    safe.replace(QLatin1Char('"'), QLatin1Char('_'));
    if (is_plain_ascii(safe))
        return '"' + safe.toLatin1() + '"';
    return '"' + header_text(safe) + '"';
}

QByteArray mime_body(const MailJob& job, const QList<Attachment>& files, const QByteArray& boundary)
{
    // The part ends with a line end even for an empty body, because of the blank line after its
    // headers, so a boundary added next starts on a line of its own.
    const QByteArray text_part = body_content_type(job) + "Content-Transfer-Encoding: base64" + kCrLf + kCrLf +
                                 base64_lines(body_bytes(job.body));
    if (files.isEmpty())
        return text_part;
    QByteArray out = "Content-Type: multipart/mixed; boundary=\"" + boundary + '"' + kCrLf + kCrLf;
    out += "This is a multi-part message in MIME format." + kCrLf;
    out += "--" + boundary + kCrLf + text_part;
    for (const Attachment& a : files) {
        const QByteArray name = quoted_file_name(a.name);
        out += "--" + boundary + kCrLf;
        out += "Content-Type: application/octet-stream; name=" + name + kCrLf;
        out += "Content-Transfer-Encoding: base64" + kCrLf;
        out += "Content-Disposition: attachment; filename=" + name + kCrLf + kCrLf;
        out += base64_lines(a.data);
    }
    out += "--" + boundary + "--" + kCrLf;
    return out;
}

QByteArray uu_body(const MailJob& job, const QList<Attachment>& files)
{
    QByteArray out = body_content_type(job) + "Content-Transfer-Encoding: 8bit" + kCrLf + kCrLf;
    out += body_bytes(job.body);
    // The blocks stand in the text itself, so the text must end its last line before the first
    // "begin".
    if (!out.endsWith(kCrLf))
        out += kCrLf;
    for (const Attachment& a : files)
        out += kCrLf + uuencode(a.data, a.name);
    return out;
}

} // namespace

QStringList split_attachments(const QString& list)
{
    return split_list(list);
}

QStringList split_addresses(const QString& field)
{
    return split_list(field);
}

bool indirizzo_sicuro(const QString& address)
{
    if (address.isEmpty())
        return false;
    for (const QChar c : address) {
        if (c.unicode() <= 32 || c.unicode() == 127 || c == QLatin1Char('<') || c == QLatin1Char('>'))
            return false;
    }
    return true;
}

// Bcc addresses appear here but in no header that componi_messaggio writes, which keeps them from
// the other recipients. An address named in two fields stays in twice.
QStringList destinatari(const MailJob& job)
{
    return split_addresses(job.to_email) + split_addresses(job.cc_email) + split_addresses(job.bcc_email);
}

QByteArray header_text(const QString& text)
{
    QString flat = text;
    // The pair goes first, so that CR LF leaves one blank and not two.
    flat.replace(QLatin1String("\r\n"), QLatin1String(" "));
    flat.replace(QLatin1Char('\r'), QLatin1Char(' '));
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (is_plain_ascii(flat))
        return flat.toLatin1();
    // Encoded words of at most 45 bytes each, cut between whole characters.
    QByteArrayList words;
    // 45 bytes become 60 base64 characters; with the 12 characters of the frame a word has 72,
    // within the 75 that RFC 2047 allows.
    QByteArray chunk;
    for (qsizetype i = 0; i < flat.size(); ++i) {
        // A surrogate pair is taken whole, since half of one has no UTF-8 form; i then skips the
        // second half.
        qsizetype n = flat.at(i).isHighSurrogate() && i + 1 < flat.size() ? 2 : 1;
        const QByteArray ch = flat.mid(i, n).toUtf8();
        if (chunk.size() + ch.size() > 45) {
            words.append("=?UTF-8?B?" + chunk.toBase64() + "?=");
            chunk.clear();
        }
        chunk += ch;
        i += n - 1;
    }
    if (!chunk.isEmpty())
        words.append("=?UTF-8?B?" + chunk.toBase64() + "?=");
    // The line end and blank fold the header; readers drop the blank between adjacent encoded
    // words, so the text gains none.
    return words.join("\r\n ");
}

QByteArray mailbox(const QString& name, const QString& address)
{
    const QByteArray addr = '<' + address.toUtf8() + '>';
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return addr;
    QByteArray shown = header_text(trimmed);
    // A plain name is quoted, so that a comma in it does not split the address list. An encoded
    // word stays outside quotes, where it would not be decoded.
    if (is_plain_ascii(trimmed)) {
        QString quoted = trimmed;
        // Backslashes are doubled first, else those added before the quotes would be doubled too.
        quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        shown = '"' + quoted.toLatin1() + '"';
    }
    return shown + ' ' + addr;
}

QByteArray uuencode(const QByteArray& data, const QString& name)
{
    const auto enc = [](int v) { return static_cast<char>(v == 0 ? '`' : v + 32); };
    QByteArray out = "begin 644 " + name.toUtf8() + kCrLf;
    for (qsizetype pos = 0; pos < data.size(); pos += 45) {
        const QByteArray line = data.mid(pos, 45);
        // The first character of a line holds its count of real bytes: 45 gives "M" (77).
        out += enc(static_cast<int>(line.size()));
        for (qsizetype i = 0; i < line.size(); i += 3) {
            // Places past the end count as zero and fill the last group of three; the line's count
            // tells the reader to drop them.
            const auto b = [&](qsizetype k) { return k < line.size() ? static_cast<quint8>(line.at(k)) : 0; };
            const int b0 = b(i), b1 = b(i + 1), b2 = b(i + 2);
            // Three bytes become four groups of six bits: "Cat" (67, 97, 116) gives 16, 54, 5, 52
            // and so "0V%T".
            out += enc(b0 >> 2);
            out += enc(((b0 << 4) | (b1 >> 4)) & 0x3F);
            out += enc(((b1 << 2) | (b2 >> 6)) & 0x3F);
            out += enc(b2 & 0x3F);
        }
        out += kCrLf;
    }
    out += '`' + kCrLf + "end" + kCrLf;
    return out;
}

QByteArray base64_lines(const QByteArray& data)
{
    const QByteArray all = data.toBase64();
    QByteArray out;
    // 100 bytes make 136 characters, a line of 76 and one of 60. Empty data gives no line.
    for (qsizetype pos = 0; pos < all.size(); pos += 76)
        out += all.mid(pos, 76) + kCrLf;
    return out;
}

std::optional<QByteArray> componi_messaggio(const MailJob& job, const QDateTime& date, const QByteArray& boundary,
                                            QString* error)
{
    const auto files = read_attachments(job, error);
    if (!files)
        return std::nullopt;
    QByteArray out = "Date: " + rfc2822_date(date) + kCrLf;
    out += "From: " + mailbox(job.from_name, job.from_email) + kCrLf;
    const QStringList to = split_addresses(job.to_email);
    if (!to.isEmpty())
        out += address_header("To", to, job.to_name);
    const QStringList cc = split_addresses(job.cc_email);
    if (!cc.isEmpty())
        out += address_header("Cc", cc, job.cc_name);
    out += "Subject: " + header_text(job.subject) + kCrLf;
    out += "MIME-Version: 1.0" + kCrLf;
    out += "X-Priority: " + QByteArray::number(job.priority) + kCrLf;
    if (job.receipt)
        out += "Disposition-Notification-To: " + mailbox(QString(), job.from_email) + kCrLf;
    out += "X-Mailer: Quarvel" + kCrLf;
    // Both body functions begin with the remaining headers and their blank line, so they must come
    // last. Any encode value but kEncodeUU gives MIME.
    out += job.encode == kEncodeUU ? uu_body(job, *files) : mime_body(job, *files, boundary);
    return out;
}
