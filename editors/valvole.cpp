#include "editors/valvole.h"

#include "core/conversions.h"
#include "core/vocabulary.h"
#include "datawindow/heatingcurve.h"
#include "datawindow/optionlist.h"
#include "datawindow/twips.h"
#include "editors/climatefields.h"
#include "editors/climatetexts.h"
#include "link/datamap_arrays.h"
#include "link/identity.h"
#include "link/importedsetup.h"
#include "link/registermap.h"
#include "link/richieste.h"
#include "link/tcplink.h"
#include "datawindow/importedselector.h"

#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>

namespace {

// Design places, in twips.
constexpr int kRowTop = 900;
constexpr int kRowStep = 380;
constexpr int kLabelLeft = 120;
constexpr int kLabelWidth = 5400;
constexpr int kFieldLeft = 5600;
constexpr int kFieldWidth = 1100;
constexpr int kListWidth = 1800;
constexpr int kFieldHeight = 315;
constexpr int kControllerSlots = kValvoleLast + 1;
constexpr int kFileSlots = kFileValvoleLast + 1;

DataWindowSetup valvole_setup()
{
    DataWindowSetup s;
    s.timer_name = QStringLiteral("Timer1");
    s.tick_ms = 1000;
    s.cells = RequestCells(kValvoleRow, {{kValvoleColumn, 0}});
    s.click_request = 1;
    s.target = {WriteTarget::Link::Tcp, 1};
    s.gate = WriteGate::None;
    s.save_coil = kValveSaveCoil;
    s.save_name = QStringLiteral("SALVA_eventi_orologio");
    s.reload_name.clear();
    return s;
}

// Valve k of a source; nothing where the source has no such slot, and no
// imported valve the last import did not read from its file.
const T_Valvola_miscelatrice* valve_at(DataSource source, int k)
{
    if (source == DataSource::File)
        return k >= 0 && k < kFileSlots && file_parti_importate.valvole.contains(k + 1)
                   ? &file_RS485_Valvole_Miscelatrici[static_cast<size_t>(k)]
                   : nullptr;
    return k >= 0 && k < kControllerSlots ? &RS485_Valvole_Miscelatrici[static_cast<size_t>(k)] : nullptr;
}

// A field of the shown valve, whole (byte -1) or one byte of its register,
// read from either source at the same number. A valve that has no partner in
// the other source is compared with itself, so it is drawn unmarked.
std::function<qint16(DataSource)> valve_value(const int* shown, qint16 T_Valvola_miscelatrice::*member, int byte)
{
    return [shown, member, byte](DataSource source) -> qint16 {
        const T_Valvola_miscelatrice* v = valve_at(source, *shown);
        if (!v)
            v = valve_at(source == DataSource::File ? DataSource::Controller : DataSource::File, *shown);
        if (!v)
            return 0;
        const qint16 raw = v->*member;
        // A register without data has no bytes either: both halves show "Not data".
        if (byte < 0 || raw == kNoData)
            return raw;
        return static_cast<qint16>(get_byte(raw, byte));
    };
}

BindingTable valvole_bindings(const int* shown)
{
    using V = T_Valvola_miscelatrice;
    const auto list = [shown](const char* name, const TextTable* names, int byte) {
        FieldBinding b;
        b.control = QLatin1String(name);
        b.list = true;
        b.reg = b.reg_no_pid = kValveModeRegister;
        b.names = names;
        b.value = valve_value(shown, &V::VM0_PMP_modo, byte);
        return b;
    };
    const auto text = [shown](int i, qint16 V::*member, int reg, int byte) {
        FieldBinding b;
        b.control = array_name(QStringLiteral("Valvola_misc"), i);
        b.reg = b.reg_no_pid = reg;
        b.form.keys = KeyFamily::Signed;
        b.value = valve_value(shown, member, byte);
        return b;
    };
    return {
        list("sel_VM0_modo", &STR_modo_valvola_misc, 0),
        list("sel_P12_modo", &STR_modo_pompe_gemellate, 1),
        text(0, &V::THM_miscelatr, 1101, -1),
        text(1, &V::THX_miscelatr, 1102, -1),
        text(2, &V::KP1_pendenza, 1103, -1),
        text(3, &V::KG_corr_day, 1104, -1),
        text(4, &V::KN_corr_night, 1105, -1),
        text(5, &V::THV_miscelatr, 1106, -1),
        text(6, &V::TV0_Time_Regolaz, 1107, -1),
        text(7, &V::TV1_miscelatr, kValveTimeRegister, 0),
        text(8, &V::TV1_miscelatr, kValveTimeRegister, 1),
    };
}

} // namespace

Valvole_miscelatrici::Valvole_miscelatrici(QWidget* parent)
    : CurveWindow(valvole_setup(), {QStringLiteral("Frame_valvole"), 13750, 6200, {7600, 800, 6000, 5200}}, parent)
{
    setObjectName(kValvoleWindow);
    sel_ricetta()->setObjectName(QStringLiteral("Sel_valvole"));
    build_rows();
    set_mixvalve_initial_captions(this);
    bind_fields(valvole_bindings(&shown_valve_));
    set_selector(std::make_unique<ImportedSelector>(ImportedSelector::Rules{
        .controller_count = [] { return qMin<int>(scheda_connessa.MAX_VALV_MISCEL, kControllerSlots); },
        .imported = &file_parti_importate.valvole,
        .file_slots = kFileSlots}));
    Form_Load();
}

