// The tries of "Try it without hardware" that go on in the program's own
// windows, as a newcomer follows them from the README alone: the peers
// started by the README's commands, the program's main window connected
// where the README sends it, its menus and boxes used by the captions the
// README quotes, and the peers judging what came: the mail the SMTP sink
// kept, the data log the simulator's seed holds, the simulator's write log.

#include "tests/guide/readme.h"
#include "tests/mainwin/window/startedmainwindow.h"

#include "core/wait.h"
#include "datawindow/datawindow.h"
#include "datawindow/sourceselector.h"
#include "link/connection.h"
#include "link/tcplink.h"
#include "mainwin/autoconnect.h"
#include "monitor/chartswindow.h"

#include <QAction>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpSocket>

#include <algorithm>
#include <QPlainTextEdit>

namespace {

const QString kSection = QStringLiteral("Try it without hardware");
constexpr int kWaitMs = 30000;

QList<ReadmeBlock> blocks_of(const QString& subsection)
{
    return readme_blocks(readme_text(), kSection, subsection);
}

// The README's text from the heading to the next heading of any level.
QString subsection_text(const QString& heading)
{
    const QString text = readme_text();
    const qsizetype from = text.indexOf(QStringLiteral("\n### ") + heading + QLatin1Char('\n'));
    if (from < 0)
        return {};
    const qsizetype to = text.indexOf(QRegularExpression(QStringLiteral("\n##+ ")), from + 1);
    return text.mid(from, to < 0 ? -1 : to - from);
}

// The flue-gas values of the sample seed's data log, oldest first (sample 0
// is the latest), as the seed file gives them.
QList<double> seed_flue_gas()
{
    QFile seed(QStringLiteral(QUARVEL_SOURCE_DIR "/tools/controller_sim/sample_seed.txt"));
    if (!seed.open(QIODevice::ReadOnly))
        return {};
    QMap<int, double> by_sample;
    static const QRegularExpression kLine(QStringLiteral("^datalog (\\d+) = \\d+ \\d+ \\d+ \\d+ (-?\\d+)"),
                                          QRegularExpression::MultilineOption);
    for (auto it = kLine.globalMatch(QString::fromUtf8(seed.readAll())); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        by_sample.insert(m.captured(1).toInt(), m.captured(2).toDouble());
    }
    QList<double> oldest_first = by_sample.values();
    std::reverse(oldest_first.begin(), oldest_first.end());
    return oldest_first;
}

class ReadmeTries : public StartedMainWindow {
protected:
    void TearDown() override
    {
        if (connesso_TCP)
            closed_connection();
        StartedMainWindow::TearDown();
    }

    // Starts the README's controller and connects the program to the host
    // and port the README names: the controller's output index.
    void connect_to_readme_controller()
    {
        const QList<ReadmeBlock> blocks = blocks_of(QStringLiteral("A controller"));
        ASSERT_FALSE(blocks.isEmpty());
        ASSERT_TRUE(runner.run(blocks));
        const QRegularExpressionMatch port =
            QRegularExpression(QStringLiteral("--port (\\d+)")).match(blocks.first().lines.join(' '));
        ASSERT_TRUE(port.hasMatch());
        // "Connect the program to host 127.0.0.1, port 5020."
        const QRegularExpressionMatch said =
            QRegularExpression(QStringLiteral("host (\\S+), port (\\d+)"))
                .match(subsection_text(QStringLiteral("A controller")).simplified());
        ASSERT_TRUE(said.hasMatch());
        ASSERT_EQ(said.captured(2), port.captured(1));
        start();
        connetti_TCP(QString::number(runner.port(said.captured(2).toUShort())), said.captured(1));
        ASSERT_TRUE(wait_until([] { return connesso_TCP; }, kWaitMs));
    }

    // Opens a window by its menu entry, as the user does.
    QWidget* open_by_menu(const QString& action, const QString& window_name)
    {
        QAction* a = window->menu(action);
        if (!a)
            return nullptr;
        a->trigger();
        return window->finestre().show(window_name);
    }

