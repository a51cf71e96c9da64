// Texts of the clock-events and network windows: every target is in the
// window, the built captions stay when no file loads, and a file's keys land
// on their targets ("RTC." and "network." files, no maker-and-model file).

#include "settings/network.h"
#include "settings/rtc.h"
#include "settings/settingstexts.h"

#include "core/makers.h"
#include "core/programsettings.h"
#include "core/textfile.h"
#include "core/vocabulary.h"
#include "link/identity.h"
#include "link/importedsetup.h"
#include "link/richieste.h"
#include "link/tcplink.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>

#include <functional>
#include <memory>

namespace {

// Opens both windows with no connection and no import, on the built-in word lists, so that
// captions can only come from the code or from a language file the test writes itself.
class SettingsTexts : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        // The request table is global and outlives a window, so it is emptied before each test and
        // again after it.
        richieste_query = {};
        connesso_TCP = false;
        reset_identity_state();
        reset_imported_header();
        STR_giorni_SETT = builtin_rows(QStringLiteral("STR_giorni_SETT"));
        STR_funzione_orologio = builtin_rows(QStringLiteral("STR_funzione_orologio"));
        carica_tabelle_costruttori();
        // The folder must exist before a test writes a language file into it.
        QDir().mkpath(program_settings.language_path);
    }
    void TearDown() override
    {
        richieste_query = {};
        ServicesFixture::TearDown();
    }
    // A file holding every key of the table as "<mark> <key>".
    static QByteArray language_text(std::span<const WindowText> entries, const QString& mark)
    {
        QString text;
        QString section;
        for (const WindowText& e : entries) {
            // A section header is written only where the section changes from the entry before;
            // the assignment inside arg() remembers it for the next round.
            if (QLatin1String(e.section) != section)
                text += QStringLiteral("[%1]\r\n").arg(section = QLatin1String(e.section));
            // Both values go in with one arg() call, so a percent sign in a key or mark is not
            // taken for a place to fill. Key K with mark Mark gives "K=Mark K".
            text += QStringLiteral("%1=%2 %1\r\n").arg(QLatin1String(e.key), mark);
        }
        return text.toLatin1();
    }
    // Keeps the table's order, as from_file does, so the two lists can be compared entry by entry.
    static QStringList captions(const QWidget* window, std::span<const WindowText> entries)
    {
        QStringList out;
        for (const WindowText& e : entries)
            out << target_caption(window, e.target);
        return out;
    }
    static QStringList from_file(std::span<const WindowText> entries, const QString& mark)
    {
        QStringList out;
        for (const WindowText& e : entries)
            out << mark + QLatin1Char(' ') + QLatin1String(e.key);
        return out;
    }
};

// Here open returns a new window that the caller owns; each call builds another, because the test
// needs one before the language file exists and one after.
struct WindowCase {
    const char* file;
    std::span<const WindowText> (*entries)();
    std::function<QWidget*()> open;
    const char* caption; // the window's caption as built
};

// The order matters: the first window shows the built caption and proves that no target is
// missing, then the file is written, and only a window built after that is expected to carry its
// texts.
TEST_F(SettingsTexts, BothWindowsHoldEveryTargetAndTakeTheirFile)
{
    const WindowCase cases[] = {
        {"RTC.ITA", rtc_texts, [] { return new RTC; }, "RTC e Orologio"},
        {"network.ITA", network_texts, [] { return new Network_config; }, "Configurazione scheda Ethernet"},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.file);
        std::unique_ptr<QWidget> built(c.open());
        EXPECT_TRUE(missing_text_targets(built.get(), c.entries()).isEmpty());
        EXPECT_EQ(built->windowTitle(), QLatin1String(c.caption));
        // The first window is gone before the file appears, so it plays no part in the second
        // check.
        built.reset();
        write_file(program_settings.language_path + QLatin1String(c.file),
                   language_text(c.entries(), QStringLiteral("Mark")));
        std::unique_ptr<QWidget> translated(c.open());
        EXPECT_EQ(captions(translated.get(), c.entries()), from_file(c.entries(), QStringLiteral("Mark")));
    }
}

TEST_F(SettingsTexts, BuiltCaptionsWithoutAFile)
{
    RTC rtc;
    EXPECT_EQ(rtc.findChild<QLabel*>(QStringLiteral("Label_orologio_0"))->text(), QStringLiteral("Ora evento"));
    EXPECT_EQ(rtc.Frame_rtc()->title(), QStringLiteral("RTC Data/Ora"));
    EXPECT_EQ(rtc.Synk_date_time()->text(), QStringLiteral("Sincronizza data e ora con  PC"));
    EXPECT_EQ(rtc.findChild<QLabel*>(QStringLiteral("Label_TK_NTP_1"))->text(), QStringLiteral("Time zone:"));
    Network_config network;
    EXPECT_EQ(network.Aggiorna(0)->text(), QStringLiteral("Aggiorna dati"));
    EXPECT_EQ(network.TabStrip1()->tabText(0), QStringLiteral("IP netmask Gateway"));
    // Asks isHidden() because isVisible() is false for everything in a window that was never
    // shown, and would prove nothing about these buttons.
    EXPECT_TRUE(network.Salva_modifiche(0)->isHidden());
    EXPECT_TRUE(network.Salva_modifiche(1)->isHidden());
}

} // namespace
