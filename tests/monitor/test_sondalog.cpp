// The data recorder window offscreen: what its loading starts, the on/off
// box, the note, the close box while recording, and the unload that leaves
// the interval and the on/off state for the settings file.

#include "tests/monitor/recorderfixture.h"
#include "tests/monitor/screenshot.h"

#include "monitor/sondalog.h"

#include "core/programsettings.h"
#include "core/wait.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace {

// Builds the recorder window from a settings struct and drives it through its check box, its
// buttons and direct calls of its timer handler. Recording needs both the switch and a link, so
// tests set connesso_TCP before load(). Cells at 2 stand for columns that have been read, and the
// next tick then writes a sample. The store callback notes what the window hands over when it
// unloads, so an empty stored means that no unload has saved anything yet.
class SondalogWindow : public RecorderState {
protected:
    void TearDown() override
    {
        // The window is destroyed while the recorder state it works on is still set up.
        window.reset();
        RecorderState::TearDown();
    }
    void load(qint16 interval, bool enabled)
    {
        SondalogSettings s;
        s.sondalog_interval = interval;
        s.Enable_sondalog = enabled;
        s.store = [this](qint16 i, bool e) { stored = std::pair{i, e}; };
        window = std::make_unique<Sondalog>(s);
    }
    // Timer and recorder must both be active; a timer running over a stopped recorder does not
    // count.
    bool recording() const { return window->Timer_sondalog()->isActive() && window->recorder().recording(); }

    std::unique_ptr<Sondalog> window;
    std::optional<std::pair<qint16, bool>> stored;
};

TEST_F(SondalogWindow, LoadWithTheSwitchAndALinkStartsRecording)
{
    connesso_TCP = true;
    load(25, true);
    EXPECT_EQ(window->windowTitle(), "Sondalog registratore dati");
    EXPECT_EQ(window->Slg_scansione()->text(), "25");
    EXPECT_TRUE(window->Slg_ON_OFF()->isChecked());
    EXPECT_TRUE(recording());
    EXPECT_FALSE(window->FILE_SDF_LOG()->isEnabled());
    EXPECT_FALSE(window->FILE_DB_LOG()->isEnabled());
    EXPECT_TRUE(window->FILE_DB_LOG()->isHidden());
    // Before the first sample the box shows the name wrapped in "Creating ...". After a sample it
    // shows the bare name.
    EXPECT_EQ(window->Slg_nomefile_SDF()->text(), "Creating " + window->recorder().nome_file() + "...");
    EXPECT_TRUE(window->recorder().nome_file().startsWith(sondalog_path()));
}

TEST_F(SondalogWindow, LoadWithoutSwitchOrLinkStaysIdle)
{
    connesso_TCP = true;
    load(0, false);
    // An interval of 0 with the switch off appears as 10 in the box.
    EXPECT_EQ(window->Slg_scansione()->text(), "10");
    EXPECT_FALSE(window->Slg_ON_OFF()->isChecked());
    EXPECT_FALSE(recording());
    window.reset();

    connesso_TCP = false;
    // The cells start at 1, as if requests were pending, so the zeros below show that loading
    // without a link releases them.
    set_cells(1);
    load(10, true);
    EXPECT_FALSE(window->Slg_ON_OFF()->isChecked());
    EXPECT_FALSE(recording());
    EXPECT_EQ(cell(0), 0);
    EXPECT_EQ(cell(15), 0);
    EXPECT_EQ(cell(20), 0);
    EXPECT_TRUE(window->Slg_ncampioni()->text().isEmpty());
}

TEST_F(SondalogWindow, TickWithoutALinkUnticksItself)
{
    load(10, false);
    // The handler finds no link and takes the tick back. The file choice becomes available again
    // too.
    window->Slg_ON_OFF()->click();
    EXPECT_FALSE(window->Slg_ON_OFF()->isChecked());
    EXPECT_FALSE(recording());
    EXPECT_TRUE(window->FILE_SDF_LOG()->isEnabled());
}

TEST_F(SondalogWindow, SamplesShowTheCountAndTheFileAndTheLinkLossStops)
{
    connesso_TCP = true;
    load(10, true);
    window->Slg_nota()->setText("pulizia");
    // The button moves the note to the recorder, where it waits for the next sample, and empties
    // the field. The note then appears in the file as a field of its own between semicolons.
    window->Command1()->click();
    EXPECT_TRUE(window->Slg_nota()->text().isEmpty());
    EXPECT_EQ(window->recorder().nota_pendente(), "pulizia");
    set_cells(2);
    window->Timer_sondalog_Timer();
    EXPECT_EQ(window->Slg_ncampioni()->text(), "1");
    EXPECT_EQ(window->Slg_nomefile_SDF()->text(), window->recorder().nome_file());
    EXPECT_TRUE(window->Timer_sondalog()->isActive());
    EXPECT_TRUE(read_all(window->recorder().nome_file()).contains(";pulizia;"));

    connesso_TCP = false;
    // The loss of the link is noticed by the tick itself, which unticks the box, closes the file
    // and clears the count.
    window->Timer_sondalog_Timer();
    EXPECT_FALSE(window->Slg_ON_OFF()->isChecked());
    EXPECT_FALSE(recording());
    EXPECT_FALSE(window->recorder().file_open());
    EXPECT_TRUE(window->Slg_ncampioni()->text().isEmpty());
}

