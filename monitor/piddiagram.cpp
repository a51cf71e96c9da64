/*
 * Paints the fixed block diagram behind a loop's value boxes, and the red cross widget laid over
 * it. Places from pid_layout are in twips and go through px() or pt() before they reach the
 * painter, while head sizes, gaps and stubs are added afterwards in pixels. PidDiagram::paintEvent
 * draws the frame common to the loops first and then the output end picked by loop_. No live value
 * enters the drawing.
 */
#include "monitor/piddiagram.h"

#include "datawindow/twips.h"

#include <QPainter>
#include <QPainterPath>

using namespace pid_layout;

namespace {

// Divides as double so that a place which is not a whole number of pixels keeps its fraction;
// integer division would shift edges and centres against each other.
QRectF px(const Place& p)
{
    return {p.left / double(kTwipsPerPixel), p.top / double(kTwipsPerPixel), p.width / double(kTwipsPerPixel),
            p.height / double(kTwipsPerPixel)};
}

QPointF pt(int x, int y)
{
    return {x / double(kTwipsPerPixel), y / double(kTwipsPerPixel)};
}

// The head is two strokes of `head` pixels that start at the tip. The helper line runs backwards,
// from tip to tail, so turning it by 25 degrees either way gives strokes that lie back along the
// shaft whatever way the arrow faces.
void arrow(QPainter& p, QPointF from, QPointF to, qreal head = 5)
{
    p.drawLine(from, to);
    const QLineF line(to, from);
    // For an arrow pointing right the backward line has angle 180, so the two strokes leave the
    // tip at 205 and 155 degrees.
    const QLineF a = QLineF::fromPolar(head, line.angle() + 25).translated(to);
    const QLineF b = QLineF::fromPolar(head, line.angle() - 25).translated(to);
    p.drawLine(a);
    p.drawLine(b);
}

// Leaves its pale yellow brush set on the painter, so a filled shape drawn later must choose its
// own brush, as node() and the auger bar do.
void block(QPainter& p, const Place& place, const QString& caption, Qt::Alignment align = Qt::AlignHCenter)
{
    const QRectF r = px(place);
    p.setBrush(QColor(255, 255, 225));
    p.drawRect(r);
    if (!caption.isEmpty())
        p.drawText(r.adjusted(3, 1, -3, -1), align | Qt::AlignTop, caption);
}

void group(QPainter& p, const QRectF& r, const QString& caption)
{
    // Without save and restore the dashed pen and the empty brush would carry over into the blocks
    // and lines drawn next.
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(90, 90, 160), 1, Qt::DashLine));
    p.drawRoundedRect(r, 4, 4);
    p.setPen(QColor(60, 60, 140));
    p.drawText(r.adjusted(4, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, caption);
    p.restore();
}

// The plus stands outside the circle's upper left; the minus outside its lower right, or its upper
// right when minus_below is false. Both use a font at 80 percent, which restore() drops again,
// while the white brush stays set.
void node(QPainter& p, const Place& place, bool minus_below)
{
    const QRectF r = px(place);
    p.setBrush(Qt::white);
    p.drawEllipse(r);
    QFont small = p.font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    p.save();
    p.setFont(small);
    p.drawText(QRectF(r.left() - 10, r.top() - 10, 10, 10), Qt::AlignCenter, QStringLiteral("+"));
    p.drawText(minus_below ? QRectF(r.right(), r.bottom(), 10, 10) : QRectF(r.right(), r.top() - 10, 10, 10),
               Qt::AlignCenter, QStringLiteral("-"));
    p.restore();
}

QPointF left_mid(const Place& pl)
{
    return px(pl).adjusted(0, 0, 0, 0).topLeft() + QPointF(0, px(pl).height() / 2);
}
QPointF right_mid(const Place& pl)
{
    return px(pl).topRight() + QPointF(0, px(pl).height() / 2);
}

} // namespace

PidDiagram::PidDiagram(PidLoop loop, QWidget* parent) : QWidget(parent), loop_(loop) {}

