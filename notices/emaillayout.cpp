/*
 * Positions rectangles by integer arithmetic, writing straight into the boxes the caller points
 * to. The functions that centre a group first measure it with total_of, then give stack the start
 * that leaves equal room on both sides. Member pointers choose the axis, so the same two helpers
 * serve rows and columns.
 */
#include "notices/emaillayout.h"

namespace {

// Places the controls one after the other along one axis, starting at start.
template <typename Pos, typename Size, typename Other>
void stack(const Boxes& cnts, int start, int gap, bool align_other, Pos pos, Size size, Other other)
{
    Box* prev = nullptr;
    for (Box* b : cnts) {
        if (!b)
            continue;
        if (!prev) {
            b->*pos = start;
        } else {
            // The position follows from the last box that was not null, so a null entry leaves no
            // hole in the row.
            b->*pos = prev->*pos + prev->*size + gap;
            if (align_other)
                b->*other = prev->*other;
        }
        prev = b;
    }
}

int total_of(const Boxes& cnts, int Box::*size, int gap)
{
    int total = 0;
    int count = 0;
    for (const Box* b : cnts) {
        if (!b)
            continue;
        total += b->*size;
        ++count;
    }
    // Gaps count only between boxes: three of size 100 with gap 20 give 340, a single one gives
    // 100.
    return count > 0 ? total + gap * (count - 1) : 0;
}

} // namespace

void AlignControlsLeft(bool StandardizeWidth, const Box& base, const Boxes& cnts)
{
    for (Box* b : cnts) {
        if (!b)
            continue;
        b->left = base.left;
        if (StandardizeWidth)
            b->width = base.width;
    }
}

void AlignControlsTop(bool StandardizeHeight, const Box& base, const Boxes& cnts)
{
    for (Box* b : cnts) {
        if (!b)
            continue;
        b->top = base.top;
        if (StandardizeHeight)
            b->height = base.height;
    }
}

void CenterControlsVertical(int spacing, bool AlignLeft, const Boxes& cnts, int inner_height)
{
    // An inner height of 1000 and a total of 340 start the column at 330. A column taller than the
    // room gets a negative start and overflows at both ends.
    const int start = (inner_height - total_of(cnts, &Box::height, spacing)) / 2;
    // Copying the previous one's left edge gives every control the first one's.
    stack(cnts, start, spacing, AlignLeft, &Box::top, &Box::height, &Box::left);
}

void CenterControlsHorizontal(int space, bool AlignTop, const Boxes& cnts, int inner_width)
{
    const int start = (inner_width - total_of(cnts, &Box::width, space)) / 2;
    stack(cnts, start, space, AlignTop, &Box::left, &Box::width, &Box::top);
}

void CenterControlHorizontal(Box& ctl, int inner_width)
{
    ctl.left = (inner_width - ctl.width) / 2;
}

void CenterControlRelativeVertical(Box* ctl, const Box& RelativeTo)
{
    if (ctl)
        ctl->top = RelativeTo.top + (RelativeTo.height - ctl->height) / 2;
}

void SetHorizontalDistance(int distance, bool StandardizeWidth, bool AlignTop, const Boxes& cnts)
{
    // The first box is the anchor: its position and size stay as they are.
    Box* prev = nullptr;
    for (Box* b : cnts) {
        if (!b)
            continue;
        if (prev) {
            // The width passes from box to box, so all end with the first one's. With the first at
            // left 100, width 50 and distance 10, the next ones go to 160 and 220.
            if (StandardizeWidth)
                b->width = prev->width;
            b->left = prev->left + prev->width + distance;
            if (AlignTop)
                b->top = prev->top;
        }
        prev = b;
    }
}

void CenterControlsRelativeHorizontal(const Box& RelativeTo, int space, const Boxes& cnts)
{
    // The reference's own left edge is added, so its coordinates and those of the controls must
    // share one origin.
    const int start = RelativeTo.left + (RelativeTo.width - total_of(cnts, &Box::width, space)) / 2;
    stack(cnts, start, space, true, &Box::left, &Box::width, &Box::top);
}
