// Exports from two controllers of the simulator in one run, the second one
// without PID loops, and from that controller on a fresh start: every key of
// the file is compared with the register the simulator's seed holds for it
// (the key-to-register tables of the setup file's parameter and recipe
// sections), and a key of a register the controller does not have must read
// "no data". The number lists are also typed past the controller's counts.

#include "link/connection.h"
#include "tests/setupfile/windows/exportsimfixture.h"
#include "tests/setupfile/windows/setupkeys.h"

#include <QRegularExpression>

#include <set>

namespace {

const QString kNotFound = QStringLiteral("*****STRING_NOT_FOUND*******");

QStringList numbered_sections(const QByteArray& file, const QString& base)
{
    QStringList out;
    const QRegularExpression re(QStringLiteral("^\\[") + QRegularExpression::escape(base) +
                                QStringLiteral("%(\\d+)\\]$"));
    for (const QString& line : QString::fromLatin1(file).split(QStringLiteral("\r\n"))) {
        if (const auto m = re.match(line); m.hasMatch())
            out << m.captured(1);
    }
    return out;
}

// A numeric key and the register it carries on a controller with PID loops
// and on one without (0: that controller has no such register).
struct KeyRegister {
    const char* section;
    const char* key;
    int with_pid;
    int without_pid;
};

// clang-format off
const KeyRegister kKeys[] = {
    {"Parametri_Impostazioni", "TH_caldaia", 602, 602},
    {"Parametri_Impostazioni", "Preset_4", 610, 610},
    {"Parametri_Temperature", "F18_TH_Fumi_on", 701, 701},
    {"Parametri_Temperature", "F19_TH_Fumi_Delta", 713, 713},
    {"Parametri_Ausiliari", "P66_Pau_ceneri", 821, 821},
    {"Parametri_Funzionali", "P2_Tentativi_accensione", 1000, 1000},
    {"Parametri_Funzionali", "GR1_save_grafici", 1008, 1008},
    {"Parametri_Funzionali", "PC2_MinSPD_coclee", 1016, 1012},
    {"Parametri_Funzionali", "P12_Min_Ventola", 1011, 0},
    {"Parametri_Funzionali", "P13_Min_Aspirazione", 1012, 0},
    {"Parametri_Funzionali", "P15_Min_Secondaria", 1013, 0},
    {"Parametri_Sonde", "L01_Set_o2", 901, 901},
    {"Parametri_Sonde", "PR51_VAmax", 914, 914},
    {"Parametri_Sonde", "PR81_Offset_sensore_0pa", 922, 916},
    {"Parametri_Sonde", "PI30_Press_min", 923, 917},
    {"Parametri_Sonde", "PI40_Time_allar", 925, 919},
    {"Parametri_Sonde", "Kp", 915, 0},
    {"Parametri_Sonde", "Ki", 916, 0},
    {"Parametri_Sonde", "Kd", 917, 0},
    {"Parametri_Sonde", "Campionamento", 918, 0},
    {"Parametri_Sonde", "Limite_OUT_min", 919, 0},
    {"Parametri_Sonde", "Limite_OUT_max", 920, 0},
    {"Configura_solare", "Temp_EM", 7002, 7002},
    {"Configura_solare", "DTF_POMPA3", 7011, 7011},
    {"Offset_inputs", "Offset_TC2", 6901, 6901},
    {"Offset_inputs", "Offset_RT4", 6923, 6923},
    {"Parametri_Network", "PORT_SQL_UDP", 7104, 7104},
    // Recipe n starts at 20000 + (n - 1) * 81 with PID loops, * 64 without.
    {"RICETTE_COMBURENTE%1", "VVx0", 20000, 20000},
    {"RICETTE_COMBURENTE%1", "VVx20", 20007, 20007},
    {"RICETTE_SECONDARIA%2", "Vs4", 20090, 20073},
    {"RICETTE_PID_VENT%1", "Kp", 20064, 0},
    {"RICETTE_PID_VENT%1", "Limite_OUT_max", 20069, 0},
    {"RICETTE_PID_COCLEE%2", "Ki", 20152, 0},
    {"RICETTE_PID_GEN%1", "P42_PID_delta_second", 20076, 0},
    {"RICETTE_PID_GEN%2", "P41_PID_delta_aspir", 20160, 0},
    {"RTC_EVENTS%3", "HH", 8008, 8008},
    {"RTC_EVENTS%3", "MM", 8009, 8009},
    {"MISCELATRICE%2", "THM_miscelatr", 1110, 1110},
    {"MISCELATRICE%2", "TV1_miscelatr", 1117, 1117},
};
// clang-format on

// A controller under protocol 1.5.2 and the register each key carries (0:
// protocol 1.5.2 has none, the key must read "no data").
struct KeyRegister152 {
    const char* section;
    const char* key;
    int reg;
};

// clang-format off
const KeyRegister152 kKeys152[] = {
    {"Parametri_Impostazioni", "TH_caldaia", 602},
    {"Parametri_Impostazioni", "Preset_4", 0},
    {"Parametri_Temperature", "F18_TH_Fumi_on", 701},
    {"Parametri_Temperature", "F19_TH_Fumi_Delta", 0},
    {"Parametri_Ausiliari", "P57_Lav_Fascio_tubi", 816},
    {"Parametri_Ausiliari", "P63_Lav_ceneri", 0},
    {"Parametri_Ausiliari", "P64_Pau_ceneri", 0},
    {"Parametri_Ausiliari", "P65_Lav_ceneri", 0},
    {"Parametri_Ausiliari", "P66_Pau_ceneri", 0},
    {"Parametri_Funzionali", "GR1_save_grafici", 1008},
    {"Parametri_Funzionali", "PC2_MinSPD_coclee", 0},
    {"Parametri_Funzionali", "P12_Min_Ventola", 0},
    {"Parametri_Sonde", "PR51_VAmax", 914},
    {"Parametri_Sonde", "PR81_Offset_sensore_0pa", 0},
    {"Parametri_Sonde", "PI30_Press_min", 0},
    {"Parametri_Sonde", "PI31_Press_max", 0},
    {"Parametri_Sonde", "PI40_Time_allar", 0},
    {"Parametri_Sonde", "Kp", 0},
    {"Configura_solare", "Temp_EM", 7002},
    {"Configura_solare", "DTO_POMPA2", 0},
    {"Configura_solare", "DTF_POMPA2", 0},
    {"Configura_solare", "DTO_POMPA3", 0},
    {"Configura_solare", "DTF_POMPA3", 0},
    {"Offset_inputs", "Offset_TC1", 0},
    {"Offset_inputs", "Offset_TC3", 0},
    {"Offset_inputs", "Offset_RT1", 0},
    {"Offset_inputs", "Offset_RT4", 0},
    {"Parametri_Network", "TIME_ZONE", 0},
    {"Parametri_Network", "PORT_SQL_UDP", 0},
    {"Parametri_Network", "PORT_SQL_REFR", 0},
};
// clang-format on

const char* const kPidSeed = "export_pid.txt";
const char* const kNoPidSeed = "export_nopid.txt";

class ExportControllers : public ExportWindowSim {
protected:
    static QString seed(const char* name) { return QStringLiteral(SETUP_SEEDS "/") + QLatin1String(name); }

