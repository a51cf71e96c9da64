// The About and web-site windows offscreen, and how the main window opens
// them and the SMS window.

#include "notices/infowindows.h"
#include "notices/smswindow.h"

#include "coreui/textfit.h"
#include "coreui/windowfonts.h"
#include "link/serialline.h"
#include "link/tcplink.h"
#include "mainwin/desktopservice.h"
#include "mainwin/logointro.h"
#include "mainwin/programstate.h"
#include "mainwin/quarvel_mdi.h"
#include "tests/mainwin/mainwinfixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

namespace {

// Runs action once a top-level window of that name is shown (inside its modal loop).
class OnShown : public QObject {
public:
    // Filters on the application object so that it sees the events of widgets that do not exist
    // yet. Create it before the call that opens the window, as a modal call does not return until
    // the window is closed.
    OnShown(const QString& name, std::function<void(QWidget*)> action) : name_(name), action_(std::move(action))
    {
        qApp->installEventFilter(this);
    }
    ~OnShown() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == name_ && action_) {
            // Taking the action out of the member makes it run once, even if the window is shown
            // again.
            auto action = std::exchange(action_, nullptr);
            QWidget* w = static_cast<QWidget*>(watched);
            // The zero timer puts the action off until the event loop runs, when the window is
            // fully shown. With w as context the call is dropped if the window is destroyed first.
            QTimer::singleShot(0, w, [w, action] { action(w); });
        }
        // The event is only observed and goes on to its receiver.
        return false;
    }

private:
    QString name_;
    std::function<void(QWidget*)> action_;
};

TEST(AboutText, FourLinesAndNoLineEndAfterTheCompactController)
{
    // The numbers 3, 9 and 66 become 3.9.66, and each string in the list gets a line of its own.
    const QString text = about_version_text(QStringLiteral("Quarvel"), 3, 9, 66,
                                            {QStringLiteral("1.5.2"), QStringLiteral("1.5.3")});
    EXPECT_EQ(text, "Quarvel - Versione 3.9.66\r\n"
                    "Vormex M3 TCP/IP Modbus support: 1.5.2\r\n"
                    "Vormex M3 TCP/IP Modbus support: 1.5.3\r\n"
                    "Vormex ML RS485 Modbus support: 1.3");
}

TEST(AboutWindow, KeepsItsFrameSizeAndRefusesTyping)
{
    About_form about(QStringLiteral("x"));
    about.show();
    const QSize designed = about.size();
    // Asks for a larger size; the unchanged result shows that the size is fixed.
    about.resize(designed.width() + 150, designed.height() + 90);
    EXPECT_EQ(about.size(), designed);
    EXPECT_TRUE(about.About_REV()->isReadOnly());
    EXPECT_EQ(about.About_REV()->toPlainText(), "x");
}

// The command-line summary: every option in one column (the "-T" row in line
// with the others), and every text whole, at the designed size in the
// program's fonts.
TEST(AboutWindow, CommandLineSummaryStandsInLineAndWhole)
{
    // The font belongs to the whole application, so it is kept here and put back once the inner
    // block has destroyed the dialog.
    const QFont before = QApplication::font();
    ASSERT_TRUE(use_window_fonts()) << "the designed face is missing: install fonts-wine (scripts/deps.sh)";
    {
        About_form about(QStringLiteral("x"));
        about.show();
        QStringList cuts;
        // Collects every cut text, so that a failure names all of them at once.
        for (const TestoTagliato& cut : testi_tagliati(&about))
            cuts.append(cut.control + ": " + cut.text);
        EXPECT_EQ(cuts, QStringList{}) << cuts.join('\n').toStdString();
        // The labels are found by the number in their names, and -1 marks one that is missing.
        const auto left_of = [&about](int index) {
            const QLabel* label = about.findChild<QLabel*>(QStringLiteral("Label2_%1").arg(index));
            return label ? label->x() : -1;
        };
        for (const int option : {2, 6, 7, 10, 11})
            EXPECT_EQ(left_of(option), left_of(1)) << "option label " << option;
    }
    QApplication::setFont(before);
}

TEST(WebSiteDialog, EveryPressOpensTheHomePageAndTheDialogStays)
{
    Stelmar_web web(QStringLiteral("http://www.example.test/"));
    QStringList opened;
    // Replaces the opener with a recorder, so no browser starts; true reports success.
    web.open_address = [&](const QString& a) {
        opened << a;
        return true;
    };
    // show() does not block, so the clicks can follow directly here without OnShown.
    web.show();
    auto* site = web.findChild<QPushButton*>(QStringLiteral("Software_download"));
    site->click();
    site->click();
    EXPECT_EQ(opened, (QStringList{QStringLiteral("http://www.example.test/"), QStringLiteral("http://www.example.test/")}));
    EXPECT_TRUE(web.isVisible());
    web.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    EXPECT_FALSE(web.isVisible());
}

