#pragma once
// The peers the sweeps over the registry's windows run against: the line of
// RS485 modules the simulator plays, and the controller's and the modules'
// pace, the controller's id habit and the main window's size.

#include "tests/editors/xvfb_sweep/sweepfixture.h"

#include <QByteArray>
#include <QStringList>

#include <ostream>

// The modules on the line: climate modules (Zenta M1) at 2 and 4 and a Zenta
// M4 at 11, lambda modules (M3) at 3 and 6 and a Lambda M4 at 10, an
// input/output module at 5, an environment sensor at 9 (bus setting 0x40,
// 9600-8-E-1). Slave 4 holds 26 and 81 in registers 2 and 3 where slave 2 holds 25
// and 80; slave 6's triac and DAC registers hold 7, 8 and 9.
inline const QByteArray kModules = "device 2 type=2 fw=1.0 rev=1.0 zenta\n"
                                   "device 4 type=2 fw=1.0 rev=1.0 zenta\n"
                                   "hr 4 2 26 81\n"
                                   "device 3 type=7 fw=1.0 rev=1.0 lambda\n"
                                   "device 6 type=7 fw=1.0 rev=1.0 lambda\n"
                                   "hr 6 10 7 8 9\n"
                                   "device 5 type=6 fw=1.2 rev=1.0 io\n"
                                   "device 9 type=13 io\n"
                                   "hr 9 0 64\n"
                                   "device 10 type=5 fw=1.0 rev=1.0 lambda\n"
                                   "device 11 type=11 fw=1.0 rev=1.0 zenta\n";

inline constexpr SweepFixture::Module kLine[] = {{2, 2}, {4, 2},  {3, 7},  {6, 7},
                                                 {5, 6}, {9, 13}, {10, 5}, {11, 11}};

// The peers a sweep runs against: the controller's pace and id habit, the
// modules' pace, the main window's size.
struct Peers {
    const char* name;
    int answer_ms;      // the controller's answers come that late
    bool zero_ids_late; // it answers id 0, one reply in ten 3.5 s late
    int module_late_ms; // every module answers that late (0: at once)
    bool small_window;  // the main window well below its designed size
};
inline void PrintTo(const Peers& p, std::ostream* out)
{
    *out << p.name;
}

// Every kind of peer a sweep runs against once: a controller that answers at
// once, in 500 ms, in 2 s, one that answers id 0 with one reply in ten late,
// modules that answer late, and a main window smaller than designed.
inline const Peers kSweepPeers[] = {
    {"AnswersAtOnce", 0, false, 0, false}, {"Answers500ms", 500, false, 0, false},
    {"Answers2s", 2000, false, 0, false},  {"IdZeroSomeLate", 0, true, 0, false},
    {"LateModules", 0, false, 400, false}, {"SmallMainWindow", 0, false, 0, true},
};

// The line of modules, each answering that late.
inline QByteArray modules_late(int late_ms)
{
    if (late_ms <= 0)
        return kModules;
    QByteArray out;
    for (const QByteArray& line : kModules.split('\n')) {
        if (line.isEmpty())
            continue;
        out += line;
        if (line.startsWith("device "))
            out += " late=" + QByteArray::number(late_ms);
        out += '\n';
    }
    return out;
}

// The simulator's options for the controller's pace and habit.
inline QStringList controller_options(const Peers& p)
{
    QStringList options;
    if (p.answer_ms > 0)
        options << QStringLiteral("--delay-ms") << QString::number(p.answer_ms);
    if (p.zero_ids_late) {
        options << QStringLiteral("--zero-ids") << QStringLiteral("--late-ms") << QStringLiteral("3500");
        for (int n = 10; n <= 5000; n += 10)
            options << QStringLiteral("--late-request") << QString::number(n);
    }
    return options;
}
