/*
 * Fills the global name tables in which the position of a name is the register value it stands
 * for. The tables are empty until init_enum_names has run, so it must come before any lookup. Each
 * list is turned into a table by names(), and assigning it replaces the old content, so a second
 * call gives the same result. Since names are written to setup files, moving a name changes its
 * value and rewording it affects files already exported.
 */
#include "core/enumnames.h"

#include <initializer_list>

TextTable enum_OFF_ON;
TextTable enum_P23;
TextTable enum_FALSE_TRUE;
TextTable enum_Language;
TextTable enum_L00;
TextTable enum_PT1;
TextTable enum_CM1;
TextTable enum_P61;
TextTable enum_PR00;
TextTable enum_PR80;
TextTable enum_PC1;
TextTable enum_PI80;
TextTable enum_ingressi;
TextTable enum_ingressi_AD;
TextTable enum_RT;
TextTable enum_RT_type;
TextTable enum_TC;
TextTable enum_TC_type;
TextTable enum_TV;
TextTable enum_TR;
TextTable enum_RN1;
TextTable enum_RP;
TextTable enum_DAC;
TextTable enum_Modo_reintegro;
TextTable enum_TI00;
TextTable enum_P3;
TextTable enum_P8;
TextTable enum_P10;
TextTable enum_P26;
TextTable enum_CMD_RTC;
TextTable enum_giorni;
TextTable enum_VM0;
TextTable enum_PMP;
TextTable enum_P62;

namespace {

TextTable names(std::initializer_list<const char*> texts)
{
    // The texts are read one byte per character, which suits the plain ASCII names below. A letter
    // outside ASCII in a UTF-8 source would turn into two or more characters.
    TextTable table;
    table.reserve(static_cast<qsizetype>(texts.size()));
    for (const char* text : texts)
        table.append(QString::fromLatin1(text));
    return table;
}

} // namespace

