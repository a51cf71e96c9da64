/*
 * Fills the protocol-dependent globals: register strides, recipe sizes, bus device names and the
 * DEV_ codes. Preset_const_var picks a loader by the protocol text in scheda_connessa, so that
 * record must be filled first. Each loader rebuilds names and codes together, because a code that
 * is present serves as an index into the name table loaded with it. drive_family_ranges reads the
 * same globals, so its result is out of date after the next load or reset.
 */
#include "link/presets.h"

#include "core/eventdata.h"
#include "core/messages.h"
#include "core/programlog.h"
#include "core/services.h"
#include "link/identity.h"
#include "link/protocolversion.h"

qint16 regs_evento_RTC = 0;
qint16 regs_valvola = 0;
qint16 regs_MB_IO = 0;
qint16 regs_MB_IO_LOW_ERR = 0;
qint16 size_ricetta_PID = 0;
qint16 size_ricetta = 0;
qint16 base_MB_IO = 0;
TextTable tipi_dispositivo_RS485;

// The device list is expanded once here into variables and again in bus_device_constants into rows
// that point at them, so both follow the order of one list.
#define QUARVEL_DEFINE_DEV(name, text) qint16 DEV_##name = 0;
QUARVEL_BUS_DEVICE_TYPES(QUARVEL_DEFINE_DEV)
#undef QUARVEL_DEFINE_DEV

namespace {

// Firmware texts that sort before this one keep the expansion-device table at 400.
const QString kFirstFirmwareAt1500 = QStringLiteral("2.74");
constexpr qint16 kBaseMbIoLow = 400;
constexpr qint16 kBaseMbIoHigh = 1500;

// Rows of the 1.5.3 table that the 1.5.2 table takes over, first and last code.
constexpr int kDeltaFirst153 = 20;
constexpr int kAtv12Last153 = 43;
constexpr int kModulesAbsentFirst153 = 6;
constexpr int kModulesAbsentLast153 = 19;

// The sizes both versions share.
void set_common_sizes()
{
    regs_evento_RTC = 4;
    regs_valvola = 9;
    size_ricetta_PID = 81;
    size_ricetta = 64;
}

} // namespace

const std::array<BusDeviceConstant, 148>& bus_device_constants()
{
#define QUARVEL_DEV_ROW(name, text) BusDeviceConstant{#name, text, &DEV_##name},
    // The size is fixed at 148: a longer list does not compile, but a shorter one does and leaves
    // trailing rows with null pointers, which the loaders would dereference.
    static const std::array<BusDeviceConstant, 148> rows{{QUARVEL_BUS_DEVICE_TYPES(QUARVEL_DEV_ROW)}};
#undef QUARVEL_DEV_ROW
    return rows;
}

void protocol_not_implemented(const QString& procedure, const QString& version)
{
    notifier().message(messaggio(4) + QStringLiteral("\r\n ") + procedure + QStringLiteral("() ") + version);
    write_log_program(procedure + QStringLiteral("() protocol not implemented: ") + version);
}

void Preset_const_var_1_5_3()
{
    set_common_sizes();
    regs_MB_IO = 9;
    regs_MB_IO_LOW_ERR = 3;
    TextTable table;
    const auto& rows = bus_device_constants();
    for (std::size_t code = 0; code < rows.size(); ++code) {
        table.append(QString::fromLatin1(rows[code].text));
        *rows[code].code = static_cast<qint16>(code);
    }
    // These two names take codes 148 and 149, after the 148 listed rows, and have no DEV_
    // constant.
    table << QStringLiteral("Vormex M2") << QStringLiteral("Vormex M3");
    tipi_dispositivo_RS485 = table;
    // The firmware is compared as text: "2.73" sorts before the limit and gives 400, while "2.74"
    // itself gives 1500.
    base_MB_IO = scheda_connessa.Firmware_ver < kFirstFirmwareAt1500 ? kBaseMbIoLow : kBaseMbIoHigh;
}

