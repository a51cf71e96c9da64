// The export window against the controller simulator: the real log-in, the
// real poll tick on its timer and the real decoders fill the data map while
// the export waits; the file must be what the section writers make of that
// data map.

#include "tests/setupfile/windows/exportsimfixture.h"

namespace {

TEST_F(ExportWindowSim, FileIsWhatTheWritersMakeOfTheFreshlyReadDataMap)
{
    connect_sim("m3_pid_solar.txt");
    ExportRicetteWindow& w = window();
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("Export_ricette"))->text(), QStringLiteral("1 2 3 4 5 "));
    w.findChild<QLineEdit*>(QStringLiteral("Export_ricette"))->setText(QStringLiteral("3 1 3"));
    // Stale values of an earlier controller in blocks the export must read again.
    config_server.IP_SQL_SRV = {9, 9, 9, 9};
    config_LAN_config.IP_ADDRESS = {8, 8, 8, 8};
    for (int row = 0; row < kRichiesteRows; ++row)
        richieste_query[row][25] = richieste_query[row][26] = 2;

    w.Export_file_Click();

    ASSERT_EQ(files().size(), 1) << analysis().toStdString();
    const QString name = files().first();
    EXPECT_TRUE(name.endsWith(QStringLiteral("_#0011223344AA_2024_3_5_9_7_3.txt"))) << name.toStdString();
    const QByteArray text = read(QDir(out()).filePath(name));
    EXPECT_EQ(text, expected_file(window_choice(w)));
    EXPECT_LT(text.indexOf("[Parametri_Network]"), text.indexOf("[Parametri_Impostazioni]"));
    EXPECT_TRUE(text.contains("IP_SQL_SRV=10.1.2.3")) << "server block read again";
    EXPECT_FALSE(text.contains("8.8.8.8")) << "LAN block read again";
    EXPECT_EQ(text.count("[RICETTE_COMBURENTE%3]"), 2);
    EXPECT_EQ(text.count("[RICETTE_COMBURENTE%1]"), 1);
    // Written; the controller's clock events past the 25th are said after.
    EXPECT_TRUE(analysis().contains(QStringLiteral("\nwrite OK"))) << analysis().toStdString();
    EXPECT_TRUE(w.findChild<QPushButton*>(QStringLiteral("Export_file"))->isEnabled());
    EXPECT_TRUE(w.findChild<QLabel*>(QStringLiteral("Wait_msg"))->isHidden());
    EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join(QLatin1Char('|')).toStdString();

    // A second export asks for the link's own columns again.
    clock.set(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 4)));
    config_server.IP_SQL_SRV = {9, 9, 9, 9};
    w.Export_file_Click();
    ASSERT_EQ(files().size(), 2);
    EXPECT_TRUE(read(QDir(out()).filePath(files().last())).contains("IP_SQL_SRV=10.1.2.3"));
}

// The strict simulator has no input/output configuration in this seed: it
// refuses the block at 6700 (exception 02), and the export ends saying so.
TEST_F(ExportWindowSim, ControllerThatRefusesABlockGivesItsMessageAndNoFile)
{
    connect_sim("m3_pid_solar.txt", {QStringLiteral("--strict")});
    window().Export_file_Click();
    EXPECT_TRUE(files().isEmpty());
    const QString said = QStringLiteral("ERRORE: il controllore rifiuta il blocco 6700 (eccezione 02: indirizzo non ammesso)");
    EXPECT_EQ(notes.messages, QStringList{said});
    EXPECT_EQ(analysis(), said);
    EXPECT_FALSE(window().stato().in_attesa());
}

TEST_F(ExportWindowSim, ClosingDuringTheWaitGivesUpBeforeTheWindowGoes)
{
    connect_sim("m3_pid_solar.txt", {QStringLiteral("--strict")});
    ExportRicetteWindow& w = window();
    w.show();
    QTimer::singleShot(200, &w, [&w] { w.close(); });
    w.Export_file_Click();
    EXPECT_TRUE(files().isEmpty());
    EXPECT_TRUE(notes.messages.isEmpty());
    EXPECT_FALSE(w.isHidden()); // still there when the handler ends
    wait_until([&w] { return w.isHidden(); }, 2000);
    EXPECT_TRUE(w.isHidden());
}

TEST_F(ExportWindowSim, MakerCodeZeroGivesMessageNineteenAndNoFile)
{
    connect_sim("m3_pid_solar.txt");
    scheda_connessa.costruttore = 0;
    window().Export_file_Click();
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(notes.messages, QStringList{messaggio(19)});
}

} // namespace
