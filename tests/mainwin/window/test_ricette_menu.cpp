// The recipe window in the main window: its menu command opens the real
// window in an MDI frame that fits it, once; a compact controller's
// connection opens that controller's own window instead.

#include "mainwin/quarvel_mdi.h"

#include "core/localdb.h"
#include "link/cliente.h"
#include "link/identity.h"
#include "link/richieste.h"

#include "tests/mainwin/mainwinfixture.h"

#include <QDir>
#include <QMdiSubWindow>

#include <memory>

namespace {

class RicetteMenu : public MainwinFixture {
protected:
    void SetUp() override
    {
        MainwinFixture::SetUp();
        const QString folder = data_path("cwd");
        ASSERT_TRUE(QDir().mkpath(folder));
        window = std::make_unique<Quarvel_mdi>();
        window->Inet1().timeout_ms = 2000; // the maker's site is out of reach here
        window->MDIForm_Load({data_path("prog"), folder, QString()});
        window->show();
        window->Timer_intro_Timer();
    }
    void TearDown() override
    {
        window.reset();
        chiudi_db();
        reset_identity_state();
        reset_cliente_corrente();
        richieste_query = {};
        MainwinFixture::TearDown();
    }

    std::unique_ptr<Quarvel_mdi> window;
};

TEST_F(RicetteMenu, OpensTheRecipeWindowUnlessACompactControllerIsConnected)
{
    window->esegui_menu("MNU_Ricette");
    QWidget* ricette = window->finestre().loaded("Ricette");
    ASSERT_NE(ricette, nullptr);
    EXPECT_EQ(ricette->objectName(), "Ricette");
    EXPECT_EQ(ricette->windowTitle(), "Ricette");
    EXPECT_EQ(richieste_query[10][18], 1) << "the window asks for the recipes";
    const QWidget* content = ricette->findChild<QWidget*>(QStringLiteral("Frame_main"));
    ASSERT_NE(content, nullptr);
    EXPECT_GE(ricette->width(), content->geometry().right()) << "the MDI frame fits the window's content";
    EXPECT_GE(ricette->height(), content->geometry().bottom());

    scheda_connessa.tipo_scheda = 15;
    window->esegui_menu("MNU_Ricette");
    EXPECT_EQ(window->finestre().loaded("Ricette"), ricette) << "one instance";

    scheda_connessa.tipo_scheda = 4;
    window->finestre().unload("Ricette");
    window->esegui_menu("MNU_Ricette");
    EXPECT_EQ(window->finestre().loaded("Ricette"), nullptr);
}

} // namespace
