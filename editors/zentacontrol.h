#pragma once
// The climate-control window: the controller's climate block, registers 1300
// to 1306 (OFF temperatures by day and night, curve slope, day and night
// corrections, room-temperature mode and room temperature), or that of an
// imported setup, written register by register and stored by coil 9, with
// the heating curve of the shown values between the boiler set minimum and
// maximum of the same source's temperature block.

#include "editors/curvewindow.h"

#include <array>

class OptionList;

inline const QString kZentaWindow = QStringLiteral("Zentacontrol");

constexpr int kZentaRow = 5;
constexpr int kZentaColumn = 16;        // the climate block
constexpr int kZentaGeneralColumn = 19; // the general parameters, asked once at opening
constexpr int kZentaFirstRegister = 1300;
constexpr int kZentaModeRegister = 1305;
constexpr int kClimateSaveCoil = 9;
constexpr int kZentaTextFields = 6;

class Zentacontrol : public CurveWindow {
public:
    explicit Zentacontrol(QWidget* parent = nullptr);

    // Text box i of the array Zentacontrol (0 to 5).
    QLineEdit* field(int i) const { return fields_[static_cast<size_t>(i)]; }
    OptionList* LB_TI00_mode() const { return mode_; }
    QGroupBox* Frame_clima() const { return frame(); }

    void set_tag() override;
    void set_language() override;

protected:
    void Form_Load() override;
    void sources_rebuilt() override;
    void draw_extra(DataSource source) override;
    bool declared() const override;

private:
    void build_rows();

    std::array<QLineEdit*, kZentaTextFields> fields_{};
    OptionList* mode_ = nullptr;
    bool rebuilt_ = false;
};
