// The data recorder in the main window: opened at the end of the splash with
// a link and the settings' switch it records at once, its close box only
// minimises it while recording, and the program's close stores the interval
// rounded half to even and the switch before the settings file is written.
#include "mainwin/quarvel_mdi.h"

#include "monitor/sondalog.h"

#include "link/identity.h"
#include "link/richieste.h"
#include "link/tcplink.h"

#include "tests/mainwin/mainwinfixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>

#include <memory>

namespace {

class RecorderWiring : public MainwinFixture {
protected:
    // The window goes first, while the shared link state it was used with is still in place; then
    // the globals are cleared so that the next test starts without a link.
    void TearDown() override
    {
        window.reset();
        connesso_TCP = false;
        richieste_query = {};
        scheda_connessa = {};
        MainwinFixture::TearDown();
    }
    // The window is looked up anew on each call and the result is null once the recorder is
    // unloaded, so tests can use it to see whether it still exists.
    Sondalog* recorder() const { return dynamic_cast<Sondalog*>(window->finestre().loaded(kSondalogWindow)); }
    std::unique_ptr<Quarvel_mdi> window = std::make_unique<Quarvel_mdi>();
};

TEST_F(RecorderWiring, SplashStartsRecordingAndTheProgramCloseStoresTheSettings)
{
    connesso_TCP = true;
    scheda_connessa.tipo_scheda = 15;
    dati_programma.Enable_sondalog = true;
    dati_programma.sondalog_interval = 10;
    StatoFineSplash stato;
    stato.connesso_TCP = true;
    stato.Enable_sondalog = true;
    stato.sondalog_interval = 10;
    AzioniFineSplash a;
    // Only this one action is carried over from the decision, so the other actions of the splash's
    // end keep their defaults.
    a.apri_Sondalog = fine_splash(stato).apri_Sondalog;
    window->esegui_fine_splash(a);
    ASSERT_NE(recorder(), nullptr);
    EXPECT_TRUE(recorder()->Slg_ON_OFF()->isChecked());
    EXPECT_TRUE(recorder()->Timer_sondalog()->isActive());

    auto* frame = qobject_cast<QMdiSubWindow*>(recorder()->parentWidget());
    ASSERT_NE(frame, nullptr);
    frame->close();
    // Deferred deletions wait for the event loop, which does not run here. Delivering them by hand
    // makes sure a recorder wrongly marked for deletion would really be gone before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(recorder(), nullptr) << "the close box only minimises while recording";
    EXPECT_TRUE(frame->isMinimized());

    // 2.5 lies exactly between two integers: half to even stores 2, where rounding half up would
    // store 3.
    recorder()->Slg_scansione()->setText(QStringLiteral("2.5"));
    window->chiusura();
    EXPECT_EQ(dati_programma.sondalog_interval, 2);
    EXPECT_TRUE(dati_programma.Enable_sondalog) << "a recording running at the end starts again next time";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(recorder(), nullptr);
}

TEST_F(RecorderWiring, MenuOpensAnIdleRecorderWhoseCloseBoxUnloadsIt)
{
    dati_programma.Enable_sondalog = true;
    dati_programma.sondalog_interval = 30;
    window->esegui_menu(QStringLiteral("MNU_Sondalog"));
    ASSERT_NE(recorder(), nullptr);
    EXPECT_EQ(recorder()->Slg_scansione()->text(), QStringLiteral("30"));
    EXPECT_FALSE(recorder()->Slg_ON_OFF()->isChecked()) << "no link";
    // QPointer turns null when the object is deleted, so the check after the close does not touch
    // a dangling pointer.
    QPointer<Sondalog> w = recorder();
    qobject_cast<QMdiSubWindow*>(w->parentWidget())->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(dati_programma.sondalog_interval, 30);
    // The switch was true at the start, so false here shows that closing an idle recorder stores
    // its unchecked state, while the interval stays 30.
    EXPECT_FALSE(dati_programma.Enable_sondalog);
}

} // namespace
