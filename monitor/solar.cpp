/*
 * Shows the solar circuit as boxes and lamps laid over a plant drawing, refreshed by a timer. The
 * boxes and lamps are children of the drawing, so hiding it hides them too and leaves the notice
 * label beneath it in view. A tick first checks link and solar support, then needs both request
 * flags to read 2, and only then fills the boxes from the shared configuration, runtime and coil
 * records.
 */
#include "monitor/solar.h"

#include "core/programsettings.h"
#include "coreui/languageui.h"
#include "datawindow/bindings.h"
#include "datawindow/twips.h"
#include "link/datamap_params.h"
#include "link/datamap_runtime.h"
#include "link/identity.h"
#include "link/richieste.h"
#include "link/tcplink.h"
#include "monitor/solartexts.h"
#include "monitor/statuslayout.h"

using solar_layout::Place;

namespace {

constexpr int kRuntimeColumn = 20;
constexpr int kConfigColumn = 21;
constexpr int kFrameWidth = 8895;
constexpr int kFrameHeight = 6135;

} // namespace

Solar::Solar(QWidget* parent)
    : StatusWindow(kSolarRow, {kRuntimeColumn, kConfigColumn}, QStringLiteral("Timer_solare"), 2000, parent)
{
    setObjectName(kSolarWindow);
    setWindowTitle(QStringLiteral("Solar"));
    frame_ = new QGroupBox(QStringLiteral("Runtime Solar"), this);
    frame_->setObjectName(QStringLiteral("Frame_5"));
    set_twips_geometry(frame_, {0, 100, kFrameWidth, kFrameHeight});

    absent_ = new QLabel(QStringLiteral("Funzione NON presente / Function not avalable"), frame_);
    absent_->setObjectName(QStringLiteral("Label3"));
    absent_->setAlignment(Qt::AlignCenter);
    set_twips_geometry(absent_, {120, kFrameHeight / 2 - 300, kFrameWidth - 240, 600});

    // Created after the label in the same parent, so it is stacked above it; the tick uncovers the
    // label by hiding the picture.
    picture_ = new SolarDrawing(frame_);
    picture_->setObjectName(QStringLiteral("Picture1"));
    set_twips_geometry(picture_, {120, 240, solar_layout::kWidth, solar_layout::kHeight});

    tsolare_ = add_box("TSolare", solar_layout::kTSolare, false, true);
    status_ = add_box("Status_solare", solar_layout::kStatus, true, false);
    tboiler_ = add_box("TBoiler", solar_layout::kTBoiler, false, true);
    tset_ = add_box("TSETSol_reint", solar_layout::kTSet, false, false);
    pump_text_ = add_box("M_PompaSol", solar_layout::kPumpText, true, false);
    pump_lamp_ = add_lamp(QStringLiteral("Semap_pompa_solare"), solar_layout::kPumpLamp);
    boiler_lamp_ = add_lamp(array_name(QStringLiteral("Spia_pompa2"), 2), solar_layout::kBoilerLamp);

    // Load.
    set_objet_on_form(this, program_settings.font_text_combo, program_settings.font_text_label,
                      program_settings.font_button_tabs);
    // Set after set_objet_on_form has gone over the window, so that call cannot replace the
    // label's own size.
    QFont f = absent_->font();
    f.setPointSizeF(13.5);
    absent_->setFont(f);
    redraw_form();
    cancella_campi();
    ask_and_start();
}

ReadoutBox* Solar::add_box(const char* name, const Place& place, bool multi_line, bool centred)
{
    auto* b = new ReadoutBox(picture_, multi_line);
    b->setObjectName(QLatin1String(name));
    // A disabled box takes no focus or input. Its place below is relative to the picture, not to
    // the window.
    b->setEnabled(false);
    b->set_centred(centred);
    set_twips_geometry(b, {place.left, place.top, place.width, place.height});
    return b;
}

Lamp* Solar::add_lamp(const QString& name, const Place& place)
{
    auto* lamp = new Lamp(picture_, solar_lamp_colour(false));
    lamp->setObjectName(name);
    set_twips_geometry(lamp, {place.left, place.top, place.width, place.height});
    return lamp;
}

void Solar::redraw_form()
{
    place_status_frame(this, frame_, 200, 500);
}

void Solar::cancella_campi()
{
    for (ReadoutBox* b : {tsolare_, pump_text_, status_, tboiler_, tset_})
        b->setText(QString());
    pump_lamp_->set_colour(solar_lamp_colour(false));
    pump_lamp_->show();
}

void Solar::Timer_solare_Timer()
{
    if (!connesso_TCP || !scheda_connessa.SOLAR_SUPPORTED) {
        cancella_campi();
        picture_->hide();
        return;
    }
    picture_->show();
    // The values come from both blocks, so one fresh block alone is not enough: the old texts stay
    // and neither flag is changed.
    if (cell(kRuntimeColumn) != 2 || cell(kConfigColumn) != 2)
        return;
    // Storing 1 in both cells ends this pass; later ticks return above until both read 2 again.
    // Boxes emptied by a lost link therefore stay empty until then.
    cell(kRuntimeColumn) = 1;
    cell(kConfigColumn) = 1;
    pump_text_->setText(solar_pump_text(config_Solare.DTO, config_Solare.DTF));
    status_->setText(update_solar_state(Stato_Runtime_solare.Status_solare));
    tsolare_->setText(solar_temperature_text(Stato_Runtime_solare.TSolare));
    tboiler_->setText(solar_temperature_text(Stato_Runtime_solare.TBoiler));
    pump_lamp_->set_colour(solar_lamp_colour(solar_pump_on(coils_status)));
    tset_->setText(solar_set_text(config_Solare.Temp_CALD));
}