// A recording that stops because the link dropped says so on the window,
// and a new recording clears the word.
TEST_F(SondalogWindow, LinkLossStopSaysSoOnTheWindow)
{
    connesso_TCP = true;
    load(10, true);
    auto* state = window->findChild<QLabel*>("Slg_stato");
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->text().isEmpty());
    set_cells(2);
    window->Timer_sondalog_Timer();
    connesso_TCP = false;
    window->Timer_sondalog_Timer();
    EXPECT_FALSE(recording());
    EXPECT_FALSE(state->isHidden());
    EXPECT_TRUE(state->text().contains("link", Qt::CaseInsensitive)) << state->text().toStdString();
    EXPECT_TRUE(state->text().contains("stopped", Qt::CaseInsensitive)) << state->text().toStdString();
    keep_screenshot(window.get(), QStringLiteral("monitor8-recorder-link-lost.png"));

    connesso_TCP = true;
    // The link has to be back before the click, or the box would untick itself and the message
    // would stay.
    window->Slg_ON_OFF()->click();
    EXPECT_TRUE(recording());
    EXPECT_TRUE(state->text().isEmpty());
}

// The recorder's file removed while recording: the window says which file
// went and, once rows go on, shows the new file.
TEST_F(SondalogWindow, FileGoneIsSaidOnTheWindow)
{
    connesso_TCP = true;
    load(10, true);
    set_cells(2);
    window->Timer_sondalog_Timer();
    const QString first = window->recorder().nome_file();
    ASSERT_TRUE(QFile::remove(first));
    clock.set(QDateTime(QDate(2024, 3, 5), QTime(9, 8, 0)));
    set_cells(2);
    window->Timer_sondalog_Timer();
    auto* state = window->findChild<QLabel*>("Slg_stato");
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->text().contains(first)) << state->text().toStdString();
    // The count runs on to 2 over both files; it does not restart with the new one.
    EXPECT_EQ(window->Slg_ncampioni()->text(), "2");
    EXPECT_NE(window->recorder().nome_file(), first);
    EXPECT_EQ(window->Slg_nomefile_SDF()->text(), window->recorder().nome_file());
}

// A message box as the user meets it: it waits (events run meanwhile) until
// the test has done what it does while the box is open.
class WaitingBox final : public Notifier {
public:
    // Nested calls are possible because while_open runs events, and a timer tick may report an
    // error of its own. The open counter records this: a second box over the first would raise
    // most_open to 2.
    void message(const QString& text, const QString&) override
    {
        texts.append(text);
        ++open;
        most_open = std::max(most_open, open);
        // Only the outermost box runs the scenario; a nested one would otherwise start it again
        // inside itself.
        if (open == 1 && while_open)
            while_open();
        --open;
        if (closed)
            closed();
    }
    bool ask_yes_no(const QString&, const QString&) override { return false; }

    std::function<void()> while_open;
    std::function<void()> closed;
    QStringList texts;
    int open = 0;
    int most_open = 0;
};

