// The README's "Command line" list is the parser's table of options: one line
// for each option the program takes, with a value where the option takes one,
// and an example; every command of the README that starts the program gives
// only options of that table, each with a value where it takes one.

#include "mainwin/commandline.h"
#include "tests/guide/readme.h"

#include <QRegularExpression>

#include <map>

namespace {

using Options = std::map<char, bool>; // letter, takes a value

Options parser_options()
{
    Options out;
    for (const CommandLineOption& o : command_line_options())
        out[o.letter] = o.takes_value;
    return out;
}

TEST(ReadmeOptions, TheListHoldsEachOptionOfTheParserOnceWithItsValueAndAnExample)
{
    static const QRegularExpression kItem(QStringLiteral("^- `-([A-Za-z])( <[^>]+>)?`"));
    Options listed;
    for (const QString& line : readme_section(readme_text(), QStringLiteral("Command line"))) {
        const QRegularExpressionMatch m = kItem.match(line);
        if (!m.hasMatch())
            continue;
        const char letter = m.captured(1).toUpper().at(0).toLatin1();
        SCOPED_TRACE(line.toStdString());
        EXPECT_FALSE(listed.contains(letter)) << "listed twice";
        listed[letter] = m.hasCaptured(2);
        // The example starts the program with the option.
        const QRegularExpression example(QStringLiteral("e\\.g\\. `bash scripts/run\\.sh [^`]*-%1\\b").arg(letter));
        EXPECT_TRUE(example.match(line).hasMatch());
    }
    EXPECT_EQ(listed, parser_options());
}

TEST(ReadmeOptions, EveryStartOfTheProgramGivesOptionsOfTheParser)
{
    const Options options = parser_options();
    static const QRegularExpression kStart(QStringLiteral("scripts/run\\.sh([^`\\n#]*)"));
    int starts = 0;
    for (auto it = kStart.globalMatch(readme_text()); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QStringList words = m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        SCOPED_TRACE(m.captured(0).toStdString());
        ++starts;
        for (qsizetype i = 0; i < words.size(); ++i) {
            if (!words.at(i).startsWith(QLatin1Char('-')))
                continue;
            ASSERT_EQ(words.at(i).size(), 2) << words.at(i).toStdString();
            const auto o = options.find(words.at(i).at(1).toUpper().toLatin1());
            ASSERT_NE(o, options.end()) << words.at(i).toStdString();
            const bool valued = i + 1 < words.size() && !words.at(i + 1).startsWith(QLatin1Char('-'));
            EXPECT_EQ(valued, o->second) << words.at(i).toStdString();
        }
    }
    EXPECT_GT(starts, 0);
}

} // namespace
