// The element string of the layout file: its parse and its written form.

#include "core/makers.h"
#include "synoptic/elementstring.h"
#include "synoptic/layoutfile.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Runs the scanner and the writer of element strings over tables of texts, then the helpers for
// panel numbers, colours and layout file names. A string holds place, size, two colours, a style,
// an alignment and a visible flag, separated by semicolons. The scanner fills a ParsedElement that
// the caller owns and reports a status, so the tests look at both, also after a failure. Writing
// takes ElementProps with the visible flag apart, and one test joins the two directions to show
// that a string survives the round trip.
constexpr qint32 kButtonFace = static_cast<qint32>(0x8000000Fu);

struct ScanCase {
    const char* name;
    const char* text;
    ElementKind kind;
    ScanResult::Status status;
    // Left empty for NotElement and Error, where the loop compares no expected fields.
    std::optional<ParsedElement> parsed; // expected fields on Ok
};

// The style goes to backstyle, as for a label; appearance keeps its default.
ParsedElement label(double l, double t, double w, double h, qint32 fore, qint32 back, qint32 style, qint16 align,
                    bool visible)
{
    ParsedElement p;
    p.left = l;
    p.top = t;
    p.width = w;
    p.height = h;
    p.forecolor = fore;
    p.backcolor = back;
    p.backstyle = style;
    p.alignment = align;
    p.visible = visible;
    return p;
}

TEST(ElementString, ParseTable)
{
    using S = ScanResult::Status;
    // Fewer than nine fields is no element, nine to eleven are read with the extras ignored, and
    // twelve are an error even for ElementKind::Other, which otherwise gives NotElement. Left and
    // top take a leading number or 0, while a width, height or colour that is no number is an
    // error. Styles are rounded, 0.6 and 1.4 both to 1, and of the visible values here only 1
    // shows the element.
    const ScanCase cases[] = {
        {"nine fields", "120;450;975;255;&h0;&hFFFFFF;0;2;1", ElementKind::Label, S::Ok,
         label(120, 450, 975, 255, 0, 0xFFFFFF, 0, 2, true)},
        {"two fields", "120;450", ElementKind::Label, S::NotElement, std::nullopt},
        {"empty", "", ElementKind::Box, S::NotElement, std::nullopt},
        {"eight fields", "1;2;3;4;0;0;0;0", ElementKind::Label, S::NotElement, std::nullopt},
        {"ten fields", "1;2;3;4;0;0;1;1;1;x", ElementKind::Label, S::Ok, label(1, 2, 3, 4, 0, 0, 1, 1, true)},
        {"eleven fields", "1;2;3;4;0;0;1;1;1;x;y", ElementKind::Label, S::Ok, label(1, 2, 3, 4, 0, 0, 1, 1, true)},
        {"twelve fields", "1;2;3;4;0;0;1;1;1;x;y;z", ElementKind::Label, S::Error, std::nullopt},
        {"twelve fields, not an element", "1;2;3;4;0;0;1;1;1;x;y;z", ElementKind::Other, S::Error, std::nullopt},
        {"not an element", "1;2;3;4;0;0;0;0;1", ElementKind::Other, S::NotElement, std::nullopt},
        {"&hFF", "0;0;10;10;&hFF;&HFF;0;0;1", ElementKind::Label, S::Ok, label(0, 0, 10, 10, 255, 255, 0, 0, true)},
        {"decimal 255", "0;0;10;10;255;255;0;0;1", ElementKind::Label, S::Ok, label(0, 0, 10, 10, 255, 255, 0, 0, true)},
        {"&hFFFF", "0;0;10;10;&hFFFF;0;0;0;1", ElementKind::Label, S::Ok, label(0, 0, 10, 10, 65535, 0, 0, 0, true)},
        {"system colour", "0;0;10;10;&h80000012;&h8000000F;0;0;1", ElementKind::Label, S::Ok,
         label(0, 0, 10, 10, static_cast<qint32>(0x80000012u), kButtonFace, 0, 0, true)},
        {"visible 0", "0;0;10;10;0;0;0;0;0", ElementKind::Label, S::Ok, label(0, 0, 10, 10, 0, 0, 0, 0, false)},
        {"visible -1", "0;0;10;10;0;0;0;0;-1", ElementKind::Label, S::Ok, label(0, 0, 10, 10, 0, 0, 0, 0, false)},
        {"visible True", "0;0;10;10;0;0;0;0;True", ElementKind::Label, S::Ok, label(0, 0, 10, 10, 0, 0, 0, 0, false)},
        {"visible empty", "0;0;10;10;0;0;0;0;", ElementKind::Label, S::Ok, label(0, 0, 10, 10, 0, 0, 0, 0, false)},
        {"negative places", "-300;-45;10;10;0;0;0;0;1", ElementKind::Label, S::Ok,
         label(-300, -45, 10, 10, 0, 0, 0, 0, true)},
        {"leading numbers of places", "12abc;abc;10;10;0;0;0;0;1", ElementKind::Label, S::Ok,
         label(12, 0, 10, 10, 0, 0, 0, 0, true)},
        {"style rounded", "0;0;10;10;0;0;0.6;1.4;1", ElementKind::Label, S::Ok, label(0, 0, 10, 10, 0, 0, 1, 1, true)},
        {"width not a number", "0;0;abc;10;0;0;0;0;1", ElementKind::Label, S::Error, std::nullopt},
        {"height empty", "0;0;10;;0;0;0;0;1", ElementKind::Label, S::Error, std::nullopt},
        {"colour a word", "0;0;10;10;red;0;0;0;1", ElementKind::Label, S::Error, std::nullopt},
        {"colour &h alone", "0;0;10;10;&h;0;0;0;1", ElementKind::Label, S::Error, std::nullopt},
        {"colour beyond 32 bits", "0;0;10;10;&h1FFFFFFFF;0;0;0;1", ElementKind::Label, S::Error, std::nullopt},
        {"decimal colour beyond 32 bits", "0;0;10;10;4294967296;0;0;0;1", ElementKind::Label, S::Error, std::nullopt},
    };
    for (const ScanCase& c : cases) {
        // Starts from sevens rather than defaults, so that a field the scanner fails to set, or
        // sets when it should not, shows up.
        ParsedElement parsed = label(7, 7, 7, 7, 7, 7, 7, 7, true);
        const ParsedElement before = parsed;
        const ScanResult r = scan_element_string(QString::fromUtf8(c.text), c.kind, parsed);
        EXPECT_EQ(r.status, c.status) << c.name;
        if (c.parsed) {
            EXPECT_EQ(parsed, *c.parsed) << c.name;
        }
        // Only NotElement promises an untouched result; an Error may come after some fields were
        // already stored.
        if (c.status == S::NotElement) {
            EXPECT_EQ(parsed, before) << c.name;
        }
        if (c.status == S::Error) {
            EXPECT_FALSE(r.error.isEmpty()) << c.name;
        }
    }
}