void Valvole_miscelatrici::build_rows()
{
    // Rows top down: the two modes, then the seven whole registers, TV1, TP.
    const int labels[] = {0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 10};
    for (int row = 0; row < 11; ++row) {
        const int top = kRowTop + row * kRowStep;
        add_label(array_name(QStringLiteral("Label_valvole"), labels[row]),
                  {kLabelLeft, top + 15, kLabelWidth, kFieldHeight - 30});
        if (row < 2) {
            auto* list = new OptionList(frame());
            list->setObjectName(QLatin1String(row == 0 ? "sel_VM0_modo" : "sel_P12_modo"));
            set_twips_geometry(list, {kFieldLeft, top, kListWidth, kFieldHeight});
            (row == 0 ? valve_mode_ : pump_mode_) = list;
            continue;
        }
        auto* box = new QLineEdit(frame());
        box->setObjectName(array_name(QStringLiteral("Valvola_misc"), row - 2));
        set_twips_geometry(box, {kFieldLeft, top, kFieldWidth, kFieldHeight});
        fields_[static_cast<size_t>(row - 2)] = box;
    }
    place_buttons(kLabelLeft, kRowTop + 11 * kRowStep + 150, kFieldLeft - 2500);
}

bool Valvole_miscelatrici::declared() const
{
    // An imported setup declares them only with a valve its import read.
    return scheda_connessa.VALV_MISCEL_SUPPORTED ||
           (file_header_parm.VALV_MISCEL_SUPPORTED == -1 && !file_parti_importate.valvole.isEmpty());
}

int Valvole_miscelatrici::controller_valves() const
{
    return connesso_TCP ? qBound(0, int{scheda_connessa.MAX_VALV_MISCEL}, kControllerSlots) : 0;
}

void Valvole_miscelatrici::Form_Load()
{
    DataWindow::Form_Load();
    show_frame();
    setup().cells.set(declared() ? 1 : 0);
}

void Valvole_miscelatrici::set_language()
{
    set_mixvalve_language(this);
}

void Valvole_miscelatrici::selector_clicked()
{
    // Until the chosen valve is drawn its fields show nothing and take no
    // edit, so nothing of the valve shown before reaches the chosen one.
    DataWindow::selector_clicked();
    cancella_campi();
    awaiting_draw_ = true;
}

void Valvole_miscelatrici::form_cmd_to_slave(int cmd, int startreg, int newval, bool pwd_conf, bool refrs)
{
    if (awaiting_draw_) {
        set_campo_modificato(false);
        return;
    }
    DataWindow::form_cmd_to_slave(cmd, startreg, newval, pwd_conf, refrs);
}

void Valvole_miscelatrici::show_view(DataSource, const ViewIdentity&)
{
    shown_valve_ = selected_item().index;
    awaiting_draw_ = false;
    Wait_msg()->hide();
}

void Valvole_miscelatrici::draw_extra(DataSource source)
{
    if (source == DataSource::Controller || file_header_parm.VALV_MISCEL_SUPPORTED == -1) {
        const T_Valvola_miscelatrice* v = valve_at(source, shown_valve_);
        if (v)
            MSChart1()->draw({v->KP1_pendenza, v->KG_corr_day, v->KN_corr_night, v->THM_miscelatr, v->THX_miscelatr});
    }
    // The field the user is typing into keeps its edit across the redraw.
    if (!edits().editing_field())
        set_campo_modificato(false);
}

int Valvole_miscelatrici::field_register(const FieldBinding&, int tag, bool drop) const
{
    if (tag < kValveFirstRegister || tag >= kValveFirstRegister + kValveStride)
        return kNoRegister;
    const SelectorItem item = selected_item();
    if (item.source == DataSource::None)
        return kNoRegister;
    if (drop) {
        // File valve k goes to controller valve k, when the controller has one
        // and the valve has been drawn.
        if (awaiting_draw_ || item.source != DataSource::File || item.index >= controller_valves())
            return kNoRegister;
        return tag + kValveStride * item.index;
    }
    // An edit of a file valve goes no further than form_cmd_to_slave.
    if (item.source == DataSource::File)
        return tag;
    return tag + kValveStride * item.index;
}

std::optional<QString> Valvole_miscelatrici::drop_record_missing() const
{
    const SelectorItem item = selected_item();
    if (item.source != DataSource::File)
        return std::nullopt;
    return record_missing(RepeatedRecord::MixingValve, item.index);
}

std::optional<qint16> Valvole_miscelatrici::written_value(QWidget* field, const FieldBinding& b) const
{
    // A field that shares its register with another writes its own byte; the
    // write reads the register when it is sent and keeps the other byte as
    // the controller holds it then (the user did not touch that one).
    if (field == valve_mode_ || field == pump_mode_) {
        const std::optional<quint8> v = list_byte(static_cast<OptionList*>(field)->currentIndex());
        return v ? std::optional<qint16>(*v) : std::nullopt;
    }
    if (field == fields_[7] || field == fields_[8]) {
        const std::optional<quint8> v = typed_byte(static_cast<QLineEdit*>(field)->text());
        return v ? std::optional<qint16>(*v) : std::nullopt;
    }
    return CurveWindow::written_value(field, b);
}

int Valvole_miscelatrici::write_code(QWidget* field) const
{
    // TV1 and the valve's mode are the low bytes, TP and the pump's the high.
    // A one-byte write that cannot compose its other byte names its field.
    const bool low = field == valve_mode_ || field == fields_[7];
    const bool high = field == pump_mode_ || field == fields_[8];
    if (low || high)
        byte_write_from(field);
    if (low)
        return kWriteLowByte;
    if (high)
        return kWriteHighByte;
    return CurveWindow::write_code(field);
}

bool Valvole_miscelatrici::eventFilter(QObject* watched, QEvent* event)
{
    // The twin-pump list is never dragged.
    if (watched == pump_mode_ && event->type() == QEvent::MouseButtonPress)
        return false;
    return CurveWindow::eventFilter(watched, event);
}
