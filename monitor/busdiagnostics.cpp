/*
 * Turns the controller's shared device table into the texts of the diagnostics window without
 * touching a widget. current_bus_snapshot gathers the globals into one BusSnapshot, and bus_frames
 * walks its table, skips the slots that are not to be shown and builds a BusFrameContent for each
 * remaining one. The caption, status and record texts are made here, while family_view supplies
 * the boxes and lamps that depend on the device type. The counts that come from the controller are
 * clamped before they bound a loop over an array.
 */
#include "monitor/busdiagnostics.h"

#include "core/conversions.h"
#include "core/programsettings.h"
#include "core/texttable.h"
#include "core/valuedisplay.h"
#include "core/vocabulary.h"
#include "link/identity.h"
#include "link/presets.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Callers cast signed registers to quint16 first, so that -1 reads FFFF instead of being widened
// with its sign.
QString hex(int value)
{
    return QString::number(value, 16).toUpper();
}

// Each flag brings its own leading space, so the result can be appended directly to a status text
// and is empty when neither bit is set.
QString status_flags(qint16 stato)
{
    QString text;
    if ((stato & 0x08) != 0)
        text += QStringLiteral(" Oc");
    if ((stato & 0x10) != 0)
        text += QStringLiteral(" Fs");
    return text;
}

// A slot without a type still appears when its not-found bit is set; service mode shows the empty
// slots too.
bool shown(const T_RS485_MB_IO& d, bool service_mode)
{
    return d.Tipo != 0 || (d.Stato & kStatoNotFound) != 0 || service_mode;
}

} // namespace

int bus_grid_columns(int window_width_twips, int frame_width_twips)
{
    // Guards the division below against a zero width. With frames of 3495 twips, a window of 20000
    // gives 5 columns and one of 9000 still gives 4.
    if (frame_width_twips <= 0)
        return 4;
    // Whole frames only: a column that does not fit would be cut at the edge.
    return std::max(4, window_width_twips / frame_width_twips);
}

BusSnapshot current_bus_snapshot(bool debug_comunicazione)
{
    BusSnapshot s;
    s.devices = num_dispositivi_RS485;
    // The table and the valve array are held by pointer and go on following the shared state,
    // whereas the counts and low_err are copies taken now.
    s.table = &RS485_MB_IO;
    s.data_registers = registri_dispositivo_RS485[0];
    s.rx_bytes = registri_dispositivo_RS485[1];
    s.low_err = RS485_MB_IO_LOW_ERR;
    s.service_mode = program_settings.modo_E;
    s.debug_comunicazione = debug_comunicazione;
    s.context.codes = current_bus_type_codes();
    s.context.valves_supported = scheda_connessa.VALV_MISCEL_SUPPORTED;
    s.context.max_valves = scheda_connessa.MAX_VALV_MISCEL;
    s.context.valves = &RS485_Valvole_Miscelatrici;
    return s;
}

std::vector<BusFrameContent> bus_frames(const BusSnapshot& s)
{
    std::vector<BusFrameContent> frames;
    if (s.table == nullptr)
        return frames;
    // The reported count is limited to the table's size, and the loop also ends at fifteen frames.
    // Skipped slots do not use up a frame.
    const int devices = std::clamp(s.devices, 0, kBusDevicesMax);
    for (int i = 0; i < devices && static_cast<int>(frames.size()) < kBusFrames; ++i) {
        const T_RS485_MB_IO& d = (*s.table)[static_cast<std::size_t>(i)];
        if (!shown(d, s.service_mode))
            continue;
        BusFrameContent f;
        // Keeps the table index, which differs from the frame's position once an earlier slot has
        // been skipped.
        f.device = i;
        f.type = d.Tipo;
        f.not_found = (d.Stato & kStatoNotFound) != 0;
        f.caption = bus_frame_caption(i, d.Stato);
        f.type_name = get_enum_string(d.Tipo, tipi_dispositivo_RS485);
        f.fail = QString::number(d.Fail);
        // The diagnostics name their device by its number in the table.
        if (s.debug_comunicazione && s.low_err.MB_debug_ID == i + 1)
            f.regs = bus_communication_text(s.low_err, d.Stato, s.rx_bytes);
        else
            f.regs = bus_raw_record_text(d, s.data_registers);
        f.status = bus_status_text(d.Stato, d.Stato_com);
        f.view = family_view(d, i, s.context);
        frames.push_back(f);
    }
    return frames;
}

