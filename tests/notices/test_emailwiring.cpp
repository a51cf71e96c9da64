// The e-mail window in the main window: opened by its menu item and at the
// end of the splash, closed with the program as a close that is not the user's.
#include "mainwin/quarvel_mdi.h"

#include "link/tcplink.h"
#include "notices/emailsetup.h"

#include "tests/mainwin/mainwinfixture.h"

#include <QCoreApplication>
#include <QLineEdit>

#include <memory>

namespace {

class EmailWiringTest : public MainwinFixture {
protected:
    void TearDown() override
    {
        // The main window is destroyed before the base tear-down; left to the member's destructor
        // it would outlive it.
        window.reset();
        // The link flag is global and would otherwise carry over into the next test.
        connesso_TCP = false;
        MainwinFixture::TearDown();
    }
    // Gives null both when the window is not loaded and when the loaded one has another type.
    Email_setup* email() const { return dynamic_cast<Email_setup*>(window->finestre().loaded(kEmailWindow)); }
    std::unique_ptr<Quarvel_mdi> window = std::make_unique<Quarvel_mdi>();
};

TEST_F(EmailWiringTest, MenuOpensTheWindowWithTheSettingsRecord)
{
    // Set before the menu call, because the window reads the record as it opens.
    dati_programma.email_cfg.SMTPHost = QStringLiteral("smtp.example.test");
    window->esegui_menu(QStringLiteral("MNU_EMAIL_SETUP"));
    ASSERT_NE(email(), nullptr);
    EXPECT_EQ(email()->findChild<QLineEdit*>(QStringLiteral("txtServer"))->text(), QStringLiteral("smtp.example.test"));
    EXPECT_FALSE(email()->Timer1().isActive());
}

TEST_F(EmailWiringTest, SplashOpensTheRunningServerAndTheProgramCloseKeepsItOn)
{
    // The flag must be up before the splash actions run; without a link the window opens with its
    // timer stopped.
    connesso_TCP = true;
    dati_programma.EMAIL_server_open = true;
    AzioniFineSplash a;
    a.apri_Email_setup = true;
    window->esegui_fine_splash(a);
    ASSERT_NE(email(), nullptr);
    EXPECT_TRUE(email()->Timer1().isActive());
    email()->findChild<QLineEdit*>(QStringLiteral("txtTo"))->setText(QStringLiteral("new@example.test"));
    window->chiusura();
    // Closing the program saves the edited address but leaves the server setting on.
    EXPECT_TRUE(dati_programma.EMAIL_server_open);
    EXPECT_EQ(dati_programma.email_cfg.To_email, QStringLiteral("new@example.test"));
    // Delivers the pending deletions, after which the lookup by name finds no window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(email(), nullptr);
}

} // namespace