void init_enum_names()
{
    // clang-format off
    enum_OFF_ON = names({"OFF", "ON"});
    enum_P23 = names({"OFF", "BACKUP_NOACC_SP_ACC", "BACKUP_NOACC_SP_ACC_RES1"});
    enum_FALSE_TRUE = names({"FALSE", "TRUE"});
    enum_Language = names({"ITA", "ENG", "SPA", "PORT", "FRA"});
    // These values are not sums of bits: 6 is COCLEE alone, while 4 and 5 combine it with
    // SECONDARIA and PRIMARIA.
    enum_L00 = names({
        "OFF", "SECONDARIA", "PRIMARIA", "PRIM_SEC", "SEC_COCLEE", "PRIM_COCLEE", "COCLEE",
        "PRIM_SEC_COCL"
    });
    enum_PT1 = names({"PORT_ON", "PORT_FUMION", "PORT_OPEN"});
    enum_CM1 = names({"DISABLED", "ON_OFF", "MANTEN", "MANTEN_TEMP_A1"});
    // DISABLED is value 2 here, whereas in the tables that begin with it, it is 0.
    enum_P61 = names({"RES_OFF", "RES_WAIT", "DISABLED"});
    enum_PR00 = names({"OFF", "ON", "ON_EM_OFF", "ON_PON_LOW", "OFF_BY_ERROR_LOW", "OFF_BY_ERROR_HI"});
    enum_PR80 = names({"HUBA_3mb", "HUBA_5mb", "PRODUAL_1000"});
    // The value works as two bits: bit 0 set makes output 1 a DAC, bit 1 does the same for output
    // 2. Value 2 is therefore "1=ON/OFF_2=DAC".
    enum_PC1 = names({"1=ON/OFF_2=ON/OFF", "1=DAC_2=ON/OFF", "1=ON/OFF_2=DAC", "1=DAC_2=DAC"});
    // Only value 0 has a name.
    enum_PI80 = names({"Huba_505_0-5b"});
    enum_ingressi = names({
        "DISABLED", "CHRONOTERMO", "PRESS_H2O_LOW", "PRESS_H2O_HI", "THERM_MOT", "EMERGE", "EXTRA_LOAD1",
        "EXTRA_LOAD2", "PORTELLO", "TRAMOGGIA", "ESTINTORE", "THERM_COCL1", "THERM_COCL2", "MANTENIMENTO"
    });
    // Values 0 to 12 match enum_ingressi, but 13 is PRESS_CAMERA here and MANTENIMENTO there;
    // MANTENIMENTO is 15 in this table. The two cannot stand in for each other.
    enum_ingressi_AD = names({
        "DISABLED", "CHRONOTERMO", "PRESS_H2O_LOW", "PRESS_H2O_HI", "THERM_MOT", "EMERGE", "EXTRA_LOAD1",
        "EXTRA_LOAD2", "PORTELLO", "TRAMOGGIA", "ESTINTORE", "THERM_COCL1", "THERM_COCL2", "PRESS_CAMERA",
        "CONTALITRI", "MANTENIMENTO", "PRESS_IDRAULICA", "UMIDITA", "TINT_0_50", "TEXT_50_50"
    });
    // MANDATA_n stands at 9 + 2n and RITORNO_n right after it: MANDATA_1 is 11, RITORNO_4 is 18.
    enum_RT = names({
        "DISABLED", "TEMP_EXT", "TEMP_INT", "TEMP_BOILER", "TEMP_ACCUMULO", "TEMP_SOLAR", "TEMP_RITORNO",
        "TEMP_CALDAIA", "PRESS_CAMERA", "EXTRA_LOAD1", "EXTRA_LOAD2", "MANDATA_1", "RITORNO_1",
        "MANDATA_2", "RITORNO_2", "MANDATA_3", "RITORNO_3", "MANDATA_4", "RITORNO_4"
    });
    enum_RT_type = names({"NTC_10K", "PT1000"});
    // Shares many names with enum_RT at other positions: TEMP_CALDAIA is 3 here and 7 there,
    // MANDATA_1 is 8 here and 11 there.
    enum_TC = names({
        "DISABLED", "TEMP_FUMI", "TEMP_FIAMMA", "TEMP_CALDAIA", "TEMP_RITORNO", "TEMP_BOILER",
        "TEMP_ACCUMULO", "TEMP_SOLAR", "MANDATA_1", "RITORNO_1", "MANDATA_2", "RITORNO_2", "MANDATA_3",
        "RITORNO_3", "MANDATA_4", "RITORNO_4"
    });
    enum_TC_type = names({"TYPE_K", "TYPE_S"});
    enum_TV = names({
        "DISABLED", "VENTOLA", "ALARM", "SYS_OK", "SYS_ON", "SYSON_STELLARE", "SYS_INVERTER_ON",
        "SYS_ACCENSIONE", "SYS_RUN", "SYS_RUN_TEMP", "SYS_HEATING", "POMPA2", "POMPA_REC", "REINT_SILOS1",
        "POMPA_SOLAR", "VENT_SALTO", "VENT_SECONDARIA", "CLEAN_FILTRO_FUMI", "POMPA3", "RISCALDAMENTO",
        "POMPA1+2", "POMPA1+3", "POMPA1BOIL", "POMPA1PUFF", "MIX1HI", "MIX1LO", "MIX2HI", "MIX2LO",
        "ALL_A06", "ALARM2"
    });
    // Agrees with enum_TV at 0 and from 2 to 12. Value 1 is COCLEA instead of VENTOLA, and from 13
    // on the lists part: POMPA_SOLAR is 18 here and 14 there.
    enum_TR = names({
        "DISABLED", "COCLEA", "ALARM", "SYS_OK", "SYS_ON", "SYSON_STELLARE", "SYS_INVERTER_ON",
        "SYS_ACCENSIONE", "SYS_RUN", "SYS_RUN_TEMP", "SYS_HEATING", "POMPA2", "POMPA_REC",
        "GRIGLIA_MOBILE", "AGITATORE_ESTRATTORE", "STELLARE_INIETTORE", "ESTRAZIONE_CENERI",
        "REINT_SILOS2", "POMPA_SOLAR", "CLEAN_FILTRO_FUMI", "POMPA3", "RISCALDAMENTO", "POMPA1+2",
        "POMPA1+3", "POMPA1BOIL", "POMPA1PUFF", "MIX1HI", "MIX1LO", "MIX2HI", "MIX2LO", "ALL_A06",
        "ESTRAZIONE_CENERI2", "ESTRAZIONE_CENERI3", "ALARM2"
    });
    // Values 1 to 5 add up from pump 1 = 1, pump 2 = 2 and pump 3 = 4, so POMPA1+3 is 5. Values 6
    // and 7 do not follow this sum.
    enum_RN1 = names({
        "DISABLED", "POMPA1", "POMPA2", "POMPA1+2", "POMPA3", "POMPA1+3", "POMPA1BOIL", "POMPA1PUFF"
    });
    // GAS and ACCENDITORE push the shared names down by one: ALARM is 3 here but 2 in enum_TV and
    // enum_TR.
    enum_RP = names({
        "DISABLED", "GAS", "ACCENDITORE", "ALARM", "SYS_OK", "SYS_ON", "SYSON_STELLARE", "SYS_INVERTER_ON",
        "SYS_ACCENSIONE", "SYS_RUN", "SYS_RUN_TEMP", "SYS_HEATING", "RELE_SICUREZZA", "POMPA2",
        "POMPA_REC", "GRIGLIA_MOBILE", "AGITATORE_ESTRATTORE", "STELLARE_INIETTORE", "ESTRAZIONE_CENERI",
        "POMPA_SOLAR", "CLEAN_FILTRO_FUMI", "POMPA3", "RISCALDAMENTO", "POMPA1+2", "POMPA1+3",
        "POMPA1BOIL", "POMPA1PUFF", "ALL_A06", "ESTRAZIONE_CENERI2", "ESTRAZIONE_CENERI3", "ALARM2"
    });
    // The run from SYS_OK to SYS_HEATING has the same order as in enum_RP but starts at 8 instead
    // of 4.
    enum_DAC = names({
        "DISABLED", "VENT_COMBU", "VENT_FUMI", "COCLEA1", "COCLEA2", "TEMP_CALD", "ARIA_SECOND",
        "VENT_SALTO", "SYS_OK", "SYS_ON", "SYSON_STELLARE", "SYS_INVERTER_ON", "SYS_ACCENSIONE", "SYS_RUN",
        "SYS_RUN_TEMP", "SYS_HEATING", "POMPA2", "POMPA_SOLAR", "RUNCOC1", "RUNCOC2", "STELLARE_INIETTORE",
        "PRES_0_6", "PRES_0_10", "PRES_0_15", "ANALOG_MIX1", "ANALOG_MIX2"
    });
    // OFF is value 2 here, so a register holding 0 means GAS+BIOM.
    enum_Modo_reintegro = names({"GAS+BIOM", "BIOM", "OFF"});
    enum_TI00 = names({"Off", "Pompa"});
    enum_P3 = names({"PUMP_OFF", "PUMP_OFF+CALD_OFF", "CALD_OFF"});
    enum_P8 = names({"OFF", "AUTO_OFF", "BURNER_CLEAN", "SMOKE_CLEAN"});
    enum_P10 = names({"PLC", "MANUAL", "PID", "PID_MAN", "PID_MAN_2"});
    enum_P26 = names({
        "PELLETS", "CIPPATO", "MAIS", "PELLETS+MAIS", "CIPPATO+MAIS", "SANSA", "NOCCIOLA", "LEGNA",
        "GUSCI_MANDORLE"
    });
    // PRESETn is value 4 + n.
    enum_CMD_RTC = names({
        "DISABLED", "CALD_ON", "CALD_OFF", "ZENTA_NIGHT", "ZENTA_DAY", "PRESET1", "PRESET2", "PRESET3",
        "PRESET4"
    });
    // Monday is 0 and Sunday 6, one less than QDate::dayOfWeek gives; 7 to 9 are ranges of days.
    enum_giorni = names({
        "LUN", "MART", "MERC", "GIOV", "VEN", "SAB", "DOM", "LUN_VEN", "SAB_DOM", "LUN_DOM"
    });
    enum_VM0 = names({"OFF", "AUTO", "DAY", "NIGHT", "FIX_TEMP"});
    enum_PMP = names({"OFF", "POMPA_1", "POMPA_2", "POMPA_1E2"});
    // The range at value 6 runs past midnight, so its end is earlier than its start.
    enum_P62 = names({
        "00:00->24:00", "00:00->5:59", "10:00->21:59", "08:00->12:59", "14:00->18:59", "19:00->22:59",
        "20:00->07:59", "08:00->17:59"
    });
    // clang-format on
}
