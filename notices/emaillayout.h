#pragma once
// The e-mail window's layout operations over control rectangles in twips. A
// null entry in a list is a control on which the step fails: it is passed
// over and the next step goes on.

#include <vector>

struct Box {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Box&) const = default;
};

using Boxes = std::vector<Box*>;

// Each control takes the base's left edge; with the flag also its width.
void AlignControlsLeft(bool StandardizeWidth, const Box& base, const Boxes& cnts);
// Each control takes the base's top; with the flag also its height.
void AlignControlsTop(bool StandardizeHeight, const Box& base, const Boxes& cnts);
// Stacks the controls top to bottom, spacing apart, centred in inner_height;
// with AlignLeft each further control takes the first one's left edge.
void CenterControlsVertical(int spacing, bool AlignLeft, const Boxes& cnts, int inner_height);
// The same across inner_width; with AlignTop each further control takes the first one's top.
void CenterControlsHorizontal(int space, bool AlignTop, const Boxes& cnts, int inner_width);
// Centres one control across inner_width.
void CenterControlHorizontal(Box& ctl, int inner_width);
// Centres ctl vertically on RelativeTo.
void CenterControlRelativeVertical(Box* ctl, const Box& RelativeTo);
// Places each control after the first distance to the right of the previous one.
void SetHorizontalDistance(int distance, bool StandardizeWidth, bool AlignTop, const Boxes& cnts);
// Lays the controls side by side, space apart, centred across RelativeTo.
void CenterControlsRelativeHorizontal(const Box& RelativeTo, int space, const Boxes& cnts);
