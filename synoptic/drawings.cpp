/*
 * Builds the boiler pictures from plain shapes and paints them, so the window needs no image files
 * for them. Small helpers append parts such as a boiler, a silo or a pump to a shape list, and
 * each drawing joins such a list with the places of the value boxes, lamps and small pictures that
 * stand on it. Shapes are painted in list order, so a later one covers an earlier one. Coordinates
 * are twips and are divided by 15 into pixels at painting time. The state and indicator pictures
 * are painted straight into pixmaps of a given side.
 */
#include "synoptic/drawings.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// The ground shared by the drawings is 8400 by 6000 twips, which is 560 by 400 pixels at 15 twips
// each.
constexpr int kWidth = 8400;
constexpr int kHeight = 6000;

const QColor kSteel{0x9A, 0xA4, 0xAE};
const QColor kDark{0x50, 0x55, 0x5A};
const QColor kWood{0xB0, 0x7A, 0x40};
const QColor kFlow{0xD0, 0x30, 0x30};
const QColor kReturn{0x30, 0x60, 0xD0};
const QColor kSolar{0x20, 0x40, 0x90};
const QColor kTank{0xC8, 0xC8, 0xB8};
const QColor kFlameColour{0xFF, 0x90, 0x20};
const QColor kText{0x20, 0x20, 0x20};

using Shapes = std::vector<Shape>;
using Places = std::vector<Place>;

Place box(const char* array, int x, int y) { return {QLatin1String(array), PlaceKind::ValueBox, x, y}; }
// The one helper that gives a width of its own, which place_width returns ahead of the width for a
// value box.
Place solar_state(int x, int y) { return {QStringLiteral("Status_solare"), PlaceKind::ValueBox, x, y, kSolarStateWidth}; }
Place lamp(const char* array, int x, int y) { return {QLatin1String(array), PlaceKind::Lamp, x, y}; }
Place picture(const char* array, int x, int y) { return {QLatin1String(array), PlaceKind::Picture, x, y}; }

// The text rectangle has a fixed size, 106 by 16 pixels after the division, so only a short word
// on one line fits.
Shape text(int x, int y, const char* s) { return {ShapeKind::Text, x, y, 1600, 240, kText, QString::fromUtf8(s)}; }

// The parts every drawing is made of, at their place.
void boiler(Shapes& s, int x, int y, int w, int h)
{
    // The parts scale with the body. For x 3000, y 1800, w 2400 and h 3300 the dark chamber is
    // 1440 by 1100 at (3480, 3450), and the flame is 1200 by 900 at (3600, 3550). The chamber must
    // come before the flame, or it would hide it. The chimney rises 1200 above y, so y has to be
    // at least 1200 to keep it on the picture.
    s.push_back({ShapeKind::Box, x, y, w, h, kSteel, {}});
    s.push_back({ShapeKind::Box, x + w / 5, y + h / 2, w * 3 / 5, h / 3, kDark, {}});
    s.push_back({ShapeKind::Flame, x + w / 4, y + h / 2 + 100, w / 2, h / 3 - 200, kFlameColour, {}});
    s.push_back({ShapeKind::Box, x + w / 2 - 200, y - 1200, 400, 1200, kDark, {}}); // chimney
}

void silo(Shapes& s, int x, int y, int to_x)
{
    s.push_back({ShapeKind::Box, x, y, 1500, 1800, kWood, {}});
    // The auger leaves the silo's right edge and ends at to_x, which callers set to the boiler's
    // left edge. With x 300 and to_x 3000 it starts at 1800 and is 1200 long.
    s.push_back({ShapeKind::Pipe, x + 1500, y + 1500, to_x - x - 1500, 0, kDark, {}}); // auger
    s.push_back(text(x + 100, y + 100, "Silo"));
}

// x and y are the corner of the circle's square, not its centre: to sit on a pipe, a pump needs a
// y 210 less than the pipe's.
void pump(Shapes& s, int x, int y) { s.push_back({ShapeKind::Round, x, y, 420, 420, kSteel, {}}); }

void circuit(Shapes& s, int from_x, int flow_y, int return_y, int to_x)
{
    // A pipe is stored as a start point and an extent, so a height of 0 makes it level. Red is the
    // flow and blue the return.
    s.push_back({ShapeKind::Pipe, from_x, flow_y, to_x - from_x, 0, kFlow, {}});
    s.push_back({ShapeKind::Pipe, from_x, return_y, to_x - from_x, 0, kReturn, {}});
}

