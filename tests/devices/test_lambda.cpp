// The lambda modules: decoders per model over answer bytes, and the window
// offscreen over the master with an in-memory line.

#include "devices/lambdawindow.h"
#include "tests/datawindow/fieldinput.h"
#include "tests/devices/devicesfixture.h"

#include "core/wait.h"
#include "datawindow/lamp.h"
#include "link/datamap_runtime.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>

#include <memory>

namespace {

// Only the sign, without the C that the IO window puts after it.
const QString kDegree = QString::fromUtf8("\xC2\xB0");
const QColor kGreen(0, 192, 0);
const QColor kRed(255, 0, 0);
constexpr int kSlave = 21;

// ---- decoders ---------------------------------------------------------------

TEST(LambdaDecoders, ReadsPerModel)
{
    struct Case {
        int tipo;
        std::vector<ModuleRead> reads;
    };
    // Type 3 is a Lambda-M1, 7 a Lambda-M3 and 5 a Lambda-M4. The type numbers don't follow the
    // size of the module: type 5 reads the most registers.
    const Case cases[] = {
        {3, {{1, 0, 8}, {2, 0, 8}, {3, 0, 14}, {4, 0, 9}}},
        {7, {{1, 0, 32}, {2, 0, 32}, {3, 0, 17}, {4, 0, 15}}},
        {5, {{1, 0, 32}, {2, 0, 32}, {3, 0, 20}, {4, 0, 18}}},
        {2, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lambda_reads(lambda_model(c.tipo)), c.reads) << c.tipo;
}

// Builds registers whose value is first plus their own number. A value seen in a box then tells
// which register it came from: with first at 400, 405 is register 5.
QByteArray counting_registers(int n, int first = 100)
{
    QByteArray out;
    for (int k = 0; k < n; ++k)
        out += registers({first + k});
    return out;
}

TEST(LambdaDecoders, HoldingRegistersByModel)
{
    struct Case {
        LambdaModel model;
        int count;
        // register of Lambda_4x(0), of the triac, of RT1, of Deb(0); -1 none
        int lambda0, triac, rt0, deb0;
    };
    // A Lambda-M4 has its three temperatures in registers 0 to 2, which moves the lambda values to
    // 3, the triac to 13 and Deb to 16. In each model the four Deb values end the block: 10 + 4 =
    // 14, 13 + 4 = 17 and 16 + 4 = 20.
    const Case cases[] = {
        {LambdaModel::M1, 14, 0, -1, -1, 10},
        {LambdaModel::M3, 17, 0, 10, -1, 13},
        {LambdaModel::M4, 20, 3, 13, 0, 16},
    };
    for (const Case& c : cases) {
        LambdaHolding v{};
        // A value no answer here can contain, to show whether the decoder touched the triac.
        // Temperatures behave differently: a model without them gets -32000, not the earlier
        // value.
        v[kTriac] = 7;
        ASSERT_TRUE(lambda_decode_holding(as_answer(read_answer(1, 3, counting_registers(c.count))), c.model, v));
        EXPECT_EQ(v[kLambda4xFirst], 100 + c.lambda0);
        EXPECT_EQ(v[kTriac], c.triac < 0 ? 7 : 100 + c.triac) << "the M1 keeps its triac value";
        EXPECT_EQ(v[kRt0], c.rt0 < 0 ? -32000 : 100 + c.rt0);
        EXPECT_EQ(v[kTk], c.rt0 < 0 ? -32000 : 102);
        EXPECT_EQ(v[kDebFirst], 100 + c.deb0);
        EXPECT_EQ(v[kDebFirst + 3], 100 + c.deb0 + 3);
    }
}

TEST(LambdaDecoders, HoldingTexts)
{
    QLocale::setDefault(QLocale::c());
    LambdaHolding v{};
    v[6] = 450; // VS Lambda
    v[7] = 900; // VS DCval
    EXPECT_EQ(lambda_dc_minus_text(v), "450 mV");
    // The divisor goes with the index: 2050 / 100 is 20.5 %, 1650 / 1000 is 1.65 V, and 4660 is
    // shown as it is. RT is in tenths and TK in whole degrees, so the -32000 of a missing sensor
    // value is not divided for TK.
    EXPECT_EQ(lambda_holding_text(0, 2050), "20.5 %");
    EXPECT_EQ(lambda_holding_text(1, 112), "1.12 ");
    EXPECT_EQ(lambda_holding_text(4, 1650), "1.65 V");
    EXPECT_EQ(lambda_holding_text(8, 4660), "4660");
    EXPECT_EQ(lambda_holding_text(kRt0, 215), "21.5 " + kDegree);
    EXPECT_EQ(lambda_holding_text(kTk, -32000), "-32000 " + kDegree);
    EXPECT_EQ(lambda_holding_text(kDac0, -5), "-5");
}

TEST(LambdaDecoders, InputRegistersByModel)
{
    std::array<qint16, 31> adc{};
    // Marks the first place behind the nine registers of a Lambda-M1. The array is shared by all
    // models, so the decoder must leave the rest of it alone.
    adc[9] = 77;
    ASSERT_TRUE(lambda_decode_input(as_answer(read_answer(1, 4, counting_registers(9))), LambdaModel::M1, adc.data(),
                                    31));
    EXPECT_EQ(adc[8], 108);
    EXPECT_EQ(adc[9], 77);
    const auto boxes = lambda_input_boxes(LambdaModel::M1);
    EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(), [](auto& b) { return QLatin1String(b.array) == "IN_Hex"; }), 2);
    EXPECT_EQ(lambda_input_boxes(LambdaModel::M4).size(), 18u);
    // This text has the 0x prefix, unlike module_hex_text of the IO modules.
    EXPECT_EQ(hex_text(-1), "0xFFFF");
    EXPECT_EQ(hex_text(10), "0xA");
    EXPECT_EQ(lambda_input_text({"ADC_mV", 0, 13, false}, 1234), "1.234 V");
}

