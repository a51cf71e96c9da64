// The print dialog and its job offscreen, on the recording printer: the pages
// a ticked set prints and their order, the number lists, the capabilities, the
// compact controller, the wait for the data (a fake poll answers the request
// row from the window's own tick), the refusals, a cancel, a close during the
// wait, the file source after a real import, the typed lists across the
// ticks, the captions; with QUARVEL_SCREENSHOTS set to a folder, the dialog is
// saved there as a picture.

#include "tests/setupfile/printing/printfixture.h"
#include "tests/setupfile/printjob/printjobfixture.h"

#include "core/makers.h"
#include "core/messages.h"
#include "core/wait.h"
#include "link/connection.h"
#include "link/importedsetup.h"
#include "link/richieste.h"
#include "link/rs485ident.h"
#include "link/tcplink.h"
#include "setupfile/header.h"
#include "setupfile/printwindow.h"
#include "setupfile/setupexport.h"
#include "setupfile/setupimport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <memory>

namespace {

// Short enough that waiting for a few ticks costs a test only milliseconds.
constexpr int kTickMs = 5;

// Builds the window on first use rather than in SetUp, so a test can still change the connection,
// the labels or the board's capabilities before the window first sees them. Export_file_Click
// returns only once the job has ended, so the ticks that answer its data request run inside that
// call.
class PrintJob : public PrintFixture {
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        STR_quarvel_trap_error = messaggi_predefiniti();
        richieste_query = {};
        // Hands out the address of a member, so TearDown has to take it back before the fixture
        // goes.
        set_printer_dialog(&dialog);
        connection_hooks.unload_window = [this](const QString& name) { unloaded << name; };
        fill_fixed_setup();
        fill_fixed_parameters();
        connesso_TCP = true;
    }
    void TearDown() override
    {
        // The window goes first: its timer calls back into this fixture, and no tick may run while
        // the globals below are being cleared.
        window_.reset();
        set_printer_dialog(nullptr);
        connection_hooks.unload_window = {};
        connesso_TCP = false;
        connesso_RS485 = false;
        richieste_query = {};
        STR_quarvel_trap_error = {};
        PrintFixture::TearDown();
    }

    // The window, its timer fast, the fake poll answering after each of its
    // ticks, and the first tick done (it fills the lists).
    StampaRicetteWindow& window()
    {
        if (!window_) {
            window_ = std::make_unique<StampaRicetteWindow>();
            window_->Timer_export().setInterval(kTickMs);
            // The window is the context object, so the connection ends with it. The tick is
            // counted after the row is served, so a wait on ticks_ also waits for the answers.
            QObject::connect(&window_->Timer_export(), &QTimer::timeout, window_.get(), [this] {
                serve_row3();
                ++ticks_;
            });
            run_ticks(1);
        }
        return *window_;
    }

    // The link's poll as the request row sees it: every asked column read,
    // but for the withheld ones.
    void serve_row3()
    {
        // In the request row 1 means asked and 2 means read. The answer is written into the column
        // of every row, not only the export row, and a withheld column stays at 1, so a job
        // waiting for it gets no data.
        for (int column = 0; column < kRichiesteColumns; ++column) {
            if (richieste_query[kRigaExport][static_cast<std::size_t>(column)] != 1 || withheld.contains(column))
                continue;
            // Sampled at the moment a request is pending, which is when the window has to look
            // busy. Each served column overwrites the sample, so the last one is what a test sees.
            busy_seen = !child<QPushButton>("Export_file")->isEnabled() && !child<QLabel>("Wait_msg")->isHidden();
            for (auto& row : richieste_query)
                row[static_cast<std::size_t>(column)] = 2;
        }
    }

    // Counts on from the ticks already done: with ticks_ at 4, run_ticks(3) waits for 7. The
    // assertion leaves only this helper when 5 seconds are not enough; the calling test goes on
    // with the failure recorded.
    void run_ticks(int n)
    {
        const int target = ticks_ + n;
        ASSERT_TRUE(wait_until([this, target] { return ticks_ >= target; }, 5000));
    }

