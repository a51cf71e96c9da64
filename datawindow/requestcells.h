#pragma once
// A data window's cells in the request-flag table: one row, one or more
// columns. The window writes 1 to ask for its blocks, finds 2 once the poll
// has read them all, then writes each cell's value after a redraw (0 for one
// redraw per read, 1 to keep the block refreshed), and 0 when it closes.

#include "link/richieste.h"

#include <QtGlobal>

#include <utility>
#include <vector>

struct RequestCell {
    int column = 0;
    qint16 after_redraw = 0; // written back by the display tick after a redraw
};

class RequestCells {
public:
    RequestCells() = default;
    RequestCells(int row, std::vector<RequestCell> cells) : row_(row), cells_(std::move(cells)) {}

    int row() const { return row_; }
    const std::vector<RequestCell>& cells() const { return cells_; }

    // Writes value (1 asks, 2 redraws from data held, 0 idle) into every cell.
    void set(qint16 value) const;
    void ask() const { set(1); }
    // 0 into every cell; the writes still queued ask nothing more of them.
    void release() const;
    // The cells as a write asks for them again once it has gone out.
    AskAfterWrite after_write() const;
    // Every cell holds 2: the blocks have been read.
    bool all_read() const;
    // Every cell that holds 2 takes its after-redraw value.
    void acknowledge() const;
    // True when any cell holds 2.
    bool any_read() const;

private:
    int row_ = 0;
    std::vector<RequestCell> cells_;
};
