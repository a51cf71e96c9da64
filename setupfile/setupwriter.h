#pragma once
// Writing a setup file: the header starts the file, every section writer adds
// its lines after it. Lines are ANSI with CR LF ends; a value that holds a
// comma is written quoted so the loader reads it back whole.

#include "core/textfile.h"

#include <QByteArray>
#include <QString>

enum class SetupWrite { Create, Append };

// Where the section writers put their lines: a file, which every writer
// replaces whole with its lines added (or leaves as it was), or the bytes of
// an export that is written whole once every section is in.
class SetupTarget {
public:
    SetupTarget(const QString& path) : path_(path) {} // implicit: a path names a file
    explicit SetupTarget(QByteArray* bytes) : bytes_(bytes) {}

    const QString& path() const { return path_; }
    QByteArray* bytes() const { return bytes_; }

private:
    QString path_;
    QByteArray* bytes_ = nullptr;
};

// Adds the lines to the target (Create starts it afresh); a file that cannot
// be written shows the file and the system's reason, writes a log line naming
// `who` and returns false.
bool scrivi_setup(const SetupTarget& target, const IniWriter& lines, SetupWrite mode, const char* who);
