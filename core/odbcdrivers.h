#pragma once
// The database drivers offered for the maker's MySQL server: the installed
// Qt SQL drivers that can reach it, listed as "n: name" items from 1.

#include <QString>
#include <QStringList>

// The MySQL-capable drivers (QMARIADB, QMYSQL, QODBC) among installed, in its order.
QStringList mysql_capable_drivers(const QStringList& installed);

// One item per MySQL-capable driver among installed: its number from 1, ": " and its name.
QStringList odbc_driver_items(const QStringList& installed);

// The installed drivers' items (QSqlDatabase::drivers()).
QStringList installed_odbc_driver_items();

// The text after the first ": " of an item; a text without ": " comes back unchanged.
QString get_odbc_driver_name(const QString& item);
