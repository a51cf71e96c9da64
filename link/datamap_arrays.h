#pragma once
// The controller data map's repeated records: the combustion recipes (nine
// arrays, one record per recipe), the clock-program events, the mixing valves,
// the climate-control block, the expansion-bus device table with its
// diagnostic record, and the M-Bus meter table. Every value is stored raw as
// the controller sends it. The recipe, clock-event, valve and climate records
// have an imported copy (file_...) that the setup-file import fills.

#include <QtGlobal>

#include <array>

// --- recipes: registers 20000 + n * S, S = 81 with the PID function, else 64

struct T_Ricetta_comburente {
    qint16 VVx0 = 0, VVx4 = 0, VVx5 = 0, VVx7 = 0, VVx8 = 0, VVx9 = 0, VVx10 = 0, VVx20 = 0;
    bool operator==(const T_Ricetta_comburente&) const = default;
};

struct T_Ricetta_secondaria {
    qint16 Vs0 = 0, Vs4 = 0, Vs5 = 0, Vs7 = 0, Vs8 = 0, Vs9 = 0, Vs10 = 0, Vs20 = 0;
    bool operator==(const T_Ricetta_secondaria&) const = default;
};

struct T_Ricetta_aspirazione {
    qint16 VAx0 = 0, VAx4 = 0, VAx5 = 0, VAx6 = 0, VAx7 = 0, VAx8 = 0, VAx9 = 0, VAx9b = 0, VAx10 = 0,
           VAx20 = 0;
    bool operator==(const T_Ricetta_aspirazione&) const = default;
};

struct T_Ricetta_coclea {
    qint16 CLx0 = 0, CLx1 = 0, CLx4 = 0, CLx5 = 0, CLx7 = 0, CLx9 = 0;
    qint16 CPx0 = 0, CPx1 = 0, CPx4 = 0, CPx5 = 0, CPx7 = 0, CPx9 = 0;
    qint16 CVx1 = 0;
    bool operator==(const T_Ricetta_coclea&) const = default;
};

struct T_Ricetta_tempi {
    qint16 T0_Time_preriscaldo = 0, T2_Time_var = 0, T3_Time_stabilizz = 0, T4_Time_automan = 0,
           T5_Time_mantenim = 0, T6_Time_spegnim = 0, T8_Time_pulizia_acc = 0, T9_Time_pulizia_speg = 0,
           T10_Time_pulizia_pausa = 0, T11_Time_pulizia_lavoro = 0, T12_Time_allarme = 0,
           T14_Time_delay_man = 0;
    bool operator==(const T_Ricetta_tempi&) const = default;
};

struct T_Ricetta_PID {
    qint16 Kp = 0, Ki = 0, Kd = 0, Campionamento = 0, Limite_OUT_min = 0, Limite_OUT_max = 0;
    bool operator==(const T_Ricetta_PID&) const = default;
};

struct T_Ricetta_PID_gen {
    qint16 P42_PID_delta_second = 0, P43_PID_delta_terziaria = 0, P11_PID_rapporto = 0,
           P41_PID_delta_aspir = 0, P26_PID_Biomassa = 0;
    bool operator==(const T_Ricetta_PID_gen&) const = default;
};

constexpr int kRicetteLast = 4;      // the controller's recipes 0 to 4
constexpr int kFileRicetteLast = 10; // an imported setup's recipes 0 to 10

template <typename T>
using RecipeArray = std::array<T, kRicetteLast + 1>;
template <typename T>
using FileRecipeArray = std::array<T, kFileRicetteLast + 1>;

extern RecipeArray<T_Ricetta_comburente> Ricetta_comburente;
extern RecipeArray<T_Ricetta_secondaria> Ricetta_secondaria;
extern RecipeArray<T_Ricetta_aspirazione> Ricetta_aspirazione;
extern RecipeArray<T_Ricetta_coclea> Ricetta_coclea1;
extern RecipeArray<T_Ricetta_coclea> Ricetta_coclea2;
extern RecipeArray<T_Ricetta_tempi> Ricetta_tempi;
extern RecipeArray<T_Ricetta_PID> Ricetta_PID_vent;
extern RecipeArray<T_Ricetta_PID> Ricetta_PID_coclee;
extern RecipeArray<T_Ricetta_PID_gen> Ricetta_PID_gen;

extern FileRecipeArray<T_Ricetta_comburente> file_Ricetta_comburente;
extern FileRecipeArray<T_Ricetta_secondaria> file_Ricetta_secondaria;
extern FileRecipeArray<T_Ricetta_aspirazione> file_Ricetta_aspirazione;
extern FileRecipeArray<T_Ricetta_coclea> file_Ricetta_coclea1;
extern FileRecipeArray<T_Ricetta_coclea> file_Ricetta_coclea2;
extern FileRecipeArray<T_Ricetta_tempi> file_Ricetta_tempi;
extern FileRecipeArray<T_Ricetta_PID> file_Ricetta_PID_vent;
extern FileRecipeArray<T_Ricetta_PID> file_Ricetta_PID_coclee;
extern FileRecipeArray<T_Ricetta_PID_gen> file_Ricetta_PID_gen;

// --- clock-program events: registers 8000 + 4n to 8003 + 4n

struct T_Evento_RTC {
    qint16 HH = 0;
    qint16 MM = 0;
    qint16 Day_of_week = 0; // index in the clock window's day list
    qint16 CMD = 0;         // index in the clock window's command list
    bool operator==(const T_Evento_RTC&) const = default;
};

constexpr int kEventiRTCLast = 30;
extern std::array<T_Evento_RTC, kEventiRTCLast + 1> Evento_RTC;
extern std::array<T_Evento_RTC, kEventiRTCLast + 1> file_Evento_RTC;

