/*
 * Lets tests drive the general-parameters window without a socket or a simulator, by writing the
 * globals that the poll and the importer would otherwise fill. A test sets up the link or the
 * imported setup first, then opens the window, then makes a display tick draw it;
 * open_on_controller() and open_on_file() do this in that order. The shared state is reset both
 * before and after each test, since the globals outlive the window and would carry over to the
 * next one.
 */
#pragma once
// The general-parameters window offscreen over a known shared state: no
// link, nothing imported, every permission granted, every plant part
// present, the option names built in, the C locale. Helpers set up the link
// and the imported setup and read back the write queue.

#include "tests/datawindow/fieldinput.h"
#include "tests/link/linkstate.h"
#include "tests/link/queuedwrites.h"

#include "core/boileroptions.h"
#include "core/makers.h"
#include "core/valuedisplay.h"
#include "core/vocabulary.h"
#include "editors/pargen.h"
#include "editors/pargenfields.h"
#include "link/datamap_params.h"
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
#include <vector>

class PargenFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Numbers are shown and typed with a decimal point whatever the machine's own settings, so
        // expected texts such as "4.5 bar" hold everywhere.
        QLocale::setDefault(QLocale::c());
        reset_shared_state();
        for (const char* table : {"STR_OFF_ON", "STR_modo_OFF", "STR_modo_PULIZIA", "STR_modo_BACKUP",
                                  "STR_PT1_modo_portello", "STR_CM1_CLOCK_mantenimento", "STR_BST_PID",
                                  "STR_modo_REINTEGRO", "STR_Lingua", "STR_PR00_prescam", "STR_Lambda",
                                  "STR_P62_ExClean", "STR_RES_MODE", "lista_modo_uscite", "lista_sonde_press_camera",
                                  "lista_sonde_press_idraulica"})
            table_named(table) = builtin_rows(QLatin1String(table));
        carica_tabelle_costruttori();
    }
    void TearDown() override
    {
        // The window must go before the state it draws from is reset.
        window.reset();
        reset_shared_state();
        QLocale::setDefault(saved_locale);
    }
    // Finds a global table by its name, so SetUp can use one list of names both for the table to
    // fill and for its built-in rows.
    static TextTable& table_named(const char* name)
    {
        static const std::pair<const char*, TextTable*> tables[] = {
            {"STR_OFF_ON", &STR_OFF_ON},
            {"STR_modo_OFF", &STR_modo_OFF},
            {"STR_modo_PULIZIA", &STR_modo_PULIZIA},
            {"STR_modo_BACKUP", &STR_modo_BACKUP},
            {"STR_PT1_modo_portello", &STR_PT1_modo_portello},
            {"STR_CM1_CLOCK_mantenimento", &STR_CM1_CLOCK_mantenimento},
            {"STR_BST_PID", &STR_BST_PID},
            {"STR_modo_REINTEGRO", &STR_modo_REINTEGRO},
            {"STR_Lingua", &STR_Lingua},
            {"STR_PR00_prescam", &STR_PR00_prescam},
            {"STR_Lambda", &STR_Lambda},
            {"STR_P62_ExClean", &STR_P62_ExClean},
            {"STR_RES_MODE", &STR_RES_MODE},
            {"lista_modo_uscite", &lista_modo_uscite},
            {"lista_sonde_press_camera", &lista_sonde_press_camera},
            {"lista_sonde_press_idraulica", &lista_sonde_press_idraulica},
        };
        for (const auto& [n, t] : tables)
            if (qstrcmp(n, name) == 0)
                return *t;
        // An unmatched name gets this spare table, which is none of the program's own. A name
        // added to SetUp therefore needs a row above too, or its real table stays unfilled.
        static TextTable none;
        return none;
    }
    static void reset_shared_state()
    {
        reset_link_state();
        reset_params_data();
        reset_permessi();
        // The permissions are granted after the resets, so that the resets cannot take them away
        // again.
        abilita_RW = true;
        abilita_pargen.fill(true);
        // All options are cleared first, so any not listed below stay at their default while the
        // listed ones become 1.
        opzioni_caldaia = {};
        for (qint16* o : {&opzioni_caldaia.opzione_Coclea2, &opzioni_caldaia.opzione_Stellare,
                          &opzioni_caldaia.opzione_secondaria, &opzioni_caldaia.opzione_aspiratore,
                          &opzioni_caldaia.opzione_griglia, &opzioni_caldaia.opzione_ceneri,
                          &opzioni_caldaia.opzione_scambiatore, &opzioni_caldaia.opzione_Lambda,
                          &opzioni_caldaia.opzione_pressione})
            *o = 1;
    }

    void open() { window = std::make_unique<Pargen>(); }
    // A controller logged in: maker 1 model 1, with PID loops unless told.
    static void link_up(bool pid = true, bool steam = false)
    {
        // The log-in comes first because the lines after it replace single fields of the board it
        // describes.
        log_in_1_5_3();
        scheda_connessa.PID_SUPPORTED = pid;
        scheda_connessa.STEAM_SUPPORTED = steam;
        scheda_connessa.costruttore = 1;
        scheda_connessa.modello = 1;
    }
    // The default maker is 2, while link_up() uses maker 1, so the imported setup and the
    // connected controller differ unless a test asks for the same maker.
    static void import_file(qint16 maker = 2, qint16 model = 1)
    {
        file_header_parm.CUST_ID = maker;
        file_header_parm.BOIL_ID = model;
        file_parti_importate.parametri.fill(true); // every section read
        file_setup_caricato = true;
    }
    // Returned by reference, so a test can check what the window asked for and also play the poll
    // by setting it.
    static qint16& cell() { return richieste_query[kPargenRow][kPargenColumn]; }
    // The poll has read the block; the next tick draws the controller view.
    void read_and_tick()
    {
        // Only the mark of a finished read is set; no values are decoded. The tick draws whatever
        // a test has put in the shared parameters beforehand.
        cell() = 2;
        window->display_tick();
    }
    QLineEdit* box(const QString& name) const { return qobject_cast<QLineEdit*>(window->control(name)); }
    QComboBox* list(const QString& name) const { return qobject_cast<QComboBox*>(window->control(name)); }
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
    // Link up, controller view drawn.
    void open_on_controller(bool pid = true, bool steam = false)
    {
        // The link must be up before the window is created, so that it opens on a connected
        // controller.
        link_up(pid, steam);
        open();
        read_and_tick();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(window->last_view(), DataSource::Controller);
    }
    // Link up, a setup imported and its item chosen.
    void open_on_file()
    {
        link_up();
        import_file();
        open();
        // Item 1 is the imported setup. Setting the index is not a user's click, so
        // selector_clicked() is called to take up the choice, and the tick after it draws the
        // file's view.
        window->sel_ricetta()->setCurrentIndex(1);
        window->selector_clicked();
        window->display_tick();
        ASSERT_EQ(window->last_view(), DataSource::File);
    }

    // Default-constructed with the fixture, before SetUp changes the locale, so it holds the
    // locale that TearDown puts back.
    QLocale saved_locale;
    std::unique_ptr<Pargen> window;
};
