/*
 * Joins the plain numbers with underscores, so midnight on 1 January 2024 gives "2024_1_1_0_0_0".
 */
#include "monitor/filestamp.h"

QString file_time_stamp(const QDateTime& local)
{
    const QDate d = local.date();
    const QTime t = local.time();
    return QStringLiteral("%1_%2_%3_%4_%5_%6")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second());
}
