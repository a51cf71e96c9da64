/*
 * Shows and edits one climate record, taken from the connected controller or from an imported
 * setup, with a heating curve beside the fields. The constructor creates the widgets, binds each
 * to a register and a value function, installs the selector and then loads the window. Widgets and
 * bindings are matched by object name, so the names in build_rows and zenta_bindings must agree.
 * On a redraw the source picks the record, and the curve takes its limits from that same source's
 * temperature block.
 */
#include "editors/zentacontrol.h"

#include "core/language.h"
#include "core/vocabulary.h"
#include "datawindow/heatingcurve.h"
#include "datawindow/optionlist.h"
#include "datawindow/twips.h"
#include "editors/climatefields.h"
#include "editors/climatetexts.h"
#include "link/datamap_arrays.h"
#include "link/datamap_params.h"
#include "link/identity.h"
#include "link/importedsetup.h"
#include "link/richieste.h"

#include <QGroupBox>
#include <QLineEdit>

namespace {

// Design places, in twips.
constexpr int kRowTop = 900;
constexpr int kRowStep = 400;
constexpr int kLabelLeft = 120;
constexpr int kLabelWidth = 3300;
constexpr int kFieldLeft = 3500;
constexpr int kFieldWidth = 1100;
constexpr int kListWidth = 1500;
constexpr int kFieldHeight = 315;
constexpr int kRows = 7;

DataWindowSetup zenta_setup()
{
    DataWindowSetup s;
    s.timer_name = QStringLiteral("Timer1");
    s.tick_ms = 1000;
    s.cells = RequestCells(kZentaRow, {{kZentaColumn, 0}});
    s.click_request = 1;
    s.target = {WriteTarget::Link::Tcp, 1};
    s.gate = WriteGate::None;
    s.save_coil = kClimateSaveCoil;
    s.save_name = QStringLiteral("SALVA_parametri_globali");
    s.reload_name.clear();
    return s;
}

// Any source other than File reads the controller's record. The result is a reference to the
// global, so it shows the values held at the moment of reading.
const T_RS485_Zentacontrol& climate(DataSource source)
{
    return source == DataSource::File ? file_RS485_Zentacontrol : RS485_Zentacontrol;
}

const T_config_temperature& temperatures(DataSource source)
{
    return source == DataSource::File ? file_config_temperature : config_temperature;
}

// Only the member pointer is captured; the record is chosen on each call, so a bound field follows
// new polled or imported values without being bound again.
std::function<qint16(DataSource)> climate_value(qint16 T_RS485_Zentacontrol::*member)
{
    return [member](DataSource source) { return climate(source).*member; };
}

BindingTable zenta_bindings()
{
    const QString degrees = QStringLiteral("°C");
    // Boxes 0 to 4 take registers 1300 to 1304. The mode list holds 1305, so box 5 goes with 1306.
    const auto text = [](int i, qint16 T_RS485_Zentacontrol::*member, int reg, const QString& unit) {
        FieldBinding b;
        b.control = array_name(QStringLiteral("Zentacontrol"), i);
        b.reg = b.reg_no_pid = reg;
        b.form.keys = KeyFamily::Signed;
        b.form.unit = unit;
        b.value = climate_value(member);
        return b;
    };
    FieldBinding mode;
    mode.control = QStringLiteral("LB_TI00_mode");
    mode.list = true;
    mode.reg = mode.reg_no_pid = kZentaModeRegister;
    mode.value = climate_value(&T_RS485_Zentacontrol::TI00_mode); // entries filled by the window
    return {
        text(0, &T_RS485_Zentacontrol::KK0_giorno, 1300, degrees),
        text(1, &T_RS485_Zentacontrol::KK1_notte, 1301, degrees),
        text(2, &T_RS485_Zentacontrol::KKP1_pendenza, 1302, QString()),
        text(3, &T_RS485_Zentacontrol::KKG_corr_day, 1303, degrees),
        text(4, &T_RS485_Zentacontrol::KKN_corr_night, 1304, degrees),
        mode,
        text(5, &T_RS485_Zentacontrol::TI01_temp, 1306, degrees),
    };
}

} // namespace

