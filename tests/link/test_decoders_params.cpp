// The parameter blocks read through their readers from a loopback peer whose
// holding register n holds the value n, so a field shows which register it
// came from. Before each read every parameter record is filled with 0x1010
// in every byte, so a field a read must leave alone shows it was left alone.

#include "core/wait.h"
#include "tests/link/paramsfixture.h"
#include "tests/support/tasks.h"

#include <QMap>

#include <cstring>
#include <functional>
#include <tuple>
#include <vector>

namespace {

constexpr char kFillByte = 0x10;
constexpr int kKeep = 0x1010;
constexpr int kNoDataValue = -32000;

using Values = std::vector<int>;

Values seq(int first, int n)
{
    Values out;
    for (int i = 0; i < n; ++i)
        out.push_back(first + i);
    return out;
}
Values keep(int n)
{
    return Values(static_cast<std::size_t>(n), kKeep);
}
Values no_data(int n)
{
    return Values(static_cast<std::size_t>(n), kNoDataValue);
}
Values operator+(Values a, const Values& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The fields of each record in register order (with PID fields where the
// controller has PID loops).
template <class R> using Members = std::vector<qint16 R::*>;

using Imp = T_config_Impostazioni;
const Members<Imp> kImpostazioni{&Imp::ricetta,     &Imp::Pompa1,           &Imp::TH_caldaia,
                                 &Imp::Language,    &Imp::S00_Press_lavoro, &Imp::A3_Pompa_ricircolo,
                                 &Imp::Password_RW, &Imp::Preset_1,         &Imp::Preset_2,
                                 &Imp::Preset_3,    &Imp::Preset_4};
using Tem = T_config_temperature;
const Members<Tem> kTemperature{
    &Tem::F16_TH_Fumi_off,      &Tem::F18_TH_Fumi_on,       &Tem::F21_TH_Fumi_fast,
    &Tem::F22_TH_Fumi_max,      &Tem::A04_TH_Caldaia_sicur, &Tem::A05_Delta_modulazione,
    &Tem::A06_TH_Caldaia_alarm, &Tem::F40_TH_Caldaia_min,   &Tem::F41_TH_Caldaia_max,
    &Tem::FF1_TEST_Fiamma_on,   &Tem::F28_TH_Fiamma_on,     &Tem::F29_TH_Fiamma_fast,
    &Tem::A10_Delta_pompe,      &Tem::F19_TH_Fumi_Delta};
using Aus = T_config_ausiliari;
const Members<Aus> kAusiliari{&Aus::P50_Pre_stellare,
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
const Members<Son> kSonde{&Son::L00_Lambda_mode,
                          &Son::L01_Set_o2,
                          &Son::L03_Range_primaria,
                          &Son::L04_Range_secondaria,
                          &Son::L05_Range_coclee,
                          &Son::PR00_Test_acc,
                          &Son::PR04_Set_press,
                          &Son::PR01_Set_press,
                          &Son::PR02_Range_press,
                          &Son::PR03_aspira_adj,
                          &Son::PR30_Press_min,
                          &Son::PR31_Press_max,
                          &Son::PR40_Time_allar,
                          &Son::PR50_VAmin,
                          &Son::PR51_VAmax,
                          &Son::Kp,
                          &Son::Ki,
                          &Son::Kd,
                          &Son::Campionamento,
                          &Son::Limite_OUT_min,
                          &Son::Limite_OUT_max,
                          &Son::PR80_Probe_type,
                          &Son::PR81_Offset_sensore_0pa,
                          &Son::PI30_Press_min,
                          &Son::PI31_Press_max,
                          &Son::PI40_Time_allar,
                          &Son::PI80_Probe_type};
using Fun = T_parametri_funzionali;
const Members<Fun> kFunzionali{&Fun::P2_Tentativi_accensione,
                               &Fun::P3_Modo_OFF_ta,
                               &Fun::P8_Spegnimento,
                               &Fun::C1_RTC_enable,
                               &Fun::P23_Backup_caldaia,
                               &Fun::P9_Time_TH_non_ON,
                               &Fun::P30_VxSalto,
                               &Fun::K1_Portata_oraria,
                               &Fun::GR1_save_grafici,
                               &Fun::PT1_modo_portello,
                               &Fun::P10_PLC_PID_mode,
                               &Fun::P12_Min_Ventola,
                               &Fun::P13_Min_Aspirazione,
                               &Fun::P15_Min_Secondaria,
                               &Fun::CM1_CLOCK_mantenimento,
                               &Fun::PC1_modo_coclee,
                               &Fun::PC2_MinSPD_coclee};
using In2 = T_config_Ingressi_M2;
const Members<In2> kIngressiM2{
    &In2::M2_Input1,  &In2::M2_Input2,   &In2::M2_Input_AD5, &In2::M2_Input_AD6, &In2::M2_Input_AD7,
    &In2::M2_RT1_AD2, &In2::M2_RT2_AD4,  &In2::M2_TC1_AD1,   &In2::M2_Type_TC1,  &In2::M2_Offset_TC1,
    &In2::M2_TC2_AD3, &In2::M2_Type_TC2, &In2::M2_Offset_TC2};
using In3 = T_config_Ingressi_M3;
const Members<In3> kIngressiM3{
    &In3::M3_Analog1,    &In3::M3_Analog2,   &In3::M3_Analog3,  &In3::M3_Analog4,    &In3::M3_Input5,
    &In3::M3_RT1_AD2,    &In3::M3_Type_RT1,  &In3::M3_RT2_AD4,  &In3::M3_Type_RT2,   &In3::M3_RT3_AD5,
    &In3::M3_Type_RT3,   &In3::M3_RT4_AD6,   &In3::M3_Type_RT4, &In3::M3_TC1_AD1,    &In3::M3_Type_TC1,
    &In3::M3_Offset_TC1, &In3::M3_TC2_AD3,   &In3::M3_Type_TC2, &In3::M3_Offset_TC2, &In3::M3_TC3_AD7,
    &In3::M3_Type_TC3,   &In3::M3_Offset_TC3};
using Usc = T_config_Uscite;
const Members<Usc> kUscite{&Usc::TV1_Ventola, &Usc::TV2_aspirazione, &Usc::TR1_Coclea1,     &Usc::TR2_Coclea2,
                           &Usc::RN1_Pompa,   &Usc::RP2_Gas,         &Usc::RP1_Accenditore, &Usc::DAC1,
                           &Usc::DAC2};
using Tk = T_config_TK_offset;
const Members<Tk> kTkOffset{&Tk::Offset_TC1, &Tk::Offset_TC2, &Tk::Offset_TC3};
using Rt = T_config_RT_offset;
const Members<Rt> kRtOffset{&Rt::Offset_RT1, &Rt::Offset_RT2, &Rt::Offset_RT3, &Rt::Offset_RT4};
using Sol = T_config_Solare;
const Members<Sol> kSolare{&Sol::DTO,        &Sol::DTF,        &Sol::Temp_EM,    &Sol::Temp_CMN,
                           &Sol::Temp_CFR,   &Sol::Temp_SMX,   &Sol::Temp_CALD,  &Sol::Modo_reintegro,
                           &Sol::DTO_POMPA2, &Sol::DTF_POMPA2, &Sol::DTO_POMPA3, &Sol::DTF_POMPA3};

template <class R> Values values_of(const R& record, const Members<R>& members)
{
    Values out;
    for (qint16 R::*m : members)
        out.push_back(record.*m);
    return out;
}

// Every parameter record of the data map, to see that a read touched no other.
using Snapshot =
    std::tuple<T_config_Impostazioni, T_config_temperature, T_config_ausiliari, T_config_Sonde,
               T_parametri_funzionali, T_config_Ingressi_M2, T_config_Ingressi_M3, T_config_Uscite,
               T_config_TK_offset, T_config_RT_offset, T_config_LAN_config, T_config_Solare, T_config_server>;

Snapshot snapshot()
{
    return {config_Impostazioni, config_temperature, config_ausiliari, config_Sonde,     parametri_funzionali,
            config_Ingressi_M2,  config_Ingressi_M3, config_Uscite,    config_TK_offset, config_RT_offset,
            config_LAN_config,   config_Solare,      config_server};
}

template <class... R> void fill_bytes(R&... records)
{
    (std::memset(static_cast<void*>(&records), kFillByte, sizeof records), ...);
}

void fill_all_records()
{
    fill_bytes(config_Impostazioni, config_temperature, config_ausiliari, config_Sonde, parametri_funzionali,
               config_Ingressi_M2, config_Ingressi_M3, config_Uscite, config_TK_offset, config_RT_offset,
               config_LAN_config, config_Solare, config_server);
}

// One read: the controller, the request it must cause (count 0: none), the
// result, and the record's fields afterwards.
struct Case {
    const char* name;
    const char* version;
    bool pid;
    qint16 board;
    Task<bool> (*reader)();
    int start;
    int count;
    bool result;
    Values want;
    std::function<Values()> got;
    std::function<void(Snapshot&)> take_own; // copies the read record into a snapshot
};

template <class R>
Case row(const char* name, const char* version, bool pid, qint16 board, Task<bool> (*reader)(), R& record,
         const Members<R>& members, int start, int count, bool result, Values want)
{
    return Case{name,
                version,
                pid,
                board,
                reader,
                start,
                count,
                result,
                std::move(want),
                [&record, &members] { return values_of(record, members); },
                [&record](Snapshot& s) { std::get<R>(s) = record; }};
}

class ParameterDecoders : public ParamsLinkFixture {
protected:
    void SetUp() override
    {
        ParamsLinkFixture::SetUp();
        peer.respond = [this](const QByteArray& request) { answer(request); };
        open_link();
    }

    // Holding register n holds n unless registers says otherwise; refuse
    // answers every read with exception 02.
    void answer(const QByteArray& request)
    {
        const QByteArray pdu = request.mid(6, 6);
        const int fc = static_cast<quint8>(pdu[1]);
        const int start = (static_cast<quint8>(pdu[2]) << 8) | static_cast<quint8>(pdu[3]);
        const int count = (static_cast<quint8>(pdu[4]) << 8) | static_cast<quint8>(pdu[5]);
        asked.append({fc, start, count});
        if (refuse || fc != 3) {
            peer.send(mbap(hex("01 83 02")));
            return;
        }
        QByteArray reply = hex("01 03");
        reply.append(static_cast<char>(2 * count));
        for (int n = start; n < start + count; ++n) {
            const int value = registers.value(n, n);
            reply.append(static_cast<char>((value >> 8) & 0xFF));
            reply.append(static_cast<char>(value & 0xFF));
        }
        peer.send(mbap(reply));
    }

    void connect_controller(const char* version, bool pid, qint16 board)
    {
        scheda_connessa.Modbus_protocol_ver = QString::fromLatin1(version);
        scheda_connessa.PID_SUPPORTED = pid;
        scheda_connessa.tipo_scheda = board;
    }

    struct Asked {
        int fc, start, count;
        bool operator==(const Asked&) const = default;
    };
    QList<Asked> asked;
    QMap<int, int> registers;
    bool refuse = false;
};

TEST_F(ParameterDecoders, EachBlockPerVersionPidAndGeneration)
{
    // clang-format off
    const std::vector<Case> cases{
        row("settings", "1.5.3", true, 15, GET_config_Impostazioni, config_Impostazioni, kImpostazioni, 600, 11, true,
            seq(600, 11)),
        row("settings", "1.5.2", true, 15, GET_config_Impostazioni, config_Impostazioni, kImpostazioni, 600, 6, true,
            seq(600, 6) + no_data(5)),
        row("temperatures", "1.5.3", false, 14, GET_config_temperature, config_temperature, kTemperature, 700, 14, true,
            seq(700, 14)),
        row("temperatures", "1.5.2", false, 14, GET_config_temperature, config_temperature, kTemperature, 700, 12, true,
            seq(700, 12) + no_data(2)),
        row("auxiliaries", "1.5.3", true, 14, GET_config_ausiliari, config_ausiliari, kAusiliari, 800, 22, true,
            seq(800, 22)),
        row("auxiliaries", "1.5.2", true, 14, GET_config_ausiliari, config_ausiliari, kAusiliari, 800, 18, true,
            seq(800, 18) + no_data(4)),
        row("probes", "1.5.3", true, 15, GET_config_Sonde, config_Sonde, kSonde, 900, 27, true,
            seq(900, 27)),
        // Without PID the fields after the PID ones move up; the last six
        // registers are ignored and the PID fields hold no data.
        row("probes", "1.5.3", false, 15, GET_config_Sonde, config_Sonde, kSonde, 900, 27, true,
            seq(900, 15) + no_data(6) + seq(915, 6)),
        row("probes", "1.5.2", true, 15, GET_config_Sonde, config_Sonde, kSonde, 900, 21, true,
            seq(900, 21) + no_data(6)),
        row("probes", "1.5.2", false, 15, GET_config_Sonde, config_Sonde, kSonde, 900, 21, true,
            seq(900, 15) + no_data(6) + no_data(6)),
        row("functions", "1.5.3", true, 14, GET_parametri_funzionali, parametri_funzionali, kFunzionali, 1000, 17, true,
            seq(1000, 17)),
        row("functions", "1.5.3", false, 14, GET_parametri_funzionali, parametri_funzionali, kFunzionali, 1000, 17, true,
            seq(1000, 10) + no_data(4) + seq(1010, 3)),
        row("functions", "1.5.2", true, 14, GET_parametri_funzionali, parametri_funzionali, kFunzionali, 1000, 14, true,
            seq(1000, 14) + no_data(3)),
        row("functions", "1.5.2", false, 14, GET_parametri_funzionali, parametri_funzionali, kFunzionali, 1000, 14, true,
            seq(1000, 10) + no_data(4) + no_data(3)),
        row("inputs M2", "1.5.3", true, 14, GET_config_Ingressi, config_Ingressi_M2, kIngressiM2, 6700, 13, true,
            seq(6700, 13)),
        row("inputs M2", "1.5.2", false, 14, GET_config_Ingressi, config_Ingressi_M2, kIngressiM2, 6700, 13, true,
            seq(6700, 13)),
        row("inputs M3", "1.5.3", false, 15, GET_config_Ingressi, config_Ingressi_M3, kIngressiM3, 6700, 22, true,
            seq(6700, 22)),
        row("inputs M3", "1.5.2", true, 15, GET_config_Ingressi, config_Ingressi_M3, kIngressiM3, 6700, 22, true,
            seq(6700, 22)),
        row("inputs, no controller", "1.5.3", true, 0, GET_config_Ingressi, config_Ingressi_M3, kIngressiM3, 0, 0, false,
            keep(22)),
        row("inputs, compact board", "1.5.2", true, 4, GET_config_Ingressi, config_Ingressi_M2, kIngressiM2, 0, 0, false,
            keep(13)),
        row("outputs", "1.5.3", true, 15, GET_config_Uscite, config_Uscite, kUscite, 6800, 9, true,
            seq(6800, 9)),
        row("outputs", "1.5.2", true, 14, GET_config_Uscite, config_Uscite, kUscite, 6800, 9, true,
            seq(6800, 9)),
        row("thermocouple offsets", "1.5.3", true, 15, GET_config_TK_offset, config_TK_offset, kTkOffset, 6900, 3, true,
            seq(6900, 3)),
        row("thermocouple offsets", "1.5.2", true, 15, GET_config_TK_offset, config_TK_offset, kTkOffset, 0, 0, true,
            no_data(3)),
        row("probe offsets", "1.5.3", true, 15, GET_config_RT_offset, config_RT_offset, kRtOffset, 6920, 4, true,
            seq(6920, 4)),
        row("probe offsets", "1.5.2", true, 15, GET_config_RT_offset, config_RT_offset, kRtOffset, 0, 0, true,
            no_data(4)),
        row("solar", "1.5.3", true, 15, GET_config_Solare, config_Solare, kSolare, 7000, 12, true,
            seq(7000, 12)),
        row("solar", "1.5.2", true, 15, GET_config_Solare, config_Solare, kSolare, 7000, 8, true,
            seq(7000, 8) + no_data(4)),
    };
    // clang-format on
    for (const bool refused : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + c.version + (c.pid ? " PID" : " no PID") + " board " +
                         std::to_string(c.board) + (refused ? " refused" : ""));
            connect_controller(c.version, c.pid, c.board);
            refuse = refused;
            asked.clear();
            fill_all_records();
            Snapshot others = snapshot();

            const bool stored = c.result && !(refused && c.count > 0);
            EXPECT_EQ(finish(c.reader()), stored);
            EXPECT_EQ(asked, (c.count ? QList<Asked>{{3, c.start, c.count}} : QList<Asked>{}));
            EXPECT_EQ(c.got(), stored ? c.want : keep(static_cast<int>(c.want.size())));
            c.take_own(others);
            EXPECT_TRUE(snapshot() == others) << "another record changed";
        }
    }
}

TEST_F(ParameterDecoders, RegistersAreSignedAndRaw)
{
    connect_controller("1.5.3", true, 15);
    registers[600] = 0x8000;
    registers[601] = 0x8300;
    registers[602] = 0xFFFF;
    EXPECT_TRUE(finish(GET_config_Impostazioni()));
    EXPECT_EQ(config_Impostazioni.ricetta, -32768);
    EXPECT_EQ(config_Impostazioni.Pompa1, -32000);
    EXPECT_EQ(config_Impostazioni.TH_caldaia, -1);
}

TEST_F(ParameterDecoders, AddressesTakeTheLowRegisterForTheirLastTwoElements)
{
    connect_controller("1.5.3", false, 14);
    const QMap<int, int> network{
        {6950, 0x0005}, {6951, 0x0A00}, // 10.0.0.5
        {6952, 0xFF00}, {6953, 0xFFFF}, // 255.255.255.0
        {6954, 0x01FE}, {6955, 0xC0A8}, // 192.168.1.254
        {6956, 0x0304}, {6957, 0x0102}, // 1.2.3.4
        {6958, 11},     {6959, -2 & 0xFFFF}, {6960, 13},
        {6961, 14},     {7100, 0xD822},      {7101, 0x5DB8}, // 93.184.216.34
        {7102, 0x0001}, {7103, 0x7F00},                      // 127.0.0.1
        {7104, 5000},   {7105, 12},          {7106, 0xFFFB},
        {7107, 7},      {7108, 0x0A0B},      {7109, 0xAC10}, // 172.16.10.11
    };
    registers = network;
    EXPECT_TRUE(finish(GET_config_LAN_config()));
    EXPECT_TRUE(finish(GET_config_server()));
    EXPECT_EQ(asked, (QList<Asked>{{3, 6950, 12}, {3, 7100, 10}}));

    const T_config_LAN_config lan{
        {10, 0, 0, 5}, {255, 255, 255, 0}, {192, 168, 1, 254}, {1, 2, 3, 4}, 11, -2, 13, 14};
    EXPECT_TRUE(config_LAN_config == lan);
    const T_config_server server{{93, 184, 216, 34}, {127, 0, 0, 1}, 5000, 12, -5, 7, {172, 16, 10, 11}};
    EXPECT_TRUE(config_server == server);

    // A refused read leaves them as they were.
    refuse = true;
    EXPECT_FALSE(finish(GET_config_LAN_config()));
    EXPECT_FALSE(finish(GET_config_server()));
    EXPECT_TRUE(config_LAN_config == lan);
    EXPECT_TRUE(config_server == server);

    // Protocol 1.5.2 has neither block: nothing is asked, and nothing of the
    // controller read before stays; an address with no data is 0.0.0.0.
    connect_controller("1.5.2", false, 14);
    asked.clear();
    EXPECT_TRUE(finish(GET_config_LAN_config()));
    EXPECT_TRUE(finish(GET_config_server()));
    EXPECT_TRUE(asked.isEmpty());
    const T_indirizzo_IP none{};
    EXPECT_TRUE(config_LAN_config ==
                (T_config_LAN_config{none, none, none, none, kNoDataValue, kNoDataValue, kNoDataValue, kNoDataValue}));
    EXPECT_TRUE(config_server ==
                (T_config_server{none, none, kNoDataValue, kNoDataValue, kNoDataValue, kNoDataValue, none}));
}

TEST_F(ParameterDecoders, LayoutFollowsTheIdentityInForceAtEachRead)
{
    connect_controller("1.5.3", true, 15);
    EXPECT_TRUE(finish(GET_config_Sonde()));
    EXPECT_EQ(config_Sonde.Kp, 915);
    EXPECT_EQ(config_Sonde.PR80_Probe_type, 921);

    EXPECT_TRUE(finish(GET_parametri_funzionali()));
    EXPECT_EQ(parametri_funzionali.P12_Min_Ventola, 1011);

    // A controller without PID loops: nothing of the PID controller's loops
    // stays in the fields it does not have.
    scheda_connessa.PID_SUPPORTED = false;
    EXPECT_TRUE(finish(GET_config_Sonde()));
    EXPECT_EQ(config_Sonde.Kp, -32000);
    EXPECT_EQ(config_Sonde.Limite_OUT_max, -32000);
    EXPECT_EQ(config_Sonde.PR80_Probe_type, 915);
    EXPECT_TRUE(finish(GET_parametri_funzionali()));
    EXPECT_EQ(parametri_funzionali.P12_Min_Ventola, -32000);
    EXPECT_EQ(parametri_funzionali.CM1_CLOCK_mantenimento, 1010);

    scheda_connessa.tipo_scheda = 14;
    EXPECT_TRUE(finish(GET_config_Ingressi()));
    EXPECT_EQ(config_Ingressi_M2.M2_Offset_TC2, 6712);
    EXPECT_EQ(config_Ingressi_M3, T_config_Ingressi_M3{});
}

TEST_F(ParameterDecoders, NothingGoesOutWithoutALink)
{
    connect_controller("1.5.3", true, 15);
    connesso_TCP = false;
    EXPECT_FALSE(finish(GET_config_Impostazioni()));
    EXPECT_FALSE(finish(GET_config_Sonde()));
    EXPECT_FALSE(finish(GET_config_LAN_config()));
    process_pending_events();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(config_Impostazioni, T_config_Impostazioni{});
    EXPECT_EQ(config_Sonde, T_config_Sonde{});
}

} // namespace
