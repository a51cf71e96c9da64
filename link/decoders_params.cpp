/*
 * Reads the controller's parameter blocks, one request per block, into the global configuration
 * records. Tables of member pointers list the fields in register order; read_in_order applies them
 * one to one, and read_by_layout leaves out the PID fields of a controller without PID loops. A
 * version with fewer registers uses the beginning of the same table and marks the remaining fields
 * kNoData, and a failed request leaves the record untouched. scheda_connessa must describe the
 * connected controller beforehand, since the PID flag and the board type select the layout.
 * install_parameter_decoders enters the functions in their readers' slots.
 */
#include "link/decoders_params.h"

#include "link/blockreaders.h"
#include "link/datamap_params.h"
#include "link/decodersteps.h"
#include "link/identity.h"
#include "link/tcplink.h"

#include "core/texttable.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace {

// Values of tipo_scheda that decode_config_Ingressi tells apart: this one selects the M2 input
// record, the next one the M3 record.
constexpr qint16 kBoardSecondGeneration = 14;
constexpr qint16 kBoardThirdGeneration = 15;
// An address field holds bytes: with no data it is 0.0.0.0, as a setup file's
// unreadable address is.
constexpr T_indirizzo_IP kNoAddress{};

// Asks count holding registers from start; true when the reply came and
// carries every register asked, so nothing is read past the bytes received.
Task<bool> read_registers(int start, int count)
{
    return ask_registers(kReadHoldingRegisters, start, count);
}

// Registers k and k + 1 hold c.d and a.b of the address a.b.c.d.
T_indirizzo_IP reply_address(int k)
{
    // The register pair arrives with the address halves swapped, though the bytes within a half
    // are in order. For k = 0, reply bytes 3, 4, 1, 2 become the address fields 1, 2, 3, 4.
    return {answer_byte(2 * k + 2), answer_byte(2 * k + 3), answer_byte(2 * k), answer_byte(2 * k + 1)};
}

// Entry k names the field that register start + k belongs to. All fields are qint16 members, one
// register each.
template <class Record, std::size_t N> using FieldOrder = std::array<qint16 Record::*, N>;

// Reads count registers from start into the first count fields of order, then
// marks the fields this protocol version lacks as no data.
template <class Record, std::size_t N>
Task<bool> read_in_order(Record& record, const FieldOrder<Record, N>& order, int start, int count,
                   std::vector<qint16 Record::*> no_data = {})
{
    // Refuses a count beyond the table before anything is sent; the loop below would otherwise
    // index past its end.
    if (count > static_cast<int>(N))
        co_return false;
    const bool answered = co_await read_registers(start, count);
    if (!answered)
        co_return false;
    // Fields are written only once the whole reply is there, so a record never mixes registers of
    // a failed read with older values.
    for (int k = 0; k < count; ++k)
        record.*order[static_cast<std::size_t>(k)] = answer_register(k);
    // Done after a good reply only. Without it, fields missing in this version would still show
    // values from a controller read earlier.
    for (qint16 Record::*field : no_data)
        record.*field = kNoData;
    co_return true;
}

// A field of a block whose layout depends on the PID loops.
template <class Record> struct LayoutField {
    // Points to the field inside the record, not to a value, so one constant table serves whatever
    // record is passed.
    qint16 Record::*member;
    // True for a field that takes up a register only when PID_SUPPORTED is set; without it the
    // following fields move down.
    bool pid_only;
};

// The table keeps the full order with the PID fields in place, and a shorter version is expressed
// by the number of leading fields used.
template <class Record, std::size_t N> using Layout = std::array<LayoutField<Record>, N>;