    // Looks in window_ directly, so window() must have been called before. An unknown name is
    // reported with its text, and null is returned.
    template <class W> W* child(const char* name)
    {
        W* c = window_->findChild<W*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    // Calling window() first matters: its first tick fills the lists, and text typed before that
    // tick would be lost. For the same reason a test that switches the source does so before it
    // sets the lists.
    void set_lists(const QString& recipes, const QString& events, const QString& valves)
    {
        window();
        child<QLineEdit>("Export_ricette")->setText(recipes);
        child<QLineEdit>("Export_orologio")->setText(events);
        child<QLineEdit>("Export_valvole")->setText(valves);
    }

    // Only clears boxes: those not named keep their state, also from an earlier call on the same
    // window. The widget name is the array's name and the index, so "Export_pargen" with 3 gives
    // "Export_pargen_3".
    void tick_boxes(const char* array, std::initializer_list<int> unticked)
    {
        window();
        for (int i : unticked)
            child<QCheckBox>((QByteArray(array) + '_' + QByteArray::number(i)).constData())->setChecked(false);
    }

    void untick_every_parameter_page() { tick_boxes("Export_pargen", {0, 1, 2, 3, 4, 5, 6, 7}); }

    // The tick lets the window notice the new source and replace the lists and the message before
    // the test goes on.
    void choose_file_source()
    {
        window();
        child<QRadioButton>("source_dati_1")->setChecked(true);
        run_ticks(1);
    }

    // Marks the fixed setup as imported from a file.
    static void fixed_setup_imported()
    {
        copy_fixed_setup_to_file();
        copy_fixed_parameters_to_file();
        file_RICETTE_PRESENTI = QStringLiteral("1 3 ");
        file_parti_importate.ricette = {1, 3};
        file_RTC_PRESENTI = QStringLiteral("1 2 ");
        file_parti_importate.eventi = {1, 2};
        file_VMISC_PRESENTI = QStringLiteral("1 3 ");
        file_parti_importate.valvole = {1, 3};
        file_parti_importate.parametri.fill(true); // every section read
        file_setup_caricato = true;
        file_setup_nome = QStringLiteral("/home/tecnico/boiler_setup/fixed.txt");
    }

    // The fixed setup through the real writers into a file, and the real
    // import of it.
    QString export_and_import_fixed_setup()
    {
        // The folder has to exist before the writers open the file, and the header is written
        // before the data. The lists chosen here, recipes 1 and 3, events 1 and 2, valves 1 and 3,
        // are the ones a file printout must later show. The checks are EXPECT because a gtest
        // ASSERT cannot be used in a function that returns a value.
        const QString path = data_path(QStringLiteral("boiler_setup/fixed.txt"));
        QDir().mkpath(QFileInfo(path).path());
        SceltaExport scelta;
        scelta.ricette = QStringLiteral("1 3");
        scelta.orologio = QStringLiteral("1 2");
        scelta.valvole = QStringLiteral("1 3");
        EXPECT_TRUE(EXPORT_header_parm(path, scelta.valvole, scelta.ricette, scelta.orologio));
        EXPECT_TRUE(export_M2M3(path, scelta));
        SceltaImport import;
        import.nome_file = path;
        EXPECT_TRUE(esegui_import(import).riuscito);
        return path;
    }

    QString analysis() { return child<QPlainTextEdit>("Import_analisi")->toPlainText(); }
    QString transcript() const { return dialog.recording.transcript(); }
    QStringList printed_headings() const { return headings(dialog.recording); }
    // The start is escaped and anchored, so a dot as in "n.1:" stands for itself and a match
    // further into a heading does not count.
    QStringList headings_starting(const QString& start) const { return printed_headings().filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(start))); }

    // The state the window must return to however the job ended: printed, out of data, cancelled
    // or without a printer.
    void expect_idle()
    {
        EXPECT_TRUE(child<QPushButton>("Export_file")->isEnabled());
        EXPECT_TRUE(child<QLabel>("Wait_msg")->isHidden());
        EXPECT_NE(window_->cursor().shape(), Qt::WaitCursor);
        EXPECT_FALSE(window_->stato().in_attesa());
    }

    AnsweringPrinterDialog dialog;
    QStringList unloaded;
    // Request columns the fake poll leaves unanswered; empty means every request is served.
    QList<int> withheld;
    bool busy_seen = false;

private:
    std::unique_ptr<StampaRicetteWindow> window_;
    int ticks_ = 0;
};

