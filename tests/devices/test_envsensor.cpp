// The environment sensor: decoders over answer bytes, its tick schedule and
// its writes over a recording RS485 ring, and the window offscreen.

#include "devices/envwindow.h"
#include "devices/moduleview.h"
#include "tests/datawindow/fieldinput.h"
#include "tests/devices/devicesfixture.h"

#include "core/vocabulary.h"
#include "core/wait.h"
#include "datawindow/bindings.h"
#include "datawindow/lamp.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <memory>

namespace {

// Checks the environment sensor at two levels. The decoder tests turn raw answer bytes into a view
// of texts and lamp colours without a window. The window tests call tick() by hand or edit a
// field, then compare the requests recorded on the in-memory line, or feed answers and read the
// fields. Sensor type, slave number, locale and conversion table are shared global state, so they
// are set before use, and the locale and the table are put back afterwards.
constexpr int kSlave = 17;

// Gives n consecutive register values, so a field's text tells which register it came from:
// counting(14, 200) puts 213 in register 13.
QByteArray counting(int n, int first)
{
    QByteArray out;
    for (int k = 0; k < n; ++k)
        out += registers({first + k});
    return out;
}

// ---- decoders ---------------------------------------------------------------

TEST(EnvDecoders, InputRegistersShowHexOrScaledWithTheirUnit)
{
    // The expected texts have a decimal comma, which comes from the default locale; it is set back
    // to the system's at the end.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The conversion table is global: the built-in rows replace it for this test, and the previous
    // table returns at the end.
    const TextTable before = STR_input_conversion;
    STR_input_conversion = builtin_rows(QStringLiteral("STR_input_conversion"));
    struct Case {
        int reg;
        int value;
        QString shown;
    };
    // Registers 13 to 15 are shown in tenths: 215 reads 21,5 and -50 reads -5 without a decimal.
    // The raw value -32001 is no temperature but selects a text of the conversion table.
    const Case cases[] = {
        {0, 0x1A, "1A"},
        {8, -1, "FFFF"},
        {9, 0x5E00, "5E00"},
        {10, 320, "320 lux"},
        {12, 5200, QString::fromUtf8("5200 \xC2\xB0K")},
        {13, 215, QString::fromUtf8("21,5 \xC2\xB0" "C")},
        {13, -32001, get_enum_string(21, STR_input_conversion)},
        {14, -50, QString::fromUtf8("-5 \xC2\xB0" "C")},
        {15, 456, "45,6 %rel"},
        {16, 612, "612 ppm"},
    };
    for (const Case& c : cases) {
        // Only the register under test is overwritten, high byte first: 320 is 0x0140 and goes in
        // as 01 40, and -1 as FF FF.
        QByteArray data = counting(kEnvInput, 0);
        data[2 * c.reg] = static_cast<char>((c.value >> 8) & 0xFF);
        data[2 * c.reg + 1] = static_cast<char>(c.value & 0xFF);
        const std::optional<ModuleView> view = env_input_registers(as_answer(read_answer(1, 4, data)));
        ASSERT_TRUE(view);
        EXPECT_EQ(view->texts.at(array_name(QStringLiteral("IN_Hex"), c.reg)), c.shown) << c.reg << " " << c.value;
    }
    // The -32001 case takes its expected text from the same table, so the text itself is pinned
    // here.
    EXPECT_EQ(get_enum_string(21, STR_input_conversion), "Non conf.");
    STR_input_conversion = before;
    QLocale::setDefault(QLocale::system());
}

TEST(EnvDecoders, HoldingRegistersAndInputs)
{
    // Five given registers and nine counted from 1 make the full 14, so register 13 holds 9.
    const std::optional<ModuleView> holding =
        env_holding(as_answer(read_answer(1, 3, registers({0x40, 9, 0, 3, -2}) + counting(9, 1))));
    ASSERT_TRUE(holding);
    EXPECT_EQ(holding->texts.at("Reg4x_data_0"), "40") << "the bus setting in hex, as the codes beside it";
    EXPECT_EQ(holding->texts.at("Reg4x_data_4"), "-2");
    EXPECT_EQ(holding->texts.at("Reg4x_data_13"), "9");
    // fd is 1111 1101 in binary: bits 0 and 2 are set, bit 1 is clear. Bits 3 to 7 are set too but
    // must give no lamp, which the comparison of the whole map checks.
    const std::optional<ModuleView> inputs = env_inputs(as_answer(read_answer(1, 2, QByteArray::fromHex("fd"))));
    ASSERT_TRUE(inputs);
    const std::map<QString, QColor> lamps = {
        {"Inp_0", kModuleLampOn}, {"Inp_1", kModuleLampOff}, {"Inp_2", kModuleLampOn}};
    EXPECT_EQ(inputs->lamps, lamps);
}

TEST(EnvDecoders, ShortAnswersGiveNothing)
{
    // Each answer falls just short: 13 of 14 holding registers, 33 of 34 bytes of input registers,
    // and no input byte at all.
    EXPECT_FALSE(env_holding(as_answer(read_answer(1, 3, counting(13, 0)))));
    EXPECT_FALSE(env_input_registers(as_answer(read_answer(1, 4, counting(16, 0) + QByteArray(1, 0)))));
    EXPECT_FALSE(env_inputs(as_answer(read_answer(1, 2, {}))));
}

// ---- window -----------------------------------------------------------------

class EnvWindow : public DevicesFixture {
protected:
    void SetUp() override
    {
        DevicesFixture::SetUp();
        QLocale::setDefault(QLocale::c());
        MB_ENV_Sensor_slave_id = kSlave;
    }
    void TearDown() override
    {
        // Answers on their way from the in-memory sensor reach this line only.
        wait_until([this] { return line.in_flight == 0; }, 2000);
        // The responders capture this fixture and answer what the window sends, so they are
        // removed before the window is destroyed.
        line.respond = nullptr;
        w.reset();
        QLocale::setDefault(QLocale::system());
        DevicesFixture::TearDown();
    }
    // The type is entered in the device table before the window is made. The window's own timer is
    // stopped so that ticks happen only where a test calls tick(), which keeps the schedule
    // countable.
    void open(int tipo = kEnvSensorType)
    {
        schede_RS485[kSlave].tipo_scheda = static_cast<qint16>(tipo);
        w = std::make_unique<MB_ENV_Sensor>();
        w->Timer1()->stop();
    }
    // The function codes one tick queues; the ring emptied before the next,
    // nothing answered.
    std::vector<int> tick_codes()
    {
        line.written.clear();
        RS485_clear_queues();
        w->tick();
        return codes();
    }
    // The same with the sensor answering every read (zeros) before the next tick.
    std::vector<int> answered_tick_codes()
    {
        // Answers are sized by the request: functions 1 and 2 pack eight inputs into a byte, so 8
        // inputs give (8 + 7) / 8 = 1 byte, while 17 registers give 34. Other functions get no
        // answer.
        line.respond = [this](const QByteArray& frame) {
            const query_RS485 q = frame_request(frame);
            if (q.fc >= 1 && q.fc <= 4)
                line.deliver_later(with_crc(read_answer(
                    q.slave, q.fc, QByteArray(q.fc <= 2 ? (q.valore + 7) / 8 : 2 * q.valore, 0))));
        };
        line.written.clear();
        w->tick();
        // Nothing pending, the line free and no answer under way: all three must hold, or the next
        // tick would start in the middle of an exchange.
        EXPECT_TRUE(wait_until(
            [this] { return RS485_query_pendenti == 0 && !RS485_occupato && line.in_flight == 0; }, 2000));
        return codes();
    }
    std::vector<int> codes() const
    {
        std::vector<int> out;
        for (const query_RS485& q : requests())
            out.push_back(q.fc);
        return out;
    }
    QLineEdit* reg(int i) const { return w->holding(i)->box(); }
    // Hands the window an answer directly, with no request on the line, so that requests() still
    // holds only what the test itself causes. Register i then holds 100 + i.
    void fill_holding() { w->GET_registri_4x(as_answer(read_answer(kSlave, 3, counting(kEnvHolding, 100)))); }

