#pragma once
// One line of the traffic trace, built in one pass into one string: a head
// ("TX>", "RX(53)<", "RX<"), then " 0x" and two upper-case hexadecimal digits
// per byte, an optional tail, and CR LF. The TCP link and the RS485 master
// both write their lines through it.

#include <QString>
#include <QStringView>

struct TraceMask {
    qsizetype from = -1; // bytes from..to show as " 0x**"
    qsizetype to = -1;
};

QString trace_line(QLatin1StringView head, const quint8* bytes, qsizetype count, QLatin1StringView tail = {},
                   TraceMask mask = {});
