#pragma once
// The compact controller on the RS485 line: its state and alarm names, its
// register map laid out from the eight option flags of its identification,
// the decoders of its five answers (coils, inputs, live values, parameters,
// alarm flags) and the poll Timer_poll485, which serves the request-flag
// table through the RTU master.
//
// One register table places every parameter field: the decoder reads a field
// from the answer position it gives and the parameter window writes the field
// at the same address.

#include "core/texttable.h"
#include "link/identity.h"
#include "link/linkports.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

// The controller's state names (rows 0 to 17) and alarm names (row k: bit k
// of exception_status).
extern TextTable ML_stati;
extern TextTable ML_allarmi;

// Builds both tables with their Italian names and loads the language's (or
// the boiler's own) texts over them. Called once at start-up.
void ML_carica_stringhe();

// The parameter record: 102 signed 16-bit fields, raw register values.
struct T_parametri_ML {
    qint16 word_0 = 0;
    qint16 tot_giorni = 0;
    qint16 tot_ore = 0;
    qint16 tot_minuti = 0;
    qint16 parz_ore = 0;
    qint16 parz_minuti = 0;
    qint16 word_6 = 0;
    qint16 word_7 = 0;
    qint16 VVx0 = 0;
    qint16 word_9 = 0;
    qint16 VVx4 = 0;
    qint16 VVx5P1 = 0;
    qint16 VVx5P2 = 0;
    qint16 VVx5 = 0;
    qint16 VVx7 = 0;
    qint16 VVx8 = 0;
    qint16 VVx9 = 0;
    qint16 VVx10 = 0;
    qint16 VVx20 = 0;
    qint16 VAx0 = 0;
    qint16 VAx4 = 0;
    qint16 VAx5P1 = 0;
    qint16 VAx5P2 = 0;
    qint16 VAx5 = 0;
    qint16 VAx7 = 0;
    qint16 VAx8 = 0;
    qint16 VAx9 = 0;
    qint16 VAx9b = 0;
    qint16 VAx10 = 0;
    qint16 VAx20 = 0;
    qint16 CLx0 = 0;
    qint16 CLx1 = 0;
    qint16 CLx4 = 0;
    qint16 CLx5P1 = 0;
    qint16 CLx5P2 = 0;
    qint16 CLx5 = 0;
    qint16 CLx7 = 0;
    qint16 CLx9 = 0;
    qint16 CPER = 0;
    qint16 CVx1 = 0;
    qint16 A04_TH_Caldaia_sicur = 0;
    qint16 A05_Delta_modulazione = 0;
    qint16 A06_TH_Caldaia_alarm = 0;
    qint16 F40_TH_Caldaia_min = 0;
    qint16 F41_TH_Caldaia_max = 0;
    qint16 Pompa1 = 0;
    qint16 TH_caldaia = 0;
    qint16 A3_Pompa_ricircolo = 0;
    qint16 PFC = 0;
    qint16 T0_Time_preriscaldo = 0;
    qint16 T1_Time_precarica = 0;
    qint16 T2_Time_var = 0;
    qint16 T3_Time_stabilizz = 0;
    qint16 T4_Time_automan = 0;
    qint16 T5_Time_mantenim = 0;
    qint16 T6_Time_spegnim = 0;
    qint16 T8_Time_pulizia_acc = 0;
    qint16 T9_Time_pulizia_speg = 0;
    qint16 T10_Time_pulizia_pausa = 0;
    qint16 T11_Time_pulizia_lavoro = 0;
    qint16 T12_Time_allarme = 0;
    qint16 T14_Time_delay_man = 0;
    qint16 P2_Tentativi_accensione = 0;
    qint16 P3_Modo_OFF_ta = 0;
    qint16 P8_Spegnimento = 0;
    qint16 P61_Modo_riserva = 0;
    qint16 P59_ritardo_livello = 0;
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
    qint16 word_77 = 0;
    qint16 word_78 = 0;
    qint16 word_79 = 0;
    qint16 DTO_POMPA2 = 0;
    qint16 DTF_POMPA2 = 0;
    qint16 word_82 = 0;
    qint16 word_83 = 0;
    qint16 word_84 = 0;
    qint16 word_85 = 0;
    qint16 word_86 = 0;
    qint16 word_87 = 0;
    qint16 word_88 = 0;
    qint16 word_89 = 0;
    qint16 word_90 = 0;
    qint16 word_91 = 0;
    qint16 word_92 = 0;
    qint16 word_93 = 0;
    qint16 word_94 = 0;
    qint16 word_95 = 0;
    qint16 word_96 = 0;
    qint16 F16_TH_Fumi_off = 0;
    qint16 F18_TH_Fumi_on = 0;
    qint16 F21_TH_Fumi_fast = 0;
    qint16 F22_TH_Fumi_max = 0;
    qint16 word_101 = 0;