// Reads count registers from start and hands them, one after the other, to
// the first fields of layout that exist for the controller's PID loops. The
// PID fields of a controller without PID loops hold no data: it has no such
// registers, and nothing of another controller may stay in them.
template <class Record, std::size_t N>
Task<bool> read_by_layout(Record& record, const Layout<Record, N>& layout, std::size_t fields, int start, int count,
                    std::vector<qint16 Record::*> no_data = {})
{
    // Only the field count needs checking against the table, as the loop stops at fields even if
    // count is larger.
    if (fields > N)
        co_return false;
    const bool answered = co_await read_registers(start, count);
    if (!answered)
        co_return false;
    // The same flag applies to the whole loop, so all fields of one reply are placed by one
    // layout.
    const bool pid = scheda_connessa.PID_SUPPORTED;
    int k = 0;
    // i walks through the fields and k through the registers; they part at the first PID field
    // that is skipped. Registers left over once the fields run out are ignored.
    for (std::size_t i = 0; i < fields && k < count; ++i) {
        // k is not advanced here, so the next ordinary field takes the register the PID field
        // would have had.
        if (layout[i].pid_only && !pid)
            record.*layout[i].member = kNoData;
        else
            record.*layout[i].member = answer_register(k++);
    }
    // These are the fields beyond the leading ones, which the loop above does not reach.
    for (qint16 Record::*field : no_data)
        record.*field = kNoData;
    co_return true;
}

using Imp = T_config_Impostazioni;
// The size must match the entries: too few would compile and leave null member pointers for
// read_in_order to write through. The first 6 entries are all that 1.5.2 has.
constexpr FieldOrder<Imp, 11> kImpostazioni{
    &Imp::ricetta,     &Imp::Pompa1,           &Imp::TH_caldaia,
    &Imp::Language,    &Imp::S00_Press_lavoro, &Imp::A3_Pompa_ricircolo,
    &Imp::Password_RW, &Imp::Preset_1,         &Imp::Preset_2,
    &Imp::Preset_3,    &Imp::Preset_4};

using Tem = T_config_temperature;
// The first 12 entries are shared by both versions. New registers were placed at the end, which is
// why F19_TH_Fumi_Delta stands apart from the other Fumi fields.
constexpr FieldOrder<Tem, 14> kTemperature{
    &Tem::F16_TH_Fumi_off,      &Tem::F18_TH_Fumi_on,       &Tem::F21_TH_Fumi_fast,
    &Tem::F22_TH_Fumi_max,      &Tem::A04_TH_Caldaia_sicur, &Tem::A05_Delta_modulazione,
    &Tem::A06_TH_Caldaia_alarm, &Tem::F40_TH_Caldaia_min,   &Tem::F41_TH_Caldaia_max,
    &Tem::FF1_TEST_Fiamma_on,   &Tem::F28_TH_Fiamma_on,     &Tem::F29_TH_Fiamma_fast,
    &Tem::A10_Delta_pompe,      &Tem::F19_TH_Fumi_Delta};

using Aus = T_config_ausiliari;
// The order is that of the registers, not of the names: P56_Pau_Fascio_tubi precedes its P57_Lav
// counterpart, whereas P52_Lav_agitatore comes before P53_Pau_agitatore. The first 18 entries
// exist in both versions.
constexpr FieldOrder<Aus, 22> kAusiliari{&Aus::P50_Pre_stellare,
                                         &Aus::P51_Post_stellare,
                                         &Aus::P52_Lav_agitatore,
                                         &Aus::P53_Pau_agitatore,
                                         &Aus::P59_ritardo_livello,
                                         &Aus::P60_Scuote_agitatore,
                                         &Aus::P61_Modo_riserva,
                                         &Aus::GLx0,
                                         &Aus::GPx0,
                                         &Aus::GLx5,
                                         &Aus::GPx5,
                                         &Aus::GLx11,
                                         &Aus::GPx11,
                                         &Aus::P54_Lav_ceneri,
                                         &Aus::P55_Pau_ceneri,
                                         &Aus::P56_Pau_Fascio_tubi,
                                         &Aus::P57_Lav_Fascio_tubi,
                                         &Aus::P62_Pulizia_notturna,
                                         &Aus::P63_Lav_ceneri,
                                         &Aus::P64_Pau_ceneri,
                                         &Aus::P65_Lav_ceneri,
                                         &Aus::P66_Pau_ceneri};

