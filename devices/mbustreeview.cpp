/*
 * Shows a node list in a tree widget and draws the pictures that go with it in code, so no image
 * files are loaded. fill() builds the items and stores each node's key and image name in item data
 * roles; item() searches by that key, and nodes() turns the items back into a list that can be
 * compared with the one put in. The frame lays the tree out in twips, with a decorative picture
 * over its lower right corner.
 */
#include "devices/mbustreeview.h"

#include "coreui/windowframe.h"
#include "datawindow/twips.h"

#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kImageSide = 16;
constexpr int kPictureWidth = 1200;  // twips
constexpr int kPictureHeight = 900;

// A new pixmap's pixels are undefined until filled, so the fill has to come before any painting.
QPixmap transparent(int w, int h)
{
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

// Any name other than FOUND gets the "i" disc. Shapes are fractions of side, so the image scales.
QPixmap mbus_tree_image(const QString& name, int side)
{
    QPixmap pixmap = transparent(side, side);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The one-pixel inset leaves room for the outline, which would otherwise be cut at the
    // pixmap's edge.
    const QRectF disc(1, 1, side - 2, side - 2);
    if (name == kMBusImageFound) {
        // A green disc with a tick.
        p.setPen(QPen(QColor(0x1E, 0x6B, 0x2A), 1));
        p.setBrush(QColor(0x3C, 0xB0, 0x4A));
        p.drawEllipse(disc);
        QPainterPath tick;
        tick.moveTo(side * 0.27, side * 0.52);
        tick.lineTo(side * 0.44, side * 0.70);
        tick.lineTo(side * 0.75, side * 0.32);
        p.setPen(QPen(Qt::white, std::max(1.5, side / 8.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    } else {
        // A blue disc with an "i".
        p.setPen(QPen(QColor(0x1A, 0x4C, 0x8C), 1));
        p.setBrush(QColor(0x3A, 0x7B, 0xD5));
        p.drawEllipse(disc);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // The stem is one w wide and the dot 1.4 w, both centred on side / 2; at side 16, w is
        // about 2.3.
        const double w = side / 7.0;
        p.drawEllipse(QRectF(side / 2.0 - w * 0.7, side * 0.2, w * 1.4, w * 1.4));
        p.drawRect(QRectF(side / 2.0 - w / 2, side * 0.42, w, side * 0.38));
    }
    return pixmap;
}

QPixmap mbus_corner_picture(int width, int height)
{
    // A heat meter: a grey body with its display, a button and two pipe ends.
    QPixmap pixmap = transparent(width, height);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width;
    const double h = height;
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
    p.setBrush(QColor(0x9A, 0x9A, 0x9A));
    // The pipe ends come first because the body, starting at 0.14 of the width, must cover their
    // inner ends, which reach 0.18.
    p.drawRect(QRectF(0, h * 0.72, w * 0.18, h * 0.16));
    p.drawRect(QRectF(w * 0.82, h * 0.72, w * 0.18, h * 0.16));
    p.setBrush(QColor(0xE8, 0xE8, 0xE4));
    p.drawRoundedRect(QRectF(w * 0.14, h * 0.06, w * 0.72, h * 0.88), w * 0.08, w * 0.08);
    p.setBrush(QColor(0x9C, 0xC4, 0x8C));
    const QRectF display(w * 0.24, h * 0.18, w * 0.52, h * 0.26);
    p.drawRect(display);
    p.setPen(QColor(0x20, 0x30, 0x20));
    QFont font = p.font();
    // The lower bound keeps the size valid for tiny pictures; a height of 60 gives 9.6, cut to 9.
    font.setPixelSize(std::max(6, static_cast<int>(h * 0.16)));
    p.setFont(font);
    p.drawText(display, Qt::AlignCenter, QStringLiteral("kWh"));
    // Back to the grey outline, since the button would otherwise take the text's dark pen.
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
    p.setBrush(QColor(0xD0, 0x3A, 0x2F));
    p.drawEllipse(QPointF(w * 0.5, h * 0.66), w * 0.06, w * 0.06);
    return pixmap;
}

MBusTreeView::MBusTreeView(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("TreeView1"));
    setHeaderHidden(true);
    setColumnCount(1);
    setIconSize(QSize(kImageSide, kImageSide));
}

// Clearing deletes the old items, so pointers got from item() before this call must not be used
// afterwards.
void MBusTreeView::fill(const MBusTree& nodes)
{
    clear();
    QHash<QString, QTreeWidgetItem*> by_key;
    for (const MBusTreeNode& node : nodes) {
        // A parent must come earlier in the list than its children; a key not yet seen gives
        // nullptr and the node lands at the top level.
        QTreeWidgetItem* parent = node.parent.isEmpty() ? nullptr : by_key.value(node.parent);
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
        item->setText(0, node.text);
        item->setData(0, kMBusKeyRole, node.key);
        if (!node.image.isEmpty()) {
            item->setIcon(0, QIcon(mbus_tree_image(node.image, kImageSide)));
            // An icon cannot be turned back into its name, so the name is kept for nodes().
            item->setData(0, kMBusKeyRole + 1, node.image);
        }
        by_key.insert(node.key, item);
    }
}

// Walks the items one by one; the const_cast is there because the iterator takes a non-const
// widget, and nothing is changed.
QTreeWidgetItem* MBusTreeView::item(const QString& key) const
{
    for (QTreeWidgetItemIterator it(const_cast<MBusTreeView*>(this)); *it; ++it)
        if ((*it)->data(0, kMBusKeyRole).toString() == key)
            return *it;
    return nullptr;
}

// Items come parent first, then children, so a list with each root directly followed by its
// children returns in the same order.
MBusTree MBusTreeView::nodes() const
{
    MBusTree out;
    for (QTreeWidgetItemIterator it(const_cast<MBusTreeView*>(this)); *it; ++it) {
        const QTreeWidgetItem* parent = (*it)->parent();
        out.push_back({(*it)->data(0, kMBusKeyRole).toString(), (*it)->text(0),
                       parent ? parent->data(0, kMBusKeyRole).toString() : QString(),
                       (*it)->data(0, kMBusKeyRole + 1).toString()});
    }
    return out;
}

// Swallows printable characters, which would otherwise start the view's search by typing. Arrow
// keys carry no text and Enter only a control character, so they still reach the base class.
void MBusTreeView::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    if (!text.isEmpty() && text.front().isPrint()) {
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

MBusTreeFrame::MBusTreeFrame(const QString& title, QWidget* parent)
    : QGroupBox(title, parent), tree_(new MBusTreeView(this)), picture_(new QLabel(this))
{
    setObjectName(QStringLiteral("Frame_tree"));
    picture_->setObjectName(QStringLiteral("Picture_ista"));
    picture_->setPixmap(mbus_corner_picture(twips_to_px(kPictureWidth), twips_to_px(kPictureHeight)));
    picture_->setFixedSize(twips_to_px(kPictureWidth), twips_to_px(kPictureHeight));
    // The picture overlaps the tree, so it must stay above it in the stacking order.
    picture_->raise();
}

void MBusTreeFrame::place(int left, int top, int width, int height)
{
    set_twips_geometry(this, {left, top, width, height});
    set_twips_geometry(tree_, {50, 250, width - 200, height - 350});
    // In a frame 5000 twips wide the tree ends at 4850 and the picture at 4800, so the picture
    // stays inside the tree's right edge.
    set_twips_geometry(picture_, {width - kPictureWidth - 200, height - kPictureHeight - 200, kPictureWidth,
                                  kPictureHeight});
}

// Closes the frame that window_frame gives for the widget, not the widget itself.
void mbus_close_window(QWidget* window)
{
    window_frame(window)->close();
}
