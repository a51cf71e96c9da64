#pragma once
// The shared state the clock and network windows read, reset to a known
// start: no link, nothing imported, the day and command names built in, the
// C locale; and the write queue read back as {fc, register, value}.

#include "tests/link/linkstate.h"
#include "tests/link/queuedwrites.h"

#include "core/makers.h"
#include "core/programsettings.h"
#include "core/valuedisplay.h"
#include "core/vocabulary.h"
#include "link/datamap_arrays.h"
#include "link/datamap_params.h"
#include "link/datamap_runtime.h"
#include "link/identity.h"
#include "link/importedsetup.h"
#include "link/richieste.h"
#include "link/tcplink.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <ostream>
#include <vector>

class SettingsState : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        reset_shared_state();
        STR_giorni_SETT = builtin_rows(QStringLiteral("STR_giorni_SETT"));
        STR_funzione_orologio = builtin_rows(QStringLiteral("STR_funzione_orologio"));
        carica_tabelle_costruttori();
    }
    void TearDown() override
    {
        reset_shared_state();
        QLocale::setDefault(saved_locale_);
    }
    static void reset_shared_state()
    {
        reset_link_state();
        reset_arrays_data();
        reset_params_data();
        reset_runtime_data();
        program_settings.modo_E = false;
    }

private:
    QLocale saved_locale_;
};
