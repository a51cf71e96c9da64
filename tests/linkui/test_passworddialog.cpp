/*
 * Checks the password window from opening to deletion: its texts, what OK accepts, and what
 * closing it leaves alone. Each test opens a window that deletes itself once closed, and the
 * fixture follows it through a guarded pointer. OK turns the entry into the global
 * password_utente, and abilita_RW then tells whether it matches the controller's register. Both
 * globals outlast the window, so results are read after it has gone.
 */
#include "linkui/passworddialog.h"

#include "tests/link/permissionsfixture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

class PasswordWindow : public PermissionsFixture {
protected:
    void SetUp() override
    {
        PermissionsFixture::SetUp();
        scheda_connessa.RW_password_attiva = true;
        // The password the controller expects; with the protection switched on, only an entry of
        // 4C2F gives permission.
        register_606 = 0x4C2F;
    }
    void TearDown() override
    {
        // The pointer is null if the window has already deleted itself, and deleting null does
        // nothing.
        delete window.data();
        PermissionsFixture::TearDown();
    }

    void open()
    {
        window = new PasswordDialog;
        window->show();
    }
    QLineEdit* entry() const { return window->findChild<QLineEdit*>("Passwd"); }
    QLabel* label() const { return window->findChild<QLabel*>("Label_password"); }
    void press_ok() const { window->findChild<QPushButton*>("Command1")->click(); }
    // The window closed and asked to be deleted.
    bool unloaded() const
    {
        // No event loop runs in these tests, so the postponed deletion is carried out here by
        // hand. Without this the pointer would never become null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    }

    QPointer<PasswordDialog> window;
};

TEST_F(PasswordWindow, DesignTextsAndMaskedEntry)
{
    open();
    EXPECT_EQ(window->objectName(), "Password");
    EXPECT_EQ(window->windowTitle(), "Password") << "never the designer's \"Form1\"";
    EXPECT_EQ(label()->text(), "Password:");
    EXPECT_EQ(entry()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(entry()->text(), "");
    EXPECT_FALSE(window->isModal());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinMaxButtonsHint);
}

TEST_F(PasswordWindow, OkTakesExactlyFourCharacters)
{
    // "4C2E" is well formed and therefore stored without a message, but it does not match and
    // gives no permission. Spaces around the entry are ignored and lower case is accepted.
    const struct {
        const char* entry;
        bool accepted;
        qint16 password;
        bool permitted;
    } cases[] = {
        {"4c2f", true, 0x4C2F, true},  {"4C2E", true, 0x4C2E, false}, {"4C2", false, 0, false},
        {"4C2F0", false, 0, false},    {" 4C2F ", true, 0x4C2F, true},
    };
    for (const auto& c : cases) {
        notes.messages.clear();
        open();
        entry()->setText(c.entry);
        press_ok();
        EXPECT_TRUE(unloaded()) << c.entry;
        // The loop does not reset password_utente, so the 0 expected for "4C2" shows that a
        // refused entry clears the 4C2E stored just before.
        EXPECT_EQ(password_utente, c.password) << c.entry;
        EXPECT_EQ(abilita_RW, c.permitted) << c.entry;
        EXPECT_EQ(notes.messages, c.accepted ? QStringList{} : QStringList{"Password non corretta"}) << c.entry;
    }
}

TEST_F(PasswordWindow, CloseBoxChangesNothing)
{
    password_utente = 0x4C2F;
    abilita_RW = true;
    open();
    // OK would refuse these two characters and clear the password; the close box must not evaluate
    // them.
    entry()->setText("12");
    window->close();
    EXPECT_TRUE(unloaded());
    EXPECT_EQ(password_utente, 0x4C2F);
    EXPECT_TRUE(abilita_RW);
    EXPECT_TRUE(notes.messages.isEmpty());
}

TEST_F(PasswordWindow, TextsFromTheLanguageFile)
{
    write_file(program_settings.language_path + "Password.ITA",
               "[FORM]\r\nform_caption=Parola d'ordine\r\nLabel_password=Parola:\r\n");
    open();
    EXPECT_EQ(window->windowTitle(), "Parola d'ordine");
    EXPECT_EQ(label()->text(), "Parola:");

    // With the keys gone, set_language must fall back to the built-in texts instead of keeping the
    // Italian ones already shown.
    write_file(program_settings.language_path + "Password.ITA", "[FORM]\r\n");
    window->set_language();
    EXPECT_EQ(window->windowTitle(), "Password");
    EXPECT_EQ(label()->text(), "Password:");
}

} // namespace
