#include "datawindow/entryvalue.h"

#include <QLocale>
#include <QRegularExpression>

#include <limits>

namespace {

bool is_blank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// A whole part longer than this cannot fit 16 bits after any rule.
constexpr int kMaxWholeDigits = 7;
// Fraction digits beyond these cannot move the rounding of a 16-bit value.
constexpr int kMaxFractionDigits = 11;

using Wide = qint64;

Wide power_of_ten(int n)
{
    Wide p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// m / 10^f rounded to the nearest whole number, halves to the even one.
// beyond: the true value lies a little further from zero than m (digits were
// dropped), which breaks a tie away from zero.
Wide round_half_even(Wide m, int f, bool beyond)
{
    const Wide unit = power_of_ten(f);
    Wide q = m / unit;
    const Wide r = m % unit;
    const Wide twice = r < 0 ? -2 * r : 2 * r;
    const Wide sign = m < 0 ? -1 : 1;
    if (twice > unit || (twice == unit && (beyond || q % 2 != 0)))
        q += sign;
    return q;
}

// What follows the number is a unit at most: no digit, sign or decimal
// point of a second number.
bool only_unit_after(const QString& text, int end, QChar separator)
{
    for (int i = end; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+') || typed_decimal_point(c, separator))
            return false;
    }
    return true;
}

// The number at the start of text; point tells the characters that may be
// its decimal point.
template <typename Point>
std::optional<LeadingNumber> scan_number(const QString& text, Point point_char)
{
    LeadingNumber n;
    int i = 0;
    const int size = static_cast<int>(text.size());
    const auto skip_blanks = [&] {
        while (i < size && is_blank(text[i]))
            ++i;
    };
    skip_blanks();
    if (i < size && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        n.negative = text[i] == QLatin1Char('-');
        ++i;
    }
    bool point = false;
    for (; i < size; ++i) {
        const QChar c = text[i];
        if (is_blank(c))
            continue;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            n.digits.append(c);
            if (point)
                ++n.fraction_digits;
        } else if (!point && point_char(c)) {
            point = true;
        } else {
            break;
        }
    }
    if (n.digits.isEmpty())
        return std::nullopt;
    n.end = i;
    return n;
}

} // namespace

bool typed_decimal_point(QChar c, QChar separator)
{
    return c == QLatin1Char('.') || c == QLatin1Char(',') || c == separator;
}

std::optional<LeadingNumber> leading_number(const QString& text, QChar separator)
{
    return scan_number(text, [separator](QChar c) { return typed_decimal_point(c, separator); });
}

namespace {

double value_of(const LeadingNumber& n)
{
    QString number = n.digits;
    if (n.fraction_digits > 0)
        number.insert(number.size() - n.fraction_digits, QLatin1Char('.'));
    const double value = number.toDouble(); // QString reads "." whatever the locale
    return n.negative ? -value : value;
}

} // namespace

double leading_value(const QString& text)
{
    const std::optional<LeadingNumber> n = scan_number(text, [](QChar c) { return c == QLatin1Char('.'); });
    return n ? value_of(*n) : 0;
}

std::optional<double> whole_number(const QString& text, QChar separator)
{
    const std::optional<LeadingNumber> n = leading_number(text, separator);
    if (!n || n->end != text.size())
        return std::nullopt;
    return value_of(*n);
}

std::optional<qint16> entry_value(const QString& text, WriteRule rule, QChar separator)
{
    const std::optional<LeadingNumber> n = leading_number(text, separator);
    if (!n || !only_unit_after(text, n->end, separator))
        return std::nullopt;
    QString whole = n->digits.left(n->digits.size() - n->fraction_digits);
    const QString all_fraction = n->digits.right(n->fraction_digits);
    QString fraction = all_fraction.left(kMaxFractionDigits);
    bool dropped = false;
    for (const QChar c : all_fraction.mid(kMaxFractionDigits))
        dropped = dropped || c != QLatin1Char('0');
    while (!whole.isEmpty() && whole.front() == QLatin1Char('0'))
        whole.remove(0, 1);
    if (whole.size() > kMaxWholeDigits)
        return std::nullopt;

    int f = static_cast<int>(fraction.size());
    Wide m = 0;
    for (const QChar c : whole + fraction)
        m = m * 10 + c.digitValue();
    if (n->negative)
        m = -m;

    switch (rule) {
    case WriteRule::Unchanged:
        break;
    case WriteRule::Times10:
        if (f > 0)
            --f;
        else
            m *= 10;
        break;
    case WriteRule::MinusOne:
        m -= power_of_ten(f);
        break;
    }
    // Dropped digits push away from zero only while the rule kept the sign.
    const bool beyond = dropped && m != 0 && (m < 0) == n->negative;
    const Wide v = round_half_even(m, f, beyond);
    if (v < std::numeric_limits<qint16>::min() || v > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<qint16>(v);
}

QChar display_separator()
{
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.front();
}

std::optional<qint16> entry_value(const QString& text, WriteRule rule)
{
    return entry_value(text, rule, display_separator());
}

std::optional<qint16> entry_value(const QString& text, WriteRule rule, QChar separator, bool takes_minus,
                                  const QString& unit)
{
    QString number = text.trimmed();
    const QString shown_unit = unit.trimmed();
    if (!shown_unit.isEmpty() && number.endsWith(shown_unit))
        number.chop(shown_unit.size());
    const std::optional<LeadingNumber> n = leading_number(number, separator);
    if (!takes_minus && n && n->negative && n->digits.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        return std::nullopt;
    return entry_value(number, rule, separator);
}