TEST(LambdaDecoders, AnswersShorterThanTheValuesReadAreRefused)
{
    LambdaHolding v{};
    // The 5 must survive: the length is checked before anything is stored, so a refused answer
    // leaves no mixture of old and new values.
    v[0] = 5;
    // Nineteen registers for a Lambda-M4, which reads twenty.
    EXPECT_FALSE(lambda_decode_holding(as_answer(read_answer(1, 3, counting_registers(19))), LambdaModel::M4, v));
    EXPECT_EQ(v[0], 5);
    std::array<qint16, 31> adc{};
    EXPECT_FALSE(lambda_decode_input(as_answer(read_answer(1, 4, counting_registers(14))), LambdaModel::M3,
                                     adc.data(), 31));
    EXPECT_FALSE(lambda_bits(as_answer(read_answer(1, 1, QByteArray(1, 1))), LambdaModel::M3));
    // The same single byte is enough for a Lambda-M1, whose eight coils fit in it, while the 32 of
    // a Lambda-M3 need four.
    EXPECT_EQ(lambda_bits(as_answer(read_answer(1, 1, QByteArray(1, 1))), LambdaModel::M1), 1u);
}

TEST(LambdaDecoders, OutputRegistersFollowTheModel)
{
    EXPECT_FALSE(lambda_output_register(LambdaModel::M1, 0));
    // The triac's register plus the output's number: 10 + 2 on a Lambda-M3, 13 + 0 on a Lambda-M4.
    // A Lambda-M1 has no outputs and gives no register.
    EXPECT_EQ(lambda_output_register(LambdaModel::M3, 2), 12);
    EXPECT_EQ(lambda_output_register(LambdaModel::M4, 0), 13);
}

// ---- window -----------------------------------------------------------------

class LambdaWindow : public DevicesFixture {
protected:
    void SetUp() override
    {
        DevicesFixture::SetUp();
        QLocale::setDefault(QLocale::c());
        // The ADC values are global and outlive a window, so they are cleared before each test.
        stato_ADC = {};
        MB_Lambda_slave_id = kSlave;
    }
    void TearDown() override
    {
        w.reset();
        DevicesFixture::TearDown();
    }
    // The type must be in place before the window is built. With the timer stopped, tests alone
    // decide when a tick runs.
    void open(int tipo)
    {
        schede_RS485[kSlave].tipo_scheda = static_cast<qint16>(tipo);
        w = std::make_unique<MB_Lambda>();
        w->Timer1()->stop();
    }
    // The module answers every request with these data.
    void answer_with(std::map<int, QByteArray> data)
    {
        line.respond = [this, data](const QByteArray& request) {
            const int fc = static_cast<quint8>(request.at(1));
            if (data.count(fc))
                line.deliver_later(with_crc(read_answer(kSlave, fc, data.at(fc))));
        };
    }
    // Waits for the queue and the bus to be idle. ASSERT_TRUE returns from this helper only, so
    // after a timeout the test is marked as failed but still runs on.
    void settle()
    {
        ASSERT_TRUE(wait_until([] { return RS485_query_pendenti == 0 && !RS485_occupato; }, 2000));
    }
    QString text(const char* array, int i) const { return w->box(QLatin1String(array), i)->text(); }
    QColor colour(const QString& lamp) const { return w->lamp(lamp)->colour(); }

