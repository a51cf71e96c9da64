/*
 * Builds the recorder file's text: its path, its header and one row per sample.
 * current_recorder_data gathers the controller's global state, recorder_row turns it into fields
 * and recorder_line encodes the finished line. The part after the fixed columns depends on the bus
 * devices found, and header and row both take it from recorder_device_columns, which yields name
 * and value as pairs. A change in the devices therefore changes the header, which the recorder
 * compares at each sample to decide on a new file.
 */
#include "monitor/recorderfile.h"

#include "monitor/filestamp.h"

#include "core/ansicodec.h"
#include "core/conversions.h"
#include "core/makers.h"
#include "core/programsettings.h"
#include "core/texttable.h"
#include "core/valuedisplay.h"
#include "core/vocabulary.h"
#include "link/compactcontroller.h"
#include "link/identity.h"

#include <QDir>

#include <algorithm>

namespace {

const QString kSeparator = QStringLiteral(";");

// The fixed part of the header, spacing as the file has always had it.
const QString kFixedHeader =
    QStringLiteral("Date ; Time ; Nota ; Stato ; Temp_Fumi ; Temp_Fiamma; Temp_caldaia ") +
    QStringLiteral("; Temp_ritorno ; TEMP_Esterna ; TEMP_Interna ; TEMP_Scheda; TEMP_Solare ") +
    QStringLiteral("; TEMP_Boiler ; Portata_Litri_H ; Potenza_Istantanea_Kw_H  ; lambda ;  PresCamera ; "
                   "Pres.Vapore ; TH Caldaia");

// The value the compact controller writes where it has no sensor.
constexpr qint16 kNotConfigured = -32001;

// The cast to unsigned makes a negative value show its 16-bit pattern: -1 gives "FFFF", not "-1".
// Nothing is padded, so 10 gives "A".
QString hex16(qint16 x)
{
    return QString::number(static_cast<quint16>(x), 16).toUpper();
}

// The index is not checked here; callers pass fixed register numbers or a count already clamped to
// kRecorderRegistersMax.
qint16 reg(const T_RS485_MB_IO& d, int k)
{
    return d.D3xreg[static_cast<std::size_t>(k)];
}

QString number(int n)
{
    return QString::number(n);
}

void add(RecorderColumns& c, const QString& header, const QString& value)
{
    c.emplace_back(header, value);
}

// A drive: "Inverter(i) <name>" per value.
void drive(RecorderColumns& c, int i, std::initializer_list<std::pair<const char*, QString>> values)
{
    const QString prefix = QStringLiteral("Inverter(") + number(i) + QStringLiteral(") ");
    for (const auto& [name, value] : values)
        add(c, prefix + QLatin1String(name), value);
}

// Column names count from 1 while bits and registers count from 0: "Input(1)" is bit 0 of Input,
// and "Input AD(1)" is register 0. Registers 0 to 4 are the analogue inputs in thousandths, 5 and
// 6 the two RT values in tenths.
void io_module(RecorderColumns& c, int i, const T_RS485_MB_IO& d)
{
    const QString prefix = QStringLiteral("MB I/O(") + number(i) + QStringLiteral(") ");
    const auto column = [&](const char* name, int n) {
        return prefix + QLatin1String(name) + QLatin1Char('(') + number(n) + QLatin1Char(')');
    };
    for (int n = 1; n <= 5; ++n)
        add(c, column("Input", n), value_b(d.Input, n - 1));
    for (int n = 1; n <= 4; ++n)
        add(c, column("Output", n), value_b(d.Output, n - 1));
    for (int n = 1; n <= 5; ++n)
        add(c, column("Input AD", n), divided_text(reg(d, n - 1), 1000));
    add(c, column("RT", 1), value_v(reg(d, 5), 0.1f));
    add(c, column("RT", 2), value_v(reg(d, 6), 0.1f));
}

// The two zones of a climate module, numbered by the module's upper dip
// switches; a valve the controller does not report reads as mode 0, and no
// mode is written before the valves were read.
void climate(RecorderColumns& c, int i, const T_RS485_MB_IO& d, const BusContext& context, bool valves_read)
{
    const QString prefix = QStringLiteral("Zenta(") + number(i) + QStringLiteral(") ");
    const int z = climate_first_zone(d.Dip_switch);
    // Each row ties a zone to its valve index, its bits and its registers. Zones count from 1 and
    // valves from 0, so with z = 3 the rows are zone 3 with valve 2 and zone 4 with valve 3.
    const struct {
        int zone;
        int valve;
        int regulation_bit;
        int enable_bit;
        qint16 calc, now;
    } zones[] = {{z, z - 1, 5, 0, reg(d, 2), reg(d, 0)}, {z + 1, z, 6, 1, reg(d, 3), reg(d, 1)}};
    for (const auto& zone : zones) {
        add(c, prefix + QStringLiteral("Zona"), number(zone.zone));
        // Before the valves are read the column is still added with an empty value. Leaving it out
        // would change the header when the first valve block arrives and send the rows to a new
        // file.
        add(c, prefix + QStringLiteral("Modo"),
            valves_read ? climate_valve_mode(climate_valve_record(zone.valve, z, context)) : QString());
        add(c, prefix + QStringLiteral("Active"), value_b(d.Output, zone.regulation_bit));
        // Bit 7 belongs to the module as a whole, so both zones write the same value here, unlike
        // the bits taken from the zone's row.
        add(c, prefix + QStringLiteral("Day"), value_b(d.Output, 7));
        add(c, prefix + QStringLiteral("InEN"), value_b(d.Input, zone.enable_bit));
        add(c, prefix + QStringLiteral("Tcalc"), value_v(zone.calc, 1));
        add(c, prefix + QStringLiteral("Tnow"), value_v(zone.now, 0.1f));
    }
}

// One column read from a single register: its full header, the register's index and the factor
// that turns the raw value into the unit shown.
struct ScaledColumn {
    const char* header;
    int reg;
    float scale;
};

// The headers go in without a device index, unlike those of drive, io_module and climate, so two
// modules of one family give columns of the same name, told apart by position only.
void scaled(RecorderColumns& c, const T_RS485_MB_IO& d, std::initializer_list<ScaledColumn> columns)
{
    for (const ScaledColumn& col : columns)
        add(c, QLatin1String(col.header), value_v(reg(d, col.reg), col.scale));
}

// A climate module with columns of its own: not the Zenta M4, and only on a
// controller with mixing valves.
bool climate_columns(const T_RS485_MB_IO& d, const BusContext& context)
{
    return bus_family(d.Tipo, context.codes) == BusFamily::Climate && d.Tipo != context.codes.zenta_m4 &&
           context.valves_supported;
}

// Adds the decoded columns of one device. Register numbers and divisors differ from family to
// family even under the same name: "Amp" is divided by 100 for Atv212 and PowerFlex40 but by 10
// for the other drives. A Delta with 5000 in register 6 is thus at 50 Hz.
void family_columns(RecorderColumns& c, int i, const T_RS485_MB_IO& d, const RecorderDevices& devices)
{
    const BusContext& context = devices.context;
    switch (bus_family(d.Tipo, context.codes)) {
    case BusFamily::Delta:
        drive(c, i, {{"Hz", divided_text(reg(d, 6), 100)}, {"Amp", divided_text(reg(d, 7), 10)},
                     {"Err", value_h(reg(d, 3))}});
        break;
    case BusFamily::Atv12:
        drive(c, i, {{"Hz", divided_text(reg(d, 4), 100)}, {"Amp", divided_text(reg(d, 5), 10)},
                     {"7121 Fault", value_h(reg(d, 6))}, {"3201 Status", value_x(reg(d, 3))}});
        break;
    case BusFamily::Atv212:
        drive(c, i, {{"Hz", divided_text(reg(d, 3), 100)}, {"Amp", divided_text(reg(d, 4), 100)},
                     {"FC91 Fault", value_h(reg(d, 5))}, {"FC90 Trip", value_x(reg(d, 7))}});
        break;
    case BusFamily::Atv61: // the registers the diagnostics window shows of these drives
        drive(c, i, {{"Hz", divided_text(reg(d, 3), 10)}, {"Amp", divided_text(reg(d, 4), 10)},
                     {"Fault", value_h(reg(d, 6))}, {"Trip", value_x(reg(d, 2))}});
        break;
    case BusFamily::PowerFlex40:
        drive(c, i, {{"Hz", divided_text(reg(d, 4), 10)}, {"Amp", divided_text(reg(d, 5), 100)},
                     {"8449 Error", value_h(reg(d, 3))}, {"8448 Status", value_x(reg(d, 2))}});
        break;
    case BusFamily::Agile:
        drive(c, i, {{"Hz", divided_text(reg(d, 4), 100)}, {"Amp", divided_text(reg(d, 5), 10)},
                     {"Err", value_h(reg(d, 6))}, {"Warn", value_h(reg(d, 7))}});
        break;
    case BusFamily::IoModule:
        io_module(c, i, d);
        break;
    case BusFamily::Climate:
        // The file has no columns for the Zenta M4, nor for modules without valves.
        if (climate_columns(d, context))
            climate(c, i, d, context, devices.valves_read);
        break;
    case BusFamily::Lambda1:
        scaled(c, d,
               {{"O2%", 2, 0.01f}, {"Lambda", 3, 0.01f}, {"IH mA", 4, 1}, {"IP pump mA", 5, 0.01f},
                {"Vgnd V", 6, 0.001f}});
        break;
    case BusFamily::Lambda2:
        scaled(c, d,
               {{"O2%", 3, 0.01f}, {"RT1", 0, 0.1f}, {"RT2", 1, 0.1f}, {"TK", 2, 1}, {"IN1", 4, 0.001f},
                {"IN2", 5, 0.001f}, {"IN3", 6, 0.001f}, {"IN4", 7, 0.001f}});
        break;
    // These families get no decoded columns; their raw registers are still written by
    // recorder_device_columns.
    case BusFamily::Atv320:
    case BusFamily::PowerMeter:
    case BusFamily::None:
        break;
    }
}

// The order is that of kFixedHeader from "Stato" on, and nothing but position links a value to its
// name. A field added or moved here needs the same change in the header.
QStringList full_size_fields(const RecorderData& data)
{
    const T_Stato_Runtime& r = data.runtime;
    return {get_enum_string(r.Status_ID, STR_2_stato),
            value_v(r.Texaust, 1),
            value_v(r.Tflame, 1),
            value_v(r.Tboiler, 1),
            value_v(r.Treturn, 1),
            value_v(r.Toutside, 1),
            value_v(r.Tinside, 1),
            QString::number(r.TVormex),
            value_v(data.solar.TSolare, 1),
            value_v(data.solar.TBoiler, 1),
            value_v(r.Portata_Litri_H, 1),
            value_v(r.Potenza_Istantanea_Kw_H, 1),
            value_v(r.Lambda, 0.01f),
            value_v(r.Chamber_pa, 1),
            value_v(r.Steam_Press, 0.1f),
            value_v(r.Tboiler_now, 1)};
}

QStringList compact_fields(const CompactValues& v)
{
    // Fills the columns this controller has no value for. Without these fillers the later values
    // would slide left: the two before o2, for example, keep it under "lambda".
    const QString none = value_v(kNotConfigured, 1);
    return {get_enum_string(v.stato, ML_stati),
            value_v(v.temp_fumi, 1),
            none,
            value_v(v.temp_caldaia, 1),
            none,
            none,
            none,
            none,
            none,
            value_v(v.temp_boiler, 1),
            none,
            none,
            value_v(v.o2, 1), // hundredths of a percent, as the controller gives them
            value_v(v.pres_camera, 1)};
}

// The note as the one field it is in its row: written as typed, but for the
// characters that would move the row's later values out of their columns.
// The file's own separator ";" is written as ","; a line break (which would
// end the row) and a tab (a separator to many spreadsheets) as a blank, a
// CR LF pair as one; a double quote (which opens a quoted field to a
// spreadsheet) as "'".
QString note_field(const QString& note)
{
    QString field;
    field.reserve(note.size());
    for (qsizetype i = 0; i < note.size(); ++i) {
        const QChar c = note[i];
        if (c == u';')
            field += u',';
        else if (c == u'"')
            field += u'\'';
        else if (c.unicode() < 0x20) {
            field += u' ';
            // Skips the line feed of a CR LF pair, so "a\r\nb" becomes "a b" with one blank; a
            // lone CR or LF gives one blank as well.
            if (c == u'\r' && i + 1 < note.size() && note[i + 1] == u'\n')
                ++i;
        } else
            field += c;
    }
    return field;
}

} // namespace