    // Exports with the window's own lists and returns the new file.
    QByteArray export_now()
    {
        const QStringList before = files();
        window().Export_file_Click();
        for (const QString& f : files()) {
            if (!before.contains(f))
                return read(QDir(out()).filePath(f));
        }
        ADD_FAILURE() << "no file written: " << analysis().toStdString();
        return {};
    }

    // Every key of the table against the seed's register, or "no data"
    // where this controller has none.
    static void expect_keys_of_seed(const QByteArray& file, const char* seed_name, bool pid)
    {
        const QMap<int, qint16> registers = ControllerSimProcess::seed_holding_registers(seed(seed_name));
        ASSERT_FALSE(registers.isEmpty());
        for (const KeyRegister& k : kKeys) {
            const int reg = pid ? k.with_pid : k.without_pid;
            const QString want = reg ? QString::number(registers.value(reg)) : QStringLiteral("-32000");
            EXPECT_EQ(value_of(file, QLatin1String(k.section), QLatin1String(k.key)), want)
                << k.section << " " << k.key << " (" << seed_name << ")";
        }
        // Names: the regulation mode 2 is "PID"; a controller without PID
        // loops has no regulation mode, and no fuel type in its recipes.
        EXPECT_EQ(value_of(file, QStringLiteral("Parametri_Funzionali"), QStringLiteral("P10_PLC_PID_mode")),
                  pid ? QStringLiteral("PID") : kNotFound);
        EXPECT_EQ(value_of(file, QStringLiteral("RICETTE_PID_GEN%1"), QStringLiteral("P26_PID_Biomassa")),
                  pid ? QStringLiteral("PELLETS+MAIS") : kNotFound);
    }
};

TEST_F(ExportControllers, AfterAControllerWithPidTheNextOneGetsOnlyWhatItSent)
{
    install_connection();
    connect_sim_file(seed(kPidSeed));
    const QByteArray first = export_now();
    expect_keys_of_seed(first, kPidSeed, true);
    EXPECT_TRUE(first.contains("\r\nP12_Min_Ventola=-511\r\n"));

    // The user closes the link with the connection button, then connects
    // the controller without PID loops.
    connetti_TCP(sim_port, QStringLiteral("127.0.0.1"));
    ASSERT_FALSE(connesso_TCP);
    hang_up();
    connect_sim_file(seed(kNoPidSeed));
    ASSERT_FALSE(scheda_connessa.PID_SUPPORTED);
    ASSERT_EQ(scheda_connessa.serial, QStringLiteral("#001122334466"));

    const QByteArray second = export_now();
    expect_keys_of_seed(second, kNoPidSeed, false);
    for (const char* leaked : {"=-511\r\n", "=415\r\n", "=420\r\n", "=641\r\n", "=PID\r\n"})
        EXPECT_FALSE(second.contains(leaked)) << leaked;
}

TEST_F(ExportControllers, ControllerWithoutPidOnAFreshStartSendsNoPidValues)
{
    connect_sim_file(seed(kNoPidSeed));
    const QByteArray file = export_now();
    expect_keys_of_seed(file, kNoPidSeed, false);
    EXPECT_FALSE(file.contains("P10_PLC_PID_mode=PLC"));
}

TEST_F(ExportControllers, ListNumbersBeyondTheControllersCountsAreSkipped)
{
    // Two recipes, three clock events and two valves.
    connect_sim_file(seed(kNoPidSeed));
    ExportRicetteWindow& w = window();
    w.findChild<QLineEdit*>(QStringLiteral("Export_ricette"))->setText(QStringLiteral("1 2 3 4"));
    w.findChild<QLineEdit*>(QStringLiteral("Export_orologio"))->setText(QStringLiteral("1 3 4 30"));
    w.findChild<QLineEdit*>(QStringLiteral("Export_valvole"))->setText(QStringLiteral("2 3 20 1"));
    const QByteArray file = export_now();
    for (const char* base : {"RICETTE_COMBURENTE", "RICETTE_TEMPI", "RICETTE_PID_VENT"})
        EXPECT_EQ(numbered_sections(file, QLatin1String(base)), (QStringList{"1", "2"})) << base;
    EXPECT_EQ(numbered_sections(file, QStringLiteral("RTC_EVENTS")), (QStringList{"1", "3"}));
    EXPECT_EQ(numbered_sections(file, QStringLiteral("MISCELATRICE")), (QStringList{"2", "1"}));
    // The header still records the lists as typed.
    EXPECT_EQ(value_of(file, QStringLiteral("GLOBAL"), QStringLiteral("RICETTE_PRESENTI")), QStringLiteral("1 2 3 4"));
}

TEST_F(ExportControllers, ControllerUnderProtocol_1_5_2SendsNothingForWhatItLacks)
{
    const QString seed_path = QStringLiteral(SETUPFILE_TEST_DATA "/windows/export_152.txt");
    connect_sim_file(seed_path);
    ASSERT_EQ(scheda_connessa.Modbus_protocol_ver, QStringLiteral("1.5.2"));
    // Another controller's values in blocks protocol 1.5.2 does not have.
    config_server.IP_SQL_SRV = {9, 9, 9, 9};
    config_server.PORT_SQL_UDP = 5001;
    config_TK_offset.Offset_TC1 = 31;
    config_ausiliari.P63_Lav_ceneri = 62;

    const QByteArray file = export_now();
    const QMap<int, qint16> registers = ControllerSimProcess::seed_holding_registers(seed_path);
    ASSERT_FALSE(registers.isEmpty());
    for (const KeyRegister152& k : kKeys152) {
        const QString want = k.reg ? QString::number(registers.value(k.reg)) : QStringLiteral("-32000");
        EXPECT_EQ(value_of(file, QLatin1String(k.section), QLatin1String(k.key)), want) << k.section << " " << k.key;
    }
    for (const char* key : {"PC1_modo_coclee", "P10_PLC_PID_mode"})
        EXPECT_EQ(value_of(file, QStringLiteral("Parametri_Funzionali"), QLatin1String(key)), kNotFound) << key;
    EXPECT_EQ(value_of(file, QStringLiteral("Parametri_Sonde"), QStringLiteral("PI80_Probe_type")), kNotFound);
    // An address nobody sent is 0.0.0.0.
    for (const char* key : {"IP_ADDRESS", "IP_NETMASK", "IP_GATEWAY", "IP_NTP_SRV", "IP_SQL_SRV"})
        EXPECT_EQ(value_of(file, QStringLiteral("Parametri_Network"), QLatin1String(key)), QStringLiteral("0.0.0.0"))
            << key;
}

} // namespace
