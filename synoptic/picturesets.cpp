/*
 * Chooses the drawings to offer for a boiler and works out the window's measures without touching
 * a widget. redraw_form looks up maker and model in a fixed table, numbers that set's drawings
 * ahead of the layout pictures, and fits the window round the selected one. The selector buttons
 * only move the index in the same pair; the layout pass recounts the pictures and corrects the
 * index, so it has to run after a button press or a change of boiler for the result to show.
 */
#include "synoptic/picturesets.h"

#include <initializer_list>

namespace {

struct SetRow {
    int maker;
    std::initializer_list<int> models;
    PictureSet set;
};

using P = PictureSet;

// Model lists written out, ranges included, so the table reads as designed.
const SetRow kRows[] = {
    {4, {1}, P::Borna_Ridazivav},
    {4, {2}, P::Borna_Standard},
    {8, {1, 3, 4, 7, 9, 25}, P::Kelvaro_BIG},
    {8, {10, 11, 12, 13, 26}, P::Kelvaro_BIG},
    {8, {2, 14, 15, 16, 17, 27}, P::Kelvaro_Vetra},
    {8, {18, 19, 20, 21, 28}, P::Kelvaro_Vetra},
    {8, {5, 6, 22, 23, 24, 29, 30}, P::Kelvaro_Pelto100},
    {13, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, P::Kelvaro_BIG},
    {24, {1, 3, 4, 7, 9, 10, 11, 12, 13}, P::Kelvaro_BIG},
    {24, {2, 14, 15, 16, 17, 18, 19, 20, 21}, P::Kelvaro_Vetra},
    {25, {1, 3, 4, 7, 9, 10, 11, 12, 13}, P::Kelvaro_BIG},
    {25, {2, 14, 15, 16, 17, 18, 19, 20, 21}, P::Kelvaro_Vetra},
};

} // namespace

QString picture_set_name(PictureSet set)
{
    switch (set) {
    case P::Borna_Ridazivav: return QStringLiteral("Schema_Borna_Ridazivav");
    case P::Borna_Standard: return QStringLiteral("Schema_Borna_Standard");
    case P::Kelvaro_Vetra: return QStringLiteral("Schema_Kelvaro_Vetra");
    case P::Kelvaro_Pelto100: return QStringLiteral("Schema_Kelvaro_Pelto100");
    case P::Kelvaro_BIG: return QStringLiteral("Schema_Kelvaro_BIG");
    case P::None: break;
    }
    return {};
}

// These counts decide where the layout pictures start in the selector, so they must match the
// drawings the size callbacks can answer for.
int picture_set_size(PictureSet set)
{
    switch (set) {
    case P::Borna_Ridazivav: return 3;
    case P::Kelvaro_Pelto100:
    case P::Kelvaro_BIG: return 2;
    case P::Borna_Standard:
    case P::Kelvaro_Vetra: return 1;
    case P::None: break;
    }
    return 0;
}

const std::array<PictureSet, 5>& built_in_sets()
{
    static const std::array<PictureSet, 5> sets{P::Borna_Ridazivav, P::Borna_Standard, P::Kelvaro_Pelto100,
                                                P::Kelvaro_Vetra, P::Kelvaro_BIG};
    return sets;
}

PictureSet picture_set_of(qint16 maker, qint16 model)
{
    for (const SetRow& row : kRows) {
        // A maker can have several rows, so a miss goes on to the next: maker 8 with model 14
        // passes two rows before Kelvaro_Vetra, and model 8 is in none and gives None.
        if (row.maker != maker)
            continue;
        for (int m : row.models)
            if (m == model)
                return row.set;
    }
    return P::None;
}

void selector_down(std::array<qint16, 2>& schema)
{
    // Of three pictures, 0 goes to 2 and 2 goes to 1. A count of 0 gives -1, which redraw_form
    // sets back to 0.
    schema[0] = schema[0] == 0 ? static_cast<qint16>(schema[1] - 1) : static_cast<qint16>(schema[0] - 1);
}

void selector_up(std::array<qint16, 2>& schema)
{
    schema[0] = schema[0] == schema[1] - 1 ? qint16{0} : static_cast<qint16>(schema[0] + 1);
}

LayoutResult redraw_form(const LayoutInputs& in)
{
    LayoutResult out;
    out.schema = in.schema;
    if (in.state == LayoutInputs::State::Minimised)
        return out;
    out.changed = true;
    out.full_panels = in.tipo_scheda >= 14;

    int height = in.window_height;
    // Unless maximised, the panels set the height: 3000 + 1000 + 2000 + 600 gives 6600, and the
    // main frame gets 6100.
    if (in.state != LayoutInputs::State::Maximised) {
        height = in.io_height + in.emergenze_height + in.comandi_height + 600;
        out.window_height = height;
    }
    out.comandi_compact = {in.comandi_left, in.comandi_top, 0, 0};
    out.io_compact = {in.io_left, in.io_top, in.io_width, in.io_height};
    out.property = {in.io_left, in.io_top, in.io_width, 0};
    out.frame_main = {0, 100, in.window_width - 200, height - 500};

    out.set = picture_set_of(in.maker, in.model);
    // Without a link the set is still reported, but the selector pair goes back as it came.
    if (!in.link)
        return out;

    const int n = picture_set_size(out.set);
    const int l = in.layout_pictures;
    out.schema[1] = static_cast<qint16>(l + n);
    // An index beyond the pictures there are (left from another boiler) starts again at the first.
    if (out.schema[0] < 0 || out.schema[0] >= out.schema[1])
        out.schema[0] = 0;
    const int i = out.schema[0];
    LayoutResult::Shown shown;
    // With n = 2 and l = 1, index 1 is drawing 1 of the set and index 2 is layout picture 0.
    shown.layout = i >= n;
    shown.index = shown.layout ? i - n : i;
    shown.top = kPictureTop;
    shown.left = in.comandi_width + kPictureLeftGap;
    out.shown = shown;

    const PictureSet of = shown.layout ? P::None : out.set;
    // Calling an empty std::function throws, so a missing callback counts as size 0, which leaves
    // the window size alone.
    const int width = in.picture_width ? in.picture_width(of, shown.index) : 0;
    const int width_room = in.comandi_width + width + 600;
    if (in.state == LayoutInputs::State::Normal && width >= 1)
        out.window_width = width_room;
    // A maximised window keeps the size of the area unless the picture needs
    // more: then it grows to the picture (and scrolls within the area).
    if (in.state == LayoutInputs::State::Maximised && width >= 1 && width_room > in.window_width) {
        out.window_width = width_room;
        out.frame_main.width = width_room - 200;
    }
    // A picture taller than the panels lengthens the window (and its main
    // frame) as a wider one widens it, so the whole picture is in the window.
    const int picture_height = in.picture_height ? in.picture_height(of, shown.index) : 0;
    // A picture 6000 high needs 200 + 6000 + 150 + 500 = 6850, and the main frame then gets 6350.
    const int picture_room = kPictureTop + picture_height + kPictureBottomGap + 500;
    if (picture_height >= 1 && picture_room > height) {
        out.window_height = picture_room;
        out.frame_main.height = picture_room - 500;
    }
    return out;
}
