/*
 * Fills the global data map with known values, describes several controllers in scheda_connessa
 * without any link, and splits a setup file into sections for comparison. A test usually combines
 * a fill with one of the connect functions, then runs an export or import on the shared globals.
 * The order matters for the 1.5.2 controller, whose connect function also overwrites parameter
 * fields and so has to run after fill_data_map. The connect functions assign just the fields they
 * name, and the others keep what an earlier call left.
 */
#include "tests/setupfile/setupfixture.h"

#include "setupfile/paramsections.h"

namespace {

// Collects the sections whose keys fill_data_map walks: codes 1 to 11 for board type 14, the first
// section of code 6 for type 15, and the compact controller's own. The order is fixed, so the
// running number there gives the same values on every run.
QList<SetupSection> every_section()
{
    QList<SetupSection> all;
    for (int code = 1; code <= 11; ++code)
        all += sezioni_parametri(code, 14);
    all += sezioni_parametri(6, 15).first();
    for (int code : {1, 2, 3, 4, 5, 10})
        all += sezioni_parametri_ML(code);
    return all;
}

} // namespace

// Works in two passes. The first gives each record its own starting number, so that a value found
// under the wrong record can be recognised; the second overwrites the fields that are shown as
// names, which need an index into their table.
void fill_data_map()
{
    fill_distinct(config_Impostazioni, 100);
    fill_distinct(config_temperature, 200);
    fill_distinct(config_ausiliari, 300);
    fill_distinct(config_Sonde, 400);
    fill_distinct(parametri_funzionali, 500);
    fill_distinct(config_Ingressi_M2, 600);
    fill_distinct(config_Ingressi_M3, 700);
    fill_distinct(config_Uscite, 800);
    fill_distinct(config_TK_offset, 900);
    fill_distinct(config_RT_offset, 950);
    fill_distinct(config_Solare, 1000);
    fill_distinct(RS485_Zentacontrol, 1100);
    fill_distinct(parametri_ML, 1200);
    // The braces fill the members in declaration order, so a change to that order in the struct
    // would silently move these values.
    config_LAN_config = {{192, 168, 1, 20}, {255, 255, 255, 0}, {192, 168, 1, 254}, {1, 2, 3, 4}, 11, 12, 13, 14};
    config_server = {{10, 0, 0, 1}, {193, 204, 114, 232}, 5000, 12, -1, 77, {10, 0, 0, 2}};

    int n = 0;
    for (const SetupSection& s : every_section()) {
        for (const SetupKey& k : s.keys) {
            // Keys of other kinds keep the number from the first pass and do not advance n.
            if (k.kind != SetupValue::Name)
                continue;
            ++n;
            const int size = static_cast<int>(k.names->size());
            // Mixes three cases. With a table of 3 names, n = 4 gives index 1, n = 5 gives 8,
            // which is past the table, and n = 7 gives no data. At n = 35 both tests match and no
            // data wins, being tested first. The table must not be empty, since n % size would
            // divide by zero.
            const int v = n % 7 == 0 ? kNoData : n % 5 == 0 ? size + n : n % size;
            *k.live = static_cast<qint16>(v);
        }
    }
}

// Marks the imported copies and leaves the live records alone. After an import, a field that still
// holds the sentinel was not written by it.
void fill_file_copies_with_sentinel()
{
    fill_same(file_config_Impostazioni, kSentinel);
    fill_same(file_config_temperature, kSentinel);
    fill_same(file_config_ausiliari, kSentinel);
    fill_same(file_config_Sonde, kSentinel);
    fill_same(file_parametri_funzionali, kSentinel);
    fill_same(file_config_Ingressi_M2, kSentinel);
    fill_same(file_config_Ingressi_M3, kSentinel);
    fill_same(file_config_Uscite, kSentinel);
    fill_same(file_config_TK_offset, kSentinel);
    fill_same(file_config_RT_offset, kSentinel);
    fill_same(file_config_Solare, kSentinel);
    fill_same(file_RS485_Zentacontrol, kSentinel);
    fill_same(file_parametri_ML, kSentinel);
    const T_indirizzo_IP a = kSentinelAddress;
    file_config_LAN_config = {a, a, a, a, kSentinel, kSentinel, kSentinel, kSentinel};
    file_config_server = {a, a, kSentinel, kSentinel, kSentinel, kSentinel, a};
}