TEST_F(SondalogWindow, RecordingGoesOnWhileTheFileErrorBoxWaits)
{
    connesso_TCP = true;
    load(0, true); // a request at every tick
    // The link answers every request at once; the sampling tick is quick.
    QTimer poll;
    // Only cells at 1 are answered with 2, so a released cell stays at 0.
    QObject::connect(&poll, &QTimer::timeout, [] {
        for (const int c : {0, 15, 20})
            cell(c) = cell(c) == 1 ? 2 : cell(c);
    });
    poll.start(1);
    // The interval is shortened after loading, so that many samples fit into the time the test
    // waits.
    window->Timer_sondalog()->setInterval(5);
    // The name is taken before the first tick, so a link to /dev/full can be put in its place.
    // That device can be opened, but writing to it fails with ENOSPC.
    const QString file = window->recorder().nome_file();
    // The first sample finds no space on the disk.
    ASSERT_TRUE(QFile::link("/dev/full", file));
    // One line is taken off for the heading, so four line ends count as three rows.
    const auto rows = [&] { return read_all(file).count('\n') - 1; };

    WaitingBox box;
    // An ASSERT that fails in this lambda leaves only the lambda; the box then closes and the test
    // goes on with the checks after the loop.
    box.while_open = [&] {
        // Another failure while the box waits: a folder where the file should be.
        ASSERT_TRUE(QFile::remove(file));
        // A folder with the file's name makes creating the file fail. The wait ends at the second
        // "create_file()" log entry, which can only come from a tick that ran while the box was
        // open.
        ASSERT_TRUE(QDir().mkpath(file));
        ASSERT_TRUE(wait_until([&] { return log_texts().filter("create_file()").size() == 2; }, 10000))
            << "no tick while the box waits: " << log_texts().join(" / ").toStdString();
        // Space comes back: the rows go on while the box still waits.
        ASSERT_TRUE(QDir().rmdir(file));
        ASSERT_TRUE(wait_until([&] { return rows() >= 3; }, 10000));
        EXPECT_EQ(window->recorder().num_campioni(), rows()) << "the count is the rows in the file";
    };
    set_notifier(&box);
    // The program's main loop (no wait), until the box has been closed.
    QEventLoop main_loop;
    box.closed = [&] { main_loop.quit(); };
    // A limit of 20 seconds ends the loop if no box ever closes, and the check for an empty text
    // list then reports it.
    QTimer::singleShot(20000, &main_loop, &QEventLoop::quit);
    main_loop.exec();
    // The recording is still active and box is a local object, so the fixture's notifier must be
    // back before box is destroyed.
    set_notifier(&notes);
    ASSERT_FALSE(box.texts.isEmpty()) << "no box";
    // The second failure was logged but raised no box, so only the text for the full disk is
    // present.
    EXPECT_EQ(box.texts, QStringList{QString::fromLocal8Bit(std::strerror(ENOSPC))});
    EXPECT_EQ(box.most_open, 1) << "a second box over the first";
    EXPECT_TRUE(recording());
    EXPECT_EQ(window->Slg_ncampioni()->text().toInt(), window->recorder().num_campioni());
}

TEST_F(SondalogWindow, CountAndFileNameTakeNoTyping)
{
    load(10, false);
    EXPECT_TRUE(window->Slg_ncampioni()->isReadOnly());
    EXPECT_TRUE(window->Slg_nomefile_SDF()->isReadOnly());
    EXPECT_FALSE(window->Slg_scansione()->isReadOnly());
}

TEST_F(SondalogWindow, CloseBoxMinimisesWhileRecordingAndUnloadsWhenIdle)
{
    connesso_TCP = true;
    load(10, true);
    QMdiArea area;
    QMdiSubWindow* frame = area.addSubWindow(window.get());
    // Sub-windows made by addSubWindow delete themselves on closing. The frame is used again after
    // its first close, and deleting it would also delete the window that the unique_ptr owns.
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    area.show();
    frame->show();
    // The interval is stored as a whole number: "2.5" typed here arrives as 2 in the callback.
    window->Slg_scansione()->setText("2.5");
    frame->close();
    EXPECT_TRUE(frame->isMinimized());
    EXPECT_TRUE(recording()) << "the recording goes on";
    // Closing while recording only minimises the frame, so the unload has not run and nothing was
    // handed over.
    EXPECT_FALSE(stored.has_value());

    window->Slg_ON_OFF()->click(); // idle now
    frame->showNormal();
    EXPECT_TRUE(frame->close());
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, (std::pair<qint16, bool>{2, false}));
    // The frame became the window's parent. Taking the window out leaves the unique_ptr as its
    // only owner before area is destroyed.
    area.removeSubWindow(window.get());
    window->setParent(nullptr);
}

TEST_F(SondalogWindow, ProgramUnloadWhileRecordingKeepsTheSwitchForTheNextStart)
{
    connesso_TCP = true;
    load(10, true);
    window->Slg_scansione()->setText("2.5");
    set_cells(2);
    window->Timer_sondalog_Timer();
    // Unlike the close box, this call unloads even while recording.
    window->unload_by_program();
    ASSERT_TRUE(stored.has_value());
    // The switch is handed over as true although unloading stops the recording, so the value
    // reflects the state before the stop.
    EXPECT_EQ(*stored, (std::pair<qint16, bool>{2, true}));
    EXPECT_FALSE(recording());
    EXPECT_FALSE(window->recorder().file_open());
    // Unloading also releases the three request cells.
    EXPECT_EQ(cell(0), 0);
    EXPECT_EQ(cell(15), 0);
    EXPECT_EQ(cell(20), 0);
}

TEST_F(SondalogWindow, TextsFromTheLanguageFile)
{
    // The trailing slash is needed because the file name is simply appended to the path.
    program_settings.language_path = data_path("language") + "/";
    write_file(program_settings.language_path + "Sondalog.ITA",
               "[FORM]\r\nform_caption=Recorder\r\nRegistra=Record\r\nNota=Notes go here\r\n");
    // The window is loaded after the file is written, since the texts are taken over on loading.
    load(10, false);
    EXPECT_EQ(window->windowTitle(), "Recorder");
    EXPECT_EQ(window->Slg_ON_OFF()->text(), "Record");
    EXPECT_EQ(window->findChild<QLabel*>("Label_sondalog_2")->text(), "Notes go here");
    EXPECT_EQ(window->Command1()->text(), "Aggiungi nota") << "a missing key keeps the design text";
}

} // namespace