// The full path of a controller printout: the windows closed beforehand, the wait for the data,
// the pages in order and a single end of the document.
TEST_F(PrintJob, TickedSetPrintsItsPagesInTheirOrder)
{
    // The face is picked by a case-sensitive search in list order: "arial" is passed over, and
    // "Arial Narrow" wins because it comes before the plain "Arial".
    dialog.recording = RecordingLinePrinter(
        {QStringLiteral("Helvetica"), QStringLiteral("arial"), QStringLiteral("Arial Narrow"), QStringLiteral("Arial")});
    // The board page's labels are looked up by maker and model. The caption written here replaces
    // the default heading "Parametri generali", which shows that this file was read.
    const QString variant = nome_costruttore(1) + QLatin1Char('_') + nome_modello(1, 1);
    write_labels(QStringLiteral("pargen_") + variant, "[FORM]\nform_caption=Scheda della caldaia\n");
    // Only the settings and solar pages; primary air, times and fan PID of
    // each recipe (the general-PID box selects no table).
    tick_boxes("Export_pargen", {1, 2, 3, 7});
    // Boxes 0, 3, 6 and 8 stay ticked. The first three give the three headings expected for each
    // recipe, and box 8 adds none.
    tick_boxes("Export_ricette_opz", {1, 2, 4, 5, 7});
    // Out of order and with a repeat on purpose: recipes must print as 3, 1, 3, neither sorted nor
    // merged, and event 31 must drop out between 2 and 1.
    set_lists(QStringLiteral("3 1 3"), QStringLiteral("2 31 1"), QStringLiteral("3 1"));

    window().Export_file_Click();

    EXPECT_EQ(dialog.asked, 1);
    // The windows the job asks to close for a controller printout, in the order of its requests.
    EXPECT_EQ(unloaded, (QStringList{QStringLiteral("Ricette"), QStringLiteral("MB_ML"), QStringLiteral("Boiler")}));
    const QStringList recipe3{QStringLiteral("Aria comburente n.3:"), QStringLiteral("Tempi n.3:"),
                              QStringLiteral("PID FAN n.3:")};
    const QStringList recipe1{QStringLiteral("Aria comburente n.1:"), QStringLiteral("Tempi n.1:"),
                              QStringLiteral("PID FAN n.1:")};
    QStringList expected{QStringLiteral("Scheda della caldaia"), QStringLiteral("Configurazione scheda Ethernet"),
                         QStringLiteral("Impostazioni funzionamento"), QStringLiteral("Solare")};
    // All pages of one list entry come together before those of the next, so the second 3 repeats
    // its whole group.
    expected << recipe3 << recipe1 << recipe3;
    expected << QStringLiteral("ZentaControl") << QStringLiteral("Programmi RTC")
             << QStringLiteral("Valvole miscelatrici n.3:") << QStringLiteral("Valvole miscelatrici n.1:");
    EXPECT_EQ(printed_headings(), expected);
    EXPECT_EQ(rtc_rows(dialog.recording), (QStringList{QStringLiteral("2"), QStringLiteral("1")}));
    // The first Arial face at 12 points, the banner, the document ended.
    const QStringList lines = dialog.recording.lines();
    // Stops the test here if the lines are missing, since the checks below index into them.
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("{font Arial Narrow} {size 12} \"") + QString(110, QLatin1Char('*')) +
                            QLatin1Char('"'));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("Customer: ") + nome_costruttore(1) + QStringLiteral(" boiler:") +
                                  nome_modello(1, 1)));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("Printed: ")));
    EXPECT_EQ(lines[3], QLatin1Char('"') + QString(110, QLatin1Char('*')) + QLatin1Char('"'));
    EXPECT_TRUE(transcript().endsWith(QStringLiteral("{end}")));
    EXPECT_EQ(transcript().count(QStringLiteral("{end}")), 1);
    // The controller's values, the board with the lists as typed.
    EXPECT_TRUE(transcript().contains(QStringLiteral("IP ADDRESS=192.168.1.20")));
    EXPECT_TRUE(transcript().contains(QStringLiteral("RICETTE PRESENTI=3 1 3")));
    EXPECT_TRUE(busy_seen) << "button disabled and Wait... shown during the wait";
    EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join(QLatin1Char('|')).toStdString();
    expect_idle();
}

// The two typed lists and what must come out of them. The header has its own flag because the
// clock table can print its header without a row, which an empty rtc_numbers alone would not show.
struct ListCase {
    const char* recipes;
    const char* events;
    QStringList recipe_titles;
    bool rtc_header;
    QStringList rtc_numbers;
};

class PrintJobLists : public PrintJob, public ::testing::WithParamInterface<ListCase> {};

