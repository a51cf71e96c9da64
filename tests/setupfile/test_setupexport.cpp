// The export's plain parts: file name, request row and completion check, the
// order of the sections, a failing writer, and the wait driven by ticks.

#include "tests/setupfile/servedexport.h"
#include "tests/setupfile/setupfixture.h"

#include "core/makers.h"
#include "core/messages.h"
#include "link/richieste.h"
#include "link/rs485ident.h"
#include "link/tcplink.h"
#include "setupfile/header.h"
#include "setupfile/setupexport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <cerrno>
#include <cstring>

namespace {

// Shared ground for the export tests: the message texts are loaded and the table of requests is
// empty. What one test marks as asked or received in that table would otherwise count in the next.
class SetupExportLogic : public SetupFixture {
protected:
    void SetUp() override
    {
        SetupFixture::SetUp();
        STR_quarvel_trap_error = messaggi_predefiniti();
        richieste_query = {};
    }
    // Undone in the reverse order of SetUp(): this class's globals first, then the base fixture.
    void TearDown() override
    {
        richieste_query = {};
        STR_quarvel_trap_error = {};
        SetupFixture::TearDown();
    }
    // The section lines of the file, in order.
    QStringList sections() const
    {
        QStringList out;
        // The file ends its lines with CR LF and the pattern's $ matches before the LF, so the
        // optional \r has to take the CR. Without it no section line would match.
        static const QRegularExpression line(QStringLiteral("^\\[(.*)\\]\\r?$"), QRegularExpression::MultilineOption);
        auto it = line.globalMatch(QString::fromLatin1(read_setup()));
        while (it.hasNext())
            out << it.next().captured(1);
        return out;
    }
};

TEST_F(SetupExportLogic, FileNameFromMakerModelSerialAndClock)
{
    connect_m3_153_pid();
    const QDateTime at(QDate(2024, 3, 5), QTime(9, 7, 3));
    const std::optional<QString> name = nome_file_export(scheda_connessa, at);
    ASSERT_TRUE(name);
    // Date and time are written without leading zeros: 09:07:03 on 5 March gives 2024_3_5_9_7_3.
    EXPECT_EQ(*name, nome_costruttore(1) + QLatin1Char('_') + nome_modello(1, 1) + QStringLiteral("_#00A1B2C3D4E5") +
                         QStringLiteral("_2024_3_5_9_7_3.txt"));
    scheda_connessa.costruttore = 0;
    EXPECT_FALSE(nome_file_export(scheda_connessa, at));
    // The maker is made valid again, so that the unknown model alone is the reason for the missing
    // name.
    scheda_connessa.costruttore = 1;
    scheda_connessa.modello = 999;
    EXPECT_FALSE(nome_file_export(scheda_connessa, at));
}

// Left at their defaults, the parts await every block the controller supports except the offsets,
// columns 23 and 24.
const PartiAttese kSenzaOffset{};
const PartiAttese kConOffset{.offset = true};

TEST_F(SetupExportLogic, RowClearedWithTheLinkColumnsAndEveryAwaitedBlockAsked)
{
    connect_m3_153_pid();
    // The row is filled with 2, the mark of a received block. A mark left from an earlier job
    // would make the export take old data as new, so columns 0 to 26 must be cleared; column 27 is
    // not part of this row's reset.
    richieste_query[3].fill(2);
    prepara_riga_export();
    for (int c = 0; c <= 26; ++c)
        EXPECT_EQ(richieste_query[3][c], 0) << c;
    EXPECT_EQ(richieste_query[3][27], 2);

    // Column 16 depends on ZENTA_SUPPORTED and column 17 on VALV_MISCEL_SUPPORTED. The order of
    // the list is checked as well.
    EXPECT_EQ(colonne_attese(scheda_connessa, kSenzaOffset), (QList<int>{19, 8, 25, 26, 20, 18, 13, 16, 17}));
    EXPECT_EQ(colonne_attese(scheda_connessa, kConOffset), (QList<int>{19, 8, 25, 26, 20, 18, 13, 16, 17, 23, 24}));
    scheda_connessa.ZENTA_SUPPORTED = false;
    scheda_connessa.VALV_MISCEL_SUPPORTED = false;
    EXPECT_EQ(colonne_attese(scheda_connessa, kSenzaOffset), (QList<int>{19, 8, 25, 26, 20, 18, 13}));

    // The check does more than look: it marks each awaited column that is still 0 with 1, which
    // asks for the block. It returns true once each of them holds 2.
    EXPECT_FALSE(check_export_received(scheda_connessa, kConOffset));
    for (int c : {19, 8, 25, 26, 20, 18, 13, 23, 24})
        EXPECT_EQ(richieste_query[3][c], 1) << c;
    EXPECT_EQ(richieste_query[3][16], 0);
    for (int c : {19, 8, 25, 26, 20, 18, 13, 23})
        richieste_query[3][c] = 2;
    EXPECT_FALSE(check_export_received(scheda_connessa, kConOffset));
    // Received first, awaited second. Without climate and valves nine columns are awaited, and
    // column 24 is the one still open.
    EXPECT_EQ(check_export_blocchi(scheda_connessa, kConOffset), (BlocchiRicevuti{8, 9}));
    richieste_query[3][24] = 2;
    EXPECT_TRUE(check_export_received(scheda_connessa, kConOffset));

    connect_compact();
    // Column 18 still holds 2 from the full-size controller. Without clearing the row the compact
    // one, which awaits just this column, would look complete at once.
    prepara_riga_export();
    EXPECT_EQ(colonne_attese(scheda_connessa, kConOffset), (QList<int>{18}));
    EXPECT_FALSE(check_export_received(scheda_connessa, kConOffset));
    EXPECT_EQ(richieste_query[3][18], 1);
    richieste_query[3][18] = 2;
    EXPECT_TRUE(check_export_received(scheda_connessa, kConOffset));
}

// A job waits only for the blocks of the parts it takes: the network's
// always; each other block only while a box of its part is ticked or its
// list takes a number the controller holds.
TEST_F(SetupExportLogic, AwaitedBlocksAreThoseOfThePartsChosen)
{
    connect_m3_153_pid();
    SceltaExport all;
    all.orologio = QStringLiteral("1 2");
    all.ricette = QStringLiteral("1");
    all.valvole = QStringLiteral("1");
    // Starts from a full choice and switches off each box and list, so that a case can turn on one
    // part and show what that part alone awaits.
    SceltaExport none = all;
    none.pargen.fill(false);
    none.ricette_opz.fill(false);
    none.zentacontrol = false;
    none.orologio = none.ricette = none.valvole = QString();
    const auto with = [&none](const std::function<void(SceltaExport&)>& change) {
        SceltaExport s = none;
        change(s);
        return s;
    };
    struct Case {
        const char* name;
        SceltaExport scelta;
        // True for an export to a file, false for a printout. The printout does not await columns
        // 8, 23 and 24.
        bool export_job;
        QList<int> columns;
    };
    // Columns 25 and 26 stand in every row, since the network is part of every job. A box without
    // a number in its list, or a number without a box, awaits nothing more.
    const Case cases[] = {
        {"everything", all, true, {19, 8, 25, 26, 20, 18, 13, 16, 17, 23, 24}},
        {"everything printed", all, false, {19, 25, 26, 20, 18, 13, 16, 17}},
        {"nothing", none, true, {25, 26}},
        {"outputs", with([](SceltaExport& s) { s.pargen[5] = true; }), true, {19, 8, 25, 26}},
        {"outputs printed", with([](SceltaExport& s) { s.pargen[5] = true; }), false, {25, 26}},
        {"solar", with([](SceltaExport& s) { s.pargen[6] = true; }), true, {19, 25, 26, 20}},
        {"recipe part without a recipe", with([](SceltaExport& s) { s.ricette_opz[0] = true; }), true, {25, 26}},
        {"recipe without a part", with([](SceltaExport& s) { s.ricette = QStringLiteral("2"); }), true, {25, 26}},
        {"general PID printed", with([](SceltaExport& s) {
             // The recipe number is valid and a box is ticked, so neither explains the short
             // result: in a printout this part awaits no block.
             s.ricette = QStringLiteral("2");
             s.ricette_opz[8] = true;
         }),
         false, {25, 26}},
        {"recipe 6 only", with([](SceltaExport& s) {
             s.ricette = QStringLiteral("6");
             s.ricette_opz[0] = true;
         }),
         true, {25, 26}},
        {"clock event past the controller's", with([](SceltaExport& s) { s.orologio = QStringLiteral("32"); }), true,
         {25, 26}},
        {"clock event 31, on the clock's registers", with([](SceltaExport& s) { s.orologio = QStringLiteral("31"); }),
         true, {25, 26}},
        {"clock event 25", with([](SceltaExport& s) { s.orologio = QStringLiteral("25"); }), true, {25, 26, 13}},
        {"climate", with([](SceltaExport& s) { s.zentacontrol = true; }), true, {25, 26, 16}},
        {"valve", with([](SceltaExport& s) { s.valvole = QStringLiteral("3"); }), true, {25, 26, 17}},
    };
    // With 31 events on the controller, 32 fails on the controller's limit, while 31 is within it
    // and can fail just on the clock's registers.
    scheda_connessa.MAX_RTC_PROG = 31;
    scheda_connessa.MAX_VALV_MISCEL = 4;
    for (const Case& c : cases)
        EXPECT_EQ(colonne_attese(scheda_connessa, parti_attese(c.scelta, scheda_connessa, c.export_job)), c.columns)
            << c.name;
    scheda_connessa.VALV_MISCEL_SUPPORTED = false;
    // Row 14, counted from 0, is the valve case. A row inserted before it changes which case is
    // tested here.
    EXPECT_EQ(colonne_attese(scheda_connessa, parti_attese(cases[14].scelta, scheda_connessa, true)),
              (QList<int>{25, 26}));
}

TEST_F(SetupExportLogic, FullSizeOrderNetworkFirstRecipeListAsTyped)
{
    fill_data_map();
    connect_m3_153_pid();
    SceltaExport s;
    // Numbers are taken in the order typed and repeated ones are written again. The 5 is dropped,
    // because the controller has four recipes.
    s.ricette = QStringLiteral("3 1 3 5");
    // The double blank is skipped, and event 31 is dropped without stopping the export.
    s.orologio = QStringLiteral("12  7 31");
    // Text that is no number and a valve past the controller's 20 are passed over, which leaves
    // valve 2.
    s.valvole = QStringLiteral("2 x 21");
    s.ricette_opz.fill(false);
    s.ricette_opz[0] = true;
    s.ricette_opz[2] = true;
    ASSERT_TRUE(export_M2M3(setup_path(), s));
    // Both parts of a recipe are written before the next recipe starts. The network section comes
    // first although its code, 11, is the highest of the parameter codes.
    EXPECT_EQ(sections(),
              (QStringList{"Parametri_Network", "Parametri_Impostazioni", "Parametri_Temperature",
                           "Parametri_Funzionali", "Parametri_Ausiliari", "Configura_ingressi_M3", "Offset_inputs",
                           "Configura_uscite", "Configura_solare", "Parametri_Sonde", "RICETTE_COMBURENTE%3",
                           "RICETTE_ASPIRAZIONE%3", "RICETTE_COMBURENTE%1", "RICETTE_ASPIRAZIONE%1",
                           "RICETTE_COMBURENTE%3", "RICETTE_ASPIRAZIONE%3", "RTC_EVENTS%12", "RTC_EVENTS%7",
                           "ZentaControl", "MISCELATRICE%2"}));
}

TEST_F(SetupExportLogic, WithoutClimateValvesOrSolarTheirSectionsGoOrCarryNoData)
{
    fill_data_map();
    connect_m2_152_no_pid();
    scheda_connessa.SOLAR_SUPPORTED = false;
    SceltaExport s;
    // With no part ticked, the recipe number alone must not produce a section.
    s.ricette_opz.fill(false);
    s.ricette = QStringLiteral("1");
    s.valvole = QStringLiteral("1 2");
    ASSERT_TRUE(export_M2M3(setup_path(), s));
    const QStringList names = sections();
    EXPECT_FALSE(names.contains(QStringLiteral("ZentaControl")));
    EXPECT_FALSE(names.contains(QStringLiteral("MISCELATRICE%1")));
    EXPECT_FALSE(names.contains(QStringLiteral("RICETTE_COMBURENTE%1")));
    const QByteArray text = read_setup();
    // Solar is treated differently from climate and valves: its section stays in the file and its
    // keys carry -32000, or the not-found text where a name is expected. The importer turns that
    // text back into no data.
    EXPECT_TRUE(text.contains("[Configura_solare]\r\nDTO=-32000\r\nDTF=-32000\r\n"));
    EXPECT_TRUE(text.contains("Modo_reintegro=*****STRING_NOT_FOUND*******\r\n"));
}

TEST_F(SetupExportLogic, CompactWritesSixParameterSectionsAndFourRecipeParts)
{
    fill_data_map();
    connect_compact();
    SceltaExport s;
    // Recipe 2 is asked for, but the compact controller has a single recipe, so just the sections
    // ending in %1 are expected.
    s.ricette = QStringLiteral("1 2");
    ASSERT_TRUE(export_ML(setup_path(), s));
    EXPECT_EQ(sections(), (QStringList{"Parametri_Impostazioni", "Parametri_Temperature", "Parametri_Funzionali",
                                       "Parametri_Ausiliari", "Parametri_Sonde", "Configura_solare",
                                       "RICETTE_COMBURENTE%1", "RICETTE_ASPIRAZIONE%1", "RICETTE_TEMPI%1",
                                       "RICETTE_COCLEA1%1"}));
}

TEST_F(SetupExportLogic, FailingWriterStopsTheSections)
{
    fill_data_map();
    connect_m3_153_pid();
    SceltaExport s;
    // The first writer reports the folder that cannot be opened and the export stops there. If it
    // went on, each further writer would add a message of its own.
    EXPECT_FALSE(export_M2M3(data_path(QStringLiteral("no/such/folder/file.txt")), s));
    EXPECT_EQ(notes.messages.size(), 1); // the first writer's error, no more
}

// A view that records what the export shows.
class RecordingView final : public VistaExport {
public:
    // Calls are appended and not overwritten, so a test can check that the export went busy and
    // came back, in that order and once each.
    void set_occupato(bool on) override { busy << on; }
    void set_nome_file(const QString& n) override { name = n; }
    void set_analisi(const QString& t) override { analysis = t; }
    void set_pulsante_visibile(bool v) override { button_visible = v; }
    void set_liste(const QString& o, const QString& r, const QString& v) override { lists = {o, r, v}; }
    // Leaves three empty texts, which differ from the empty list the view starts with. A test can
    // thus tell cleared fields from fields that were not set.
    void cancella_campi() override { lists = {"", "", ""}; }
    void set_blocchi(const BlocchiRicevuti& b) override { blocks << b; }
    QList<bool> busy;
    QList<BlocchiRicevuti> blocks;
    QString name;
    QString analysis;
    bool button_visible = false;
    QStringList lists;
};

class SetupExportRun : public SetupExportLogic {
protected:
    void SetUp() override
    {
        SetupExportLogic::SetUp();
        connesso_TCP = true;
        // The clock is set to a fixed time, so the name of the exported file is known in advance.
        clock.set(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)));
        scelta.cartella = dir.path();
    }
    void TearDown() override
    {
        // The link flag and the request counter are globals, so they are put back for the tests
        // that follow.
        connesso_TCP = false;
        contatore_query = 0;
        SetupExportLogic::TearDown();
    }
    QStringList files() const
    {
        return QDir(dir.path()).entryList({QStringLiteral("*.txt")}, QDir::Files);
    }
    RecordingView view;
    // Declared after the view, because the exporter is constructed with it and members are built
    // in the order of their declaration.
    SetupExport exporter{view};
    // A number in each list, so that the job takes every part.
    void every_part()
    {
        scelta.orologio = scelta.ricette = scelta.valvole = QStringLiteral("1");
    }
    SceltaExport scelta;
};

