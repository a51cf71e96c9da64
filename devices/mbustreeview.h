#pragma once
// What the two M-Bus windows share on screen: the meter tree (a tree view
// whose items carry their key, filled from a node list, that drops every
// character key typed into it), its frame with the corner picture, and the
// tree's images "FOUND" and "INFO", all drawn by our own code.

#include "devices/mbustree.h"

#include <QGroupBox>
#include <QPixmap>
#include <QTreeWidget>

class QLabel;

// The data role that holds an item's key.
constexpr int kMBusKeyRole = Qt::UserRole;

QPixmap mbus_tree_image(const QString& name, int side);
QPixmap mbus_corner_picture(int width, int height);

class MBusTreeView : public QTreeWidget {
public:
    explicit MBusTreeView(QWidget* parent);

    // Removes every item and adds the nodes in order, each under its parent.
    void fill(const MBusTree& nodes);
    // The item with the key, or nullptr.
    QTreeWidgetItem* item(const QString& key) const;
    // The tree as nodes again (key, text, parent key, image), in display order.
    MBusTree nodes() const;

    void keyboardSearch(const QString&) override {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The frame "Frame_tree" with the tree "TreeView1" and the picture
// "Picture_ista" in its lower right corner.
class MBusTreeFrame : public QGroupBox {
public:
    MBusTreeFrame(const QString& title, QWidget* parent);

    MBusTreeView* tree() const { return tree_; }
    QLabel* picture() const { return picture_; }
    // Places the frame (twips) and lays out the tree and the picture in it.
    void place(int left, int top, int width, int height);

private:
    MBusTreeView* tree_;
    QLabel* picture_;
};

// Closes the window through its outer frame.
void mbus_close_window(QWidget* window);