QString value_v(qint16 x, float scale)
{
    return valore_o_errore(x, QString(), scale);
}

// Decimal with the bit pattern in brackets: -1 gives "-1 (FFFF)".
QString value_h(qint16 x)
{
    return QString::number(x) + QStringLiteral(" (") + hex16(x) + QLatin1Char(')');
}

QString value_x(qint16 x)
{
    return QStringLiteral("0x") + hex16(x);
}

// Bits count from 0, the lowest. The mask leaves just 0 or 1, so the narrowing cast loses nothing.
QString value_b(qint32 word, int bit)
{
    return on_off(static_cast<qint16>((word >> bit) & 1));
}

// The runtime, solar and compact values are copied, but the device table and the valves are passed
// as pointers to the live globals, so use the result at once rather than keep it. valves_read is
// not set here; SondalogRecorder::sample fills it in, since only the recording knows it.
RecorderData current_recorder_data()
{
    RecorderData d;
    d.tipo_scheda = scheda_connessa.tipo_scheda;
    d.runtime = Stato_Runtime;
    d.solar = Stato_Runtime_solare;
    d.compact = {ML_stato, ML_Temp_fumi, ML_Temp_caldaia, ML_Temp_boiler, ML_O2, ML_Pres_camera};
    d.devices.count = num_dispositivi_RS485;
    // The first entry's register count is applied to every device in the table.
    d.devices.registers = registri_dispositivo_RS485[0];
    d.devices.table = &RS485_MB_IO;
    d.devices.context.codes = current_bus_type_codes();
    d.devices.context.valves_supported = scheda_connessa.VALV_MISCEL_SUPPORTED;
    d.devices.context.max_valves = scheda_connessa.MAX_VALV_MISCEL;
    d.devices.context.valves = &RS485_Valvole_Miscelatrici;
    return d;
}