TEST_F(SetupExportRun, ConnectionWatchFillsTheListsOnEveryChange)
{
    connect_m3_153_pid();
    exporter.refresh_connection();
    EXPECT_TRUE(view.button_visible);
    // Of the controller's 30 clock events, the 25 below the clock's registers.
    EXPECT_EQ(view.lists, (QStringList{lista_predefinita(25), "1 2 3 4 ", lista_predefinita(20)}));
    // A second refresh without a change of connection must not overwrite what the user has typed
    // in the meantime.
    view.lists = {"typed", "typed", "typed"};
    exporter.refresh_connection();
    EXPECT_EQ(view.lists, (QStringList{"typed", "typed", "typed"}));
    connesso_TCP = false;
    exporter.refresh_connection();
    EXPECT_FALSE(view.button_visible);
    EXPECT_EQ(view.lists, (QStringList{"", "", ""}));
}

TEST_F(SetupExportRun, NotConnectedShowsMessageOne)
{
    connesso_TCP = false;
    exporter.esegui(scelta);
    EXPECT_EQ(view.analysis, messaggio(1));
    EXPECT_EQ(notes.messages, QStringList{messaggio(1)});
    // The refusal comes before the export shows itself as busy, so there is nothing to switch
    // back.
    EXPECT_TRUE(view.busy.isEmpty());
}

