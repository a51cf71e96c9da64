#include "link/blockreaders.h"
#include "link/datamap_arrays.h"
#include "link/decoders_arrays.h"
#include "link/identity.h"
#include "link/login.h"
#include "link/presets.h"
#include "link/tcplink.h"

#include "core/eventdata.h"
#include "tests/support/tasks.h"
#include "tests/link/linktestsupport.h"

#include "core/wait.h"

#include <vector>

// Found by argument lookup next to the type.
void PrintTo(const ArrayRequest& r, std::ostream* os)
{
    *os << "{first " << r.first << ", " << r.elements << " elements, " << r.count << " from " << r.start << "}";
}

namespace {

using Bytes = std::vector<quint8>;

// Register words as the wire carries them, high byte first.
Bytes registers(std::initializer_list<int> words)
{
    Bytes out;
    for (int w : words) {
        out.push_back(static_cast<quint8>((w >> 8) & 0xFF));
        out.push_back(static_cast<quint8>(w & 0xFF));
    }
    return out;
}

// --- grouping ---------------------------------------------------------------

TEST(ArrayGroupSize, NearestWholeHalfToEvenAtLeastOne)
{
    struct Case {
        int count, divisor, group;
    };
    const Case cases[] = {
        {0, 2, 1},   {1, 2, 1},  {2, 2, 1},   {3, 2, 2},  {5, 2, 2},  {7, 2, 4},  {9, 2, 4},
        {20, 2, 10}, {21, 2, 10}, {30, 2, 15}, {31, 2, 16}, {1, 3, 1},  {2, 3, 1},  {4, 3, 1},
        {5, 3, 2},   {8, 3, 3},  {9, 3, 3},   {34, 3, 11}, {41, 3, 14},
    };
    for (const Case& c : cases)
        EXPECT_EQ(array_group_size(c.count, c.divisor), c.group) << c.count << "/" << c.divisor;
}

struct PlanCase {
    const char* name;
    int count;
    ArrayLayout layout;
    std::vector<ArrayRequest> requests;
};

void PrintTo(const PlanCase& c, std::ostream* os)
{
    *os << c.name;
}

class ArrayPlan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(ArrayPlan, Requests)
{
    EXPECT_EQ(plan_array_requests(GetParam().count, GetParam().layout), GetParam().requests);
}

constexpr ArrayLayout kEvents{8000, 4, 4, 31, 2};
constexpr ArrayLayout kValves{1100, 9, 9, 21, 2};
constexpr ArrayLayout kRecipes{20000, 81, 81, 5, 0};

INSTANTIATE_TEST_SUITE_P(
    Layouts, ArrayPlan,
    ::testing::Values(
        PlanCase{"events_none", 0, kEvents, {}},
        PlanCase{"events_3_last_group_ends_at_the_last_event", 3, kEvents, {{0, 2, 8000, 8}, {2, 1, 8008, 4}}},
        PlanCase{"events_31", 31, kEvents, {{0, 16, 8000, 64}, {16, 15, 8064, 60}}},
        PlanCase{"events_past_the_array", 200, kEvents, {{0, 16, 8000, 64}, {16, 15, 8064, 60}}},
        PlanCase{"valves_21", 21, kValves, {{0, 10, 1100, 90}, {10, 10, 1190, 90}, {20, 1, 1280, 9}}},
        PlanCase{"valves_past_the_array", 25, kValves, {{0, 10, 1100, 90}, {10, 10, 1190, 90}, {20, 1, 1280, 9}}},
        PlanCase{"recipes_one_each_cut_to_five",
                 7,
                 kRecipes,
                 {{0, 1, 20000, 81}, {1, 1, 20081, 81}, {2, 1, 20162, 81}, {3, 1, 20243, 81}, {4, 1, 20324, 81}}},
        // 13 devices of 50 registers in a group: two to a request.
        PlanCase{"devices_group_split_at_125_registers",
                 13,
                 {1500, 50, 50, 41, 1},
                 {{0, 2, 1500, 100},
                  {2, 2, 1600, 100},
                  {4, 2, 1700, 100},
                  {6, 2, 1800, 100},
                  {8, 2, 1900, 100},
                  {10, 2, 2000, 100},
                  {12, 1, 2100, 50}}},
        // A device block longer than a request: only its stored registers.
        PlanCase{"device_block_longer_than_a_request", 2, {400, 300, 50, 41, 3}, {{0, 1, 400, 50}, {1, 1, 700, 50}}},
        // Registers 0 to 8 and the data registers stored, stride 12: the
        // last device of a request asks only what is stored.
        PlanCase{"devices_partly_stored", 3, {1500, 12, 10, 41, 1}, {{0, 3, 1500, 34}}},
        PlanCase{"no_stride", 3, {8000, 0, 4, 31, 2}, {}},
        PlanCase{"stride_shorter_than_the_record", 3, {8000, 3, 4, 31, 2}, {}}),
    [](const ::testing::TestParamInfo<PlanCase>& p) { return std::string(p.param.name); });

TEST(ArrayPlanLimits, EveryRequestStaysWithinTheArrayAndOneAnswer)
{
    for (int stride = 9; stride <= 50; ++stride) {
        for (int count = 0; count <= 260; ++count) {
            const auto plan = plan_array_requests(count, {1500, stride, stride, 41, 3});
            int next = 0;
            for (const ArrayRequest& r : plan) {
                EXPECT_EQ(r.first, next);
                EXPECT_GE(r.elements, 1);
                EXPECT_LE(r.count, kMaxRegistersPerRequest);
                EXPECT_EQ(r.start, 1500 + r.first * stride);
                next = r.first + r.elements;
            }
            EXPECT_EQ(next, std::min(count, 41)) << stride << " " << count;
        }
    }
}

// --- expansion-bus device records -------------------------------------------

TEST(MBIODevice, Layout153)
{
    // r: status, version, com/type, dip/fail, input low/high, output
    // low/high, output register, then two data registers.
    const Bytes block = registers({0x0100, 0x0203, 0x0A21, 0x3C05, 0x0001, 0x0002, 0xFFFE, 0xFFFF, 0x1234, 7, -3});
    T_RS485_MB_IO d;
    d.D3xreg[2] = 99;
    decode_MB_IO_device_1_5_3(block, 2, d);
    EXPECT_EQ(d.Stato, 0x0100);
    EXPECT_EQ(d.Sw_ver, 0x0203);
    EXPECT_EQ(d.Stato_com, 0x0A);
    EXPECT_EQ(d.Tipo, 0x21);
    EXPECT_EQ(d.Dip_switch, 0x3C);
    EXPECT_EQ(d.Fail, 5);
    EXPECT_EQ(d.Input, 131073);
    EXPECT_EQ(d.Output, -2);
    EXPECT_EQ(d.Reg_out, 0x1234);
    EXPECT_EQ(d.D3xreg[0], 7);
    EXPECT_EQ(d.D3xreg[1], -3);
    EXPECT_EQ(d.D3xreg[2], 99); // past the data registers: kept
}

TEST(MBIODevice, Layout152)
{
    // r: status, version, com/type, input byte/fail, dip/output byte, output
    // register, then one data register.
    const Bytes block = registers({0xFFFF, 0x0010, 0x0204, 0x8105, 0x11F0, 0x0042, 0x7FFF});
    T_RS485_MB_IO d;
    decode_MB_IO_device_1_5_2(block, 1, d);
    EXPECT_EQ(d.Stato, -1);
    EXPECT_EQ(d.Sw_ver, 16);
    EXPECT_EQ(d.Stato_com, 2);
    EXPECT_EQ(d.Tipo, 4);
    EXPECT_EQ(d.Input, 129); // one byte, zero-extended
    EXPECT_EQ(d.Fail, 5);
    EXPECT_EQ(d.Dip_switch, 0x11);
    EXPECT_EQ(d.Output, 0xF0);
    EXPECT_EQ(d.Reg_out, 0x42);
    EXPECT_EQ(d.D3xreg[0], 0x7FFF);
}

TEST(MBIODevice, DataRegistersStopAtTheRecord)
{
    Bytes block(2 * (9 + 60), 0);
    for (int k = 0; k < 60; ++k)
        block[static_cast<std::size_t>(2 * (9 + k) + 1)] = static_cast<quint8>(k + 1);
    T_RS485_MB_IO d;
    decode_MB_IO_device_1_5_3(block, 60, d);
    EXPECT_EQ(d.D3xreg[0], 1);
    EXPECT_EQ(d.D3xreg[40], 41);
}

TEST(MBIOLowErr, FieldsAndReceiveBytesInArrivalOrder)
{
    const Bytes data = registers({0x0005, 0x0203, -32000, 0x4142, 0x4344, 0, 0, 0, 0, 0, 0, 0, 0x5A59, 0xEEEE});
    T_RS485_MB_IO_LOW_ERR r;
    r.MB_RX_buffer[20] = 7;
    decode_MB_IO_LOW_ERR(data, 20, r);
    EXPECT_EQ(r.MB_status_fail, 5);
    EXPECT_EQ(r.MB_operation_fail, 2);
    EXPECT_EQ(r.MB_debug_ID, 3);
    EXPECT_EQ(r.MB_error, -32000);
    EXPECT_EQ(r.MB_RX_buffer[0], 0x42);
    EXPECT_EQ(r.MB_RX_buffer[1], 0x41);
    EXPECT_EQ(r.MB_RX_buffer[2], 0x44);
    EXPECT_EQ(r.MB_RX_buffer[3], 0x43);
    EXPECT_EQ(r.MB_RX_buffer[18], 0x59);
    EXPECT_EQ(r.MB_RX_buffer[19], 0x5A);
    EXPECT_EQ(r.MB_RX_buffer[20], 7); // register 7913 is not stored
}

TEST(MBIOLowErr, ReceiveBytesBoundedByTheAnswerAndTheRecord)
{
    T_RS485_MB_IO_LOW_ERR r;
    r.MB_RX_buffer.fill(0x77);
    decode_MB_IO_LOW_ERR(registers({0, 0, 0, 0x0102}), 20, r);
    EXPECT_EQ(r.MB_RX_buffer[0], 0x02);
    EXPECT_EQ(r.MB_RX_buffer[1], 0x01);
    EXPECT_EQ(r.MB_RX_buffer[2], 0x77);

    Bytes long_answer(2 * 60, 0x11);
    decode_MB_IO_LOW_ERR(long_answer, 200, r);
    EXPECT_EQ(r.MB_RX_buffer[40], 0x11);
}

// --- M-Bus meter record ------------------------------------------------------

// A record whose byte i is i: every field shows the offset it came from.
std::array<quint8, kMeterbusRecordBytes> offset_record()
{
    std::array<quint8, kMeterbusRecordBytes> record{};
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<quint8>(i);
    return record;
}

qint32 le32(int offset)
{
    return static_cast<qint32>(static_cast<quint32>(offset) | static_cast<quint32>(offset + 1) << 8 |
                               static_cast<quint32>(offset + 2) << 16 | static_cast<quint32>(offset + 3) << 24);
}

qint16 le16(int offset)
{
    return static_cast<qint16>(static_cast<quint16>(offset | (offset + 1) << 8));
}

template <std::size_t N>
std::array<quint8, N> bytes_from(int offset)
{
    std::array<quint8, N> out{};
    for (std::size_t i = 0; i < N; ++i)
        out[i] = static_cast<quint8>(offset + static_cast<int>(i));
    return out;
}

T_MBus_valore32 group32(int offset)
{
    return {static_cast<quint8>(offset), static_cast<quint8>(offset + 1), static_cast<quint8>(offset + 2),
            le32(offset + 3)};
}

T_MBus_valore16 group16(int offset)
{
    return {static_cast<quint8>(offset), static_cast<quint8>(offset + 1), static_cast<quint8>(offset + 2),
            le16(offset + 3)};
}

TEST(MeterbusRecord, EveryFieldAtItsOffset)
{
    T_Meterbus_device expected;
    expected.mb_0 = le32(0);
    expected.modello_mbus = le16(4);
    expected.n_serie = le32(6);
    expected.mb_10 = bytes_from<5>(10);
    expected.UTC_data = bytes_from<5>(15);
    expected.cod_errore = 20;
    expected.gruppo_21 = group32(21);
    expected.gruppo_28 = group32(28);
    expected.gruppo_35 = group32(35);
    expected.gruppo_42 = group32(42);
    expected.temp_mandata = group16(49);
    expected.temp_ritorno = group16(54);
    expected.diff_temp = group32(59);
    expected.Last_mem_date = bytes_from<3>(66);
    expected.vc_44_umem = group32(69);
    expected.gruppo_76 = group32(76);
    expected.c_44_umem = group32(83);
    expected.f_c4_10_umem = group32(90);
    expected.Next_mem_date = bytes_from<3>(97);
    expected.vc_04_tot = group32(100);
    expected.vc_84_01_umese = group32(107);
    expected.gruppo_114 = group32(114);
    expected.gruppo_121 = group32(121);
    expected.c_04_att = group32(128);
    expected.c_84_01_mese = group32(135);
    expected.gruppo_142 = group32(142);
    expected.gruppo_149 = group32(149);
    expected.mb_156 = {le16(156), le16(158), le16(160), le16(162)};
    expected.mb_164 = bytes_from<4>(164);
    expected.mb_168 = le16(168);
    expected.data_fabbr = bytes_from<3>(170);
    expected.mb_173 = le32(173);
    expected.mb_177 = bytes_from<3>(177);
    expected.mb_180 = le16(180);

    T_Meterbus_device meter;
    decode_Meterbus_record(offset_record(), meter);
    EXPECT_EQ(meter, expected);
    // Values with the top bit set come out negative.
    EXPECT_LT(meter.gruppo_149.valore, 0);
    EXPECT_LT(meter.mb_180, 0);
}

TEST(MeterbusRecord, LeastSignificantByteFirst)
{
    std::array<quint8, kMeterbusRecordBytes> record{};
    const auto put = [&](int offset, std::initializer_list<int> values) {
        for (int v : values)
            record[static_cast<std::size_t>(offset++)] = static_cast<quint8>(v);
    };
    put(6, {0x01, 0x02, 0x00, 0x00});
    put(49, {0x5A, 0x00, 0x65, 0x2C, 0x01});
    T_Meterbus_device meter;
    decode_Meterbus_record(record, meter);
    EXPECT_EQ(meter.n_serie, 513);
    EXPECT_EQ(meter.temp_mandata, (T_MBus_valore16{0x5A, 0x00, 0x65, 300}));

    put(6, {0xFF, 0xFF, 0xFF, 0xFF});
    decode_Meterbus_record(record, meter);
    EXPECT_EQ(meter.n_serie, -1);
}

// --- decoders without a link, and their installation -------------------------

class ArrayDecoders : public LinkFixture {
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        reset_arrays_data();
        reset_identity_state();
        reset_presets();
    }
    void TearDown() override
    {
        block_decoders = {};
        expansion_bus_lookup = {};
        reset_arrays_data();
        reset_identity_state();
        reset_presets();
        LinkFixture::TearDown();
    }
};

