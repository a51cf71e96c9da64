/*
 * Paints a stylised controller board from plain shapes, with proportions taken mostly from the
 * widget's current size, so it follows a resize. The board goes down first, then the terminal
 * rows, tracks, processor, jack and generation text; later shapes cover earlier ones, so the order
 * matters.
 */
#include "monitor/boarddrawing.h"

#include <QPainter>

namespace {

void terminal_row(QPainter& p, const QRectF& area, int count)
{
    // An empty row draws nothing, and the division below never sees zero.
    if (count <= 0)
        return;
    const qreal step = area.width() / count;
    for (int i = 0; i < count; ++i) {
        // A block fills the middle 70% of its step: 10 terminals across 200 give steps of 20,
        // blocks 14 wide and gaps of 6.
        const QRectF block(area.left() + i * step + step * 0.15, area.top(), step * 0.7, area.height());
        p.setBrush(QColor(40, 110, 190));
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(block);
        p.setBrush(QColor(200, 200, 200));
        // Centres lie a third of the block apart and the diameter is at most that third, so the
        // two screws never overlap.
        const qreal screw = std::min(block.width() / 3.0, block.height() * 0.5);
        for (int s = 0; s < 2; ++s)
            p.drawEllipse(QPointF(block.left() + block.width() * (s + 1) / 3.0, block.center().y()), screw / 2,
                          screw / 2);
    }
}

} // namespace

BoardDrawing::BoardDrawing(const QString& generation, int top_terminals, int bottom_terminals, QWidget* parent)
    : QWidget(parent), generation_(generation), top_(top_terminals), bottom_(bottom_terminals)
{
}

void BoardDrawing::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the outline, which straddles the board's edge.
    const QRectF board = QRectF(rect()).adjusted(4, 4, -4, -4);
    p.setPen(QPen(QColor(0, 70, 0), 2));
    p.setBrush(QColor(20, 120, 60));
    p.drawRoundedRect(board, 8, 8);

    const qreal h = board.height();
    terminal_row(p, QRectF(board.left() + 8, board.top() + 6, board.width() - 16, h * 0.12), top_);
    terminal_row(p, QRectF(board.left() + 8, board.bottom() - 6 - h * 0.12, board.width() - 16, h * 0.12),
                 bottom_);

    // Tracks from the terminal rows to the processor.
    const QRectF cpu(board.center().x() - board.width() * 0.12, board.center().y() - h * 0.14,
                     board.width() * 0.24, h * 0.28);
    p.setPen(QPen(QColor(200, 170, 60), 1.5));
    for (int i = 0; i < 8; ++i) {
        // The half step centres the tracks: a processor 80 wide has them at 5, 15, up to 75.
        const qreal x = cpu.left() + cpu.width() * (i + 0.5) / 8;
        // The 6 and 0.12 repeat the terminal rows' margin and height; change them together, or the
        // tracks miss the blocks.
        p.drawLine(QPointF(x, cpu.top()), QPointF(x, board.top() + 6 + h * 0.12));
        p.drawLine(QPointF(x, cpu.bottom()), QPointF(x, board.bottom() - 6 - h * 0.12));
    }
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(30, 30, 30));
    p.drawRect(cpu);
    p.setPen(Qt::white);
    p.drawText(cpu, Qt::AlignCenter, QStringLiteral("CPU"));

    // Ethernet jack on the left, the generation mark on the right.
    const QRectF jack(board.left() + 10, board.center().y() - h * 0.1, board.width() * 0.08, h * 0.2);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(190, 190, 190));
    p.drawRect(jack);
    p.setBrush(QColor(60, 60, 60));
    p.drawRect(jack.adjusted(jack.width() * 0.2, jack.height() * 0.25, -jack.width() * 0.2, -jack.height() * 0.25));
    QFont f = font();
    f.setBold(true);
    // A fixed point size: unlike the shapes, this text does not scale with the widget.
    f.setPointSize(16);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(cpu.right(), cpu.top(), board.right() - cpu.right(), cpu.height()), Qt::AlignCenter,
               generation_);
}
