/*
 * Moves controller parameters between the records of the data map and the sections of a setup
 * file. Small builder functions each describe one section as a list of keys holding pointers to
 * record fields, and a section code selects which builders run. An export walks that list, turns
 * each live field into text, gathers the lines in a writer and appends them to the file in one
 * call. An import walks a list from the same builders and fills the imported copies, leaving the
 * live records alone. The lists are built anew on each call but hold pointers, so values are
 * fetched when a key is written, not when its table is built.
 */
#include "setupfile/paramsections.h"

#include "core/enumnames.h"
#include "link/compactcontroller.h"
#include "link/datamap_arrays.h"
#include "link/identity.h"
#include "link/importedsetup.h"
#include "setupfile/setupbuffer.h"
#include "setupfile/setupkeys.h"
#include "setupfile/setupwriter.h"

namespace {

// Starts a section with no keys; blank_before is left out of the initializer and so keeps its
// default of false. The builders add their keys afterwards, and a builder that wants the blank
// line sets the flag itself.
SetupSection section(const char* name)
{
    return SetupSection{QString::fromLatin1(name), {}};
}

// Pattern for the full-size builders: the chain of calls fixes both the order of the lines in the
// file and the pairing of key text with field. The text and the member pointer are spelled
// separately, so a key pointed at the wrong field of the same type still compiles, and export and
// import would then agree on the wrong field.
SetupSection impostazioni()
{
    using R = T_config_Impostazioni;
    SetupSection s = section("Parametri_Impostazioni");
    Keys<R>(s, config_Impostazioni, file_config_Impostazioni)
        .number("ricetta", &R::ricetta)
        .number("Pompa1", &R::Pompa1)
        .number("TH_caldaia", &R::TH_caldaia)
        .name("Language", &R::Language, enum_Language)
        .number("S00_Press_lavoro", &R::S00_Press_lavoro)
        .number("A3_Pompa_ricircolo", &R::A3_Pompa_ricircolo)
        .number("Preset_1", &R::Preset_1)
        .number("Preset_2", &R::Preset_2)
        .number("Preset_3", &R::Preset_3)
        .number("Preset_4", &R::Preset_4);
    return s;
}

// A field written as a name goes through its table in both directions: export looks up the text
// for the value, import looks up the value for the text. FF1_TEST_Fiamma_on uses enum_OFF_ON,
// which C1_RTC_enable in Parametri_Funzionali uses too, so a change to that table alters the file
// text of both.
SetupSection temperature()
{
    using R = T_config_temperature;
    SetupSection s = section("Parametri_Temperature");
    Keys<R>(s, config_temperature, file_config_temperature)
        .number("F16_TH_Fumi_off", &R::F16_TH_Fumi_off)
        .number("F18_TH_Fumi_on", &R::F18_TH_Fumi_on)
        .number("F19_TH_Fumi_Delta", &R::F19_TH_Fumi_Delta)
        .number("F21_TH_Fumi_fast", &R::F21_TH_Fumi_fast)
        .number("F22_TH_Fumi_max", &R::F22_TH_Fumi_max)
        .number("A04_TH_Caldaia_sicur", &R::A04_TH_Caldaia_sicur)
        .number("A05_Delta_modulazione", &R::A05_Delta_modulazione)
        .number("A10_Delta_pompe", &R::A10_Delta_pompe)
        .number("A06_TH_Caldaia_alarm", &R::A06_TH_Caldaia_alarm)
        .number("F40_TH_Caldaia_min", &R::F40_TH_Caldaia_min)
        .number("F41_TH_Caldaia_max", &R::F41_TH_Caldaia_max)
        .name("FF1_TEST_Fiamma_on", &R::FF1_TEST_Fiamma_on, enum_OFF_ON)
        .number("F28_TH_Fiamma_on", &R::F28_TH_Fiamma_on)
        .number("F29_TH_Fiamma_fast", &R::F29_TH_Fiamma_fast);
    return s;
}

// The key order here is not numeric: P65 and P66 come before P56 and P57, and P62 closes the
// section. Sorting the calls would reorder the lines of every new export.
SetupSection ausiliari()
{
    using R = T_config_ausiliari;
    SetupSection s = section("Parametri_Ausiliari");
    Keys<R>(s, config_ausiliari, file_config_ausiliari)
        .number("P50_Pre_stellare", &R::P50_Pre_stellare)
        .number("P51_Post_stellare", &R::P51_Post_stellare)
        .number("P52_Lav_agitatore", &R::P52_Lav_agitatore)
        .number("P53_Pau_agitatore", &R::P53_Pau_agitatore)
        .number("P59_ritardo_livello", &R::P59_ritardo_livello)
        .number("P60_Scuote_agitatore", &R::P60_Scuote_agitatore)
        .name("P61_Modo_riserva", &R::P61_Modo_riserva, enum_P61)
        .number("GLx0", &R::GLx0)
        .number("GPx0", &R::GPx0)
        .number("GLx5", &R::GLx5)
        .number("GPx5", &R::GPx5)
        .number("GLx11", &R::GLx11)
        .number("GPx11", &R::GPx11)
        .number("P54_Lav_ceneri", &R::P54_Lav_ceneri)
        .number("P55_Pau_ceneri", &R::P55_Pau_ceneri)
        .number("P63_Lav_ceneri", &R::P63_Lav_ceneri)
        .number("P64_Pau_ceneri", &R::P64_Pau_ceneri)
        .number("P65_Lav_ceneri", &R::P65_Lav_ceneri)
        .number("P66_Pau_ceneri", &R::P66_Pau_ceneri)
        .number("P56_Pau_Fascio_tubi", &R::P56_Pau_Fascio_tubi)
        .number("P57_Lav_Fascio_tubi", &R::P57_Lav_Fascio_tubi)
        .name("P62_Pulizia_notturna", &R::P62_Pulizia_notturna, enum_P62);
    return s;
}

// Mixes plain numbers with named choices, nearly all of the latter having a table of their own.
// Switching a key between number and name changes its text in the file, so files written before
// the switch would hold text that the new reader does not expect.
SetupSection funzionali()
{
    using R = T_parametri_funzionali;
    SetupSection s = section("Parametri_Funzionali");
    Keys<R>(s, parametri_funzionali, file_parametri_funzionali)
        .number("P2_Tentativi_accensione", &R::P2_Tentativi_accensione)
        .name("P3_Modo_OFF_ta", &R::P3_Modo_OFF_ta, enum_P3)
        .name("P8_Spegnimento", &R::P8_Spegnimento, enum_P8)
        .name("C1_RTC_enable", &R::C1_RTC_enable, enum_OFF_ON)
        .name("P23_Backup_caldaia", &R::P23_Backup_caldaia, enum_P23)
        .number("P9_Time_TH_non_ON", &R::P9_Time_TH_non_ON)
        .number("P30_VxSalto", &R::P30_VxSalto)
        .number("K1_Portata_oraria", &R::K1_Portata_oraria)
        .number("GR1_save_grafici", &R::GR1_save_grafici)
        .name("PT1_modo_portello", &R::PT1_modo_portello, enum_PT1)
        .name("CM1_CLOCK_mantenimento", &R::CM1_CLOCK_mantenimento, enum_CM1)
        .name("PC1_modo_coclee", &R::PC1_modo_coclee, enum_PC1)
        .number("PC2_MinSPD_coclee", &R::PC2_MinSPD_coclee)
        .name("P10_PLC_PID_mode", &R::P10_PLC_PID_mode, enum_P10)
        .number("P12_Min_Ventola", &R::P12_Min_Ventola)
        .number("P13_Min_Aspirazione", &R::P13_Min_Aspirazione)
        .number("P15_Min_Secondaria", &R::P15_Min_Secondaria);
    return s;
}

// Full list of twelve keys; the compact controller's section of the same name carries only
// DTO_POMPA2 and DTF_POMPA2. The names must stay the same in both places if the two kinds of file
// are to keep common keys.
SetupSection solare()
{
    using R = T_config_Solare;
    SetupSection s = section("Configura_solare");
    Keys<R>(s, config_Solare, file_config_Solare)
        .number("DTO", &R::DTO)
        .number("DTF", &R::DTF)
        .number("Temp_EM", &R::Temp_EM)
        .number("Temp_CMN", &R::Temp_CMN)
        .number("Temp_CFR", &R::Temp_CFR)
        .number("Temp_SMX", &R::Temp_SMX)
        .number("Temp_CALD", &R::Temp_CALD)
        .name("Modo_reintegro", &R::Modo_reintegro, enum_Modo_reintegro)
        .number("DTO_POMPA2", &R::DTO_POMPA2)
        .number("DTF_POMPA2", &R::DTF_POMPA2)
        .number("DTO_POMPA3", &R::DTO_POMPA3)
        .number("DTF_POMPA3", &R::DTF_POMPA3);
    return s;
}

// Used for code 6 when the device type is 14. M2_Offset_TC1 and M2_Offset_TC2 are fields of this
// record and are separate from Offset_TC1 and Offset_TC2 in Offset_inputs, which come from
// config_TK_offset; changing one does not change the other.
SetupSection ingressi_M2()
{
    using R = T_config_Ingressi_M2;
    SetupSection s = section("Configura_ingressi_M2");
    Keys<R>(s, config_Ingressi_M2, file_config_Ingressi_M2)
        .name("M2_Input1", &R::M2_Input1, enum_ingressi)
        .name("M2_Input2", &R::M2_Input2, enum_ingressi)
        .name("M2_Input_AD5", &R::M2_Input_AD5, enum_ingressi_AD)
        .name("M2_Input_AD6", &R::M2_Input_AD6, enum_ingressi_AD)
        .name("M2_Input_AD7", &R::M2_Input_AD7, enum_ingressi_AD)
        .name("M2_RT1_AD2", &R::M2_RT1_AD2, enum_RT)
        .name("M2_RT2_AD4", &R::M2_RT2_AD4, enum_RT)
        .name("M2_TC1_AD1", &R::M2_TC1_AD1, enum_TC)
        .name("M2_Type_TC1", &R::M2_Type_TC1, enum_TC_type)
        .number("M2_Offset_TC1", &R::M2_Offset_TC1)
        .name("M2_TC2_AD3", &R::M2_TC2_AD3, enum_TC)
        .name("M2_Type_TC2", &R::M2_Type_TC2, enum_TC_type)
        .number("M2_Offset_TC2", &R::M2_Offset_TC2);
    return s;
}

// Used for code 6 when the device type is 15. Unlike the M2 section, each RT input here has a type
// key beside it, and the type follows its input directly so that the pair stays together in the
// file.
SetupSection ingressi_M3()
{
    using R = T_config_Ingressi_M3;
    SetupSection s = section("Configura_ingressi_M3");
    Keys<R>(s, config_Ingressi_M3, file_config_Ingressi_M3)
        .name("M3_Analog1", &R::M3_Analog1, enum_ingressi_AD)
        .name("M3_Analog2", &R::M3_Analog2, enum_ingressi_AD)
        .name("M3_Analog3", &R::M3_Analog3, enum_ingressi_AD)
        .name("M3_Analog4", &R::M3_Analog4, enum_ingressi_AD)
        .name("M3_Input5", &R::M3_Input5, enum_ingressi)
        .name("M3_RT1_AD2", &R::M3_RT1_AD2, enum_RT)
        .name("M3_Type_RT1", &R::M3_Type_RT1, enum_RT_type)
        .name("M3_RT2_AD4", &R::M3_RT2_AD4, enum_RT)
        .name("M3_Type_RT2", &R::M3_Type_RT2, enum_RT_type)
        .name("M3_RT3_AD5", &R::M3_RT3_AD5, enum_RT)
        .name("M3_Type_RT3", &R::M3_Type_RT3, enum_RT_type)
        .name("M3_RT4_AD6", &R::M3_RT4_AD6, enum_RT)
        .name("M3_Type_RT4", &R::M3_Type_RT4, enum_RT_type)
        .name("M3_TC1_AD1", &R::M3_TC1_AD1, enum_TC)
        .name("M3_Type_TC1", &R::M3_Type_TC1, enum_TC_type)
        .number("M3_Offset_TC1", &R::M3_Offset_TC1)
        .name("M3_TC2_AD3", &R::M3_TC2_AD3, enum_TC)
        .name("M3_Type_TC2", &R::M3_Type_TC2, enum_TC_type)
        .number("M3_Offset_TC2", &R::M3_Offset_TC2)
        .name("M3_TC3_AD7", &R::M3_TC3_AD7, enum_TC)
        .name("M3_Type_TC3", &R::M3_Type_TC3, enum_TC_type)
        .number("M3_Offset_TC3", &R::M3_Offset_TC3);
    return s;
}

// One section fed by two records: the TC offsets from config_TK_offset come first, then the RT
// offsets from config_RT_offset. Both helpers append to the same section, so the order of the two
// statements is the order in the file.
SetupSection offset_inputs()
{
    using Tk = T_config_TK_offset;
    using Rt = T_config_RT_offset;
    SetupSection s = section("Offset_inputs");
    // The flag belongs to the section and not to the one before it, so the blank line is written
    // even when Offset_inputs is the only section of the list.
    s.blank_before = true;
    Keys<Tk>(s, config_TK_offset, file_config_TK_offset)
        .number("Offset_TC1", &Tk::Offset_TC1)
        .number("Offset_TC2", &Tk::Offset_TC2)
        .number("Offset_TC3", &Tk::Offset_TC3);
    Keys<Rt>(s, config_RT_offset, file_config_RT_offset)
        .number("Offset_RT1", &Rt::Offset_RT1)
        .number("Offset_RT2", &Rt::Offset_RT2)
        .number("Offset_RT3", &Rt::Offset_RT3)
        .number("Offset_RT4", &Rt::Offset_RT4);
    return s;
}

// Every key here is a name, and four of the five tables serve two keys each. An entry changed in
// enum_TV, for example, affects both TV1_Ventola and TV2_aspirazione.
SetupSection uscite()
{
    using R = T_config_Uscite;
    SetupSection s = section("Configura_uscite");
    Keys<R>(s, config_Uscite, file_config_Uscite)
        .name("TV1_Ventola", &R::TV1_Ventola, enum_TV)
        .name("TV2_aspirazione", &R::TV2_aspirazione, enum_TV)
        .name("TR1_Coclea1", &R::TR1_Coclea1, enum_TR)
        .name("TR2_Coclea2", &R::TR2_Coclea2, enum_TR)
        .name("RN1_Pompa", &R::RN1_Pompa, enum_RN1)
        .name("RP2_Gas", &R::RP2_Gas, enum_RP)
        .name("RP1_Accenditore", &R::RP1_Accenditore, enum_RP)
        .name("DAC1", &R::DAC1, enum_DAC)
        .name("DAC2", &R::DAC2, enum_DAC);
    return s;
}

// Served under code 9. The compact controller's switch has no case for that code, so this section
// exists for full-size controllers only.
SetupSection zentacontrol()
{
    using R = T_RS485_Zentacontrol;
    SetupSection s = section("ZentaControl");
    Keys<R>(s, RS485_Zentacontrol, file_RS485_Zentacontrol)
        .number("KK0_giorno", &R::KK0_giorno)
        .number("KK1_notte", &R::KK1_notte)
        .number("KKP1_pendenza", &R::KKP1_pendenza)
        .number("KKG_corr_day", &R::KKG_corr_day)
        .number("KKN_corr_night", &R::KKN_corr_night)
        .name("TI00_mode", &R::TI00_mode, enum_TI00)
        .number("TI01_temp", &R::TI01_temp);
    return s;
}

// PR04_Set_press stands before PR01_Set_press, and the compact version of this section keeps the
// same relative order for the ten keys it shares. Keep the two in step when adding or moving a
// key.
SetupSection sonde()
{
    using R = T_config_Sonde;
    SetupSection s = section("Parametri_Sonde");
    Keys<R>(s, config_Sonde, file_config_Sonde)
        .name("L00_Lambda_mode", &R::L00_Lambda_mode, enum_L00)
        .number("L01_Set_o2", &R::L01_Set_o2)
        .number("L03_Range_primaria", &R::L03_Range_primaria)
        .number("L04_Range_secondaria", &R::L04_Range_secondaria)
        .number("L05_Range_coclee", &R::L05_Range_coclee)
        .name("PR00_Test_acc", &R::PR00_Test_acc, enum_PR00)
        .number("PR04_Set_press", &R::PR04_Set_press)
        .number("PR01_Set_press", &R::PR01_Set_press)
        .number("PR02_Range_press", &R::PR02_Range_press)
        .number("PR03_aspira_adj", &R::PR03_aspira_adj)
        .number("PR30_Press_min", &R::PR30_Press_min)
        .number("PR31_Press_max", &R::PR31_Press_max)
        .number("PR40_Time_allar", &R::PR40_Time_allar)
        .number("PR50_VAmin", &R::PR50_VAmin)
        .number("PR51_VAmax", &R::PR51_VAmax)
        .name("PR80_Probe_type", &R::PR80_Probe_type, enum_PR80)
        .number("PR81_Offset_sensore_0pa", &R::PR81_Offset_sensore_0pa)
        .number("PI30_Press_min", &R::PI30_Press_min)
        .number("PI31_Press_max", &R::PI31_Press_max)
        .number("PI40_Time_allar", &R::PI40_Time_allar)
        .name("PI80_Probe_type", &R::PI80_Probe_type, enum_PI80)
        .number("Kp", &R::Kp)
        .number("Ki", &R::Ki)
        .number("Kd", &R::Kd)
        .number("Campionamento", &R::Campionamento)
        .number("Limite_OUT_min", &R::Limite_OUT_min)
        .number("Limite_OUT_max", &R::Limite_OUT_max);
    return s;
}

// Joins two records in one section, the LAN settings and then the servers. Address keys use the
// separate live_address and file_address pointers, because an address is four byte fields and does
// not fit the qint16 pointers of the other kinds.
SetupSection network()
{
    using Lan = T_config_LAN_config;
    using Srv = T_config_server;
    SetupSection s = section("Parametri_Network");
    Keys<Lan>(s, config_LAN_config, file_config_LAN_config)
        .address("IP_ADDRESS", &Lan::IP_ADDRESS)
        .address("IP_NETMASK", &Lan::IP_NETMASK)
        .address("IP_GATEWAY", &Lan::IP_GATEWAY);
    Keys<Srv>(s, config_server, file_config_server)
        .address("IP_NTP_SRV", &Srv::IP_NTP_SRV)
        .number("TIME_ZONE", &Srv::TIME_ZONE)
        .address("IP_SQL_SRV", &Srv::IP_SQL_SRV)
        .number("PORT_SQL_UDP", &Srv::PORT_SQL_UDP)
        .number("PORT_SQL_REFR", &Srv::PORT_SQL_REFR);
    return s;
}

// The compact controller's sections: the full-size names and keys, fewer keys.
using ML = T_parametri_ML;

// All compact sections draw on one pair of records, parametri_ML and its imported copy, where the
// full-size builders name a pair for each section. The helper fills the caller's section, so that
// section must already have its name and must outlive the chain of calls.
Keys<ML> ml_keys(SetupSection& s)
{
    return Keys<ML>(s, parametri_ML, file_parametri_ML);
}

// Returns a section with an empty name for a code it does not know, and the caller relies on that
// as its sign of "no section". In each case the assignment to s has to come before ml_keys(s),
// since it replaces the whole section, keys included.
SetupSection ml_section(int code)
{
    SetupSection s;
    switch (code) {
    case 1:
        s = section("Parametri_Impostazioni");
        // The ricetta line is kept although no field of the compact record is tied to it: export
        // writes "0" and import skips it.
        ml_keys(s)
            .zero("ricetta")
            .number("Pompa1", &ML::Pompa1)
            .number("TH_caldaia", &ML::TH_caldaia)
            .number("A3_Pompa_ricircolo", &ML::A3_Pompa_ricircolo);
        break;
    case 2:
        s = section("Parametri_Temperature");
        ml_keys(s)
            .number("F16_TH_Fumi_off", &ML::F16_TH_Fumi_off)
            .number("F18_TH_Fumi_on", &ML::F18_TH_Fumi_on)
            .number("F22_TH_Fumi_max", &ML::F22_TH_Fumi_max)
            .number("A04_TH_Caldaia_sicur", &ML::A04_TH_Caldaia_sicur)
            .number("A05_Delta_modulazione", &ML::A05_Delta_modulazione)
            .number("A06_TH_Caldaia_alarm", &ML::A06_TH_Caldaia_alarm)
            .number("F40_TH_Caldaia_min", &ML::F40_TH_Caldaia_min)
            .number("F41_TH_Caldaia_max", &ML::F41_TH_Caldaia_max);
        break;
    case 3:
        s = section("Parametri_Ausiliari");
        ml_keys(s)
            .number("P59_ritardo_livello", &ML::P59_ritardo_livello)
            .name("P61_Modo_riserva", &ML::P61_Modo_riserva, enum_P61);
        break;
    case 4:
        s = section("Parametri_Funzionali");
        ml_keys(s)
            .number("P2_Tentativi_accensione", &ML::P2_Tentativi_accensione)
            .name("P3_Modo_OFF_ta", &ML::P3_Modo_OFF_ta, enum_P3)
            .name("P8_Spegnimento", &ML::P8_Spegnimento, enum_P8);
        break;
    case 5:
        s = section("Configura_solare");
        ml_keys(s).number("DTO_POMPA2", &ML::DTO_POMPA2).number("DTF_POMPA2", &ML::DTF_POMPA2);
        break;
    case 10:
        s = section("Parametri_Sonde");
        ml_keys(s)
            .name("PR00_Test_acc", &ML::PR00_Test_acc, enum_PR00)
            .number("PR04_Set_press", &ML::PR04_Set_press)
            .number("PR01_Set_press", &ML::PR01_Set_press)
            .number("PR02_Range_press", &ML::PR02_Range_press)
            .number("PR03_aspira_adj", &ML::PR03_aspira_adj)
            .number("PR30_Press_min", &ML::PR30_Press_min)
            .number("PR31_Press_max", &ML::PR31_Press_max)
            .number("PR40_Time_allar", &ML::PR40_Time_allar)
            .number("PR50_VAmin", &ML::PR50_VAmin)
            .number("PR51_VAmax", &ML::PR51_VAmax);
        break;
    default:
        break;
    }
    return s;
}

// Turns one key into the text after its name. There is no default case, so a new SetupValue kind
// without a case of its own would be written as "0".
QString written_value(const SetupKey& k, bool no_data)
{
    switch (k.kind) {
    case SetupValue::Number:
        // With no_data the constant takes the place of the live field, which is then not read at
        // all. The braces make the compiler reject a constant that does not fit in qint16; -32000
        // fits, the lowest value being -32768.
        return testo_numero(no_data ? qint16{kNoData} : *k.live);
    case SetupValue::Name:
        return enum_string_or_number(no_data ? kNoData : *k.live, *k.names);
    case SetupValue::Address:
        return testo_indirizzo(*k.live_address);
    case SetupValue::Zero:
        break;
    }
    return QStringLiteral("0");
}

// The counterpart of written_value: the two switches must treat each kind in matching ways, or an
// exported file will not read back to the same values. Results go only to the imported copies, and
// a kind without a case would be skipped silently.
void read_key(const QString& section_name, const SetupKey& k, const char* who)
{
    switch (k.kind) {
    case SetupValue::Number:
        *k.file = leggi_numero(section_name, k.key, who);
        break;
    case SetupValue::Name:
        *k.file = leggi_nome(section_name, k.key, *k.names);
        break;
    case SetupValue::Address:
        *k.file_address = leggi_indirizzo(section_name, k.key, who);
        break;
    // A Zero key carries no field, so there is no pointer to store through.
    case SetupValue::Zero:
        break;
    }
}

bool append_sections(const SetupTarget& path, const QList<SetupSection>& sections, const char* who,
                     bool no_data = false)
{
    // The lines are gathered first and handed over in a single append, with a closing blank line
    // that separates them from whatever is appended next. An empty list still adds that blank
    // line: a full-size export of code 8 writes nothing else.
    IniWriter out;
    scrivi_sezioni(out, sections, no_data);
    out.line(QString());
    return scrivi_setup(path, out, SetupWrite::Append, who);
}

} // namespace

