/*
 * Prepares the globals the monitor windows read by setting them directly, on top of the data
 * folder that the services fixture provides. SetUp makes the output folders, opens the database
 * and then sets identity, connection flag and request cells; TearDown resets these and closes the
 * database before the base fixture ends.
 */
#pragma once
// A temporary data folder with its local database, a connected controller
// identity and the it_IT locale, for the monitor window tests.

#include "core/localdb.h"
#include "link/identity.h"
#include "link/richieste.h"
#include "link/tcplink.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QLocale>

class MonitorDbFixture : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        saved_locale_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        QDir(dir.path()).mkpath(QStringLiteral("Log_dati"));
        QDir(dir.path()).mkpath(QStringLiteral("Graphics_data"));
        init_localdb();
        ASSERT_TRUE(localdb_available());
        reset_identity_state();
        scheda_connessa.serial = QStringLiteral("#0011223344AA");
        // Only the flag is set here; this SetUp opens no connection itself.
        connesso_TCP = true;
        for (auto& row : richieste_query)
            row.fill(0);
    }
    void TearDown() override
    {
        connesso_TCP = false;
        for (auto& row : richieste_query)
            row.fill(0);
        reset_identity_state();
        chiudi_db();
        QLocale::setDefault(saved_locale_);
        ServicesFixture::TearDown();
    }
    // Returns an empty array both for an empty file and for one that cannot be opened.
    static QByteArray read_all(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QByteArray golden(const char* name) { return read_all(QStringLiteral(QUARVEL_MONITOR_GOLDEN "/") + name); }

private:
    QLocale saved_locale_;
};