// The time stamp follows the serial directly, so a separator between the two has to come from
// file_time_stamp.
QString recorder_file_name(const QString& maker, const QString& model, const QString& serial,
                           const QDateTime& local)
{
    return maker + QLatin1Char('_') + model + QLatin1Char('_') + serial + file_time_stamp(local) +
           QStringLiteral(".txt");
}

QString recorder_file_path(const QDateTime& local)
{
    const QString name =
        recorder_file_name(nome_costruttore(scheda_connessa.costruttore),
                           nome_modello(scheda_connessa.costruttore, scheda_connessa.modello), scheda_connessa.serial,
                           local);
    // app_path is joined without a slash and so must end with one. The folder is not created here.
    return QDir(program_settings.app_path + QStringLiteral("sondalog")).filePath(name);
}

namespace {

// The devices present in the table, with their index.
std::vector<std::pair<int, const T_RS485_MB_IO*>> present_devices(const RecorderDevices& devices)
{
    // The pointers lead into the table itself and are valid only as long as it is. Entries with
    // Tipo 0 are skipped, but the others keep their table index: with entry 0 empty, a drive in
    // entry 1 is still "Inverter(1)".
    std::vector<std::pair<int, const T_RS485_MB_IO*>> present;
    if (devices.table == nullptr)
        return present;
    const int count = std::clamp(devices.count, 0, kRecorderDevicesMax);
    for (int i = 0; i < count; ++i) {
        const T_RS485_MB_IO& d = (*devices.table)[static_cast<std::size_t>(i)];
        if (d.Tipo != 0)
            present.emplace_back(i, &d);
    }
    return present;
}

} // namespace

