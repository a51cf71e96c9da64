#pragma once
// The controller's refusal of a write a window sent on the user's behalf (a
// value typed and left, or dropped): the link tells every exception answer
// as it takes it (refusedrequest.h); each watch then looks whether it refuses
// a write of its own still on its way, and says it on the status bar where
// refusals are, naming the field, the controller's answer and the register:
// "<caption>: refused by the controller (exception 04: device failure)
// (register N)". A refused read is handed to whoever watches for those.

#include "link/refusedrequest.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class RefusedWriteWatch {
public:
    // said gets the word of each refusal of a dropped value once it is on the
    // status bar.
    explicit RefusedWriteWatch(std::function<void(const QString&)> said);
    ~RefusedWriteWatch();
    RefusedWriteWatch(const RefusedWriteWatch&) = delete;
    RefusedWriteWatch& operator=(const RefusedWriteWatch&) = delete;

    // A write of the field to reg (function code 5 or 6) was queued, of a
    // value dropped on the window or typed and left.
    enum class From { Typed, Dropped };
    void queued(const QWidget* field, int reg, int fc, From from);

    // How long a queued write is watched for its answer.
    static constexpr int kWatchMs = 30000;

    // Every refusal of a read (a block the poll was reading) goes to this.
    void on_read_refused(std::function<void(const RichiestaRifiutata&)> told) { read_refused_ = std::move(told); }

private:
    struct Pending {
        QPointer<const QWidget> field;
        int reg = 0;
        int fc = 6;
        From from = From::Typed;
        QElapsedTimer since;
    };
    // The link took a refusal: one of ours is said.
    void refused();

    std::function<void(const QString&)> said_;
    std::function<void(const RichiestaRifiutata&)> read_refused_;
    std::vector<Pending> pending_;
};

// The controller's exception answer in words: "exception 04: device failure".
QString exception_answer_word(int code);
