/*
 * Gives the print tests a fixed setup, a copy of it in the globals of an imported file, and the
 * calls that print its pages from either side. The data lives in shared globals: the fill
 * functions set the controller's values, the copy functions take whatever those hold at that
 * moment, and the print functions read one set or the other by from_file. A fill must therefore
 * come before its copy, and both before printing. The text collected from the printer is then
 * compared with a stored transcript, or stored as the new one.
 */
#include "tests/setupfile/printing/printfixture.h"

#include "core/vocabulary.h"
#include "link/identity.h"
#include "link/importedsetup.h"
#include "setupfile/printframe.h"
#include "setupfile/printparams.h"
#include "setupfile/printrecipes.h"

#include <QDir>
#include <QFile>

void PrintFixture::SetUp() {
    SetupFixture::SetUp();
    QDir().mkpath(program_settings.language_path);
    carica_stringhe();
}

// Takes text with bare line feeds and stores it with CR LF endings. Text that already had CR LF
// would end up with a doubled CR.
void PrintFixture::write_labels(const QString& name, const QByteArray& text) const {
    QByteArray bytes = text;
    bytes.replace("\n", "\r\n");
    write_file(program_settings.language_path + name + QStringLiteral(".ITA"), bytes);
}

// Compares a transcript with the stored file of that name. A file that can't be opened ends only
// this function, as ASSERT_TRUE returns from here; the calling test goes on with the failure
// recorded.
void PrintFixture::expect_golden(const QString& transcript, const QString& name) {
    const QString path = QStringLiteral(PRINT_TEST_DATA "/golden/") + name;
    // In update mode the stored file is overwritten and nothing is compared, so such a run proves
    // nothing about the output. An unset variable or one that is not a number reads as 0 and leads
    // to the comparison.
    if (qEnvironmentVariableIntValue("QUARVEL_UPDATE_GOLDEN") == 1) {
        write_file(path, transcript.toUtf8());
        return;
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(transcript, QString::fromUtf8(f.readAll())) << name.toStdString();
}

// Connects first and then sets the values, so that these are the ones left in the globals. The
// lists are positional: a field added or moved in one of the structs shifts the numbers after it
// without any error here as long as the types fit.
void fill_fixed_setup() {
    connect_m3_153_pid();

    config_LAN_config = {
        {192, 168, 1, 20}, {255, 255, 255, 0}, {192, 168, 1, 254}, {1, 2, 3, 4}, 11, 12, 13, 14};
    config_server = {{10, 0, 0, 1}, {193, 204, 114, 232}, 5000, 12, -1, 77, {10, 0, 0, 2}};
    // Recipe 3 in use; language 1; S00 1.5 bar; A3 no data; presets 60 to 75.
    config_Impostazioni = {2, 55, 70, 1, 15, kNoData, 1234, 60, 65, 70, 75};
    // F16 no data, F22 a reserved error code, FF1 on, F29 250.
    config_temperature = {kNoData, 120, 350, -32001, 85, 5, 93, 60, 80, 1, 300, 250, 4, 30};

    Evento_RTC[0] = {7, 5, 7, 1};
    Evento_RTC[1] = {22, 30, 8, 2};
    Evento_RTC[2] = {6, 0, 12, 40}; // both codes beyond their lists

    // Only valves 0 and 2 are set, the same two that print_every_page prints. The first and last
    // values are written in hex because they differ by byte: 0x0102 is 1 in the high byte and 2 in
    // the low one.
    RS485_Valvole_Miscelatrici[0] = {0x0102, 20, 60, 12, -5, kNoData, 45, 3, 0x0304};
    RS485_Valvole_Miscelatrici[2] = {0x0004, 10, 75, 30, 50, -30, 0, 6, 10};
}

void copy_fixed_setup_to_file() {
    const info_scheda& s = scheda_connessa;
    T_header_parm& h = file_header_parm;
    h.SERIAL = s.serial;
    h.FW_VER = s.Firmware_ver;
    h.FW_MODBUS = s.Modbus_protocol_ver;
    h.HW_REW = s.tipo_scheda;
    h.MAX_RICETTE = s.MAX_RICETTE;
    h.MAX_RTC_PROG = s.MAX_RTC_PROG;
    h.MAX_VALV_MISCEL = s.MAX_VALV_MISCEL;
    // The file header keeps its flags as numbers, with -1 for true and 0 for false, so the
    // controller's flags are converted and not just assigned.
    h.PID_SUPPORTED = s.PID_SUPPORTED ? -1 : 0;
    h.SOLAR_SUPPORTED = s.SOLAR_SUPPORTED ? -1 : 0;
    h.VALV_MISCEL_SUPPORTED = s.VALV_MISCEL_SUPPORTED ? -1 : 0;
    h.ZENTA_SUPPORTED = s.ZENTA_SUPPORTED ? -1 : 0;
    h.STEAM_SUPPORTED = s.STEAM_SUPPORTED ? -1 : 0;
    h.CUST_ID = s.costruttore;
    h.BOIL_ID = s.modello;
    file_config_LAN_config = config_LAN_config;
    file_config_server = config_server;
    file_config_Impostazioni = config_Impostazioni;
    file_config_temperature = config_temperature;
    file_Evento_RTC = Evento_RTC;
    // Copied one by one up to the size of the file's array, so the controller's array must be at
    // least that long. The events above are assigned as a whole.
    for (std::size_t i = 0; i < file_RS485_Valvole_Miscelatrici.size(); ++i)
        file_RS485_Valvole_Miscelatrici[i] = RS485_Valvole_Miscelatrici[i];
}

void print_every_page(LinePrinter& printer, bool from_file, const QString& variant) {
    // The identity comes from the file's header or is derived from the connected controller; the
    // header page and the settings page both get this one.
    const T_header_parm identity = from_file ? file_header_parm : print_identity(scheda_connessa);
    PRINT_header(printer, identity, QStringLiteral("1 3 "), QStringLiteral("1 2 3 4 "),
                 QStringLiteral("1 2 3 "), variant);
    if (from_file) {
        PRINT_network(printer, file_config_LAN_config, file_config_server);
        PRINT_impostazioni(printer, identity, file_config_Impostazioni, variant);
        PRINT_temperature(printer, file_config_temperature, variant);
    } else {
        PRINT_network(printer, config_LAN_config, config_server);
        PRINT_impostazioni(printer, identity, config_Impostazioni, variant);
        PRINT_temperature(printer, config_temperature, variant);
    }
    print_rtc_header(printer);
    for (int index : {0, 1, 2}) {
        if (from_file)
            PRINT_rtc_event(printer, index, file_Evento_RTC);
        else
            PRINT_rtc_event(printer, index, Evento_RTC);
    }
    for (int index : {0, 2}) {
        if (from_file)
            PRINT_miscelatrice(printer, index, file_RS485_Valvole_Miscelatrici);
        else
            PRINT_miscelatrice(printer, index, RS485_Valvole_Miscelatrici);
    }
}

void fill_fixed_parameters() {
    // Whole structs are filled first and single fields set afterwards. In the other order the bulk
    // fill would wipe out the chosen cases, such as the fields without data.
    fill_distinct(config_ausiliari, 300);
    fill_distinct(parametri_funzionali, 500);
    fill_distinct(config_Sonde, 10);
    fill_distinct(config_Solare, 40);
    fill_distinct(RS485_Zentacontrol, 20);
    config_ausiliari.P50_Pre_stellare = kNoData;
    config_ausiliari.P61_Modo_riserva = 9;
    config_ausiliari.P62_Pulizia_notturna = 7;
    parametri_funzionali.P2_Tentativi_accensione = kNoData;
    parametri_funzionali.P3_Modo_OFF_ta = 1;
    parametri_funzionali.P8_Spegnimento = 2;
    parametri_funzionali.C1_RTC_enable = 1;
    parametri_funzionali.P23_Backup_caldaia = 0;
    parametri_funzionali.PT1_modo_portello = 1;
    parametri_funzionali.CM1_CLOCK_mantenimento = 2;
    parametri_funzionali.PC1_modo_coclee = 1;
    parametri_funzionali.P10_PLC_PID_mode = 1;
    config_Sonde.L00_Lambda_mode = 1;
    config_Sonde.PR00_Test_acc = 1;
    config_Solare.Modo_reintegro = 1;
    config_Sonde.L01_Set_o2 = kNoData;
    config_Sonde.PI30_Press_min = 15;
    config_Sonde.PR80_Probe_type = 0;
    config_Sonde.PI80_Probe_type = 0;
    RS485_Zentacontrol.KKP1_pendenza = 12;
    RS485_Zentacontrol.TI00_mode = 1;

    // The same order for the recipes: the fill comes first and the single values after it. They go
    // into recipes 0 and 2, the two that print_parameter_pages prints.
    fill_recipes();
    Ricetta_PID_vent[0].Kp = 150;
    Ricetta_PID_gen[0].P41_PID_delta_aspir = -20;
    Ricetta_PID_gen[0].P26_PID_Biomassa = 0;
    Ricetta_PID_gen[2].P26_PID_Biomassa = 99;
}

void copy_fixed_parameters_to_file() {
    file_config_ausiliari = config_ausiliari;
    file_parametri_funzionali = parametri_funzionali;
    file_config_Sonde = config_Sonde;
    file_config_Solare = config_Solare;
    file_RS485_Zentacontrol = RS485_Zentacontrol;
    // One index runs over nine pairs of arrays but takes its limit from the first, so none of the
    // others may be shorter than Ricetta_comburente.
    for (std::size_t i = 0; i < Ricetta_comburente.size(); ++i) {
        file_Ricetta_comburente[i] = Ricetta_comburente[i];
        file_Ricetta_secondaria[i] = Ricetta_secondaria[i];
        file_Ricetta_aspirazione[i] = Ricetta_aspirazione[i];
        file_Ricetta_coclea1[i] = Ricetta_coclea1[i];
        file_Ricetta_coclea2[i] = Ricetta_coclea2[i];
        file_Ricetta_tempi[i] = Ricetta_tempi[i];
        file_Ricetta_PID_vent[i] = Ricetta_PID_vent[i];
        file_Ricetta_PID_coclee[i] = Ricetta_PID_coclee[i];
        file_Ricetta_PID_gen[i] = Ricetta_PID_gen[i];
    }
}

void print_parameter_pages(LinePrinter& printer, bool from_file, const QString& variant) {
    PRINT_ausiliari(printer, from_file ? file_config_ausiliari : config_ausiliari, variant);
    PRINT_funzionali(printer, from_file ? file_parametri_funzionali : parametri_funzionali, variant);
    PRINT_sonde(printer, from_file ? file_config_Sonde : config_Sonde, variant);
    PRINT_solare(printer, from_file ? file_config_Solare : config_Solare, variant);
    PRINT_zentacontrol(printer, from_file ? file_RS485_Zentacontrol : RS485_Zentacontrol);
    // Chosen once for all recipe pages, so one run cannot mix the file's recipes with the
    // controller's.
    const RecipeSource source = from_file ? file_recipes() : controller_recipes();
    for (int index : {0, 2}) {
        for (int code = 20; code <= 27; ++code) {
            // Codes 23, 26 and 27 go to the times and PID printer, and 20, 21, 22, 24 and 25 to
            // the plain recipe printer. With two recipes that makes 16 calls, recipe 0 complete
            // before recipe 2.
            if (code == 23 || code >= 26)
                PRINT_ricetta_tempi_pid(printer, index, code, source, variant);
            else
                PRINT_ricetta(printer, index, code, source, variant);
        }
    }
}
