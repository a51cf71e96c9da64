#pragma once
// The controller's parameter blocks in the data map: settings, temperature
// thresholds, auxiliaries, probes, functional parameters, input and output
// configuration, input offsets, network and server settings, solar circuit.
// Field k holds register start + k raw as a signed 16-bit value, except the
// probe and functional-parameter records, whose PID fields exist on the wire
// only for a controller with PID loops, and the IPv4 addresses (4 bytes).
// Only the parameter decoders write the live records; the setup import writes
// the file_ copies.

#include <QtGlobal>

#include <array>

// A dotted IPv4 address a.b.c.d as elements 0 to 3 (a first). On the wire it
// takes two registers N, N + 1: c * 256 + d in N, a * 256 + b in N + 1.
using T_indirizzo_IP = std::array<quint8, 4>;

// Registers 600 to 610.
struct T_config_Impostazioni {
    qint16 ricetta = 0; // recipe in use, from 0
    qint16 Pompa1 = 0;
    qint16 TH_caldaia = 0;
    qint16 Language = 0;
    qint16 S00_Press_lavoro = 0;
    qint16 A3_Pompa_ricircolo = 0;
    qint16 Password_RW = 0; // the controller's read/write password value
    qint16 Preset_1 = 0;
    qint16 Preset_2 = 0;
    qint16 Preset_3 = 0;
    qint16 Preset_4 = 0;
    bool operator==(const T_config_Impostazioni&) const = default;
};

// Registers 700 to 713.
struct T_config_temperature {
    qint16 F16_TH_Fumi_off = 0;
    qint16 F18_TH_Fumi_on = 0;
    qint16 F21_TH_Fumi_fast = 0;
    qint16 F22_TH_Fumi_max = 0;
    qint16 A04_TH_Caldaia_sicur = 0;
    qint16 A05_Delta_modulazione = 0;
    qint16 A06_TH_Caldaia_alarm = 0;
    qint16 F40_TH_Caldaia_min = 0;
    qint16 F41_TH_Caldaia_max = 0;
    qint16 FF1_TEST_Fiamma_on = 0;
    qint16 F28_TH_Fiamma_on = 0;
    qint16 F29_TH_Fiamma_fast = 0;
    qint16 A10_Delta_pompe = 0;
    qint16 F19_TH_Fumi_Delta = 0;
    bool operator==(const T_config_temperature&) const = default;
};

// Registers 800 to 821.
struct T_config_ausiliari {
    qint16 P50_Pre_stellare = 0;
    qint16 P51_Post_stellare = 0;
    qint16 P52_Lav_agitatore = 0;
    qint16 P53_Pau_agitatore = 0;
    qint16 P59_ritardo_livello = 0;
    qint16 P60_Scuote_agitatore = 0;
    qint16 P61_Modo_riserva = 0;
    qint16 GLx0 = 0;
    qint16 GPx0 = 0;
    qint16 GLx5 = 0;
    qint16 GPx5 = 0;
    qint16 GLx11 = 0;
    qint16 GPx11 = 0;
    qint16 P54_Lav_ceneri = 0;
    qint16 P55_Pau_ceneri = 0;
    qint16 P56_Pau_Fascio_tubi = 0;
    qint16 P57_Lav_Fascio_tubi = 0;
    qint16 P62_Pulizia_notturna = 0;
    qint16 P63_Lav_ceneri = 0;
    qint16 P64_Pau_ceneri = 0;
    qint16 P65_Lav_ceneri = 0;
    qint16 P66_Pau_ceneri = 0;
    bool operator==(const T_config_ausiliari&) const = default;
};

// From register 900. Kp to Limite_OUT_max (915 to 920) are on the wire only
// with PID loops; without them PR80_Probe_type and the fields after it move
// up to 915.
struct T_config_Sonde {
    qint16 L00_Lambda_mode = 0;
    qint16 L01_Set_o2 = 0;
    qint16 L03_Range_primaria = 0;
    qint16 L04_Range_secondaria = 0;
    qint16 L05_Range_coclee = 0;
    qint16 PR00_Test_acc = 0;
    qint16 PR04_Set_press = 0;
    qint16 PR01_Set_press = 0;
    qint16 PR02_Range_press = 0;
    qint16 PR03_aspira_adj = 0;
    qint16 PR30_Press_min = 0;
    qint16 PR31_Press_max = 0;
    qint16 PR40_Time_allar = 0;
    qint16 PR50_VAmin = 0;
    qint16 PR51_VAmax = 0;
    qint16 Kp = 0;
    qint16 Ki = 0;
    qint16 Kd = 0;
    qint16 Campionamento = 0;
    qint16 Limite_OUT_min = 0;
    qint16 Limite_OUT_max = 0;
    qint16 PR80_Probe_type = 0;
    qint16 PR81_Offset_sensore_0pa = 0;
    qint16 PI30_Press_min = 0;
    qint16 PI31_Press_max = 0;
    qint16 PI40_Time_allar = 0;
    qint16 PI80_Probe_type = 0;
    bool operator==(const T_config_Sonde&) const = default;
};