// The 1.5.2 table has its own modules at codes 0 to 5, then the Delta and
// ATV12 drives and the Bonfiglioli drive in the 1.5.3 order. The constants of
// the families it lacks are absent.
void Preset_const_var_1_5_2()
{
    set_common_sizes();
    regs_MB_IO = 6;
    const auto& rows = bus_device_constants();
    TextTable table{QStringLiteral("Not Present"),         QStringLiteral("Stelmar IO-M1"),
                    QStringLiteral("Stelmar IO-Zenta"),    QStringLiteral("Stelmar Lambda-M1"),
                    QStringLiteral("Stelmar Lambda-M2"),   QStringLiteral("Stelmar Horiba")};
    // Only the numbers carry over for these six rows; the names shown for codes 0 to 5 are the
    // ones listed above.
    for (int code = 0; code < kModulesAbsentFirst153; ++code)
        *rows[code].code = static_cast<qint16>(code);
    for (int code = kModulesAbsentFirst153; code <= kModulesAbsentLast153; ++code)
        *rows[code].code = kDeviceTypeAbsent;
    for (std::size_t code = kAtv12Last153 + 1; code < rows.size(); ++code)
        *rows[code].code = kDeviceTypeAbsent;
    // The table size is read before the name is appended, so it is the index that name will get:
    // row 20 becomes code 6 and row 43 becomes code 29.
    for (int code = kDeltaFirst153; code <= kAtv12Last153; ++code) {
        *rows[code].code = static_cast<qint16>(table.size());
        table.append(QString::fromLatin1(rows[code].text));
    }
    // Must come after the loops, which between them write every constant and would overwrite this
    // code. With 30 names already in the table it becomes 30.
    DEV_Bonfiglioli_Agile = static_cast<qint16>(table.size());
    table.append(QStringLiteral("Inverter Bonfiglioli Agile"));
    tipi_dispositivo_RS485 = table;
}

bool Preset_const_var()
{
    const QString& version = scheda_connessa.Modbus_protocol_ver;
    if (version == kProtocol_1_5_3) {
        Preset_const_var_1_5_3();
        return true;
    }
    if (version == kProtocol_1_5_2) {
        Preset_const_var_1_5_2();
        return true;
    }
    protocol_not_implemented(QStringLiteral("Preset_const_var"), version);
    return false;
}

void reset_presets()
{
    regs_evento_RTC = 0;
    regs_valvola = 0;
    regs_MB_IO = 0;
    regs_MB_IO_LOW_ERR = 0;
    size_ricetta_PID = 0;
    size_ricetta = 0;
    base_MB_IO = 0;
    tipi_dispositivo_RS485.clear();
    for (const BusDeviceConstant& row : bus_device_constants())
        *row.code = 0;
}

DriveFamilyRanges drive_family_ranges()
{
    const auto range = [](qint16 first, qint16 last) {
        // Rejects code 0, the negative absent code and a range that runs past the loaded names, so
        // a family missing from the current table yields a default range.
        if (first <= 0 || last < first || last >= tipi_dispositivo_RS485.size())
            return DeviceTypeRange{};
        return DeviceTypeRange{first, last};
    };
    DriveFamilyRanges r;
    r.delta = range(DEV_Delta_VFD002L, DEV_Delta_VFD110E);
    r.atv12 = range(DEV_ATV12H018, DEV_ATV12HD22);
    r.atv212 = range(DEV_ATV212H075N4, DEV_ATV212HD75N4);
    r.atv61 = range(DEV_ATV61H075, DEV_ATV61HC31);
    r.atv320_atv630 = range(DEV_ATV320U02, DEV_ATV630C50_80);
    r.powerflex40 = range(DEV_22B_A2P3x104, DEV_22B_E019x104);
    // A family of one type, so first and last are the same code.
    r.bonfiglioli = range(DEV_Bonfiglioli_Agile, DEV_Bonfiglioli_Agile);
    return r;
}
