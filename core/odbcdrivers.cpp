/*
 * Filters the installed Qt SQL drivers down to the three listed in mysql_capable_drivers, numbers
 * them for a list and gets the driver name back from a numbered item.
 */
#include "core/odbcdrivers.h"

#include <QSqlDatabase>

QStringList mysql_capable_drivers(const QStringList& installed)
{
    static const QStringList kCapable = {QStringLiteral("QMARIADB"), QStringLiteral("QMYSQL"),
                                         QStringLiteral("QODBC")};
    QStringList drivers;
    for (const QString& name : installed) {
        if (kCapable.contains(name))
            drivers.append(name);
    }
    return drivers;
}

QStringList odbc_driver_items(const QStringList& installed)
{
    QStringList items;
    // Numbers count the kept drivers only: QSQLITE, QODBC, QMYSQL give "1: QODBC" and "2: QMYSQL".
    for (const QString& name : mysql_capable_drivers(installed))
        items.append(QString::number(items.size() + 1) + QStringLiteral(": ") + name);
    return items;
}

QStringList installed_odbc_driver_items()
{
    return odbc_driver_items(QSqlDatabase::drivers());
}

QString get_odbc_driver_name(const QString& item)
{
    const qsizetype p = item.indexOf(QLatin1String(": "));
    // An item without the separator is returned unchanged.
    return p < 0 ? item : item.mid(p + 2);
}
