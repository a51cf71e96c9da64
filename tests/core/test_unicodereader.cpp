#include "core/unicodereader.h"

#include "tests/support/testsupport.h"

namespace {

QStringList read_all(const QString& path, qint64 chunk)
{
    UnicodeReader reader(chunk);
    reader.OpenFile(path, QStringLiteral("\r\n"));
    QStringList lines;
    while (!reader.IsEOF())
        lines.append(reader.ReadLine());
    reader.CloseFile();
    return lines;
}

class UnicodeReaderTest : public ServicesFixture {};

// The same text must give the same lines whatever the chunk size, so chunk
// boundaries fall inside lines, between CR and LF, and inside the final CR LF.
TEST_F(UnicodeReaderTest, ChunkBoundariesDoNotChangeLines)
{
    const struct {
        QString text;
        QStringList lines;
    } cases[] = {
        {"alpha\r\nbeta\r\ngamma", {"alpha", "beta", "gamma"}},
        {"alpha\r\nbeta\r\n", {"alpha", "beta"}},
        {"alpha\r\n\r\n", {"alpha", ""}},
        {"a very long line that runs over many chunks\r\nb", {"a very long line that runs over many chunks", "b"}},
        {"lone\nlf\rcr", {"lone\nlf\rcr"}},
        {"x", {"x"}},
    };
    for (const auto& c : cases) {
        const QString path = data_path("f.txt");
        write_file(path, utf16le_with_bom(c.text));
        for (qint64 chunk : {2, 4, 6, 8, 10, 12, 14, 32768}) {
            EXPECT_EQ(read_all(path, chunk), c.lines) << c.text.toStdString() << " chunk " << chunk;
        }
    }
}

// What reading the whole file in one piece gives: the text after the mark,
// a stray last byte left out, one final CR LF dropped, split at CR LF.
QStringList lines_in_one_piece(const QByteArray& bytes)
{
    QByteArray body = bytes.startsWith("\xFF\xFE") ? bytes.mid(2) : bytes;
    body.chop(body.size() % 2);
    QString text(reinterpret_cast<const QChar*>(body.constData()), body.size() / 2);
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    return text.split(QLatin1String("\r\n"));
}

// Files whose last line end meets a chunk boundary and are followed by a
// stray byte: the byte is no character and makes no extra line.
TEST_F(UnicodeReaderTest, StrayLastByteIsNoCharacterWhateverTheChunk)
{
    const struct {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        // 8 bytes of text ending in CR LF, then one stray byte: 9 bytes.
        {utf16le_with_bom("ab\r\n").mid(2) + QByteArray(1, 'x'), {"ab"}},
        {utf16le_with_bom("ab\r\n") + QByteArray(1, 'x'), {"ab"}},
        {utf16le_with_bom("abc\r\n\r\n") + QByteArray(1, '\0'), {"abc", ""}},
        {utf16le_with_bom("a\r\nb") + QByteArray(1, '\r'), {"a", "b"}},
        {utf16le_with_bom("abcdefg\r\n") + QByteArray(1, 'x'), {"abcdefg"}},
    };
    const QString path = data_path("f.txt");
    for (const auto& c : cases) {
        write_file(path, c.bytes);
        ASSERT_EQ(lines_in_one_piece(c.bytes), c.lines);
        for (qint64 chunk : {2, 4, 6, 8, 9, 10, 12, 16, 18, 20, 32768}) {
            EXPECT_EQ(read_all(path, chunk), c.lines) << c.bytes.toHex().toStdString() << " chunk " << chunk;
        }
    }
}

// Random texts of CR, LF and letters, odd and even lengths: every chunk size
// gives what reading the file in one piece gives.
TEST_F(UnicodeReaderTest, AnyChunkSizeGivesTheOnePieceLines)
{
    const QString path = data_path("f.txt");
    quint32 seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    const char alphabet[] = {'\r', '\n', 'a', 'b', ' '};
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes("\xFF\xFE", 2);
        const int chars = static_cast<int>(next() % 24) + 1;
        for (int i = 0; i < chars; ++i) {
            bytes.append(alphabet[next() % sizeof(alphabet)]);
            bytes.append('\0');
        }
        if (next() % 2)
            bytes.append(static_cast<char>(next() % 256));
        write_file(path, bytes);
        const QStringList expected = lines_in_one_piece(bytes);
        for (qint64 chunk = 2; chunk <= 54; chunk += 2)
            ASSERT_EQ(read_all(path, chunk), expected) << bytes.toHex().toStdString() << " chunk " << chunk;
    }
}

TEST_F(UnicodeReaderTest, FileWithoutBomAndLength)
{
    const QString path = data_path("f.txt");
    write_file(path, utf16le_with_bom("ab\r\ncd").mid(2));
    UnicodeReader reader(4);
    reader.OpenFile(path, QStringLiteral("\r\n"));
    EXPECT_TRUE(reader.IsOpen());
    EXPECT_EQ(reader.Length(), 6);
    EXPECT_EQ(reader.ReadLine(), "ab");
    EXPECT_EQ(reader.ReadLine(), "cd");
    EXPECT_TRUE(reader.IsEOF());
}

TEST_F(UnicodeReaderTest, Errors)
{
    const QString path = data_path("f.txt");
    write_file(path, utf16le_with_bom("a"));
    UnicodeReader reader;
    const auto code_of = [](const auto& fn) {
        try {
            fn();
        } catch (const UnicodeReaderError& e) {
            return e.code();
        }
        return 0;
    };
    EXPECT_EQ(code_of([&] { (void)reader.IsEOF(); }), 52);
    EXPECT_EQ(code_of([&] { (void)reader.Length(); }), 52);
    reader.OpenFile(path, QStringLiteral("\r\n"));
    EXPECT_EQ(code_of([&] { reader.OpenFile(path, QStringLiteral("\r\n")); }), 55);
    EXPECT_EQ(reader.ReadLine(), "a");
    EXPECT_EQ(code_of([&] { (void)reader.ReadLine(); }), 62);
    reader.CloseFile();
    EXPECT_FALSE(reader.IsOpen());

    write_file(path, QByteArray());
    reader.OpenFile(path, QStringLiteral("\r\n"));
    EXPECT_TRUE(reader.IsEOF());
}

} // namespace