void tank(Shapes& s, int x, int y)
{
    s.push_back({ShapeKind::Box, x, y, 1100, 2800, kTank, {}});
    s.push_back(text(x + 100, y + 100, "Accumulo"));
}

void solar_panel(Shapes& s, int x, int y)
{
    s.push_back({ShapeKind::Box, x, y, 1400, 700, kSolar, {}});
    // Three dividers at 350, 700 and 1050 split the 1400 wide panel into four equal fields.
    for (int i = 1; i < 4; ++i)
        s.push_back({ShapeKind::Line, x + i * 350, y, 0, 700, Qt::white, {}});
    // The pipe drops 900 from the middle of the lower edge. For the panel at (6100, 100) it ends
    // at y 1700, which is 200 inside the tank that heating_plant puts at (6300, 1500).
    s.push_back({ShapeKind::Pipe, x + 700, y + 700, 0, 900, kFlow, {}});
}

void house(Shapes& s, int x, int y)
{
    s.push_back({ShapeKind::Box, x, y + 600, 1400, 1000, kTank, {}});
    // The two roof lines meet at (x + 700, y). The first runs upwards by its negative height,
    // which works because lines are painted from their start point plus the extent.
    s.push_back({ShapeKind::Line, x - 100, y + 600, 800, -600, kDark, {}});
    s.push_back({ShapeKind::Line, x + 700, y, 800, 600, kDark, {}});
}

// Gives a drawing the common ground size. The lists are taken by value and moved on, so callers
// pass theirs with std::move or as temporaries.
Drawing drawing(const char* array, int index, Shapes shapes, Places places)
{
    return {QLatin1String(array), index, kWidth, kHeight, std::move(shapes), std::move(places)};
}

// A wood-chip boiler with silo, auger, pumps and the two circuits.
Shapes big_boiler(bool with_grate)
{
    Shapes s;
    boiler(s, 3000, 1800, 2400, 3300);
    silo(s, 300, 2700, 3000);
    circuit(s, 5400, 2100, 4500, 8000);
    // Both pumps stand on the flow pipe: 1890 plus the radius of 210 is the pipe's y of 2100. They
    // are added after the circuit so that they cover the pipe.
    pump(s, 6300, 1890);
    pump(s, 7200, 1890);
    // The grate is a line across the lower part of the body, under the dark chamber, which ends at
    // y 4550.
    if (with_grate)
        s.push_back({ShapeKind::Line, 3300, 4950, 1800, 0, kDark, {}});
    return s;
}

// A heating plant: boiler, silo, store with solar panel, house and three pumps.
Shapes heating_plant()
{
    Shapes s;
    // The boiler's edges at 2600 and 4800 are where the auger ends and the circuit starts; move
    // one and the numbers in the next two calls have to follow.
    boiler(s, 2600, 1900, 2200, 3100);
    silo(s, 200, 2700, 2600);
    circuit(s, 4800, 2200, 4600, 8200);
    tank(s, 6300, 1500);
    solar_panel(s, 6100, 100);
    house(s, 200, 100);
    pump(s, 5300, 1990);
    // This pump sits on the return pipe, since 4390 + 210 is 4600; the other two sit on the flow
    // pipe at 2200.
    pump(s, 5800, 4390);
    pump(s, 7600, 1990);
    return s;
}

