#pragma once
// The one way the program replaces a whole file: the new bytes go to a
// temporary file beside the target, every write, the flush and fsync are
// checked, and only then is the temporary renamed over the target. A write
// that fails at any step removes the temporary, leaves the target as it was
// and gives the system's reason.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct WholeFileResult {
    bool ok = false;
    QString reason;  // the system's text for a failure; empty on success
    int error = 0;   // the system's number (errno) of a failure
    explicit operator bool() const { return ok; }
};

// owner_only: the file is readable by its owner alone, also where an earlier
// file was not. Otherwise a file that exists keeps its permissions.
WholeFileResult write_whole_file(const QString& path, const QByteArray& bytes, bool owner_only = false);

// The file's present bytes (none when it is missing) followed by `bytes`,
// written as write_whole_file does: the file grows whole or stays as it was.
WholeFileResult append_whole_file(const QString& path, const QByteArray& bytes);

// Adds bytes at the end of a file that grows a line at a time (created when
// missing), every write and the close checked; a failure gives the system's
// reason. A write the system stops part way leaves what it wrote.
WholeFileResult append_to_file(const QString& path, const QByteArray& bytes);

// The temporaries of this writer (".<name>.part-XXXXXX", names compared as
// they are) in the target's folder, whatever file each was for. Before it
// writes, write_whole_file removes those a killed write left behind; a write
// still running holds a lock on its temporary until the rename, and keeps it.
QStringList leftover_temporaries(const QString& path);

// The text a failed write is told and logged with: the file, ": " and the
// system's reason.
QString whole_file_failure(const QString& path, const QString& reason);
