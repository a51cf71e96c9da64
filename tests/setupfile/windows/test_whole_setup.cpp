// A setup taken whole and kept whole, the dialogs worked by clicks against
// the controller simulator: every clock event and mixing valve the controller
// has goes through export, import and printout; a block the controller
// refuses stops only a job that chose its part; the last import stays in
// force until another file is read; a recipe part not imported is not
// printed, and the drop of any window's "Not data" field is refused with a
// word. The
// simulator's seed gives the expected values, its write log judges drops.

#include "tests/setupfile/windows/clickedsetup.h"
#include "tests/setupfile/windows/partsfiles.h"
#include "tests/setupfile/windows/recipedrop.h"

#include "coreui/valuefields.h"
#include "datawindow/writepath.h"
#include "editors/configio.h"
#include "editors/pargen.h"
#include "editors/ricette.h"
#include "editors/valvole.h"
#include "editors/zentacontrol.h"
#include "settings/network.h"
#include "settings/rtc.h"

#include <QLabel>
#include <QRegularExpression>

#include <functional>
#include <utility>

namespace {

// Names of the day and command codes of a clock event in a setup file.
const char* const kDays[] = {"LUN", "MART", "MERC", "GIOV", "VEN", "SAB", "DOM", "LUN_VEN", "SAB_DOM", "LUN_DOM"};
const char* const kCommands[] = {"DISABLED", "CALD_ON",  "CALD_OFF", "ZENTA_NIGHT", "ZENTA_DAY",
                                 "PRESET1",  "PRESET2", "PRESET3",  "PRESET4"};

// Clock event n of the seed of shift: its four registers (8000 + 4(n-1)).
std::array<int, 4> seeded_event(int n, int shift)
{
    return {(n - 1) % 20 + shift, n + shift, (n - 1) % 9 + shift, (n - 1) % 8 + shift};
}

class WholeSetup : public ClickedSetup {
protected:
    void SetUp() override
    {
        ClickedSetup::SetUp();
        allow_recipe_drops();
    }
    // Logs in to the simulator holding the seed (the link to an earlier one
    // closed first).
    void connect_seed(const QByteArray& seed, QStringList options = {})
    {
        if (connesso_TCP) {
            connetti_TCP(sim_port, QStringLiteral("127.0.0.1")); // the connection button closes it
            hang_up();
        }
        const QString path = dir.filePath(QStringLiteral("seed_%1.txt").arg(++seeds_));
        write_file(path, seed);
        connect_sim_file(path, options);
    }
    // A real export of the controller of the shift, kept as name.
    QString export_of(int shift, const char* name)
    {
        connect_seed(parts_seed(shift));
        const QByteArray file = export_by_click();
        EXPECT_FALSE(file.isEmpty()) << analysis().toStdString();
        const QString path = dir.filePath(QLatin1String(name));
        write_file(path, file);
        return path;
    }
    int seeds_ = 0;
};

// What every job says, once, of a source with 31 clock events.
const QString kLeftOut = QStringLiteral("Eventi orologio 26-31 esclusi: starebbero sui registri dell'orologio (da "
                                        "8100); valgono solo gli eventi 1-25");

// The read requests of the simulator's log that reach a register of the
// clock (8100 to 8104) or past it up to event 31's last (8123), the clock's
// own read of 8100 to 8104 apart.
QStringList reads_on_the_clock(const QStringList& lines)
{
    static const QRegularExpression read(QStringLiteral("^READ fc=(3|4) addr=(\\d+) count=(\\d+)$"));
    QStringList out;
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = read.match(line);
        if (!m.hasMatch())
            continue;
        const int first = m.captured(2).toInt();
        const int last = first + m.captured(3).toInt() - 1;
        const bool clock = first == 8100 && last == 8104;
        if (!clock && first <= 8123 && last >= 8100)
            out << line;
    }
    return out;
}

