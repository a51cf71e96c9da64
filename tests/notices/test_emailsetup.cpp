/*
 * Builds the real Email_setup window over an in-memory settings record and works its widgets,
 * found by object name, as a user would. FakeSettings supplies the callbacks through which the
 * window reads and writes the record and the server-open flag, so a test sets the record first,
 * creates the window, and afterwards reads what was written back. The cases cover loading, the
 * start and stop of the server, the two ways of closing, the option controls, attachments and the
 * fit of the texts.
 */
#include "tests/notices/reportfixture.h"

#include "notices/attachments.h"
#include "notices/emailsetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QCoreApplication>
#include <QKeyEvent>

namespace {

// sendEvent delivers at once and takes no ownership, so the events can live on the stack and the
// effect is visible on return.
void key_click(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QCoreApplication::sendEvent(w, &release);
}

struct FakeSettings {
    T_email cfg;
    bool server_open = false;
    // The callbacks capture this, so the object must outlive each window made from it; as a
    // fixture member it outlasts windows local to a test.
    EmailSettingsAccess access()
    {
        return {[this] { return cfg; }, [this](const T_email& a) { cfg = a; }, [this] { return server_open; },
                [this](bool open) { server_open = open; }};
    }
};

class FakePicker final : public AttachmentPicker {
public:
    QStringList open_files(QWidget*, const QString&, const QString&) override { return answer; }
    // What the next open_files call returns; an empty list stands for a cancelled dialog.
    QStringList answer;
};

class EmailSetupTest : public NoticeFixture {
protected:
    template <typename W>
    W* find(Email_setup& w, const char* name)
    {
        auto* c = w.findChild<W*>(QLatin1String(name));
        // EXPECT is used because gtest's fatal ASSERT macros work only in functions that return
        // void.
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QStringList status(Email_setup& w)
    {
        QStringList out;
        auto* list = find<QListWidget>(w, "lstStatus");
        for (int i = 0; i < list->count(); ++i)
            out.append(list->item(i)->text());
        return out;
    }
    FakeSettings settings;
};

TEST_F(EmailSetupTest, LoadsTheRecordAndTheReportWithoutALink)
{
    settings.cfg.SMTPHost = QStringLiteral("mail.example.test");
    // Pop login is on and authentication off, so the tall frame checked below comes from pop login
    // alone.
    settings.cfg.bPopLogin = true;
    settings.cfg.UseAuthentication = false;
    settings.server_open = true;
    // A refresh request left over from before, which opening the window must clear.
    richieste_query[kEmailRow][0] = 1;
    Email_setup w(settings.access());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Email server"));
    EXPECT_EQ(find<QLineEdit>(w, "txtServer")->text(), QStringLiteral("mail.example.test"));
    // isHidden is tested because the window is never shown, and isVisible would be false for its
    // children whatever their own state.
    EXPECT_FALSE(find<QLineEdit>(w, "txtPopServer")->isHidden());
    // The rules work in units of a fifteenth of a pixel: 3555 / 15 gives a height of 237.
    EXPECT_EQ(find<QGroupBox>(w, "fraOptions")->height(), kOptionsFrameTall / 15);
    EXPECT_EQ(find<QLineEdit>(w, "txtSubject")->text(), QStringLiteral("00 INFO:NOT_CONNECTED"));
    EXPECT_EQ(find<QPlainTextEdit>(w, "txtMsg")->toPlainText(), QStringLiteral("NO DATA"));
    // Without a controller the server stays closed and the row's refresh is cleared.
    EXPECT_FALSE(w.Timer1().isActive());
    EXPECT_EQ(status(w), QStringList{QStringLiteral("Server closed")});
    EXPECT_EQ(richieste_query[kEmailRow][0], 0);
    EXPECT_EQ(w.options().opt_priority, 3);
    EXPECT_EQ(find<QComboBox>(w, "cboPriority")->currentText(), QStringLiteral("Normal"));
}

TEST_F(EmailSetupTest, ConnectedWithTheServerOnOpensIt)
{
    // The controller must be in place before the window is built, since the server is opened
    // during construction.
    full_size_controller();
    settings.server_open = true;
    Email_setup w(settings.access());
    EXPECT_TRUE(w.Timer1().isActive());
    EXPECT_EQ(status(w), QStringList{QStringLiteral("Server open")});
    EXPECT_FALSE(find<QPushButton>(w, "btnstart")->isEnabled());
    EXPECT_FALSE(find<QPushButton>(w, "cmdSend")->isEnabled());
    EXPECT_TRUE(find<QPushButton>(w, "btnQuit")->isEnabled());
    EXPECT_TRUE(find<QLineEdit>(w, "txtSubject")->text().startsWith(QStringLiteral("01 INFO:Vormex_#")));
}

TEST_F(EmailSetupTest, CloseBoxMinimisesWhileOpenAndQuitClearsTheSetting)
{
    full_size_controller();
    settings.server_open = true;
    QMdiArea area;
    area.resize(900, 700);
    // Allocated on the heap because the sub-window takes ownership of the widget given to
    // addSubWindow.
    auto* w = new Email_setup(settings.access());
    w->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* frame = area.addSubWindow(w);
    area.show();
    frame->show();
    QPointer<Email_setup> alive(w);
    // close() returns false when the close event is refused; the window is minimised instead and
    // its timer goes on running.
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isMinimized());
    EXPECT_TRUE(w->Timer1().isActive());

