#pragma once
// Reads a UTF-16LE text file (with or without its byte-order mark) line by
// line, one chunk at a time, so memory stays bounded by one chunk plus the
// lines not yet handed out. Only the given delimiter ends a line.

#include <QFile>
#include <QString>
#include <QStringList>

#include <stdexcept>

class UnicodeReaderError : public std::runtime_error {
public:
    // 52 bad file number, 55 file already open, 62 input past end of file,
    // 75 any other file error.
    UnicodeReaderError(int code, const char* what) : std::runtime_error(what), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

class UnicodeReader {
public:
    static constexpr qint64 kDefaultChunkBytes = 32768;

    explicit UnicodeReader(qint64 chunk_bytes = kDefaultChunkBytes);
    ~UnicodeReader();
    UnicodeReader(const UnicodeReader&) = delete;
    UnicodeReader& operator=(const UnicodeReader&) = delete;

    void OpenFile(const QString& file_name, const QString& delimiter);
    QString ReadLine();
    bool IsEOF() const; // EOF: the last line has been handed out (EOF itself is a C macro)
    bool IsOpen() const { return file_.isOpen(); }
    qint64 Length() const; // characters of text after the byte-order mark
    void CloseFile();

private:
    void leggi_blocco();

    const qint64 full_chunk_;
    QFile file_;
    bool at_eof_ = false;
    bool last_chunk_ = false;
    QString delimiter_;
    qint64 chunks_left_ = 0;
    qint64 byte_length_ = 0;
    qint64 line_index_ = 0;
    qint64 tail_bytes_ = 0;
    qint64 chunk_bytes_ = 0;
    QStringList lines_; // the element at the end may be an incomplete line
};