using Son = T_config_Sonde;
// 15 ordinary fields, 6 PID fields, then 6 more. With PID, PR80_Probe_type is register 21 of the
// reply; without it, register 15. PR04_Set_press comes before PR01_Set_press, so sorting by name
// would swap their values.
constexpr Layout<Son, 27> kSonde{{
    {&Son::L00_Lambda_mode, false},
    {&Son::L01_Set_o2, false},
    {&Son::L03_Range_primaria, false},
    {&Son::L04_Range_secondaria, false},
    {&Son::L05_Range_coclee, false},
    {&Son::PR00_Test_acc, false},
    {&Son::PR04_Set_press, false},
    {&Son::PR01_Set_press, false},
    {&Son::PR02_Range_press, false},
    {&Son::PR03_aspira_adj, false},
    {&Son::PR30_Press_min, false},
    {&Son::PR31_Press_max, false},
    {&Son::PR40_Time_allar, false},
    {&Son::PR50_VAmin, false},
    {&Son::PR51_VAmax, false},
    {&Son::Kp, true},
    {&Son::Ki, true},
    {&Son::Kd, true},
    {&Son::Campionamento, true},
    {&Son::Limite_OUT_min, true},
    {&Son::Limite_OUT_max, true},
    {&Son::PR80_Probe_type, false},
    {&Son::PR81_Offset_sensore_0pa, false},
    {&Son::PI30_Press_min, false},
    {&Son::PI31_Press_max, false},
    {&Son::PI40_Time_allar, false},
    {&Son::PI80_Probe_type, false},
}};
// Protocol 1.5.2 ends the probe block after the PID fields.
constexpr std::size_t kSondeFields_1_5_2 = 21;

using Fun = T_parametri_funzionali;
// Ten ordinary fields, four PID fields and three more. CM1_CLOCK_mantenimento is therefore
// register 1014 with PID loops and 1010 without.
constexpr Layout<Fun, 17> kFunzionali{{
    {&Fun::P2_Tentativi_accensione, false},
    {&Fun::P3_Modo_OFF_ta, false},
    {&Fun::P8_Spegnimento, false},
    {&Fun::C1_RTC_enable, false},
    {&Fun::P23_Backup_caldaia, false},
    {&Fun::P9_Time_TH_non_ON, false},
    {&Fun::P30_VxSalto, false},
    {&Fun::K1_Portata_oraria, false},
    {&Fun::GR1_save_grafici, false},
    {&Fun::PT1_modo_portello, false},
    {&Fun::P10_PLC_PID_mode, true},
    {&Fun::P12_Min_Ventola, true},
    {&Fun::P13_Min_Aspirazione, true},
    {&Fun::P15_Min_Secondaria, true},
    {&Fun::CM1_CLOCK_mantenimento, false},
    {&Fun::PC1_modo_coclee, false},
    {&Fun::PC2_MinSPD_coclee, false},
}};
// Protocol 1.5.2 ends the functional parameters after the PID fields.
constexpr std::size_t kFunzionaliFields_1_5_2 = 14;

using In2 = T_config_Ingressi_M2;
// Describes the same start register as kIngressiM3 but a different board, so the two tables cannot
// be exchanged.
constexpr FieldOrder<In2, 13> kIngressiM2{
    &In2::M2_Input1,  &In2::M2_Input2,   &In2::M2_Input_AD5, &In2::M2_Input_AD6, &In2::M2_Input_AD7,
    &In2::M2_RT1_AD2, &In2::M2_RT2_AD4,  &In2::M2_TC1_AD1,   &In2::M2_Type_TC1,  &In2::M2_Offset_TC1,
    &In2::M2_TC2_AD3, &In2::M2_Type_TC2, &In2::M2_Offset_TC2};