// The numbers of the sections named base in the file, in file order.
QList<int> section_numbers(const QByteArray& file, const QByteArray& base)
{
    QList<int> out;
    static const QRegularExpression line(QStringLiteral("^\\[([A-Z_0-9]+)%(\\d+)\\]\\r?$"),
                                         QRegularExpression::MultilineOption);
    QRegularExpressionMatchIterator it = line.globalMatch(QString::fromLatin1(file));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1).toLatin1() == base)
            out << m.captured(2).toInt();
    }
    return out;
}

// The lines of a dialog's analysis box.
QStringList lines_of(QString text)
{
    text.remove(QLatin1Char('\r'));
    return text.split(QLatin1Char('\n'));
}

QList<int> one_to(int last)
{
    QList<int> out;
    for (int n = 1; n <= last; ++n)
        out << n;
    return out;
}

// A controller that reports 31 clock events (and 21 mixing valves): no
// register of the clock is read as an event; the export writes events 1 to
// 25 with the simulator's values and says once why the others are left out;
// the import takes the 25, the clock window offers them and says the same
// line once, the printouts from the file and from the controller print the
// 25 and say it once; a drop of each of the file's 25 events writes it to
// the controller, and nothing reaches the clock's registers.
TEST_F(WholeSetup, ClockEventsBelowTheClockGoThroughExportImportPrintAndDrop)
{
    // The same controller with every value one more: the drops' source.
    connect_seed(parts_seed(1, 31, 21));
    const QByteArray shifted = export_by_click();
    connect_seed(parts_seed(0, 31, 21), {QStringLiteral("--log-reads")});
    const QByteArray file = export_by_click();
    ASSERT_FALSE(file.isEmpty()) << analysis().toStdString();
    EXPECT_EQ(reads_on_the_clock(sim.lines()), QStringList()) << sim.lines().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(section_numbers(file, "RTC_EVENTS"), one_to(25));
    const QStringList said = lines_of(analysis());
    EXPECT_EQ(said.filter(QStringLiteral("Eventi orologio")), QStringList{kLeftOut}) << analysis().toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("write OK"))) << analysis().toStdString();
    const std::array<int, 4> e25 = seeded_event(25, 0);
    EXPECT_EQ(section_of(file, "RTC_EVENTS%25"),
              "[RTC_EVENTS%25]\r\nHH=" + QByteArray::number(e25[0]) + "\r\nMM=" + QByteArray::number(e25[1]) +
                  "\r\nDay_of_week=" + kDays[e25[2]] + "\r\nCMD=" + kCommands[e25[3]] + "\r\n");
    // Valve 21's registers hold their own addresses: 1280 to 1288.
    EXPECT_TRUE(section_of(file, "MISCELATRICE%21").contains("\r\nTHM_miscelatr=1281\r\n"))
        << file.right(600).toStdString();

    // The controller's own events: 25 offered, the line said once.
    DataWindow& rtc = open<RTC>();
    QStringList controller_items;
    for (int n = 1; n <= 25; ++n)
        controller_items << QStringLiteral("Vormex n.%1").arg(n);
    QStringList offered;
    for (int i = 0; i < rtc.sel_ricetta()->count(); ++i)
        offered << rtc.sel_ricetta()->itemText(i);
    EXPECT_EQ(offered, controller_items);
    rtc.display_tick();
    auto* line = child<QLabel>(rtc, "Label_eventi_esclusi");
    EXPECT_EQ(line->text(), kLeftOut);
    EXPECT_FALSE(line->isHidden());

    // The file of the controller with values one more, imported: the 25
    // events read, offered and printed; the others said once.
    const QString path = dir.filePath(QStringLiteral("whole.txt"));
    write_file(path, shifted);
    import_by_click(path);
    const QString imported = import_analysis();
    EXPECT_TRUE(imported.startsWith(QStringLiteral("Setup caricato correttamente"))) << imported.toStdString();
    EXPECT_TRUE(imported.contains(QStringLiteral("Eventi orologio importati, elenco del file: ") + one_to_text(25)))
        << imported.toStdString();
    EXPECT_EQ(lines_of(imported).filter(QStringLiteral("esclusi")), QStringList{kLeftOut})
        << imported.toStdString();
    EXPECT_TRUE(imported.contains(QStringLiteral("Valvole miscelatrici oltre le 11 importabili, saltate: 12 13 14 15 "
                                                 "16 17 18 19 20 21")))
        << imported.toStdString();
    QStringList file_events;
    for (int n = 1; n <= 25; ++n)
        file_events << QStringLiteral("File n.%1").arg(n);
    EXPECT_EQ(file_items(rtc), file_events);
    EXPECT_EQ(line->text(), kLeftOut);

    QStringList all_events;
    for (int n = 1; n <= 25; ++n)
        all_events << QString::number(n);
    EXPECT_EQ(rtc_rows(print_by_click(1)), all_events);
    EXPECT_EQ(lines_of(print_analysis()).filter(QStringLiteral("Eventi orologio")),
              QStringList{kLeftOut});
    const RecordingLinePrinter& from_controller = print_by_click(0);
    EXPECT_EQ(rtc_rows(from_controller), all_events);
    EXPECT_TRUE(headings(from_controller).contains(QStringLiteral("Valvole miscelatrici n.21:")))
        << headings(from_controller).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(print_analysis(), kLeftOut);

    // Each of the file's events dropped: its minute (the seed's n + 1)
    // reaches the controller's event n, and no write reaches the clock.
    QStringList expected;
    for (int n = 1; n <= 25; ++n) {
        ASSERT_TRUE(drop_file_item(rtc, QStringLiteral("File n.%1").arg(n), "RTC_evento_1"))
            << n << ": " << rtc.drop_refused().toStdString();
        expected << QStringLiteral("WRITE fc=6 addr=%1 value=%2").arg(8000 + 4 * (n - 1) + 1).arg(n + 1);
        ASSERT_TRUE(sim.wait_exact_line(expected.last(), 10000)) << expected.last().toStdString();
    }
    static const QRegularExpression on_clock(QStringLiteral("addr=81([0-1]\\d|2[0-3]) "));
    EXPECT_TRUE(sim.writes().filter(on_clock).isEmpty()) << sim.writes().join(QLatin1Char('|')).toStdString();
    for (const QString& write : expected)
        EXPECT_TRUE(sim.writes().contains(write)) << write.toStdString();
}