std::vector<Drawing> make_drawings()
{
    std::vector<Drawing> d;

    // Schema_Borna_Ridazivav (0): heating plant with solar circuit and store.
    {
        Shapes s = heating_plant();
        // Spia_pompa1 is placed twice, under the pump on the flow pipe and above the one on the
        // return pipe. Both places name the same array, so a change to that lamp's position has to
        // be made for the right pump.
        d.push_back(drawing("Schema_Borna_Ridazivav", 0, std::move(s),
                            {box("TAccumulo", 6300, 4500), box("TBoiler", 6300, 3000), box("TIntern", 300, 1200),
                             box("TExter", 300, 1700), box("STAT_agitatore", 200, 4650), box("STAT_coclea1", 1500, 4650),
                             box("Temp_H2O_OUT", 4900, 1800), box("Temp_H2O_IN", 4900, 4700),
                             solar_state(3300, 20), box("TSolare", 4900, 500), box("Temp_Fumi", 3900, 700),
                             box("Stat_ventola", 2600, 5150), box("Spia_cronotermo", 1700, 1200),
                             lamp("Spia_pompa3", 7650, 2500), lamp("Spia_pompa1", 5350, 2500),
                             lamp("Spia_pompa1", 5850, 4000), lamp("Spia_pompa2", 7650, 1600),
                             lamp("Spia_pompa_solare", 6900, 1000), picture("Picture_coclea1", 1800, 4200),
                             picture("Picture_coclea_iniettore", 2300, 4200), picture("M_Gas", 3400, 3600)}));
    }
    // Schema_Borna_Ridazivav (1): the fuel feed.
    {
        Shapes s;
        boiler(s, 4200, 1800, 2600, 3300);
        silo(s, 300, 2400, 4200);
        // Centred on the auger's pipe: the pipe runs at 2400 + 1500 = 3900, and the circle reaches
        // from 3600 to 4200. It comes after the silo so that it covers the pipe.
        s.push_back({ShapeKind::Round, 2800, 3600, 600, 600, kDark, {}}); // star valve
        d.push_back(drawing("Schema_Borna_Ridazivav", 1, std::move(s),
                            {box("STAT_agitatore", 300, 4500), box("STAT_coclea1", 1900, 4500),
                             box("Temp_H2O_IN", 7000, 4500), box("Temp_H2O_OUT", 7000, 1900), box("Temp_Fumi", 5600, 400),
                             lamp("Spia_agitatore_silos", 900, 2100), lamp("Spia_stellare", 3000, 3300),
                             lamp("Spia_coclea1", 3700, 4200)}));
    }
    // Schema_Borna_Ridazivav (2): boiler room overview.
    {
        Shapes s = big_boiler(true);
        // Added last, so its wall, from y 4400 to 5400, covers part of the return pipe at 4500.
        // The indoor value stands on the wall and the outdoor one just below it.
        house(s, 6500, 3800);
        d.push_back(drawing("Schema_Borna_Ridazivav", 2, std::move(s),
                            {box("Temp_H2O_IN", 5500, 4600), box("Temp_H2O_OUT", 5500, 1700), box("Temp_Fumi", 4300, 300),
                             box("TIntern", 6700, 4950), box("TExter", 6700, 5500), lamp("Spia_pompa1", 6390, 2400),
                             lamp("Spia_pompa_ricircolo", 7290, 2400), lamp("Spia_griglia_mobile", 3300, 5200),
                             lamp("Spia_Rsic", 5000, 3000), lamp("Spia_coclea1", 2200, 4400),
                             lamp("Spia_stellare", 2700, 4400), lamp("Spia_agitatore_silos", 900, 2400)}));
    }
    // Schema_Borna_Standard (0): boiler with store, solar panel and house.
    {
        Shapes s = heating_plant();
        // Flow lines of the circuits, run by the animations.
        s.push_back({ShapeKind::Line, 5000, 2000, 1200, 0, kFlow, {}});
        // The two thin lines keep 200 twips clear of the pipes: the flow line at 2000 lies above
        // the pipe at 2200, the return line at 4800 below the pipe at 4600.
        s.push_back({ShapeKind::Line, 5000, 4800, 1200, 0, kReturn, {}});
        d.push_back(drawing("Schema_Borna_Standard", 0, std::move(s),
                            {box("TAccumulo", 6300, 4500), box("TIntern", 300, 1200), box("TExter", 300, 1700),
                             box("Spia_cronotermo", 1700, 1200), box("Stat_ventola", 2600, 5150), box("Temp_Fumi", 3900, 700),
                             box("TBoiler", 6300, 3000), box("TSolare", 4900, 500), solar_state(3300, 20),
                             box("Temp_H2O_IN", 4900, 4700), box("Temp_H2O_OUT", 4900, 1800), box("STAT_coclea1", 1500, 4650),
                             lamp("Spia_pompa3", 7650, 2500), lamp("Spia_pompa_solare", 6900, 1000),
                             lamp("Spia_pompa2", 7650, 1600), lamp("Spia_pompa1", 5350, 2500),
                             lamp("Spia_pompa1", 5850, 4000), picture("Picture_coclea1", 1800, 4200),
                             picture("M_Gas", 3400, 3600)}));
    }
    // Schema_Kelvaro_Vetra (0): pellet boiler with grate and exchanger cleaning.
    d.push_back(drawing("Schema_Kelvaro_Vetra", 0, big_boiler(true),
                        {box("Temp_Fumi", 4300, 300), box("Temp_H2O_OUT", 5500, 1700),
                         lamp("Spia_estrazione_ceneri", 4000, 5200), lamp("Spia_griglia_mobile", 3300, 5200),
                         lamp("Spia_agitatore_silos", 900, 2400), lamp("Spia_Clean_filtro_fumi", 4900, 1300),
                         lamp("Spia_coclea1", 2200, 4400), lamp("Spia_pompa1", 6390, 2400),
                         lamp("Spia_pompa_ricircolo", 7290, 2400)}));
    // Schema_Kelvaro_Pelto100 (0) and (1): steam boiler, front and side.
    for (int i = 0; i < 2; ++i) {
        // Both pictures carry the same places; only the second has the grate line.
        Shapes s = big_boiler(i == 1);
        // The gauge ends at x 6100, so the Pres_Vapore box at 6200 stands right beside it.
        s.push_back({ShapeKind::Round, 5600, 900, 500, 500, kSteel, {}}); // pressure gauge
        d.push_back(drawing("Schema_Kelvaro_Pelto100", i, std::move(s),
                            {box("Potenza_Ist_Kwh", 3100, 1400), box("Pres_Vapore", 6200, 1000),
                             box("Temp_H2O_IN", 5500, 4600), box("tmp_fiamma", 3300, 4000),
                             box("Temp_H2O_OUT", 5500, 1700), box("Temp_Fumi", 4300, 300),
                             lamp("Spia_pompa_ricircolo", 7290, 2400), lamp("Spia_pompa1", 6390, 2400),
                             lamp("Spia_estrazione_ceneri", 4000, 5200), lamp("Spia_agitatore_silos", 900, 2400),
                             lamp("Spia_coclea1", 2200, 4400)}));
    }
    // Schema_Kelvaro_BIG (0) and (1): large boiler; (1) with ash extraction.
    for (int i = 0; i < 2; ++i) {
        // These seven places belong to both pictures. The second adds the ash lamp to the list
        // here and the grate line to its shapes below.
        Places p{box("Temp_Fumi", 4300, 300),          box("Temp_H2O_OUT", 5500, 1700),
                 lamp("Spia_pompa_ricircolo", 7290, 2400), lamp("Spia_agitatore_silos", 900, 2400),
                 lamp("Spia_pompa1", 6390, 2400),       lamp("Spia_coclea1", 2200, 4400),
                 lamp("Spia_Clean_filtro_fumi", 4900, 1300)};
        if (i == 1)
            p.push_back(lamp("Spia_estrazione_ceneri", 4000, 5200));
        d.push_back(drawing("Schema_Kelvaro_BIG", i, big_boiler(i == 1), std::move(p)));
    }
    return d;
}