    std::unique_ptr<MB_Lambda> w;
};

TEST_F(LambdaWindow, AnswersOfATickShowOnTheNextTick)
{
    open(7);
    // 0x85 sets coils 0, 2 and 7, and coil 7 is the one SPIA_ON_OFF shows. In the inputs, 0x11
    // sets bits 0 and 4, and 0x14 in the second byte sets bits 10 and 12.
    answer_with({{1, QByteArray::fromHex("85000000")},
                 {2, QByteArray::fromHex("11140000")},
                 {3, counting_registers(17, 400)},
                 {4, registers({-1, 10}) + counting_registers(13, 1000)}});
    w->tick();
    settle();
    EXPECT_TRUE(text("Lambda_4x", 5).isEmpty());
    w->tick();
    EXPECT_EQ(text("Lambda_4x", 5), "405");
    EXPECT_EQ(text("IN_Hex", 0), "0xFFFF");
    EXPECT_EQ(text("IN_Hex", 1), "0xA");
    // The counting values start at register 2 with 1000, so 1008 comes from register 10 and shows
    // as 1.008 V.
    EXPECT_EQ(text("ADC_mV", 0), "1.008 V");
    EXPECT_EQ(stato_ADC[14], 1012);
    EXPECT_EQ(text("Triac_out", 0), "410");
    // A Lambda-M3 has no temperatures. Its RT value is the filler -32000, divided by 10 like a
    // real one.
    EXPECT_EQ(text("RT_Temp", 0), "-3200 " + kDegree);
    EXPECT_EQ(colour("Coils_0"), kGreen);
    EXPECT_EQ(colour("Coils_1"), kRed);
    EXPECT_EQ(colour("Coils_2"), kGreen);
    EXPECT_EQ(colour("SPIA_ON_OFF"), kGreen);
    EXPECT_EQ(colour("Inp_0"), kGreen);
    EXPECT_EQ(colour("Inp_4"), kGreen);
    EXPECT_EQ(colour("Inp_2"), kRed);
    EXPECT_EQ(colour("SPIA_Rampa"), kGreen); // bit 10
    EXPECT_EQ(colour("SPIA_Warm"), kRed);
    EXPECT_EQ(colour("SPIA_Error"), kGreen); // bit 12
}

TEST_F(LambdaWindow, LambdaM1LeavesTheBoxesItDoesNotHave)
{
    open(3);
    // All eight input bits are set on purpose. Inp_2 must still stay red, because a Lambda-M1
    // shows only its first two inputs.
    answer_with({{1, QByteArray(1, 0)}, {2, QByteArray::fromHex("ff")}, {3, counting_registers(14)}, {4, counting_registers(9)}});
    w->tick();
    settle();
    w->tick();
    EXPECT_EQ(text("IN_Hex", 1), "0x65");
    EXPECT_TRUE(text("IN_Hex", 2).isEmpty());
    EXPECT_TRUE(text("ADC_mV", 2).isEmpty());
    EXPECT_EQ(colour("Inp_1"), kGreen);
    EXPECT_EQ(colour("Inp_2"), kRed);
}

TEST_F(LambdaWindow, FramesFollowTheModel)
{
    struct Case {
        int tipo;
        bool triac, temperatures;
    };
    for (const Case c : {Case{3, false, false}, Case{7, true, false}, Case{5, true, true}}) {
        // Each pass opens a new window, and its frames are set by the first tick, not by the
        // constructor.
        open(c.tipo);
        EXPECT_FALSE(w->frame(QStringLiteral("Frame_Triac_DAC"))->isHidden()) << "all shown until the first tick";
        w->tick();
        EXPECT_EQ(!w->frame(QStringLiteral("Frame_Triac_DAC"))->isHidden(), c.triac) << c.tipo;
        EXPECT_EQ(!w->frame(QStringLiteral("Frame_TK"))->isHidden(), c.temperatures) << c.tipo;
        EXPECT_EQ(!w->frame(QStringLiteral("Frame_RT"))->isHidden(), c.temperatures) << c.tipo;
        // Ends the request in flight and empties the queues, so the next model starts with an idle
        // line.
        time_out();
        RS485_clear_queues();
    }
}

