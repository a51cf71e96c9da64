/*
 * Checks how the two data words of an event become one line of text. The event number picks the
 * layout: bus error, run values, fault with status, or TCP state. For drive events the device type
 * picks the family, which in turn sets the scaling and the fault list. The type comes from the
 * caller or, when that is 0, from the bus device table behind expansion_bus_lookup. The fixture
 * supplies that lookup, loads the fault texts and fixes the number format before each test, as the
 * expected lines depend on all three.
 */
#include "core/eventdata.h"
#include "core/vocabulary.h"

#include "tests/support/testsupport.h"

#include <QLocale>

#include <map>

namespace {

// The drive families under protocol 1.5.3.
DriveFamilyRanges ranges_1_5_3()
{
    // Both ends of a range belong to it. Types 88 and 112 to 123 lie in no range and so have no
    // family.
    DriveFamilyRanges r;
    r.delta = {20, 30};
    r.atv12 = {31, 43};
    r.atv212 = {44, 60};
    r.atv61 = {89, 111};
    r.atv320_atv630 = {124, 147};
    r.powerflex40 = {61, 86};
    r.bonfiglioli = {87, 87};
    return r;
}

// Shared globals are changed here: the vocabulary tables, the default locale and the lookup.
// TearDown puts the locale back and empties the other two.
class EventData : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        carica_stringhe();
        // Expected texts use a decimal point, so the result must not depend on the locale of the
        // machine that runs the test.
        QLocale::setDefault(QLocale::c());
        expansion_bus_lookup.drive_families = ranges_1_5_3;
        // Stands in for the bus device table and notes each device asked for, so a test can check
        // which device was read, in what order, or that none was. A device missing from the map
        // has type 0.
        expansion_bus_lookup.device_type = [this](int device) {
            devices_read.push_back(device);
            const auto it = bus_types.find(device);
            return it == bus_types.end() ? 0 : it->second;
        };
    }
    void TearDown() override
    {
        // The lookup function holds a pointer to this fixture object and must be gone before the
        // object is.
        expansion_bus_lookup = {};
        QLocale::setDefault(saved_locale);
        for (const VocabularyTable& t : vocabulary_tables())
            t.table->clear();
        ServicesFixture::TearDown();
    }
    QLocale saved_locale;
    std::map<int, int> bus_types;
    std::vector<int> devices_read;
};

// Mostly the first type of each family's range. The power meter's 88 falls between two ranges and
// serves as the type without a family.
constexpr quint8 kDelta = 20;
constexpr quint8 kAtv12 = 31;
constexpr quint8 kAtv212 = 44;
constexpr quint8 kPowerFlex = 61;
constexpr quint8 kBonfiglioli = 87;
constexpr quint8 kPowerMeter = 88;
constexpr quint8 kAtv61 = 89;
constexpr quint8 kAtv320 = 124;

TEST_F(EventData, FamiliesByDeviceTypeRange)
{
    const std::pair<int, DriveFamily> cases[] = {
        {19, DriveFamily::None},          {20, DriveFamily::Delta},         {30, DriveFamily::Delta},
        {31, DriveFamily::Atv12},         {43, DriveFamily::Atv12},         {44, DriveFamily::Atv212},
        {60, DriveFamily::Atv212},        {61, DriveFamily::PowerFlex40},   {86, DriveFamily::PowerFlex40},
        {87, DriveFamily::Bonfiglioli},   {88, DriveFamily::None},          {89, DriveFamily::Atv61},
        {111, DriveFamily::Atv61},        {112, DriveFamily::None},         {123, DriveFamily::None},
        {124, DriveFamily::Atv320Atv630}, {147, DriveFamily::Atv320Atv630}, {148, DriveFamily::None},
        {0, DriveFamily::None},
    };
    for (const auto& [type, family] : cases)
        EXPECT_EQ(drive_family(type), family) << type;
}

