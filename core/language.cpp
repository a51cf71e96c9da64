#include "core/language.h"

#include "core/programsettings.h"

#include <cmath>
#include <limits>
#include <optional>

// Hungarian uses its own locale (code page 1250) and Bulgarian the Cyrillic
// character set, so their language files decode and draw in their own script.
const std::array<LanguageDescriptor, 14> kLanguageDescriptors = {{
    {"ITA", "Italian", 0, 1040},
    {"ENG", "English_US", 0, 1033},
    {"ESP", "Spanish", 0, 1034},
    {"POR", "Portughese", 0, 1046},
    {"GER", "German", 0, 1031},
    {"FRA", "French", 0, 1036},
    {"SWE", "Swedish", 0, 1053},
    {"RUS", "Russian", 204, 1049},
    {"POL", "Polish", 238, 1045},
    {"HU", "Hungarian", 238, 1038},
    {"BUL", "Bulgarian", 204, 1026},
    {"JAP", "Japanese", 128, 1041},
    {"CHI", "Chinese_Semplified", 134, 2052},
    {"ARA", "Arabic", 178, 1025},
}};

QString descriptor_text(const LanguageDescriptor& descriptor)
{
    return QStringLiteral("%1 %2 CHSET=%3 LCID=%4")
        .arg(QLatin1String(descriptor.code), QLatin1String(descriptor.name))
        .arg(descriptor.charset)
        .arg(descriptor.lcid);
}

int ansi_code_page(int lcid)
{
    switch (lcid) {
    case 1028: // Chinese, Taiwan
    case 3076: // Chinese, Hong Kong
    case 5124: // Chinese, Macao
        return 950;
    default:
        break;
    }
    switch (lcid & 0x3FF) { // primary language
    case 0x02: // Bulgarian
    case 0x19: // Russian
    case 0x22: // Ukrainian
    case 0x23: // Belarusian
        return 1251;
    case 0x05: // Czech
    case 0x0E: // Hungarian
    case 0x15: // Polish
    case 0x18: // Romanian
    case 0x1B: // Slovak
    case 0x24: // Slovenian
        return 1250;
    case 0x08: // Greek
        return 1253;
    case 0x1F: // Turkish
        return 1254;
    case 0x0D: // Hebrew
        return 1255;
    case 0x01: // Arabic
        return 1256;
    case 0x25: // Estonian
    case 0x26: // Latvian
    case 0x27: // Lithuanian
        return 1257;
    case 0x1E: // Thai
        return 874;
    case 0x11: // Japanese
        return 932;
    case 0x04: // Chinese, simplified
        return 936;
    case 0x12: // Korean
        return 949;
    default:
        return 1252;
    }
}

namespace {

// The decimal number at the start of a text after leading blanks, rounded
// half to even; 0 when the text starts with no number. Empty when the number
// does not fit an int.
std::optional<int> leading_number(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    qsizetype end = i;
    if (end < text.size() && (text.at(end) == QLatin1Char('-') || text.at(end) == QLatin1Char('+')))
        ++end;
    bool point = false;
    while (end < text.size() && (text.at(end).isDigit() || (!point && text.at(end) == QLatin1Char('.')))) {
        point = point || text.at(end) == QLatin1Char('.');
        ++end;
    }
    bool ok = false;
    const double value = text.mid(i, end - i).toDouble(&ok);
    if (!ok)
        return 0;
    const double rounded = std::nearbyint(value);
    if (rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(rounded);
}

// The first position from `from` on (0-based) that holds a blank or is the
// text's last one; -1 when `from` lies beyond the text.
qsizetype blank_or_last(const QString& text, qsizetype from)
{
    for (qsizetype p = from; p < text.size(); ++p) {
        if (text.at(p) == QLatin1Char(' ') || p == text.size() - 1)
            return p;
    }
    return -1;
}

std::optional<LanguageState> parse_descriptor(const QString& text)
{
    if (text.size() < 20)
        return std::nullopt;
    const qsizetype s1 = text.indexOf(QLatin1Char(' '));
    if (s1 < 0 || s1 > 3)
        return std::nullopt;
    LanguageState state;
    state.language_code = text.left(s1);
    const qsizetype s2 = blank_or_last(text, s1 + 1);
    if (text.mid(s2 + 1, 6) != QLatin1String("CHSET="))
        return std::nullopt;
    const auto charset = leading_number(text.mid(s2 + 7, 5));
    const qsizetype s3 = blank_or_last(text, s2 + 7);
    if (!charset || s3 < 0 || text.mid(s3 + 1, 5) != QLatin1String("LCID="))
        return std::nullopt;
    const auto lcid = leading_number(text.mid(s3 + 6));
    if (!lcid)
        return std::nullopt;
    state.language_charset = *charset;
    state.language_lcid = *lcid;
    return state;
}

} // namespace

void set_unicode_language(const QString& descriptor)
{
    LanguageState state = parse_descriptor(descriptor).value_or(LanguageState{});
    state.code_page = ansi_code_page(state.language_lcid);
    // A language of the list decodes with its own code page, also when an
    // older settings file stored it with another locale id.
    for (const LanguageDescriptor& known : kLanguageDescriptors) {
        if (state.language_code == QLatin1String(known.code))
            state.code_page = ansi_code_page(known.lcid);
    }
    language_state = state;
}

QString converti_testo_lingua(const QString& text)
{
    return text;
}
