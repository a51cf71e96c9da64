#pragma once
// Parts the boiler window's files share: a drawing painted from its
// description, and the controls every panel is built from.

#include "datawindow/twips.h"
#include "synoptic/drawings.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QString>

// One built-in drawing or the layout picture, painted from its description.
class BoilerPicture : public QFrame {
public:
    BoilerPicture(const Drawing& d, QWidget* parent) : QFrame(parent), drawing_(d)
    {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
        set_twips_geometry(this, {0, 0, d.width, d.height});
    }
    const Drawing& drawing() const { return drawing_; }

    // The layout picture's own picture. Clearing drops the drawing and any
    // picture and sets the size; a picture sizes the panel to itself.
    void clear_picture(const TwipsRect& size)
    {
        drawn_ = false;
        picture_ = QPixmap();
        set_twips_geometry(this, size);
        update();
    }
    // Back to the drawing it was built with, at the drawing's size, without a picture.
    void show_drawing()
    {
        drawn_ = true;
        picture_ = QPixmap();
        const TwipsRect at = twips_geometry(this);
        set_twips_geometry(this, {at.left, at.top, drawing_.width, drawing_.height});
        update();
    }
    void set_picture(const QPixmap& picture)
    {
        drawn_ = false;
        picture_ = picture;
        resize(picture.size());
        update();
    }
    const QPixmap& picture() const { return picture_; }
    bool drawn() const { return drawn_; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        QPainter p(this);
        if (drawn_)
            paint_shapes(p, drawing_.shapes);
        if (!picture_.isNull())
            p.drawPixmap(0, 0, picture_);
    }

private:
    const Drawing& drawing_;
    bool drawn_ = true;
    QPixmap picture_;
};

// The animation timers are named after their part: Timer_animazione_pompa1, ...
inline const QString kAnimationPrefix = QStringLiteral("Timer_animazione_");

namespace boiler_parts {
// A display-only value box.
QLineEdit* value_box(QWidget* parent);
// A caption at its place.
QLabel* label(QWidget* parent, const QString& text, const TwipsRect& r);
} // namespace boiler_parts
