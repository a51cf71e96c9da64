/*
 * Checks what Preset_const_var loads for a protocol version: the device name table, the device
 * code constants, the register sizes and the expansion base. A test sets the version and firmware
 * texts in scheda_connessa, loads, then reads the globals back directly or through get_enum_string
 * and drive_family. Loads build on what is already there, so the order of versions matters: 1.5.2
 * leaves some values of an earlier 1.5.3 load in place. An unknown version is refused and leaves
 * the loaded values as they were.
 */
#include "link/identity.h"
#include "link/presets.h"
#include "link/protocolversion.h"

#include "core/eventdata.h"
#include "core/messages.h"
#include "tests/support/testsupport.h"

namespace {

// The presets, the identity state, the message table and the lookup hook are globals that outlive
// a test. They are reset before each test so that nothing loaded earlier counts as a starting
// value, and put back before the base fixture is torn down.
class Presets : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        reset_presets();
        reset_identity_state();
        STR_quarvel_trap_error = messaggi_predefiniti();
        expansion_bus_lookup.drive_families = drive_family_ranges;
    }
    void TearDown() override
    {
        expansion_bus_lookup = {};
        STR_quarvel_trap_error.clear();
        reset_presets();
        reset_identity_state();
        ServicesFixture::TearDown();
    }
    static void load(const QString& version, const QString& firmware = QStringLiteral("2.8"))
    {
        scheda_connessa.Modbus_protocol_ver = version;
        scheda_connessa.Firmware_ver = firmware;
        // A failed ASSERT returns from this helper alone, not from the calling test, which goes on
        // with its own checks after the failure is recorded.
        ASSERT_TRUE(Preset_const_var()) << version.toStdString();
    }
};

// The naming rule of the code constants, applied to a row's name.
QString constant_name(const QString& text)
{
    QStringList words = text.split(QLatin1Char(' '));
    // Leading words are stripped repeatedly because a name can carry two of them: "Inverter
    // Altivar ATV12H018" gives ATV12H018, and "Inverter 22B-A2P3x104" gives 22B_A2P3x104. The same
    // words further inside a name would stay.
    while (!words.isEmpty() && (words.first() == "Inverter" || words.first() == "Altivar" || words.first() == "Stelmar"))
        words.removeFirst();
    return words.join(QLatin1Char('_')).replace(QLatin1Char('-'), QLatin1Char('_'));
}

TEST_F(Presets, NothingLoadedBeforeTheFirstLogIn)
{
    for (int code : {0, 1, 30, 149})
        EXPECT_EQ(get_enum_string(code, tipi_dispositivo_RS485), kStringNotFound);
    for (qint16 v : {regs_evento_RTC, regs_valvola, regs_MB_IO, regs_MB_IO_LOW_ERR, size_ricetta_PID, size_ricetta,
                     base_MB_IO})
        EXPECT_EQ(v, 0);
    for (const BusDeviceConstant& row : bus_device_constants())
        EXPECT_EQ(*row.code, 0) << row.constant;
    // All the constants are 0 at this point, so a bare range comparison against them would take
    // type 0 for a drive; the expected answer is still None.
    EXPECT_EQ(drive_family(0), DriveFamily::None);
    EXPECT_EQ(drive_family(20), DriveFamily::None);
}

TEST_F(Presets, ExpansionTableBaseFollowsTheFirmwareText)
{
    const struct {
        const char* firmware;
        // The expected bases fit a character by character comparison with "2.74", not a numeric
        // one. "2.100" falls below it because '1' sorts before '7', and "10.0" because '1' sorts
        // before '2', so both get 400. "2.740" extends "2.74" and sorts after it, which gives
        // 1500, while the empty text sorts first and gives 400.
        qint16 base;
    } cases[] = {{"2.73", 400}, {"2.74", 1500}, {"2.8", 1500}, {"2.100", 400}, {"", 400},
                 {"2.7", 400},  {"10.0", 400},  {"3.0", 1500}, {"2.740", 1500}};
    for (const auto& c : cases) {
        load(kProtocol_1_5_3, QString::fromLatin1(c.firmware));
        EXPECT_EQ(base_MB_IO, c.base) << c.firmware;
    }
}