TEST_F(LambdaWindow, CoilButtonsWriteZeroBeforeTheFirstAnswerThenToggle)
{
    open(5);
    w->coil_clicked(2);
    w->lambda_coil_clicked();
    EXPECT_EQ(requests(), (std::vector<query_RS485>{{kSlave, 5, 2, 0}, {kSlave, 5, 7, 0}}));
    // Both echoed: the line is free and in step.
    line.deliver(line.written.last().left(8));
    // A Modbus slave confirms a single-coil write by echoing the eight-byte request. The first
    // echo frees the line for the second write, which is then the last frame written and the one
    // echoed here.
    line.deliver(line.written.last().left(8));
    line.written.clear();
    // 0x04 lights coil 2 alone, so its click writes 0 and the click on coil 1 writes 1.
    w->GET_coils_status(as_answer(read_answer(kSlave, 1, QByteArray::fromHex("04000000"))));
    w->coil_clicked(2);
    w->coil_clicked(1);
    EXPECT_EQ(requests(), (std::vector<query_RS485>{{kSlave, 5, 2, 0}, {kSlave, 5, 1, 1}}));
}

TEST_F(LambdaWindow, AShortAnswerIsDropped)
{
    open(7);
    w->GET_registri_4x(as_answer(read_answer(kSlave, 3, counting_registers(17))));
    EXPECT_EQ(text("Deb", 0), "113");
    // A shorter answer in the same slot: the old bytes behind it are not read.
    store_answer(read_answer(kSlave, 3, counting_registers(17, 500)));
    ModuleAnswer stale{};
    RS485_get_queue_response(kSlave, stale);
    // 20 bytes are 10 registers where a Lambda-M3 needs 17. The bytes behind them are a full
    // answer counting from 500, so Deb(0) would turn from 113 to 513 if the decoder read past the
    // stated length.
    stale[2] = 20;
    w->GET_registri_4x(stale);
    EXPECT_EQ(text("Deb", 0), "113");
    w->GET_coils_status(as_answer(read_answer(kSlave, 1, QByteArray(1, 0x0F))));
    EXPECT_EQ(colour("Coils_0"), kRed);
}

TEST_F(LambdaWindow, SilentSlaveKeepsTheRingBoundedAndAUserWriteStillGoesOut)
{
    open(5);
    // A tick could queue four reads while just one request times out between ticks. Unless reads
    // still waiting are left as they are, the queue would grow by about three a tick and a user's
    // write would wait behind them all.
    for (int tick = 0; tick < 30; ++tick) {
        w->tick();
        EXPECT_LE(RS485_query_pendenti, 4);
        time_out(); // one request times out between two ticks
    }
    w->coil_clicked(0);
    ASSERT_FALSE(requests().empty());
    EXPECT_EQ(requests().back(), (query_RS485{kSlave, 5, 0, 0}));
}

TEST_F(LambdaWindow, OutputBoxesWriteOnlyAValueTheyHold)
{
    open(7);
    QLineEdit* dac = w->output_box(1);
    leave_field(dac);
    EXPECT_TRUE(requests().empty()) << "no answer filled it and nothing was typed";
    // The x and the minus are dropped as they are typed, so 125 is what gets written. Output 1 of
    // a Lambda-M3 is register 10 + 1 = 11.
    type_text(dac, QStringLiteral("12x-5"));
    EXPECT_EQ(dac->text(), "125");
    leave_field(dac);
    EXPECT_EQ(requests(), (std::vector<query_RS485>{{kSlave, 6, 11, 125}}));
    leave_field(dac);
    EXPECT_EQ(requests().size(), 1u) << "left again without an edit";
    // Emptying a box by hand counts as an edit and sends 0. The IO window differs here: there an
    // emptied field sends nothing.
    type_text(dac, QStringLiteral("\b\b\b"));
    leave_field(dac);
    EXPECT_EQ(requests().back(), (query_RS485{kSlave, 6, 11, 0})) << "a box the user emptied writes 0";
    type_text(dac, QStringLiteral("40000"));
    leave_field(dac);
    EXPECT_EQ(requests().size(), 2u) << "above 32767 is refused";
}

TEST_F(LambdaWindow, OutputRegisterFollowsTheModelInUse)
{
    open(3);
    type_text(w->output_box(0), QStringLiteral("5"));
    leave_field(w->output_box(0));
    EXPECT_TRUE(requests().empty()) << "a Lambda-M1 has no triac";
    // The type changes while the window stays open. The register is looked up when the box is
    // left, so the same box now writes to register 13, and its tag follows.
    schede_RS485[kSlave].tipo_scheda = 5;
    retype(w->output_box(0), QStringLiteral("5"));
    leave_field(w->output_box(0));
    EXPECT_EQ(requests(), (std::vector<query_RS485>{{kSlave, 6, 13, 5}}));
    EXPECT_EQ(w->output_box(0)->property("Tag").toString(), "13");
}

