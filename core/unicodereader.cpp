/*
 * Hands out the lines of a file that is read chunk by chunk. OpenFile loads the first chunk and
 * ReadLine loads further ones until the line at hand is complete. Callers read until IsEOF is
 * true; misuse and read failures throw UnicodeReaderError.
 */
#include "core/unicodereader.h"

UnicodeReader::UnicodeReader(qint64 chunk_bytes)
    // Whole characters only: a chunk never splits a UTF-16 code unit.
    : full_chunk_(chunk_bytes < 2 ? 2 : chunk_bytes - chunk_bytes % 2)
{
}

UnicodeReader::~UnicodeReader()
{
    if (IsOpen())
        CloseFile();
}

void UnicodeReader::OpenFile(const QString& file_name, const QString& delimiter)
{
    if (IsOpen())
        throw UnicodeReaderError(55, "file already open");
    file_.setFileName(file_name);
    if (!file_.open(QIODevice::ReadOnly))
        throw UnicodeReaderError(75, "cannot open file");
    at_eof_ = false;
    byte_length_ = file_.size();
    if (byte_length_ == 0) {
        at_eof_ = true;
        return;
    }
    if (byte_length_ >= 2) {
        const QByteArray bom = file_.read(2);
        if (bom == QByteArray("\xFF\xFE", 2))
            byte_length_ -= 2;
        else
            file_.seek(0);
    }
    // A stray last byte is no character: it is left out before the file is
    // cut into chunks, so it never makes a chunk (and a line) of its own.
    byte_length_ -= byte_length_ % 2;
    delimiter_ = delimiter;
    // With chunks of 32768 bytes, 70000 bytes make 2 full chunks and a tail of 4464.
    chunks_left_ = byte_length_ / full_chunk_;
    tail_bytes_ = byte_length_ % full_chunk_;
    chunk_bytes_ = full_chunk_;
    last_chunk_ = false;
    lines_ = QStringList{QString()};
    line_index_ = 0;
    leggi_blocco();
}

void UnicodeReader::leggi_blocco()
{
    if (chunks_left_ < 1) {
        last_chunk_ = true;
        chunk_bytes_ = tail_bytes_;
    } else {
        // Without a tail the final full chunk must be marked last here, or the next call would
        // read zero bytes and throw 62.
        --chunks_left_;
        if (chunks_left_ == 0)
            last_chunk_ = tail_bytes_ == 0;
    }
    const QByteArray bytes = file_.read(chunk_bytes_);
    if (bytes.isEmpty())
        throw UnicodeReaderError(62, "input past end of file");
    // The unfinished element goes in front of the new text, so a delimiter split between two
    // chunks (CR, then LF) is still found. The list is replaced, so earlier elements must have
    // been handed out by now.
    QString whole = lines_.isEmpty() ? QString() : lines_.last();
    whole += QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
    // A closing delimiter ends the last line and starts no empty one: "a" CR LF is one line.
    if (last_chunk_ && !delimiter_.isEmpty() && whole.endsWith(delimiter_))
        whole.chop(delimiter_.size());
    lines_ = delimiter_.isEmpty() ? QStringList{whole} : whole.split(delimiter_);
    line_index_ = 0;
}

QString UnicodeReader::ReadLine()
{
    if (!IsOpen())
        throw UnicodeReaderError(52, "bad file number");
    if (at_eof_)
        throw UnicodeReaderError(62, "input past end of file");
    const auto last_index = [this] { return static_cast<qint64>(lines_.size()) - 1; };
    // A line can span several chunks, hence a loop.
    while (line_index_ >= last_index() && !last_chunk_)
        leggi_blocco();
    if (line_index_ >= last_index())
        at_eof_ = true;
    return lines_.at(line_index_++);
}

bool UnicodeReader::IsEOF() const
{
    if (!IsOpen())
        throw UnicodeReaderError(52, "bad file number");
    return at_eof_;
}

qint64 UnicodeReader::Length() const
{
    if (!IsOpen())
        throw UnicodeReaderError(52, "bad file number");
    return byte_length_ / 2;
}

void UnicodeReader::CloseFile()
{
    lines_.clear();
    file_.close();
}