TEST_F(SetupExportRun, MakerCodeZeroGivesMessageNineteenAndNoFile)
{
    connect_m3_153_pid();
    scheda_connessa.costruttore = 0;
    exporter.esegui(scelta);
    EXPECT_EQ(notes.messages, QStringList{messaggio(19)});
    EXPECT_TRUE(files().isEmpty());
    // Both names become ID_NOT_FOUND although the maker code alone was changed. The name is still
    // shown, but no file is written under it.
    EXPECT_TRUE(view.name.startsWith(QStringLiteral("ID_NOT_FOUND_ID_NOT_FOUND_#00A1B2C3D4E5_2024_3_5_9_7_3")));
    EXPECT_EQ(view.busy, (QList<bool>{true, false}));
}

TEST_F(SetupExportRun, UnwritableFolderRefusedBeforeTheHeader)
{
    connect_m3_153_pid();
    scelta.cartella = data_path(QStringLiteral("missing"));
    exporter.esegui(scelta);
    ASSERT_EQ(notes.messages.size(), 1);
    EXPECT_TRUE(notes.messages.first().startsWith(QStringLiteral("Cartella non scrivibile")));
    // The export must not create the folder that was asked for. Busy is switched off on this early
    // way out as well.
    EXPECT_FALSE(QDir(scelta.cartella).exists());
    EXPECT_EQ(view.busy, (QList<bool>{true, false}));
}

