// The clock events and mixing valves of an imported setup file as their
// windows offer them, the printout prints them and a drop writes them: only
// entries the file holds, nothing of a file imported earlier, and an entry
// the file holds beyond what the import takes said as such. One table of
// cases for both arrays; the files are written here by hand, the controller
// is the simulator, and its write log judges what reached it.

#include "tests/setupfile/windows/importedfilefixture.h"

#include "editors/valvole.h"
#include "settings/rtc.h"

#include <QComboBox>
#include <QRegularExpression>

namespace {

struct EntryCase {
    const char* name;
    const char* login;   // the simulator's count of this array
    int controller;      // that count
    int header_max;      // the header's count of the files
    const char* section; // base name with its "%"
    const char* control; // the field dropped
    int first_register;  // of that field in entry 1
    int stride;
    const char* absent;  // what the import says of listed entries the file lacks
    int beyond;          // an entry the file may hold that the import cannot take
    const char* beyond_word;
};

const EntryCase kCases[] = {
    {"clock_events", "rtc", 10, 30, "RTC_EVENTS%", "RTC_evento_0", 8000, 4,
     "Eventi orologio non presenti nel file, saltati: ", 26,
     "Evento orologio 26 escluso: starebbe sui registri dell'orologio (da 8100); valgono solo gli eventi 1-25"},
    {"mixing_valves", "valves", 8, 8, "MISCELATRICE%", "Valvola_misc_0", 1101, 9,
     "Valvole miscelatrici non presenti nel file, saltate: ", 12,
     "Valvole miscelatrici oltre le 11 importabili, saltate: 12"},
};

void PrintTo(const EntryCase& c, std::ostream* os)
{
    *os << c.name;
}

bool is_events(const EntryCase& c)
{
    return QByteArray(c.login) == "rtc";
}

// The dropped field of entry n in a file written with shift (an hour for the
// clock events, the outlet minimum for the valves).
int field_value(const EntryCase& c, int n, int shift)
{
    return is_events(c) ? n + shift : n * 10 + shift;
}

// A setup file whose header lists `listed` and that holds the sections `held`.
QByteArray entries_file(const EntryCase& c, int max, const QList<int>& listed, const QList<int>& held, int shift)
{
    HeaderLists h;
    (is_events(c) ? h.max_events : h.max_valves) = max;
    (is_events(c) ? h.events : h.valves) = listed;
    QByteArray text = global_section(h);
    for (int n : held) {
        text += '[' + QByteArray(c.section) + QByteArray::number(n) + "]\r\n";
        const QByteArray value = QByteArray::number(field_value(c, n, shift));
        if (is_events(c))
            text += "HH=" + value + "\r\nMM=15\r\nDay_of_week=LUN\r\nCMD=CALD_ON\r\n\r\n";
        else
            text += "VM0_modo=AUTO\r\nPMP_modo=OFF\r\nTHM_miscelatr=" + value + "\r\nTHX_miscelatr=70\r\n\r\n";
    }
    return text;
}

QList<int> one_to(int last)
{
    QList<int> out;
    for (int n = 1; n <= last; ++n)
        out << n;
    return out;
}

constexpr int kFullShift = 3;
constexpr int kShortShift = 6;

class FileEntries : public ImportedFileSim {
protected:
    void TearDown() override
    {
        window_.reset();
        ImportedFileSim::TearDown();
    }

    void connect_controller(const EntryCase& c)
    {
        QFile common(QStringLiteral(SETUP_SEEDS "/export_pid.txt"));
        ASSERT_TRUE(common.open(QIODevice::ReadOnly));
        const QString seed = dir.filePath(QStringLiteral("entries.txt"));
        write_file(seed, common.readAll() + "\nlogin " + c.login + '=' + QByteArray::number(c.controller) + '\n');
        connect_sim_file(seed);
    }