Drawing make_layout_drawing()
{
    // The ground is the same boiler and house as in Schema_Borna_Ridazivav (2). A part moved in
    // big_boiler therefore moves here too, and the rows and columns below are fitted around its
    // pipes.
    Shapes s = big_boiler(true);
    house(s, 6500, 3800);
    // The boxes and their captions cover this ground: a word drawn on it
    // ("Silo") would read as one more caption behind them.
    s.erase(std::remove_if(s.begin(), s.end(), [](const Shape& shape) { return shape.kind == ShapeKind::Text; }),
            s.end());
    // The layout boxes stand where a user would look for them first; the
    // layout file moves them.
    Places p;
    // Four columns of seven boxes, the twelve user values in rows of four
    // below them. Each caption runs to the next column; the longest ("Set
    // Temperatura caldaia") stands in the last column, where it has room.
    // No caption runs across a pipe, a line or a pump of the ground: the last
    // column leaves out the row of the flow pipe and its pumps, and the user
    // rows stand where their captions fall between the auger's pipe, the
    // return pipe and the grate.
    const char* const boxes[] = {"USR_Temp_Fumi",     "USR_tmp_fiamma",     "USR_Temp_H2O_OUT", "USR_Temp_H2O_IN",
                                 "USR_TExter",        "USR_TIntern",        "USR_Pres_Vapore",  "USR_Portata_LTora",
                                 "USR_Potenza_Ist_Kwh", "USR_M_Pompa1",     "USR_TBoiler",      "USR_TSolare",
                                 "USR_TAccumulo",     "USR_Spia_cronotermo", "USR_STAT_Pompa_ricircolo",
                                 "USR_STAT_Pompa1",   "USR_STAT_Pompa2",    "USR_STAT_Pompa3",  "USR_STAT_Rsic",
                                 "USR_STAT_stellare", "USR_STAT_coclea1",   "USR_STAT_coclea2", "USR_STAT_agitatore",
                                 "USR_STAT_griglia",  "USR_STAT_ceneri",    "USR_tmp_caldaia"};
    // The 26 boxes fill the columns from top to bottom in list order, so a name inserted in the
    // middle shifts every box after it.
    constexpr int kRows = 7;
    constexpr int kLastColumn = 3;
    constexpr int kFlowPipeRow = 4;
    int i = 0;
    for (const char* b : boxes) {
        const int column = i / kRows;
        int row = i % kRows;
        // The last column skips row 4. USR_tmp_caldaia, index 25, has column 25 / 7 = 3 and row 25
        // % 7 = 4, and moves down to row 5. The column has room for 28 names in all; the next one
        // would open a fifth column, where nothing is skipped.
        if (column == kLastColumn && row >= kFlowPipeRow)
            ++row;
        p.push_back(box(b, 100 + column * kLayoutColumn, kLayoutCaption + row * kLayoutPitch));
        ++i;
    }
    constexpr int kUserTop = 3960;
    // Element k goes to column k % 4 and row k / 4, so the user values run from left to right:
    // element 5 is second in the second row.
    for (int k = 0; k < 12; ++k)
        p.push_back(box("TEXT_user", 100 + (k % 4) * kLayoutColumn, kUserTop + (k / 4) * kLayoutPitch));
    // Placed one column to the right of the four that hold the boxes.
    p.push_back(picture("USR_M_Gas", 100 + 4 * kLayoutColumn, 600));
    return {QStringLiteral("Schema_caldaia_std"), 0, kWidth, kHeight, std::move(s), std::move(p)};
}

