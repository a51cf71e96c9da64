// Texts of the input/output configuration window on the real window: every
// target is there, no file keeps the built captions, and "in_out." with the
// language code replaces them, its missing keys giving the defaults.

#include "editors/configio.h"
#include "editors/configiotexts.h"

#include "core/programsettings.h"
#include "link/identity.h"
#include "link/importedsetup.h"
#include "link/richieste.h"
#include "link/tcplink.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QTabBar>

#include <memory>

namespace {

// Holds the window and brings the link, the identity and the imported header to a neutral state,
// so that the captions depend on the language file alone.
class ConfigIoTextsWindow : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        richieste_query = {};
        connesso_TCP = false;
        reset_identity_state();
        reset_imported_header();
        // The folder has to exist before a test can write its language file there.
        QDir().mkpath(program_settings.language_path);
    }
    void TearDown() override
    {
        // The window goes first, while the services set up by the base fixture are still there;
        // the base tear-down comes last.
        window.reset();
        richieste_query = {};
        ServicesFixture::TearDown();
    }
    // Finds the entry by its printed target, such as "Label_RT_offset(3)", and reads the caption
    // from the live widget. The fallback text equals none of the expected captions, so a wrong
    // name fails.
    QString caption(const char* target) const
    {
        for (const WindowText& e : config_io_texts())
            if (target_text(e.target) == QLatin1String(target))
                return target_caption(window.get(), e.target);
        return QStringLiteral("(no such target)");
    }
    std::unique_ptr<Config_IO> window;
};

TEST_F(ConfigIoTextsWindow, WithoutAFileTheBuiltCaptionsStay)
{
    // The window is built inside each test and not in SetUp(), because a language file must be in
    // place before construction.
    window = std::make_unique<Config_IO>();
    EXPECT_EQ(missing_text_targets(window.get(), config_io_texts()), QStringList{});
    EXPECT_EQ(caption("Frame"), QStringLiteral("Configurazione ingressi e uscite")) << "never the designer's \"Frame3\"";
    EXPECT_EQ(caption("TabStrip1 tab 1"), QStringLiteral("Config IO"));
    // The built caption has a hyphen where the default in the texts table has a space. That
    // difference tells whether the built caption was kept or the default was applied.
    EXPECT_EQ(caption("TabStrip1 tab 3"), QStringLiteral("Offset NTC10K-PT1000"));
    EXPECT_EQ(caption("Salva_modifiche_RT(1)"), QStringLiteral("Salva le modifiche"));
    EXPECT_EQ(caption("Label_RT_offset(3)"), QStringLiteral("Offset RT4:"));
}

TEST_F(ConfigIoTextsWindow, TheLanguageFileReplacesThemAndMissingKeysTakeTheDefaults)
{
    // Leaves out RT_Offset and form_caption on purpose, so that the same file exercises both
    // replaced texts and missing keys.
    write_file(program_settings.language_path + QStringLiteral("in_out.") + language_state.language_code,
               "[FORM]\r\nFrame=Cornice\r\nSALVA_modifiche=Salva\r\nFrameM3=Ingressi M3\r\n"
               "[TABS]\r\nConfig_IO=Ingressi/uscite\r\n[OFFSET_RT]\r\nOffset_RT4=Scarto RT4:\r\n");
    window = std::make_unique<Config_IO>();
    EXPECT_EQ(caption("Frame"), QStringLiteral("Cornice"));
    EXPECT_EQ(caption("FrameM3"), QStringLiteral("Ingressi M3"));
    // The single key SALVA_modifiche feeds several buttons, one of them outside the control array
    // of the other two.
    EXPECT_EQ(window->Salva_modifiche_TC()->text(), QStringLiteral("Salva"));
    EXPECT_EQ(window->Salva_modifiche_RT(0)->text(), QStringLiteral("Salva"));
    EXPECT_EQ(caption("TabStrip1 tab 1"), QStringLiteral("Ingressi/uscite"));
    // The key RT_Offset is missing from the file, so the table's default replaces the built
    // caption and the hyphen turns into a space.
    EXPECT_EQ(caption("TabStrip1 tab 3"), QStringLiteral("Offset NTC10K PT1000"));
    EXPECT_EQ(caption("Label_RT_offset(3)"), QStringLiteral("Scarto RT4:"));
    EXPECT_EQ(caption("(window)"), QStringLiteral("Configurazione ingressi e uscite"));
}

} // namespace
