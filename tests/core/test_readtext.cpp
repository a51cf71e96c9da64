/*
 * Checks how raw bytes of a text file are recognised as one of five encodings and decoded, or
 * refused with a reason. Fixed byte samples test the recognition, and a round trip through
 * text_bytes and read_text tests that writing and reading agree. The last tests cover keep_aside,
 * which renames a file so that its content survives under another name.
 */
#include "core/readtext.h"
#include "core/services.h"

#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Encodes without a mark, so the caller puts one in front where a case needs it. à (U+00E0)
// becomes E0 00 in little-endian order and 00 E0 in big-endian order.
QByteArray utf16(const QString& text, bool little)
{
    QByteArray out;
    for (QChar c : text) {
        const char hi = static_cast<char>(c.unicode() >> 8);
        const char lo = static_cast<char>(c.unicode() & 0xFF);
        // The length is given because the high byte of an ASCII character is zero, which a plain C
        // string would take for its end.
        out += little ? QByteArray{&lo, 1} + QByteArray{&hi, 1} : QByteArray{&hi, 1} + QByteArray{&lo, 1};
    }
    return out;
}

TEST(ReadText, FormsAndWhatTheyRead)
{
    // The accent tells the encodings apart: a lone E0 followed by a slash is not valid UTF-8, so
    // those bytes must be read as Windows-1252.
    const QString citta = QStringLiteral("app_path=/home/u/citt\u00e0/\r\n");
    const struct {
        const char* name;
        QByteArray bytes;
        // Expected for unreadable input too: a marked file keeps the form of its mark, while
        // UTF-16 without a mark counts as Ansi and is refused.
        TextForm form;
        std::optional<QString> text; // none: unreadable
    } cases[] = {
        {"plain ASCII", "a=1\r\n", TextForm::Ansi, QStringLiteral("a=1\r\n")},
        {"Windows-1252 accent", "app_path=/home/u/citt\xE0/\r\n", TextForm::Ansi, citta},
        {"UTF-8 without a mark", citta.toUtf8(), TextForm::Utf8, citta},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + citta.toUtf8(), TextForm::Utf8Bom, citta},
        {"UTF-16LE with its mark", "\xFF\xFE" + utf16(citta, true), TextForm::Utf16Le, citta},
        {"UTF-16BE with its mark", "\xFE\xFF" + utf16(citta, false), TextForm::Utf16Be, citta},
        {"UTF-16LE without a mark", utf16(citta, true), TextForm::Ansi, std::nullopt},
        {"UTF-16BE without a mark", utf16(citta, false), TextForm::Ansi, std::nullopt},
        {"NUL bytes in ANSI", QByteArray("a=1\0b", 5), TextForm::Ansi, std::nullopt},
        {"UTF-8 mark then Windows-1252", "\xEF\xBB\xBF" "citt\xE0", TextForm::Utf8Bom, std::nullopt},
        {"UTF-16 odd length", "\xFF\xFE" "a", TextForm::Utf16Le, std::nullopt},
        {"UTF-16 NUL character", QByteArray("\xFF\xFE" "a\0\0\0", 6), TextForm::Utf16Le, std::nullopt},
        {"empty", "", TextForm::Ansi, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadText r = read_text(c.bytes);
        EXPECT_EQ(r.form, c.form);
        EXPECT_EQ(r.unreadable.has_value(), !c.text.has_value()) << r.unreadable.value_or(QString()).toStdString();
        if (c.text) {
            EXPECT_EQ(r.text, *c.text);
        }
    }
}

TEST(ReadText, WrittenInItsFormReadsBackTheSame)
{
    // Must hold characters beyond ASCII: plain ASCII is reported as Ansi, so the Utf8 round would
    // not get its own form back. Both à and € exist in Windows-1252, so the Ansi round loses
    // nothing.
    const QString text = QStringLiteral("[x]\r\nname=citt\u00e0 \u20ac\r\n");
    for (TextForm form : {TextForm::Ansi, TextForm::Utf8, TextForm::Utf8Bom, TextForm::Utf16Le, TextForm::Utf16Be}) {
        SCOPED_TRACE(static_cast<int>(form));
        const ReadText r = read_text(text_bytes(text, form));
        EXPECT_EQ(r.form, form);
        EXPECT_EQ(r.text, text);
    }
}

class KeepAside : public ServicesFixture {};

TEST_F(KeepAside, MovesTheFileToAFreeNameThatSaysSo)
{
    const QString path = data_path(QStringLiteral("layout.ini"));
    // The second round meets the file kept by the first, so it has to find another free name. The
    // digit in the content shows that neither replaced the other.
    for (int round = 0; round < 2; ++round) {
        write_file(path, QByteArray("original") + char('0' + round));
        const KeptAside k = keep_aside(path);
        ASSERT_TRUE(k.moved) << k.reason.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_TRUE(QFileInfo(k.aside).fileName().startsWith(QStringLiteral("layout.ini.unreadable-")));
        QFile kept(k.aside);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("original") + char('0' + round));
    }
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList({QStringLiteral("layout.ini.unreadable-*")}).size(), 2);
}

TEST_F(KeepAside, AFileThatCannotBeMovedSaysWhy)
{
    // The folder "missing" does not exist, so there is nothing to move and the result must carry a
    // reason.
    const KeptAside k = keep_aside(data_path(QStringLiteral("missing/layout.ini")));
    EXPECT_FALSE(k.moved);
    EXPECT_FALSE(k.reason.isEmpty());
}

} // namespace