    std::unique_ptr<MB_ENV_Sensor> w;
};

TEST_F(EnvWindow, HoldingRegistersAreReadOnTicks1_11And21WhileTheSensorAnswers)
{
    open();
    // The holding registers come on the first tick and every tenth after it; the two other reads
    // come on every tick.
    for (int tick = 1; tick <= 22; ++tick) {
        const bool holding = tick == 1 || tick == 11 || tick == 21;
        const std::vector<int> codes = holding ? std::vector<int>{2, 4, 3} : std::vector<int>{2, 4};
        EXPECT_EQ(answered_tick_codes(), codes) << "tick " << tick;
    }
    // The record is emptied before each tick, so these are the requests of tick 22 alone, which
    // has no holding read.
    EXPECT_EQ(requests(), (std::vector<query_RS485>{{kSlave, 2, 0, 8}, {kSlave, 4, 0, 17}}));
}

TEST_F(EnvWindow, HoldingRegistersAreReadOnEveryTickUntilTheyAreAnswered)
{
    open();
    for (int tick = 1; tick <= 3; ++tick)
        EXPECT_EQ(tick_codes(), (std::vector<int>{2, 4, 3})) << "tick " << tick << ", nothing answered";
    // Drops the unanswered requests of the third tick before the sensor starts to answer.
    RS485_clear_queues();
    EXPECT_EQ(answered_tick_codes(), (std::vector<int>{2, 4, 3}));
    EXPECT_EQ(answered_tick_codes(), (std::vector<int>{2, 4})) << "answered";
}

TEST_F(EnvWindow, OpenedForAnotherSensorItEmptiesItsFieldsAndReadsItsRegistersAtOnce)
{
    open();
    tick_codes();
    line.written.clear();
    RS485_clear_queues();
    fill_holding();
    // The second slave needs the sensor type as well, since for another model a tick queues
    // nothing.
    schede_RS485[kSlave + 1].tipo_scheda = kEnvSensorType;
    MB_ENV_Sensor_slave_id = kSlave + 1;
    w->reopened();
    EXPECT_TRUE(reg(1)->text().isEmpty());
    // Leaving the emptied field must not write the first sensor's value to the second one.
    leave_field(reg(1));
    EXPECT_TRUE(requests().empty()) << "the value was read from the other sensor";
    EXPECT_EQ(tick_codes(), (std::vector<int>{2, 4, 3}));
    EXPECT_EQ(requests().front().slave, kSlave + 1);
}

TEST_F(EnvWindow, AnotherModelQueuesNothingAndKeepsTheCount)
{
    open(6);
    EXPECT_TRUE(tick_codes().empty());
    EXPECT_EQ(w->conta_tick, kEnvTickAtLoad);
    w->GET_registri_4x(as_answer(read_answer(kSlave, 3, counting(kEnvHolding, 100))));
    EXPECT_TRUE(reg(0)->text().isEmpty()) << "decoded only for a sensor";
}

// Register 5 held 105 before the edit. The write goes out first and the read of all 14 registers
// second, so the read-back shows what the sensor holds after the write.
TEST_F(EnvWindow, AnEditWritesTheRegisterThenReadsTheBlockBack)
{
    open();
    fill_holding();
    retype(reg(5), QStringLiteral("-12"));
    leave_field(reg(5));
    EXPECT_EQ(requests(), (std::vector<query_RS485>{{kSlave, 6, 5, -12}, {kSlave, 3, 0, 14}}));
}

// The port closed: the edit is not sent and the status bar says so for the
// register edited, not for the read-back that would have followed it.
TEST_F(EnvWindow, AnEditWhileThePortIsClosedIsSaidForItsOwnRegister)
{
    open();
    fill_holding();
    // The port closes only after the fields are filled, so the edit itself is valid and the closed
    // port alone keeps it from being sent.
    line.set_open(false);
    retype(reg(5), QStringLiteral("-12"));
    leave_field(reg(5));
    EXPECT_TRUE(requests().empty());
    const QString said = status.panels.value(8);
    EXPECT_TRUE(said.contains(QLatin1String("Register 5 of ID 17 not sent"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QLatin1String("Register 0 of ID 17"))) << said.toStdString();
}

// The field is left three times but sends once: first unedited, then with 41 typed over 40, then
// again after that edit was sent. The text is hexadecimal, so 41 is written as 0x41, which is 65.
TEST_F(EnvWindow, FocusLossWritesOnlyAnEdit)
{
    open();
    w->GET_registri_4x(as_answer(read_answer(kSlave, 3, registers({0x40}) + counting(13, 1))));
    EXPECT_EQ(reg(0)->text(), "40");
    leave_field(reg(0));
    retype(reg(0), QStringLiteral("41"));
    leave_field(reg(0));
    leave_field(reg(0));
    EXPECT_EQ(requests(), (std::vector<query_RS485>{{kSlave, 6, 0, 0x41}, {kSlave, 3, 0, 14}}));
}

TEST_F(EnvWindow, EmptyOrOutOfRangeFieldsWriteNothing)
{
    open();
    // No answer has filled the fields yet, so leaving any of the 14 must not write an empty text
    // as a value.
    for (int i = 0; i < kEnvHolding; ++i)
        leave_field(reg(i));
    EXPECT_TRUE(requests().empty()) << "before the first holding-register answer";
    fill_holding();
    reg(1)->clear();
    leave_field(reg(1));
    // -40000 lies below -32768, the least a signed 16-bit register can hold. The field returns to
    // 102, which is 100 + 2 from fill_holding.
    retype(reg(2), QStringLiteral("-40000"));
    leave_field(reg(2));
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(reg(2)->text(), "102") << "the field shows its last value again";
}

TEST_F(EnvWindow, KeysAreDigitsMinusAndBackspace)
{
    open();
    // The point, the letter and the comma are refused, leaving -12; the backspace removes the 2
    // and the 5 follows, giving -15.
    type_text(reg(3), QStringLiteral("-1.a2,\b5"));
    EXPECT_EQ(reg(3)->text(), "-15");
    // The bus setting takes hex digits and no minus.
    type_text(reg(0), QStringLiteral("-4g1"));
    EXPECT_EQ(reg(0)->text(), "41");
    // Two backspaces empty the field. The digits keep the case they were typed in, and fF is
    // written as 0xFF.
    type_text(reg(0), QStringLiteral("\b\bfF"));
    EXPECT_EQ(reg(0)->text(), "fF");
    leave_field(reg(0));
    EXPECT_EQ(requests(), (std::vector<query_RS485>{{kSlave, 6, 0, 0xFF}, {kSlave, 3, 0, 14}}));
}

TEST_F(EnvWindow, AShortAnswerChangesNoField)
{
    open();
    fill_holding();
    // One register short, so the values from 500 on are dropped whole and register 0 keeps 100,
    // shown as 64 in hex.
    w->GET_registri_4x(as_answer(read_answer(kSlave, 3, counting(13, 500))));
    EXPECT_EQ(reg(0)->text(), "64") << "100 in hex";
    w->GET_registri_3x(as_answer(read_answer(kSlave, 4, counting(16, 500))));
    EXPECT_TRUE(w->box(QStringLiteral("IN_Hex"), 0)->text().isEmpty());
}

TEST_F(EnvWindow, PresetDefaultSendsNothing)
{
    open();
    w->findChild<QPushButton*>(QStringLiteral("BT_Test"))->click();
    EXPECT_TRUE(requests().empty());
}

TEST_F(EnvWindow, AnswersReachTheFieldsOnTheNextTick)
{
    open();
    line.respond = [this](const QByteArray& request) {
        const int fc = static_cast<quint8>(request.at(1));
        const QByteArray data = fc == 2 ? QByteArray(1, 0x05) : fc == 3 ? counting(14, 200) : counting(17, 300);
        line.deliver_later(with_crc(read_answer(kSlave, fc, data)));
    };
    w->tick();
    // The first tick only queues the reads; the exchange must finish before the second tick can
    // put the answers into the fields.
    ASSERT_TRUE(wait_until([] { return RS485_query_pendenti == 0 && !RS485_occupato; }, 2000));
    w->tick();
    EXPECT_EQ(reg(13)->text(), "213");
    // Input register 3 holds 300 + 3 = 303, which is 12F in hex; register 16 holds 316 and is
    // shown in decimal with its unit.
    EXPECT_EQ(w->box(QStringLiteral("IN_Hex"), 3)->text(), "12F");
    EXPECT_EQ(w->box(QStringLiteral("IN_Hex"), 16)->text(), "316 ppm");
    EXPECT_EQ(w->lamp(2)->colour(), kModuleLampOn);
    EXPECT_EQ(w->lamp(1)->colour(), kModuleLampOff);
    // The input byte is kept as received: 5 is bits 0 and 2, matching lamp 2 on and lamp 1 off.
    EXPECT_EQ(w->stato_input, 5u);
}

// With QUARVEL_GRAB_DIR set, saves the window with a sensor's answers.
TEST_F(EnvWindow, GrabWhenAsked)
{
    const QString folder = qEnvironmentVariable("QUARVEL_GRAB_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "QUARVEL_GRAB_DIR not set";
    open();
    w->setWindowTitle(QStringLiteral("ID: 17 Stelmar Environment Sensor"));
    w->GET_input_status(as_answer(read_answer(kSlave, 2, QByteArray(1, 0x05))));
    // All 14 holding values and, below, all 17 input values are given, because a shorter answer
    // would leave the fields empty in the picture.
    w->GET_registri_4x(
        as_answer(read_answer(kSlave, 3, registers({0x40, 17, 0, 3, -2, 5, 0, 1, 2, 10, 20, 30, 100, 4000}))));
    w->GET_registri_3x(as_answer(read_answer(
        kSlave, 4, registers({0x1A, 0x2B, 0x3C, 0x400, 0x80, 0x111, 0x222, 0x333, 0x6100, 0x5E00, 320, 45, 5200, 215,
                              223, 456, 612}))));
    w->show();
    EXPECT_TRUE(w->grab().save(folder + QStringLiteral("/device3-env.png")));
}

} // namespace
