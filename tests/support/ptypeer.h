#pragma once
// A simulated device for a socat pty pair (tools/rtu_sim, mbus_meter_sim,
// gsm_modem, a libmodbus RTU slave): started with its arguments, ready once
// it prints "READY" as its first line, then its log read line by line.

#include "tests/support/helperprocess.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QStringList>

class PtyPeer {
public:
    static constexpr int kStartMs = kHelperReadyMs;

    PtyPeer() = default;
    ~PtyPeer() { stop(); }
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    // Starts the program and waits for its "READY" line; the reason otherwise.
    ::testing::AssertionResult start(const QString& program, const QStringList& arguments);
    // The whole lines logged since the last read, without their line ends.
    QList<QByteArray> read_lines();
    // Waits for the log line, passing over the lines before it.
    bool logged(const QByteArray& line, int wait_ms = kStartMs);
    // Passes over every line logged so far.
    void skip_log() { read_lines(); }
    // Ends the peer if it still runs.
    void stop();

    QProcess process;
};
