/*
 * Checks how stored controller values become screen text. A raw 16-bit value is scaled and written
 * in the default locale, unless it is one of the reserved codes that stand for an error text. The
 * field functions add a background, which depends on the controller value, the imported file value
 * and the global file_setup_caricato. The text table, that flag and the default locale are shared
 * by the whole process, so each test sets what it needs and the fixtures put back or clear it.
 */
#include "core/valuedisplay.h"
#include "core/vocabulary.h"

#include "tests/support/testsupport.h"

#include <QLocale>

namespace {

// Pins the default locale for one test and puts the old one back.
class LocalePin {
public:
    explicit LocalePin(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocalePin() { QLocale::setDefault(saved_); }

private:
    // Default construction copies the current default locale, and members are initialised before
    // the constructor body runs. So this holds the old locale by the time the body replaces it.
    QLocale saved_;
};

class ValueDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the table behind the reserved codes is filled; the other vocabulary tables are not
        // loaded here.
        STR_input_conversion = builtin_rows("STR_input_conversion");
        file_setup_caricato = false;
    }
    void TearDown() override
    {
        STR_input_conversion.clear();
        file_setup_caricato = false;
    }
};

const QLocale kItalian(QLocale::Italian, QLocale::Italy);

// Expected texts carry about seven significant digits, so 1 at scale 1/3 gives 0.3333333, and
// 20000 at scale 1000 turns to 2E+07. The blank before the unit stays even when the unit is empty.
// -32000 is an ordinary number here, unlike in the field functions.
TEST_F(ValueDisplay, NumbersInBothLocales)
{
    const struct {
        qint16 v;
        const char* unit;
        float scale;
        const char* c_text;
        const char* it_text;
    } cases[] = {
        {235, "°C", 0.1f, "23.5 °C", "23,5 °C"},
        {-32000, "°C", 1, "-32000 °C", "-32000 °C"},
        {5, "", 1, "5 ", "5 "},
        {-5, "bar", 0.1f, "-0.5 bar", "-0,5 bar"},
        {32767, "", 1, "32767 ", "32767 "},
        {12345, "%", 0.01f, "123.45 %", "123,45 %"},
        {1, "", 0.001f, "0.001 ", "0,001 "},
        {3, "", 1.0f / 3, "1 ", "1 "},
        {1, "", 1.0f / 3, "0.3333333 ", "0,3333333 "},
        {-1, "", 1e-5f, "-1E-05 ", "-1E-05 "},
        {20000, "", 1000, "2E+07 ", "2E+07 "},
    };
    for (const auto& c : cases) {
        {
            LocalePin pin(QLocale::c());
            EXPECT_EQ(valore_o_errore(c.v, QString::fromUtf8(c.unit), c.scale), QString::fromUtf8(c.c_text))
                << c.v;
        }
        {
            LocalePin pin(kItalian);
            EXPECT_EQ(valore_o_errore(c.v, QString::fromUtf8(c.unit), c.scale), QString::fromUtf8(c.it_text))
                << c.v;
        }
    }
}

TEST_F(ValueDisplay, ReservedValuesShowTheirErrorTexts)
{
    // Listed in row order, not number order: the position of a code is its row in
    // STR_input_conversion. For example -10100 is row 17, -32001 is row 21, and -9717 comes late,
    // at row 27.
    const qint16 codes[] = {-9700,  -9701,  -9702,  -9703,  -9704,  -9705,  -9706,  -9707,  -9708,  -9709,
                            -9710,  -9711,  -9712,  -9713,  -9714,  -9715,  -9716,  -10100, -10101, -10102,
                            -10103, -32001, -32002, -32003, -32004, -32005, -32006, -9717,  -9902};
    for (int row = 0; row < 29; ++row)
        EXPECT_EQ(valore_o_errore(codes[row], "u", 0.5f), STR_input_conversion.at(row)) << codes[row];
    // The loop compares against the same table the function reads, so these literals tie two codes
    // to their real wording.
    EXPECT_EQ(valore_o_errore(-9717, "", 1),
              "Timeout risposta dopo tempo err_dly, la periferica non risponde");
    EXPECT_EQ(valore_o_errore(-9716, "", 1), "NON pronto per eseguire il comando");

    LocalePin pin(QLocale::c());
    // Direct neighbours of the reserved ranges, which must still print as plain numbers.
    for (const qint16 v : {-9699, -9718, -9901, -9903, -10099, -10104, -32007})
        EXPECT_EQ(valore_o_errore(v, "", 1), QString::number(v) + " ");

    // Twenty rows leave indexes 0 to 19, so -32001, which needs row 21, falls back to
    // kStringNotFound.
    STR_input_conversion = STR_input_conversion.mid(0, 20);
    EXPECT_EQ(valore_o_errore(-32001, "", 1), kStringNotFound);
}

