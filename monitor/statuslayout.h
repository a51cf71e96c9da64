#pragma once
// What the status windows share: their cells of one request-flag row (asked
// at load, released at unload), the display timer, and the layout step that
// puts their frame at left 0, top 100 twips and sizes the window (its MDI
// frame when it has one) to the frame plus a margin, unless it is minimised
// or maximised.

#include <QTimer>
#include <QWidget>

#include <vector>

// False, with nothing moved, while the window is minimised.
bool place_status_frame(QWidget* window, QWidget* frame, int extra_width_twips, int extra_height_twips);

class StatusWindow : public QWidget {
public:
    ~StatusWindow() override;

    virtual void redraw_form() = 0;
    virtual void cancella_campi() = 0;
    // One tick of the display timer.
    virtual void display_tick() = 0;

protected:
    StatusWindow(int row, std::vector<int> columns, const QString& timer_name, int interval_ms,
                 QWidget* parent);
    // The end of loading: 1 into the window's cells, and the timer runs.
    void ask_and_start();
    qint16& cell(int column) const;
    QTimer* timer() { return &timer_; }

    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void release();

    int row_;
    std::vector<int> columns_;
    QTimer timer_;
    bool released_ = false;
};