// Describes a type 15 board with protocol 1.5.3 and PID, solar, valves and Zenta supported, but
// not steam. It changes the description alone, not the parameter values.
void connect_m3_153_pid()
{
    info_scheda& s = scheda_connessa;
    s.serial = QStringLiteral("#00A1B2C3D4E5");
    s.Firmware_ver = QStringLiteral("2.74");
    s.Modbus_protocol_ver = QStringLiteral("1.5.3");
    s.tipo_scheda = 15;
    s.MAX_RICETTE = 4;
    s.MAX_RTC_PROG = 30;
    s.MAX_VALV_MISCEL = 20;
    s.PID_SUPPORTED = true;
    s.SOLAR_SUPPORTED = true;
    s.VALV_MISCEL_SUPPORTED = true;
    s.ZENTA_SUPPORTED = true;
    s.STEAM_SUPPORTED = false;
    s.costruttore = 1;
    s.modello = 1;
}

// The counterpart with protocol 1.5.2 and steam as its one supported option. Call it after
// fill_data_map, which would otherwise put ordinary numbers back into the fields set at the end.
void connect_m2_152_no_pid()
{
    info_scheda& s = scheda_connessa;
    s.serial = QStringLiteral("#0000000000FF");
    s.Firmware_ver = QStringLiteral("2.73");
    s.Modbus_protocol_ver = QStringLiteral("1.5.2");
    s.tipo_scheda = 14;
    s.MAX_RICETTE = 4;
    s.MAX_RTC_PROG = 20;
    s.MAX_VALV_MISCEL = 10; // no valves: the header writes 0
    s.PID_SUPPORTED = false;
    s.SOLAR_SUPPORTED = false;
    s.VALV_MISCEL_SUPPORTED = false;
    s.ZENTA_SUPPORTED = false;
    s.STEAM_SUPPORTED = true;
    s.costruttore = 2;
    s.modello = 3;

    // What the 1.5.2 decoders leave: registers this version lacks are "no
    // data", and without PID loops the PID fields were never read.
    for (qint16* f : {&config_Impostazioni.Password_RW, &config_Impostazioni.Preset_1, &config_Impostazioni.Preset_2,
                      &config_Impostazioni.Preset_3, &config_Impostazioni.Preset_4,
                      &config_temperature.A10_Delta_pompe, &config_temperature.F19_TH_Fumi_Delta,
                      &config_ausiliari.P63_Lav_ceneri, &config_ausiliari.P64_Pau_ceneri,
                      &config_ausiliari.P65_Lav_ceneri, &config_ausiliari.P66_Pau_ceneri,
                      &config_Sonde.PR80_Probe_type, &config_Sonde.PR81_Offset_sensore_0pa,
                      &parametri_funzionali.CM1_CLOCK_mantenimento})
        *f = kNoData;
    // These get 0 and not kNoData, so the two kinds of absent value stay distinct in the data map.
    for (qint16* f : {&config_Sonde.Kp, &config_Sonde.Ki, &config_Sonde.Kd, &config_Sonde.Campionamento,
                      &config_Sonde.Limite_OUT_min, &config_Sonde.Limite_OUT_max,
                      &parametri_funzionali.P10_PLC_PID_mode, &parametri_funzionali.P12_Min_Ventola,
                      &parametri_funzionali.P13_Min_Aspirazione, &parametri_funzionali.P15_Min_Secondaria})
        *f = 0;
}

