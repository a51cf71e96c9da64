#pragma once
// Which boiler pictures the window offers for a boiler maker and model, the
// picture selector's two buttons, and the window layout pass as arithmetic.

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>
#include <functional>

// The built-in picture sets, each a control array of drawings.
enum class PictureSet { None, Borna_Ridazivav, Borna_Standard, Kelvaro_Vetra, Kelvaro_Pelto100, Kelvaro_BIG };

// The set's control-array name ("Schema_Kelvaro_BIG"); empty for None.
QString picture_set_name(PictureSet set);
// How many drawings the set has.
int picture_set_size(PictureSet set);
// Every built-in set, in a fixed order.
const std::array<PictureSet, 5>& built_in_sets();

// The set of a boiler maker and model; the first matching row of the table wins.
PictureSet picture_set_of(qint16 maker, qint16 model);

// The picture selector: index 0 of the pair is the picture on show, index 1
// how many there are; both buttons wrap around.
void selector_down(std::array<qint16, 2>& schema);
void selector_up(std::array<qint16, 2>& schema);

// Everything the layout pass reads, sizes in twips. The window sizes are the
// outer size of the window's frame.
struct LayoutInputs {
    enum class State { Normal, Minimised, Maximised };
    State state = State::Normal;
    int window_width = 0;
    int window_height = 0;
    int tipo_scheda = 0;
    bool link = false;
    qint16 maker = 0;
    qint16 model = 0;
    int comandi_width = 0;   // Frame_comandi(0)
    int comandi_height = 0;
    int comandi_top = 0;
    int comandi_left = 0;
    int io_top = 0;          // Frame_IO(0)
    int io_left = 0;
    int io_width = 0;
    int io_height = 0;
    int emergenze_height = 0;
    // Width and height of drawing i of a set; PictureSet::None asks for
    // layout picture i.
    std::function<int(PictureSet, int)> picture_width;
    std::function<int(PictureSet, int)> picture_height;
    int layout_pictures = 1;
    std::array<qint16, 2> schema{0, 1};
};

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

struct LayoutResult {
    bool changed = false; // false: minimised, nothing to do
    bool full_panels = false; // Frame_comandi(0) and Frame_IO(0); else the compact ones
    std::optional<int> window_height;
    std::optional<int> window_width;
    Rect comandi_compact; // Frame_comandi(1): top and left only
    Rect io_compact;      // Frame_IO(1)
    Rect property;        // frame_Property: top, left, width
    Rect frame_main;
    PictureSet set = PictureSet::None;
    // The picture shown: a drawing of the set, or a layout picture. None
    // without a link (pictures are then neither shown nor hidden).
    struct Shown {
        bool layout = false;
        int index = 0;
        int left = 0;
        int top = 0;
    };
    std::optional<Shown> shown;
    std::array<qint16, 2> schema{0, 1};
};

LayoutResult redraw_form(const LayoutInputs& in);

constexpr int kPictureTop = 200;
constexpr int kPictureLeftGap = 250;
// Below the picture, the same room as right of it.
constexpr int kPictureBottomGap = 150;
