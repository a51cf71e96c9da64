#pragma once
// The order of events at the controller simulator, read from its own log
// (started with --log-reads and --log-answers): how many requests it has
// received and how many answers it has sent. A user's act done while the
// simulator holds a request unanswered must show its effect before that
// request is answered and before the program gives up on it and sends the
// next one: both counts are then still what they were at the act.

#include "tests/support/controllersim.h"

#include <QString>
#include <QStringList>

#include <ostream>
#include <string>

struct SimMoment {
    int requests = -1;
    int answers = -1;
    bool known() const { return requests >= 0; }
    bool operator==(const SimMoment&) const = default;
};

inline void PrintTo(const SimMoment& m, std::ostream* out)
{
    *out << m.requests << " request(s) in, " << m.answers << " answer(s) out";
}

inline bool is_request_line(const QString& line)
{
    return line.startsWith(QLatin1String("READ ")) || line.startsWith(QLatin1String("WRITE "))
           || line.startsWith(QLatin1String("REFUSED "));
}

// Answers to the poll's requests (the log-in's answer is not one).
inline bool is_answer_line(const QString& line)
{
    return line.startsWith(QLatin1String("ANSWER ")) && line != QLatin1String("ANSWER fc=17");
}

inline SimMoment sim_moment(ControllerSimProcess& sim)
{
    SimMoment m{0, 0};
    for (const QString& line : sim.lines()) {
        m.requests += is_request_line(line) ? 1 : 0;
        m.answers += is_answer_line(line) ? 1 : 0;
    }
    return m;
}

// What happened at the simulator between two moments, for a failure message.
inline std::string sim_between(const SimMoment& from, const SimMoment& to)
{
    if (!to.known())
        return "never";
    return QStringLiteral("after %1 more request(s) reached the simulator and %2 more answer(s) left it")
        .arg(to.requests - from.requests)
        .arg(to.answers - from.answers)
        .toStdString();
}

// The simulator's log up to its first line equal to text: the moment then,
// or an unknown moment when no such line came.
inline SimMoment sim_moment_at(ControllerSimProcess& sim, const QString& text)
{
    SimMoment m{0, 0};
    for (const QString& line : sim.lines()) {
        if (line == text)
            return m;
        m.requests += is_request_line(line) ? 1 : 0;
        m.answers += is_answer_line(line) ? 1 : 0;
    }
    return {};
}