// A board of type 0 with no recipes and no clock programs. Firmware version and support flags are
// not assigned, so they carry over from an earlier call.
void connect_other_type()
{
    info_scheda& s = scheda_connessa;
    s.serial = QStringLiteral("#000000000000");
    s.Modbus_protocol_ver = QStringLiteral("1.5.3");
    s.tipo_scheda = 0;
    s.MAX_RICETTE = 0;
    s.MAX_RTC_PROG = 0;
    s.costruttore = 99; // outside the maker table
    s.modello = 1;
}

// A compact controller with a single recipe and no clock programs. The support flags are not
// assigned here.
void connect_compact()
{
    info_scheda& s = scheda_connessa;
    s.serial = QStringLiteral("MLM3");
    s.Firmware_ver = QStringLiteral("1.3");
    s.Modbus_protocol_ver = QStringLiteral("1.3"); // the revision, as the RS485 identification stores it
    s.tipo_scheda = 4;
    s.MAX_RICETTE = 1;
    s.MAX_RTC_PROG = 0;
    s.costruttore = 3;
    s.modello = 2;
}

// Gives recipe i the block starting at 2000 + 100 * i, with a fixed offset for each part. Recipe 1
// thus has its combustion air from 2100, its secondary air from 2110 and its first auger from
// 2130, so a mixed-up recipe or part shows in the number. Index 0 and kRicetteLast are both
// filled.
void fill_recipes()
{
    for (int i = 0; i <= kRicetteLast; ++i) {
        const int base = 2000 + 100 * i;
        fill_distinct(Ricetta_comburente[i], base);
        fill_distinct(Ricetta_secondaria[i], base + 10);
        fill_distinct(Ricetta_aspirazione[i], base + 20);
        fill_distinct(Ricetta_coclea1[i], base + 30);
        fill_distinct(Ricetta_coclea2[i], base + 45);
        fill_distinct(Ricetta_tempi[i], base + 60);
        fill_distinct(Ricetta_PID_vent[i], base + 75);
        fill_distinct(Ricetta_PID_coclee[i], base + 82);
        fill_distinct(Ricetta_PID_gen[i], base + 90);
        // Has to follow the fill of the same record, which would overwrite it. Recipe 0 gets 1,
        // recipe 1 gets 2, and so on.
        Ricetta_PID_gen[i].P26_PID_Biomassa = static_cast<qint16>(i + 1);
    }
}

// Maps each bracketed name to the full text of its section, heading included, so that files can be
// compared without regard to section order.
QMap<QByteArray, QByteArray> sections_of(const QByteArray& text)
{
    QMap<QByteArray, QByteArray> sections;
    // Skips anything before the first heading. When there is none, indexOf gives -1 and the sum is
    // 0; the loop then ends at once because the text does not start with a bracket.
    qsizetype at = text.startsWith('[') ? 0 : text.indexOf("\n[") + 1;
    while (at >= 0 && at < text.size() && text.at(at) == '[') {
        // A bracket counts as a heading only at the start of a line, so one inside a value does
        // not split the section. The newline before the next heading stays with the current
        // section.
        const qsizetype next = text.indexOf("\n[", at);
        const qsizetype end = next < 0 ? text.size() : next + 1;
        QByteArray section = text.mid(at, end - at);
        // Cuts surplus blank lines until at most two line ends remain, so the spacing between
        // sections does not affect the comparison.
        while (section.endsWith("\r\n\r\n\r\n"))
            section.chop(2);
        // For "[GLOBAL]" the closing bracket is at 7, so 6 characters are taken from position 1.
        const QByteArray name = section.mid(1, section.indexOf(']') - 1);
        // A repeated name is stored as empty, and stays empty at a third occurrence, so a
        // duplicate cannot pass for the real section.
        sections[name] = sections.contains(name) ? QByteArray() : section;
        at = end;
    }
    return sections;
}
