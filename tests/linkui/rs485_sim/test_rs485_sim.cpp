// End to end over a socat pty pair: the RS485 connection window opens "COM 1",
// identifies the simulated compact controller as slave 1, and the real poll
// timer fills the parameter record, the live values and the bit maps, while
// the trace box, with the traffic trace on, never grows past its limit.

#include "tests/linkui/rs485simfixture.h"

#include <QCheckBox>
#include <QPlainTextEdit>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kPollWaitMs = 20000;

class Rs485Sim : public Rs485SimFixture {
protected:
    void SetUp() override
    {
        Rs485SimFixture::SetUp();
        // The menu calls of the link as the program joins it.
        tcp_link_hooks.abilita_menu_connessione = [this](bool on) { menu_calls.append(on); };
    }

    qsizetype trace_size() const
    {
        return connect_window_->findChild<QPlainTextEdit*>(QStringLiteral("LogTxTr_Hex"))->toPlainText().size();
    }
};

TEST_F(Rs485Sim, CompactControllerIsConnectedAndPolled)
{
    // Option bits 0x45: opzioni(0), (2) and (6).
    start_simulator("device 1 type=4 fw=1.4 rev=1.3 maker=8 boiler=2 recipes=5 options=0x45 ml\n"
                    "alarms 1 0x11\n"
                    "coil 1 0 1 0 1\n"
                    "di 1 31 1\n"
                    "device 3 type=3 fw=2.7 rev=1.0 dip=5\n");
    open_slave(QStringLiteral("1"));
    ASSERT_TRUE(connesso_RS485) << connect_window_->findChild<QPlainTextEdit*>("LogTxTr_Hex")->toPlainText().toStdString();
    EXPECT_TRUE(connessione_aperta);
    EXPECT_EQ(tipo_connessione, 0);
    EXPECT_EQ(scheda_connessa.tipo_scheda, 4);
    EXPECT_EQ(scheda_connessa.serial, "MLM3");
    EXPECT_EQ(scheda_connessa.costruttore, 8);
    EXPECT_EQ(scheda_connessa.Modbus_protocol_ver, "1.3");
    EXPECT_EQ(menu_calls, QList<bool>{true});
    EXPECT_TRUE(poll_.isActive());
    EXPECT_EQ(ML_num_holding_reg, 89);

    // The trace on: every request and answer lands in the trace box.
    connect_window_->findChild<QCheckBox*>(QStringLiteral("Abilita_LOg"))->setChecked(true);
    richieste_query[4][0] = 1;
    richieste_query[4][18] = 1;
    qsizetype longest = 0;
    const bool polled = wait_until(
        [&] {
            longest = std::max(longest, connect_window_->trace_length());
            return richieste_query[4][0] == 2 && richieste_query[4][18] == 2;
        },
        kPollWaitMs);
    ASSERT_TRUE(polled) << status.panels.value(4).toStdString();
    EXPECT_EQ(status.panels.value(4), "Modbus OK");

    // Field k of the record holds 1000 + k, except those no answer fills.
    std::array<qint16, 102> words{};
    std::memcpy(words.data(), &parametri_ML, sizeof parametri_ML);
    for (int k = 0; k < 102; ++k) {
        const bool unfilled = (k >= 77 && k <= 89) || k == 84;
        EXPECT_EQ(words[k], unfilled ? 0 : 1000 + k) << "field " << k;
    }
    EXPECT_EQ(ML_IR0, 500);
    EXPECT_EQ(ML_IR12, 512);
    EXPECT_EQ(ML_Temp_fumi, 513);
    EXPECT_EQ(ML_stato, 516);
    EXPECT_EQ(ML_Pres_camera, 517);
    EXPECT_EQ(ML_O2, 519);
    EXPECT_EQ(ML_IR21, 521);
    EXPECT_EQ(coils_status, 0x5);
    EXPECT_EQ(static_cast<quint32>(input_status), 0x80000000u);
    EXPECT_EQ(exception_status, 0x11);
    EXPECT_EQ(ML_testo_allarmi(), "Livello combustibile 1 / extra carico 1\r\nPortello aperto\r\n");

    // Keep refreshing until the trace has been emptied at least once.
    set_richieste_riga(4, 1);
    qsizetype before = 0;
    ASSERT_TRUE(wait_until(
        [&] {
            if (richieste_query[4][0] == 2)
                richieste_query[4][0] = 1;
            const qsizetype now = connect_window_->trace_length();
            const bool emptied = now < before;
            before = now;
            longest = std::max(longest, now);
            return emptied;
        },
        60000));
    // A line that would pass the limit empties the box first.
    EXPECT_LE(longest, kMLTraceLimit);
    EXPECT_GT(longest, kMLTraceLimit - 200) << "filled up to the limit first";
    EXPECT_LE(trace_size(), kMLTraceLimit);

    // The open button now closes the link.
    emit connect_window_->findChild<QPushButton*>(QStringLiteral("Command1"))->clicked(false);
    EXPECT_FALSE(connesso_RS485);
    EXPECT_FALSE(serial_.is_open());
    EXPECT_FALSE(poll_.isActive());
    EXPECT_EQ(connect_window_->findChild<QPushButton*>(QStringLiteral("Command1"))->text(), "Open connection");
}

TEST_F(Rs485Sim, ModuleOpensItsWindowAndLeavesTheLinkUnmarked)
{
    start_simulator("device 3 type=3 fw=2.7 rev=1.0 dip=5\n");
    QStringList shown;
    rs485_hooks.show_device_window = [&](RS485DeviceWindow, const QString& caption) { shown << caption; };
    open_slave(QStringLiteral("3"));
    EXPECT_EQ(shown, QStringList{"ID: 3 Stelmar Lambda-M1"});
    EXPECT_FALSE(connesso_RS485);
    EXPECT_FALSE(poll_.isActive());
    EXPECT_TRUE(serial_.is_open());
    EXPECT_EQ(schede_RS485[3].DipSwitch, 5);
}

} // namespace