QList<SetupSection> sezioni_parametri(int code, int device_type)
{
    switch (code) {
    case 1:
        return {impostazioni()};
    case 2:
        return {temperature()};
    case 3:
        return {ausiliari()};
    case 4:
        return {funzionali()};
    case 5:
        return {solare()};
    case 6:
        // Type 14 gives Configura_ingressi_M2 with 13 keys, a blank line, then Offset_inputs with
        // 7 keys. Type 15 puts the 22 keys of the M3 section first instead, and any other type
        // leaves the offsets alone.
        if (device_type == 14)
            return {ingressi_M2(), offset_inputs()};
        if (device_type == 15)
            return {ingressi_M3(), offset_inputs()};
        return {offset_inputs()};
    case 7:
        return {uscite()};
    case 9:
        return {zentacontrol()};
    case 10:
        return {sonde()};
    case 11:
        return {network()};
    default:
        return {};
    }
}

QList<SetupSection> sezioni_parametri_ML(int code)
{
    SetupSection s = ml_section(code);
    // Codes such as 6, 7, 9 and 11, valid for a full-size controller, end here as an empty list,
    // so an import of them reads nothing.
    if (s.name.isEmpty())
        return {};
    return {s};
}

// Needs the live records filled beforehand, unless no_data is set, since each field is turned into
// text during this walk. The lines go to the caller's writer only; putting them into a file is a
// separate step.
void scrivi_sezioni(IniWriter& out, const QList<SetupSection>& sections, bool no_data)
{
    for (const SetupSection& s : sections) {
        if (s.blank_before)
            out.line(QString());
        out.section(s.name);
        for (const SetupKey& k : s.keys)
            out.value(k.key, written_value(k, no_data));
    }
}