TEST_F(EventData, BusErrorEvent)
{
    // The first word is the device and the second the error. An error with a known text, such as
    // -10100, is shown in words; others appear as numbers.
    EXPECT_EQ(formatta_dato_evento(106, 3, 2, 0), "ID Modbus:3 Error:2 ");
    EXPECT_EQ(formatta_dato_evento(106, 3, -10100, 0),
              "ID Modbus:3 Error:Timeout risposta, la periferica non risponde");
    EXPECT_EQ(formatta_dato_evento(106, -1, -32000, 0), "ID Modbus:-1 Error:-32000 ");
}

TEST_F(EventData, RunValuesOfTheDrives)
{
    // The scaling differs by family. Delta divides the first word by 100 and the second by 10
    // (5000 gives 50, 123 gives 12.3), Atv12 and Atv61 divide both by 10, and the other families
    // with values divide both by 100. The last two types have no run values and leave just the two
    // blanks.
    const struct {
        quint8 type;
        qint16 w1, w2;
        const char* text;
    } cases[] = {
        {kDelta, 5000, 123, "F: 50  A: 12.3"},
        {kAtv12, 1234, 56, "F: 123.4  A: 5.6"},
        {kAtv212, 1234, -5, "F: 12.34  A: -0.05"},
        {kAtv61, 500, 7, "F: 50  A: 0.7"},
        {kPowerFlex, 6000, 250, "F: 60  A: 2.5"},
        {kBonfiglioli, 4999, 1, "F: 49.99  A: 0.01"},
        {kAtv320, 5000, 123, "  "},
        {kPowerMeter, 5000, 123, "  "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatta_dato_evento(107, c.w1, c.w2, c.type), c.text) << int(c.type);

    // Numbers follow the default locale at the time of the call, so 1234 / 100 now shows a decimal
    // comma. TearDown restores the saved locale.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    EXPECT_EQ(formatta_dato_evento(113, 1234, 123, kAtv212), "F: 12,34  A: 1,23");
}

TEST_F(EventData, DriveStates)
{
    // For Delta, bits 0 and 1 of the status give the run state and bits 3 and 4 the direction:
    // 0x11 is state 1 with direction 2, "Decellerate Forward to reverse". Bit 2 changes nothing,
    // as 0x07 reads like 3. Atv12 uses only the low byte, so 0x0100 shows as 0x0, and 0x80 turns
    // the running 0x27 into an alarm. Other ATV types and PowerFlex show the whole word in
    // hexadecimal; Bonfiglioli shows the fault alone.
    const struct {
        quint8 type;
        qint16 code, status;
        const char* text;
    } cases[] = {
        {kDelta, 0, 3, "0: OK no error Led 0x3 RUN Forward"},
        {kDelta, 0, 0x0B, "0: OK no error Led 0x3 RUN Reverse to forward"},
        {kDelta, 0, 0x07, "0: OK no error Led 0x3 RUN Forward"},
        {kDelta, 3, 0x11, "3: Overheat (oH) Led 0x1 Decellerate Forward to reverse"},
        {kDelta, 5, 0x1A, "5: Overload1 (oL1) Led 0x2 StandBy Reverse"},
        {kDelta, 4, 0, "*****STRING_NOT_FOUND******* Led 0x0 STOP Forward"},
        {kAtv12, 0, 0x0027, "0 = nOF: No fault code saved  rUn"},
        {kAtv12, 9, 0x0008, "9 = OCF: Overcurrent Malfunction"},
        {kAtv12, 0, 0x00A7, "0 = nOF: No fault code saved Allarm"},
        {kAtv12, 0, 0x0060, "0 = nOF: No fault code saved (0x60)"},
        {kAtv12, 0, 0x0040, "0 = nOF: No fault code saved  nSt"},
        {kAtv12, 0, 0x0031, "0 = nOF: No fault code saved  nSt"},
        {kAtv12, 0, 0x0033, "0 = nOF: No fault code saved  nSt"},
        {kAtv12, 0, 0x0007, "0 = nOF: No fault code saved  dCb"},
        {kAtv12, 1, 0x0100, "(CODE:1)*****STRING_NOT_FOUND******* (0x0)"},
        {kAtv212, 0, -1, "0 = C: Overcurrent (0xFFFF)"},
        {kAtv61, 55, 0x1234, "55 = SCF: Power module or motor short-circuit, detected at power up (0x1234)"},
        {kAtv320, 201, 0x00A0, "201 = [FDR 2 Error] (Fdr2) (0xA0)"},
        {kPowerFlex, 122, 0, "122 = I/O Board Fail (0x0)"},
        {kBonfiglioli, 3, 0x1B, "3: Overheat (oH)"},
        {kPowerMeter, 3, 0x1B, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatta_dato_evento(114, c.code, c.status, c.type), c.text)
            << int(c.type) << "/" << c.status;
}

TEST_F(EventData, DriveTypeFromTheBusDeviceTable)
{
    // With type 0 the event number decides which device is asked: 107 asks device 4, 118 asks
    // device 8, and 113 and 120 both ask device 10.
    bus_types = {{4, kDelta}, {8, kBonfiglioli}, {10, kAtv212}};
    EXPECT_EQ(formatta_dato_evento(118, 3, 0, 0), "3: Overheat (oH)");
    EXPECT_EQ(formatta_dato_evento(107, 5000, 123, 0), "F: 50  A: 12.3");
    EXPECT_EQ(formatta_dato_evento(120, 0, -1, 0), "0 = C: Overcurrent (0xFFFF)");
    EXPECT_EQ(formatta_dato_evento(113, 100, 100, 0), "F: 1  A: 1");
    // The order follows the four calls above, one read for each, so an extra read would fail here
    // as well.
    EXPECT_EQ(devices_read, (std::vector<int>{8, 4, 10, 10}));

    // A type given by the caller wins over the table.
    devices_read.clear();
    EXPECT_EQ(formatta_dato_evento(107, 5000, 123, kAtv12), "F: 500  A: 12.3");
    EXPECT_TRUE(devices_read.empty());
}

TEST_F(EventData, TcpConnectionState)
{
    // 41000 does not fit a signed 16-bit word and arrives as 41000 - 65536 = -24536. The text is
    // found only if the word is taken as unsigned again.
    EXPECT_EQ(formatta_dato_evento(130, static_cast<qint16>(41000), static_cast<qint16>(41020), 0),
              "NetSock_TxData:no error    NetSock_RxData:Closed by remote");
    EXPECT_EQ(formatta_dato_evento(130, 400, 500, 0),
              "NetSock_TxData:RX data error    NetSock_RxData:TX data error");
    // Values without a text leave their place blank; no number is shown instead.
    EXPECT_EQ(formatta_dato_evento(130, 0, -1, 0), "NetSock_TxData:    NetSock_RxData:");
    const std::pair<int, const char*> texts[] = {
        {41112, "Sock conn abort"}, {41122, "Sock conn signal timeout"}, {41124, "Sock conn signal fault"},
        {41400, "Rx Q closed"},     {41401, "RX queue empty"},           {41414, "Rx Q signal fault"},
    };
    for (const auto& [value, text] : texts)
        EXPECT_EQ(testo_socket_tcp(static_cast<qint16>(value)), text) << value;
    EXPECT_TRUE(devices_read.empty());
}

TEST_F(EventData, EventsWithoutDataReadNothing)
{
    // The numbers lie next to the handled ones, such as 105 before 106 and 121 after 120, to catch
    // a range that reaches one too far.
    for (const int id : {0, 105, 121, 129, 131, 150, 1000})
        EXPECT_EQ(formatta_dato_evento(id, 5000, 123, 0), "") << id;
    EXPECT_TRUE(devices_read.empty());
}

TEST_F(EventData, UnwiredLookupGivesNoFamily)
{
    // Both functions of the lookup are now unset. Even a type given by the caller finds no family,
    // since the ranges come from the lookup too, and neither call may fail on the unset functions.
    expansion_bus_lookup = {};
    EXPECT_EQ(formatta_dato_evento(107, 5000, 123, 0), "  ");
    EXPECT_EQ(formatta_dato_evento(114, 0, 3, kDelta), "");
}

} // namespace