bool recorder_reads_valves(const RecorderDevices& devices)
{
    const auto present = present_devices(devices);
    return std::any_of(present.cbegin(), present.cend(),
                       [&devices](const auto& p) { return climate_columns(*p.second, devices.context); });
}

// Each device gives its raw registers first, then its decoded columns; with 8 registers that is
// "D3xreg (0)" to "D3xreg (7)" before the family's own.
RecorderColumns recorder_device_columns(const RecorderDevices& devices)
{
    RecorderColumns c;
    const int registers = std::clamp(devices.registers, 0, kRecorderRegistersMax);
    for (const auto& [i, d] : present_devices(devices)) {
        for (int k = 0; k < registers; ++k)
            add(c, QStringLiteral("D3xreg (") + number(k) + QLatin1Char(')'), QString::number(reg(*d, k)));
        family_columns(c, i, *d, devices);
    }
    return c;
}

QString recorder_header(const RecorderDevices& devices)
{
    QString line = kFixedHeader;
    for (const auto& column : recorder_device_columns(devices))
        line += kSeparator + column.first;
    return line;
}

// Only the seconds are padded to two digits, so seven minutes and four seconds past nine is
// written "9:7:04". For a controller that is neither full-size nor compact no state fields are
// added; take_sondalog_sample lets no sample through for those.
QString recorder_row(const RecorderData& data, const QString& note, const QDateTime& local)
{
    const QDate d = local.date();
    const QTime t = local.time();
    QStringList fields{QStringLiteral("%1/%2/%3").arg(d.day()).arg(d.month()).arg(d.year()),
                       QStringLiteral("%1:%2:%3").arg(t.hour()).arg(t.minute()).arg(t.second(), 2, 10, QLatin1Char('0')),
                       note_field(note)};
    if (data.tipo_scheda >= kFirstFullSizeType)
        fields += full_size_fields(data);
    else if (data.tipo_scheda == kCompactType)
        fields += compact_fields(data.compact);
    for (const auto& column : recorder_device_columns(data.devices))
        fields.append(column.second);
    return fields.join(kSeparator);
}

// Header and rows both pass through here, and the CR LF is part of the returned bytes, so
// append_line can write or cut back the line as one piece.
QByteArray recorder_line(const QString& text)
{
    return encode_ansi(text + QStringLiteral("\r\n"));
}