    // Quit stops the server and clears the setting but leaves the window loaded, so its fields can
    // still be edited below.
    find<QPushButton>(*w, "btnQuit")->click();
    EXPECT_FALSE(settings.server_open);
    EXPECT_FALSE(w->Timer1().isActive());
    EXPECT_EQ(status(*w).last(), QStringLiteral("Server closed"));
    find<QLineEdit>(*w, "txtTo")->setText(QStringLiteral("edited@example.test"));
    EXPECT_TRUE(frame->close()); // closed server: the window unloads
    // The fields are written back to the record when the window unloads.
    EXPECT_EQ(settings.cfg.To_email, QStringLiteral("edited@example.test"));
}

TEST_F(EmailSetupTest, ProgramCloseStopsTheServerAndKeepsTheSetting)
{
    full_size_controller();
    settings.server_open = true;
    QMdiArea area;
    auto* w = new Email_setup(settings.access());
    QMdiSubWindow* frame = area.addSubWindow(w);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->show();
    QPointer<QMdiSubWindow> frame_alive(frame);
    find<QLineEdit>(*w, "txtUserName")->setText(QStringLiteral("kept"));
    // Unlike Quit, this stops the server without clearing server_open, so the server can open
    // again at the next start. The edited fields are still saved.
    w->unload_by_program();
    EXPECT_TRUE(settings.server_open);
    EXPECT_EQ(settings.cfg.UserName_Auth, QStringLiteral("kept"));
    // A deferred delete waits for an event loop, and none runs here, so the pending deletions are
    // delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame_alive.isNull());
}

TEST_F(EmailSetupTest, OptionControlsFollowTheRules)
{
    Email_setup w(settings.access());
    auto* login = find<QCheckBox>(w, "ckLogin");
    auto* pop = find<QCheckBox>(w, "ckPopLogin");
    auto* html = find<QCheckBox>(w, "ckHtml");
    auto* frame = find<QGroupBox>(w, "fraOptions");
    login->click();
    pop->click();
    EXPECT_EQ(frame->height(), kOptionsFrameTall / 15);
    // Login goes off, but pop login still holds the frame at its full height.
    login->click();
    EXPECT_EQ(frame->height(), kOptionsFrameTall / 15);
    html->click();
    // A ticked option is stored as -1, not 1.
    EXPECT_EQ(w.options().opt_html, -1);
    find<QRadioButton>(w, "optEncodeType_1")->click();
    EXPECT_FALSE(html->isChecked());
    EXPECT_FALSE(html->isEnabled());
    EXPECT_FALSE(find<QComboBox>(w, "cboPriority")->isEnabled());
    // Login is already off, so removing pop login takes away the last reason for the tall frame:
    // 2475 / 15 = 165.
    pop->click();
    EXPECT_EQ(frame->height(), kOptionsFrameShort / 15);
    EXPECT_TRUE(find<QLineEdit>(w, "txtPopServer")->isHidden());
}

TEST_F(EmailSetupTest, PriorityListTakesOnlyTheArrowKeys)
{
    Email_setup w(settings.access());
    auto* combo = find<QComboBox>(w, "cboPriority");
    // A plain QComboBox searches its entries by typed letter; here a letter must leave the
    // selection alone.
    key_click(combo, Qt::Key_L);
    EXPECT_EQ(combo->currentIndex(), 0);
    key_click(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(w.options().opt_priority, 1);
    key_click(combo, Qt::Key_Down);
    // The second Down reaches index 2, whose priority is 5.
    EXPECT_EQ(w.options().opt_priority, 5);
}

TEST_F(EmailSetupTest, BrowseAppendsTheChosenFiles)
{
    FakePicker picker;
    // The picker is set globally and must be in place before Browse is clicked.
    set_attachment_picker(&picker);
    Email_setup w(settings.access());
    auto* attach = find<QLineEdit>(w, "txtAttach");
    picker.answer = {QStringLiteral("/data/a.txt")};
    find<QPushButton>(w, "cmdBrowse")->click();
    // The second click picks the same file again, and it is appended again.
    find<QPushButton>(w, "cmdBrowse")->click();
    EXPECT_EQ(attach->text(), QStringLiteral("/data/a.txt;/data/a.txt"));
    picker.answer = {};
    find<QPushButton>(w, "cmdBrowse")->click(); // cancelled
    EXPECT_EQ(attach->text(), QStringLiteral("/data/a.txt;/data/a.txt"));
    attach->clear();
    // Several files from one folder must come out as full paths, in the order chosen.
    picker.answer = {QStringLiteral("/x/1"), QStringLiteral("/x/2"), QStringLiteral("/x/3")};
    find<QPushButton>(w, "cmdBrowse")->click();
    EXPECT_EQ(attach->text(), QStringLiteral("/x/1;/x/2;/x/3"));
    // The picker lives on this test's stack, so the global pointer must be dropped before it goes
    // out of scope.
    set_attachment_picker(nullptr);
}

// The designed texts fit their boxes; QUARVEL_SCREENSHOT_DIR keeps a picture.
TEST_F(EmailSetupTest, TextsFitTheirControls)
{
    settings.cfg.UseAuthentication = true;
    Email_setup w(settings.access());
    w.show();
    // A control fits when its preferred width is at most one pixel more than its real width.
    const auto fits = [](QWidget* c) { return c->sizeHint().width() <= c->width() + 1; };
    for (QWidget* c : w.findChildren<QWidget*>()) {
        // The progress line has no designed text; it shows a send's progress.
        if (c->objectName() == QLatin1String("lblProgress"))
            continue;
        // QAbstractButton takes in the push buttons, check boxes and radio buttons.
        if (qobject_cast<QLabel*>(c) || qobject_cast<QAbstractButton*>(c)) {
            EXPECT_TRUE(fits(c)) << c->objectName().toStdString() << " " << c->sizeHint().width() << " > "
                                 << c->width();
        }
    }
    const QPixmap picture = w.grab();
    EXPECT_FALSE(picture.isNull());
    const QString folder = qEnvironmentVariable("QUARVEL_SCREENSHOT_DIR");
    // With the variable unset or empty the picture is only made and checked, and nothing is
    // written to disk.
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/email_setup.png")));
    }
}

} // namespace