void flame(QPainter& p, const QRect& r, const QColor& c)
{
    // Two curves form a closed drop: from the top middle down the right side to the bottom middle,
    // then up the left side to the start. The outline uses whatever pen the caller has set:
    // paint_shapes leaves a darker one, state_picture none.
    QPainterPath path;
    path.moveTo(r.left() + r.width() / 2, r.top());
    path.cubicTo(r.right(), r.top() + r.height() / 2, r.right(), r.bottom(), r.left() + r.width() / 2, r.bottom());
    path.cubicTo(r.left(), r.bottom(), r.left(), r.top() + r.height() / 2, r.left() + r.width() / 2, r.top());
    p.setBrush(c);
    p.drawPath(path);
}

} // namespace

const std::vector<Drawing>& boiler_drawings()
{
    // Built at the first call and kept until the program ends, so callers may hold references to
    // the drawings.
    static const std::vector<Drawing> drawings = make_drawings();
    return drawings;
}

const Drawing& layout_drawing()
{
    static const Drawing d = make_layout_drawing();
    return d;
}

int place_width(const Place& place)
{
    // A width given with the place comes first; a width of 0 or less means the usual one for its
    // kind.
    if (place.width > 0)
        return place.width;
    switch (place.kind) {
    case PlaceKind::ValueBox: return kValueBoxWidth;
    case PlaceKind::Lamp: return kLampSide;
    case PlaceKind::Picture: return kPictureSide;
    }
    // Reached only by a value outside the three kinds. With no default label, a compiler that
    // checks enum switches can point out a kind added later.
    return 0;
}

