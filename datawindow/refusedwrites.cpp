#include "datawindow/refusedwrites.h"

#include "datawindow/writepath.h"
#include "link/refusedrequest.h"

#include <algorithm>

namespace {

// Often enough that the note of one write's refusal is seen before the next
// queued write's answer replaces it.
constexpr int kLookMs = 20;

} // namespace

RefusedWriteWatch::RefusedWriteWatch(std::function<void(const QString&)> said) : said_(std::move(said))
{
    timer_.setInterval(kLookMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
}

void RefusedWriteWatch::queued(const QWidget* field, int reg)
{
    Pending p{field, reg, ultima_richiesta_rifiutata.numero, {}};
    p.since.start();
    pending_.push_back(p);
    timer_.start();
}

void RefusedWriteWatch::look()
{
    const RichiestaRifiutata& r = ultima_richiesta_rifiutata;
    const auto refused = std::find_if(pending_.begin(), pending_.end(), [&r](const Pending& p) {
        return r.numero > p.refusals_before && r.fc == 6 && r.indirizzo == (p.reg & 0xFFFF);
    });
    if (refused != pending_.end()) {
        const QString word = refusal_word(
            refused->field, refused->reg,
            QStringLiteral("refused by the controller (%1)").arg(exception_answer_word(r.eccezione)));
        pending_.erase(refused);
        // A later write of the same register waits for a later refusal.
        for (Pending& p : pending_)
            p.refusals_before = std::max(p.refusals_before, r.numero);
        say_refusal(word);
        if (said_)
            said_(word);
    }
    std::erase_if(pending_, [](const Pending& p) { return p.since.hasExpired(kWatchMs); });
    if (pending_.empty())
        timer_.stop();
}

QString exception_answer_word(int code)
{
    static const char* const kAnswers[] = {"", "illegal function", "illegal data address",
                                           "illegal data value", "device failure"};
    QString word = QStringLiteral("exception %1").arg(code, 2, 10, QLatin1Char('0'));
    if (code >= 1 && code <= 4)
        word += QStringLiteral(": ") + QLatin1String(kAnswers[code]);
    return word;
}
