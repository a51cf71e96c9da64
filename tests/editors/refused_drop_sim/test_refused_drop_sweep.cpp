// A setup file exported from a rich controller of the simulator (every
// window has records to show from it) and imported, then, on the same
// controller started so that it refuses every single-register write with
// exception 04, one field of each window with a drop target dropped onto the
// controller picture: the controller's refusal reaches the simulator's log
// and the status bar says it where refused drops are said, naming the field
// by its caption, the controller's answer and the register.

#include "tests/mainwin/window/startedmainwindow.h"
#include "tests/support/controllersim.h"

#include "core/wait.h"
#include "datawindow/datawindow.h"
#include "link/connection.h"
#include "link/tcplink.h"
#include "setupfile/setupimport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

const char* const kSeed = "drop_rich.txt";
const QString kLists = QStringLiteral("1 2 3 4");

class RefusedDropSweep : public StartedMainWindow {
protected:
    void TearDown() override
    {
        end_link();
        StartedMainWindow::TearDown();
    }
    void end_link()
    {
        if (connesso_TCP)
            closed_connection();
        sim_.reset();
    }

    // The rich controller, refusing a write of any register it holds.
    void connect_refusing()
    {
        const QString seed = ControllerSimProcess::seed_path(QLatin1String(kSeed));
        QStringList refuse;
        for (const int reg : ControllerSimProcess::seed_holding_registers(seed).keys())
            refuse << QStringLiteral("--refuse-write") << QString::number(reg);
        ASSERT_FALSE(refuse.isEmpty());
        sim_ = std::make_unique<ControllerSimProcess>();
        const quint16 port = sim_->start_file(seed, refuse);
        ASSERT_NE(port, 0);
        connetti_TCP(QString::number(port), QStringLiteral("127.0.0.1"));
        ASSERT_TRUE(wait_until([] { return connesso_TCP; }, 15000));
    }

    // The controller's setup through the export window into a file, imported
    // with the records listed.
    void export_and_import()
    {
        const QDir out(data_path("exported"));
        ASSERT_TRUE(out.mkpath(QStringLiteral(".")));
        QWidget* w = window->finestre().show(QStringLiteral("Export_ricette"));
        ASSERT_NE(w, nullptr);
        const auto box = [w](const char* name) { return w->findChild<QLineEdit*>(QLatin1String(name)); };
        box("Dir1")->setText(out.path());
        for (const char* list : {"Export_orologio", "Export_ricette", "Export_valvole"})
            box(list)->setText(kLists);
        w->findChild<QPushButton*>(QStringLiteral("Export_file"))->click();
        window->finestre().unload(QStringLiteral("Export_ricette"));
        const QStringList files = out.entryList({QStringLiteral("*.txt")}, QDir::Files);
        ASSERT_EQ(files.size(), 1) << "no file exported";
        SceltaImport scelta;
        scelta.nome_file = out.filePath(files.first());
        scelta.orologio = scelta.ricette = scelta.valvole = kLists;
        ASSERT_TRUE(esegui_import(scelta).riuscito);
    }

    // Shows the first item of the source in the window until a tick draws it.
    static bool show_first(DataWindow* w, DataSource source)
    {
        int i = 0;
        while (i < w->sel_ricetta()->count() &&
               (w->sel_ricetta()->setCurrentIndex(i), w->selected_item().source != source))
            ++i;
        if (i == w->sel_ricetta()->count())
            return false;
        w->selector_clicked();
        const auto drawn = [w, source] {
            w->display_tick();
            return w->last_view() == source;
        };
        return wait_until(drawn, 15000);
    }

    // The first bound field of the shown file record whose drop is queued.
    static QWidget* drop_one(DataWindow* w)
    {
        for (const FieldBinding& b : w->bindings())
            if (QWidget* field = w->control(b.control); field && w->drop_from(field))
                return field;
        return nullptr;
    }

    std::unique_ptr<ControllerSimProcess> sim_;
};

TEST_F(RefusedDropSweep, EveryWindowSaysTheControllersRefusalOfADropNamingTheField)
{
    start();
    connect_refusing();
    export_and_import();
    WindowRegistry& registry = window->finestre();
    // The window opened when it has a drop target, else closed again.
    const auto with_drop_target = [&registry](const QString& name) -> DataWindow* {
        auto* w = qobject_cast<DataWindow*>(registry.show(name));
        if (!w || !w->Drag_vormex())
            return registry.unload(name), nullptr;
        return w;
    };
    QStringList windows_with_drops;
    for (const QString& name : registry.names()) {
        DataWindow* w = with_drop_target(name);
        if (!w)
            continue;
        windows_with_drops << name;
        const std::string where = name.toStdString();
        // The controller's values first: a drop goes only where it sent data.
        EXPECT_TRUE(show_first(w, DataSource::Controller)) << where;
        ASSERT_TRUE(show_first(w, DataSource::File)) << where << " offers no file record";
        const qsizetype refusals_before = sim_->lines_starting(QStringLiteral("REFUSED fc=6 ")).size();
        QWidget* field = drop_one(w);
        ASSERT_NE(field, nullptr) << where << ": no field could be dropped";
        const QString caption = field_caption(field);
        EXPECT_FALSE(caption.isEmpty()) << where << ", " << field->objectName().toStdString();
        ASSERT_TRUE(wait_until(
            [&] { return sim_->lines_starting(QStringLiteral("REFUSED fc=6 ")).size() > refusals_before; },
            15000))
            << where << ": the drop's write did not reach the controller";
        const QString refused = sim_->lines_starting(QStringLiteral("REFUSED fc=6 ")).at(refusals_before);
        const QString reg = QRegularExpression(QStringLiteral("addr=(\\d+)")).match(refused).captured(1);
        const QString said =
            QStringLiteral("%1: refused by the controller (exception 04: device failure) (register %2)")
                .arg(caption, reg);
        EXPECT_TRUE(wait_until([&] { return window->pannello(kDropStatusPanel) == said; }, 5000))
            << where << ": the status bar reads \"" << window->pannello(kDropStatusPanel).toStdString()
            << "\", not \"" << said.toStdString() << "\"";
        EXPECT_EQ(w->drop_refused(), said) << where;
        registry.unload(name);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_GE(windows_with_drops.size(), 4) << windows_with_drops.join(QLatin1Char(' ')).toStdString();
}

} // namespace
