// The event log and the data log downloaded from the controller simulator
// through the poll methods fill the event-log grid and the chart.

#include "core/localdb.h"
#include "core/programsettings.h"
#include "core/valuedisplay.h"
#include "core/vocabulary.h"
#include "link/datalog.h"
#include "link/eventlog.h"
#include "link/pollcycle.h"
#include "link/richieste.h"
#include "monitor/charts.h"
#include "monitor/chartswindow.h"
#include "monitor/eventlogwindow.h"
#include "tests/support/tasks.h"
#include "tests/link/simlinkfixture.h"

#include <QChartView>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QTableWidget>

namespace {

class MonitorLogsAgainstSimulator : public SimulatorLinkFixture {
protected:
    void SetUp() override
    {
        SimulatorLinkFixture::SetUp();
        reset_log_data();
        install_log_decoders();
        STR_LOG_errori = builtin_rows(QStringLiteral("STR_LOG_errori"));
        STR_input_conversion = builtin_rows(QStringLiteral("STR_input_conversion"));
        init_localdb();
        ASSERT_TRUE(localdb_available());
        reply_tick_ms = 20;
        for (auto& row : richieste_query)
            row.fill(0);
        log_in(sim.start(QStringLiteral(
                             "login firmware=2.74 protocol=1.5.3 serial=0011223344AA type=15 events=500 datalog=10 "
                             "features=0x02\n"
                             "event 0 = 2024 3 5 14 3 7 5 -1 10\n"
                             "event 1 = 2024 3 4 8 0 0 1 0 0\n") +
                         data_log()));
    }
    virtual QString data_log() const
    {
        return QStringLiteral("datalog 0 = 6 3 8 30 140 620 72 60 -5 35 650 2 40 55\n"
                              "datalog 1 = 6 3 8 40 150 630 73 61 -4 36 700 3 41 56\n");
    }
    void TearDown() override
    {
        for (auto& row : richieste_query)
            row.fill(0);
        STR_LOG_errori.clear();
        STR_input_conversion.clear();
        chiudi_db();
        SimulatorLinkFixture::TearDown();
        reset_log_data();
    }
};

TEST_F(MonitorLogsAgainstSimulator, EventLogFillsTheGrid)
{
    EventLogWindow w;
    ASSERT_EQ(richieste_query[kLogERow][kEventLogColumn], 1);
    w.utc_option()->setChecked(true);
    finish(ModBus_query_Log());
    ASSERT_EQ(richieste_query[kLogERow][kEventLogColumn], 2);
    w.Timer_logdati_Timer();
    ASSERT_EQ(w.grid()->rowCount(), 2 + 3);
    EXPECT_EQ(w.grid()->item(1, 1)->text(), "5");
    EXPECT_TRUE(w.grid()->item(1, 0)->text().endsWith("14:03:07 (GMT UTC)")) << w.grid()->item(1, 0)->text().toStdString();
    EXPECT_EQ(w.grid()->item(2, 1)->text(), "1");
}

TEST_F(MonitorLogsAgainstSimulator, DataLogFillsTheChart)
{
    ChartsWindow w;
    ASSERT_EQ(richieste_query[kGraphicsRow][kDataLogColumn], 1);
    finish(ModBus_query_DataGrafici());
    ASSERT_EQ(richieste_query[kGraphicsRow][kDataLogColumn], 2);
    w.Timer_graphics_Timer();
    EXPECT_FALSE(w.chart_view()->isHidden());
    ASSERT_FALSE(w.values().isEmpty());
    // idx counts down from the capacity: samples 0 and 1 are idx 10 and 9, so
    // the range 1..129 holds them in rising idx.
    const QList<double>& fumi = w.values()[0];
    ASSERT_GE(fumi.size(), 2);
    EXPECT_EQ(fumi[fumi.size() - 1], 140);
    EXPECT_EQ(fumi[fumi.size() - 2], 150);
}

// The controller's first record (and a later one) with the flue-gas probe not
// configured and the chamber probe in error.
class FirstRecordWithAProbeError : public MonitorLogsAgainstSimulator {
protected:
    QString data_log() const override
    {
        return QStringLiteral("datalog 0 = 6 3 8 30 -32001 620 72 60 -5 -32002 650 2 40 55\n"
                              "datalog 1 = 6 3 8 40 -32001 630 73 61 -4 36 700 3 41 56\n");
    }
};

// The export says each probe's error as its text, the first record's too,
// never as a value of 0.
TEST_F(FirstRecordWithAProbeError, ExportSaysTheErrorInEveryRecord)
{
    ChartsWindow w;
    finish(ModBus_query_DataGrafici());
    ASSERT_EQ(richieste_query[kGraphicsRow][kDataLogColumn], 2);
    ASSERT_TRUE(QDir(program_settings.app_path).mkpath(QStringLiteral("Graphics_data")));
    const ChartExportOutcome out = esporta_grafico();
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    QFile file(out.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << "the header and two records";
    const QString not_configured = STR_input_conversion.value(21);
    ASSERT_EQ(not_configured, "Non conf.");
    // Oldest first (rising idx): the controller's record 1, then record 0.
    const QStringList later = lines[1].split(u';');
    const QStringList first = lines[2].split(u';');
    EXPECT_EQ(first.value(1), "08:30:00");
    EXPECT_EQ(first.value(2), not_configured) << lines[2].toStdString();
    EXPECT_EQ(later.value(2), not_configured) << lines[1].toStdString();
    EXPECT_EQ(first.value(10), valore_o_errore(-32002, QString(), 1.0F)) << lines[2].toStdString();
}

} // namespace
