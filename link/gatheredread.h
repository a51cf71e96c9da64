#pragma once
// A block read in several requests, each pass of the poll asking only the
// requests its block has not had answered since it was asked
// (partsgathering.h). The readers stay thin: they name their requests and
// hand over how one is asked and stored.

#include "core/task.h"
#include "link/blockreaders.h"
#include "link/partsgathering.h"
#include "link/pollcycle.h"
#include "link/refusedrequest.h"
#include "link/richieste.h"
#include "link/tcplink.h"

#include <QString>

// The poll column whose method reads the block.
int gathering_column(BlockReader block);
// Where a gathered block comes from: the link (a new connection the link
// makes to its controller is the same link; a link opened again may reach
// another controller), the controller logged in on it, its protocol, and the
// requests one pass makes.
QString gathering_source(const QString& requests);

// Asks the parts of the block not gathered yet since its column was asked,
// each with ask(part) (true when it was answered and taken), and tells
// whether every part has now been answered. Without a link every part is
// asked and nothing gathered changes. A part the controller refuses ends the
// gathering: the block is not read, and a new ask starts afresh.
template <typename Ask>
Task<bool> gather(BlockReader block, QString requests, int parts, Ask ask)
{
    if (!connesso_TCP) {
        for (int part = 0; part < parts; ++part)
            co_await ask(part);
        co_return false;
    }
    const int column = gathering_column(block);
    PartsGathering& gathering = column_gathering(column);
    gathering.begin_pass(gathering_source(requests), parts, last_write_asking(column));
    bool refused = false;
    for (int part = 0; part < parts; ++part) {
        if (!gathering.wanted(part))
            continue;
        // A write queued meanwhile goes out first: the answer comes after it.
        co_await send_writes_queued_meanwhile();
        const quint64 written = last_write_asking(column);
        const quint64 refusals = ultima_richiesta_rifiutata.numero;
        if (co_await ask(part))
            gathering.answered(part, written);
        else if (ultima_richiesta_rifiutata.numero != refusals)
            refused = true;
    }
    if (refused) {
        gathering.forget();
        co_return false;
    }
    const bool whole = gathering.end_pass(last_write_asking(column));
    // The poll forgets a block read whole once its column is read; outside
    // the poll's reading of the column, each whole read is a read of its own.
    if (whole && colonna_in_lettura != column)
        gathering.forget();
    co_return whole;
}