// An older file that holds clock events past the 25th (it lists 1 to 5 and
// 26 to 31), four recipes and two valves, imported after a whole one: the
// print dialog's lists are the older file's, the printout prints what they
// say, the events past the 25th are said once by the import and by the
// printout, and the clock window neither offers nor writes them.
TEST_F(WholeSetup, PrintListsFollowTheFileImportedLast)
{
    const QString whole = export_of(0, "whole.txt");
    const QList<int> events{1, 2, 3, 4, 5, 26, 27, 28, 29, 30, 31};
    QByteArray text = global_section({5, {1, 2, 3, 4}, 31, events, 4, {1, 2}});
    for (int n = 1; n <= 4; ++n)
        text += "[RICETTE_COMBURENTE%" + QByteArray::number(n) + "]\r\nVVx0=" + QByteArray::number(60 + n) + "\r\n\r\n";
    for (int n : events)
        text += "[RTC_EVENTS%" + QByteArray::number(n) + "]\r\nHH=" + QByteArray::number(n % 24) +
                "\r\nMM=" + QByteArray::number(n) + "\r\nDay_of_week=LUN\r\nCMD=CALD_ON\r\n\r\n";
    for (int n = 1; n <= 2; ++n)
        text += "[MISCELATRICE%" + QByteArray::number(n) + "]\r\nVM0_modo=AUTO\r\nPMP_modo=OFF\r\nTHM_miscelatr=" +
                QByteArray::number(40 + n) + "\r\n\r\n";
    const QString older = dir.filePath(QStringLiteral("older.txt"));
    write_file(older, text);

    import_by_click(whole);
    print_by_click(1);
    const auto list = [this](const char* name) { return child<QLineEdit>(print_window(), name)->text().trimmed(); };
    EXPECT_EQ(list("Export_orologio"), one_to_text(25));
    EXPECT_EQ(list("Export_ricette"), one_to_text(5));
    EXPECT_EQ(list("Export_valvole"), one_to_text(4));

    import_by_click(older);
    const QString imported = import_analysis();
    ASSERT_TRUE(imported.startsWith(QStringLiteral("Setup caricato correttamente"))) << imported.toStdString();
    EXPECT_EQ(lines_of(imported).filter(QStringLiteral("esclusi")), QStringList{kLeftOut})
        << imported.toStdString();
    const RecordingLinePrinter& printed = print_by_click(1);
    EXPECT_EQ(list("Export_orologio"), one_to_text(5));
    EXPECT_EQ(list("Export_ricette"), one_to_text(4));
    EXPECT_EQ(list("Export_valvole"), one_to_text(2));
    EXPECT_EQ(rtc_rows(printed), one_to_text(5).split(QLatin1Char(' ')));
    EXPECT_EQ(print_analysis(), kLeftOut);

    DataWindow& rtc = open<RTC>();
    EXPECT_EQ(file_items(rtc), (QStringList{"File n.1", "File n.2", "File n.3", "File n.4", "File n.5"}));
    EXPECT_FALSE(drop_file_item(rtc, QStringLiteral("File n.26"), "RTC_evento_1"));
}

