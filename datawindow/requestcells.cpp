#include "datawindow/requestcells.h"

#include "link/richieste.h"

namespace {

qint16& cell(int row, int column)
{
    return richieste_query[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

quint32 column_bits(const std::vector<RequestCell>& cells)
{
    quint32 bits = 0;
    for (const RequestCell& c : cells)
        bits |= 1u << c.column;
    return bits;
}

} // namespace

void RequestCells::set(qint16 value) const
{
    for (const RequestCell& c : cells_)
        cell(row_, c.column) = value;
}

void RequestCells::release() const
{
    set(0);
    forget_asks_after_write(row_, column_bits(cells_));
}

AskAfterWrite RequestCells::after_write() const
{
    return {static_cast<qint8>(row_), column_bits(cells_)};
}

bool RequestCells::all_read() const
{
    if (cells_.empty())
        return false;
    for (const RequestCell& c : cells_)
        if (cell(row_, c.column) != 2)
            return false;
    return true;
}

bool RequestCells::any_read() const
{
    for (const RequestCell& c : cells_)
        if (cell(row_, c.column) == 2)
            return true;
    return false;
}

void RequestCells::acknowledge() const
{
    for (const RequestCell& c : cells_)
        if (cell(row_, c.column) == 2)
            cell(row_, c.column) = c.after_redraw;
}
