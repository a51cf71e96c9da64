/*
 * Checks, through tables of inputs and expected results, the keystroke and paste filters, two text
 * scans and the conversion of column widths between twips and pixels. Single keys go through
 * filtra_tasto and whole edits through filtra_inserimento, and both tables expect matching
 * character rules for a given FiltroTasti. Date rows depend on the process-wide default locale, so
 * both filter tests hold an ItalianDates guard until they end.
 */
#include "customers/filtricampi.h"

#include "tests/support/testsupport.h"

#include <QLocale>

namespace {

// The date filter follows the regional form in force: these tables type Italian dates.
class ItalianDates {
public:
    ItalianDates() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    ~ItalianDates() { QLocale::setDefault(prima_); }
    ItalianDates(const ItalianDates&) = delete;
    ItalianDates& operator=(const ItalianDates&) = delete;

private:
    // Default-constructed before the constructor body runs, so it captures the locale in force
    // before the switch to Italian. The destructor puts that one back.
    QLocale prima_;
};

struct KeyCase {
    FiltroTasti filtro;
    char16_t key;
    char16_t typed; // 0: refused
};

TEST(KeyFilters, Table)
{
    const ItalianDates italiano;
    using F = FiltroTasti;
    // Password accepts hexadecimal digits and returns letters in upper case. Backspace passes for
    // Password and Data, but Bloccato refuses even that.
    const KeyCase cases[] = {
        {F::Password, u'a', u'A'}, {F::Password, u'f', u'F'}, {F::Password, u'F', u'F'},
        {F::Password, u'0', u'0'}, {F::Password, u'9', u'9'}, {F::Password, u'g', 0},
        {F::Password, u'G', 0},    {F::Password, u'z', 0},    {F::Password, u' ', 0},
        {F::Password, u'/', 0},    {F::Password, u'\r', 0},   {F::Password, u'\x16', 0},
        {F::Password, u'\x03', 0}, {F::Password, u'\x18', 0}, {F::Password, u'\b', u'\b'},
        {F::Password, u'à', 0},    {F::Data, u'1', u'1'},     {F::Data, u'/', u'/'},
        {F::Data, u':', u':'},     {F::Data, u' ', u' '},     {F::Data, u'\b', u'\b'},
        {F::Data, u'a', 0},        {F::Data, u'-', u'-'},     {F::Data, u'.', 0},
        {F::Data, u'\r', 0},       {F::Data, u'\x16', 0},     {F::Bloccato, u'1', 0},
        {F::Bloccato, u'\b', 0},   {F::Bloccato, u'a', 0},    {F::Nessuno, u'g', u'g'},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.filtro) << " key " << int(c.key));
        const std::optional<QChar> got = filtra_tasto(c.filtro, QChar(c.key));
        // A refused key must give an empty optional, not a null character, so 0 rows check for
        // absence.
        if (c.typed == 0)
            EXPECT_FALSE(got.has_value());
        else
            EXPECT_EQ(got, QChar(c.typed));
    }
}

struct InsertCase {
    FiltroTasti filtro;
    const char* before;
    const char* after;
    // Cursor position within after; expected_pos is the position once refused characters are gone.
    int pos;
    const char* expected;
    int expected_pos;
};

TEST(KeyFilters, PasteAndDropPassTheSameFilter)
{
    const ItalianDates italiano;
    using F = FiltroTasti;
    // The cursor moves back by one for each character dropped before it: in 1xyzb2 with the cursor
    // at 5, x, y and z go, leaving 1B2 and position 2.
    const InsertCase cases[] = {
        {F::Password, "", "a", 1, "A", 1},
        {F::Password, "", "g", 1, "", 0},
        {F::Password, "12", "12ab-cd ef", 10, "12ABCDEF", 8}, // paste at the end
        {F::Password, "12", "1xyzb2", 5, "1B2", 2},           // paste in the middle
        {F::Password, "ABC", "AB", 2, "AB", 2},               // deletion is left alone
        {F::Password, "AB", "A\r\nB", 3, "AB", 1},
        {F::Data, "", "12/12/2026 18:41:52", 19, "12/12/2026 18:41:52", 19},
        {F::Data, "", "12.12.2026", 10, "12122026", 8},
        {F::Data, "", "2026-12-12 18:41", 16, "2026-12-12 18:41", 16}, // the ISO form
        {F::Data, "01/01", "01/01x", 6, "01/01", 5},
        {F::Nessuno, "a", "a'b", 3, "a'b", 3},
    };
    for (const InsertCase& c : cases) {
        SCOPED_TRACE(c.after);
        // Passed in and then read back adjusted, so it must be a local copy of the const row.
        int pos = c.pos;
        EXPECT_EQ(filtra_inserimento(c.filtro, c.before, c.after, pos), QString(c.expected));
        EXPECT_EQ(pos, c.expected_pos);
    }
}

TEST(TextScans, TrovaMinusAndGetArguments)
{
    // The result is the zero-based index of the first minus plus two, or 0 when there is none: in
    // ab-c the index is 2, giving 4.
    EXPECT_EQ(trova_minus("ab-c"), 4);
    EXPECT_EQ(trova_minus("abcd"), 0);
    EXPECT_EQ(trova_minus("-"), 2);
    EXPECT_EQ(trova_minus("a-b-"), 3);
    EXPECT_EQ(trova_minus(""), 0);
    // Text is cut one character after the first space; without a space it comes back whole.
    EXPECT_EQ(get_arguments("abcdefg"), "abcdefg");
    EXPECT_EQ(get_arguments("abc defg"), "abc d");
    EXPECT_EQ(get_arguments("abc dfg"), "abc d");
    EXPECT_EQ(get_arguments("abc "), "abc ");
    EXPECT_EQ(get_arguments(""), "");
}

TEST(ColumnWidths, RoundingTable)
{
    // Exact halves go to the even neighbour, so 1800.5 gives 1800 while 1801.5 gives 1802.
    const std::pair<double, qint32> rounding[] = {
        {1800.0, 1800}, {1800.4, 1800}, {1800.5, 1800}, {1801.5, 1802},
        {1799.6, 1800}, {2.5, 2},       {3.5, 4},       {0.5, 0},
    };
    for (const auto& [twips, expected] : rounding)
        EXPECT_EQ(arrotonda_larghezza(twips), expected) << twips;

    // One pixel is 15 twips, rounded to nearest with a minimum of 1: 1808 / 15 is about 120.53,
    // giving 121, and 0 still gives 1.
    const std::pair<qint32, int> to_pixels[] = {{1800, 120}, {500, 33}, {1807, 120},
                                                {1808, 121}, {7, 1},    {0, 1}};
    for (const auto& [twips, expected] : to_pixels)
        EXPECT_EQ(larghezza_pixel(twips), expected) << twips;

    // A column the user did not resize keeps its stored twips; a resized one takes its pixels.
    EXPECT_EQ(larghezza_da_salvare(500, 33), 500);
    // 500 twips show as 33 pixels, so 40 means a resize and 40 * 15 = 600 is stored.
    EXPECT_EQ(larghezza_da_salvare(500, 40), 600);
    EXPECT_EQ(larghezza_da_salvare(0, 100), 1500);
}

} // namespace
