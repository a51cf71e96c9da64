#pragma once
// The charts window Graphics: ten series check boxes, the shown range (scroll
// bar for its first record, slider for its length), the chart and the export.
// It stands outside the main window's frame and, while it exists, offers its
// check boxes to the data-log reader.

#include "link/datalog.h"
#include "monitor/charts.h"

#include <QTimer>
#include <QWidget>

#include <array>

class QCategoryAxis;
class QChart;
class QChartView;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QSlider;
class QValueAxis;

inline const QString kChartsWindow = QStringLiteral("Graphics");

class ChartsWindow : public QWidget, public GraphCheckBoxes {
    Q_OBJECT
public:
    explicit ChartsWindow(QWidget* parent = nullptr);
    ~ChartsWindow() override;

    void redraw_form();
    void set_language();
    // Reads the shown range and redraws the chart.
    void SQL_log_dati();
    // The row labels of the shown range.
    QStringList datetime_onX();
    // The message of a chart point (series index, point index).
    void point_message(int series, int point);
    void export_clicked();
    void Timer_graphics_Timer();
    void Timer_msg_Timer();

    // GraphCheckBoxes
    int Count() const override { return kChartBoxes; }
    void set_visible(int index, bool visible) override;
    void uncheck(int index) override;

    QCheckBox* box(int i) const { return boxes_[static_cast<size_t>(i)]; }
    QScrollBar* scroll() const { return scroll_; }
    QSlider* slider() const { return slider_; }
    QChartView* chart_view() const { return view_; }
    QChart* chart() const;
    QLabel* message() const { return message_; }
    QTimer* graphics_timer() { return &timer_graphics_; }
    QTimer* msg_timer() { return &timer_msg_; }
    // The values drawn, by series (as last drawn): a row whose value is an
    // error code has none.
    const QList<QList<double>>& values() const { return values_; }
    const QStringList& row_labels() const { return labels_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void show_message(const QString& text);
    // Labels the time axis with as many sample times as fit in the plot's width.
    void fit_time_axis(qreal plot_width);

    QGroupBox* frame_;
    std::array<QCheckBox*, kChartBoxes> boxes_{};
    QScrollBar* scroll_;
    QSlider* slider_;
    QChartView* view_;
    QLabel* message_;
    QPushButton* export_;
    QTimer timer_graphics_;
    QTimer timer_msg_;
    QCategoryAxis* x_axis_;
    QValueAxis* y_axis_;
    QList<QList<double>> values_;
    QList<QList<double>> row_values_; // by series and chart row, NaN where nothing is drawn
    QStringList columns_;
    QStringList labels_;
    QList<QVariant> dates_; // the stored date of each chart row
};
