#pragma once
// The device families of the controller's expansion bus and what each shows
// of a device record: the texts of its boxes and the colours of its lamps.
// Plain functions over a record, its slot in the table and the type codes of
// the connected protocol version; numbers follow the current locale.

#include "link/datamap_arrays.h"

#include <QColor>
#include <QString>
#include <QtGlobal>

#include <utility>
#include <vector>

enum class BusFamily {
    None,
    Delta,
    Agile,
    Atv12,
    Atv212,
    Atv61,
    Atv320,
    PowerFlex40,
    PowerMeter,
    IoModule,
    Climate,
    Lambda1,
    Lambda2,
};

// The type sub-frames of a device frame.
enum class SubFrame { None, Io, Vmix, Lambda, Horiba, Delta, Altivar312, Altivar212, PowerFlex40, Agile, Pm700 };
constexpr int kSubFrameCount = 10; // Io to Pm700
// The sub-frame's name without the frame index ("MB_DELTA").
QString sub_frame_name(SubFrame frame);

// An inclusive range of type codes; a range whose first code is below 1 (a
// family the version lacks, or no log-in yet) holds no code.
struct TypeRange {
    int first = 0;
    int last = -1;
    bool holds(int code) const { return first >= 1 && code >= first && code <= last; }
};

// The type codes the families are picked by.
struct BusTypeCodes {
    TypeRange delta, agile, atv12, atv212, atv61, atv320, powerflex40, powerflex_25b, pm700;
    std::vector<int> io_modules, climate_modules, lambda_first_layout, lambda_second_layout;
    int zenta_m4 = -1;
};

// The codes of the DEV_ constants in force; under protocol 1.5.2, where code 5
// is the gas-analyser interface, the Lambda-M4 layout matches no slot.
BusTypeCodes current_bus_type_codes();

BusFamily bus_family(int type, const BusTypeCodes& codes);
SubFrame sub_frame_of(BusFamily family);
// The sub-frame a double click turns to: the family's, or PowerFlex 40 for
// the 25B drives, which no family fills.
SubFrame double_click_sub_frame(int type, const BusTypeCodes& codes);

// What a family needs beyond the record.
struct BusContext {
    BusTypeCodes codes;
    bool valves_supported = false;
    int max_valves = 0;
    const std::array<T_Valvola_miscelatrice, kValvoleLast + 1>* valves = nullptr;
};

// A climate module's first zone: the upper four dip switches number the
// module, and module m serves zones 2m + 1 and 2m + 2.
int climate_first_zone(int dip_switch);
// Valve record n of a module whose first zone is zone: zeros when the
// controller reports fewer valves than that zone or the array lacks the record.
T_Valvola_miscelatrice climate_valve_record(int n, int zone, const BusContext& context);
// The valve mode's name: the low byte of the record's first word.
QString climate_valve_mode(const T_Valvola_miscelatrice& record);

// The boxes and lamps one family writes; a box that keeps its text is absent.
// Names are without the frame index ("DELTA_output_Freq", "MB_FUNZ").
struct FamilyView {
    BusFamily family = BusFamily::None;
    std::vector<std::pair<QString, QString>> texts;
    std::vector<std::pair<QString, QColor>> lamps;
    // The text given to a box, or a null text when the family leaves it.
    QString text(const QString& box) const;
    QColor lamp(const QString& name) const;
};

FamilyView family_view(const T_RS485_MB_IO& device, int index, const BusContext& context);

// Number texts of the frames.
QString divided_text(qint16 value, double divisor);
// The current pattern "##.##": no leading zero, the decimal separator always
// written, at most two decimals.
QString pattern_2_decimals(double value);

// The status texts of the drives; a null text where the box keeps its text.
QString altivar_state_text(qint16 word);
QString altivar212_status_text(qint16 word);
QString powerflex40_status_text(qint16 word);

inline const QColor kLampGrey{192, 192, 192};
inline const QColor kLampYellow{255, 255, 0};
inline const QColor kLampRed{255, 0, 0};