// From register 1000. P10_PLC_PID_mode to P15_Min_Secondaria (1010 to 1013)
// are on the wire only with PID loops.
struct T_parametri_funzionali {
    qint16 P2_Tentativi_accensione = 0;
    qint16 P3_Modo_OFF_ta = 0;
    qint16 P8_Spegnimento = 0;
    qint16 C1_RTC_enable = 0;
    qint16 P23_Backup_caldaia = 0;
    qint16 P9_Time_TH_non_ON = 0;
    qint16 P30_VxSalto = 0;
    qint16 K1_Portata_oraria = 0;
    qint16 GR1_save_grafici = 0;
    qint16 PT1_modo_portello = 0;
    qint16 P10_PLC_PID_mode = 0;
    qint16 P12_Min_Ventola = 0;
    qint16 P13_Min_Aspirazione = 0;
    qint16 P15_Min_Secondaria = 0;
    qint16 CM1_CLOCK_mantenimento = 0;
    qint16 PC1_modo_coclee = 0;
    qint16 PC2_MinSPD_coclee = 0;
    bool operator==(const T_parametri_funzionali&) const = default;
};

// Registers 6700 to 6712 of a second-generation controller.
struct T_config_Ingressi_M2 {
    qint16 M2_Input1 = 0;
    qint16 M2_Input2 = 0;
    qint16 M2_Input_AD5 = 0;
    qint16 M2_Input_AD6 = 0;
    qint16 M2_Input_AD7 = 0;
    qint16 M2_RT1_AD2 = 0;
    qint16 M2_RT2_AD4 = 0;
    qint16 M2_TC1_AD1 = 0;
    qint16 M2_Type_TC1 = 0;
    qint16 M2_Offset_TC1 = 0;
    qint16 M2_TC2_AD3 = 0;
    qint16 M2_Type_TC2 = 0;
    qint16 M2_Offset_TC2 = 0;
    bool operator==(const T_config_Ingressi_M2&) const = default;
};

// Registers 6700 to 6721 of a third-generation controller.
struct T_config_Ingressi_M3 {
    qint16 M3_Analog1 = 0;
    qint16 M3_Analog2 = 0;
    qint16 M3_Analog3 = 0;
    qint16 M3_Analog4 = 0;
    qint16 M3_Input5 = 0;
    qint16 M3_RT1_AD2 = 0;
    qint16 M3_Type_RT1 = 0;
    qint16 M3_RT2_AD4 = 0;
    qint16 M3_Type_RT2 = 0;
    qint16 M3_RT3_AD5 = 0;
    qint16 M3_Type_RT3 = 0;
    qint16 M3_RT4_AD6 = 0;
    qint16 M3_Type_RT4 = 0;
    qint16 M3_TC1_AD1 = 0;
    qint16 M3_Type_TC1 = 0;
    qint16 M3_Offset_TC1 = 0;
    qint16 M3_TC2_AD3 = 0;
    qint16 M3_Type_TC2 = 0;
    qint16 M3_Offset_TC2 = 0;
    qint16 M3_TC3_AD7 = 0;
    qint16 M3_Type_TC3 = 0;
    qint16 M3_Offset_TC3 = 0;
    bool operator==(const T_config_Ingressi_M3&) const = default;
};

// Registers 6800 to 6808: the function of each output.
struct T_config_Uscite {
    qint16 TV1_Ventola = 0;
    qint16 TV2_aspirazione = 0;
    qint16 TR1_Coclea1 = 0;
    qint16 TR2_Coclea2 = 0;
    qint16 RN1_Pompa = 0;
    qint16 RP2_Gas = 0;
    qint16 RP1_Accenditore = 0;
    qint16 DAC1 = 0;
    qint16 DAC2 = 0;
    bool operator==(const T_config_Uscite&) const = default;
};

