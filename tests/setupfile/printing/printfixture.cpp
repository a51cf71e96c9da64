#include "tests/setupfile/printing/printfixture.h"

#include "core/vocabulary.h"
#include "link/identity.h"
#include "link/importedsetup.h"
#include "setupfile/printframe.h"

#include <QDir>
#include <QFile>

void PrintFixture::SetUp() {
    SetupFixture::SetUp();
    QDir().mkpath(program_settings.language_path);
    carica_stringhe();
}

void PrintFixture::write_labels(const QString& name, const QByteArray& text) const {
    QByteArray bytes = text;
    bytes.replace("\n", "\r\n");
    write_file(program_settings.language_path + name + QStringLiteral(".ITA"), bytes);
}

void PrintFixture::expect_golden(const QString& transcript, const QString& name) {
    const QString path = QStringLiteral(PRINT_TEST_DATA "/golden/") + name;
    if (qEnvironmentVariableIntValue("QUARVEL_UPDATE_GOLDEN") == 1) {
        write_file(path, transcript.toUtf8());
        return;
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(transcript, QString::fromUtf8(f.readAll())) << name.toStdString();
}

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
    for (std::size_t i = 0; i < file_RS485_Valvole_Miscelatrici.size(); ++i)
        file_RS485_Valvole_Miscelatrici[i] = RS485_Valvole_Miscelatrici[i];
}

void print_every_page(LinePrinter& printer, bool from_file, const QString& variant) {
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