    // The array's window once the controller's entries are read.
    DataWindow& window(const EntryCase& c)
    {
        if (!window_) {
            qint16* cell = is_events(c) ? &richieste_query[kRtcRow][kRtcEventsColumn]
                                        : &richieste_query[kValvoleRow][kValvoleColumn];
            if (is_events(c))
                window_ = std::make_unique<RTC>();
            else
                window_ = std::make_unique<Valvole_miscelatrici>();
            EXPECT_TRUE(wait_until([cell] { return *cell == 2; }, 10000)) << "the entries were not read";
            window_->display_tick();
        }
        return *window_;
    }
    QStringList file_items(const EntryCase& c)
    {
        QStringList out;
        QComboBox* selector = window(c).sel_ricetta();
        for (int i = 0; i < selector->count(); ++i)
            if (selector->itemText(i).startsWith(QStringLiteral("File n.")))
                out << selector->itemText(i);
        return out;
    }
    // Shows the file's entry n and drops the field onto the controller.
    bool drop_entry(const EntryCase& c, int n)
    {
        return drop_file_item(window(c), QStringLiteral("File n.%1").arg(n), c.control);
    }
    // The writes the simulator logged into entries from..last of the array.
    QStringList writes_into(const EntryCase& c, int from, int last)
    {
        QStringList out;
        static const QRegularExpression addr(QStringLiteral("addr=(\\d+)"));
        const int base = c.first_register - (is_events(c) ? 0 : 1);
        for (const QString& line : sim.writes()) {
            const int reg = addr.match(line).captured(1).toInt();
            if (reg >= base + (from - 1) * c.stride && reg < base + last * c.stride)
                out << line;
        }
        return out;
    }
    // The entry numbers the printout from the file holds.
    QStringList printed(const EntryCase& c)
    {
        const RecordingLinePrinter& recording = print_from_file();
        if (is_events(c))
            return rtc_rows(recording);
        static const QRegularExpression valve(QStringLiteral("^Valvole miscelatrici n\\.(\\d+):$"));
        QStringList out;
        for (const QString& heading : headings(recording)) {
            const QRegularExpressionMatch m = valve.match(heading);
            if (m.hasMatch())
                out << m.captured(1);
        }
        return out;
    }

    std::unique_ptr<DataWindow> window_;
};

// An older file whose header lists entries 1 to 5 and that holds 1 to 3,
// imported alone and after a full file (entries 1 to the controller's
// count): the window offers the file's entries 1 to 3 only, a drop of each
// writes the older file's value, nothing reaches the controller's entries 4
// and beyond, and the printout from the file has entries 1 to 3 only.
class ShortFile : public FileEntries, public ::testing::WithParamInterface<std::tuple<EntryCase, bool>> {};

TEST_P(ShortFile, EntryTheFileDoesNotHoldIsNeitherOfferedNorWrittenNorPrinted)
{
    const auto& [c, after_full] = GetParam();
    connect_controller(c);
    if (after_full) {
        import("full.txt", entries_file(c, c.header_max, one_to(c.controller), one_to(c.controller), kFullShift));
        EXPECT_GE(file_items(c).size(), c.controller);
        window_.reset();
    }
    const EsitoImport esito = import("short.txt", entries_file(c, c.header_max, one_to(5), one_to(3), kShortShift));
    EXPECT_TRUE(esito.avviso.contains(QLatin1String(c.absent) + QStringLiteral("4 5"))) << esito.avviso.toStdString();

    EXPECT_EQ(file_items(c), (QStringList{"File n.1", "File n.2", "File n.3"}));
    // Entries 4 and 5 are listed but not held, 6 is not listed: none can be
    // chosen. Were one offered, its drop would go out before the last below.
    for (int n = 4; n <= 6; ++n)
        EXPECT_FALSE(drop_entry(c, n)) << "File n." << n;
    for (int n = 1; n <= 3; ++n) {
        EXPECT_TRUE(drop_entry(c, n)) << n << ": " << window(c).drop_refused().toStdString();
        EXPECT_TRUE(sim.wait_exact_line(QStringLiteral("WRITE fc=6 addr=%1 value=%2")
                                            .arg(c.first_register + (n - 1) * c.stride)
                                            .arg(field_value(c, n, kShortShift)),
                                        10000))
            << n << ": " << sim.writes().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_TRUE(writes_into(c, 4, c.controller).isEmpty())
        << writes_into(c, 4, c.controller).join(QLatin1Char('|')).toStdString();

    EXPECT_EQ(printed(c), (QStringList{"1", "2", "3"}));
}

INSTANTIATE_TEST_SUITE_P(Imports, ShortFile, ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<EntryCase, bool>>& param) {
                             return std::string(std::get<0>(param.param).name) +
                                    (std::get<1>(param.param) ? "_after_a_full_file" : "_alone");
                         });

// A hand-made file holding an entry the import cannot take (a clock event
// past the 25th, on the clock's registers, a valve past the eleven an
// imported setup holds): the import says
// so, not that the file lacks it, and the window offers the others.
class EntryBeyond : public FileEntries, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntryBeyond, IsSaidAsSuch)
{
    const EntryCase& c = GetParam();
    connect_controller(c);
    const QList<int> numbers{1, 2, 3, c.beyond};
    const EsitoImport esito = import("beyond.txt", entries_file(c, c.beyond, numbers, numbers, kFullShift));
    EXPECT_TRUE(esito.avviso.contains(QLatin1String(c.beyond_word))) << esito.avviso.toStdString();
    EXPECT_FALSE(esito.avviso.contains(QStringLiteral("non presenti nel file"))) << esito.avviso.toStdString();
    EXPECT_EQ(file_items(c), (QStringList{"File n.1", "File n.2", "File n.3"}));
}

INSTANTIATE_TEST_SUITE_P(Imports, EntryBeyond, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EntryCase>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