// With only recipe box 0 ticked, each accepted recipe gives exactly one heading, so the headings
// can be compared with the list. The board has 4 recipes, so "5 0 -1" gives none. From "25 26 30
// 1 1" the events 26 and 30 drop out, the double blank adds no entry, and 25, 1, 1 remain with the
// repeat kept.
TEST_P(PrintJobLists, NumbersInRangeInListOrder)
{
    const ListCase& c = GetParam();
    untick_every_parameter_page();
    tick_boxes("Export_ricette_opz", {1, 2, 3, 4, 5, 6, 7, 8});
    set_lists(QLatin1String(c.recipes), QLatin1String(c.events), QString());
    window().Export_file_Click();
    EXPECT_EQ(headings_starting(QStringLiteral("Aria comburente")), c.recipe_titles);
    EXPECT_EQ(printed_headings().contains(QStringLiteral("Programmi RTC")), c.rtc_header);
    EXPECT_EQ(rtc_rows(dialog.recording), c.rtc_numbers);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, PrintJobLists,
    ::testing::Values(
        ListCase{"3 1 3", "", {"Aria comburente n.3:", "Aria comburente n.1:", "Aria comburente n.3:"}, false, {}},
        ListCase{"5 0 -1", "", {}, false, {}},
        // A number past the 25th event (on the clock's registers) still
        // prints the table's header, with no row.
        ListCase{"", "31", {}, true, {}},
        ListCase{"4", "25 26 30  1 1", {"Aria comburente n.4:"}, true, {"25", "1", "1"}}));

// The first three fields are the input, two capabilities of the board and the user's tick, and the
// last two are the expected pages. The climate page needs both its capability and its tick, while
// the valve pages here follow the capability alone.
struct CapabilityCase {
    bool valves;
    bool climate;
    bool climate_box;
    bool valve_pages;
    bool climate_page;
};

class PrintJobCapabilities : public PrintJob, public ::testing::WithParamInterface<CapabilityCase> {};