TEST_F(ArrayDecoders, LinkClosedMeansNoTrafficNothingStoredNotRead)
{
    open_link();
    connesso_TCP = false;
    Preset_const_var_1_5_3();
    scheda_connessa.MAX_RICETTE = 5;
    scheda_connessa.MAX_RTC_PROG = 31;
    scheda_connessa.MAX_VALV_MISCEL = 21;
    num_dispositivi_RS485 = 3;
    dim_MB_IO = 9;
    dim_MB_IO_LOW_ERR = 23;
    Task<bool> (*const decoders[])() = {decode_Ricette,
                                  GET_Evento_RTC_1_5_3,
                                  GET_Evento_RTC_1_5_2,
                                  GET_RS485_Valvole_Miscelatrici_1_5_3,
                                  GET_RS485_Valvole_Miscelatrici_1_5_2,
                                  decode_RS485_Zentacontrol,
                                  GET_RS485_MB_IO_1_5_3,
                                  GET_RS485_MB_IO_1_5_2,
                                  GET_RS485_MB_IO_LOW_ERR_1_5_3,
                                  GET_Meterbus_device_1_5_3};
    for (const auto decoder : decoders) {
        TCP_last_query = true; // a stale flag must not count
        EXPECT_FALSE(finish(decoder()));
    }
    process_pending_events();
    EXPECT_TRUE(peer.requests.isEmpty());
    EXPECT_EQ(peer.unframed, QByteArray());
    EXPECT_EQ(Meterbus_device, decltype(Meterbus_device){});
    EXPECT_EQ(RS485_MB_IO, decltype(RS485_MB_IO){});
}

