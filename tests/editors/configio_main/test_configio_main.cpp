// The input/output configuration window as the program opens it: by its name
// in the main window's registry, its writes guarded by the main window's
// password box, which masks the answer and checks it, upper-cased, against
// the maker's configuration password.

#include "tests/datawindow/fieldinput.h"
#include "tests/mainwin/mainwinfixture.h"

#include "core/programsettings.h"
#include "core/vocabulary.h"
#include "editors/configio.h"
#include "link/identity.h"
#include "link/importedsetup.h"
#include "link/richieste.h"
#include "link/tcplink.h"
#include "mainwin/makerfiles.h"
#include "mainwin/quarvel_mdi.h"

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QTimer>

#include <memory>

namespace {

// The link is faked through shared globals: the connected flag and board type 15 are set by hand,
// and no poll tick runs. A write the window queues therefore stays in the queue, where a test can
// count it.
class ConfigIoInMainWindow : public MainwinFixture {
protected:
    void SetUp() override
    {
        MainwinFixture::SetUp();
        richieste_query = {};
        empty_write_queue();
        reset_imported_header();
        reset_identity_state();
        program_settings.modo_E = false;
        connesso_TCP = true;
        scheda_connessa.tipo_scheda = 15;
        STR_POMPA = builtin_rows(QStringLiteral("STR_POMPA"));
        // Built last, so the main window is constructed over the link state and the pump names set
        // above.
        window = std::make_unique<Quarvel_mdi>();
    }
    void TearDown() override
    {
        // The window goes first, while the link state it was built on still stands; only then are
        // the globals put back for the next test.
        window.reset();
        connesso_TCP = false;
        stelmar_server_setup = {};
        richieste_query = {};
        empty_write_queue();
        reset_identity_state();
        MainwinFixture::TearDown();
    }
    // Answers the next password box with typed, noting how it showed.
    void answer_next_box(const QString& typed)
    {
        // The modal box blocks its caller in an event loop of its own. The zero-delay timer fires
        // inside that loop, so it must be armed before the action that opens the box.
        QTimer::singleShot(0, [this, typed] {
            auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            prompt = box->labelText();
            echo = box->textEchoMode();
            box->setTextValue(typed);
            box->accept();
        });
    }
    int queued() const { return coda_pendenti; }

    std::unique_ptr<Quarvel_mdi> window;
    QString prompt;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
};

TEST_F(ConfigIoInMainWindow, WritesAskThroughAMaskedBoxCheckedAgainstTheMakersPassword)
{
    // The stored password is in capitals and the answer is upper-cased before the check, so
    // "cambio-42" matches while "wrong" becomes "WRONG" and fails.
    stelmar_server_setup.srv_PWD_CHG = QStringLiteral("CAMBIO-42");
    auto* io = dynamic_cast<Config_IO*>(window->finestre().show(kConfigIoWindow));
    ASSERT_NE(io, nullptr);
    // A 2 in a cell marks its block as read. With all three set, the next display tick draws the
    // controller's view without a poll.
    for (int column : {kConfigIoColumn, kConfigIoTkColumn, kConfigIoRtColumn})
        richieste_query[kConfigIoRow][column] = 2;
    io->display_tick();
    ASSERT_EQ(io->last_view(), DataSource::Controller);
    auto* list = qobject_cast<QComboBox*>(io->control(QStringLiteral("Uscite_4")));

    struct Case {
        const char* typed;
        int queued;
    };
    // The order of the cases matters, because the queue is not emptied between them: the wrong
    // answer must leave 0 writes for the right one to bring the count to 1.
    for (const Case& c : {Case{"wrong", 0}, Case{"cambio-42", 1}}) {
        SCOPED_TRACE(c.typed);
        io->set_campo_modificato(true);
        list->setCurrentIndex(3);
        // Armed before the list is left, since leaving it opens the box and does not return until
        // the box is answered.
        answer_next_box(QLatin1String(c.typed));
        leave_field(list);
        EXPECT_EQ(prompt, QStringLiteral("Security Password:"));
        EXPECT_EQ(echo, QLineEdit::Password);
        EXPECT_EQ(queued(), c.queued);
    }
    window->finestre().unload(kConfigIoWindow);
}

} // namespace
