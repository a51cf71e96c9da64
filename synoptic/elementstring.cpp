/*
 * Converts between an element's properties and its semicolon-separated string, with the number and
 * colour conversions both directions need. scan_element_string reads the fields in order and stops
 * at the first bad one; build_element_string writes nine fields in that same order.
 */
#include "synoptic/elementstring.h"

#include "datawindow/entryvalue.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace {

// Nine fields are needed and up to eleven accepted; a tenth and eleventh are never read.
constexpr int kFields = 9;
constexpr int kMostFields = 11;

// The leading number rounded to a whole number that fits 32 bits.
std::optional<qint32> leading_whole(const QString& text)
{
    // Under the default rounding mode halves go to the even neighbour, so 2.5 gives 2. The range
    // is tested while still a double, because casting an out-of-range double is undefined.
    const double v = std::nearbyint(leading_value(text));
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(v);
}

QString hex_digits(qint32 colour)
{
    // The unsigned cast keeps a system colour's bits: -2147483630 prints as 80000012, without a
    // minus sign. Digits aren't padded, so 255 is FF.
    return QString::number(static_cast<quint32>(colour), 16).toUpper();
}

} // namespace

std::optional<double> typed_number(const QString& text)
{
    return whole_number(text, display_separator());
}

std::optional<double> number_value(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString whole_text(double value)
{
    // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    return QString::number(static_cast<qint64>(std::llround(value)));
}

QString plain_number(double value)
{
    return QString::number(value, 'g', 15);
}

QString colour_text(qint32 colour)
{
    return QStringLiteral("&h") + hex_digits(colour);
}

QString panel_colour_text(qint32 colour)
{
    return QStringLiteral("&H") + hex_digits(colour);
}

std::optional<qint32> colour_value(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    if (t.startsWith(QLatin1String("&h"), Qt::CaseInsensitive)) {
        const QString digits = t.mid(2);
        // Signs are refused by hand because the number parser would accept a leading plus.
        if (digits.isEmpty() || digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-')))
            return std::nullopt;
        // Parsing in 64 bits lets a value over 32 bits be refused rather than cut. &h80000012
        // reads as 2147483666 and is stored as -2147483630.
        const qulonglong v = digits.toULongLong(&ok, 16);
        if (!ok || v > std::numeric_limits<quint32>::max())
            return std::nullopt;
        return static_cast<qint32>(static_cast<quint32>(v));
    }
    const qlonglong v = t.toLongLong(&ok, 10);
    // Decimal text is held to the signed range, so a system colour must be written negative here:
    // 2147483666 is refused although its hex form is taken.
    if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(v);
}

// On an error, parsed keeps the fields read before the bad one, so use it after status Ok. Too few
// fields or kind Other returns a default result with parsed untouched.
ScanResult scan_element_string(const QString& text, ElementKind kind, ParsedElement& parsed)
{
    const QStringList f = text.split(QLatin1Char(';'));
    if (f.size() > kMostFields)
        return {ScanResult::Status::Error, QStringLiteral("more than %1 fields").arg(kMostFields)};
    if (kind == ElementKind::Other || f.size() < kFields)
        return {};
    const auto error = [](const char* field, const QString& value) {
        return ScanResult{ScanResult::Status::Error,
                          QStringLiteral("%1 \"%2\" is not a number").arg(QLatin1String(field), value)};
    };
    // Left and top have no error path, unlike width and height, whose whole field must be a
    // number.
    parsed.left = leading_value(f[0]);
    parsed.top = leading_value(f[1]);
    const std::optional<double> width = number_value(f[2]);
    if (!width)
        return error("width", f[2]);
    parsed.width = *width;
    const std::optional<double> height = number_value(f[3]);
    if (!height)
        return error("height", f[3]);
    parsed.height = *height;
    const std::optional<qint32> fore = colour_value(f[4]);
    if (!fore)
        return error("forecolor", f[4]);
    parsed.forecolor = *fore;
    const std::optional<qint32> back = colour_value(f[5]);
    if (!back)
        return error("backcolor", f[5]);
    parsed.backcolor = *back;
    const std::optional<qint32> kind_field = leading_whole(f[6]);
    if (!kind_field)
        return error("style", f[6]);
    // The seventh field means different things by kind: a label's backstyle takes 32 bits, a box's
    // appearance must fit 16.
    if (kind == ElementKind::Label)
        parsed.backstyle = *kind_field;
    else if (*kind_field < std::numeric_limits<qint16>::min() || *kind_field > std::numeric_limits<qint16>::max())
        return error("appearance", f[6]);
    else
        parsed.appearance = static_cast<qint16>(*kind_field);
    const std::optional<qint32> alignment = leading_whole(f[7]);
    if (!alignment || *alignment < std::numeric_limits<qint16>::min() || *alignment > std::numeric_limits<qint16>::max())
        return error("alignment", f[7]);
    parsed.alignment = static_cast<qint16>(*alignment);
    parsed.visible = leading_value(f[8]) > 0;
    return {ScanResult::Status::Ok, {}};
}

QString build_element_string(const ElementProps& p, int visible)
{
    // Fractions of a twip are lost here. A designed box might give
    // 100;200;1100;285;&h80000008;&h80000005;1;2;1.
    return QStringList{whole_text(p.left),
                       whole_text(p.top),
                       whole_text(p.width),
                       whole_text(p.height),
                       colour_text(p.forecolor),
                       colour_text(p.backcolor),
                       QString::number(p.kind_field),
                       QString::number(p.alignment),
                       QString::number(visible)}
        .join(QLatin1Char(';'));
}