TEST_F(LambdaWindow, ABoxBeingTypedIntoKeepsItsTextAcrossTheReads)
{
    open(7);
    // Delivers a full holding answer counting from the given value. Output 1 shows register 11, so
    // it reads 411 after the first call and 511 after the later ones.
    const auto holding = [this](int first) {
        w->GET_registri_4x(as_answer(read_answer(kSlave, 3, counting_registers(17, first))));
    };
    holding(400);
    QLineEdit* dac = w->output_box(1);
    ASSERT_TRUE(dac->text().startsWith(QLatin1Char('4')));
    retype(dac, QStringLiteral("125"));
    // Every tick brings such a read. Without the hold on an edited box, the user's 125 would be
    // overwritten before it could be sent.
    holding(500); // the read of the next tick
    EXPECT_EQ(dac->text(), "125");
    EXPECT_EQ(text("Triac_out", 0), "510") << "the other boxes follow the module";
    leave_field(dac);
    EXPECT_EQ(requests(), (std::vector<query_RS485>{{kSlave, 6, 11, 125}}));
    // Sending the value ends the hold, so the next answer may fill the box again.
    holding(500);
    EXPECT_TRUE(dac->text().startsWith(QLatin1Char('5'))) << "left, it follows the module again";
}

TEST_F(LambdaWindow, OpenedAgainForAnotherSlaveWritesNothingOfTheFirst)
{
    constexpr int kOther = kSlave + 1;
    open(7);
    w->GET_registri_4x(as_answer(read_answer(kSlave, 3, counting_registers(17, 400))));
    // All coils off gives each lamp the tag 1. If that tag survived the change of slave, the click
    // below would write 1 to a coil whose state has not been read.
    w->GET_coils_status(as_answer(read_answer(kSlave, 1, QByteArray::fromHex("00000000"))));
    ASSERT_EQ(w->lamp(QStringLiteral("Coils_0"))->property("Tag").toString(), "1");

    // The device opening points the window at another lambda module.
    schede_RS485[kOther].tipo_scheda = 7;
    MB_Lambda_slave_id = kOther;
    w->reopened();
    // The box held 411 from the first module. Leaving it after the change must not carry that
    // value over to the second.
    leave_field(w->output_box(1));
    w->coil_clicked(0);
    EXPECT_EQ(requests(), (std::vector<query_RS485>{{kOther, 5, 0, 0}}))
        << "no value shown for the first module; the coil as before any answer";
    EXPECT_TRUE(w->output_box(1)->text().isEmpty());
    EXPECT_TRUE(text("Lambda_4x", 0).isEmpty());
    EXPECT_EQ(colour("Coils_0"), kRed);
}

TEST_F(LambdaWindow, NoWriteWhileThePortIsClosed)
{
    open(7);
    // With the port closed the click is dropped, not queued for later.
    line.set_open(false);
    w->coil_clicked(0);
    EXPECT_TRUE(requests().empty());
}

TEST_F(LambdaWindow, AnswerLeftFromAnEarlierOpeningShowsOnTheFirstTick)
{
    // The answer is stored before the window exists, and the first tick reads the store without
    // waiting for its own requests. Register 3 holds 103, the first lambda value of a Lambda-M4,
    // and shows as 1.03 %.
    store_answer(read_answer(kSlave, 3, counting_registers(20)));
    open(5);
    w->tick();
    EXPECT_EQ(text("Lambda_4x", 0), "1.03 %");
}

} // namespace

namespace {

// With QUARVEL_GRAB_DIR set, saves the window with a Lambda-M4's answers for
// a look at its layout.
TEST_F(LambdaWindow, GrabWhenAsked)
{
    const QString folder = qEnvironmentVariable("QUARVEL_GRAB_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "QUARVEL_GRAB_DIR not set";
    open(5);
    // A tick fits the frames to the model. The requests it queued are then timed out and cleared,
    // and the answers are handed straight to the window.
    w->tick();
    time_out();
    RS485_clear_queues();
    w->GET_coils_status(as_answer(read_answer(kSlave, 1, QByteArray::fromHex("85000000"))));
    w->GET_input_status(as_answer(read_answer(kSlave, 2, QByteArray::fromHex("13150000"))));
    w->GET_registri_4x(as_answer(read_answer(kSlave, 3, counting_registers(20, 200))));
    w->GET_registri_3x(as_answer(read_answer(kSlave, 4, counting_registers(18, 1000))));
    w->show();
    EXPECT_TRUE(w->grab().save(folder + QStringLiteral("/device1-lambda.png")));
}

} // namespace