// The link as the wait sees it: on each tick of the dialog one request of
// the poll has gone out, and every blocks_every requests one more awaited
// block arrives (never, with 0).
struct PacedLink {
    int blocks_every = 0;
    int requests = 0;
    void serve()
    {
        ++requests;
        // This counter is what the export sees of the link's progress. The member above counts the
        // same requests for the test's own limits.
        ++contatore_query;
        if (blocks_every == 0 || requests % blocks_every != 0)
            return;
        // Only the first column still marked as asked is answered, and then the function returns,
        // so blocks arrive one at a time and each can be counted.
        for (int c = 1; c < kRichiesteColumns; ++c)
            if (richieste_query[3][c] == 1) {
                richieste_query[3][c] = 2;
                return;
            }
    }
};

// Runs the export with the link serving one request on each of its ticks.
void export_over(PacedLink& link, SetupExport& exporter, const SceltaExport& scelta)
{
    // The call to esegui() comes back when the job is over and the timer fires while it waits.
    // Each tick runs before its request is served, so a block that arrives is noticed on the
    // following tick.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        exporter.tick();
        link.serve();
    });
    ticker.start(1);
    exporter.esegui(scelta);
    ticker.stop();
}

// A controller that answers every request and never sends the blocks.
TEST_F(SetupExportRun, NoBlockOverTheLinksRequestsGivesMessageZeroAndNoFile)
{
    connect_m3_153_pid();
    every_part();
    // The counter starts away from 0, so the limits below hold only if the wait counts from the
    // value it found at its start.
    contatore_query = 500;
    PacedLink link;
    export_over(link, exporter, scelta);
    EXPECT_GE(link.requests, AttesaRigaExport::kRichiesteSenzaBlocchi);
    // Two requests of slack, because the tick comes before the request and the wait notices that
    // the limit was reached one tick later.
    EXPECT_LE(link.requests, AttesaRigaExport::kRichiesteSenzaBlocchi + 2);
    EXPECT_EQ(view.analysis, messaggio(0));
    EXPECT_EQ(notes.messages, QStringList{messaggio(0)});
    EXPECT_TRUE(files().isEmpty());
    EXPECT_FALSE(exporter.in_attesa());
    // Shown once, since the count did not change during the wait: none of the 11 blocks arrived.
    EXPECT_EQ(view.blocks, (QList<BlocchiRicevuti>{{0, 11}}));
}

