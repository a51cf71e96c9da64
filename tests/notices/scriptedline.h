#pragma once
// A modem on an in-memory serial line for the dialogue and window tests:
// each command written takes the next step of a script, whose chunks arrive
// a number of seconds later on the test's own clock. advance() moves that
// clock and delivers what is due, as the serial event would.

#include "link/serialline.h"

#include <QByteArray>
#include <QList>

#include <vector>

struct ScriptChunk {
    double after_s = 0; // seconds after the command was written
    QByteArray bytes;
};
using ScriptStep = std::vector<ScriptChunk>; // empty: the modem keeps silent

class ScriptedLine final : public SerialLine {
public:
    std::vector<ScriptStep> script;
    QList<QByteArray> written;
    SerialOpenResult open_result;
    QString opened_port;
    QString opened_settings;
    int closes = 0;

    SerialOpenResult open(const QString& port, const QString& settings) override
    {
        opened_port = port;
        opened_settings = settings;
        open_ = open_result.ok();
        return open_result;
    }
    void close() override
    {
        ++closes;
        open_ = false;
    }
    bool is_open() const override { return open_; }
    qint64 bytes_waiting() const override { return waiting_.size(); }
    QByteArray read(qint64) override
    {
        QByteArray out = waiting_;
        waiting_.clear();
        return out;
    }
    void write(const QByteArray& bytes) override
    {
        written.append(bytes);
        const size_t step = static_cast<size_t>(written.size() - 1);
        if (step >= script.size())
            return;
        for (const ScriptChunk& c : script[step])
            due_.push_back({now_ + c.after_s, c.bytes});
    }
    void set_rts(bool) override {}

    // Moves the clock on and delivers every chunk due by then, one receive
    // event each.
    void advance(double seconds)
    {
        now_ += seconds;
        for (size_t i = 0; i < due_.size();) {
            if (due_[i].after_s <= now_ + 1e-9) {
                waiting_ += due_[i].bytes;
                due_.erase(due_.begin() + static_cast<std::ptrdiff_t>(i));
                raise(kCommEventReceive);
            } else {
                ++i;
            }
        }
    }
    double now() const { return now_; }

private:
    bool open_ = false;
    double now_ = 0;
    QByteArray waiting_;
    std::vector<ScriptChunk> due_;
};