// Looks up each key by section name and key name, so blank_before plays no part here. Every listed
// key is visited, with no early stop.
void leggi_sezioni(const QList<SetupSection>& sections, const char* who)
{
    for (const SetupSection& s : sections) {
        for (const SetupKey& k : s.keys)
            read_key(s.name, k, who);
    }
}

bool EXPORT_parametri(const SetupTarget& path, qint16 code, bool no_data)
{
    // The connected board decides the inputs section here, whereas an import goes by the loaded
    // file.
    return append_sections(path, sezioni_parametri(code, scheda_connessa.tipo_scheda), "EXPORT_parametri", no_data);
}

bool EXPORT_parametri_ML(const SetupTarget& path, qint16 code)
{
    return append_sections(path, sezioni_parametri_ML(code), "EXPORT_parametri_ML");
}

qint16 IMPORT_parametri(qint16 code)
{
    // The file's header must already be loaded, because its HW_REW picks the inputs section. A
    // file from a type 15 device is thus read with the M3 keys even while a type 14 board is
    // connected.
    leggi_sezioni(sezioni_parametri(code, file_header_parm.HW_REW), "IMPORT_parametri");
    return 0;
}

qint16 IMPORT_parametri_ML(qint16 code)
{
    // No device type is needed, as the compact tables depend on the code alone. The fixed 0
    // returned below says nothing about whether any key was found.
    leggi_sezioni(sezioni_parametri_ML(code), "IMPORT_parametri_ML");
    return 0;
}
