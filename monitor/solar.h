#pragma once
// The solar window: the solar hot-water circuit's state, temperatures, pump
// switching differences, running pump and top-up set temperature over a
// picture of the plant. Read-only, texts fixed; it asks for its blocks
// through row 14 of the request-flag table and shows "Funzione NON presente"
// without a TCP link or solar support.

#include "datawindow/lamp.h"
#include "monitor/readoutbox.h"
#include "monitor/solardrawing.h"
#include "monitor/statuslayout.h"

#include <QGroupBox>
#include <QLabel>

constexpr int kSolarRow = 14;
inline const QString kSolarWindow = QStringLiteral("Solar");

class Solar : public StatusWindow {
public:
    explicit Solar(QWidget* parent = nullptr);

    void redraw_form() override;
    void cancella_campi() override;
    // One tick of Timer_solare.
    void Timer_solare_Timer();
    void display_tick() override { Timer_solare_Timer(); }

    ReadoutBox* TSolare() const { return tsolare_; }
    ReadoutBox* TBoiler() const { return tboiler_; }
    ReadoutBox* Status_solare() const { return status_; }
    ReadoutBox* TSETSol_reint() const { return tset_; }
    ReadoutBox* M_PompaSol() const { return pump_text_; }
    Lamp* Semap_pompa_solare() const { return pump_lamp_; }
    Lamp* Spia_pompa2() const { return boiler_lamp_; }
    SolarDrawing* Picture1() const { return picture_; }
    QLabel* Label3() const { return absent_; }
    QTimer* Timer_solare() { return timer(); }

private:
    ReadoutBox* add_box(const char* name, const solar_layout::Place& place, bool multi_line, bool centred);
    Lamp* add_lamp(const QString& name, const solar_layout::Place& place);

    QGroupBox* frame_ = nullptr;
    QLabel* absent_ = nullptr;
    SolarDrawing* picture_ = nullptr;
    ReadoutBox* tsolare_ = nullptr;
    ReadoutBox* status_ = nullptr;
    ReadoutBox* tboiler_ = nullptr;
    ReadoutBox* tset_ = nullptr;
    ReadoutBox* pump_text_ = nullptr;
    Lamp* pump_lamp_ = nullptr;
    Lamp* boiler_lamp_ = nullptr;
};
