#pragma once
// The text files the program reads and later writes back whole (the settings
// file, the boiler layouts): how their bytes are text, and what becomes of
// one that cannot be read. UTF-16 is read behind its byte-order mark in
// either order, UTF-8 behind its mark or, without one, where every byte is
// valid UTF-8; any other file is ANSI text of the given code page. A file that
// is none of these whole (a mark followed by bytes of another encoding, NUL
// characters as UTF-16 without its mark or a binary file leave) is unreadable
// and must never be written over.

#include <QByteArray>
#include <QString>

#include <optional>

enum class TextForm { Ansi, Utf8, Utf8Bom, Utf16Le, Utf16Be };

// The form of the bytes: the mark first, then UTF-8 for bytes that are valid
// UTF-8 and not plain ASCII, else ANSI.
TextForm text_form_of(const QByteArray& bytes);

// The length of the byte-order mark of a form (0 for ANSI and unmarked UTF-8).
qsizetype text_mark_length(TextForm form);

struct ReadText {
    TextForm form = TextForm::Ansi;
    QString text; // the whole file after its mark; empty when unreadable
    std::optional<QString> unreadable; // why the bytes are no text the reader takes
};

ReadText read_text(const QByteArray& bytes, int code_page = 1252);

// The bytes of text in a form, its mark first; a character ANSI cannot hold
// leaves the form's encoder's replacement.
QByteArray text_bytes(const QString& text, TextForm form, int code_page = 1252);

struct KeptAside {
    bool moved = false;
    QString aside;  // the name the file now has (or would have had)
    QString reason; // the system's reason when it could not be moved
};

// Moves a file the program could not read out of the way, to a name beside it
// that says so and that no file has yet: "<name>.unreadable-yyyyMMdd-HHmmss",
// with "-2", "-3", ... where taken. A symbolic link is moved as the link.
KeptAside keep_aside(const QString& path);
