#pragma once
// The climate-control and mixing-valves windows offscreen over a known shared
// state: no link, nothing imported, the built-in mode names, the C locale,
// maker and model tables loaded, and a temporary data folder for the program
// log. Helpers read back the write queue.

#include "tests/datawindow/fieldinput.h"
#include "tests/link/linkstate.h"
#include "tests/link/queuedwrites.h"
#include "tests/support/testsupport.h"

#include "core/makers.h"
#include "core/valuedisplay.h"
#include "core/vocabulary.h"
#include "coreui/valuefields.h"
#include "link/datamap_arrays.h"
#include "link/datamap_params.h"
#include "link/identity.h"
#include "link/importedsetup.h"
#include "link/permissions.h"
#include "link/richieste.h"
#include "link/tcplink.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>

#include <ostream>
#include <vector>

class ClimateFixture : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        QLocale::setDefault(QLocale::c());
        reset_shared_state();
        STR_Temp_interna = builtin_rows(QStringLiteral("STR_Temp_interna"));
        STR_modo_valvola_misc = builtin_rows(QStringLiteral("STR_modo_valvola_misc"));
        STR_modo_pompe_gemellate = builtin_rows(QStringLiteral("STR_modo_pompe_gemellate"));
        carica_tabelle_costruttori();
    }
    void TearDown() override
    {
        reset_shared_state();
        QLocale::setDefault(saved_locale_);
        ServicesFixture::TearDown();
    }
    static void reset_shared_state()
    {
        reset_link_state();
        reset_arrays_data();
        reset_params_data();
        reset_permessi();
    }
    static QStringList items(const QComboBox* selector)
    {
        QStringList out;
        for (int i = 0; i < selector->count(); ++i)
            out << selector->itemText(i);
        return out;
    }
    static QColor base(const QWidget* w) { return w->palette().color(QPalette::Base); }
    // Types text over what the field shows and leaves it with Tab.
    static void enter(QWidget* field, const QString& text)
    {
        retype(field, text);
        leave_field(field);
    }

private:
    QLocale saved_locale_;
};
