// Every window of the main window's registry that shows an imported setup
// file, after a full file (FA) and then one (FB, the same controller with
// every value one more) with a part unticked in the import or absent from
// the file: a window offers the file only for parts the last import read,
// every field of each file entry it offers is dropped onto the controller,
// and the simulator's write log may hold only FB's own values (FB's seed
// gives each) and none in the registers of the part FB did not give. Both
// files are real exports of the simulator; the controller taking the drops
// is FA's, at each pace and habit of the sweeps' peers.

#include "tests/editors/xvfb_sweep/sweepfixture.h"
#include "tests/editors/xvfb_sweep/sweeppeers.h"
#include "tests/setupfile/windows/partsfiles.h"

#include "core/enumnames.h"
#include "core/makers.h"
#include "core/messages.h"
#include "core/valuedisplay.h"
#include "core/wait.h"
#include "datawindow/datawindow.h"
#include "editors/configiofields.h"
#include "editors/pargen.h"
#include "editors/ricette.h"
#include "editors/valvole.h"
#include "editors/zentacontrol.h"
#include "link/connection.h"
#include "link/richieste.h"
#include "mainwin/quarvel_mdi.h"
#include "settings/network.h"
#include "settings/rtc.h"
#include "setupfile/setupimport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <functional>

namespace {

using Registers = QList<std::pair<int, int>>; // first and last of each range

// A part of the setup file, and how FB comes without it: its boxes unticked
// in the import, or its sections taken out of the file.
struct Part {
    const char* name;
    std::function<void(SceltaImport&)> untick;
    std::function<bool(const QByteArray&)> absent; // section names
    QStringList windows;                           // the windows that show nothing else
    Registers registers;                           // where its values go on the controller
};

const Registers kGeneralRegisters{{600, 610}, {700, 713}, {800, 821}, {900, 926}, {1000, 1016}, {7000, 7011}};
const Registers kInOutRegisters{{6700, 6721}, {6800, 6808}, {6900, 6923}};
const Registers kClimateRegisters{{1300, 1306}};
const Registers kNetworkRegisters{{6950, 6961}, {7100, 7109}};
const Registers kRecipeRegisters{{20000, 20404}};
const Registers kEventRegisters{{8000, 8119}};
const Registers kValveRegisters{{1100, 1135}};

void untick_boxes(SceltaImport& s, std::initializer_list<int> boxes)
{
    for (int box : boxes)
        s.pargen[static_cast<std::size_t>(box)] = false;
}

std::function<bool(const QByteArray&)> named(std::initializer_list<const char*> names)
{
    QList<QByteArray> list;
    for (const char* n : names)
        list << QByteArray(n);
    return [list](const QByteArray& name) { return list.contains(name); };
}

std::function<bool(const QByteArray&)> starting(const char* base)
{
    return [base = QByteArray(base)](const QByteArray& name) { return name.startsWith(base); };
}

const std::function<bool(const QByteArray&)> kGeneralSections =
    named({"Parametri_Impostazioni", "Parametri_Temperature", "Parametri_Ausiliari", "Parametri_Funzionali",
           "Configura_solare", "Parametri_Sonde"});
const std::function<bool(const QByteArray&)> kInOutSections =
    named({"Configura_ingressi_M3", "Offset_inputs", "Configura_uscite"});

Registers joined(std::initializer_list<Registers> parts)
{
    Registers out;
    for (const Registers& p : parts)
        out += p;
    return out;
}

const QList<Part>& parts()
{
    static const QList<Part> list{
        {"GeneralUnticked",
         [](SceltaImport& s) {
             untick_boxes(s, {0, 1, 2, 3, 6, 7});
         },
         {},
         {kPargenWindow},
         kGeneralRegisters},
        {"GeneralAbsent", {}, kGeneralSections, {kPargenWindow}, kGeneralRegisters},
        // The window still shows the other general parameters.
        {"TemperaturesUnticked", [](SceltaImport& s) { untick_boxes(s, {1}); }, {}, {}, {{700, 713}}},
        {"InOutUnticked",
         [](SceltaImport& s) {
             untick_boxes(s, {4, 5});
         },
         {},
         {kConfigIoWindow},
         kInOutRegisters},
        {"InOutAbsent", {}, kInOutSections, {kConfigIoWindow}, kInOutRegisters},
        {"ClimateUnticked",
         [](SceltaImport& s) { s.zentacontrol = false; },
         {},
         {kZentaWindow},
         kClimateRegisters},
        {"ClimateAbsent", {}, named({"ZentaControl"}), {kZentaWindow}, kClimateRegisters},
        {"NetworkAbsent", {}, named({"Parametri_Network"}), {kNetworkWindow}, kNetworkRegisters},
        {"RecipesUnticked",
         [](SceltaImport& s) { s.ricette_opz.fill(false); },
         {},
         {kRicetteWindow},
         kRecipeRegisters},
        {"RecipesAbsent", {}, starting("RICETTE_"), {kRicetteWindow}, kRecipeRegisters},
        {"EventsAbsent", {}, starting("RTC_EVENTS%"), {kRtcWindow}, kEventRegisters},
        {"ValvesAbsent", {}, starting("MISCELATRICE%"), {kValvoleWindow}, kValveRegisters},
        {"EveryPart",
         [](SceltaImport& s) {
             s.pargen.fill(false);
             s.ricette_opz.fill(false);
             s.zentacontrol = false;
         },
         [](const QByteArray& name) {
             return named({"Parametri_Network"})(name) || starting("RTC_EVENTS%")(name) ||
                    starting("MISCELATRICE%")(name);
         },
         {kPargenWindow, kConfigIoWindow, kZentaWindow, kNetworkWindow, kRicetteWindow, kRtcWindow,
          kValvoleWindow},
         joined({kGeneralRegisters, kInOutRegisters, kClimateRegisters, kNetworkRegisters, kRecipeRegisters,
                 kEventRegisters, kValveRegisters})},
    };
    return list;
}

// Against a slow or out-of-step controller, where each drop takes long, the
// sweep takes the climate alone (every other window still offers its file
// and drops one field) and every part at once.
bool taken_at_every_pace(const Part& p)
{
    return QByteArray(p.name) == "ClimateUnticked" || QByteArray(p.name) == "EveryPart";
}

bool in(const Registers& ranges, int reg)
{
    return std::ranges::any_of(ranges, [reg](const auto& r) { return reg >= r.first && reg <= r.second; });
}

// The compact controller's window shows what a compact controller's import
// reads: a full-size controller's file gives it nothing to offer.
const QString kCompactWindow = QStringLiteral("MB_ML");

class FilePartsSweep : public SweepFixture, public ::testing::WithParamInterface<Peers> {
public:
    FilePartsSweep()
        : SweepFixture(modules_late(GetParam().module_late_ms), {std::begin(kLine), std::end(kLine)},
                       QSize(1500, 1100))
    {
        if (GetParam().zero_ids_late)
            settle_ms = 6 * kWaitMs;
        else if (GetParam().answer_ms > 0)
            settle_ms = 4 * kWaitMs;
    }

protected:
    void SetUp() override
    {
        SweepFixture::SetUp();
        // The value names and the makers' tables the setup files name.
        init_enum_names();
        carica_tabelle_costruttori();
        STR_quarvel_trap_error = messaggi_predefiniti();
    }

