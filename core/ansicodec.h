#pragma once
// Windows code pages ("ANSI" text) through glibc's iconv. Files exchanged with
// the controller tools are Windows-1252 unless a language says otherwise.

#include <QByteArray>
#include <QString>

constexpr int kDefaultCodePage = 1252;

// Decodes bytes of the given Windows code page; an unknown code page decodes as 1252.
QString decode_ansi(const QByteArray& bytes, int code_page = kDefaultCodePage);
// Encodes to the given Windows code page; characters it lacks become '?'.
QByteArray encode_ansi(const QString& text, int code_page = kDefaultCodePage);
// True when iconv knows the code page.
bool code_page_supported(int code_page);
