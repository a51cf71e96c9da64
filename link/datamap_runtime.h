#pragma once
// The controller data map: runtime and status blocks. One record per block,
// named after its reader; field k holds register start + k raw as a signed
// 16-bit value unless the record says otherwise. Written only by the block
// decoders (and the bit maps by the compact controller's decoders, stato_ADC
// by the lambda-module window); zero at start, kept across failed reads.

#include <QtGlobal>

#include <array>

// Registers 0 to 20 (function code 3).
struct T_Stato_Runtime {
    qint16 Status_ID = 0; // boiler state code 0 to 17
    qint16 Texaust = 0;
    qint16 Tflame = 0;
    qint16 Tboiler = 0;
    qint16 Treturn = 0;
    qint16 Ignition_tryes = 0;
    qint16 Toutside = 0;
    qint16 Tinside = 0;
    qint16 TVormex = 0;
    qint16 Portata_Litri_H = 0;
    qint16 Potenza_Istantanea_Kw_H = 0;
    qint16 AC_mains_Hz = 0;
    qint16 Network_speed = 0;
    qint16 Lambda = 0; // residual oxygen, 0.01 %
    qint16 Chamber_pa = 0;
    qint16 Time_left = 0;
    qint16 Stato_succ = 0;
    qint16 Tboiler_now = 0;
    qint16 Steam_Press = 0; // 0.1 bar
    qint32 Signals = 0;     // registers 19 (high word) and 20 (low word)

    bool operator==(const T_Stato_Runtime&) const = default;
};

// Registers 350 to 361 (function code 3).
struct T_Stato_Runtime2 {
    qint16 Temp_Mandata1 = 0;
    qint16 Temp_Ritorno1 = 0;
    qint16 Temp_Mandata2 = 0;
    qint16 Temp_Ritorno2 = 0;
    qint16 Pressione_idraulica = 0;
    qint16 Umidita = 0;
    qint16 DAC_Vmix1 = 0;
    qint16 DAC_Vmix2 = 0;
    qint16 Temp_Mandata3 = 0;
    qint16 Temp_Ritorno3 = 0;
    qint16 Temp_Mandata4 = 0;
    qint16 Temp_Ritorno4 = 0;

    bool operator==(const T_Stato_Runtime2&) const = default;
};

// One PID loop, 14 registers from 200 (fans), 250 (augers) or 300 (oxygen).
struct T_PID_stato {
    qint16 Stato_PID = 0; // bits: 0 enabled, 1 target reached, 2/3 high/low saturation,
                          // 4/5 under/over target, 8/9 halt up/down, 10 not connected
    qint16 Valore_1 = 0;
    qint16 Valore_2 = 0;
    qint16 Valore_3 = 0;
    qint16 Errore_acc = 0;
    qint16 Riservato_5 = 0;
    qint16 Riservato_6 = 0;
    qint16 Derivato = 0;
    qint16 Proporzionale = 0;
    qint16 Integrale = 0;
    qint16 Scansione = 0; // 250 ms units
    qint16 Uscita = 0;
    qint16 Man_corr = 0;
    qint16 Fumi_t1 = 0;

    bool operator==(const T_PID_stato&) const = default;
};

// Registers 100 to 134 (function code 3); 1.5.2 controllers have 100 to 128.
struct T_Mdata_realtime {
    qint16 Vent_primaria = 0;
    qint16 Vent_fumi = 0;
    qint16 Coclea1_TL = 0;
    qint16 Coclea1_TP = 0;
    qint16 Coclea1_out = 0;
    qint16 Coclea2_TL = 0;
    qint16 Coclea2_TP = 0;
    qint16 Coclea2_out = 0;
    qint16 Perc_tempF_THFMAX = 0;
    qint16 Perc_tempU_a1tempcald = 0;
    qint16 Perc_tempU_tempF = 0;
    qint16 Perc_C1_C2 = 0;
    qint16 Griglia_TL = 0;
    qint16 Griglia_TP = 0;
    qint16 Agitatore_TL = 0;
    qint16 Agitatore_TP = 0;
    qint16 Vent_secondaria = 0;
    qint16 Ceneri_TL = 0;
    qint16 Ceneri_TP = 0;
    qint16 MD_reg119 = 0;
    qint16 MD_reg120 = 0;
    qint16 MD_reg121 = 0;
    qint16 MD_reg122 = 0;
    qint16 MD_reg123 = 0;
    qint16 Perc_O2_L01 = 0;
    qint16 CorrO2_primaria = 0;
    qint16 CorrO2_secondaria = 0;
    qint16 CorrO2_coclee = 0;
    qint16 MD_reg128 = 0;
    qint16 Vent_terziaria = 0;
    qint16 MD_reg130 = 0;
    qint16 MD_reg131 = 0;
    qint16 MD_reg132 = 0;
    qint16 MD_reg133 = 0;
    qint16 MD_reg134 = 0;

    bool operator==(const T_Mdata_realtime&) const = default;
};

// Registers 150 to 158 (function code 3).
struct T_Par_correnti {
    qint16 Ore_tot_giorni = 0;
    qint16 Ore_tot_ore = 0;
    qint16 Ore_tot_minuti = 0;
    qint16 Ore_parz_ore = 0;
    qint16 Ore_parz_minuti = 0;
    qint16 PC_reg155 = 0;
    qint16 PC_reg156 = 0;
    qint16 PC_reg157 = 0;
    qint16 Minuti_ultima_pulizia = 0;

    bool operator==(const T_Par_correnti&) const = default;
};

// Registers 50 to 53 (function code 3).
struct T_Stato_Runtime_solare {
    qint16 Status_solare = 0; // solar circuit state 0 to 5
    qint16 TSolare = 0;
    qint16 TBoiler = 0;
    qint16 TAccumulo = 0;

    bool operator==(const T_Stato_Runtime_solare&) const = default;
};

// Registers 8100 to 8104 (function code 3): the first three registers carry
// two unsigned 8-bit fields each, low byte first.
struct T_Date_Time {
    quint8 secondo = 0;
    quint8 minuto = 0;
    quint8 ora = 0;
    quint8 giorno = 0;
    quint8 mese = 0;
    quint8 giorno_settimana = 0; // 0 = Monday
    qint16 anno = 0;
    qint16 registro_8104 = 0; // written back unchanged by the clock window

    bool operator==(const T_Date_Time&) const = default;
};

constexpr int kStatoADCSize = 31;
constexpr int kStatoDACSize = 11;

extern T_Stato_Runtime Stato_Runtime;
extern T_Stato_Runtime2 Stato_Runtime2;
// 32-bit bit maps, bit n = flag, input or coil n.
extern qint32 exception_status;
extern qint32 input_status;
extern qint32 coils_status;
extern T_PID_stato PID_ventole;
extern T_PID_stato PID_coclee;
extern T_PID_stato PID_O2;
extern T_Mdata_realtime Mdata_realtime;
extern T_Par_correnti Par_correnti;
extern T_Stato_Runtime_solare Stato_Runtime_solare;
// Element i = input register i (analogue inputs).
extern std::array<qint16, kStatoADCSize> stato_ADC;
// Element i = input register 100 + i (analogue outputs).
extern std::array<qint16, kStatoDACSize> stato_DAC;
extern T_Date_Time Date_Time;

// Every record of this file back to zero.
void reset_runtime_data();