TEST_P(PrintJobCapabilities, ValveAndClimatePagesFollowTheSourceHeader)
{
    const CapabilityCase& c = GetParam();
    scheda_connessa.VALV_MISCEL_SUPPORTED = c.valves;
    scheda_connessa.ZENTA_SUPPORTED = c.climate;
    untick_every_parameter_page();
    // Clears all nine recipe boxes, so that recipe 1 in the list adds no headings of its own.
    tick_boxes("Export_ricette_opz", {0, 1, 2, 3, 4, 5, 6, 7, 8});
    if (!c.climate_box)
        child<QCheckBox>("Export_Zentacontrol")->setChecked(false);
    set_lists(QStringLiteral("1"), QString(), QStringLiteral("1 2"));
    window().Export_file_Click();
    const QStringList h = printed_headings();
    // The network page whatever is ticked.
    ASSERT_GE(h.size(), 2);
    EXPECT_EQ(h[1], QStringLiteral("Configurazione scheda Ethernet"));
    EXPECT_EQ(h.contains(QStringLiteral("ZentaControl")), c.climate_page);
    // Two valves are listed, so either both pages appear or neither does.
    EXPECT_EQ(headings_starting(QStringLiteral("Valvole miscelatrici")).size(), c.valve_pages ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Capabilities, PrintJobCapabilities,
                         ::testing::Values(CapabilityCase{true, true, true, true, true},
                                           CapabilityCase{false, true, true, false, true},
                                           CapabilityCase{true, false, true, true, false},
                                           CapabilityCase{true, true, false, true, false}));

// The parameter chooses the source: false for the controller, true for the imported file.
class PrintJobCompact : public PrintJob, public ::testing::WithParamInterface<bool> {};

TEST_P(PrintJobCompact, BannerAndBoardPageOnly)
{
    const bool from_file = GetParam();
    connesso_TCP = false;
    connesso_RS485 = true;
    connect_compact();
    if (from_file) {
        fixed_setup_imported();
        file_header_parm.HW_REW = 4;
        choose_file_source();
    }
    // Every list names an entry, so a missing recipe, event or valve page is due to the compact
    // controller and not to an empty list. It comes after the choice of source, whose tick refills
    // the lists.
    set_lists(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"));
    window().Export_file_Click();
    // Compares the whole list: even the network page, which other boards print whatever is ticked,
    // must be absent.
    EXPECT_EQ(printed_headings(), QStringList{QStringLiteral("Parametri generali")});
    EXPECT_TRUE(transcript().endsWith(QStringLiteral("{end}")));
    EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sources, PrintJobCompact, ::testing::Values(false, true));

// The banner and the board page drawn before the wait are dropped with the
// document: a printout without the controller's data prints nothing.
TEST_F(PrintJob, DataThatDoNotArriveDropTheDocumentWithMessageZero)
{
    // One unanswered column is enough: the job's wait then has to run out by itself.
    withheld = {13};
    window().Export_file_Click();
    // The recording keeps what was drawn before the abort, so the early banner can still be
    // checked.
    EXPECT_TRUE(dialog.recording.lines().first().contains(QString(110, QLatin1Char('*'))));
    EXPECT_TRUE(transcript().endsWith(QStringLiteral("{abort}")));
    EXPECT_FALSE(transcript().contains(QStringLiteral("{end}")));
    EXPECT_EQ(notes.messages, QStringList{messaggio(0)});
    EXPECT_EQ(analysis(), messaggio(0));
    expect_idle();
}

// The link is checked before anything else happens: no window is closed, no printer is asked for
// and no line is drawn. The refusal is told both as a message and in the window's text box.
TEST_F(PrintJob, NoConnectionGivesMessageOneAndNoPrinterDialog)
{
    connesso_TCP = false;
    window().Export_file_Click();
    EXPECT_EQ(notes.messages, QStringList{messaggio(1)});
    EXPECT_EQ(analysis(), messaggio(1));
    EXPECT_EQ(dialog.asked, 0);
    EXPECT_TRUE(unloaded.isEmpty());
    EXPECT_TRUE(transcript().isEmpty());
}

struct DialogCase {
    AnsweringPrinterDialog::Answer answer;
    int message; // -1 none
};

class PrintJobDialog : public PrintJob, public ::testing::WithParamInterface<DialogCase> {};

// A cancel is the user's choice and stays silent, while a printer that does not start gives
// message 0, the same as data that do not arrive.
TEST_P(PrintJobDialog, NothingPrintedAndTheButtonEnabled)
{
    dialog.answer = GetParam().answer;
    window().Export_file_Click();
    EXPECT_EQ(dialog.asked, 1);
    EXPECT_TRUE(transcript().isEmpty());
    const int message = GetParam().message;
    EXPECT_EQ(notes.messages, message < 0 ? QStringList{} : QStringList{messaggio(message)});
    EXPECT_EQ(analysis(), message < 0 ? QString() : messaggio(message));
    // SetUp cleared the request row, so a 0 here shows that the printer dialog comes before any
    // request to the controller.
    EXPECT_EQ(richieste_query[kRigaExport][13], 0) << "no data asked for";
    expect_idle();
}

INSTANTIATE_TEST_SUITE_P(Answers, PrintJobDialog,
                         ::testing::Values(DialogCase{AnsweringPrinterDialog::Answer::Cancel, -1},
                                           // A printer that does not start.
                                           DialogCase{AnsweringPrinterDialog::Answer::Fail, 0}));

TEST_F(PrintJob, ClosingDuringTheWaitDropsTheDocumentBeforeTheWindowGoes)
{
    withheld = {13};
    StampaRicetteWindow& w = window();
    w.show();
    // Fires after 15 ms, inside the event loop of the running job. The withheld column keeps the
    // job waiting long enough for the close to arrive during the wait.
    QTimer::singleShot(3 * kTickMs, &w, [&w] { w.close(); });
    w.Export_file_Click();
    EXPECT_TRUE(transcript().endsWith(QStringLiteral("{abort}")));
    EXPECT_FALSE(transcript().contains(QStringLiteral("{end}")));
    // Unlike a wait that runs out, a wait ended by closing the window gives no message.
    EXPECT_TRUE(notes.messages.isEmpty());
    EXPECT_FALSE(w.isHidden()); // still there when the job ends
    // The close is only put off: it goes through once the job has returned and the event loop runs
    // again.
    EXPECT_TRUE(wait_until([&w] { return w.isHidden(); }, 2000));
}

// Imports while the controller still holds the same setup, then changes the controller's values
// and drops the link, so that a value taken from the wrong side shows up in the printout.
TEST_F(PrintJob, FileSourcePrintsTheImportedSetupUnderItsPath)
{
    const QString path = export_and_import_fixed_setup();
    // For a file the labels are looked up under BYFILE instead of maker and model.
    write_labels(QStringLiteral("pargen_BYFILE"), "[FORM]\nform_caption=Scheda dal file\n");
    // The controller changed since, and is gone: the printout needs neither.
    config_LAN_config.IP_ADDRESS = {8, 8, 8, 8};
    Evento_RTC[0] = {1, 1, 0, 0};
    connesso_TCP = false;
    choose_file_source();
    // These numbers differ from the file's own lists, so a printout that followed the boxes would
    // show recipe 2, event 3 and valve 2.
    set_lists(QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("2"));
    untick_every_parameter_page();
    tick_boxes("Export_ricette_opz", {1, 2, 3, 4, 5, 6, 7, 8});

    window().Export_file_Click();

    EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(unloaded.isEmpty()) << "no controller windows closed for the file";
    const QStringList lines = dialog.recording.lines();
    ASSERT_GE(lines.size(), 6);
    EXPECT_TRUE(lines[1].contains(QStringLiteral("Customer: ") + nome_costruttore(1) + QStringLiteral(" boiler:") +
                                  nome_modello(1, 1)));
    // The path takes a line of its own in the banner, which moves the print date from the third
    // line to the fourth.
    EXPECT_EQ(lines[2], QLatin1Char('"') + centra_testo(path, QString(), 110) + QLatin1Char('"'));
    EXPECT_TRUE(lines[3].contains(QStringLiteral("Printed: ")));
    EXPECT_EQ(lines[4], QLatin1Char('"') + QString(110, QLatin1Char('*')) + QLatin1Char('"'));
    // The file's lists, not the boxes; its labels; its values.
    EXPECT_EQ(printed_headings(),
              (QStringList{QStringLiteral("Scheda dal file"), QStringLiteral("Configurazione scheda Ethernet"),
                           QStringLiteral("Aria comburente n.1:"), QStringLiteral("Aria comburente n.3:"),
                           QStringLiteral("ZentaControl"), QStringLiteral("Programmi RTC"),
                           QStringLiteral("Valvole miscelatrici n.1:"), QStringLiteral("Valvole miscelatrici n.3:")}));
    EXPECT_EQ(rtc_rows(dialog.recording), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_TRUE(transcript().contains(QStringLiteral("IP ADDRESS=192.168.1.20")));
    EXPECT_FALSE(transcript().contains(QStringLiteral("8.8.8.8")));
    EXPECT_TRUE(transcript().contains(QStringLiteral("\"        7:5        \"")));
    EXPECT_TRUE(transcript().endsWith(QStringLiteral("{end}")));
    EXPECT_TRUE(log_texts().contains(QStringLiteral("ERROR (IMPORT_language_file): Unable to open ") +
                                     program_settings.language_path + QStringLiteral("ricette_BYFILE.ITA")))
        << "the recipe tables look for the BYFILE labels";
}

// The list names 12, 1, 20 and 11 but only 1 and 11 were imported. The other two are passed over
// without a message, and the rest print in list order.
TEST_F(PrintJob, ValvesBeyondTheImportedSlotsAreSkipped)
{
    fixed_setup_imported();
    file_VMISC_PRESENTI = QStringLiteral("12 1 20 11");
    file_parti_importate.valvole = {1, 11};
    choose_file_source();
    window().Export_file_Click();
    EXPECT_EQ(headings_starting(QStringLiteral("Valvole miscelatrici")),
              (QStringList{QStringLiteral("Valvole miscelatrici n.1:"), QStringLiteral("Valvole miscelatrici n.11:")}));
    EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(transcript().endsWith(QStringLiteral("{end}")));
}

TEST_F(PrintJob, NumbersBeyondTheSourcesCountsAreSkipped)
{
    // Two recipes, three clock events and two valves in either source.
    const struct {
        const char* name;
        bool from_file;
    } cases[] = {{"controller", false}, {"file", true}};
    // Both cases share one window, so the controller has to come first: the file source, once
    // chosen, stays chosen. The recording is replaced on each pass, or the headings of the first
    // case would count in the second.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.recording = RecordingLinePrinter();
        scheda_connessa.MAX_RICETTE = 2;
        scheda_connessa.MAX_RTC_PROG = 3;
        scheda_connessa.MAX_VALV_MISCEL = 2;
        untick_every_parameter_page();
        tick_boxes("Export_ricette_opz", {1, 2, 3, 4, 5, 6, 7, 8});
        if (c.from_file) {
            fixed_setup_imported();
            file_header_parm.MAX_RICETTE = 2;
            file_header_parm.MAX_RTC_PROG = 3;
            file_header_parm.MAX_VALV_MISCEL = 2;
            file_RICETTE_PRESENTI = QStringLiteral("1 2 3 4");
            // Marks the recipes past the count as read, in each of their parts too, so that only
            // the header's count of 2 can keep recipes 3 and 4 out. Events 4 and 30 are held back
            // by the count of 3 in the same way.
            file_parti_importate.ricette = {1, 2, 3, 4};
            file_parti_importate.parti_ricette.fill({1, 2, 3, 4});
            file_RTC_PRESENTI = QStringLiteral("1 3 4 30");
            file_parti_importate.eventi = {1, 3, 4, 30};
            file_VMISC_PRESENTI = QStringLiteral("2 3 20 1");
            file_parti_importate.valvole = {1, 2, 3};
            choose_file_source();
        } else {
            set_lists(QStringLiteral("1 2 3 4"), QStringLiteral("1 3 4 30"), QStringLiteral("2 3 20 1"));
        }
        window().Export_file_Click();
        EXPECT_EQ(headings_starting(QStringLiteral("Aria comburente")),
                  (QStringList{QStringLiteral("Aria comburente n.1:"), QStringLiteral("Aria comburente n.2:")}));
        EXPECT_EQ(rtc_rows(dialog.recording), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
        // From "2 3 20 1" with a count of 2, valves 2 and 1 remain, still in the typed order.
        EXPECT_EQ(headings_starting(QStringLiteral("Valvole miscelatrici")),
                  (QStringList{QStringLiteral("Valvole miscelatrici n.2:"), QStringLiteral("Valvole miscelatrici n.1:")}));
        EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join(QLatin1Char('|')).toStdString();
    }
}

// A table the source does not support still prints its heading and rows, but each value must be
// the no-data value and not whatever its variable happens to hold.
TEST_F(PrintJob, PidTablesAndSolarPageOfASourceWithoutThemPrintNoData)
{
    const struct {
        bool pid, solar;
    } cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pid ? "PID" : "no PID") + (c.solar ? ", solar" : ", no solar"));
        dialog.recording = RecordingLinePrinter();
        scheda_connessa.PID_SUPPORTED = c.pid;
        scheda_connessa.SOLAR_SUPPORTED = c.solar;
        // Values an earlier controller left, or the start state.
        Ricetta_PID_vent[0].Limite_OUT_max = 4242;
        Ricetta_PID_coclee[0].Limite_OUT_max = 4241;
        config_Solare.Temp_EM = 4343;
        // Leaves parameter box 6, the solar page, and below it recipe boxes 6 and 7, the two PID
        // tables.
        tick_boxes("Export_pargen", {0, 1, 2, 3, 4, 5, 7});
        tick_boxes("Export_ricette_opz", {0, 1, 2, 3, 4, 5, 8});
        set_lists(QStringLiteral("1"), QString(), QString());
        window().Export_file_Click();
        // Two headings in all four cases, with or without PID support.
        EXPECT_EQ(headings_starting(QStringLiteral("PID")).size(), 2);
        EXPECT_EQ(transcript().contains(QStringLiteral("4242 %")), c.pid);
        EXPECT_EQ(transcript().contains(QStringLiteral("4241 %")), c.pid);
        EXPECT_EQ(transcript().contains(QStringLiteral("4343 °C")), c.solar);
        // No data prints as the raw -32000 with the row's unit.
        EXPECT_EQ(transcript().contains(QStringLiteral("-32000 %")), !c.pid);
        EXPECT_EQ(transcript().contains(QStringLiteral("-32000 °C")), !c.solar);
    }
}

