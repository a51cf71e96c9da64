#pragma once
// What the climate-control and mixing-valves windows share: one frame that
// holds the source header, the fields, the save button, the controller
// picture and the heating curve; the frame shows while the connected
// controller or the imported setup declares the window's function, and a
// label behind it says "function absent" otherwise. The display tick brings
// the selector up to date and shows or hides the frame before the view.

#include "datawindow/datawindow.h"
#include "datawindow/twips.h"

class HeatingCurveView;
class QGroupBox;

class CurveWindow : public DataWindow {
public:
    QGroupBox* frame() const { return frame_; }
    QLabel* Label3() const { return absent_; }
    HeatingCurveView* MSChart1() const { return chart_; }

    // The display tick.
    void Timer1_Timer();
    void redraw_form() override;
    // Empties the fields and disarms the edit flag; the selector, the curve
    // and the maker and model boxes keep what they show.
    void cancella_campi() override;

protected:
    struct Layout {
        QString frame_name;
        int frame_width = 0;  // twips
        int frame_height = 0; // twips
        TwipsRect chart;      // within the frame
    };
    CurveWindow(DataWindowSetup setup, Layout layout, QWidget* parent);

    // Whether the connected controller or the imported setup declares the function.
    virtual bool declared() const = 0;
    // The frame follows the declaration before the view is drawn.
    void tick_started() override;
    void show_frame();
    // A label on the frame.
    QLabel* add_label(const QString& name, const TwipsRect& r);
    // The save button at (left, top) and the controller picture at picture_left, top.
    void place_buttons(int left, int top, int picture_left);
    // A typed field's register value; the lists as the base reads them.
    std::optional<qint16> written_value(QWidget* field, const FieldBinding& b) const override;

private:
    Layout layout_;
    QGroupBox* frame_ = nullptr;
    QLabel* absent_ = nullptr;
    HeatingCurveView* chart_ = nullptr;
};
