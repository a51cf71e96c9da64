#include "datawindow/refusedwrites.h"

#include "datawindow/writepath.h"
#include "link/refusedrequest.h"

#include <algorithm>

namespace {

// Every watch alive; the link's notice of a refusal reaches each of them.
std::vector<RefusedWriteWatch*>& watches()
{
    static std::vector<RefusedWriteWatch*> all;
    return all;
}

} // namespace

RefusedWriteWatch::RefusedWriteWatch(std::function<void(const QString&)> said) : said_(std::move(said))
{
    watches().push_back(this);
    richiesta_rifiutata_ascolto = [] {
        // A copy: saying a refusal may close a window and end its watch.
        const std::vector<RefusedWriteWatch*> now = watches();
        for (RefusedWriteWatch* w : now)
            if (std::find(watches().begin(), watches().end(), w) != watches().end())
                w->refused();
    };
}

RefusedWriteWatch::~RefusedWriteWatch()
{
    std::erase(watches(), this);
}

void RefusedWriteWatch::queued(const QWidget* field, int reg, int fc, From from)
{
    std::erase_if(pending_, [](const Pending& p) { return p.since.hasExpired(kWatchMs); });
    Pending p{field, reg, fc, from, {}};
    p.since.start();
    pending_.push_back(p);
}

void RefusedWriteWatch::refused()
{
    const RichiestaRifiutata& r = ultima_richiesta_rifiutata;
    if (r.fc != 5 && r.fc != 6 && r.fc != 15 && r.fc != 16) {
        if (read_refused_)
            read_refused_(r);
        return;
    }
    // The oldest write of that register: the controller answers in order.
    const auto refused = std::find_if(pending_.begin(), pending_.end(), [&r](const Pending& p) {
        return !p.since.hasExpired(kWatchMs) && r.fc == p.fc && r.indirizzo == (p.reg & 0xFFFF);
    });
    if (refused == pending_.end())
        return;
    const Pending p = *refused;
    pending_.erase(refused);
    if (!p.field)
        return;
    const QString word = refusal_word(
        p.field, p.reg, QStringLiteral("refused by the controller (%1)").arg(exception_answer_word(r.eccezione)));
    say_refusal(word, p.field);
    if (said_ && p.from == From::Dropped)
        said_(word);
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