QString bus_frame_caption(int device, qint16 stato)
{
    QString caption = QStringLiteral("ID: ") + QString::number(device + 1);
    if ((stato & kStatoNotFound) != 0)
        caption += QStringLiteral(" NOT FOUND");
    return caption;
}

QString bus_status_text(qint16 stato, int stato_com)
{
    // The low three bits select the status name, and the flags come from higher bits: 0x0A gives
    // the name of status 2, stato_com in brackets, then " Oc".
    return get_enum_string(stato & 7, STR_MB485_Status) + QStringLiteral(" (") + QString::number(stato_com) +
           QLatin1Char(')') + status_flags(stato);
}

QString bus_raw_record_text(const T_RS485_MB_IO& d, int data_registers)
{
    // High byte, then low byte: 0x0203 reads 2.3.
    QString text = QStringLiteral("Sw ver:") + QString::number(get_byte(d.Sw_ver, 1)) + QLatin1Char('.') +
                   QString::number(get_byte(d.Sw_ver, 0)) + kCrLf;
    text += QStringLiteral("Dip Sw:") + QString::number(d.Dip_switch) + QStringLiteral(" (0x") + hex(d.Dip_switch) +
            QLatin1Char(')') + kCrLf;
    text += QStringLiteral("Reg_out:") + QString::number(d.Reg_out) + QStringLiteral(" (0x") +
            hex(static_cast<quint16>(d.Reg_out)) + QLatin1Char(')') + kCrLf;
    text += QStringLiteral("Input=0x") + QString::number(static_cast<quint32>(d.Input), 16).toUpper() +
            QStringLiteral(" bin:") + Cbinary(d.Input, 0, 10) + kCrLf;
    text += QStringLiteral("Output=0x") + QString::number(static_cast<quint32>(d.Output), 16).toUpper() +
            QStringLiteral(" bin:") + Cbinary(d.Output, 0, 5) + kCrLf;
    // A register count beyond the record's array is cut to its length, and a negative one lists
    // nothing.
    const int count = std::clamp(data_registers, 0, kD3xregLast + 1);
    for (int n = 0; n < count; ++n) {
        const qint16 value = d.D3xreg[static_cast<std::size_t>(n)];
        text += QStringLiteral("D3xreg(") + QString::number(n) + QStringLiteral(")=") + QString::number(value) +
                QStringLiteral("(0x") + hex(static_cast<quint16>(value)) + QLatin1Char(')') + kCrLf;
    }
    return text;
}

QString bus_communication_text(const T_RS485_MB_IO_LOW_ERR& e, qint16 device_stato, int rx_bytes)
{
    QString text = QStringLiteral("Debug communication:") + kCrLf;
    text += QStringLiteral("Error:") + QString::number(e.MB_error) + QLatin1Char(' ') +
            valore_o_errore(e.MB_error, QString(), 1) + kCrLf;
    text += QStringLiteral("Operation_fail:") + QString::number(e.MB_operation_fail) + kCrLf;
    // The status name is taken from the error record, but the flags come from the device's own
    // status word.
    text += QStringLiteral("Status fail:") + get_enum_string(e.MB_status_fail & 7, STR_MB485_Status) +
            status_flags(device_stato) + kCrLf;
    text += QStringLiteral("RX buffer:") + kCrLf;
    const int bytes = std::clamp(rx_bytes, 0, kMBRxBufferLast + 1);
    for (int n = 0; n < bytes; ++n)
        text += QStringLiteral("(0x") + hex(e.MB_RX_buffer[static_cast<std::size_t>(n)]) + QLatin1Char(')');
    return text;
}