// However many requests the whole wait takes, blocks that keep coming keep
// it going, and the view counts them up.
TEST_F(SetupExportRun, BlocksThatKeepComingKeepTheWaitGoingAndAreCounted)
{
    fill_data_map();
    connect_m3_153_pid();
    every_part();
    // One block comes after each fifth of the limit, so 11 blocks take about 11 / 5 = 2.2 times
    // the limit. A limit on the whole wait would end the job early; a limit on the time since the
    // last block does not.
    PacedLink link{AttesaRigaExport::kRichiesteSenzaBlocchi / 5};
    export_over(link, exporter, scelta);
    ASSERT_EQ(files().size(), 1) << view.analysis.toStdString();
    EXPECT_GT(link.requests, 2 * AttesaRigaExport::kRichiesteSenzaBlocchi);
    EXPECT_TRUE(notes.messages.isEmpty());
    QList<BlocchiRicevuti> counted;
    // Twelve counts are expected, from 0 before the first block to 11 after the last, with no step
    // skipped or repeated.
    for (int n = 0; n <= 11; ++n)
        counted.append({n, 11});
    EXPECT_EQ(view.blocks, counted);
}

TEST_F(SetupExportRun, DataArrivingWritesTheFileAndWriteOk)
{
    fill_data_map();
    connect_m3_153_pid();
    QTimer ticker;
    serve_export_reads(ticker, exporter);
    scelta.ricette = QStringLiteral("1");
    exporter.esegui(scelta);
    ASSERT_EQ(files().size(), 1);
    EXPECT_TRUE(files().first().endsWith(QStringLiteral("_2024_3_5_9_7_3.txt")));
    EXPECT_EQ(view.name, files().first());
    EXPECT_EQ(view.analysis, QStringLiteral("File \r\n") + QDir(dir.path()).filePath(files().first()) +
                                 QStringLiteral("\r\nwrite OK"));
    EXPECT_TRUE(notes.messages.isEmpty());
}

