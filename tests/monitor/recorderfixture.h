#pragma once
// The shared state the data recorder reads, set up for one test: a fixed
// clock, a recording notifier and a temporary data folder with its "sondalog"
// sub-folder, the built-in text tables, the presets of protocol 1.5.3, an
// identity, no link and an empty request-flag table, the locale pinned to C;
// everything put back afterwards.

#include "tests/support/testsupport.h"

#include "core/makers.h"
#include "core/vocabulary.h"
#include "link/compactcontroller.h"
#include "link/datamap_arrays.h"
#include "link/datamap_runtime.h"
#include "link/identity.h"
#include "link/presets.h"
#include "link/protocolversion.h"
#include "link/richieste.h"
#include "link/rs485ident.h"
#include "link/tcplink.h"

#include <QDir>
#include <QFile>
#include <QLocale>

class RecorderState : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        saved_locale_ = QLocale();
        QLocale::setDefault(QLocale::c());
        for (const VocabularyTable& t : vocabulary_tables())
            *t.table = t.builtin;
        carica_tabelle_costruttori();
        ML_carica_stringhe();
        reset_state();
        load_protocol(kProtocol_1_5_3);
        scheda_connessa.tipo_scheda = 15;
        scheda_connessa.serial = QStringLiteral("#0012AB34CD56");
        scheda_connessa.costruttore = 1;
        scheda_connessa.modello = 1;
        QDir(dir.path()).mkpath(QStringLiteral("sondalog"));
        clock.set(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)));
    }
    void TearDown() override
    {
        reset_state();
        reset_presets();
        QLocale::setDefault(saved_locale_);
        ServicesFixture::TearDown();
    }
    static void reset_state()
    {
        connesso_TCP = false;
        connesso_RS485 = false;
        richieste_query = {};
        scheda_connessa = {};
        reset_runtime_data();
        reset_arrays_data();
        num_dispositivi_RS485 = 0;
        registri_dispositivo_RS485 = {0, 0};
        ML_stato = ML_Temp_fumi = ML_Temp_caldaia = ML_Temp_boiler = ML_O2 = ML_Pres_camera = 0;
    }
    static void load_protocol(const QString& version)
    {
        scheda_connessa.Modbus_protocol_ver = version;
        scheda_connessa.Firmware_ver = QStringLiteral("2.74");
        ASSERT_TRUE(Preset_const_var());
    }
    static qint16& cell(int column) { return richieste_query[16][static_cast<std::size_t>(column)]; }
    static void set_cells(qint16 value)
    {
        for (int c : {0, 15, 20})
            cell(c) = value;
    }
    QString sondalog_path() const { return data_path(QStringLiteral("sondalog")); }
    QStringList recorder_files() const
    {
        return QDir(sondalog_path()).entryList(QDir::Files, QDir::Name);
    }
    static QByteArray read_all(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QLocale saved_locale_;
};
