/*
 * Lays out a window of one frame with a heating curve in it, and shows the frame only while the
 * subclass reports the function as declared. The constructor builds the absence label, the frame,
 * the source header and the chart; helpers let a subclass add labels and place the buttons inside
 * the frame. The redraw and the start of a tick both end in show_frame(), so visibility follows
 * declared() with no flag kept here.
 */
#include "editors/curvewindow.h"

#include "datawindow/heatingcurve.h"
#include "datawindow/pictures.h"
#include "editors/climatefields.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kPicturePx[2] = {60, 70};
constexpr int kSaveWidth = 2200;
constexpr int kSaveHeight = 375;

} // namespace

CurveWindow::CurveWindow(DataWindowSetup setup, Layout layout, QWidget* parent)
    : DataWindow(std::move(setup), parent), layout_(std::move(layout))
{
    absent_ = new QLabel(this);
    absent_->setObjectName(QStringLiteral("Label3"));
    absent_->setStyleSheet(QStringLiteral("color: rgb(0, 128, 0); font-weight: bold;"));
    set_twips_geometry(absent_, {600, 1500, 9000, 400});
    frame_ = new QGroupBox(this);
    frame_->setObjectName(layout_.frame_name);
    // The filled background covers the label, which was created first and so lies beneath its
    // sibling; hiding the frame uncovers it.
    frame_->setAutoFillBackground(true);
    set_twips_geometry(frame_, {0, 100, layout_.frame_width, layout_.frame_height});
    build_source_header(frame_);
    chart_ = new HeatingCurveView(frame_);
    set_twips_geometry(chart_, layout_.chart);
}

QLabel* CurveWindow::add_label(const QString& name, const TwipsRect& r)
{
    auto* label = new QLabel(frame_);
    label->setObjectName(name);
    set_twips_geometry(label, r);
    return label;
}

void CurveWindow::place_buttons(int left, int top, int picture_left)
{
    save_button()->setParent(frame_);
    set_twips_geometry(save_button(), {left, top, kSaveWidth, kSaveHeight});
    // The picture may be missing, so the save button is placed before this check.
    if (!Drag_vormex())
        return;
    Drag_vormex()->setParent(frame_);
    Drag_vormex()->setFixedSize(kPicturePx[0], kPicturePx[1]);
    Drag_vormex()->setPixmap(controller_picture(kPicturePx[0], kPicturePx[1]));
    Drag_vormex()->move(twips_to_px(picture_left), twips_to_px(top));
    Drag_vormex()->hide();
}

void CurveWindow::show_frame()
{
    frame_->setVisible(declared());
}

void CurveWindow::redraw_form()
{
    if (minimised() || !frame_)
        return;
    set_twips_geometry(frame_, {0, 100, layout_.frame_width, layout_.frame_height});
    // The frame starts 100 twips down, so the extra 500 leaves 400 below it: a frame 6000 high
    // ends at 6100 in a window of 6500.
    resize_window(twips_to_px(layout_.frame_width + 200), twips_to_px(layout_.frame_height + 500));
    show_frame();
}

void CurveWindow::cancella_campi()
{
    const QString maker = RIC_Customer()->text();
    const QString model = RIC_Boiler()->text();
    DataWindow::cancella_campi();
    RIC_Customer()->setText(maker);
    RIC_Boiler()->setText(model);
}

void CurveWindow::Timer1_Timer()
{
    display_tick();
}

void CurveWindow::tick_started()
{
    show_frame();
}

std::optional<qint16> CurveWindow::written_value(QWidget* field, const FieldBinding& b) const
{
    if (auto* box = qobject_cast<QLineEdit*>(field))
        return typed_value(box->text());
    return DataWindow::written_value(field, b);
}