// Differs compares controller with file, not the shown value, and only once a file is loaded. No
// data at -32000 wins over a difference. Reserved codes are not translated here: -32001 at scale
// 0.1 reads -3200,1°C.
TEST_F(ValueDisplay, TextFieldsAndTheirBackgrounds)
{
    LocalePin pin(kItalian);
    const struct {
        double v, controller, file;
        bool loaded;
        const char* text;
        FieldBackground background;
    } cases[] = {
        {235, 235, 235, true, "23,5°C", FieldBackground::Normal},
        {235, 235, 240, true, "23,5°C", FieldBackground::Differs},
        {235, 235, 240, false, "23,5°C", FieldBackground::Normal},
        {-32001, 1, 2, false, "-3200,1°C", FieldBackground::Normal},
        {-32000, 1, 2, true, "Not data", FieldBackground::NoData},
        {-32000, 1, 1, false, "Not data", FieldBackground::NoData},
        // A part the last import did not read holds no data: nothing to differ from.
        {235, 235, -32000, true, "23,5°C", FieldBackground::Normal},
    };
    for (const auto& c : cases) {
        file_setup_caricato = c.loaded;
        const ValueField field =
            compared_value_field(c.v, c.controller, c.file, QString::fromUtf8("°C"), 0.1f);
        EXPECT_EQ(field.text, QString::fromUtf8(c.text)) << c.v;
        EXPECT_EQ(field.background, c.background) << c.v;
    }
    // With a file loaded, the plain field still stays Normal, because it is given nothing to
    // compare.
    file_setup_caricato = true;
    const ValueField plain = value_field(-32001, QString::fromUtf8("°C"), 1);
    EXPECT_EQ(plain.text, QString::fromUtf8("-32001°C"));
    EXPECT_EQ(plain.background, FieldBackground::Normal);
}

// With three options the valid choices are 0 to 2. Both 3 and -2 count as no data, while -1 means
// nothing selected but is not an error.
TEST_F(ValueDisplay, OptionListFields)
{
    const struct {
        qint16 v, controller, file;
        bool loaded;
        bool no_data;
        int selected;
        FieldBackground background;
    } cases[] = {
        {3, 0, 1, true, true, -1, FieldBackground::NoData},
        {-32000, 0, 0, false, true, -1, FieldBackground::NoData},
        {-2, 0, 0, false, true, -1, FieldBackground::NoData},
        {2, 2, 2, true, false, 2, FieldBackground::Normal},
        {2, 2, 1, true, false, 2, FieldBackground::Differs},
        {2, 2, 1, false, false, 2, FieldBackground::Normal},
        {-1, 0, 0, false, false, -1, FieldBackground::Normal},
        {2, 2, -32000, true, false, 2, FieldBackground::Normal},
    };
    for (const auto& c : cases) {
        file_setup_caricato = c.loaded;
        const ChoiceField field = compared_choice_field(3, c.v, c.controller, c.file);
        EXPECT_EQ(field.no_data, c.no_data) << c.v;
        EXPECT_EQ(field.selected, c.selected) << c.v;
        EXPECT_EQ(field.background, c.background) << c.v;
    }
}

// Padding is added in whole fills, equally on both sides: ABC gets two stars a side at width 10
// and three at 11. Outer blanks are kept when fill is added, so "  AB " at width 10 comes out 11
// long. Text with no room for fill comes back trimmed, empty text becomes a full line of fill, and
// an empty fill means blanks.
TEST(CentraTesto, PaddingRules)
{
    const struct {
        const char* text;
        const char* fill;
        qint16 width;
        QString result;
    } cases[] = {
        {"", "-", 160, QString(160, QLatin1Char('-'))},
        {"ABC", "*", 10, "**ABC**"},
        {"ABC", "*", 11, "***ABC***"},
        {"AB", "xy", 11, "xyxyABxyxy"},
        {"  AB ", "=", 10, "===  AB ==="},
        {"123456789", "*", 10, "123456789"},
        {"  123456789  ", "*", 10, "123456789"},
        {"ABC", "", 11, "   ABC   "},
        {"AB", "xyz", 9, "xyzABxyz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(centra_testo(c.text, c.fill, c.width), c.result)
            << c.text << "/" << c.fill << "/" << c.width;
}

} // namespace
