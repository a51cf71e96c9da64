#pragma once
// A fixture for the main window's tests: the services fixture plus the main
// window's own state reset, and a program folder of its own for the settings file.

#include "core/boileroptions.h"
#include "core/signalsalarms.h"
#include "mainwin/programstate.h"
#include "mainwin/settingsfile.h"

#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>

class MainwinFixture : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        reset_main_state();
        program_settings.program_path = data_path(QStringLiteral("prog")) + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(program_settings.program_path));
    }
    void TearDown() override
    {
        reset_main_state();
        ServicesFixture::TearDown();
    }
    static void reset_main_state()
    {
        dati_programma = DatiProgramma{};
        program_state = ProgramState{};
        righe_ini = make_line_array(kRigheIniSize);
        opzioni_caldaia = OpzioniCaldaia{};
        file_personalizzati_scelti.clear();
    }

    QString ini_path() const { return program_settings.program_path + kSettingsFileName; }
    void write_ini(const QByteArray& bytes) const { write_file(ini_path(), bytes); }
    QByteArray read_ini() const
    {
        QFile f(ini_path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Loads the settings file of the program folder.
    int load(SettingsFileStatus* status = nullptr) const
    {
        return IMPORT_dati_programma(program_settings.program_path, status);
    }
};