// Message 3 without an import in force: none yet, or the last file read
// refused; a file that cannot be read changes nothing of the import before.
enum class Import { None, RefusedHeader, UnreadableFile };

class PrintJobNoFile : public PrintJob, public ::testing::WithParamInterface<Import> {};

// Both failing imports start from a good one, which shows what a failure does to it: a header that
// is refused puts the earlier import out of force, while a file that cannot be opened leaves it
// printable.
TEST_P(PrintJobNoFile, FileSourceGivesMessageThree)
{
    if (GetParam() != Import::None) {
        export_and_import_fixed_setup();
        SceltaImport next;
        next.nome_file = data_path(GetParam() == Import::RefusedHeader ? QStringLiteral("other.txt")
                                                                       : QStringLiteral("missing.txt"));
        if (GetParam() == Import::RefusedHeader)
            write_file(next.nome_file, "[GLOBAL]\r\nCUSTOMER=Nessuno\r\nBOILER=Nessuna\r\n");
        EXPECT_FALSE(esegui_import(next).riuscito);
        // Drops anything the imports reported, so that only the print job's own messages are
        // compared.
        notes.messages.clear();
    }
    choose_file_source();
    window().Export_file_Click();
    if (GetParam() == Import::UnreadableFile) {
        // No file was read: the import before stays in force and prints.
        EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(dialog.asked, 1);
        return;
    }
    EXPECT_EQ(notes.messages, QStringList{messaggio(3)});
    EXPECT_EQ(analysis(), messaggio(3));
    EXPECT_EQ(dialog.asked, 0);
}

