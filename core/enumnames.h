#pragma once
// Value-name tables of the setup file: the value v of an option register is
// written as the name at index v and read back with get_enum_index. Built once
// by init_enum_names at start-up, the same in every language.
//
// Every name of a table is distinct, so every value survives export and
// import: EXTRA_LOAD2 and RITORNO_1 name the second extra load and the first
// return, and the language and fuel tables hold as many rows as the editors'
// lists (French, almond shells).

#include "core/texttable.h"

extern TextTable enum_OFF_ON;
extern TextTable enum_P23;
extern TextTable enum_FALSE_TRUE;
extern TextTable enum_Language;
extern TextTable enum_L00;
extern TextTable enum_PT1;
extern TextTable enum_CM1;
extern TextTable enum_P61;
extern TextTable enum_PR00;
extern TextTable enum_PR80;
extern TextTable enum_PC1;
extern TextTable enum_PI80;
extern TextTable enum_ingressi;
extern TextTable enum_ingressi_AD;
extern TextTable enum_RT;
extern TextTable enum_RT_type;
extern TextTable enum_TC;
extern TextTable enum_TC_type;
extern TextTable enum_TV;
extern TextTable enum_TR;
extern TextTable enum_RN1;
extern TextTable enum_RP;
extern TextTable enum_DAC;
extern TextTable enum_Modo_reintegro;
extern TextTable enum_TI00;
extern TextTable enum_P3;
extern TextTable enum_P8;
extern TextTable enum_P10;
extern TextTable enum_P26;
extern TextTable enum_CMD_RTC;
extern TextTable enum_giorni;
extern TextTable enum_VM0;
extern TextTable enum_PMP;
extern TextTable enum_P62;

// Builds every table above.
void init_enum_names();