    // The text box of a window beside the label with the caption: the label
    // "lblX" names its box "txtX".
    static QLineEdit* box_of(QWidget* w, const QString& caption)
    {
        for (QLabel* label : w->findChildren<QLabel*>()) {
            if (label->text() != caption || !label->objectName().startsWith(QLatin1String("lbl")))
                continue;
            const QString box = QStringLiteral("txt") + label->objectName().mid(3);
            for (QLineEdit* e : w->findChildren<QLineEdit*>())
                if (e->objectName().compare(box, Qt::CaseInsensitive) == 0)
                    return e;
        }
        return nullptr;
    }

    ReadmeRunner runner;
};

TEST_F(ReadmeTries, TheTestMailReachesTheSmtpSinkWithTheSettingsTheReadmeGives)
{
    const QList<ReadmeBlock> blocks = blocks_of(QStringLiteral("E-mail"));
    ASSERT_TRUE(runner.run(blocks));
    const auto form = std::find_if(blocks.begin(), blocks.end(), [](const ReadmeBlock& b) { return b.is_form(); });
    ASSERT_NE(form, blocks.end()) << "the README gives no boxes to fill";
    // The folder the README makes for the sink's mails.
    const QRegularExpressionMatch dir =
        QRegularExpression(QStringLiteral("--dir (\\S+)")).match(blocks.first().commands().join(' '));
    ASSERT_TRUE(dir.hasMatch());

    start();
    // The menu entry by the caption the README quotes (the language file's;
    // without it the design caption, which differs only in case).
    const QRegularExpressionMatch entry =
        QRegularExpression(QStringLiteral("open SMS-Email > \"([^\"]+)\"")).match(subsection_text(QStringLiteral("E-mail")));
    ASSERT_TRUE(entry.hasMatch());
    ASSERT_NE(window->menu(QStringLiteral("MNU_EMAIL_SETUP")), nullptr);
    EXPECT_EQ(window->menu(QStringLiteral("MNU_EMAIL_SETUP"))->text().remove(QLatin1Char('&')).toLower(),
              entry.captured(1).toLower());
    QWidget* w = open_by_menu(QStringLiteral("MNU_EMAIL_SETUP"), QStringLiteral("Email_setup"));
    ASSERT_NE(w, nullptr);
    for (const QString& line : form->lines) {
        const QString caption = line.section(QStringLiteral(": "), 0, 0);
        QLineEdit* box = box_of(w, caption);
        ASSERT_NE(box, nullptr) << "no box \"" << caption.toStdString() << "\" in the e-mail window";
        box->setText(runner.localised(form->form_value(caption)));
    }
    w->findChild<QPushButton*>(QStringLiteral("cmdSend"))->click();
    auto* status = w->findChild<QListWidget*>(QStringLiteral("lstStatus"));
    ASSERT_TRUE(wait_until([&] { return status->count() > 0 && status->item(status->count() - 1)->text() ==
                                                                   QStringLiteral("Send Successful!"); },
                           kWaitMs))
        << (status->count() ? status->item(status->count() - 1)->text().toStdString() : std::string("no status"));

    QFile mail(QDir(runner.localised(dir.captured(1))).filePath(QStringLiteral("msg_1.eml")));
    ASSERT_TRUE(wait_until([&] { return mail.exists(); }, kWaitMs)) << "the sink kept no mail";
    ASSERT_TRUE(mail.open(QIODevice::ReadOnly));
    const QByteArray eml = mail.readAll();
    EXPECT_TRUE(eml.contains("To: <" + form->form_value(QStringLiteral("Recipient Email")).toUtf8() + ">"))
        << eml.left(400).toStdString();
}

TEST_F(ReadmeTries, TheChartsDrawTheDataLogOfTheSampleSeed)
{
    const QList<double> flue = seed_flue_gas();
    ASSERT_GE(flue.size(), 2) << "the sample seed holds no data log";
    connect_to_readme_controller();
    auto* charts = qobject_cast<ChartsWindow*>(open_by_menu(QStringLiteral("MNU_Grafici"), QStringLiteral("Graphics")));
    ASSERT_NE(charts, nullptr);
    ASSERT_TRUE(wait_until([&] { return !charts->chart_view()->isHidden() && !charts->values().isEmpty(); }, 60000))
        << "the charts drew nothing";
    // The first box is the flue gas: the chart shows the seed's samples in
    // their order, the latest last.
    const QList<double>& shown = charts->values().first();
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown.mid(shown.size() - qMin(shown.size(), flue.size())), flue.mid(flue.size() - qMin(shown.size(), flue.size())));
}

