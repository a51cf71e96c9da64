// The README's run and test commands are the scripts the suite runs: the run
// script's own tests start scripts/run.sh, and CI runs scripts/test.sh.

#include "tests/guide/readme.h"

#include <QFile>

namespace {

TEST(ReadmeScripts, TheRunAndTestCommandsAreTheScriptsTheSuiteRuns)
{
    const struct {
        const char* section;
        const char* command;
    } cases[] = {{"Run the program", "bash scripts/run.sh"}, {"Run every test", "bash scripts/test.sh"}};
    const QString text = readme_text();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        const QList<ReadmeBlock> blocks = readme_blocks(text, QLatin1String(c.section));
        ASSERT_FALSE(blocks.isEmpty());
        EXPECT_EQ(blocks.first().lines, QStringList{QLatin1String(c.command)});
    }
    QFile ci(QStringLiteral(QUARVEL_SOURCE_DIR "/.ci/run"));
    ASSERT_TRUE(ci.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ci.readAll().contains("\nexec bash scripts/test.sh\n"));
}

} // namespace
