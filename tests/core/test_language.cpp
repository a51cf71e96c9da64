/*
 * Checks how a descriptor such as "ITA Italian CHSET=0 LCID=1040" is split into the code,
 * character set and locale number kept in the shared language_state, and which code page results.
 * A descriptor of the wrong form sets all the fields to the Italian defaults, while a field that
 * has the right name but a poor number is still read. The fixture saves the state before each test
 * and puts it back afterwards.
 */
#include "core/language.h"

#include "core/ansicodec.h"
#include "core/programsettings.h"

#include "tests/support/testsupport.h"

namespace {

class Language : public ::testing::Test {
protected:
    void SetUp() override { saved_ = language_state; }
    void TearDown() override { language_state = saved_; }

    // Sets a language far from the defaults first, so a default is seen being set.
    void read(const QString& descriptor)
    {
        language_state = LanguageState{QStringLiteral("XX"), 1, 2, 3};
        set_unicode_language(descriptor);
    }
    void expect_state(const QString& code, int lcid, int charset, int code_page)
    {
        EXPECT_EQ(language_state.language_code, code);
        EXPECT_EQ(language_state.language_lcid, lcid);
        EXPECT_EQ(language_state.language_charset, charset);
        EXPECT_EQ(language_state.code_page, code_page);
    }

private:
    LanguageState saved_;
};

TEST_F(Language, EveryOfferedDescriptorReadsBack)
{
    // One code page for each offered descriptor, in the same order. A row added or moved in
    // kLanguageDescriptors needs the same change here, as the loop uses one index for both.
    const int code_pages[14] = {1252, 1252, 1252, 1252, 1252, 1252, 1252, 1251, 1250, 1250, 1251, 932, 936, 1256};
    for (size_t row = 0; row < kLanguageDescriptors.size(); ++row) {
        const LanguageDescriptor& d = kLanguageDescriptors.at(row);
        SCOPED_TRACE(descriptor_text(d).toStdString());
        read(descriptor_text(d));
        expect_state(QLatin1String(d.code), d.lcid, d.charset, code_pages[row]);
        EXPECT_TRUE(code_page_supported(language_state.code_page));
    }
    EXPECT_EQ(descriptor_text(kLanguageDescriptors.front()), "ITA Italian CHSET=0 LCID=1040");
    EXPECT_EQ(descriptor_text(kLanguageDescriptors.at(7)), "RUS Russian CHSET=204 LCID=1049");
    EXPECT_EQ(descriptor_text(kLanguageDescriptors.at(9)), "HU Hungarian CHSET=238 LCID=1038");
    EXPECT_EQ(descriptor_text(kLanguageDescriptors.at(10)), "BUL Bulgarian CHSET=204 LCID=1026");
}

TEST_F(Language, MalformedDescriptorsGiveTheDefaults)
{
    const char* malformed[] = {
        "ITA Italian CHSET=0",           // 19 characters
        "ITAL Italian CHSET=0 LCID=1040", // code of four letters
        "RUS Russian  CHSET=204 LCID=1049",
        "RUS Rus sian CHSET=204 LCID=1049",
        "RUS Russian CHSET=204 LCI=1049",  // no "LCID=": the character set goes back to 0 too
        "RUS Russian CHSET=204LCID=1049",
        "RUS Russian CHSET=204",           // ends after the character set
        "RUS Russian CSET=204 LCID=1049",  // no "CHSET="
        "RUSRussianCHSET=204LCID=1049",    // no blank at all
        "RUS Russian chset=204 LCID=1049", // names are case-sensitive
        "RUS Russian CHSET=204 LCID=99999999999",
        "",
    };
    for (const char* text : malformed) {
        SCOPED_TRACE(text);
        read(QLatin1String(text));
        // The defaults come as a set: a readable "RUS" or CHSET=204 in a rejected text must not
        // survive next to default values.
        expect_state(QStringLiteral("ITA"), 1040, 0, 1252);
    }
}

TEST_F(Language, FieldsReadAsNumbers)
{
    // The code is what stands before the first blank, so a leading blank leaves it empty and "Xy"
    // becomes the name. The descriptor is still accepted.
    read(QStringLiteral(" Xy CHSET=204 LCID=1049"));
    expect_state(QString(), 1049, 204, 1251);
    // Text that is no number counts as 0, and 1040.5 gives 1040. In the next descriptor the
    // letters after 1045 are ignored.
    read(QStringLiteral("ABC Name CHSET=x LCID=1040.5"));
    expect_state(QStringLiteral("ABC"), 1040, 0, 1252);
    read(QStringLiteral("ABC Name CHSET=2.5 LCID=1045abc"));
    expect_state(QStringLiteral("ABC"), 1045, 2, 1250);
    read(QStringLiteral("ABC Name CHSET=0 LCID="));
    expect_state(QStringLiteral("ABC"), 0, 0, 1252);
}

// Settings files written before the Hungarian row had its own locale still
// decode Hungarian language files with the Central European code page.
TEST_F(Language, OlderHungarianDescriptorDecodesAsCentralEuropean)
{
    // The language code decides here: the same numbers, character set 0 and locale 1040, gave code
    // page 1252 for the code "ABC" above.
    read(QStringLiteral("HU Polish CHSET=0 LCID=1040"));
    expect_state(QStringLiteral("HU"), 1040, 0, 1250);
    // Character set 238 does not pull Bulgarian over to the Central European page; it keeps the
    // Cyrillic one, 1251.
    read(QStringLiteral("BUL Bulgarian CHSET=238 LCID=1026"));
    expect_state(QStringLiteral("BUL"), 1026, 238, 1251);
}

TEST_F(Language, TextsComeBackUnchanged)
{
    // Each sample is read under a language whose code page has its letters: Cyrillic under 1251,
    // the accented Italian letter under 1252.
    read(QStringLiteral("RUS Russian CHSET=204 LCID=1049"));
    const QString cyrillic = QStringLiteral("Котёл");
    EXPECT_EQ(converti_testo_lingua(cyrillic), cyrillic);
    read(QStringLiteral("ITA Italian CHSET=0 LCID=1040"));
    EXPECT_EQ(converti_testo_lingua(QStringLiteral("Perché")), QStringLiteral("Perché"));
}

} // namespace