TEST_F(Presets, Version153NamesEveryCodeAndGivesEachConstantItsRow)
{
    load(kProtocol_1_5_3);
    EXPECT_EQ(regs_evento_RTC, 4);
    EXPECT_EQ(regs_valvola, 9);
    EXPECT_EQ(regs_MB_IO, 9);
    EXPECT_EQ(regs_MB_IO_LOW_ERR, 3);
    EXPECT_EQ(size_ricetta_PID, 81);
    EXPECT_EQ(size_ricetta, 64);
    // Fatal on purpose: the loop below indexes the table by code, so a table of another size must
    // stop the test here.
    ASSERT_EQ(tipi_dispositivo_RS485.size(), 150);
    const auto& rows = bus_device_constants();
    for (std::size_t code = 0; code < rows.size(); ++code) {
        // The row's position is its code. The constant's value, the text in the loaded table and
        // the constant's name must all agree with that one row, so inserting a row in the middle
        // shifts every code after it.
        EXPECT_EQ(*rows[code].code, static_cast<qint16>(code)) << rows[code].constant;
        EXPECT_EQ(tipi_dispositivo_RS485.at(static_cast<int>(code)), QString::fromLatin1(rows[code].text));
        EXPECT_EQ(constant_name(QString::fromLatin1(rows[code].text)), QString::fromLatin1(rows[code].constant));
    }
    const struct {
        int code;
        qint16 constant;
        const char* text;
    } cases[] = {
        {0, DEV_Not_Present, "Not Present"},
        {1, DEV_IO_M1, "Stelmar IO-M1"},
        {2, DEV_Zenta_M1, "Stelmar Zenta M1"},
        {12, DEV_Free_3, "Stelmar Free 3"},
        {19, DEV_Free_10, "Stelmar Free 10"},
        {20, DEV_Delta_VFD002L, "Inverter Delta VFD002L"},
        {31, DEV_ATV12H018, "Inverter Altivar ATV12H018"},
        {40, DEV_ATV12HU55, "Inverter ATV12HU55"},
        {54, DEV_ATV212HD22N4S, "Inverter ATV212HD22N4S"},
        {61, DEV_22B_A2P3x104, "Inverter 22B-A2P3x104"},
        {86, DEV_22B_E019x104, "Inverter 22B-E019x104"},
        {87, DEV_Bonfiglioli_Agile, "Inverter Bonfiglioli Agile"},
        {88, DEV_PM700_Powermeter, "PM700 Powermeter"},
        {111, DEV_ATV61HC31, "ATV61HC31"},
        {112, DEV_25B_A2P5N114, "25B_A2P5N114"},
        {147, DEV_ATV630C50_80, "ATV630C50_80"},
    };
    // Literal codes and texts, independent of the row table, so a mistake made in both the table
    // and its loader still shows.
    for (const auto& c : cases) {
        EXPECT_EQ(c.constant, c.code) << c.text;
        EXPECT_EQ(get_enum_string(c.code, tipi_dispositivo_RS485), QString::fromLatin1(c.text));
    }
    EXPECT_EQ(get_enum_string(148, tipi_dispositivo_RS485), "Vormex M2");
    EXPECT_EQ(get_enum_string(149, tipi_dispositivo_RS485), "Vormex M3");
    // The table holds codes 0 to 149, so 150 is the first one past its end.
    EXPECT_EQ(get_enum_string(150, tipi_dispositivo_RS485), kStringNotFound);
}

TEST_F(Presets, Version152AfterVersion153)
{
    load(kProtocol_1_5_3, "2.8");
    // Firmware "2.1" would give base 400 under 1.5.3. The 1500 expected at the end therefore shows
    // that a 1.5.2 load keeps the earlier base instead of working it out again.
    load(kProtocol_1_5_2, "2.1");
    ASSERT_EQ(tipi_dispositivo_RS485.size(), 31);
    EXPECT_EQ(get_enum_string(31, tipi_dispositivo_RS485), kStringNotFound);
    const struct {
        int code;
        const char* text;
    } names[] = {{0, "Not Present"},         {1, "Stelmar IO-M1"},
                 {2, "Stelmar IO-Zenta"},    {3, "Stelmar Lambda-M1"},
                 {4, "Stelmar Lambda-M2"},   {5, "Stelmar Horiba"},
                 {6, "Inverter Delta VFD002L"}, {16, "Inverter Delta VFD110E"},
                 {17, "Inverter Altivar ATV12H018"}, {29, "Inverter ATV12HD22"},
                 {30, "Inverter Bonfiglioli Agile"}};
    for (const auto& n : names)
        EXPECT_EQ(get_enum_string(n.code, tipi_dispositivo_RS485), QString::fromLatin1(n.text)) << n.code;
    // Constants are checked apart from the texts because the naming rule does not hold here:
    // DEV_Vormex_ML is 4, whose text is "Stelmar Lambda-M2". Absent devices hold -9700, which is
    // no table code. DEV_IO_M3 shows why that matters: its 1.5.3 value 6 now belongs to the Delta
    // VFD002L.
    const struct {
        const char* name;
        qint16 value, expected;
    } codes[] = {
        {"DEV_Not_Present", DEV_Not_Present, 0}, {"DEV_IO_M1", DEV_IO_M1, 1},
        {"DEV_Zenta_M1", DEV_Zenta_M1, 2},       {"DEV_Lambda_M1", DEV_Lambda_M1, 3},
        {"DEV_Vormex_ML", DEV_Vormex_ML, 4},     {"DEV_Lambda_M4", DEV_Lambda_M4, 5},
        {"DEV_IO_M3", DEV_IO_M3, -9700},         {"DEV_Zenta_M4", DEV_Zenta_M4, -9700},
        {"DEV_Free_10", DEV_Free_10, -9700},     {"DEV_Delta_VFD002L", DEV_Delta_VFD002L, 6},
        {"DEV_Delta_VFD110E", DEV_Delta_VFD110E, 16}, {"DEV_ATV12H018", DEV_ATV12H018, 17},
        {"DEV_ATV12HD22", DEV_ATV12HD22, 29},    {"DEV_Bonfiglioli_Agile", DEV_Bonfiglioli_Agile, 30},
        // Families the 1.5.2 table lacks are absent.
        {"DEV_ATV61H075", DEV_ATV61H075, -9700}, {"DEV_PM700_Powermeter", DEV_PM700_Powermeter, -9700},
        {"DEV_ATV212H075N4", DEV_ATV212H075N4, -9700}, {"DEV_ATV630C50_80", DEV_ATV630C50_80, -9700},
    };
    for (const auto& c : codes)
        EXPECT_EQ(c.value, c.expected) << c.name;
    EXPECT_EQ(regs_MB_IO, 6);
    EXPECT_EQ(regs_MB_IO_LOW_ERR, 3);
    EXPECT_EQ(base_MB_IO, 1500);
}

