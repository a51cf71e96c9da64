/*
 * Runs the customer window's report panel against the MariaDB server, from the selected customer
 * to the report file. The fixture puts one customer in the local database, selects it in the list
 * and hooks the panel to the peer's reader account, collecting the paths of opened files instead
 * of opening them. My_SQL_info must be clicked before BT_OK, since it takes over the customer's
 * serial. The click on BT_OK returns only when the report has ended, but events are handled
 * meanwhile, which is how the tests stop it or close its window halfway.
 */
#include "customers/clienti.h"

#include "customers/clientihooks.h"
#include "customers/pannelloreport.h"

#include "../reportfixture.h"
#include "mariadbpeer.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>

#include <QCoreApplication>

#include <memory>

namespace {

class PannelloReportServer : public WithMariadb<ReportFixture> {
protected:
    void SetUp() override
    {
        WithMariadb<ReportFixture>::SetUp();
        saved_hooks_ = clienti_hooks;
        clienti_hooks = ClientiHooks{};
        clienti_hooks.cliente_Qvserial = &qvserial;
        clienti_hooks.server_report = [this] { return peer.account("reader"); };
        clienti_hooks.apri_file = [this](const QString& path) { aperti.append(path); };
        // The blanks around the driver name are deliberate: the report has to connect in spite of
        // them.
        program_settings.ODBC_MYSQL_CONNECTOR = " QMARIADB ";
        add_row(7, "Anna");
        ASSERT_TRUE(LocalDb::exec("UPDATE customer SET Qvserial = '001A2B3C4D5E'"));
        window = std::make_unique<Clienti>();
        window->show();
        window->DataGrid_clienti()->setCurrentIndex(window->modello()->index(0, 1));
    }
    void TearDown() override
    {
        // The window goes while the hooks are still in place, because they point into this
        // fixture.
        window.reset();
        clienti_hooks = saved_hooks_;
        WithMariadb<ReportFixture>::TearDown();
    }

    template <typename T> T* child(const char* name) const { return window->findChild<T*>(name); }
    void click(const char* name) const { child<QPushButton>(name)->click(); }
    QString state_style() const { return child<QLineEdit>("TXT_recordcount")->styleSheet(); }

    QString qvserial = QString(21, ' ');
    QStringList aperti;
    std::unique_ptr<Clienti> window;

private:
    ClientiHooks saved_hooks_;
};

TEST_F(PannelloReportServer, OkStartsTheReportThenLeavesForTheList)
{
    click("My_SQL_info");
    // The 12-character serial is padded with blanks to the 21 of the receiving string, while
    // serial_MySql holds it as dotted pairs.
    EXPECT_EQ(qvserial, QString("001A2B3C4D5E").leftJustified(21));
    EXPECT_EQ(serial_MySql, "00.1A.2B.3C.4D.5E");
    child<QLineEdit>("Data_inizio")->setText("05/03/2024");
    click("BT_OK");
    EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join('|').toStdString();
    EXPECT_EQ(child<QLineEdit>("TXT_recordcount")->text(), "Records: 6");
    EXPECT_TRUE(state_style().contains("#ffff80"));
    ASSERT_EQ(aperti.size(), 1);
    EXPECT_TRUE(aperti[0].endsWith("/sondalog/MySql_Log_00.1A.2B.3C.4D.5E_2024_3_7_9_5_7.txt"));
    EXPECT_TRUE(child<QTextEdit>("MSQ_MY_Sql")->toPlainText().contains("Connected from IP: 192.0.2.7"));
    EXPECT_FALSE(window->Frame_cli(2)->isHidden());

    // With the report finished, the same button now hides the panel and shows the list again.
    click("BT_OK");
    EXPECT_TRUE(window->Frame_cli(2)->isHidden());
    EXPECT_FALSE(window->Frame_cli(0)->isHidden());
    EXPECT_EQ(window->modello()->rowCount(), 1);
}

TEST_F(PannelloReportServer, OkDuringTheReportIsAStopRequest)
{
    click("My_SQL_info");
    child<QLineEdit>("Data_inizio")->setText("05/03/2024");
    // Handled at the report's first event point, as a user's click is.
    QTimer::singleShot(0, child<QPushButton>("BT_OK"), [this] { click("BT_OK"); });
    click("BT_OK");
    // A stopped report leaves the count box empty, but its file is still opened once. The panel
    // stays visible, so the second click was taken as a stop and not as leaving.
    EXPECT_EQ(child<QLineEdit>("TXT_recordcount")->text(), "");
    EXPECT_TRUE(state_style().contains("#ffff80"));
    EXPECT_EQ(aperti.size(), 1);
    EXPECT_FALSE(window->Frame_cli(2)->isHidden());
}

// The customer window as the main window holds it: in a frame of the MDI
// area, both going when closed. The frame's close button is pressed while the
// report of the controller with 200 status rows is at 40 lines.
TEST_F(PannelloReportServer, ClosingTheWindowDuringAReportEndsItCleanly)
{
    // This test needs a window inside an MDI frame, so the fixture's own goes first; the new one
    // is built after the serial changes.
    window.reset();
    ASSERT_TRUE(LocalDb::exec("UPDATE customer SET Qvserial = '000000000200'"));
    QMdiArea area;
    area.resize(1200, 800);
    auto* w = new Clienti;
    w->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QMdiSubWindow> frame = area.addSubWindow(w);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    area.show();
    frame->show();
    QPointer<Clienti> clienti = w;
    w->DataGrid_clienti()->setCurrentIndex(w->modello()->index(0, 1));
    w->findChild<QPushButton*>("My_SQL_info")->click();
    ASSERT_EQ(serial_MySql, "00.00.00.00.02.00");
    w->findChild<QLineEdit*>("Data_inizio")->setText("05/03/2024");
    QLineEdit* conteggio = w->findChild<QLineEdit*>("TXT_recordcount");
    // The close is queued rather than made inside the text change, so it arrives when the report
    // next handles events. With the frame as context, connection and timer end with it.
    QObject::connect(conteggio, &QLineEdit::textChanged, frame, [frame](const QString& t) {
        if (t == "Records: 40")
            QTimer::singleShot(0, frame, [frame] { frame->close(); });
    });
    w->findChild<QPushButton*>("BT_OK")->click();
    // Deferred deletions are sent explicitly because processEvents() alone may leave them pending.
    // The second round takes those posted during the first. From here w may dangle, so only the
    // QPointers are read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The report stopped at its next stop test, closed its file and the window went.
    EXPECT_TRUE(clienti.isNull());
    EXPECT_TRUE(frame.isNull());
    ASSERT_EQ(aperti.size(), 1);
    expect_report_fermato_a_40(aperti[0]);
}

} // namespace
