/*
 * Lets a bus test run on global state alone: it can fill the device table, the mixing valves and
 * the request cells by hand, with device() building one table entry. SetUp ends in load_protocol,
 * which a test can call again to change to another version's presets. TearDown empties those
 * globals, since they outlive the fixture object and would carry over into the next test.
 */
#pragma once
// The shared state the bus frames read, set up for one test: the presets of
// a protocol version, the built-in text lists, an empty device table and the
// locale pinned; everything put back afterwards.

#include "core/programsettings.h"
#include "core/vocabulary.h"
#include "link/datamap_arrays.h"
#include "link/identity.h"
#include "link/presets.h"
#include "link/protocolversion.h"
#include "link/richieste.h"

#include <QLocale>

#include <gtest/gtest.h>

class BusState : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_locale_ = QLocale();
        QLocale::setDefault(QLocale::c());
        // Only the text lists named here are filled; a name that matches no table is passed over
        // without an error.
        for (const char* name : {"STR_MB_DELTA_FNZ", "STR_modo_valvola_misc", "STR_MB485_Status", "STR_input_conversion",
                                 "fault_DELTA", "fault_inverter_1", "fault_inverter_2", "fault_inverter_3",
                                 "fault_inverter_4", "fault_inverter_5", "fault_inverter_6"}) {
            for (const VocabularyTable& t : vocabulary_tables()) {
                if (t.name == QLatin1String(name))
                    *t.table = t.builtin;
            }
        }
        load_protocol(kProtocol_1_5_3);
    }
    void TearDown() override
    {
        reset_presets();
        scheda_connessa = {};
        RS485_MB_IO = {};
        RS485_MB_IO_LOW_ERR = {};
        RS485_Valvole_Miscelatrici = {};
        num_dispositivi_RS485 = 0;
        registri_dispositivo_RS485 = {0, 0};
        richieste_query = {};
        program_settings.modo_E = false;
        QLocale::setDefault(saved_locale_);
    }
    static void load_protocol(const QString& version)
    {
        // Preset_const_var takes no argument, so the version has to be in the identity before it
        // runs.
        scheda_connessa.Modbus_protocol_ver = version;
        scheda_connessa.Firmware_ver = QStringLiteral("2.74");
        ASSERT_TRUE(Preset_const_var());
    }
    // Each pair is a register number and its value: {{6, 5000}} puts 5000 into D3xreg[6].
    static T_RS485_MB_IO device(int type, std::initializer_list<std::pair<int, qint16>> regs = {})
    {
        T_RS485_MB_IO d;
        d.Tipo = static_cast<quint8>(type);
        for (const auto& [n, value] : regs)
            d.D3xreg[static_cast<std::size_t>(n)] = value;
        return d;
    }

private:
    QLocale saved_locale_;
};
