#pragma once
// The PID loops window: the controller's three combustion loops drawn as block
// diagrams with their values over them, and five relative percentages as
// bars. Read-only; it asks for its blocks through row 9 of the request-flag
// table and hides its content without a TCP link or PID support.

#include "monitor/piddiagram.h"
#include "monitor/readoutbox.h"
#include "monitor/statuslayout.h"

#include <QGroupBox>
#include <QHash>
#include <QProgressBar>

constexpr int kPidRow = 9;
inline const QString kPidWindow = QStringLiteral("PID");

class PID : public StatusWindow {
public:
    explicit PID(QWidget* parent = nullptr);

    void redraw_form() override;
    void cancella_campi() override;
    void set_language();
    // One tick of Timer_PID.
    void Timer_PID_Timer();
    void display_tick() override { Timer_PID_Timer(); }

    // A box of PID_ventola, PID_coclea, PID_lambda or Calcolo_errore.
    ReadoutBox* box(const QString& array, int index) const;
    QProgressBar* bar(const QString& name) const;
    // The loops' not-connected crosses PID_V_NC, PID_C_NC, PID_O_NC.
    QWidget* cross(const QString& name) const;
    QGroupBox* Frame_PID() const { return frame_; }
    QTimer* Timer_PID() { return timer(); }

private:
    struct LoopView {
        PidLoop loop;
        const char* array;
        const char* cross;
    };
    QWidget* build_loop(PidLoop loop, const char* array, const char* labels, const char* cross, const char* title,
                        const char* picture);
    void build_percentages(QWidget* panel);
    ReadoutBox* add_box(QWidget* parent, const QString& array, int index, const pid_layout::Place& place,
                        bool multi_line = false);
    void draw_loop(const LoopView& view, const T_PID_stato& record);
    void set_bar(const char* name, int box, const BarSetting& setting, qint16 field);

    QGroupBox* frame_ = nullptr;
    QHash<QString, ReadoutBox*> boxes_;
    QHash<QString, QProgressBar*> bars_;
    QHash<QString, QWidget*> crosses_;
};
