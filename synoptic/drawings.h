#pragma once
// The boiler drawings of the synoptic, the state pictures and the small
// indicator pictures, described as data and drawn by our own code.
//
// A drawing is a list of shapes in twips on a white ground, and the places of
// the controls that stand on it: value boxes, lamps and the pictures of moving
// parts. The window creates the controls; the drawing only paints.

#include <QColor>
#include <QPixmap>
#include <QString>

#include <vector>

class QPainter;

enum class ShapeKind { Box, Round, Line, Pipe, Flame, Text };

struct Shape {
    ShapeKind kind;
    int x, y, w, h; // twips; a line runs from (x, y) to (x + w, y + h)
    QColor colour;
    QString text;   // Text shapes only
};

// Kinds of control placed on a drawing.
enum class PlaceKind { ValueBox, Lamp, Picture };

struct Place {
    QString array; // control-array name; the window appends the element
    PlaceKind kind;
    int x, y;      // twips
    int width = 0; // twips; 0 for the kind's own width
};

struct Drawing {
    QString array; // the picture array ("Schema_Kelvaro_BIG")
    int index = 0; // element of that array
    int width = 0; // twips
    int height = 0;
    std::vector<Shape> shapes;
    std::vector<Place> places;
};

// The nine built-in drawings, every set in turn, elements in order.
const std::vector<Drawing>& boiler_drawings();
// The layout picture Schema_caldaia_std(0): its ground, and the designed
// places of its layout boxes and labels.
const Drawing& layout_drawing();

void paint_shapes(QPainter& painter, const std::vector<Shape>& shapes);

// The width in twips of a placed control.
int place_width(const Place& place);

// Sizes in twips of the controls a drawing places.
constexpr int kValueBoxWidth = 1100;
// The solar state box, wide enough for its longest state text.
constexpr int kSolarStateWidth = 2700;
constexpr int kValueBoxHeight = 285;
constexpr int kLampSide = 240;
constexpr int kPictureSide = 450;
// The layout picture's boxes stand in columns, each with room for its caption above it.
constexpr int kLayoutCaption = 180;
constexpr int kLayoutPitch = kValueBoxHeight + kLayoutCaption + 15;
constexpr int kLayoutColumn = 1600;

// State pictures: PIC_status 0 to 7 and PIC_status_ML 0 to 5, side pixels square.
QPixmap state_picture(bool compact, int index, int side);
// Indicator pictures by control name (PIC_M_RTC_ONOFF, M_Gas, Picture_coclea1, ...).
QPixmap indicator_picture(const QString& name, int side);
