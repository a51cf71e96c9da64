#pragma once
// What a typed field stands for: the number at the start of its text, read
// with "." or "," as its decimal point whatever the locale (and the display's
// own separator, where it is another), converted by the field's write
// rule and rounded half to even into a signed 16-bit register value. A text
// that holds no number, or a value that does not fit 16 bits, gives nothing,
// so nothing is written.

#include "datawindow/bindings.h"

#include <QChar>
#include <QString>
#include <QtGlobal>

#include <optional>

// A decimal number exactly as written: digits / 10^fraction_digits.
struct LeadingNumber {
    bool negative = false;
    QString digits;          // without sign or point, at least one digit
    int fraction_digits = 0; // how many of the digits follow the point
    int end = 0;             // where the number (and the blanks after it) ends in the text
};

// Whether c is the decimal point of a typed number: "." and "," are, whatever
// the locale (the display shows no thousands separator), and so is the
// display's own separator.
bool typed_decimal_point(QChar c, QChar separator);

// The number at the start of text: blanks are skipped, then an optional sign,
// digits and at most one decimal point (typed_decimal_point) with more digits.
// Whatever follows (a unit) is ignored. Nothing when no digit comes first.
std::optional<LeadingNumber> leading_number(const QString& text, QChar separator);

// The number at the start of text as a value, "." the decimal point; 0 when
// no digit comes first. Fields read as a number (an interval, a count, a
// range) share it.
double leading_value(const QString& text);

// The number a text holds whole, read as leading_number reads it: blanks
// may stand around it, nothing else after it ("12abc", "1e4", "0x10" give
// nothing).
std::optional<double> whole_number(const QString& text, QChar separator);

// The display's decimal separator (the current locale's; "." when it has none).
QChar display_separator();

// The register value of a typed text; separator is the display's decimal
// separator (the current locale's by default). The text is judged whole:
// after the number only a unit may follow (text without a digit, a sign or a
// decimal point); "1-2", "3.4.5" or "12 C 5" give nothing.
std::optional<qint16> entry_value(const QString& text, WriteRule rule, QChar separator);
std::optional<qint16> entry_value(const QString& text, WriteRule rule);
// The same for a box that shows its value with a unit (which may hold digits,
// " (5 sec)") and whose key filter may take no minus: then its register holds
// no negative number, and a negative text gives nothing, never a wrapped value.
std::optional<qint16> entry_value(const QString& text, WriteRule rule, QChar separator, bool takes_minus,
                                  const QString& unit = QString());
