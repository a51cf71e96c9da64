/*
 * Places a status window's frame and fits the window around it, and gives status windows their
 * request cells and display timer. A derived window calls ask_and_start at the end of its loading;
 * closing or destruction stops the timer and sets the cells back to 0.
 */
#include "monitor/statuslayout.h"

#include "coreui/windowframe.h"
#include "datawindow/twips.h"
#include "link/richieste.h"

bool place_status_frame(QWidget* window, QWidget* frame, int extra_width_twips, int extra_height_twips)
{
    const QWidget* outer = window_frame(window);
    if (outer->isMinimized())
        return false;
    const TwipsRect f = twips_geometry(frame);
    set_twips_geometry(frame, {0, 100, f.width, f.height});
    if (outer->isMaximized())
        return true;
    const QSize wanted(twips_to_px(f.width + extra_width_twips), twips_to_px(f.height + extra_height_twips));
    // A resize raises resizeEvent, which leads back here through redraw_form in a window such as
    // Sondalog; the size test ends that round.
    if (window->size() != wanted)
        resize_window_frame(window, wanted + frame_decoration(window));
    return true;
}

StatusWindow::StatusWindow(int row, std::vector<int> columns, const QString& timer_name, int interval_ms,
                           QWidget* parent)
    : QWidget(parent), row_(row), columns_(std::move(columns))
{
    timer_.setObjectName(timer_name);
    timer_.setInterval(interval_ms);
    connect(&timer_, &QTimer::timeout, this, [this] { display_tick(); });
}

StatusWindow::~StatusWindow()
{
    release();
}

void StatusWindow::ask_and_start()
{
    for (int column : columns_)
        cell(column) = 1;
    timer_.start();
}

qint16& StatusWindow::cell(int column) const
{
    return richieste_query[row_][column];
}

void StatusWindow::release()
{
    // Both closeEvent and the destructor come here; the second pass must not clear cells that were
    // set again in between.
    if (released_)
        return;
    released_ = true;
    timer_.stop();
    for (int column : columns_)
        cell(column) = 0;
}

void StatusWindow::closeEvent(QCloseEvent* event)
{
    release();
    QWidget::closeEvent(event);
}

void StatusWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    redraw_form();
}