TEST_F(SetupExportRun, CompactOverRs485AwaitsItsRecipeColumnAndLeavesTheResultAlone)
{
    fill_data_map();
    connect_compact();
    // The serial link alone must be enough for the export to start.
    connesso_TCP = false;
    connesso_RS485 = true;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        exporter.tick();
        // Column 18 is the one block a compact controller awaits, so answering it completes the
        // wait.
        if (richieste_query[3][18] == 1)
            richieste_query[3][18] = 2;
    });
    ticker.start(1);
    // This text has to survive: unlike the full-size export, the compact one does not show its
    // result here.
    view.analysis = QStringLiteral("earlier");
    exporter.esegui(scelta);
    // Cleared before the first ASSERT, which would leave the test at once and keep the link flag
    // set, since this class's TearDown() resets just the TCP one.
    connesso_RS485 = false;
    ASSERT_EQ(files().size(), 1);
    EXPECT_TRUE(files().first().contains(QStringLiteral("_MLM3_2024_3_5_9_7_3")));
    EXPECT_EQ(view.analysis, QStringLiteral("earlier"));
    const QByteArray text = [&] {
        QFile f(QDir(dir.path()).filePath(files().first()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Five parameter sections, the solar one and four recipe parts make the ten sections of a
    // compact export.
    EXPECT_EQ(text.count("[Parametri_"), 5);
    EXPECT_EQ(text.count("[Configura_solare]"), 1);
    EXPECT_EQ(text.count("[RICETTE_"), 4);
}

TEST_F(SetupExportRun, AWriteFailingAfterTheWaitShowsTheFileAndTheSystemsReason)
{
    fill_data_map();
    connect_m3_153_pid();
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // The file cannot be written: a folder stands in its place.
        QDir().mkpath(QDir(dir.path()).filePath(exporter.nome_file_export()));
        exporter.tick();
        for (int c = 1; c < kRichiesteColumns; ++c)
            if (richieste_query[3][c] == 1)
                richieste_query[3][c] = 2;
    });
    ticker.start(1);
    exporter.esegui(scelta);
    const QString path = QDir(dir.path()).filePath(exporter.nome_file_export());
    // The expected text ends with the system's own wording for EISDIR, so the test holds for any
    // locale of the machine.
    const QString text = QDir::toNativeSeparators(path) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(EISDIR));
    EXPECT_EQ(notes.messages, QStringList{text});
    EXPECT_EQ(view.analysis, text);
    EXPECT_TRUE(log_texts().contains(QStringLiteral("Export_ricette() ERROR: ") + text)) << log_texts().join('\n').toStdString();
    EXPECT_TRUE(QFileInfo(path).isDir());
    // No temporary file may stay behind after the failed write. Hidden files are listed too, since
    // such a file might not be visible otherwise.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".part-")).isEmpty());
}

