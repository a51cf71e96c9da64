#pragma once
// The controller's refusal of a write a window sent on the user's behalf: the
// link notes every exception answer it takes (refusedrequest.h); a watch looks
// at those notes while writes of its own are on their way, and says one that
// refuses such a write on the status bar where refusals are, naming the
// field, the controller's answer and the register:
// "<caption>: refused by the controller (exception 04: device failure)
// (register N)".

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

class RefusedWriteWatch {
public:
    // said gets the word of each refusal once it is on the status bar.
    explicit RefusedWriteWatch(std::function<void(const QString&)> said);

    // A register write (function code 6) of the field to reg was queued.
    void queued(const QWidget* field, int reg);

    // How long a queued write is watched for its answer.
    static constexpr int kWatchMs = 30000;

private:
    struct Pending {
        QPointer<const QWidget> field;
        int reg = 0;
        quint64 refusals_before = 0; // the link's refusals counted when queued
        QElapsedTimer since;
    };
    void look();

    std::function<void(const QString&)> said_;
    std::vector<Pending> pending_;
    QTimer timer_;
};

// The controller's exception answer in words: "exception 04: device failure".
QString exception_answer_word(int code);
