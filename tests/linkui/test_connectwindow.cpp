// The TCP connection window on the offscreen platform, without a controller:
// the password boxes, the stored passwords, the port check and the demo button.

#include "linkui/connectwindow.h"

#include "core/messages.h"
#include "link/boilerlayout.h"
#include "link/cliente.h"
#include "link/connectdialog.h"
#include "link/makerservers.h"
#include "link/tcplink.h"

#include "tests/link/linktestsupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

void type(QWidget* box, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
}

// Carries only the key code and no text, so the box's filter must let a press with empty text
// through.
void backspace(QWidget* box)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
}

// The form is a member, so it is built before SetUp and destroyed after TearDown. The stored
// passwords and the maker's settings are globals, reset on both sides so that no test sees
// another's values.
class ConnectWindowTest : public LinkFixture {
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        reset_cliente();
        maker_server_settings = {};
        link_ports.Connect = &form; // the window was built before the fixture reset the ports
    }
    void TearDown() override
    {
        maker_server_settings = {};
        reset_cliente();
        LinkFixture::TearDown();
    }
    template <typename T> T* child(const char* name) { return form.findChild<T*>(QString::fromLatin1(name)); }

    ConnectWindow form;
};

TEST_F(ConnectWindowTest, PasswordBoxesStartEmptyMaskedAndKeepFourHexDigits)
{
    for (const char* name : {"Passwd_RO", "Passwd_RW", "Passwd_URO", "Passwd_URW"}) {
        QLineEdit* box = child<QLineEdit>(name);
        ASSERT_NE(box, nullptr) << name;
        EXPECT_TRUE(box->text().isEmpty()) << name;
        EXPECT_EQ(box->echoMode(), QLineEdit::Password) << name;
        // The letter b is raised to B, 9 is kept, and g, the dash and the spaces are dropped.
        type(box, QStringLiteral("b g-9 "));
        EXPECT_EQ(box->text(), "B9") << name;
        backspace(box);
        EXPECT_EQ(box->text(), "B") << name;
        // The box already holds "B", so f, a and 0 fill it to four and the final c is dropped.
        type(box, QStringLiteral("fa0c"));
        EXPECT_EQ(box->text(), "BFA0") << name << ": at most four digits";
    }
}

TEST_F(ConnectWindowTest, KeyFilterAndWholeTextFilter)
{
    EXPECT_EQ(password_key(QLatin1Char('b')), QChar(QLatin1Char('B')));
    EXPECT_EQ(password_key(QLatin1Char('F')), QChar(QLatin1Char('F')));
    EXPECT_EQ(password_key(QLatin1Char('7')), QChar(QLatin1Char('7')));
    for (char refused : {'g', ' ', '-', 'z', 'G'})
        EXPECT_FALSE(password_key(QLatin1Char(refused))) << refused;
    EXPECT_EQ(password_text(QStringLiteral("a1f")), QStringLiteral("A1F"));
    // A text that is too long or holds a foreign character is refused whole, not shortened or
    // stripped.
    EXPECT_FALSE(password_text(QStringLiteral("12345")));
    EXPECT_FALSE(password_text(QStringLiteral("12 4")));
}

TEST_F(ConnectWindowTest, OpenButtonStoresThePasswordsPaddedTo21)
{
    // The order is host, port, then the RO, RW, URO and URW passwords.
    form.set_fields({QStringLiteral("127.0.0.1"), QStringLiteral("501"), QStringLiteral("A1"), QStringLiteral("B2"),
                     QStringLiteral("C3"), QStringLiteral("D4")});
    form.press_Command1();
    // Two characters and 19 spaces make the fixed length of 21. Code that compares these globals
    // has to trim or pad first.
    EXPECT_EQ(cliente_Passwd_RO, QStringLiteral("A1") + QString(19, QLatin1Char(' ')));
    EXPECT_EQ(cliente_Passwd_RW.size(), 21);
    EXPECT_EQ(cliente_Passwd_URO.trimmed(), "C3");
    EXPECT_EQ(cliente_Passwd_URW.trimmed(), "D4");
}

TEST_F(ConnectWindowTest, PortOutsideItsRangeIsRefusedWithAMessage)
{
    for (const char* port : {"0", "65536", "", "50x", "-1"}) {
        // Cleared for each port, so that the count of 1 belongs to this port alone.
        notes.messages.clear();
        form.set_fields({QStringLiteral("127.0.0.1"), QString::fromLatin1(port), {}, {}, {}, {}});
        form.press_Command1();
        EXPECT_EQ(notes.messages.size(), 1) << port;
        EXPECT_FALSE(connesso_TCP);
    }
    // Spaces around the number are accepted, and 1 and 65535 are the ends of the range. By
    // contrast "50x" above is refused rather than read as 50.
    EXPECT_EQ(tcp_port(QStringLiteral(" 65535 ")), quint16{65535});
    EXPECT_EQ(tcp_port(QStringLiteral("1")), quint16{1});
}

TEST_F(ConnectWindowTest, DemoButtonOnlyWithTheMakersDemoSettings)
{
    auto* demo = child<QPushButton>("demo_board");
    form.show();
    EXPECT_FALSE(demo->isEnabled());
    // The settings change while the form is hidden, so the next check sees the state the button
    // has after a fresh show.
    form.hide();
    maker_server_settings.fetched_and_parsed = true;
    maker_server_settings.srv_Demo_name = QStringLiteral("demo.example");
    maker_server_settings.srv_Demo_TCP_PORT = QStringLiteral("502");
    form.show();
    EXPECT_TRUE(demo->isEnabled());
    EXPECT_EQ(demo_fields()->host, "demo.example");
}

TEST_F(ConnectWindowTest, RefusesTheUsersCloseWhileConnected)
{
    // Only the flag is set and there is no socket behind it; the refusal depends on the flag.
    connesso_TCP = true;
    form.show();
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(child<QPlainTextEdit>("LogTxTr_Hex")->toPlainText().contains(messaggio(5)));
    // A refused close must not touch the link. The count rises to 1 only with unload_by_program
    // below.
    EXPECT_EQ(closed_connection_calls, 0);

    // The program's own close goes through, closing the link first.
    form.unload_by_program();
    EXPECT_TRUE(form.isHidden());
    EXPECT_EQ(closed_connection_calls, 1);
    EXPECT_TRUE(log_texts().contains("Connect:Form_QueryUnload() Closing connection...."));
}

TEST_F(ConnectWindowTest, LoadWithoutALinkPutsTheSynopticBackOnItsFirstPicture)
{
    schema_caldaia = {3, 4};
    {
        // Building a second window is what triggers the reset: the first entry goes from 3 to 0
        // and the second stays 4. The inner block destroys that window before the global is
        // restored.
        ConnectWindow again;
        EXPECT_EQ(schema_caldaia, (std::array<qint16, 2>{0, 4}));
    }
    reset_schema_caldaia();
}

} // namespace