    bool operator==(const T_parametri_ML&) const = default;
};
static_assert(sizeof(T_parametri_ML) == 204, "102 fields of 16 bits");

// The live record, and the copy a setup import fills.
extern T_parametri_ML parametri_ML;
extern T_parametri_ML file_parametri_ML;

// Live values (input registers).
extern qint16 ML_IR0, ML_IR1, ML_IR2, ML_IR3, ML_IR4, ML_IR5, ML_IR6, ML_IR7;
extern qint16 ML_IR8, ML_IR9, ML_IR10, ML_IR11, ML_IR12;
extern qint16 ML_Temp_fumi;    // flue gas
extern qint16 ML_Temp_caldaia; // boiler
extern qint16 ML_Temp_boiler;  // hot-water tank
extern qint16 ML_stato;        // row of ML_stati
extern qint16 ML_Pres_camera;  // combustion-chamber pressure
extern qint16 ML_IR18;
extern qint16 ML_O2;
extern qint16 ML_lambda;
extern qint16 ML_IR21;

// The register map of the last compact controller identified.
extern qint16 ML_num_input_reg;
extern qint16 ML_num_holding_reg;
extern qint16 ML_reg_PR00_Test_acc, ML_reg_PR04_Set_press, ML_reg_PR01_Set_press, ML_reg_PR02_Range_press,
    ML_reg_PR03_aspira_adj, ML_reg_PR30_Press_min, ML_reg_PR31_Press_max, ML_reg_PR40_Time_allar, ML_reg_PR50_VAmin,
    ML_reg_PR51_VAmax;
extern qint16 ML_reg_word_77, ML_reg_word_78, ML_reg_word_79;
extern qint16 ML_reg_DTO_POMPA2, ML_reg_DTF_POMPA2;
extern qint16 ML_reg_word_82, ML_reg_word_83;
extern qint16 ML_reg_word_88, ML_reg_word_89;
extern qint16 ML_reg_F16_TH_Fumi_off, ML_reg_F18_TH_Fumi_on, ML_reg_F21_TH_Fumi_fast, ML_reg_F22_TH_Fumi_max,
    ML_reg_word_101, ML_reg_TH_caldaia, ML_reg_A04_TH_Caldaia_sicur, ML_reg_A06_TH_Caldaia_alarm;

// Where each register group starts for a set of option flags. A group that is
// switched off has no start.
struct MLRegisterMap {
    int num_input_reg = 12;
    int num_holding_reg = 72;
    std::optional<int> pressione; // opzioni(6): 10 registers
    std::optional<int> gruppo_7;  // opzioni(7): 3
    std::optional<int> pompa2;    // opzioni(3): 2
    std::optional<int> gruppo_4;  // opzioni(4): 2
    std::optional<int> gruppo_5;  // opzioni(5): 2
    std::optional<int> gruppo_2;  // opzioni(2): 7 (its fourth only with opzioni(0))
    bool word_93 = false;         // opzioni(0) together with opzioni(2)
    int tail = 64;                // 8 registers
};
MLRegisterMap ml_register_map(const std::array<bool, 8>& opzioni);

// The holding register of a parameter field for a map, or none when the
// controller has no such register (its group is off, or no answer fills it).
std::optional<int> ML_register_of(qint16 T_parametri_ML::*field, const MLRegisterMap& map);
// The same for the map of the last compact controller identified: the
// address the parameter window writes the field to.
std::optional<int> ML_register_of(qint16 T_parametri_ML::*field);

// Lays out the register map from the record's option flags.
void ML_set_register_map(const info_scheda& record);

// The answer the poll is decoding: [0] slave, [1] function code, [2] byte
// count, data from [3].
constexpr int kMLRispostaSize = 251;
extern std::array<quint8, kMLRispostaSize> ML_risposta;

void ML_decode_response();
void ML_get_coils_status();
void ML_get_input_status();
void ML_get_exception_status();
void ML_get_holding_registers(int slave);
void ML_get_input_registers(int slave);

// The names of the alarm bits 0 to 30 that are set, each followed by CR LF.
QString ML_testo_allarmi();

// The poll tick.
constexpr int kTimerPoll485FirstMs = 500;
constexpr int kTimerPoll485Ms = 1000;
// Ticks without any answer of the controller after which panel 4 no longer
// reads "Modbus OK".
constexpr int kMLSilentTicks = 3;
constexpr int kMLTraceLimit = kTraceBoxLimit;
void Timer_poll485_Timer();

// The names, the map, the records, the live values and the poll's own state
// back to their start values (tests).
void reset_compact_controller_state();
// The poll's judgement of the controller's answers starts afresh (a new link).
void reset_compact_poll_state();

// Joins the compact controller to the RS485 line: its register map at
// identification, and the connection it completes when identified.
void install_compact_controller();
