/*
 * Decides which encoding a file's bytes are in, decodes them, encodes text again and moves
 * unreadable files aside. read_text gets the form from text_form_of, strips the mark and then
 * either fills text or sets unreadable, not both. A caller that keeps the returned form can pass
 * it to text_bytes, so that the file goes back in the encoding it came in. keep_aside works on the
 * path alone and does not look at the content.
 */
#include "core/readtext.h"

#include "core/ansicodec.h"
#include "core/services.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const QByteArray kMarkUtf8("\xEF\xBB\xBF", 3);
const QByteArray kMarkUtf16Le("\xFF\xFE", 2);
const QByteArray kMarkUtf16Be("\xFE\xFF", 2);

bool plain_ascii(const QByteArray& bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool valid_utf8(const QByteArray& bytes)
{
    // The text is decoded only for the error flag. Stateless makes a sequence cut off at the end
    // an error instead of holding it for a next call.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

QString form_name(TextForm form)
{
    switch (form) {
    case TextForm::Utf8Bom:
        return QStringLiteral("UTF-8");
    case TextForm::Utf16Le:
    case TextForm::Utf16Be:
        return QStringLiteral("UTF-16");
    default:
        return QStringLiteral("text");
    }
}

} // namespace

TextForm text_form_of(const QByteArray& bytes)
{
    if (bytes.startsWith(kMarkUtf8))
        return TextForm::Utf8Bom;
    if (bytes.startsWith(kMarkUtf16Le))
        return TextForm::Utf16Le;
    if (bytes.startsWith(kMarkUtf16Be))
        return TextForm::Utf16Be;
    // Plain ASCII is valid UTF-8 too, but counts as Ansi, so text added to such a file later is
    // written in the code page.
    if (!plain_ascii(bytes) && valid_utf8(bytes))
        return TextForm::Utf8;
    return TextForm::Ansi;
}

qsizetype text_mark_length(TextForm form)
{
    switch (form) {
    case TextForm::Utf8Bom:
        return 3;
    case TextForm::Utf16Le:
    case TextForm::Utf16Be:
        return 2;
    default:
        return 0;
    }
}

ReadText read_text(const QByteArray& bytes, int code_page)
{
    ReadText r;
    r.form = text_form_of(bytes);
    const QByteArray body = bytes.mid(text_mark_length(r.form));
    if (r.form == TextForm::Ansi) {
        // The other forms are tested after decoding, because in UTF-16 a zero byte is half of an
        // ordinary character: "A" is 41 00 in little-endian order.
        if (body.contains('\0')) {
            r.unreadable = QStringLiteral("NUL bytes (text of another encoding, or no text)");
            return r;
        }
        r.text = decode_ansi(body, code_page);
        return r;
    }
    const QStringConverter::Encoding encoding = r.form == TextForm::Utf16Le   ? QStringConverter::Utf16LE
                                                : r.form == TextForm::Utf16Be ? QStringConverter::Utf16BE
                                                                              : QStringConverter::Utf8;
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder(body);
    const bool half_character = encoding != QStringConverter::Utf8 && body.size() % 2 != 0;
    // Unmarked UTF-8 was already checked as a whole by text_form_of, so only a file with a mark
    // can fail here.
    if (decoder.hasError() || half_character) {
        r.unreadable = QStringLiteral("bytes that are not %1 after the %1 mark").arg(form_name(r.form));
        return r;
    }
    if (text.contains(QChar(0))) {
        r.unreadable = QStringLiteral("NUL characters");
        return r;
    }
    r.text = std::move(text);
    return r;
}

QByteArray text_bytes(const QString& text, TextForm form, int code_page)
{
    switch (form) {
    case TextForm::Ansi:
        return encode_ansi(text, code_page);
    case TextForm::Utf8:
        return text.toUtf8();
    case TextForm::Utf8Bom:
        return kMarkUtf8 + text.toUtf8();
    case TextForm::Utf16Le:
    case TextForm::Utf16Be: {
        QStringEncoder encoder(form == TextForm::Utf16Le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                               QStringConverter::Flag::Stateless);
        // The encoder writes no mark unless its flags ask for one, so the mark is put in front by
        // hand.
        return (form == TextForm::Utf16Le ? kMarkUtf16Le : kMarkUtf16Be) + QByteArray(encoder(text));
    }
    }
    return {};
}

KeptAside keep_aside(const QString& path)
{
    KeptAside k;
    const QString base =
        path + QStringLiteral(".unreadable-") + clock_service().local_now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    k.aside = base;
    // exists() follows links and reports a dangling one as absent; the isSymLink test keeps such a
    // name from being taken as free.
    for (int n = 2; QFileInfo::exists(k.aside) || QFileInfo(k.aside).isSymLink(); ++n)
        k.aside = base + QStringLiteral("-%1").arg(n);
    k.moved = std::rename(QFile::encodeName(path).constData(), QFile::encodeName(k.aside).constData()) == 0;
    if (!k.moved)
        k.reason = QString::fromLocal8Bit(std::strerror(errno));
    return k;
}
