#pragma once
// The controller vocabulary: text tables through which the program names what
// a controller reports (states, input and output functions, probe types,
// modes, event texts, signal and alarm names, drive faults, error texts of
// reserved register values) and the protocol versions it can decode. Each
// table is built at start-up from its built-in Italian rows and replaced,
// section by section, from the language files of the current language.
// Row n of a table is the text of code n; the drive-fault lists that carry
// their code at the start of each row are searched by that code.

#include "core/texttable.h"

#include <QString>

#include <vector>

// Protocol versions the block decoders know.
extern TextTable versioni_supportate;

// Error texts of the reserved register values.
extern TextTable STR_input_conversion;
// Event texts, row = event id.
extern TextTable STR_LOG_errori;
// Names of the bits of the runtime block's signal word.
extern TextTable STR_signals;
// Texts of the emergency flags.
extern TextTable STR_alarm;

// Duties of a drive on the expansion bus.
extern TextTable STR_MB_DELTA_FNZ;
// Fault lists of the drive families: Delta VFD, ATV12, ATV212 alarms, ATV61,
// ATV320/ATV630, PowerFlex 40, ATV212 trips.
extern TextTable fault_DELTA;
extern TextTable fault_inverter_1;
extern TextTable fault_inverter_2;
extern TextTable fault_inverter_3;
extern TextTable fault_inverter_4;
extern TextTable fault_inverter_5;
extern TextTable fault_inverter_6;

// Option lists; row n is the text of option value n.
extern TextTable STR_2_stato;
extern TextTable STR_cfg_inputs;
extern TextTable STR_cfg_ADC;
extern TextTable STR_cfg_RT;
extern TextTable STR_cfg_TC;
extern TextTable STR_RTTYPE;
extern TextTable STR_TCTYPE;
extern TextTable STR_FUMI;
extern TextTable STR_COCLEA;
extern TextTable STR_POMPA;
extern TextTable STR_GAS;
extern TextTable STR_DAC;
extern TextTable STR_OFF_ON;
extern TextTable STR_modo_BACKUP;
extern TextTable STR_Temp_interna;
extern TextTable STR_modo_OFF;
extern TextTable STR_modo_PULIZIA;
extern TextTable STR_BST_PID;
extern TextTable STR_modo_valvola_misc;
extern TextTable STR_modo_REINTEGRO;
extern TextTable STR_modo_BIOMASSA;
extern TextTable STR_giorni_SETT;
extern TextTable STR_funzione_orologio;
extern TextTable STR_modo_pompe_gemellate;
extern TextTable STR_Lingua;
extern TextTable STR_Lambda;
extern TextTable STR_MB485_Status;
extern TextTable STR_PT1_modo_portello;
extern TextTable STR_CM1_CLOCK_mantenimento;
extern TextTable STR_RES_MODE;
extern TextTable STR_P62_ExClean;
extern TextTable STR_PR00_prescam;
// Sensor models and output modes; the same in every language.
extern TextTable lista_sonde_press_camera;
extern TextTable lista_sonde_press_idraulica;
extern TextTable lista_modo_uscite;

// One vocabulary table: its name (also its language-file section), the
// global that holds it and its built-in rows.
struct VocabularyTable {
    QString name;
    TextTable* table;
    TextTable builtin;
};

// Every vocabulary table, the message table included.
const std::vector<VocabularyTable>& vocabulary_tables();
// The built-in rows of a table by name; empty for a name that is not a table.
TextTable builtin_rows(const QString& name);

// Builds every table from its built-in rows and replaces them from the
// language files "ext_str.", "ext_alarms." (or the boiler's custom alarm
// file) and "ext_errors." of the current language. Run once at start-up.
void carica_stringhe();

// Loads the language file base_name + "." + language code from the language
// folder, after the log line "Loading <path> ......"; true when it loaded.
bool load_vocabulary_file(const QString& base_name);
