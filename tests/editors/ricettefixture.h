#pragma once
// The combustion-recipes window offscreen over a known shared state: no
// link, nothing imported, every permission granted, every plant part
// present, the fuel names built in, the C locale. Helpers bring a controller
// with a number of recipes, import a setup with its own number, choose a
// selector item as a user does and read back the write queue.

#include "tests/datawindow/fieldinput.h"
#include "tests/link/linkstate.h"
#include "tests/link/queuedwrites.h"

#include "core/boileroptions.h"
#include "core/makers.h"
#include "core/valuedisplay.h"
#include "core/vocabulary.h"
#include "editors/ricette.h"
#include "editors/ricettefields.h"
#include "link/datamap_arrays.h"
#include "link/identity.h"
#include "link/importedsetup.h"
#include "link/permissions.h"
#include "link/richieste.h"
#include "link/tcplink.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>

#include <memory>
#include <ostream>
#include <vector>

class RicetteFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        reset_shared_state();
        STR_modo_BIOMASSA = builtin_rows(QStringLiteral("STR_modo_BIOMASSA"));
        carica_tabelle_costruttori();
    }
    void TearDown() override
    {
        window.reset();
        reset_shared_state();
        QLocale::setDefault(saved_locale);
    }
    static void reset_shared_state()
    {
        reset_link_state();
        reset_arrays_data();
        reset_permessi();
        abilita_RW = true;
        abilita_ricette.fill(true);
        opzioni_caldaia = {};
        opzioni_caldaia.opzione_Coclea2 = 1;
        opzioni_caldaia.opzione_secondaria = 1;
        opzioni_caldaia.opzione_aspiratore = 1;
    }

    void open() { window = std::make_unique<Ricette>(); }
    // A controller logged in with `recipes` recipes, maker 1 model 1, the
    // recipe size following the PID loops as the log-in sets it.
    static void link_up(int recipes = 5, bool pid = true)
    {
        log_in_1_5_3();
        scheda_connessa.MAX_RICETTE = static_cast<qint16>(recipes);
        scheda_connessa.PID_SUPPORTED = pid;
        scheda_connessa.costruttore = 1;
        scheda_connessa.modello = 1;
        dim_ricetta = pid ? 81 : 64;
    }
    static void import_file(int recipes = 3, qint16 maker = 2, qint16 model = 1)
    {
        file_header_parm.MAX_RICETTE = static_cast<qint16>(recipes);
        // The import read recipes 1 to `recipes` from the file.
        file_parti_importate.ricette.clear();
        for (int n = 1; n <= recipes; ++n)
            file_parti_importate.ricette << n;
        file_header_parm.CUST_ID = maker;
        file_header_parm.BOIL_ID = model;
        file_setup_caricato = true;
    }
    static qint16& cell() { return richieste_query[kRicetteRow][kRicetteColumn]; }
    // The poll has read the recipes; the next tick draws the controller view.
    void read_and_tick()
    {
        cell() = 2;
        window->display_tick();
    }
    // The user picks selector position p.
    void choose(int p)
    {
        window->sel_ricetta()->setCurrentIndex(p);
        window->selector_clicked();
    }
    QLineEdit* box(const QString& name) const { return qobject_cast<QLineEdit*>(window->control(name)); }
    QComboBox* fuel() const
    {
        return qobject_cast<QComboBox*>(window->control(QStringLiteral("LB_P42_PID_Biomassa")));
    }
    QStringList items() const
    {
        QStringList out;
        for (int i = 0; i < window->sel_ricetta()->count(); ++i)
            out << window->sel_ricetta()->itemText(i);
        return out;
    }
    // Types text over what the field shows and leaves it with Tab.
    void enter(const QString& control, const QString& text)
    {
        retype(window->control(control), text);
        leave_field(window->control(control));
    }
    // Link up with `recipes` recipes, the first drawn from a completed read.
    void open_on_controller(int recipes = 5, bool pid = true)
    {
        link_up(recipes, pid);
        open();
        read_and_tick();
        ASSERT_EQ(window->last_view(), DataSource::Controller);
    }

    QLocale saved_locale;
    std::unique_ptr<Ricette> window;
};
