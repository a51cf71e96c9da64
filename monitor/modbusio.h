#pragma once
// The expansion-bus diagnostics window: one frame per device of the
// controller's IO-device table, read through row 7 of the request-flag table
// (column 15 the table and its diagnostics, column 17 the mixing valves).
// Read-only; the texts come from busdiagnostics.h and busfamilies.h.

#include "monitor/busfamilies.h"

#include <QColor>
#include <QHash>
#include <QTimer>
#include <QWidget>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class Lamp;

inline const QString kModbusIoWindow = QStringLiteral("ModBus_IO");
constexpr int kModbusIoRow = 7;
constexpr int kModbusIoTableColumn = 15;
constexpr int kModbusIoValveColumn = 17;

class ModBus_IO : public QWidget {
public:
    explicit ModBus_IO(QWidget* parent = nullptr);
    ~ModBus_IO() override;

    void redraw_form();
    void cancella_campi();
    void display_tick();  // Timer_MBIO
    void valve_tick();    // Timer_valvole
    void double_click(int frame);
    void regs_click();

    bool debug_comunicazione() const { return debug_; }
    QGroupBox* frame(int k) const { return frames_[static_cast<std::size_t>(k)].box; }
    QGroupBox* sub_frame(int k, SubFrame which) const;
    QGroupBox* debug_frame(int k) const { return frames_[static_cast<std::size_t>(k)].debug; }
    // The text of a box of frame k by its name without the index ("MB_Regs"),
    // line ends as written (CR LF).
    QString box_text(int k, const QString& name) const;
    Lamp* lamp(int k, const QString& name) const;
    QColor frame_colour(int k) const;
    int columns() const { return columns_; }
    // The frames stand on a sheet that scrolls when they do not fit the window.
    QScrollArea* scroll_area() const { return scroll_; }
    QTimer& display_timer() { return timer_mbio_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Frame {
        QGroupBox* box = nullptr;
        QGroupBox* debug = nullptr;
        std::array<QGroupBox*, kSubFrameCount> subs{};
        QHash<QString, QWidget*> boxes;
        QHash<QString, Lamp*> lamps;
    };
    void build_frame(int k);
    QGroupBox* add_sub_frame(Frame& f, int k, SubFrame which, const QString& caption);
    void set_box(Frame& f, const QString& name, const QString& text);
    void show_type_view(Frame& f, int type);
    void show_frame_colour(Frame& f, bool not_found);
    void set_shown(int count);

    QScrollArea* scroll_;
    QWidget* sheet_;
    std::array<Frame, 15> frames_;
    int shown_ = -1; // frames shown by the last display tick; -1 before the first
    // Says why no device frame shows: no link, no data yet, or no device.
    QLabel* Label_nessuno_ = nullptr;
    bool debug_ = false;
    int columns_ = 4;
    QTimer timer_mbio_;
    QTimer timer_valvole_;
};
