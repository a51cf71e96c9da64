#pragma once
// What the simulated modem answers: one step per command received, in order.
// A step is a list of chunks, each sent a delay after the command arrived;
// an empty step keeps silent. After the last step every command is met with
// silence.
//
// Scenario file, one line each:
//   reply <ms> <text>   a new step whose first chunk comes after <ms>
//   more <ms> <text>    one more chunk of the same step, <ms> after the command
//   silent              a step with no answer
//   # ...               a comment
// Texts take the escapes \r, \n, \z (Ctrl-Z), \s (a blank), \\ and \xHH.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

struct Chunk {
    int delay_ms = 0;
    QByteArray bytes;
};
using Step = std::vector<Chunk>;

std::optional<std::vector<Step>> parse_scenario(const QByteArray& text, QString* error);
QByteArray unescape(const QByteArray& text);
