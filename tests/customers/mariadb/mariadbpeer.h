#pragma once
// The private MariaDB server of the test run, as the peer file describes it.

#include "customers/rdoconn.h"

#include <QFile>
#include <QHash>
#include <QString>

#include <gtest/gtest.h>

struct MariadbPeer {
    QHash<QString, QString> values;

    static MariadbPeer load()
    {
        MariadbPeer p;
        QFile f(QStringLiteral(QUARVEL_MARIADB_PEER_FILE));
        if (!f.open(QIODevice::ReadOnly))
            return p;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const qsizetype eq = line.indexOf('=');
            if (eq > 0)
                p.values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
        }
        return p;
    }
    bool ok() const { return values.contains(QStringLiteral("port")); }
    QString server() const { return values.value("host") + ':' + values.value("port"); }
    // The account of a role: reader, replica or maint.
    ParametriServer account(const QString& role, const QString& database = QString()) const
    {
        return {values.value(role + "_user"), values.value(role + "_password"), server(), QStringLiteral("QMARIADB"),
                database};
    }
};

// A fixture with the peer's values loaded.
template <typename Base> class WithMariadb : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        peer = MariadbPeer::load();
        ASSERT_TRUE(peer.ok()) << "no MariaDB peer file: run through ctest (fixture mariadb)";
    }
    MariadbPeer peer;
};
