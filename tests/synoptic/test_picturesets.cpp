// Picture sets by maker and model, the picture selector and the layout pass.

#include "synoptic/picturesets.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using P = PictureSet;

// Model numbers mean nothing without the maker: 14 gives Kelvaro_BIG under maker 13 but
// Kelvaro_Vetra under maker 24. Some None rows sit beside a known model, such as 13/15 after
// 13/14, so a range widened by one fails here.
TEST(PictureSets, Table)
{
    const struct {
        qint16 maker;
        qint16 model;
        P set;
    } rows[] = {
        {4, 1, P::Borna_Ridazivav}, {4, 2, P::Borna_Standard},   {4, 3, P::None},
        {8, 1, P::Kelvaro_BIG},     {8, 25, P::Kelvaro_BIG},     {8, 26, P::Kelvaro_BIG},
        {8, 2, P::Kelvaro_Vetra},   {8, 28, P::Kelvaro_Vetra},   {8, 30, P::Kelvaro_Pelto100},
        {8, 8, P::None},            {13, 1, P::Kelvaro_BIG},     {13, 14, P::Kelvaro_BIG},
        {13, 15, P::None},          {24, 13, P::Kelvaro_BIG},    {24, 14, P::Kelvaro_Vetra},
        {24, 21, P::Kelvaro_Vetra}, {24, 25, P::None},           {25, 2, P::Kelvaro_Vetra},
        {25, 8, P::None},           {0, 0, P::None},             {1, 3, P::None},
    };
    for (const auto& r : rows)
        EXPECT_EQ(picture_set_of(r.maker, r.model), r.set) << r.maker << "/" << r.model;
    // The size counts the set's own pictures and leaves the layout picture out, which is why the
    // selector has 3 + 1 = 4 positions for this set.
    EXPECT_EQ(picture_set_size(P::Borna_Ridazivav), 3);
    EXPECT_EQ(picture_set_name(P::Kelvaro_Vetra), "Schema_Kelvaro_Vetra");
}

// Gives a linked boiler with round sizes from which the expected sums can be read off. The window
// state, the selector cells and picture_height keep their defaults, so a test about one of them
// sets it itself.
LayoutInputs connected(qint16 maker, qint16 model, int tipo = 15)
{
    LayoutInputs in;
    in.tipo_scheda = tipo;
    in.link = true;
    in.maker = maker;
    in.model = model;
    in.window_width = 15000;
    in.window_height = 9000;
    in.comandi_width = 3000;
    in.comandi_height = 3500;
    in.comandi_top = 100;
    in.comandi_left = 50;
    in.io_top = 3700;
    in.io_left = 50;
    in.io_width = 3000;
    in.io_height = 2500;
    in.emergenze_height = 1800;
    // The width gives away which picture was measured: 9000 for the layout picture, 8000, 8100 or
    // 8200 for index 0, 1 or 2 of a set.
    in.picture_width = [](P set, int i) { return set == P::None ? 9000 : 8000 + 100 * i; };
    return in;
}

// schema[0] is the selector's position and schema[1] the number of positions. Both selector
// functions change the array in place and wrap: up from 3 gives 0, down from 0 gives 3.
TEST(PictureSelector, MakerFourModelOneCyclesThroughFour)
{
    LayoutInputs in = connected(4, 1);
    LayoutResult r = redraw_form(in);
    EXPECT_EQ(r.schema[1], 4);
    std::array<qint16, 2> schema = r.schema;
    schema[0] = 3;
    selector_up(schema);
    EXPECT_EQ(schema[0], 0);
    selector_down(schema);
    EXPECT_EQ(schema[0], 3);
    in.schema = schema;
    // Position 3 lies just past the set's indices 0 to 2 and so stands for the layout picture,
    // whose own index is 0.
    r = redraw_form(in);
    ASSERT_TRUE(r.shown);
    EXPECT_TRUE(r.shown->layout);
    EXPECT_EQ(r.shown->index, 0);
    in.schema[0] = 2;
    r = redraw_form(in);
    EXPECT_FALSE(r.shown->layout);
    EXPECT_EQ(r.shown->index, 2);
    EXPECT_EQ(r.set, P::Borna_Ridazivav);
}