using In3 = T_config_Ingressi_M3;
// Here the RT inputs are each followed by a type field, which kIngressiM2 does not have; the TC
// inputs carry a type and an offset in both.
constexpr FieldOrder<In3, 22> kIngressiM3{
    &In3::M3_Analog1,    &In3::M3_Analog2,   &In3::M3_Analog3,  &In3::M3_Analog4,    &In3::M3_Input5,
    &In3::M3_RT1_AD2,    &In3::M3_Type_RT1,  &In3::M3_RT2_AD4,  &In3::M3_Type_RT2,   &In3::M3_RT3_AD5,
    &In3::M3_Type_RT3,   &In3::M3_RT4_AD6,   &In3::M3_Type_RT4, &In3::M3_TC1_AD1,    &In3::M3_Type_TC1,
    &In3::M3_Offset_TC1, &In3::M3_TC2_AD3,   &In3::M3_Type_TC2, &In3::M3_Offset_TC2, &In3::M3_TC3_AD7,
    &In3::M3_Type_TC3,   &In3::M3_Offset_TC3};

using Usc = T_config_Uscite;
// RP2_Gas stands before RP1_Accenditore because the table follows the registers.
constexpr FieldOrder<Usc, 9> kUscite{
    &Usc::TV1_Ventola, &Usc::TV2_aspirazione, &Usc::TR1_Coclea1, &Usc::TR2_Coclea2, &Usc::RN1_Pompa,
    &Usc::RP2_Gas,     &Usc::RP1_Accenditore, &Usc::DAC1,        &Usc::DAC2};

using Tk = T_config_TK_offset;
constexpr FieldOrder<Tk, 3> kTkOffset{&Tk::Offset_TC1, &Tk::Offset_TC2, &Tk::Offset_TC3};

using Rt = T_config_RT_offset;
constexpr FieldOrder<Rt, 4> kRtOffset{&Rt::Offset_RT1, &Rt::Offset_RT2, &Rt::Offset_RT3, &Rt::Offset_RT4};

using Sol = T_config_Solare;
// The last four entries, for pumps 2 and 3, are missing under 1.5.2, which stops after
// Modo_reintegro.
constexpr FieldOrder<Sol, 12> kSolare{
    &Sol::DTO,        &Sol::DTF,        &Sol::Temp_EM,    &Sol::Temp_CMN,
    &Sol::Temp_CFR,   &Sol::Temp_SMX,   &Sol::Temp_CALD,  &Sol::Modo_reintegro,
    &Sol::DTO_POMPA2, &Sol::DTF_POMPA2, &Sol::DTO_POMPA3, &Sol::DTF_POMPA3};

} // namespace

Task<bool> GET_config_Impostazioni_1_5_3()
{
    // The returned task keeps references to the record and the table after this function has
    // ended. That works because both have static storage; a local record or table could not be
    // passed this way.
    return read_in_order(config_Impostazioni, kImpostazioni, 600, 11);
}

Task<bool> GET_config_Impostazioni_1_5_2()
{
    // 6 registers and 5 fields without data add up to the 11 of the table. The list is passed by
    // value, so it lives on in the task after this call returns.
    return read_in_order(config_Impostazioni, kImpostazioni, 600, 6,
                         {&Imp::Password_RW, &Imp::Preset_1, &Imp::Preset_2, &Imp::Preset_3, &Imp::Preset_4});
}

Task<bool> GET_config_temperature_1_5_3()
{
    return read_in_order(config_temperature, kTemperature, 700, 14);
}

Task<bool> GET_config_temperature_1_5_2()
{
    // 12 registers read and 2 fields marked make up the 14 of the table.
    return read_in_order(config_temperature, kTemperature, 700, 12,
                         {&Tem::A10_Delta_pompe, &Tem::F19_TH_Fumi_Delta});
}

Task<bool> GET_config_ausiliari_1_5_3()
{
    return read_in_order(config_ausiliari, kAusiliari, 800, 22);
}

Task<bool> GET_config_ausiliari_1_5_2()
{
    // 18 registers read plus 4 marked fields cover all 22; a field added to the table has to
    // appear on one side or the other.
    return read_in_order(config_ausiliari, kAusiliari, 800, 18,
                         {&Aus::P63_Lav_ceneri, &Aus::P64_Pau_ceneri, &Aus::P65_Lav_ceneri, &Aus::P66_Pau_ceneri});
}

