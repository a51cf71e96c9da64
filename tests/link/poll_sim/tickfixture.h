#pragma once
// A link logged in to the controller simulator answering slowly, with every
// reader making one real request, and a test timer that runs an act once
// from the event loop when a condition holds (inside the tick's reply wait,
// as a user's act or a window's timer would).

#include "core/wait.h"
#include "link/blockreaders.h"
#include "link/connection.h"
#include "link/pollcycle.h"
#include "link/richieste.h"
#include "link/tcplink.h"

#include "tests/link/poll_sim/simlink.h"

#include <QTimer>

#include <functional>

// Longer than any reply wait of the link (its deadline is 2.4 s at the
// default time-out): the window's wait outlasts the tick's.
constexpr int kWindowWaitMs = 3000;
// The slow controller of the cases that need one answers after this.
constexpr int kSlowAnswerMs = 300;

class TickFixture : public SimLinkFixture {
protected:
    void SetUp() override
    {
        SimLinkFixture::SetUp();
        install_connection();
        // Every reader asks for one register: the runtime column makes one
        // request per reader.
        for (auto& slot : block_decoders) {
            const auto decoder = []() -> Task<bool> {
                co_await MB_query(1, 3, 0, 1);
                co_return TCP_last_query;
            };
            slot = {decoder, decoder, decoder};
        }
    }
    void TearDown() override
    {
        act_timer.stop();
        program_end_reset();
        SimLinkFixture::TearDown();
    }

    void start_slow_sim()
    {
        take_port(sim.start_file(poll_sim_seed(QStringLiteral("m3_plain.txt")),
                                 {QStringLiteral("--delay-ms"), QString::number(kSlowAnswerMs)}));
    }
    void log_in_slow()
    {
        start_slow_sim();
        connetti_TCP(sim_port, QStringLiteral("127.0.0.1"));
        ASSERT_TRUE(connesso_TCP);
    }

    // Runs act once, from the event loop, the first time the condition holds.
    void act_when(std::function<bool()> condition, std::function<void()> act)
    {
        act_done = false;
        act_timer.setInterval(5);
        QObject::disconnect(&act_timer, nullptr, nullptr, nullptr);
        QObject::connect(&act_timer, &QTimer::timeout, [this, condition, act] {
            if (act_done || !condition())
                return;
            act_done = true;
            act_timer.stop();
            act();
        });
        act_timer.start();
    }
    static bool reply_awaited() { return attesa_risposta && connesso_TCP; }

    bool log_tells_of_a_close() const
    {
        for (const QString& line : log_texts())
            if (line.contains(QLatin1String("Connection closed")) || line.contains(QLatin1String("connection closed")))
                return true;
        return false;
    }

    QTimer act_timer;
    bool act_done = false;
};

