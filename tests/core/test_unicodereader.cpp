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