void paint_shapes(QPainter& p, const std::vector<Shape>& shapes)
{
    // Whole-number division drops the remainder, and position and size are divided separately, so
    // edges that meet in twips can lie a pixel apart. Multiples of 15 avoid this: the pump at 1890
    // becomes 126 with a height of 28, and its centre falls on 140, the pixel row of the pipe at
    // 2100.
    const auto px = [](int twips) { return twips / 15; };
    p.setRenderHint(QPainter::Antialiasing);
    for (const Shape& s : shapes) {
        const QRect r(px(s.x), px(s.y), px(s.w), px(s.h));
        // Pen and brush are set afresh for each shape, because the line, pipe and text cases
        // replace the pen. Boxes, circles and flames keep this thin, darker outline.
        p.setPen(QPen(s.colour.darker(140), 1));
        p.setBrush(s.colour);
        switch (s.kind) {
        case ShapeKind::Box: p.drawRect(r); break;
        case ShapeKind::Round: p.drawEllipse(r); break;
        case ShapeKind::Line:
            p.setPen(QPen(s.colour, 2));
            // The end point is start plus extent. QRect's own right() and bottom() are one pixel
            // less, which would tilt a level line, whose height is 0.
            p.drawLine(r.topLeft(), QPoint(r.left() + r.width(), r.top() + r.height()));
            break;
        case ShapeKind::Pipe:
            // The flat cap ends the pipe exactly at its end points. Qt's default square cap would
            // run half the pen's width further, into the boiler or the silo.
            p.setPen(QPen(s.colour, 5, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(r.topLeft(), QPoint(r.left() + r.width(), r.top() + r.height()));
            break;
        case ShapeKind::Flame: flame(p, r, s.colour); break;
        case ShapeKind::Text:
            p.setPen(s.colour);
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, s.text);
            break;
        }
    }
}

QPixmap state_picture(bool compact, int index, int side)
{
    // Off, two pictures never chosen, ignition, running, alarm, shut-down, gas
    // (the compact row has no gas picture and starts its groups one earlier).
    static const QColor kColours[] = {Qt::gray, Qt::lightGray, Qt::lightGray, QColor(0xFF, 0xC0, 0x40),
                                      QColor(0xFF, 0x80, 0x00), Qt::red, QColor(0x40, 0x80, 0xFF), QColor(0x20, 0xA0, 0xFF)};
    // Brings a compact index onto the colour table of the full row. Index 0 stays as it is and the
    // others move up by one, so compact 4 becomes 5, the alarm triangle.
    const int group = compact && index > 0 ? index + 1 : index;
    QPixmap pm(side, side);
    // A new pixmap holds undefined pixels, so it is cleared before painting; the transparent
    // ground lets the window show around the shape.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // An index outside the table takes the colour at the nearer end instead of reading past the
    // array.
    const QColor c = kColours[qBound(0, group, 7)];
    if (group == 5) {
        QPolygon tri;
        tri << QPoint(side / 2, 1) << QPoint(side - 1, side - 1) << QPoint(1, side - 1);
        p.setBrush(c);
        p.drawPolygon(tri);
        // The painter has had no pen so far; the white stroke inside the triangle needs one.
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(side / 2, side / 3, side / 2, side * 2 / 3);
    } else {
        // The flame keeps a sixth of the side free at the left and right: a side of 48 gives a
        // flame 32 wide, starting at 8.
        flame(p, QRect(side / 6, 1, side * 2 / 3, side - 2), c);
    }
    return pm;
}

QPixmap indicator_picture(const QString& name, int side)
{
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kDark, 1));
    const QRect r(1, 1, side - 2, side - 2);
    // The gas and auger marks go by a part of the name, so M_Gas and USR_M_Gas share one picture,
    // as do Picture_coclea1 and Picture_coclea_iniettore. The match respects case, and the gas
    // test comes first. The badges further down need the whole name.
    if (name.contains(QLatin1String("Gas"))) {
        flame(p, r.adjusted(side / 6, 0, -side / 6, 0), QColor(0x30, 0x70, 0xFF));
    } else if (name.contains(QLatin1String("coclea"))) {
        p.setBrush(kSteel);
        p.drawRect(r.adjusted(0, side / 3, 0, -side / 3));
        for (int x = 2; x < side; x += side / 4)
            p.drawLine(x, side / 3, x + side / 8, side * 2 / 3);
    } else {
        // Clock, climate, thermostat and heating marks: a round badge with a letter.
        static const struct {
            const char* name;
            const char* letter;
            QColor colour;
        } badges[] = {{"PIC_M_RTC_ONOFF", "C", Qt::gray},       {"PIC_M_ZENTA_OFF", "Z", Qt::gray},
                      {"PIC_Heating_Boiler", "H", Qt::red},      {"PIC_M_Cronotermo", "T", QColor(0x00, 0xA0, 0x00)},
                      {"PIC_M_Cold_start", "F", QColor(0x40, 0x80, 0xFF)}, {"PIC_M_Zenta_Tint", "R", QColor(0x00, 0xA0, 0x00)},
                      {"PIC_M_Clock_manten", "M", QColor(0xFF, 0x90, 0x20)}};
        // A name missing from the badge table keeps these values and shows a grey badge with a
        // question mark.
        QString letter = QStringLiteral("?");
        QColor colour = Qt::gray;
        for (const auto& b : badges)
            if (name == QLatin1String(b.name)) {
                letter = QLatin1String(b.letter);
                colour = b.colour;
            }
        p.setBrush(colour);
        p.drawEllipse(r);
        // The dark pen set at the start has drawn the badge's rim; the letter needs white from
        // here on.
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setBold(true);
        // A size in pixels ties the letter to the badge, two thirds of its side, whatever the
        // screen's resolution; a size in points would change with it.
        f.setPixelSize(side * 2 / 3);
        p.setFont(f);
        p.drawText(r, Qt::AlignCenter, letter);
    }
    return pm;
}