TEST(PictureSelector, NoSetLeavesOnlyTheLayoutPicture)
{
    for (const auto& [maker, model] : {std::pair<qint16, qint16>{8, 8}, {13, 15}, {24, 25}}) {
        const LayoutResult r = redraw_form(connected(maker, model));
        EXPECT_EQ(r.set, P::None);
        EXPECT_EQ(r.schema[1], 1);
        ASSERT_TRUE(r.shown);
        EXPECT_TRUE(r.shown->layout);
        std::array<qint16, 2> schema = r.schema;
        selector_up(schema);
        EXPECT_EQ(schema[0], 0);
        selector_down(schema);
        EXPECT_EQ(schema[0], 0);
    }
}

// Controller type 4 turns full_panels off, where the default 15 of connected() has it on; the
// picture set is still found from maker 8 and model 2.
TEST(LayoutPass, CompactControllerWithAKelvaroVetra)
{
    const LayoutResult r = redraw_form(connected(8, 2, 4));
    EXPECT_FALSE(r.full_panels);
    EXPECT_EQ(r.set, P::Kelvaro_Vetra);
    ASSERT_TRUE(r.shown);
    EXPECT_FALSE(r.shown->layout);
    EXPECT_EQ(r.shown->index, 0);
}

TEST(LayoutPass, Arithmetic)
{
    const LayoutResult r = redraw_form(connected(4, 1));
    EXPECT_TRUE(r.changed);
    EXPECT_TRUE(r.full_panels);
    // The sum is 8400, and the main frame below takes that new height less 500. Its width comes
    // from the incoming 15000, not from the 11600 that the pass hands back as window_width.
    EXPECT_EQ(r.window_height, 2500 + 1800 + 3500 + 600);
    EXPECT_EQ(r.frame_main, (Rect{0, 100, 15000 - 200, 8400 - 500}));
    EXPECT_EQ(r.comandi_compact.left, 50);
    EXPECT_EQ(r.comandi_compact.top, 100);
    EXPECT_EQ(r.io_compact, (Rect{50, 3700, 3000, 2500}));
    EXPECT_EQ(r.property, (Rect{50, 3700, 3000, 0}));
    EXPECT_EQ(r.shown->left, 3000 + 250);
    EXPECT_EQ(r.shown->top, 200);
    EXPECT_EQ(r.window_width, 3000 + 8000 + 600);
}

// The window's height follows a picture taller than its panels, as its width
// follows a wider one; a picture within the panels' height leaves it to them.
TEST(LayoutPass, APictureTallerThanThePanelsLengthensTheWindow)
{
    // The panels need 8400. A picture needs its own height plus 200 + 150 + 500, so one of 8400 -
    // 850 = 7550 comes to exactly 8400 and marks the boundary; 16500 comes to 17350 and takes
    // over.
    const int panels = 2500 + 1800 + 3500 + 600;
    const struct {
        int picture_height;
        int window_height;
    } cases[] = {{6000, panels}, {panels - 850, panels}, {16500, 200 + 16500 + 150 + 500}};
    for (const auto& c : cases) {
        LayoutInputs in = connected(8, 8); // the layout picture
        in.picture_height = [&c](P, int) { return c.picture_height; };
        const LayoutResult r = redraw_form(in);
        EXPECT_EQ(r.window_height, c.window_height) << c.picture_height;
        EXPECT_EQ(r.frame_main.height, c.window_height - 500) << c.picture_height;
        ASSERT_TRUE(r.shown);
        EXPECT_LE(100 + r.shown->top + c.picture_height, 100 + r.frame_main.height) << c.picture_height;
    }
}

