#include "core/ansicodec.h"
#include "core/texttable.h"
#include "core/wait.h"

#include <QElapsedTimer>
#include <QTimer>

#include "tests/support/testsupport.h"

namespace {

TEST(AnsiCodec, Windows1252RoundTrip)
{
    const QByteArray bytes("caf\xE9 \x80 \x93quoted\x94");
    const QString text = decode_ansi(bytes);
    EXPECT_EQ(text, QString::fromUtf8("café € “quoted”"));
    EXPECT_EQ(encode_ansi(text), bytes);
}

TEST(AnsiCodec, UndefinedBytesKeepTheirValueAndMissingCharactersBecomeQuestionMarks)
{
    EXPECT_EQ(decode_ansi(QByteArray("a\x81z")), QString::fromUtf8("a\u0081z"));
    EXPECT_EQ(encode_ansi(QString::fromUtf8("a\u4e2dz")), QByteArray("a?z"));
}

TEST(AnsiCodec, OtherCodePages)
{
    EXPECT_TRUE(code_page_supported(1250));
    EXPECT_EQ(decode_ansi(QByteArray("\xE8"), 1251), QString::fromUtf8("и"));
    EXPECT_EQ(decode_ansi(QByteArray("\xF5"), 1250), QString::fromUtf8("ő"));
    EXPECT_EQ(encode_ansi(QString::fromUtf8("ő"), 1250), QByteArray("\xF5"));
    EXPECT_FALSE(code_page_supported(99999));
}

TEST(TextTableLookups, EnumStringAndIndex)
{
    const TextTable cmd = {"DISABLED", "CALD_ON", "CALD_OFF"};
    EXPECT_EQ(get_enum_string(2, cmd), "CALD_OFF");
    for (int n : {3, -1, -32000})
        EXPECT_EQ(get_enum_string(n, cmd), kStringNotFound) << n;
    EXPECT_EQ(get_enum_index("cald_off", cmd), 2);
    EXPECT_EQ(get_enum_index("CALD-OFF", cmd), kNoData);
    const TextTable boolean = {"FALSE", "TRUE"};
    EXPECT_EQ(get_enum_index("True", boolean), -1);
    EXPECT_EQ(get_enum_index("false", boolean), 0);
    EXPECT_EQ(get_enum_index("1", boolean), kNoData);
    EXPECT_EQ(get_enum_index(kStringNotFound, cmd), kNoData);
}

TEST(Wait, EndsWhenConditionHoldsWhileEventsRun)
{
    bool fired = false;
    QTimer::singleShot(20, [&] { fired = true; });
    EXPECT_TRUE(wait_until([&] { return fired; }, 2000));
}

TEST(Wait, EndsAtDeadline)
{
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(wait_until([] { return false; }, 50));
    EXPECT_GE(t.elapsed(), 50);
    EXPECT_LT(t.elapsed(), 1000);
}

} // namespace
