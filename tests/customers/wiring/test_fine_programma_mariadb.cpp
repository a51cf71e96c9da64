// The program ends (a signal or Exit closes the main window) while the
// customer window runs a long server-data report: the report stops at its
// next stop test and closes its file, so the program's end is not held up
// by the rest of the report.

#include "customers/clienti.h"
#include "customers/clientihooks.h"
#include "customers/pannelloreport.h"
#include "mainwin/quarvel_mdi.h"

#include "core/programlog.h"

#include "../mariadb/mariadbpeer.h"
#include "../reportfixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTimer>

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

TEST_F(FineProgramma, EndingTheProgramStopsARunningReport)
{
    Quarvel_mdi main_window;
    QStringList aperti;
    clienti_hooks.server_report = [this] { return peer.account("reader"); };
    clienti_hooks.apri_file = [&aperti](const QString& path) { aperti.append(path); };
    main_window.show();
    main_window.Timer_intro_Timer(); // the splash is over: the windows take clicks
    auto* clienti = dynamic_cast<Clienti*>(main_window.finestre().show(kClientiWindow));
    ASSERT_NE(clienti, nullptr);
    clienti->DataGrid_clienti()->setCurrentIndex(clienti->modello()->index(0, 1));
    clienti->findChild<QPushButton*>("My_SQL_info")->click();
    ASSERT_EQ(serial_MySql, "00.00.00.00.02.00") << clienti->modello()->rowCount() << notes.messages.join('|').toStdString();
    clienti->findChild<QLineEdit*>("Data_inizio")->setText("05/03/2024");
    // The main window is closed, as SIGTERM and Exit close it, at 40 lines.
    QObject::connect(clienti->findChild<QLineEdit*>("TXT_recordcount"), &QLineEdit::textChanged, &main_window,
                     [&main_window](const QString& t) {
                         if (t == "Records: 40")
                             QTimer::singleShot(0, &main_window, [&main_window] { main_window.close(); });
                     });
    clienti->findChild<QPushButton*>("BT_OK")->click();

    EXPECT_TRUE(log_texts().contains("Program terminated correct")) << log_texts().join('\n').toStdString();
    ASSERT_EQ(aperti.size(), 1);
    expect_report_fermato_a_40(aperti[0]);
}

} // namespace
