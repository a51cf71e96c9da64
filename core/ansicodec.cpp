/*
 * Converts between Windows code-page bytes and QString through iconv, with UTF-16LE, the layout of
 * a QString on a little-endian machine, on the other side. Each conversion opens its own
 * converter, which IconvHandle closes on return, so calls share no state. A code page that iconv
 * does not know is retried as kDefaultCodePage, and Latin-1 is the last resort.
 */
#include "core/ansicodec.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace {

QByteArray iconv_name(int code_page)
{
    return "CP" + QByteArray::number(code_page);
}

class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : h_(iconv_open(to, from)) {}
    ~IconvHandle()
    {
        if (ok())
            iconv_close(h_);
    }
    // A copy would close the same descriptor a second time.
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    // iconv_open reports failure as -1, not as null, and closing that value is not allowed.
    bool ok() const { return h_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return h_; }

private:
    iconv_t h_;
};

} // namespace

bool code_page_supported(int code_page)
{
    IconvHandle h("UTF-8", iconv_name(code_page).constData());
    return h.ok();
}

QString decode_ansi(const QByteArray& bytes, int code_page)
{
    if (bytes.isEmpty())
        return QString();
    IconvHandle h("UTF-16LE", iconv_name(code_page).constData());
    // The retry cannot recurse further: once the default page itself fails, the Latin-1 branch
    // ends it.
    if (!h.ok())
        return code_page == kDefaultCodePage ? QString::fromLatin1(bytes) : decode_ansi(bytes, kDefaultCodePage);

    QByteArray out(bytes.size() * 4 + 4, Qt::Uninitialized);
    char* in_ptr = const_cast<char*>(bytes.constData());
    size_t in_left = static_cast<size_t>(bytes.size());
    char* out_ptr = out.data();
    size_t out_left = static_cast<size_t>(out.size());
    while (in_left > 0) {
        // iconv moves both pointers and both counters up to the point where it stopped, so the
        // loop resumes there without converting anything twice.
        if (iconv(h.get(), &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<size_t>(-1))
            break;
        if (errno == EILSEQ || errno == EINVAL) {
            // A byte the code page leaves undefined (0x81 in 1252, say) keeps
            // its own value, as Windows does for those holes.
            if (out_left < 2)
                break;
            // Byte 0x81 is stored as 81 00, which is U+0081 in UTF-16LE.
            const unsigned char b = static_cast<unsigned char>(*in_ptr);
            *out_ptr++ = static_cast<char>(b);
            *out_ptr++ = 0;
            out_left -= 2;
            ++in_ptr;
            --in_left;
            continue;
        }
        break;
    }
    // The bytes 41 80 in 1252 get a 12-byte buffer; 8 bytes stay unused, so 4 are written, which
    // make 2 characters.
    const qsizetype written = out.size() - static_cast<qsizetype>(out_left);
    return QString(reinterpret_cast<const QChar*>(out.constData()), written / 2);
}

QByteArray encode_ansi(const QString& text, int code_page)
{
    if (text.isEmpty())
        return QByteArray();
    // Windows-1252 keeps ASCII as it is: most lines (the program log's) need
    // no converter.
    if (code_page == kDefaultCodePage &&
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.toLatin1();
    IconvHandle h(iconv_name(code_page).constData(), "UTF-16LE");
    if (!h.ok())
        return code_page == kDefaultCodePage ? text.toLatin1() : encode_ansi(text, kDefaultCodePage);

    QByteArray out;
    out.reserve(text.size() * 2);
    // One character at a time keeps the '?' substitution simple and exact.
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype len = 1;
        // A surrogate pair has to reach iconv whole, because half of it is no character.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            len = 2;
        char buf[8];
        char* in_ptr = reinterpret_cast<char*>(const_cast<QChar*>(text.constData() + i));
        size_t in_left = static_cast<size_t>(len * 2);
        char* out_ptr = buf;
        size_t out_left = sizeof buf;
        if (iconv(h.get(), &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<size_t>(-1)) {
            // Puts the converter back in its initial state, so that a failed character cannot
            // affect the next one.
            iconv(h.get(), nullptr, nullptr, nullptr, nullptr);
            out.append('?');
        } else {
            out.append(buf, static_cast<qsizetype>(sizeof buf - out_left));
        }
        i += len - 1;
    }
    return out;
}
