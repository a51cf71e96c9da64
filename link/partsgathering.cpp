/*
 * Remembers, for each part of a block, the write number its answer came after, and asks a part
 * again once that number falls behind the latest write. A pass runs begin_pass, then wanted and
 * answered for each part, then end_pass; the gatherings outlive the pass, so the next one finds
 * what was kept.
 */
#include "link/partsgathering.h"

#include "link/richieste.h"

#include <algorithm>
#include <array>

void PartsGathering::begin_pass(const QString& source, int parts, quint64 written)
{
    const auto count = static_cast<std::size_t>(std::max(parts, 0));
    if (source != source_ || count != parts_.size()) {
        source_ = source;
        parts_.assign(count, std::nullopt);
    }
    // Updated even when the parts are kept: a part answered at 3 stays fresh while this is 3 and
    // is wanted again at 4.
    written_ = written;
}

bool PartsGathering::wanted(int part) const
{
    // No answer can be stored for a part outside the block, so it is asked every time.
    if (part < 0 || static_cast<std::size_t>(part) >= parts_.size())
        return true;
    const std::optional<quint64>& after = parts_[static_cast<std::size_t>(part)];
    return !after || *after < written_;
}

void PartsGathering::answered(int part, quint64 written)
{
    if (part >= 0 && static_cast<std::size_t>(part) < parts_.size())
        parts_[static_cast<std::size_t>(part)] = written;
}

bool PartsGathering::end_pass(quint64 written)
{
    written_ = written;
    for (int part = 0; part < static_cast<int>(parts_.size()); ++part)
        if (wanted(part))
            return false;
    return true;
}

void PartsGathering::forget()
{
    source_.clear();
    parts_.clear();
    written_ = 0;
}

int PartsGathering::answered_parts() const
{
    int fresh = 0;
    for (int part = 0; part < static_cast<int>(parts_.size()); ++part)
        fresh += wanted(part) ? 0 : 1;
    return fresh;
}

namespace {

std::array<PartsGathering, kRichiesteColumns> gatherings;

} // namespace

PartsGathering& column_gathering(int column)
{
    // A column out of range shares the gathering of the nearest valid one.
    return gatherings[static_cast<std::size_t>(std::clamp(column, 0, kRichiesteColumns - 1))];
}

void forget_column_gathering(int column)
{
    if (column >= 0 && column < kRichiesteColumns)
        gatherings[static_cast<std::size_t>(column)].forget();
}

void forget_all_gatherings()
{
    for (PartsGathering& gathering : gatherings)
        gathering.forget();
}