TEST(ElementString, BoxTakesTheAppearanceAndKeepsTheBackStyle)
{
    ParsedElement parsed;
    // Preset to 1 because the string carries 0 in the style field: for a box that 0 must land in
    // appearance and leave this value alone.
    parsed.backstyle = 1;
    ASSERT_TRUE(scan_element_string(QStringLiteral("0;0;10;10;0;0;0;2;1"), ElementKind::Box, parsed).ok());
    EXPECT_EQ(parsed.appearance, 0);
    EXPECT_EQ(parsed.backstyle, 1);
}

TEST(ElementString, FieldsBeforeAFaultyOneAreStored)
{
    ParsedElement parsed;
    // The fifth field fails, by which time the four numbers before it are in parsed. A caller must
    // not take a failed scan to mean unchanged output.
    EXPECT_FALSE(scan_element_string(QStringLiteral("5;6;7;8;bad;0;0;0;1"), ElementKind::Label, parsed).ok());
    EXPECT_EQ(parsed.left, 5);
    EXPECT_EQ(parsed.height, 8);
}

TEST(ElementString, WrittenForm)
{
    struct Case {
        ElementProps props;
        int visible;
        const char* text;
    };
    // Places are rounded to whole numbers, 12.4 to 12 and 12.6 to 13. Colours are written as &h
    // with capital digits and no leading zeros, so 255 becomes &hFF.
    const Case cases[] = {
        {{120, 450, 975, 255, 0, 0xFFFFFF, 0, 2}, 1, "120;450;975;255;&h0;&hFFFFFF;0;2;1"},
        {{-300, -45, 10, 20, 0xA0B, 0xABCDEF, 1, 0}, 0, "-300;-45;10;20;&hA0B;&hABCDEF;1;0;0"},
        {{0, 0, 10, 10, static_cast<qint32>(0x80000012u), kButtonFace, 1, 1}, 1,
         "0;0;10;10;&h80000012;&h8000000F;1;1;1"},
        {{12.4, 12.6, 10, 10, 255, 65535, 0, 0}, 1, "12;13;10;10;&hFF;&hFFFF;0;0;1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(build_element_string(c.props, c.visible), QString::fromUtf8(c.text)) << c.text;
}

TEST(ElementString, SystemColourIsWrittenBackAsRead)
{
    ParsedElement parsed;
    // Both colours have the top bit set and are negative as qint32, so the writer has to print
    // them as unsigned 32-bit values to give the same text back.
    const QString text = QStringLiteral("10;20;30;40;&h80000008;&h8000000F;1;2;1");
    ASSERT_TRUE(scan_element_string(text, ElementKind::Box, parsed).ok());
    const ElementProps props{parsed.left, parsed.top, parsed.width, parsed.height,
                             parsed.forecolor, parsed.backcolor, parsed.appearance, parsed.alignment};
    EXPECT_EQ(build_element_string(props, 1), text);
}

TEST(ElementString, PanelNumbersAndColours)
{
    EXPECT_EQ(leading_value(QStringLiteral("300abc")), 300);
    // Leading blanks are skipped, and reading stops at the first character that no longer belongs
    // to the number.
    EXPECT_EQ(leading_value(QStringLiteral("  -12.5 twips")), -12.5);
    EXPECT_EQ(leading_value(QStringLiteral("abc")), 0);
    EXPECT_EQ(leading_value(QString()), 0);
    EXPECT_EQ(colour_value(QStringLiteral("&HFF00")), 0xFF00);
    EXPECT_EQ(colour_value(QStringLiteral("65280")), 0xFF00);
    EXPECT_EQ(colour_value(QStringLiteral("green")), std::nullopt);
    // The panel shows a capital &H, unlike the &h of the file; the colour reader takes either.
    EXPECT_EQ(panel_colour_text(kButtonFace), "&H8000000F");
}

TEST(LayoutFileNames, CandidatesAndPictureNames)
{
    // Loading the tables replaces these globals, so they are saved here and put back below for the
    // tests that follow. The checks in between are EXPECT, not ASSERT, so a failure still reaches
    // the restore.
    const TextTable saved_makers = costruttori_caldaia;
    const QList<TextTable> saved_models = modelli_caldaia;
    carica_tabelle_costruttori();
    // The order runs from the most specific name to the least: maker and model with the
    // identifier, maker and model alone, then the generic file.
    EXPECT_EQ(layout_candidates(8, 1, QStringLiteral("#0011223344AA")),
              QStringList({"Kelvaro_Pelto 15-35_#0011223344AA.cfg", "Kelvaro_Pelto 15-35.cfg", "Generic_schema.cfg"}));
    EXPECT_EQ(own_layout_name(0, 0, QStringLiteral("MLM3")), "ID_NOT_FOUND_ID_NOT_FOUND_MLM3.cfg");
    // Maker 8 is known but model 99 is not, so only the model part falls back to ID_NOT_FOUND.
    EXPECT_EQ(own_layout_name(8, 99, QStringLiteral("MLM3")), "Kelvaro_ID_NOT_FOUND_MLM3.cfg");
    costruttori_caldaia = saved_makers;
    modelli_caldaia = saved_models;

    // Either kind of slash, an empty name, or two dots in a row are refused, the dots even inside
    // a name such as x..y.bmp.
    for (const char* bad : {"../x.bmp", "..\\x.bmp", "sub/x.bmp", "a\\b.bmp", "..", "x..y.bmp", ""})
        EXPECT_FALSE(is_bare_file_name(QLatin1String(bad))) << bad;
    for (const char* good : {"a.bmp", "boiler 1.jpg", "#x.ico"})
        EXPECT_TRUE(is_bare_file_name(QLatin1String(good))) << good;
    // Surrounding blanks are dropped and the text after the last slash or backslash is kept,
    // whatever the platform's own separator.
    EXPECT_EQ(picture_name_of(QStringLiteral(" C:\\pictures\\boiler.bmp ")), "boiler.bmp");
    EXPECT_EQ(picture_name_of(QStringLiteral("/home/u/Schematic/boiler.jpg")), "boiler.jpg");
    EXPECT_EQ(picture_name_of(QStringLiteral("boiler.ico")), "boiler.ico");
}

} // namespace