Task<bool> GET_config_Sonde_1_5_3()
{
    // The request has 27 registers with or without PID loops. Without them 21 are used, and the
    // six PID fields are set to kNoData.
    return read_by_layout(config_Sonde, kSonde, kSonde.size(), 900, 27);
}

Task<bool> GET_config_Sonde_1_5_2()
{
    // The six fields after the PID part are marked by the list, since the field count of 21 ends
    // the loop before them. Without PID loops only the first 15 registers are used.
    return read_by_layout(config_Sonde, kSonde, kSondeFields_1_5_2, 900, 21,
                          {&Son::PR80_Probe_type, &Son::PR81_Offset_sensore_0pa, &Son::PI30_Press_min,
                           &Son::PI31_Press_max, &Son::PI40_Time_allar, &Son::PI80_Probe_type});
}

Task<bool> GET_parametri_funzionali_1_5_3()
{
    // Without PID loops the first 13 of the 17 registers are used.
    return read_by_layout(parametri_funzionali, kFunzionali, kFunzionali.size(), 1000, 17);
}

Task<bool> GET_parametri_funzionali_1_5_2()
{
    // 14 leading fields and 3 marked ones cover the table; without PID loops the loop uses only 10
    // registers.
    return read_by_layout(parametri_funzionali, kFunzionali, kFunzionaliFields_1_5_2, 1000, 14,
                          {&Fun::CM1_CLOCK_mantenimento, &Fun::PC1_modo_coclee, &Fun::PC2_MinSPD_coclee});
}

Task<bool> GET_config_Solare_1_5_3()
{
    return read_in_order(config_Solare, kSolare, 7000, 12);
}

Task<bool> GET_config_Solare_1_5_2()
{
    // 8 registers read and 4 fields marked cover the 12 entries.
    return read_in_order(config_Solare, kSolare, 7000, 8,
                         {&Sol::DTO_POMPA2, &Sol::DTF_POMPA2, &Sol::DTO_POMPA3, &Sol::DTF_POMPA3});
}

Task<bool> GET_config_TK_offset_1_5_3()
{
    return read_in_order(config_TK_offset, kTkOffset, 6900, 3);
}

Task<bool> GET_config_RT_offset_1_5_3()
{
    return read_in_order(config_RT_offset, kRtOffset, 6920, 4);
}

Task<bool> GET_config_TK_offset_1_5_2()
{
    // No request is sent for this version. Overwriting the record removes offsets of a controller
    // read earlier, and true lets the block count as read.
    config_TK_offset = {kNoData, kNoData, kNoData};
    co_return true;
}

Task<bool> GET_config_RT_offset_1_5_2()
{
    config_RT_offset = {kNoData, kNoData, kNoData, kNoData};
    co_return true;
}

Task<bool> GET_config_LAN_config_1_5_3()
{
    // Four addresses of two registers each and four single registers: 4 * 2 + 4 = 12.
    const bool answered = co_await read_registers(6950, 12);
    if (!answered)
        co_return false;
    T_config_LAN_config& lan = config_LAN_config;
    // The argument is the register offset of the address, so it grows by 2 from one address to the
    // next.
    lan.IP_ADDRESS = reply_address(0);
    lan.IP_NETMASK = reply_address(2);
    lan.IP_GATEWAY = reply_address(4);
    lan.LAN_riservato = reply_address(6);
    // From here the offset matches the number in the name: 6950 + 8 = 6958.
    lan.LAN_reg6958 = answer_register(8);
    lan.LAN_reg6959 = answer_register(9);
    lan.LAN_reg6960 = answer_register(10);
    lan.LAN_reg6961 = answer_register(11);
    co_return true;
}

