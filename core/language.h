#pragma once
// The language descriptor and the current language. The descriptor is one
// text: the code, a blank, a one-word name, a blank, "CHSET=" and the
// character set, a blank, "LCID=" and the locale id. set_unicode_language
// reads it into language_state (core/programsettings.h).

#include <QString>

#include <array>

struct LanguageDescriptor {
    const char* code;
    const char* name;
    int charset;
    int lcid;
};

// The fourteen languages the options dialog offers, in its order.
extern const std::array<LanguageDescriptor, 14> kLanguageDescriptors;

// "ITA Italian CHSET=0 LCID=1040" for the Italian row.
QString descriptor_text(const LanguageDescriptor& descriptor);

// The Windows ANSI code page of a locale id; 1252 for one we do not know.
int ansi_code_page(int lcid);

// Reads a descriptor into language_state: code, locale id, character set and
// the code page that ANSI language files decode with. A descriptor that does
// not follow the form gives ITA, 1040 and 0, all three together.
void set_unicode_language(const QString& descriptor);

// The text as a control of the current language shows it. Qt widgets hold
// Unicode text, so it comes back unchanged.
QString converti_testo_lingua(const QString& text);
