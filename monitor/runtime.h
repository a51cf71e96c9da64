#pragma once
// The runtime status window: the connected controller's identity, three live
// values of the runtime block and, over a picture of its board, the function
// of every terminal, the raw words of the analogue channels and outputs and
// the state of the digital inputs and the safety thermostat. Read-only; it
// asks for its blocks through row 12 of the request-flag table and stays
// loaded when the link closes, emptying its boxes on every tick.

#include "monitor/readoutbox.h"
#include "monitor/statuslayout.h"

#include <QGroupBox>
#include <QHash>

constexpr int kRuntimeRow = 12;
inline const QString kRuntimeWindow = QStringLiteral("Runtime");

class Runtime : public StatusWindow {
public:
    explicit Runtime(QWidget* parent = nullptr);

    // The window pattern's operations.
    void redraw_form() override;
    void cancella_campi() override;
    void set_language();
    // One tick of Timer_runtime.
    void Timer_runtime_Timer();
    void display_tick() override { Timer_runtime_Timer(); }

    ReadoutBox* box(const QString& array, int index) const;
    QGroupBox* Frame_M2() const { return frame_m2_; }
    QGroupBox* Frame_M3() const { return frame_m3_; }
    QTimer* Timer_runtime() { return timer(); }

private:
    void build_frame(QGroupBox* frame, bool third);
    ReadoutBox* add_box(QWidget* parent, const QString& array, int index, int left, int top, int width,
                        int height, bool multi_line = true);
    void add_label(QWidget* parent, const QString& text, int left, int top, int width);
    void set_box(const char* array, int index, const QString& text);
    void write_identity();
    void write_inputs();
    void write_outputs();
    void write_lights(qint16 generation);

    QGroupBox* frame_ = nullptr;
    QGroupBox* frame_m2_ = nullptr;
    QGroupBox* frame_m3_ = nullptr;
    QHash<QString, ReadoutBox*> boxes_;
};