class InfoWiring : public MainwinFixture {
protected:
    void TearDown() override
    {
        // Destroys the main window, and any windows it owns, while the base fixture is still set
        // up.
        window.reset();
        connesso_TCP = false;
        MainwinFixture::TearDown();
    }
    std::unique_ptr<Quarvel_mdi> window = std::make_unique<Quarvel_mdi>();
};

TEST_F(InfoWiring, AboutShowsTheLogoPanelAndClosingItHidesIt)
{
    // The main window has to be shown, or isVisible would be false for the logo panel in any case.
    window->show();
    // Hidden first, so that finding it visible later can only be the work of the About command.
    window->Logo_intro()->hide();
    bool logo_shown = false;
    QString version;
    OnShown when(kAboutFormWindow, [&](QWidget* about) {
        logo_shown = window->Logo_intro()->isVisible();
        version = about->findChild<QTextEdit*>(QStringLiteral("About_REV"))->toPlainText();
        // Closing the dialog ends its modal loop and lets esegui_menu return.
        about->close();
    });
    window->esegui_menu(QStringLiteral("MNU_About"));
    EXPECT_TRUE(logo_shown);
    EXPECT_TRUE(version.startsWith(QStringLiteral("Quarvel - Versione ")));
    EXPECT_FALSE(window->Logo_intro()->isVisible());
}

TEST_F(InfoWiring, WebSiteOpensTheProgramsHomePage)
{
    // Given without the final slash, which the address that is opened must have.
    program_state.URL_web = QStringLiteral("http://www.example.test");
    QStringList opened;
    OnShown when(kWebSiteWindow, [&](QWidget* shown) {
        auto* web = dynamic_cast<Stelmar_web*>(shown);
        // ASSERT leaves only this lambda, not the test, when the cast fails.
        ASSERT_NE(web, nullptr);
        web->open_address = [&](const QString& a) {
            opened << a;
            return true;
        };
        web->findChild<QPushButton*>(QStringLiteral("Software_download"))->click();
        web->close();
    });
    window->esegui_menu(QStringLiteral("MNU_Stelmar_web"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("http://www.example.test/")});
}

// A machine without a browser: "WEB Site" says that the page could not be
// opened, and the dialog stays.
TEST_F(InfoWiring, WebSiteWithoutABrowserReportsTheFailure)
{
    // Refuses every request but records the address, so the test can tell a failed attempt from
    // none at all.
    class NoBrowser final : public DesktopService {
    public:
        bool open_file(const QString&) override { return false; }
        bool open_address(const QString& address) override
        {
            asked << address;
            return false;
        }
        QStringList asked;
    } desktop;
    set_desktop_service(&desktop);
    program_state.URL_web = QStringLiteral("http://www.example.test");
    bool stayed = false;
    OnShown when(kWebSiteWindow, [&](QWidget* web) {
        web->findChild<QPushButton*>(QStringLiteral("Software_download"))->click();
        // Read inside the modal loop, because the dialog is already closed when esegui_menu
        // returns.
        stayed = web->isVisible();
        web->close();
    });
    window->esegui_menu(QStringLiteral("MNU_Stelmar_web"));
    // The service is a local object, so the global pointer is reset before the test ends.
    set_desktop_service(nullptr);
    EXPECT_EQ(desktop.asked, QStringList{QStringLiteral("http://www.example.test/")});
    // Fatal, because the next line reads the first message and needs one to be there.
    ASSERT_EQ(notes.messages.size(), 1);
    EXPECT_TRUE(notes.messages.first().contains(QStringLiteral("http://www.example.test/"))) << notes.messages.first().toStdString();
    EXPECT_TRUE(stayed);
}

TEST_F(InfoWiring, SplashOpensTheActiveSmsServerAndTheProgramCloseKeepsItOn)
{
    connesso_TCP = true;
    dati_programma.SMS_SERVER_ACTIVE = true;
    dati_programma.SMS_SERVER_COM = 2;
    // Every start checks the modem's device: port 2 means one that is there.
    serial_port_map[2] = QStringLiteral("/dev/null");
    // The map is global; the guard empties it even when an ASSERT below leaves the test early.
    const auto unmap = qScopeGuard([] { serial_port_map.clear(); });
    AzioniFineSplash a;
    a.apri_SMS_server = true;
    window->esegui_fine_splash(a);
    auto* sms = dynamic_cast<SMS_server*>(window->finestre().loaded(kSmsWindow));
    ASSERT_NE(sms, nullptr);
    EXPECT_TRUE(sms->Timer1().isActive());
    // The close stops short of changing the setting, so the server starts again with the next run.
    window->chiusura();
    EXPECT_TRUE(dati_programma.SMS_SERVER_ACTIVE);
    // Runs the queued deletions that the event loop would otherwise handle, so the SMS window is
    // really gone when it is looked up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->finestre().loaded(kSmsWindow), nullptr);
}

} // namespace
