#pragma once
// The local database file as another program can leave it: held under a lock
// by a connection of its own, or broken.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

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
