// The program ends (SIGTERM or Exit closes the main window) while the
// customer window runs a long server-data report: the report stops at its
// next stop test and closes its file, so the program's end is not held up
// by the rest of the report. The signal goes the program's own way: its
// handler, the main loop, the shut-down after the loop.

#include "customers/clienti.h"
#include "customers/clientihooks.h"
#include "customers/pannelloreport.h"
#include "mainwin/programend.h"
#include "mainwin/quarvel_mdi.h"

#include "core/programlog.h"

#include "../mariadb/mariadbpeer.h"
#include "../reportfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTimer>

#include <csignal>

namespace {

class FineProgramma : public WithMariadb<ReportFixture> {
protected:
    void SetUp() override
    {
        WithMariadb<ReportFixture>::SetUp();
        saved_hooks_ = clienti_hooks;
        program_settings.ODBC_MYSQL_CONNECTOR = "QMARIADB";
        add_row(7, "Anna");
        // The controller with 200 status rows on the server.
        ASSERT_TRUE(LocalDb::exec("UPDATE customer SET Qvserial = '000000000200'"));
    }
    void TearDown() override
    {
        clienti_hooks = saved_hooks_;
        WithMariadb<ReportFixture>::TearDown();
    }

private:
    ClientiHooks saved_hooks_;
};

TEST_F(FineProgramma, SigtermDuringAReportStopsItAndEndsTheProgram)
{
    Quarvel_mdi main_window;
    QStringList aperti;
    clienti_hooks.server_report = [this] { return peer.account("reader"); };
    clienti_hooks.apri_file = [&aperti](const QString& path) { aperti.append(path); };
    main_window.show();
    main_window.Timer_intro_Timer(); // the splash is over: the windows take clicks
    close_on_signals(main_window);
    auto* clienti = dynamic_cast<Clienti*>(main_window.finestre().show(kClientiWindow));
    ASSERT_NE(clienti, nullptr);
    clienti->DataGrid_clienti()->setCurrentIndex(clienti->modello()->index(0, 1));
    clienti->findChild<QPushButton*>("My_SQL_info")->click();
    ASSERT_EQ(serial_MySql, "00.00.00.00.02.00") << clienti->modello()->rowCount() << notes.messages.join('|').toStdString();
    clienti->findChild<QLineEdit*>("Data_inizio")->setText("05/03/2024");
    // SIGTERM at 40 lines.
    QElapsedTimer since_signal;
    QObject::connect(clienti->findChild<QLineEdit*>("TXT_recordcount"), &QLineEdit::textChanged, &main_window,
                     [&since_signal](const QString& t) {
                         if (t == "Records: 40") {
                             since_signal.start();
                             std::raise(SIGTERM);
                         }
                     });
    QTimer::singleShot(0, clienti, [clienti] { clienti->findChild<QPushButton*>("BT_OK")->click(); });
    run_main_loop(main_window);

    EXPECT_LT(since_signal.elapsed(), 2000) << "the end waited for the report";
    EXPECT_EQ(log_texts().count("Program terminated correct"), 1) << log_texts().join('\n').toStdString();
    EXPECT_TRUE(aperti.isEmpty()) << "no viewer starts on the way out";
    const QDir cartella(QDir(program_settings.app_path).filePath(QStringLiteral("sondalog")));
    const QStringList report = cartella.entryList(QDir::Files);
    ASSERT_EQ(report.size(), 1) << report.join(' ').toStdString();
    expect_report_fermato_a_40(cartella.filePath(report.first()));
}

} // namespace
