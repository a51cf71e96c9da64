// The connection window opening and closing a link to the controller
// simulator, and its trace box filled by the traffic trace and emptied by
// the poll tick.

#include "linkui/connectwindow.h"

#include "core/wait.h"
#include "link/blockreaders.h"
#include "link/cliente.h"
#include "link/pollcycle.h"
#include "link/richieste.h"
#include "link/tcplink.h"

#include "tests/link/polltick.h"
#include "tests/link/poll_sim/simlink.h"
#include "tests/support/tasks.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Puts a real ConnectWindow in front of the simulator link, so that a click on its button runs the
// whole path to the socket and back.
class ConnectSim : public SimLinkFixture {
protected:
    void SetUp() override
    {
        SimLinkFixture::SetUp();
        form = std::make_unique<ConnectWindow>();
        // What closing the link does to this window and the flags.
        tcp_link_hooks.closed_connection = [this] {
            // The flags are cleared before the socket is aborted, so code that runs on the abort
            // already finds the link closed. The window and the client are checked first, as
            // either may be absent.
            ++closed_connection_calls;
            connesso_TCP = false;
            connessione_aperta = false;
            set_trace_text(QString());
            if (link_ports.Connect)
                link_ports.Connect->set_command1_caption(QStringLiteral("Open connection"));
            if (client)
                client->abort();
        };
        start_sim(QStringLiteral("m3_pid_solar.txt"));
    }
    void TearDown() override
    {
        // The window goes before the base class takes down the link it is attached to.
        form.reset();
        SimLinkFixture::TearDown();
    }

    // Finds a widget by its object name. An unknown name or a wrong type gives null, which the
    // callers here do not check.
    template <typename T> T* child(const char* name) { return form->findChild<T*>(QString::fromLatin1(name)); }
    QString trace() { return child<QPlainTextEdit>("LogTxTr_Hex")->toPlainText(); }
    void fill()
    {
        // The blanks around the address and before the port are deliberate: the window must cope
        // with them for the connection to open.
        form->set_fields({QStringLiteral(" 127.0.0.1 "), QStringLiteral(" ") + sim_port, QStringLiteral("0"),
                          QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")});
    }

    std::unique_ptr<ConnectWindow> form;
};

TEST_F(ConnectSim, OpenButtonLogsInAndClosesTheLinkAgain)
{
    ASSERT_EQ(link_ports.Connect, form.get());
    // Tracing is switched on before the click, otherwise the login frame would be missing from the
    // box.
    child<QCheckBox>("Abilita_LOg")->setChecked(true);
    EXPECT_EQ(log_enable, 1);
    fill();
    child<QPushButton>("Command1")->click();

    ASSERT_TRUE(connesso_TCP);
    EXPECT_TRUE(connessione_aperta);
    EXPECT_EQ(child<QPushButton>("Command1")->text(), "Close");
    // The first request of the link carries transaction id 1.
    EXPECT_TRUE(trace().contains("TX> 0x00 0x01 0x00 0x00 0x00 0x0A 0x01 0x11")) << trace().toStdString();
    EXPECT_TRUE(trace().contains("Vormex Fw:2.74 Modbus rev:1.5.3"));
    // The field is padded with blanks to a fixed 21 characters: the entered 0 and 20 spaces.
    EXPECT_EQ(cliente_Passwd_RO, QStringLiteral("0") + QString(20, QLatin1Char(' ')));
    EXPECT_EQ(richieste_query[0][7], 1) << "the settings are asked after a new link";
    EXPECT_EQ(richieste_query[0][26], 1);

    child<QPushButton>("Command1")->click();
    EXPECT_FALSE(connesso_TCP);
    EXPECT_EQ(closed_connection_calls, 1);
    EXPECT_TRUE(trace().isEmpty());
    EXPECT_EQ(child<QPushButton>("Command1")->text(), "Open connection");
    EXPECT_TRUE(wait_until([this] { return client->state() == QAbstractSocket::UnconnectedState; }, 5000));
    EXPECT_EQ(sim.lines().filter(QStringLiteral("LOGIN")).size(), 1) << "closing does not reconnect";
}

TEST_F(ConnectSim, TraceFillsAndIsEmptiedBeforeItPassesFiveThousand)
{
    child<QCheckBox>("Abilita_LOg")->setChecked(true);
    fill();
    child<QPushButton>("Command1")->click();
    ASSERT_TRUE(connesso_TCP);
    // Reads five registers, so its reply has 3 + 10 = 13 bytes, the RX(13) looked for at the end.
    const auto read_clock = []() -> Task<bool> {
        co_await MB_query(1, 3, 8100, 5);
        co_return TCP_last_query;
    };
    decoders_of(BlockReader::Date_Time).decoding = read_clock;

    qsizetype longest = 0;
    qsizetype before = 0;
    bool emptied = false;
    // One read adds a TX line of 65 characters and an RX line of 74 with their line ends, 139 in
    // all. About 36 ticks fill 5000, so 500 is only a stop for a box that never empties.
    for (int tick = 0; tick < 500 && !emptied; ++tick) {
        // 1 asks for the block and 2 marks it as read, so it has to be asked for again before each
        // tick.
        richieste_query[0][14] = 1;
        run_tick();
        ASSERT_EQ(richieste_query[0][14], 2);
        emptied = form->trace_length() < before;
        before = form->trace_length();
        longest = std::max(longest, before);
        // The box holds what was counted: its lines without CR.
        ASSERT_EQ(trace().size() + trace().count('\n'), form->trace_length());
    }
    ASSERT_TRUE(emptied);
    EXPECT_LE(longest, kTraceBoxLimit) << "a line that would pass the limit empties the box first";
    EXPECT_GT(longest, kTraceBoxLimit - 200) << "filled up to the limit first";
    // The line that did not fit starts the emptied box.
    EXPECT_TRUE(trace().startsWith("TX>") || trace().startsWith("RX(13)<")) << trace().toStdString();
    EXPECT_LT(form->trace_length(), 200);
}

} // namespace