// --- mixing valves: registers 1100 + 9n to 1108 + 9n

struct T_Valvola_miscelatrice {
    qint16 VM0_PMP_modo = 0; // low byte valve mode, high byte pump mode
    qint16 THM_miscelatr = 0;
    qint16 THX_miscelatr = 0;
    qint16 KP1_pendenza = 0;
    qint16 KG_corr_day = 0;
    qint16 KN_corr_night = 0;
    qint16 THV_miscelatr = 0;
    qint16 TV0_Time_Regolaz = 0;
    qint16 TV1_miscelatr = 0; // low byte pause factor TV1, high byte twin-pump time TP
    bool operator==(const T_Valvola_miscelatrice&) const = default;
};

constexpr int kValvoleLast = 20;
constexpr int kFileValvoleLast = 10;
extern std::array<T_Valvola_miscelatrice, kValvoleLast + 1> RS485_Valvole_Miscelatrici;
extern std::array<T_Valvola_miscelatrice, kFileValvoleLast + 1> file_RS485_Valvole_Miscelatrici;

// --- climate control: registers 1300 to 1306

struct T_RS485_Zentacontrol {
    qint16 KK0_giorno = 0;
    qint16 KK1_notte = 0;
    qint16 KKP1_pendenza = 0;
    qint16 KKG_corr_day = 0;
    qint16 KKN_corr_night = 0;
    qint16 TI00_mode = 0;
    qint16 TI01_temp = 0;
    bool operator==(const T_RS485_Zentacontrol&) const = default;
};

extern T_RS485_Zentacontrol RS485_Zentacontrol;
extern T_RS485_Zentacontrol file_RS485_Zentacontrol;

// --- expansion-bus device table and its diagnostics

constexpr int kDispositiviMBIOLast = 40;
constexpr int kD3xregLast = 40;

struct T_RS485_MB_IO {
    qint16 Stato = 0; // bit 8 (0x100): device not found
    qint16 Sw_ver = 0;
    quint8 Tipo = 0; // index in tipi_dispositivo_RS485; 0 not present
    quint8 Stato_com = 0;
    quint8 Fail = 0;
    quint8 Dip_switch = 0;
    qint32 Input = 0;
    qint32 Output = 0;
    qint16 Reg_out = 0;
    std::array<qint16, kD3xregLast + 1> D3xreg{}; // the device's data registers
    bool operator==(const T_RS485_MB_IO&) const = default;
};

constexpr int kMBRxBufferLast = 40;

struct T_RS485_MB_IO_LOW_ERR {
    qint16 MB_status_fail = 0;
    quint8 MB_debug_ID = 0; // device diagnosed, counted from 1
    quint8 MB_operation_fail = 0;
    qint16 MB_error = 0;
    std::array<quint8, kMBRxBufferLast + 1> MB_RX_buffer{}; // bytes in arrival order
    bool operator==(const T_RS485_MB_IO_LOW_ERR&) const = default;
};

extern std::array<T_RS485_MB_IO, kDispositiviMBIOLast + 1> RS485_MB_IO;
extern T_RS485_MB_IO_LOW_ERR RS485_MB_IO_LOW_ERR;

// --- M-Bus meters read by the controller: little-endian records of 182 bytes

// A reading: three descriptor bytes (d2 the unit code, d1 0xFB for degrees
// Fahrenheit) and the value.
struct T_MBus_valore32 {
    quint8 d0 = 0, d1 = 0, d2 = 0;
    qint32 valore = 0;
    bool operator==(const T_MBus_valore32&) const = default;
};

struct T_MBus_valore16 {
    quint8 d0 = 0, d1 = 0, d2 = 0;
    qint16 valore = 0;
    bool operator==(const T_MBus_valore16&) const = default;
};

struct T_Meterbus_device {
    qint32 mb_0 = 0;
    qint16 modello_mbus = 0; // index in the M-Bus meter model table; 0 none
    qint32 n_serie = 0;
    std::array<quint8, 5> mb_10{};
    std::array<quint8, 5> UTC_data{}; // time of the last reading (UTC)
    quint8 cod_errore = 0;
    T_MBus_valore32 gruppo_21, gruppo_28, gruppo_35, gruppo_42;
    T_MBus_valore16 temp_mandata, temp_ritorno;
    T_MBus_valore32 diff_temp;
    std::array<quint8, 3> Last_mem_date{};
    T_MBus_valore32 vc_44_umem, gruppo_76, c_44_umem, f_c4_10_umem;
    std::array<quint8, 3> Next_mem_date{};
    T_MBus_valore32 vc_04_tot, vc_84_01_umese, gruppo_114, gruppo_121, c_04_att, c_84_01_mese, gruppo_142,
        gruppo_149;
    std::array<qint16, 4> mb_156{};
    std::array<quint8, 4> mb_164{};
    qint16 mb_168 = 0;
    std::array<quint8, 3> data_fabbr{}; // manufacturing date
    qint32 mb_173 = 0;
    std::array<quint8, 3> mb_177{};
    qint16 mb_180 = 0;
    bool operator==(const T_Meterbus_device&) const = default;
};

constexpr int kMeterbusLast = 40;     // records 0 to 40
constexpr int kMeterbusReadCount = 40; // meters 0 to 39 are read
extern std::array<T_Meterbus_device, kMeterbusLast + 1> Meterbus_device;

// The controller's arrays and records of this header back to zero, as at
// program start; the imported copies stay.
void reset_arrays_live();
// Every array and record of this header back to zero.
void reset_arrays_data();
