// End to end over a socat pty pair: the RS485 connection window identifies the
// simulated compact controller, the boiler window shows its values from the
// real poll, and its "ON" button reaches the simulator's write log.

#include "datawindow/lamp.h"
#include "link/cliente.h"
#include "synoptic/boilerwindow.h"
#include "synoptic/synopticcolours.h"
#include "tests/linkui/rs485simfixture.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kPollWaitMs = 20000;

class BoilerRtu : public Rs485SimFixture {
protected:
    void TearDown() override
    {
        boiler_.reset();
        Rs485SimFixture::TearDown();
    }

    QString text(const char* array, int i = 0) const
    {
        auto* e = qobject_cast<QLineEdit*>(boiler_->control(QLatin1String(array), i));
        return e ? e->text() : QString();
    }

    std::unique_ptr<Boiler> boiler_;
};

TEST_F(BoilerRtu, ShowsTheCompactControllerAndSendsOn)
{
    start_simulator("device 1 type=4 fw=1.4 rev=1.3 maker=8 boiler=2 recipes=5 options=0x45 ml\n"
                    "alarms 1 0x1\n"
                    "di 1 0 1 0 0 0 1\n");
    open_slave(QStringLiteral("1"));
    ASSERT_TRUE(connesso_RS485);
    ASSERT_EQ(scheda_connessa.tipo_scheda, 4);
    ASSERT_EQ(RS485_slave_id, 1);

    boiler_ = std::make_unique<Boiler>();
    boiler_->show();
    // The window's own display tick shows the values of a completed cycle.
    ASSERT_TRUE(wait_until([this] { return !text("Temp_Fumi").isEmpty(); }, kPollWaitMs))
        << "row 1: " << richieste_query[1][0];
    EXPECT_EQ(text("Temp_Fumi"), QStringLiteral("%1 °C").arg(ML_Temp_fumi));
    EXPECT_EQ(ML_Temp_fumi, 513);
    EXPECT_EQ(text("TXT_pres_camera"), "517 pas");
    EXPECT_EQ(text("TXT_lambda"), "5.19  5.2 L");
    EXPECT_EQ(text("Stato_Caldaia"), get_enum_string(516, ML_stati));
    EXPECT_EQ(text("Ore_lavoro_tot"), QStringLiteral("%1 gg %2:%3")
                                          .arg(parametri_ML.tot_giorni)
                                          .arg(parametri_ML.tot_ore)
                                          .arg(parametri_ML.tot_minuti));
    EXPECT_EQ(dynamic_cast<Lamp*>(boiler_->control("Inp", 0))->colour(), kLampOn);
    EXPECT_EQ(dynamic_cast<Lamp*>(boiler_->control("Inp", 1))->colour(), kLampOff);
    EXPECT_EQ(dynamic_cast<Lamp*>(boiler_->control("Inp", 4))->colour(), kLampOn);
    EXPECT_TRUE(boiler_->animation_timer("coclea1")->isActive());
    EXPECT_FALSE(boiler_->control("Frame_comandi", 1)->isHidden());

    // Bit 8 clear: only "ON" can be pressed, and it writes coil 0.
    auto* on = qobject_cast<QPushButton*>(boiler_->control("ON_OFF_ML_Biomassa", 1));
    ASSERT_TRUE(on->isEnabled());
    EXPECT_FALSE(boiler_->control("ON_OFF_ML_Biomassa", 0)->isEnabled());
    on->click();
    EXPECT_TRUE(boiler_->control("Wait_msg", 1)->isHidden());
    ASSERT_TRUE(wait_until([this] { return logged("WRITE id=1 coil=0 value=ON"); }, kPollWaitMs))
        << output_.right(400).toStdString();
}

} // namespace
