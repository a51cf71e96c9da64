// A rich controller of the simulator, started so that it refuses every
// single-register write with exception 04. A setup file exported from it and
// imported, then one field of each window with a drop target dropped onto the
// controller picture; and in every data window one field's value typed again
// and left: the controller's refusal reaches the simulator's log and the
// status bar says it where refusals are said, naming the field by its
// caption, the controller's answer and the register.

#include "tests/mainwin/window/startedmainwindow.h"
#include "tests/support/controllersim.h"
#include "tests/datawindow/fieldinput.h"

#include "core/wait.h"
#include "datawindow/datawindow.h"
#include "link/connection.h"
#include "link/tcplink.h"
#include "datawindow/writepath.h"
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

    // The status bar says the simulator's next refusal of a write as the
    // field's: the refused register from the simulator's log.
    void expect_refusal_said(qsizetype refusals_before, const QWidget* field, const std::string& where)
    {
        const QString caption = field_caption(field);
        EXPECT_FALSE(caption.isEmpty()) << where << ", " << field->objectName().toStdString();
        ASSERT_TRUE(wait_until(
            [&] { return sim_->lines_starting(QStringLiteral("REFUSED fc=6 ")).size() > refusals_before; },
            15000))
            << where << ": the write of " << field->objectName().toStdString() << " did not reach the controller";
        const QString refused = sim_->lines_starting(QStringLiteral("REFUSED fc=6 ")).at(refusals_before);
        const QString reg = QRegularExpression(QStringLiteral("addr=(\\d+)")).match(refused).captured(1);
        said_ = QStringLiteral("%1: refused by the controller (exception 04: device failure) (register %2)")
                    .arg(caption, reg);
        EXPECT_TRUE(wait_until([&] { return window->pannello(kDropStatusPanel).split(QLatin1Char('\n')).contains(said_); },
                               5000))
            << where << ": the status bar reads \"" << window->pannello(kDropStatusPanel).toStdString()
            << "\", not \"" << said_.toStdString() << "\"";
    }
    qsizetype refusals() const { return sim_->lines_starting(QStringLiteral("REFUSED fc=6 ")).size(); }

    // The window drawn from the controller, its selector (if any) on the
    // controller's first record.
    static bool controller_drawn(DataWindow* w)
    {
        if (w->sel_ricetta() && w->sel_ricetta()->count() > 0)
            return show_first(w, DataSource::Controller);
        return wait_until(
            [w] {
                w->display_tick();
                return w->last_view() == DataSource::Controller;
            },
            15000);
    }

    // A box of the window that shows a number, with that number typed again
    // and the box left as a user leaves it; the box, or nothing.
    static QWidget* retype_one(DataWindow* w)
    {
        static const QRegularExpression number(QStringLiteral("^-?\\d+([.,]\\d+)?"));
        for (const FieldBinding& b : w->bindings()) {
            auto* box = qobject_cast<QLineEdit*>(w->control(b.control));
            if (!box || box->isHidden() || !box->isEnabled() || box->isReadOnly())
                continue;
            const QString shown = number.match(box->text()).captured(0);
            if (shown.isEmpty())
                continue;
            box->setFocus();
            retype(box, shown);
            leave_field(box);
            return box;
        }
        return nullptr;
    }

    std::unique_ptr<ControllerSimProcess> sim_;
    QString said_;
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
        const qsizetype refusals_before = refusals();
        QWidget* field = drop_one(w);
        ASSERT_NE(field, nullptr) << where << ": no field could be dropped";
        expect_refusal_said(refusals_before, field, where);
        EXPECT_EQ(w->drop_refused(), said_) << where;
        registry.unload(name);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_GE(windows_with_drops.size(), 4) << windows_with_drops.join(QLatin1Char(' ')).toStdString();
}

TEST_F(RefusedDropSweep, EveryWindowSaysTheControllersRefusalOfATypedValueNamingTheField)
{
    start();
    connect_refusing();
    // The configuration password is given wherever a field asks for it.
    security_password_hooks = {[](const QString&) { return std::optional<QString>(QStringLiteral("PW")); },
                               [](const QString&) { return true; }};
    WindowRegistry& registry = window->finestre();
    QStringList typed;
    for (const QString& name : registry.names()) {
        auto* w = qobject_cast<DataWindow*>(registry.show(name));
        if (!w) {
            registry.unload(name);
            continue;
        }
        const std::string where = name.toStdString();
        QWidget* field = nullptr;
        const qsizetype refusals_before = refusals();
        if (controller_drawn(w))
            field = retype_one(w);
        // A window whose box writes with a button of its own (the clock
        // events, the network settings) sends nothing on leaving it.
        if (field && wait_until([&] { return refusals() > refusals_before; }, 5000)) {
            typed << name;
            expect_refusal_said(refusals_before, field, where);
            EXPECT_TRUE(w->drop_refused().isEmpty()) << where << ": a typed value's refusal is no drop's";
        }
        registry.unload(name);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_GE(typed.size(), 5) << typed.join(QLatin1Char(' ')).toStdString();
}

} // namespace