INSTANTIATE_TEST_SUITE_P(Imports, PrintJobNoFile,
                         ::testing::Values(Import::None, Import::RefusedHeader, Import::UnreadableFile));

// The window refills its lists when the source or the link changes, not on every tick. Several
// ticks are let pass after each typed text or message to show that it survives them.
TEST_F(PrintJob, ListsAndMessagesStayUntilTheSourceOrTheConnectionChanges)
{
    StampaRicetteWindow& w = window();
    QLineEdit* recipes = child<QLineEdit>("Export_ricette");
    EXPECT_EQ(recipes->text(), QStringLiteral("1 2 3 4 "));
    // Of the controller's 30 clock events, the 25 below the clock's registers.
    EXPECT_EQ(child<QLineEdit>("Export_orologio")->text(), lista_predefinita(25));
    EXPECT_EQ(child<QLineEdit>("Export_valvole")->text(), lista_predefinita(20));
    recipes->setText(QStringLiteral("3 1"));
    run_ticks(3);
    EXPECT_EQ(recipes->text(), QStringLiteral("3 1"));

    // The file source: the lists of the (absent) imported header, and the
    // refusal's message stays over the ticks.
    choose_file_source();
    EXPECT_TRUE(recipes->text().isEmpty());
    w.Export_file_Click();
    run_ticks(3);
    EXPECT_EQ(analysis(), messaggio(3));

    // Back to the controller: its lists, the message gone.
    child<QRadioButton>("source_dati_0")->setChecked(true);
    run_ticks(1);
    EXPECT_EQ(recipes->text(), QStringLiteral("1 2 3 4 "));
    EXPECT_TRUE(analysis().isEmpty());

    // A typed list goes when the link changes.
    recipes->setText(QStringLiteral("2"));
    connesso_TCP = false;
    run_ticks(1);
    // Losing the link refills the list from the board's last known counts instead of emptying it.
    EXPECT_EQ(recipes->text(), QStringLiteral("1 2 3 4 "));
}

