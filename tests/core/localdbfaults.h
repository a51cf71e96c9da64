#pragma once
// The local database file as another program can leave it: held under a lock
// by a connection of its own, or broken.

#include "core/wait.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

// A connection of its own on the file that takes a lock and keeps it until
// released: "BEGIN IMMEDIATE" the write lock, "BEGIN EXCLUSIVE" the lock that
// keeps readers out too.
class LocalDbHold {
public:
    LocalDbHold(const QString& path, const QString& begin)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        held_ = q.exec(begin);
        EXPECT_TRUE(held_) << q.lastError().text().toStdString();
    }
    ~LocalDbHold() { release(); }
    LocalDbHold(const LocalDbHold&) = delete;
    LocalDbHold& operator=(const LocalDbHold&) = delete;

    void release()
    {
        if (!QSqlDatabase::contains(kName))
            return;
        {
            QSqlDatabase db = QSqlDatabase::database(kName, false);
            if (held_)
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(kName);
        held_ = false;
    }

private:
    static inline const QString kName = QStringLiteral("other_program");
    bool held_ = false;
};

// Does act() again, with a deadline, until it succeeds: after a failed
// attempt the program tries the file again only a moment later, so the act
// of a user who comes back to it is repeated on a clock's ticks.
inline bool succeeds_soon(const std::function<bool()>& act, int timeout_ms = 5000)
{
    QTimer tick;
    tick.start(100);
    return wait_until(act, timeout_ms);
}