TEST(LayoutPass, WindowStates)
{
    LayoutInputs in = connected(4, 1);
    in.state = LayoutInputs::State::Minimised;
    EXPECT_FALSE(redraw_form(in).changed);

    in.state = LayoutInputs::State::Maximised;
    LayoutResult r = redraw_form(in);
    EXPECT_TRUE(r.changed);
    EXPECT_FALSE(r.window_height);
    EXPECT_FALSE(r.window_width);
    EXPECT_EQ(r.frame_main.height, 9000 - 500);
    EXPECT_TRUE(r.shown);

    in.state = LayoutInputs::State::Normal;
    // A width of 0 leaves window_width unset; the usual sum would shrink the window to 3000 + 0 +
    // 600 = 3600.
    in.picture_width = [](P, int) { return 0; };
    EXPECT_FALSE(redraw_form(in).window_width);
}

// A maximised window keeps the area's size for a picture it holds, and grows
// only the way a larger picture needs, so the picture scrolls within the area.
TEST(LayoutPass, AMaximisedWindowGrowsOnlyToALargerPicture)
{
    const struct {
        int picture_width;
        int picture_height;
        int window_width;  // 0: left as it is
        int window_height; // 0: left as it is
    } cases[] = {
        {9000, 6000, 0, 0},
        {9000, 16500, 0, 200 + 16500 + 150 + 500},
        {14000, 6000, 3000 + 14000 + 600, 0},
        {14000, 16500, 3000 + 14000 + 600, 200 + 16500 + 150 + 500},
    };
    // Width and height are judged apart: 9000 needs 12600 of the 15000 there and 14000 needs
    // 17600, while 6000 needs 6850 of the 9000 there and 16500 needs 17350.
    for (const auto& c : cases) {
        LayoutInputs in = connected(8, 8); // the layout picture
        in.state = LayoutInputs::State::Maximised;
        in.picture_width = [&c](P, int) { return c.picture_width; };
        in.picture_height = [&c](P, int) { return c.picture_height; };
        const LayoutResult r = redraw_form(in);
        const std::string at = std::to_string(c.picture_width) + "x" + std::to_string(c.picture_height);
        EXPECT_EQ(r.window_width.value_or(0), c.window_width) << at;
        EXPECT_EQ(r.window_height.value_or(0), c.window_height) << at;
        EXPECT_EQ(r.frame_main.width, r.window_width.value_or(in.window_width) - 200) << at;
        EXPECT_EQ(r.frame_main.height, r.window_height.value_or(in.window_height) - 500) << at;
        ASSERT_TRUE(r.shown);
        EXPECT_LE(r.shown->left + c.picture_width, r.frame_main.width) << at;
        EXPECT_LE(r.shown->top + c.picture_height, r.frame_main.height) << at;
    }
}

// The height still follows from the panels, but the width needs a picture and stays unset. The
// selector cells pass through as given, so position 2 of 4 is still there afterwards.
TEST(LayoutPass, NoLinkPlacesFramesButNoPicture)
{
    LayoutInputs in = connected(4, 1);
    in.link = false;
    in.schema = {2, 4};
    const LayoutResult r = redraw_form(in);
    EXPECT_TRUE(r.changed);
    EXPECT_FALSE(r.shown);
    EXPECT_FALSE(r.window_width);
    EXPECT_EQ(r.schema, (std::array<qint16, 2>{2, 4}));
    EXPECT_TRUE(r.window_height);
}

// Maker 8 model 8 has a single position, so 3 is out of range: the position falls back to 0 and
// the count is rewritten from 4 to 1.
TEST(LayoutPass, IndexLeftFromAnotherBoilerStartsAtTheFirst)
{
    LayoutInputs in = connected(8, 8);
    in.schema = {3, 4};
    const LayoutResult r = redraw_form(in);
    EXPECT_EQ(r.schema, (std::array<qint16, 2>{0, 1}));
    EXPECT_TRUE(r.shown->layout);
    EXPECT_EQ(r.shown->index, 0);
}

} // namespace
