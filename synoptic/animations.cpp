/*
 * Steps and draws the moving parts of the boiler pictures, with no access to the window itself.
 * The step functions take the present state (lit segments, or a frame counter passed by reference)
 * and advance it, so the caller keeps it from tick to tick. The frame number that frame_tick
 * returns goes on to a drawing function, which paints the frame from scratch. The flow lines are a
 * fixed table, cut into segments once, on first use.
 */
#include "synoptic/animations.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

bool mark_runs(const QString& mark)
{
    // Text that is not a number, the empty mark included, converts to 0.0 and so counts as stop.
    return mark.trimmed().toDouble() != 0.0;
}

void animazione_flusso(std::vector<bool>& segments, bool stop)
{
    if (segments.empty())
        return;
    if (stop) {
        std::fill(segments.begin(), segments.end(), false);
        return;
    }
    const size_t last = segments.size() - 1;
    // With none lit, k stays at the last segment and the wrap below lights segment 0. From 0 1 0
    // the step gives 0 0 1, and the next one 1 0 0.
    size_t k = last;
    bool found = false;
    for (size_t i = segments.size(); i-- > 0;)
        if (segments[i]) {
            k = i;
            found = true;
            break;
        }
    if (found)
        segments[k] = false;
    segments[k == last ? 0 : k + 1] = true;
}

FrameTick frame_tick(qint16& counter, int frames, bool picture_shown, bool run)
{
    FrameTick tick;
    const bool picture = picture_shown && frames > 0;
    // Stopping shows frame 1 but leaves the counter alone, so a later run goes on from where it
    // was.
    if (!run) {
        if (picture)
            tick.frame = 1;
        tick.stop = true;
        return tick;
    }
    if (!picture) {
        counter = 0;
        return tick;
    }
    if (counter < 0 || counter >= frames) // left from the other list
        counter = 0;
    // The counter is the index from 0 of the next frame: at 25 of 26 this shows frame 26 and wraps
    // to 0.
    tick.frame = counter + 1;
    ++counter;
    if (counter >= frames)
        counter = 0;
    return tick;
}

int auger_frames(bool standard_shown, bool ridazivav_shown)
{
    if (standard_shown)
        return kAugerStandardFrames;
    if (ridazivav_shown)
        return kAugerRidazivavFrames;
    return 0;
}

namespace {

// A path from point to point cut into count equal segments.
std::vector<FlowSegment> cut(std::initializer_list<QPoint> corners, int count)
{
    std::vector<QPoint> pts(corners);
    double total = 0;
    for (size_t i = 1; i < pts.size(); ++i)
        total += QLineF(pts[i - 1], pts[i]).length();
    const auto at = [&](double d) {
        for (size_t i = 1; i < pts.size(); ++i) {
            const QLineF leg(pts[i - 1], pts[i]);
            if (d <= leg.length() || i + 1 == pts.size())
                return leg.pointAt(leg.length() > 0 ? std::min(1.0, d / leg.length()) : 0.0).toPoint();
            d -= leg.length();
        }
        return pts.back();
    };
    std::vector<FlowSegment> out;
    // The corners 6200,4800 to 5000,4800 to 5000,4300 measure 1700, so three parts end at 566.7,
    // 1133.3 and 1700 along the path. A segment's end and the next one's start come from the same
    // expression, so they meet.
    for (int i = 0; i < count; ++i)
        out.push_back({at(total * i / count), at(total * (i + 1) / count)});
    return out;
}

} // namespace

const std::vector<FlowLine>& flow_lines()
{
    static const std::vector<FlowLine> lines{
        {"Line_circuito1_fredda", "pompa1", cut({{6200, 4800}, {5000, 4800}, {5000, 4300}}, 3)},
        {"Line_circuito1_calda", "pompa1", cut({{5000, 2300}, {5000, 2000}, {6200, 2000}}, 3)},
        {"Line_circuito1b_fredda", "pompa1", cut({{6200, 4800}, {6200, 4100}}, 2)},
        {"Line_circuito1b_calda", "pompa1", cut({{6200, 2000}, {6200, 2700}}, 2)},
        {"Line_circuito2_fredda", "pompa2", cut({{8400, 2400}, {8400, 2900}, {7400, 2900}, {7400, 4800}}, 4)},
        {"Line_circuito2_calda", "pompa2", cut({{6200, 2000}, {7400, 2000}, {7400, 1800}, {8400, 1800}}, 4)},
        {"Line_circuito_solare_fredda", "pompaSol",
         cut({{6200, 3600}, {6700, 3600}, {6700, 1300}, {5600, 1300}, {5600, 900}}, 7)},
        {"Line_circuito_solare_calda", "pompaSol", cut({{4600, 900}, {4600, 1500}, {6000, 1500}, {6000, 3300}}, 5)},
        {"Line_circuito_gas", "", cut({{3000, 5600}, {3000, 4300}, {3400, 4300}}, 8)},
    };
    return lines;
}

QPixmap auger_frame(int frames, int frame, int side)
{
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Frame 1 has phase 0 and the last frame is one step short of a whole period, so the wrap to
    // frame 1 shows no jump.
    const double phase = frames > 0 ? (frame - 1) / static_cast<double>(frames) : 0.0;
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(QColor(200, 200, 200));
    const QRectF tube(1, side * 0.3, side - 2, side * 0.4);
    p.drawRect(tube);
    // The flight of the screw: a wave that moves along the tube.
    QPainterPath flight;
    for (int x = 2; x < side - 2; ++x) {
        const double y = tube.center().y() + tube.height() * 0.4 * qSin((x / (side / 3.0) - phase) * 2 * M_PI);
        if (x == 2)
            flight.moveTo(x, y);
        else
            flight.lineTo(x, y);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(160, 90, 20), 2));
    p.drawPath(flight);
    return pm;
}

QPixmap injector_frame(int frame, int side)
{
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The plunger goes in and comes back over the frames.
    const double travel = qSin((frame - 1) / static_cast<double>(kInjectorFrames) * M_PI);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(QColor(210, 210, 210));
    p.drawRect(QRectF(1, side * 0.35, side - 2, side * 0.3));
    p.setBrush(QColor(120, 120, 200));
    // At side 30 the plunger is 10.5 wide with 17.5 pixels of travel: x is 1 at frame 1 and about
    // 18.3 at frames 6 and 7.
    const double w = side * 0.35;
    p.drawRect(QRectF(1 + travel * (side - w - 2), side * 0.38, w, side * 0.24));
    return pm;
}