TEST_F(SetupExportRun, GivingUpOnCloseWritesNothingAndLeavesAnEarlierFileWithoutAMessage)
{
    connect_m3_153_pid();
    // An earlier file of the name the export takes.
    const QString earlier = QDir(dir.path()).filePath(testo_nome_file_export(scheda_connessa, clock.local_now()));
    write_file(earlier, "earlier export\r\n");
    // Fires while esegui() is waiting; called before it, there would be no wait to give up.
    QTimer::singleShot(1, [&] { exporter.abbandona(); });
    exporter.esegui(scelta);
    EXPECT_EQ(files(), QStringList{QFileInfo(earlier).fileName()});
    QFile kept(earlier);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "earlier export\r\n");
    EXPECT_TRUE(notes.messages.isEmpty());
    EXPECT_FALSE(exporter.in_attesa());
    EXPECT_EQ(view.busy, (QList<bool>{true, false}));
}

TEST_F(SetupExportRun, ALinkClosedDuringTheWaitEndsItAtOnceWithoutAFile)
{
    connect_m3_153_pid();
    // No tick comes: only the closed link can end the wait before the time
    // without a block runs out.
    bool deadline_near = false;
    // The flag is all that changes. The wait has to look at the link by itself, since nothing
    // calls tick() here.
    QTimer::singleShot(1, [] { connesso_TCP = false; });
    // Marks half of the time allowed without requests. If the wait ended by running out of time
    // instead of seeing the closed link, this timer would have fired before esegui() returned.
    QTimer::singleShot(AttesaRigaExport::tempo_senza_richieste_ms() / 2, [&] { deadline_near = true; });
    exporter.esegui(scelta);
    EXPECT_FALSE(deadline_near) << "the wait went on after the link had closed";
    EXPECT_FALSE(exporter.in_attesa());
    EXPECT_TRUE(files().isEmpty());
}

} // namespace