// Registers 6900 to 6902.
struct T_config_TK_offset {
    qint16 Offset_TC1 = 0;
    qint16 Offset_TC2 = 0;
    qint16 Offset_TC3 = 0;
    bool operator==(const T_config_TK_offset&) const = default;
};

// Registers 6920 to 6923.
struct T_config_RT_offset {
    qint16 Offset_RT1 = 0;
    qint16 Offset_RT2 = 0;
    qint16 Offset_RT3 = 0;
    qint16 Offset_RT4 = 0;
    bool operator==(const T_config_RT_offset&) const = default;
};

// Registers 6950 to 6961.
struct T_config_LAN_config {
    T_indirizzo_IP IP_ADDRESS{};    // 6950, 6951
    T_indirizzo_IP IP_NETMASK{};    // 6952, 6953
    T_indirizzo_IP IP_GATEWAY{};    // 6954, 6955
    T_indirizzo_IP LAN_riservato{}; // 6956, 6957
    qint16 LAN_reg6958 = 0;
    qint16 LAN_reg6959 = 0;
    qint16 LAN_reg6960 = 0;
    qint16 LAN_reg6961 = 0;
    bool operator==(const T_config_LAN_config&) const = default;
};

// Registers 7000 to 7011.
struct T_config_Solare {
    qint16 DTO = 0;
    qint16 DTF = 0;
    qint16 Temp_EM = 0;
    qint16 Temp_CMN = 0;
    qint16 Temp_CFR = 0;
    qint16 Temp_SMX = 0;
    qint16 Temp_CALD = 0;
    qint16 Modo_reintegro = 0;
    qint16 DTO_POMPA2 = 0;
    qint16 DTF_POMPA2 = 0;
    qint16 DTO_POMPA3 = 0;
    qint16 DTF_POMPA3 = 0;
    bool operator==(const T_config_Solare&) const = default;
};

// Registers 7100 to 7109.
struct T_config_server {
    T_indirizzo_IP IP_SQL_SRV{}; // 7100, 7101
    T_indirizzo_IP IP_NTP_SRV{}; // 7102, 7103
    qint16 PORT_SQL_UDP = 0;
    qint16 PORT_SQL_REFR = 0; // 5 s units
    qint16 TIME_ZONE = 0;     // hours, -12 to 12
    qint16 SRV_reg7107 = 0;
    T_indirizzo_IP IP_SQL_SRV2{}; // 7108, 7109
    bool operator==(const T_config_server&) const = default;
};

// Whether the network and server records hold what the controller or the
// file gave. Protocol 1.5.2 has neither block, and a setup file may lack its
// network section: their numbers then hold no data (-32000), and their
// addresses, whose bytes cannot carry that mark, read 0.0.0.0 and mean no
// data as well. The time zone and the two ports stand for both records.
bool network_records_sent(const T_config_server& server);

// The live records, read from the connected controller.
extern T_config_Impostazioni config_Impostazioni;
extern T_config_temperature config_temperature;
extern T_config_ausiliari config_ausiliari;
extern T_config_Sonde config_Sonde;
extern T_parametri_funzionali parametri_funzionali;
extern T_config_Ingressi_M2 config_Ingressi_M2;
extern T_config_Ingressi_M3 config_Ingressi_M3;
extern T_config_Uscite config_Uscite;
extern T_config_TK_offset config_TK_offset;
extern T_config_RT_offset config_RT_offset;
extern T_config_LAN_config config_LAN_config;
extern T_config_Solare config_Solare;
extern T_config_server config_server;

// The copies an imported setup file fills.
extern T_config_Impostazioni file_config_Impostazioni;
extern T_config_temperature file_config_temperature;
extern T_config_ausiliari file_config_ausiliari;
extern T_config_Sonde file_config_Sonde;
extern T_parametri_funzionali file_parametri_funzionali;
extern T_config_Ingressi_M2 file_config_Ingressi_M2;
extern T_config_Ingressi_M3 file_config_Ingressi_M3;
extern T_config_Uscite file_config_Uscite;
extern T_config_TK_offset file_config_TK_offset;
extern T_config_RT_offset file_config_RT_offset;
extern T_config_LAN_config file_config_LAN_config;
extern T_config_Solare file_config_Solare;
extern T_config_server file_config_server;

// The live records back to zero, as at program start; the imported copies
// stay.
void reset_params_live();
// Live records and imported copies back to zero, as at program start.
void reset_params_data();