TEST_F(Presets, Version152AloneLeavesTheOtherFamiliesAbsent)
{
    load(kProtocol_1_5_2);
    EXPECT_EQ(DEV_ATV61H075, -9700);
    // These two stay at their reset value 0, since a 1.5.2 load does not set them; after a 1.5.3
    // load they would read 3 and 1500.
    EXPECT_EQ(regs_MB_IO_LOW_ERR, 0);
    EXPECT_EQ(base_MB_IO, 0);
}

TEST_F(Presets, OtherVersionsAreRefusedAndChangeNothing)
{
    load(kProtocol_1_5_3, "2.8");
    const TextTable table = tipi_dispositivo_RS485;
    // The version must match exactly: an added blank or a leading zero is enough for a refusal.
    for (const char* version : {"1.5.2 ", "1.05.2", "1.5.4", "", " 1.5.3"}) {
        notes.messages.clear();
        scheda_connessa.Modbus_protocol_ver = QString::fromLatin1(version);
        // Under an accepted 1.5.3 load this firmware would move the base to 400, so the 1500 below
        // proves the refusal came before any change.
        scheda_connessa.Firmware_ver = "2.1";
        EXPECT_FALSE(Preset_const_var()) << version;
        EXPECT_EQ(notes.messages,
                  QStringList{"ERRORE:Funzione scan MODBUS non associata\r\n Preset_const_var() " +
                              QString::fromLatin1(version)});
        // The log is not cleared between versions as the messages are, so just its last entry is
        // compared.
        EXPECT_EQ(log_texts().last(), "Preset_const_var() protocol not implemented: " + QString::fromLatin1(version));
        EXPECT_EQ(tipi_dispositivo_RS485, table);
        EXPECT_EQ(regs_MB_IO, 9);
        EXPECT_EQ(base_MB_IO, 1500);
        EXPECT_EQ(DEV_IO_M3, 6);
    }
}

TEST_F(Presets, DriveFamiliesFollowTheLoadedTable)
{
    // Mostly the first and last type of each family, where an off-by-one in a range would show.
    // Types 88, 112 and 148 lie just past a family and must give None, although 112 sits between
    // two drive families.
    const struct {
        int type;
        DriveFamily family;
    } v153[] = {{0, DriveFamily::None},          {19, DriveFamily::None},
                {20, DriveFamily::Delta},        {30, DriveFamily::Delta},
                {31, DriveFamily::Atv12},        {43, DriveFamily::Atv12},
                {44, DriveFamily::Atv212},       {60, DriveFamily::Atv212},
                {61, DriveFamily::PowerFlex40},  {86, DriveFamily::PowerFlex40},
                {87, DriveFamily::Bonfiglioli},  {88, DriveFamily::None},
                {89, DriveFamily::Atv61},        {111, DriveFamily::Atv61},
                {112, DriveFamily::None},        {124, DriveFamily::Atv320Atv630},
                {147, DriveFamily::Atv320Atv630}, {148, DriveFamily::None}};
    load(kProtocol_1_5_3);
    for (const auto& c : v153)
        EXPECT_EQ(drive_family(c.type), c.family) << c.type;

    // Under 1.5.2 the drives sit lower, and the codes kept from 1.5.3 name no drive.
    const struct {
        int type;
        DriveFamily family;
    } v152[] = {{0, DriveFamily::None},  {5, DriveFamily::None},         {6, DriveFamily::Delta},
                {16, DriveFamily::Delta}, {17, DriveFamily::Atv12},      {29, DriveFamily::Atv12},
                {30, DriveFamily::Bonfiglioli}, {44, DriveFamily::None}, {89, DriveFamily::None},
                {124, DriveFamily::None}};
    load(kProtocol_1_5_2);
    for (const auto& c : v152)
        EXPECT_EQ(drive_family(c.type), c.family) << c.type;

    // Without a 1.5.3 load the absent families hold 0, which is still no drive.
    reset_presets();
    load(kProtocol_1_5_2);
    for (int type : {0, 1, 44})
        EXPECT_EQ(drive_family(type), DriveFamily::None) << type;
}

} // namespace
