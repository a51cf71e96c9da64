#include "synoptic/timedbox.h"

#include "synoptic/synopticcolours.h"

#include <QRegularExpression>

#include <array>
#include <functional>

namespace {

const QString kOn = QStringLiteral("ON");
const QString kOff = QStringLiteral("OFF");
const QString kSec = QStringLiteral(" sec");

// The inputs one rule looks at.
struct Call {
    bool en;
    int TL;
    int TP;
    TimedState state;
    int shown; // the number the box text begins with
};

// What a rule writes. Text: the steady word, a countdown start from the
// controller's time, or the shown number counted down by one.
enum class Text { Word, Start, Step };

struct Rule {
    std::function<bool(const Call&)> applies;
    bool on;                   // which word and colour
    bool keep_back;            // the back colour stays as it is
    Text text;
    std::optional<TimedState> after; // none: the state stays
};

bool counting_off(TimedState s) { return s == TimedState::SteadyOn || s == TimedState::CountingOn; }
bool counting_on(TimedState s) { return s == TimedState::SteadyOff || s == TimedState::CountingOff; }

// In the order they are tried; the first that applies wins.
const std::array<Rule, 8>& rules()
{
    using S = TimedState;
    static const std::array<Rule, 8> table{{
        {[](const Call& c) { return c.en && c.TL > 0 && c.TP == 0; }, true, false, Text::Word, S::SteadyOn},
        {[](const Call& c) { return !c.en && c.TL == 0; }, false, false, Text::Word, S::SteadyOff},
        {[](const Call& c) { return c.en && c.state == S::None; }, true, false, Text::Word, S::CountingOn},
        {[](const Call& c) { return c.en && counting_on(c.state); }, true, false, Text::Start, S::CountingOn},
        {[](const Call& c) { return c.en; }, true, true, Text::Step, std::nullopt},
        {[](const Call& c) { return c.state == S::None; }, false, false, Text::Word, S::CountingOff},
        {[](const Call& c) { return counting_off(c.state); }, false, false, Text::Start, S::CountingOff},
        {[](const Call&) { return true; }, false, true, Text::Step, std::nullopt},
    }};
    return table;
}

QString countdown_text(int seconds, const QString& word)
{
    return seconds >= 0 ? QString::number(seconds) + kSec : word;
}

} // namespace

SpiaLook SET_STAT_spia(qint16 v, bool modo, const QString& ch)
{
    if (v > 0)
        return {modo ? QStringLiteral("On") : QString::number(v) + ch, kBoxOn};
    return {kOff, kBoxOff};
}

int timed_box_number(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    const int n = m.captured(1).toInt(&ok);
    return ok ? n : 0;
}

TimedBox SET_STAT_TL_TP(const TimedBox& box, qint32 en, qint16 TL, qint16 TP)
{
    const Call call{en != 0, TL, TP, box.state, timed_box_number(box.text)};
    for (const Rule& rule : rules()) {
        if (!rule.applies(call))
            continue;
        const QString& word = rule.on ? kOn : kOff;
        TimedBox out = box;
        if (!rule.keep_back)
            out.back = rule.on ? kBoxOn : kBoxOff;
        switch (rule.text) {
        case Text::Word: out.text = word; break;
        case Text::Start: out.text = countdown_text((rule.on ? call.TL : call.TP) - 1, word); break;
        case Text::Step: out.text = countdown_text(call.shown > 0 ? call.shown - 1 : -1, word); break;
        }
        if (rule.after)
            out.state = *rule.after;
        return out;
    }
    return box;
}
