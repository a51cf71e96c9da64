#pragma once
// Small tables for the maintenance exports: three makers (an apostrophe, a
// dot and a trailing backslash among the names, the third without models),
// two event texts, one state, two signals and two alarms (one with a
// character outside Windows-1252), two protocol versions. The tables in
// memory are put back after each test.

#include "customers/manutenzione.h"

#include "core/makers.h"
#include "core/programsettings.h"
#include "core/textfile.h"
#include "core/vocabulary.h"
#include "link/identity.h"

#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>

template <typename Base = ServicesFixture> class ManutenzioneFixture : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        saved_ = {costruttori_caldaia, STR_LOG_errori, STR_2_stato, STR_signals, STR_alarm, versioni_supportate};
        saved_modelli_ = modelli_caldaia;
        saved_language_ = language_state.language_code;
        program_settings.language_path = this->data_path("language/");
        QDir().mkpath(this->data_path("language"));
        QDir().mkpath(this->data_path("BIOS_OS"));
        scheda_connessa = info_scheda{};
        conferma_cancellazione = false;
        manutenzione_hooks.modo_E = [this] { return modo_E; };
        manutenzione_hooks.accesso = [this] { return accesso; };
        manutenzione_hooks.BIOS_OS_path = [this] { return this->data_path("BIOS_OS/"); };
    }
    void TearDown() override
    {
        costruttori_caldaia = saved_[0];
        STR_LOG_errori = saved_[1];
        STR_2_stato = saved_[2];
        STR_signals = saved_[3];
        STR_alarm = saved_[4];
        versioni_supportate = saved_[5];
        modelli_caldaia = saved_modelli_;
        language_state.language_code = saved_language_;
        scheda_connessa = info_scheda{};
        conferma_cancellazione = false;
        manutenzione_hooks = ManutenzioneHooks{};
        Base::TearDown();
    }
    void small_tables()
    {
        costruttori_caldaia = {"Rossi's Caldaie", "Nord.Term", "Senza modelli"};
        modelli_caldaia = {{"Pellet 25", "Legna\\"}, {"Idro 30"}, {}};
        STR_LOG_errori = {"Avvio", "Errore dell'accensione"};
        STR_2_stato = {"Spento"};
        STR_signals = {"Pompa", "Ventola"};
        STR_alarm = {"Fiamma", QString::fromUtf8("Sovratemperatura Ω €")};
        versioni_supportate = {"1.5.2", "1.5.3"};
    }
    QByteArray read(const QString& name) const
    {
        QFile f(this->data_path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Lines given with "\n" as the file holds them: CR LF ends.
    static QByteArray crlf(QByteArray lines) { return lines.replace("\n", "\r\n"); }

    bool modo_E = true;
    bool accesso = false;

private:
    QList<TextTable> saved_;
    QList<TextTable> saved_modelli_;
    QString saved_language_;
};