TEST_F(ReadmeTries, ACustomersAddressLeadsToTheControllerTheReadmeStarts)
{
    // The form's "IP" as the README writes it for the simulator, and the
    // port the README's controller listens on.
    const QString text = readme_text();
    const QRegularExpressionMatch address =
        QRegularExpression(QStringLiteral("field \"IP\":.*?`(\\S+:\\d+)` for the simulator"),
                           QRegularExpression::DotMatchesEverythingOption)
            .match(text);
    ASSERT_TRUE(address.hasMatch());
    const QRegularExpressionMatch port =
        QRegularExpression(QStringLiteral("--port (\\d+)")).match(blocks_of(QStringLiteral("A controller")).first().lines.join(' '));
    ASSERT_TRUE(port.hasMatch());
    const IndirizzoControllore a = leggi_indirizzo(address.captured(1));
    EXPECT_EQ(a.tipo, IndirizzoControllore::Tipo::Tcp);
    EXPECT_EQ(a.host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(a.port, port.captured(1));
    // "port 501 when none is given"
    const QString paragraph = text.mid(address.capturedStart()).simplified();
    const QRegularExpressionMatch fallback =
        QRegularExpression(QStringLiteral("port (\\d+) when none is given")).match(paragraph);
    ASSERT_TRUE(fallback.hasMatch());
    EXPECT_EQ(leggi_indirizzo(QStringLiteral("127.0.0.1")).port, fallback.captured(1));
    // "`COM3 1`: port 3, id 1"
    const IndirizzoControllore rs485 = leggi_indirizzo(QStringLiteral("COM3 1"));
    EXPECT_EQ(rs485.tipo, IndirizzoControllore::Tipo::Rs485);
    EXPECT_EQ(rs485.com, QStringLiteral("3"));
    EXPECT_EQ(rs485.slave_id, 1);
}

// One register of the general parameters: its address and the value that
// another program puts there after the export.
constexpr int kRegister = 604;
constexpr int kChangedTo = 33;

// Writes one holding register of the controller over a connection of its
// own, as another program would.
bool write_behind_the_programs_back(quint16 port, int reg, int value)
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!s.waitForConnected(kWaitMs))
        return false;
    QByteArray pdu = QByteArray::fromHex("0042000000060106");
    pdu.append(static_cast<char>(reg >> 8)).append(static_cast<char>(reg & 0xFF));
    pdu.append(static_cast<char>(value >> 8)).append(static_cast<char>(value & 0xFF));
    s.write(pdu);
    QByteArray answer;
    const bool answered = wait_until(
        [&] {
            answer += s.readAll();
            return answer.size() >= 12;
        },
        kWaitMs);
    return answered && answer.mid(7, 5) == pdu.mid(7, 5);
}

