#pragma once
// The simulated controller's event log (function code 9) and data log
// (function code 10), seeded record by record.
//
// Seed lines:
//
//   event <n> = <year> <month> <day> <hour> <minute> <second> <id> <word1> <word2>
//       event n of the log (0 the first), nine registers at n x 9.
//   datalog <n> = <day> <month> <hour> <minute> <value> ... (up to ten values)
//       sample n of the data log. The record starts with two registers,
//       day and month (high, low byte), then minute and hour; the values
//       follow in the order flue gas, flame, outlet, return, outside,
//       chamber pressure, oxygen (hundredths of a per cent), steam pressure,
//       solar, tank. A record is 12 registers when the log-in's feature bit
//       1 (solar) is set, else 10: the last two values are then not sent.
//       Values not given are 0.
//
// Registers of records that were not seeded read as 0. A read takes 1 to 125
// registers and answers with byte count 2 x count.

#include <QByteArray>
#include <QMap>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

constexpr int kSimEventRegisters = 9;
constexpr int kSimSampleValues = 10;

struct SimSample {
    int day = 0;
    int month = 0;
    int hour = 0;
    int minute = 0;
    std::array<uint16_t, kSimSampleValues> values{};
};

struct SimLogs {
    QMap<int, std::array<uint16_t, kSimEventRegisters>> events;
    QMap<int, SimSample> samples;
};

// True for a seed line this file reads ("event ..." or "datalog ...").
bool is_log_line(const QString& first_word);
// Reads one such line into logs; returns the reason when it is not valid.
std::optional<QString> parse_log_line(SimLogs& logs, const QString& line);

// The data of a read of the event log (9) or the data log (10) from the
// request PDU (unit id, function code, start, count); nothing for a count
// outside 1 to 125 or a read past register 65535.
std::optional<QByteArray> read_log(const SimLogs& logs, bool solar, const QByteArray& pdu);