    bool quick() const { return GetParam().answer_ms == 0 && !GetParam().zero_ids_late; }

    // A real export of the controller of the shift through the registry's
    // export window, kept under name; the link is closed again.
    QString export_of(int shift, const char* name)
    {
        const QString seed = ptys.path() + QStringLiteral("/parts_%1.seed").arg(shift);
        write_file(seed, parts_seed(shift));
        log_in(sim.start_file(seed));
        const QString out = ptys.path() + QStringLiteral("/out");
        EXPECT_TRUE(QDir().mkpath(out));
        QWidget* w = main->finestre().show(QStringLiteral("Export_ricette"));
        EXPECT_NE(w, nullptr);
        w->findChild<QLineEdit*>(QStringLiteral("Dir1"))->setText(out);
        w->findChild<QPushButton*>(QStringLiteral("Export_file"))->click();
        main->finestre().unload(QStringLiteral("Export_ricette"));
        const QStringList made = QDir(out).entryList({QStringLiteral("*.txt")}, QDir::Files);
        EXPECT_EQ(made.size(), 1) << "the export of " << name;
        const QString path = ptys.path() + QLatin1Char('/') + QLatin1String(name);
        EXPECT_TRUE(QFile::rename(QDir(out).filePath(made.value(0)), path));
        connetti_TCP(sim_port, QStringLiteral("127.0.0.1")); // the connection button closes the link
        hang_up();
        return path;
    }
    static void write_file(const QString& path, const QByteArray& text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    void import(const QString& path, const SceltaImport& base = {})
    {
        SceltaImport s = base;
        s.nome_file = path;
        ASSERT_TRUE(esegui_import(s).riuscito) << path.toStdString();
    }

    // The selector positions that show the file.
    static QList<int> file_items(DataWindow* w)
    {
        w->display_tick();
        QList<int> out;
        for (int i = 0; i < w->sel_ricetta()->count(); ++i) {
            w->sel_ricetta()->setCurrentIndex(i);
            if (w->selected_item().source == DataSource::File)
                out << i;
        }
        return out;
    }
    // Whether any field the window draws holds a value of the file.
    static bool shows_a_value(DataWindow* w)
    {
        for (const FieldBinding& b : w->bindings()) {
            QWidget* field = w->control(b.control);
            if (auto* box = qobject_cast<QLineEdit*>(field);
                box && !box->text().isEmpty() && box->text() != kNotData)
                return true;
            if (auto* list = qobject_cast<QComboBox*>(field); list && list->currentIndex() >= 0)
                return true;
        }
        return false;
    }
    // Shows file item i and drops its fields onto the controller: every one
    // against a quick controller (the poll sends what waits before the queue
    // can fill, so it drops nothing unseen), else the first that goes out.
    void drop_fields(DataWindow* w, int i)
    {
        w->sel_ricetta()->setCurrentIndex(i);
        w->selector_clicked();
        ASSERT_TRUE(wait_until(
            [w] {
                w->display_tick();
                return w->last_view() == DataSource::File;
            },
            kWaitMs));
        EXPECT_TRUE(shows_a_value(w)) << "offers the file, and shows nothing of it";
        for (const FieldBinding& b : w->bindings()) {
            QWidget* field = w->control(b.control);
            if (!field || !w->drop_from(field))
                continue;
            ++dropped_;
            if (!quick())
                break;
            if (coda_pendenti >= kQueueRoom) {
                EXPECT_TRUE(wait_until([] { return coda_pendenti == 0; }, settle_ms))
                    << "the queue was not sent";
            }
        }
    }
    // Writes the sweep lets wait in the queue, well below the 30 it holds.
    static constexpr int kQueueRoom = 20;

    QStringList file_windows_;
    int dropped_ = 0;
};

TEST_P(FilePartsSweep, AWindowOffersAndDropsOnlyThePartsTheLastImportRead)
{
    const QString fb = export_of(1, "FB.txt");
    const QString fa = export_of(0, "FA.txt");
    const QMap<int, qint16> fb_holds =
        ControllerSimProcess::seed_holding_registers(ptys.path() + QStringLiteral("/parts_1.seed"));
    ASSERT_FALSE(fb_holds.isEmpty());
    log_in(sim.start_file(ptys.path() + QStringLiteral("/parts_0.seed"), controller_options(GetParam())));
    if (GetParam().small_window) {
        main->resize(760, 560);
        process_pending_events();
    }

    // The windows that show the full file.
    import(fa);
    for (const QString& name : main->finestre().names()) {
        auto* w = dynamic_cast<DataWindow*>(open(name));
        if (w && !file_items(w).isEmpty())
            file_windows_ << name;
        main->finestre().unload(name);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    for (const Part& p : parts())
        for (const QString& name : p.windows)
            EXPECT_TRUE(file_windows_.contains(name))
                << name.toStdString() << " does not offer the full file";
    EXPECT_FALSE(file_windows_.contains(kCompactWindow)) << "the compact controller's window offers a file that "
                                                           "holds nothing of a compact controller";

    for (const Part& p : parts()) {
        if (!quick() && !taken_at_every_pace(p))
            continue;
        SCOPED_TRACE(p.name);
        import(fa);
        SceltaImport s;
        if (p.untick)
            p.untick(s);
        QString file = fb;
        if (p.absent) {
            file = ptys.path() + QStringLiteral("/FB_") + QLatin1String(p.name) + QStringLiteral(".txt");
            QFile in(fb);
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            write_file(file, without_sections(in.readAll(), p.absent));
        }
        import(file, s);
        new_writes();
        const int dropped_before = dropped_;
        for (const QString& name : file_windows_) {
            SCOPED_TRACE(name.toStdString());
            auto* w = dynamic_cast<DataWindow*>(open(name));
            ASSERT_NE(w, nullptr);
            const QList<int> items = file_items(w);
            if (p.windows.contains(name))
                EXPECT_EQ(items, QList<int>{}) << "offers a part the last import did not read";
            else
                EXPECT_FALSE(items.isEmpty()) << "no longer offers the parts the last import read";
            if (!items.isEmpty())
                drop_fields(w, items.first());
            main->finestre().unload(name);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        const QStringList writes = new_writes();
        for (const QString& line : writes) {
            const int reg = line.section(QStringLiteral("addr="), 1).section(QLatin1Char(' '), 0, 0).toInt();
            const int value = line.section(QStringLiteral("value="), 1).toInt();
            EXPECT_FALSE(in(p.registers, reg))
                << line.toStdString() << ": a register of the part FB did not give";
            EXPECT_TRUE(fb_holds.contains(reg) && fb_holds.value(reg) == value)
                << line.toStdString() << ": not FB's value (" << fb_holds.value(reg) << ")";
        }
        if (p.windows.size() < 7) {
            EXPECT_GT(dropped_, dropped_before) << "no window dropped the parts FB gave";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Peers, FilePartsSweep, ::testing::ValuesIn(kSweepPeers),
                         [](const ::testing::TestParamInfo<Peers>& p) { return std::string(p.param.name); });

} // namespace