void PidDiagram::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(235, 240, 248));
    p.setPen(QPen(Qt::black, 1));

    group(p, px({100, 250, 4100, 2000}), QStringLiteral("PID"));
    group(p, px({100, 2800, 1400, 1550}), QStringLiteral("Ingresso"));
    group(p, px({2250, 2500, 1950, 1750}), QStringLiteral("AT"));
    group(p, px({4250, 400, 950, 1100}), QStringLiteral("Uscita"));

    block(p, kSetpoint, QStringLiteral("Setpoint"));
    block(p, kMisura, QStringLiteral("Misura"));
    block(p, kPidBlock, QStringLiteral("PID"), Qt::AlignRight);
    block(p, kAtBlock, QStringLiteral("AT"));
    block(p, kDiBlock, QStringLiteral("D/I"));
    node(p, kNode, true);

    // Set point into the node, the measurement up into it, the error into the PID block.
    arrow(p, right_mid(kSetpoint), left_mid(kNode));
    // The measurement runs right to the x of the node's centre and then up, so its arrow enters
    // the circle from below, beside the minus sign. In twips the corner is at x 1800 (1650 + 150)
    // and y 3325 (3100 + 225).
    const QPointF node_bottom(px(kNode).center().x(), px(kNode).bottom());
    const QPointF misura_right = right_mid(kMisura);
    p.drawLine(misura_right, QPointF(node_bottom.x(), misura_right.y()));
    arrow(p, QPointF(node_bottom.x(), misura_right.y()), node_bottom);
    arrow(p, right_mid(kNode), left_mid(kPidBlock));
    // The error and the output feed the AT block; its heavy arrow points up into the PID block.
    const qreal error_x = px(kNode).right() + 12;
    // The tap for the error drops 12 pixels right of the node, from the node's middle height to
    // that of the AT block.
    p.drawLine(QPointF(error_x, right_mid(kNode).y()), QPointF(error_x, left_mid(kAtBlock).y()));
    arrow(p, QPointF(error_x, left_mid(kAtBlock).y()), left_mid(kAtBlock));
    // The tap for the output runs down 8 pixels left of the D/I block, and its arrow points left
    // into the AT block.
    const qreal out_x = px(kDiBlock).left() - 8;
    p.drawLine(QPointF(out_x, right_mid(kPidBlock).y()), QPointF(out_x, right_mid(kAtBlock).y()));
    arrow(p, QPointF(out_x, right_mid(kAtBlock).y()), right_mid(kAtBlock));
    // Keeps the 4 pixel pen to this one arrow; the lines after restore() are thin again.
    p.save();
    p.setPen(QPen(Qt::black, 4));
    arrow(p, QPointF(px(kAtBlock).center().x(), px(kAtBlock).top()),
          QPointF(px(kPidBlock).center().x(), px(kPidBlock).bottom()), 8);
    p.restore();
    arrow(p, right_mid(kPidBlock), left_mid(kDiBlock));

    const QPointF di_out = right_mid(kDiBlock);
    if (loop_ == PidLoop::Fans) {
        // The output meets a vertical rail 20 pixels left of both nodes. The rail spans their
        // centres, 475 to 1575 twips, and the output at 925 joins it in between.
        const qreal split_x = px(kUpperNode).left() - 20;
        p.drawLine(di_out, QPointF(split_x, di_out.y()));
        p.drawLine(QPointF(split_x, left_mid(kUpperNode).y()), QPointF(split_x, left_mid(kLowerNode).y()));
        for (const Place& n : {kUpperNode, kLowerNode}) {
            arrow(p, QPointF(split_x, left_mid(n).y()), left_mid(n));
            node(p, n, true);
            arrow(p, right_mid(n), right_mid(n) + QPointF(40, 0));
            // The correction comes in from 30 pixels below, on the side of the minus sign.
            arrow(p, QPointF(px(n).center().x(), px(n).bottom() + 30),
                  QPointF(px(n).center().x(), px(n).bottom()));
        }
    } else if (loop_ == PidLoop::Augers) {
        arrow(p, di_out, left_mid(kAugerNode));
        node(p, kAugerNode, true);
        arrow(p, QPointF(px(kAugerNode).center().x(), px(kAugerNode).bottom() + 30),
              QPointF(px(kAugerNode).center().x(), px(kAugerNode).bottom()));
        // Takes x from the bar and y from the node to stay level: the node's centre is at 925
        // twips, the bar's at 1075.
        arrow(p, right_mid(kAugerNode), QPointF(px(kAugerBar).left(), right_mid(kAugerNode).y()));
        p.setBrush(QColor(120, 120, 120));
        p.drawRect(px(kAugerBar));
        arrow(p, QPointF(px(kAugerBar).right(), px(kAugerBar).top() + 6),
              QPointF(px(kAugerBar).right() + 15, px(kAugerBar).top() + 6));
        arrow(p, QPointF(px(kAugerBar).right(), px(kAugerBar).bottom() - 6),
              QPointF(px(kAugerBar).right() + 15, px(kAugerBar).bottom() - 6));
    } else {
        // The plain end is 1300 twips long, converted by pt() because di_out is already in pixels.
        p.drawLine(di_out, di_out + pt(1300, 0));
    }
}

NcCross::NcCross(QWidget* parent) : QWidget(parent)
{
    // The cross lies over other widgets, so mouse events have to pass through to what is beneath
    // it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void NcCross::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 0, 0), 3));
    // The inset keeps the ends of the 3 pixel strokes from being clipped at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -3);
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.topRight());
}