TEST_F(PrintJob, CaptionsAndLayout)
{
    StampaRicetteWindow& w = window();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Export Setup"));
    EXPECT_EQ(child<QGroupBox>("Frame1")->title(), QStringLiteral("Opzioni export"));
    EXPECT_EQ(child<QRadioButton>("source_dati_0")->text(), QStringLiteral("Vormex"));
    EXPECT_TRUE(child<QRadioButton>("source_dati_0")->isChecked());
    EXPECT_EQ(child<QRadioButton>("source_dati_1")->text(), QStringLiteral("File"));
    EXPECT_EQ(child<QPushButton>("Export_file")->text(), QStringLiteral("Crea file export dati"));
    EXPECT_EQ(child<QLabel>("Wait_msg")->text(), QStringLiteral("Wait..."));
    EXPECT_EQ(child<QLabel>("Label_PRorologio")->text(), QStringLiteral("Programmi da esportare separati da spazio"));
    EXPECT_TRUE(child<QLabel>("Wait_msg")->isHidden());
    EXPECT_TRUE(child<QLabel>("Wait_msg")->font().bold());
    // Frames side by side, 5775 and 4335 twips wide.
    EXPECT_EQ(child<QGroupBox>("Frame2")->x(), child<QGroupBox>("Frame1")->width() + 4);
    // At 96 dpi a pixel is 15 twips, so the second frame's 4335 twips are 289 pixels; the 4 is the
    // gap between the frames.
    EXPECT_GE(w.width(), child<QGroupBox>("Frame1")->width() + 4 + 289);
    // A size hint wider than the widget means its caption would be cut off; 2 pixels of difference
    // are allowed.
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
        EXPECT_LE(b->sizeHint().width(), b->width() + 2) << b->objectName().toStdString();
    for (QLabel* l : w.findChildren<QLabel*>())
        EXPECT_LE(l->sizeHint().width(), l->width() + 2) << l->objectName().toStdString();

    const QString shots = qEnvironmentVariable("QUARVEL_SCREENSHOTS");
    if (shots.isEmpty())
        return;
    w.show();
    // Puts the wait label and a message on show by hand, so the picture has them without a job
    // running.
    child<QLabel>("Wait_msg")->show();
    child<QPlainTextEdit>("Import_analisi")->setPlainText(messaggio(1));
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(QDir(shots).filePath(QStringLiteral("setup5-stampa.png"))));
}

// The label file is written before window() builds the window, so the captions are there from the
// start. Keys in the file replace the captions, and keys it lacks fall back to a default.
TEST_F(PrintJob, CaptionsFromTheExportLanguageFile)
{
    write_labels(QStringLiteral("export"), "[FORM]\nform_caption=Stampa setup\nSource_File=Da file\n"
                                           "[CLIMAC]\nValvole=Valvole da stampare\n");
    StampaRicetteWindow& w = window();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Stampa setup"));
    EXPECT_EQ(child<QRadioButton>("source_dati_1")->text(), QStringLiteral("Da file"));
    EXPECT_EQ(child<QRadioButton>("source_dati_0")->text(), QStringLiteral("Vormex"));
    EXPECT_EQ(child<QLabel>("Label_valvole")->text(), QStringLiteral("Valvole da stampare"));
    // Without a label file this caption reads "Opzioni export"; the capital E shows that the
    // default of the missing key was applied.
    EXPECT_EQ(child<QGroupBox>("Frame1")->title(), QStringLiteral("Opzioni Export")); // the key's default
}

} // namespace