Task<bool> GET_config_server_1_5_3()
{
    // Three addresses and four single registers: 3 * 2 + 4 = 10.
    const bool answered = co_await read_registers(7100, 10);
    if (!answered)
        co_return false;
    T_config_server& server = config_server;
    server.IP_SQL_SRV = reply_address(0);
    server.IP_NTP_SRV = reply_address(2);
    server.PORT_SQL_UDP = answer_register(4);
    server.PORT_SQL_REFR = answer_register(5);
    server.TIME_ZONE = answer_register(6);
    server.SRV_reg7107 = answer_register(7);
    // The second server address does not follow the first but takes the last two registers, 7108
    // and 7109.
    server.IP_SQL_SRV2 = reply_address(8);
    co_return true;
}

Task<bool> GET_config_LAN_config_1_5_2()
{
    // The values are assigned by position, so they rely on the record declaring its four addresses
    // first and the four numbers after them.
    config_LAN_config = {kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoData, kNoData, kNoData, kNoData};
    co_return true;
}

Task<bool> GET_config_server_1_5_2()
{
    // Again by position: two addresses, four numbers and the last address, the order in which the
    // 1.5.3 function reads them.
    config_server = {kNoAddress, kNoAddress, kNoData, kNoData, kNoData, kNoData, kNoAddress};
    co_return true;
}

Task<bool> decode_config_Ingressi()
{
    // Both boards use the registers from 6700 but give them different meanings, so the board type
    // must be known first. Only the matching record is filled; the other keeps its contents.
    switch (scheda_connessa.tipo_scheda) {
    case kBoardSecondGeneration:
        co_return co_await read_in_order(config_Ingressi_M2, kIngressiM2, 6700, 13);
    case kBoardThirdGeneration:
        co_return co_await read_in_order(config_Ingressi_M3, kIngressiM3, 6700, 22);
    default:
        // An unknown board type fails without a request, since neither table would fit its
        // registers.
        co_return false;
    }
}

Task<bool> decode_config_Uscite()
{
    // Both protocol versions share this block, so it has one decoder and no fields to mark.
    return read_in_order(config_Uscite, kUscite, 6800, 9);
}

void install_parameter_decoders()
{
    // Sets both version slots of a reader together, 1.5.3 first. The two functions have the same
    // type, so the compiler would not notice them being swapped.
    const auto two = [](BlockReader reader, Task<bool> (*v153)(), Task<bool> (*v152)()) {
        decoders_of(reader).decoder_1_5_3 = v153;
        decoders_of(reader).decoder_1_5_2 = v152;
    };
    two(BlockReader::config_Impostazioni, GET_config_Impostazioni_1_5_3, GET_config_Impostazioni_1_5_2);
    two(BlockReader::config_temperature, GET_config_temperature_1_5_3, GET_config_temperature_1_5_2);
    two(BlockReader::config_ausiliari, GET_config_ausiliari_1_5_3, GET_config_ausiliari_1_5_2);
    two(BlockReader::config_Sonde, GET_config_Sonde_1_5_3, GET_config_Sonde_1_5_2);
    two(BlockReader::parametri_funzionali, GET_parametri_funzionali_1_5_3, GET_parametri_funzionali_1_5_2);
    two(BlockReader::config_Solare, GET_config_Solare_1_5_3, GET_config_Solare_1_5_2);
    two(BlockReader::config_TK_offset, GET_config_TK_offset_1_5_3, GET_config_TK_offset_1_5_2);
    two(BlockReader::config_RT_offset, GET_config_RT_offset_1_5_3, GET_config_RT_offset_1_5_2);
    two(BlockReader::config_LAN_config, GET_config_LAN_config_1_5_3, GET_config_LAN_config_1_5_2);
    two(BlockReader::config_server, GET_config_server_1_5_3, GET_config_server_1_5_2);
    // These two go into the slot that does not depend on the protocol version; the inputs vary
    // with the board type instead.
    decoders_of(BlockReader::config_Ingressi).decoding = decode_config_Ingressi;
    decoders_of(BlockReader::config_Uscite).decoding = decode_config_Uscite;
}
