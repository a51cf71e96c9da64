/*
 * Gives every notice test the same starting globals and puts the replaced ones back afterwards.
 * SetUp saves the default locale and five text tables, installs short known tables and clears the
 * link state and readings; TearDown restores what was saved and clears again. A test then chooses
 * a connection and a controller type, writes its readings into the globals and builds a report
 * from them.
 */
#pragma once
// The data map, link state and tables the notices read, set and reset per test.

#include "core/vocabulary.h"
#include "link/compactcontroller.h"
#include "link/datamap_runtime.h"
#include "link/identity.h"
#include "link/richieste.h"
#include "link/rs485ident.h"
#include "link/tcplink.h"
#include "notices/emailreport.h"

#include <QLocale>

#include <gtest/gtest.h>

class NoticeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_locale_ = QLocale();
        QLocale::setDefault(QLocale::c());
        // TearDown restores by position, so a table added here needs the same index there and a
        // longer saved_ array.
        saved_ = {STR_2_stato, STR_alarm, STR_signals, ML_stati, STR_input_conversion};
        STR_input_conversion = builtin_rows(QStringLiteral("STR_input_conversion"));
        STR_2_stato = {QStringLiteral("OFF"), QStringLiteral("ACCENSIONE"), QStringLiteral("LAVORO")};
        STR_alarm.clear();
        STR_signals.clear();
        for (int i = 0; i < 32; ++i) {
            // Each text carries its own row number, so a wrong bit-to-row mapping shows in the
            // report.
            STR_alarm.append(QStringLiteral("Allarme %1").arg(i));
            STR_signals.append(QStringLiteral("Segnale %1").arg(i));
        }
        ML_stati = {QStringLiteral("ML spento"), QStringLiteral("ML lavoro")};
        reset_state();
    }
    void TearDown() override
    {
        STR_2_stato = saved_[0];
        STR_alarm = saved_[1];
        STR_signals = saved_[2];
        ML_stati = saved_[3];
        STR_input_conversion = saved_[4];
        reset_state();
        QLocale::setDefault(saved_locale_);
    }
    static void reset_state()
    {
        connesso_TCP = false;
        connesso_RS485 = false;
        scheda_connessa = {};
        Stato_Runtime = {};
        Stato_Runtime_solare = {};
        exception_status = 0;
        parametri_ML = {};
        ML_stato = ML_Temp_fumi = ML_Temp_caldaia = ML_O2 = ML_Pres_camera = 0;
        richieste_query = {};
    }
    static ReportLabels default_labels()
    {
        ReportLabels l;
        for (const ReportLabelKey& k : report_label_keys())
            l.*k.label = QString::fromUtf8(k.default_text);
        return l;
    }
    // Selects the full-size layout; the compact one needs connesso_RS485 and type 4 instead.
    static void full_size_controller()
    {
        connesso_TCP = true;
        scheda_connessa.tipo_scheda = 15;
        scheda_connessa.serial = QStringLiteral("#0011223344AB");
    }

private:
    QLocale saved_locale_;
    std::array<TextTable, 5> saved_;
};
