#pragma once
// What a block read in several requests has gathered since a window asked
// for it. A pass of the poll asks only the parts not answered yet, so on a
// line where some replies come late the block is read whole over a few
// passes, each part from its own answer, instead of never when every pass
// loses one part or another.
//
// A part counts as answered only when its request went out after the last
// write that asked for the block again: a value written while the block is
// gathered has the parts read before it read once more, so the block never
// shows a register as it stood before the write. The block's source (the
// link, the controller logged in on it, its protocol and the requests a pass
// makes) is named by the reader: another source starts afresh. A new
// connection the link makes to its controller (when its replies cannot be
// told apart) keeps the parts. The poll forgets them once the column that
// reads the block is read (the next ask reads every part again), and when no
// window asks for the block any more.

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

class PartsGathering {
public:
    // Begins a pass over a block of `parts` requests from `source`; written
    // is the number of the last write that asked for the block (0: none).
    void begin_pass(const QString& source, int parts, quint64 written);
    // The part is to be asked in this pass: not answered since the block was
    // asked, or answered before the last write that asked for the block.
    bool wanted(int part) const;
    // The part's request, sent when the last write that asked for the block
    // was number written, was answered.
    void answered(int part, quint64 written);
    // Ends the pass, written as the last write that asked for the block now
    // stands: true when every part was answered after it.
    bool end_pass(quint64 written);
    // Forgets every part: the block was read, or is no longer asked.
    void forget();
    // Parts answered and still fresh (for tests and traces).
    int answered_parts() const;

private:
    QString source_;
    quint64 written_ = 0;
    // By part: the write number its answer came after; unset: not answered.
    std::vector<std::optional<quint64>> parts_;
};

// The gathering of the block a poll column reads in several requests; one
// per column of the request-flag table.
PartsGathering& column_gathering(int column);
// Forgets the column's gathering (its block was read, or is no longer
// asked), or every column's.
void forget_column_gathering(int column);
void forget_all_gatherings();