TEST_F(ArrayDecoders, InstalledIntoTheirReadersSlots)
{
    install_array_decoders();
    EXPECT_TRUE(decoders_of(BlockReader::Ricette).decoding);
    EXPECT_TRUE(decoders_of(BlockReader::RS485_Zentacontrol).decoding);
    for (BlockReader r : {BlockReader::Evento_RTC, BlockReader::RS485_Valvole_Miscelatrici, BlockReader::RS485_MB_IO}) {
        EXPECT_TRUE(decoders_of(r).decoder_1_5_3);
        EXPECT_TRUE(decoders_of(r).decoder_1_5_2);
    }
    EXPECT_TRUE(decoders_of(BlockReader::RS485_MB_IO_LOW_ERR).decoder_1_5_3);
    EXPECT_TRUE(decoders_of(BlockReader::Meterbus_device).decoder_1_5_3);
    EXPECT_FALSE(decoders_of(BlockReader::Meterbus_device).decoder_1_5_2);
    EXPECT_FALSE(decoders_of(BlockReader::Stato_Runtime).decoder_1_5_3);
}

TEST_F(ArrayDecoders, EventDataReadsDriveTypesFromTheDeviceTable)
{
    install_login();
    install_array_decoders();
    Preset_const_var_1_5_3();
    ASSERT_TRUE(expansion_bus_lookup.drive_families);
    ASSERT_TRUE(expansion_bus_lookup.device_type);

    RS485_MB_IO[4].Tipo = static_cast<quint8>(DEV_Delta_VFD015E);
    RS485_MB_IO[40].Tipo = 9;
    EXPECT_EQ(expansion_bus_lookup.device_type(4), DEV_Delta_VFD015E);
    EXPECT_EQ(expansion_bus_lookup.device_type(40), 9);
    EXPECT_EQ(expansion_bus_lookup.device_type(41), 0);
    EXPECT_EQ(expansion_bus_lookup.device_type(-1), 0);

    // Event 107 is the first drive, device 4 of the table.
    const QString from_table = formatta_dato_evento(107, 500, 25, 0);
    EXPECT_EQ(from_table, formatta_dato_evento(107, 500, 25, static_cast<quint8>(DEV_Delta_VFD015E)));
    RS485_MB_IO[4].Tipo = 0;
    EXPECT_NE(formatta_dato_evento(107, 500, 25, 0), from_table);
}

} // namespace