// A block the controller refuses, of a part the job does not take (its box
// unticked or its list emptied by the user): the export writes its file and
// the printout prints; with the part chosen the refusal still stops the job.
struct RefusedPart {
    const char* name;
    int address;         // the refused block's first register
    const char* control; // the box unticked or the list emptied
    bool list;
};

const RefusedPart kRefusedParts[] = {
    {"climate", 1300, "Export_Zentacontrol", false},
    {"mixing_valves", 1100, "Export_valvole", true},
    {"clock_events", 8000, "Export_orologio", true},
    {"recipes", 20000, "Export_ricette", true},
};

void PrintTo(const RefusedPart& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedBlock : public WholeSetup, public ::testing::WithParamInterface<std::tuple<RefusedPart, bool>> {};

TEST_P(RefusedBlock, StopsOnlyAJobThatChoseItsPart)
{
    const auto& [c, print] = GetParam();
    connect_seed(parts_seed(0), {QStringLiteral("--refuse-read"), QString::number(c.address)});
    QWidget& dialog = print ? static_cast<QWidget&>(print_window()) : export_window();
    if (print)
        print_window().Timer_export_Timer();
    const QString refusal = QStringLiteral("il controllore rifiuta il blocco %1").arg(c.address);

    // Chosen: refused, said, nothing written or printed.
    if (print) {
        print_by_click(0);
        EXPECT_FALSE(printer_.recording.transcript().contains(QStringLiteral("{end}")));
        EXPECT_TRUE(print_analysis().contains(refusal)) << print_analysis().toStdString();
    } else {
        EXPECT_TRUE(export_by_click().isEmpty());
        EXPECT_TRUE(analysis().contains(refusal)) << analysis().toStdString();
    }

    if (c.list)
        empty_list(dialog, c.control);
    else
        untick(dialog, c.control);
    if (print) {
        const RecordingLinePrinter& printed = print_by_click(0);
        EXPECT_FALSE(print_analysis().contains(refusal)) << print_analysis().toStdString();
        EXPECT_TRUE(printed.transcript().contains(QStringLiteral("{end}")));
        EXPECT_EQ(notes.messages.filter(refusal).size(), 1) << notes.messages.join(QLatin1Char('|')).toStdString();
    } else {
        const QByteArray file = export_by_click();
        EXPECT_FALSE(file.isEmpty()) << analysis().toStdString();
        EXPECT_TRUE(analysis().contains(QStringLiteral("write OK"))) << analysis().toStdString();
        EXPECT_TRUE(file.contains("[Parametri_Network]"));
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, RefusedBlock, ::testing::Combine(::testing::ValuesIn(kRefusedParts), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<RefusedPart, bool>>& param) {
                             return std::string(std::get<0>(param.param).name) +
                                    (std::get<1>(param.param) ? "_print" : "_export");
                         });

// FA imported by clicks; then the file chooser cancelled, the name box
// emptied and imported, a file that cannot be read imported: none of them
// reads a file, so FA stays in force: the windows offer it as before, the
// dialog says it is loaded, the printout from the file is the same.
TEST_F(WholeSetup, LastImportStaysUntilAnotherFileIsRead)
{
    const QString fa = export_of(0, "FA.txt");
    import_by_click(fa);
    const QString loaded = import_analysis();
    ASSERT_TRUE(loaded.startsWith(QStringLiteral("Setup caricato correttamente"))) << loaded.toStdString();
    const QStringList offered_rtc = file_items(open<RTC>());
    const QStringList offered_recipes = file_items(open<Ricette>());
    const QStringList offered_valves = file_items(open<Valvole_miscelatrici>());
    ASSERT_EQ(offered_rtc.size(), 25);
    const QStringList printed = print_by_click(1).lines();
    ASSERT_TRUE(printed.join(QLatin1Char('\n')).contains(QStringLiteral("FA.txt")));
    const auto unchanged = [&](const char* after) {
        EXPECT_EQ(file_items(open<RTC>()), offered_rtc) << after;
        EXPECT_EQ(file_items(open<Ricette>()), offered_recipes) << after;
        EXPECT_EQ(file_items(open<Valvole_miscelatrici>()), offered_valves) << after;
        EXPECT_EQ(print_by_click(1).lines(), printed) << after;
        EXPECT_TRUE(drop_file_item(open<RTC>(), QStringLiteral("File n.5"), "RTC_evento_1")) << after;
    };

    choose(QString()); // Escape in the chooser
    EXPECT_EQ(child<QLineEdit>(import_window(), "Import_nomefile")->text(), fa);
    EXPECT_EQ(import_analysis(), loaded);
    unchanged("a cancelled chooser");

    child<QLineEdit>(import_window(), "Import_nomefile")->clear();
    click(child<QPushButton>(import_window(), "Import_file"));
    EXPECT_EQ(notes.messages.last(), messaggio(3));
    unchanged("an import without a name");

    import_by_click(dir.filePath(QStringLiteral("gone.txt")));
    EXPECT_EQ(notes.messages.last(), messaggio(2));
    unchanged("a file that cannot be read");
}

// FA, then FB with "Ventilatore primaria" unticked by a click: the printout
// from the file has FB's other recipe tables but none of the primary air;
// the recipe window shows that part as "Not data", and its drop is refused
// with a word on panel 8, nothing written.
TEST_F(WholeSetup, RecipePartNotImportedIsNeitherPrintedNorDropped)
{
    const QString fb = export_of(1, "FB.txt");
    const QString fa = export_of(0, "FA.txt");
    import_by_click(fa);
    untick(import_window(), "Export_ricette_opz_0");
    import_by_click(fb);
    ASSERT_TRUE(import_analysis().startsWith(QStringLiteral("Setup caricato correttamente")));

    const QStringList pages = headings(print_by_click(1));
    EXPECT_TRUE(pages.contains(QStringLiteral("Aria secondaria n.1:"))) << pages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(pages.filter(QStringLiteral("Aria comburente")).isEmpty())
        << pages.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(printer_.recording.lines().join(QLatin1Char('\n')).contains(QStringLiteral("-32000")));

    DataWindow& recipes = open<Ricette>();
    EXPECT_FALSE(drop_file_item(recipes, QStringLiteral("Ricetta file n.1"), "VxVentola_0"));
    const QString said = recipes.drop_refused();
    EXPECT_TRUE(said.contains(QStringLiteral("Not written"))) << said.toStdString();
    EXPECT_EQ(status.panels.value(kDropStatusPanel), said);
    // The secondary air of FB's recipe 1 still goes out: register 20008 + 1.
    ASSERT_TRUE(drop_file_item(recipes, QStringLiteral("Ricetta file n.1"), "VsVentola_0"))
        << recipes.drop_refused().toStdString();
    EXPECT_TRUE(sim.wait_exact_line(QStringLiteral("WRITE fc=6 addr=20008 value=20009"), 10000));
    static const QRegularExpression primary(QStringLiteral("addr=200(0[0-7]) "));
    EXPECT_TRUE(sim.writes().filter(primary).isEmpty()) << sim.writes().join(QLatin1Char('|')).toStdString();
}

// FA with every section kept and every key taken out: the import reads
// each part, and the file holds no value of any field.
QByteArray hollow(const QByteArray& file)
{
    QByteArray out;
    bool header = false;
    for (const QByteArray& line : file.split('\n')) {
        const QByteArray t = line.trimmed();
        if (t.startsWith('['))
            header = t == "[GLOBAL]";
        if (header || !t.contains('='))
            out += line + '\n';
    }
    return out;
}

// Every window that offers the hollow file shows its fields as "Not data";
// a drop of each such field of each of the file's records is refused with
// its word on panel 8, and nothing reaches the controller.
TEST_F(WholeSetup, EveryNotDataFieldsDropIsRefusedWithAWord)
{
    const QString fa = export_of(0, "FA.txt");
    const QString path = dir.filePath(QStringLiteral("hollow.txt"));
    write_file(path, hollow(read(fa)));
    import_by_click(path);
    ASSERT_TRUE(import_analysis().startsWith(QStringLiteral("Setup caricato correttamente")));

    const std::pair<const char*, std::function<DataWindow&()>> windows[] = {
        {"Pargen", [this]() -> DataWindow& { return open<Pargen>(); }},
        {"Ricette", [this]() -> DataWindow& { return open<Ricette>(); }},
        {"RTC", [this]() -> DataWindow& { return open<RTC>(); }},
        {"Valvole_miscelatrici", [this]() -> DataWindow& { return open<Valvole_miscelatrici>(); }},
        {"Zentacontrol", [this]() -> DataWindow& { return open<Zentacontrol>(); }},
        {"Config_IO", [this]() -> DataWindow& { return open<Config_IO>(); }},
        {"Network_config", [this]() -> DataWindow& { return open<Network_config>(); }},
    };
    for (const auto& [name, window] : windows) {
        DataWindow& w = window();
        int refused = 0;
        for (int i = 0; i < w.sel_ricetta()->count(); ++i) {
            w.sel_ricetta()->setCurrentIndex(i);
            if (w.selected_item().source != DataSource::File)
                continue;
            w.selector_clicked();
            w.display_tick();
            for (const FieldBinding& b : w.bindings()) {
                QWidget* field = w.control(b.control);
                if (!field || field->palette().color(QPalette::Base) != kNoDataColour)
                    continue;
                EXPECT_FALSE(w.drop_from(field)) << name << ", " << field->objectName().toStdString();
                EXPECT_TRUE(w.drop_refused().contains(QStringLiteral("Not data")))
                    << name << ", " << field->objectName().toStdString() << ": " << w.drop_refused().toStdString();
                // The panel stands the refusals one a line.
                EXPECT_TRUE(status.panels.value(kDropStatusPanel).split(QLatin1Char('\n')).contains(w.drop_refused()))
                    << name << ", " << field->objectName().toStdString();
                ++refused;
            }
        }
        EXPECT_GT(refused, 0) << name << ": no field of the file shown as Not data";
    }
    // Were a drop queued, it would go out before this coil write.
    queue_write({}, 5, 99, 1);
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("WRITE fc=5 addr=99 value=1"), 10000));
    EXPECT_EQ(sim.writes(), QStringList{QStringLiteral("WRITE fc=5 addr=99 value=1")});
}

} // namespace