TEST_F(ReadmeTries, ASetupFileValueGoesBackToTheControllerByTheReadmesSteps)
{
    const QString steps = subsection_text(QStringLiteral("A setup file written back to a controller")).simplified();
    ASSERT_FALSE(steps.isEmpty());
    connect_to_readme_controller();

    // The export: "Crea file export dati" writes into the data folder's boiler_setup.
    ASSERT_TRUE(steps.contains(QStringLiteral("\"Crea file export dati\"")));
    ASSERT_TRUE(steps.contains(QStringLiteral("`boiler_setup`")));
    QWidget* exp = open_by_menu(QStringLiteral("MNU_Export_ricette"), QStringLiteral("Export_ricette"));
    ASSERT_NE(exp, nullptr);
    auto* export_button = exp->findChild<QPushButton*>(QStringLiteral("Export_file"));
    ASSERT_EQ(export_button->text(), QStringLiteral("Crea file export dati"));
    export_button->click();
    const QDir setups(QDir(program_settings.app_path).filePath(QStringLiteral("boiler_setup")));
    ASSERT_TRUE(wait_until([&] { return !setups.entryList({QStringLiteral("*.txt")}, QDir::Files).isEmpty(); }, kWaitMs))
        << "no file in " << setups.path().toStdString();
    const QString file = setups.filePath(setups.entryList({QStringLiteral("*.txt")}, QDir::Files).first());
    window->finestre().unload(QStringLiteral("Export_ricette"));

    // Another program changes a parameter after the export.
    ASSERT_TRUE(write_behind_the_programs_back(runner.port(5020), kRegister, kChangedTo));

    // Step 2: the import, its path typed into the box.
    QWidget* imp = open_by_menu(QStringLiteral("MNU_Import_ricette"), QStringLiteral("Import_ricette"));
    ASSERT_NE(imp, nullptr);
    imp->findChild<QLineEdit*>(QStringLiteral("Import_nomefile"))->setText(file);
    auto* import_button = imp->findChild<QPushButton*>(QStringLiteral("Import_file"));
    ASSERT_TRUE(steps.contains(QStringLiteral("\"") + import_button->text() + QStringLiteral("\"")));
    import_button->click();
    const QString result = imp->findChild<QPlainTextEdit*>(QStringLiteral("Import_analisi"))->toPlainText().simplified();
    EXPECT_TRUE(steps.contains(result.left(result.indexOf(QStringLiteral(" consultare"))))) << result.toStdString();

    // Step 3: the general parameters, the file's entry chosen.
    auto* pargen = qobject_cast<DataWindow*>(open_by_menu(QStringLiteral("MNU_Pargen"), QStringLiteral("Pargen")));
    ASSERT_NE(pargen, nullptr);
    ASSERT_TRUE(steps.contains(QStringLiteral("\"") + kItemFile + QStringLiteral("\"")));
    const int item = pargen->sel_ricetta()->findText(kItemFile);
    ASSERT_GE(item, 0) << "the source list offers no \"" << kItemFile.toStdString() << "\"";
    pargen->sel_ricetta()->setCurrentIndex(item);
    pargen->selector_clicked();
    ASSERT_TRUE(wait_until([&] { return pargen->last_view() == DataSource::File; }, kWaitMs));
    ASSERT_NE(pargen->Drag_vormex(), nullptr);
    EXPECT_FALSE(pargen->Drag_vormex()->isHidden()) << "the controller's picture is not shown";

    // Step 4: the field of the register dropped onto the controller's picture.
    QWidget* field = nullptr;
    for (const FieldBinding& b : pargen->bindings())
        if (QWidget* c = pargen->control(b.control); c && DataWindow::tag_of(c) == kRegister)
            field = c;
    ASSERT_NE(field, nullptr) << "no field of register " << kRegister;
    ASSERT_TRUE(pargen->drop_from(field));
    // The simulator logs the other program's write too: the drop's comes after it.
    const QRegularExpression written(QStringLiteral("WRITE fc=6 addr=%1 value=(-?\\d+)").arg(kRegister));
    const auto writes = [&] {
        QStringList values;
        for (auto it = written.globalMatch(runner.peer_output(0)); it.hasNext();)
            values.append(it.next().captured(1));
        return values;
    };
    ASSERT_TRUE(wait_until([&] { return writes().size() >= 2; }, kWaitMs)) << runner.peer_output(0).right(600).toStdString();
    // The sample seed holds 0 there, and so did the file.
    EXPECT_EQ(writes(), (QStringList{QString::number(kChangedTo), QStringLiteral("0")}));
}

} // namespace
