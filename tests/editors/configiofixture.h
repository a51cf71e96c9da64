#pragma once
// The input/output configuration window offscreen over a known shared state
// (no link, nothing imported, the C locale, outside service mode): helpers
// bring a controller of a generation, import a setup of a generation, mark
// the poll's reads in the window's three cells, answer the security-password
// question and read back the write queue.

#include "tests/datawindow/fieldinput.h"
#include "tests/settings/settingsfixture.h"

#include "core/makers.h"
#include "datawindow/securitygate.h"
#include "datawindow/writepath.h"
#include "editors/configio.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <optional>

class ConfigIoFixture : public SettingsState {
protected:
    void SetUp() override
    {
        SettingsState::SetUp();
        for (const char* name : {"STR_cfg_inputs", "STR_cfg_ADC", "STR_cfg_RT", "STR_cfg_TC", "STR_RTTYPE",
                                 "STR_TCTYPE", "STR_FUMI", "STR_COCLEA", "STR_POMPA", "STR_GAS", "STR_DAC"})
            for (const VocabularyTable& t : vocabulary_tables())
                if (t.name == QLatin1String(name))
                    *t.table = t.builtin;
        answer_password(QStringLiteral("CAMBIO-42 X"), QStringLiteral("cambio-42 x"));
    }
    void TearDown() override
    {
        window.reset();
        security_password_hooks = {};
        SettingsState::TearDown();
    }

    // The configuration password and the answer typed into the box (nothing:
    // the box is cancelled); every question is counted.
    void answer_password(const QString& configured, std::optional<QString> typed)
    {
        asked = 0;
        security_password_hooks.ask = [this, typed](const QString& prompt) {
            EXPECT_EQ(prompt, QStringLiteral("Security Password:"));
            ++asked;
            return typed;
        };
        security_password_hooks.accepts = [configured](const QString& upper) {
            return security_answer_accepted(upper, configured);
        };
    }
    static void link_up(qint16 type)
    {
        connesso_TCP = true;
        scheda_connessa.tipo_scheda = type;
        scheda_connessa.costruttore = 1;
        scheda_connessa.modello = 1;
    }
    static void import_file(qint16 type, qint16 maker = 2, qint16 model = 1)
    {
        file_header_parm.HW_REW = type;
        file_header_parm.CUST_ID = maker;
        file_header_parm.BOIL_ID = model;
        file_parti_importate.parametri.fill(true); // every section read
        file_setup_caricato = true;
    }
    static qint16& cell(int column) { return richieste_query[kConfigIoRow][column]; }
    static void set_cells(qint16 value)
    {
        for (int column : {kConfigIoColumn, kConfigIoTkColumn, kConfigIoRtColumn})
            cell(column) = value;
    }
    static bool cells_are(qint16 value)
    {
        return cell(kConfigIoColumn) == value && cell(kConfigIoTkColumn) == value &&
               cell(kConfigIoRtColumn) == value;
    }
    void open(bool service = false)
    {
        program_settings.modo_E = service;
        window = std::make_unique<Config_IO>();
    }
    // The poll has read the three blocks; the next tick draws them.
    void read_and_tick()
    {
        set_cells(2);
        window->display_tick();
    }
    // A controller of the type, opened and drawn from a completed read.
    void open_on_controller(qint16 type = kThirdGenerationType, bool service = false)
    {
        link_up(type);
        open(service);
        read_and_tick();
        ASSERT_EQ(window->last_view(), DataSource::Controller);
    }
    QComboBox* list(const QString& control) const { return qobject_cast<QComboBox*>(window->control(control)); }
    QLineEdit* box(const QString& control) const { return qobject_cast<QLineEdit*>(window->control(control)); }
    bool shown(const char* frame) const { return !window->frame(QLatin1String(frame))->isHidden(); }
    // Opens the list, picks entry n and leaves it.
    void choose(const QString& control, int n)
    {
        QComboBox* l = list(control);
        window->set_campo_modificato(true); // the list dropped down
        l->setCurrentIndex(n);
        leave_field(l);
    }
    void enter(const QString& control, const QString& text)
    {
        retype(box(control), text);
        leave_field(box(control));
    }
    bool save_buttons_shown() const
    {
        return !window->Salva_modifiche_TC()->isHidden() && !window->Salva_modifiche_RT(0)->isHidden() &&
               !window->Salva_modifiche_RT(1)->isHidden();
    }

    int asked = 0;
    std::unique_ptr<Config_IO> window;
};