// build_rows must come before Form_Load, which uses mode_. A virtual call made here reaches this
// class's version, not an override in a further subclass.
Zentacontrol::Zentacontrol(QWidget* parent)
    : CurveWindow(zenta_setup(), {QStringLiteral("Frame_clima"), 13400, 5900, {5200, 800, 8050, 4900}}, parent)
{
    setObjectName(kZentaWindow);
    build_rows();
    set_zenta_initial_captions(this);
    bind_fields(zenta_bindings());
    set_selector(std::make_unique<ClimateSelector>());
    Form_Load();
}

void Zentacontrol::build_rows()
{
    // Rows in their designed order: the five curve and OFF values, the mode
    // list, the room temperature.
    for (int row = 0; row < kRows; ++row) {
        const int top = kRowTop + row * kRowStep;
        add_label(array_name(QStringLiteral("Label_zenta"), row),
                  {kLabelLeft, top + 15, kLabelWidth, kFieldHeight - 30});
        if (row == 5) {
            mode_ = new OptionList(frame());
            mode_->setObjectName(QStringLiteral("LB_TI00_mode"));
            set_twips_geometry(mode_, {kFieldLeft, top, kListWidth, kFieldHeight});
            continue;
        }
        // The list takes row 5 and has no text box, so row 6 falls back to box 5 and the array has
        // no gap.
        const int i = row < 5 ? row : 5;
        auto* box = new QLineEdit(frame());
        box->setObjectName(array_name(QStringLiteral("Zentacontrol"), i));
        set_twips_geometry(box, {kFieldLeft, top, kFieldWidth, kFieldHeight});
        fields_[static_cast<size_t>(i)] = box;
    }
    // The buttons start 150 twips below the last row: 900 + 7 * 400 + 150 = 3850.
    place_buttons(kLabelLeft, kRowTop + kRows * kRowStep + 150, kFieldLeft);
}

void Zentacontrol::Form_Load()
{
    // Cleared before the base load, so that afterwards it tells whether sources_rebuilt ran during
    // that load.
    rebuilt_ = false;
    DataWindow::Form_Load();
    // The fields are emptied after set_tag at opening: the list keeps its
    // entry only when the selector was rebuilt.
    if (!rebuilt_)
        mode_->setCurrentIndex(-1);
    // Asks once for the general parameters, whose column also covers the temperature block that
    // gives draw_extra its curve limits.
    richieste_query[kZentaRow][kZentaGeneralColumn] = 1;
}

void Zentacontrol::set_tag()
{
    // Runs again whenever the sources are rebuilt, so the list is cleared first; otherwise its
    // entries would be doubled.
    DataWindow::set_tag();
    // The room-temperature modes are added as the table holds them.
    mode_->clear();
    // Entry k comes from table position k, so an index in the list is also a position in the
    // table.
    for (int k = 0; k < STR_Temp_interna.size(); ++k)
        mode_->addItem(get_enum_string(k, STR_Temp_interna));
    // Selects entry 1 when there are at least two, entry 0 when there is one, and -1, no entry,
    // when the table is empty.
    mode_->setCurrentIndex(qMin(1, mode_->count() - 1));
}

void Zentacontrol::sources_rebuilt()
{
    rebuilt_ = true;
    setup().cells.ask();
    set_tag();
}

void Zentacontrol::set_language()
{
    set_zenta_language(this);
}

// The imported flag counts only when it is exactly -1, while the controller's is tested for plain
// truth.
bool Zentacontrol::declared() const
{
    // An imported setup declares it only with its climate section read.
    return scheda_connessa.ZENTA_SUPPORTED ||
           (file_header_parm.ZENTA_SUPPORTED == -1 && parametri_importati({9}));
}

void Zentacontrol::draw_extra(DataSource source)
{
    // Leaves the chart as it was when the imported setup does not declare climate control.
    if (source == DataSource::File && file_header_parm.ZENTA_SUPPORTED != -1)
        return;
    const T_RS485_Zentacontrol& z = climate(source);
    const T_config_temperature& t = temperatures(source);
    MSChart1()->draw({z.KKP1_pendenza, z.KKG_corr_day, z.KKN_corr_night, t.F40_TH_Caldaia_min, t.F41_TH_Caldaia_max});
}
