// The climate module window offscreen over the RS485 master with an
// in-memory line: the poll tick, the decoders on the controls, the writes and
// the texts.

#include "devices/zentatexts.h"
#include "devices/zentawindow.h"
#include "tests/datawindow/fieldinput.h"
#include "tests/devices/devicesfixture.h"

#include "core/programsettings.h"
#include "core/wait.h"
#include "datawindow/bindings.h"
#include "core/vocabulary.h"
#include "datawindow/writepath.h"
#include "coreui/textfit.h"
#include "datawindow/heatingcurve.h"
#include "datawindow/lamp.h"
#include "datawindow/optionlist.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QBarCategoryAxis>
#include <QLineSeries>
#include <QValueAxis>

#include <map>
#include <memory>

namespace {

// Drives the climate module window of slave 31 from both ends. Answers reach it in one of three
// ways: decode() calls a decoder directly, store_answer() leaves one for the next tick to drain,
// and line.respond makes the in-memory module answer through the master. What the window sends is
// read back with requests(). The window's timer is stopped, so nothing is polled until a test
// calls tick(), which first drains the stored answers and then queues reads. Reads left in the
// ring hold back the next tick's, so tests empty it with forget_requests() between steps.
const QColor kGreen(0, 192, 0);
const QColor kRed(255, 0, 0);
constexpr int kSlave = 31;
// Values of tipo_scheda that choose the model. They decide how many reads a tick queues, how long
// a full answer is and which controls show.
constexpr int kM1 = 2;
constexpr int kM3 = 8;
constexpr int kM4 = 11;

// Each register takes two bytes, so register k starts at byte 2 * k, which is where the tests
// patch single values. For example, counting_registers(19, 20) is 38 bytes holding 20 to 38, and
// replace(18, 2, ...) changes register 9.
QByteArray counting_registers(int n, int first = 100)
{
    QByteArray out;
    for (int k = 0; k < n; ++k)
        out += registers({first + k});
    return out;
}

class ZentaWindow : public DevicesFixture {
protected:
    void SetUp() override
    {
        DevicesFixture::SetUp();
        QLocale::setDefault(QLocale::c());
        // The lists and status words the tests compare against come from these tables, so they
        // must be filled before a window is built.
        for (const VocabularyTable& t : vocabulary_tables())
            *t.table = t.builtin;
        MB_Zenta_slave_id = kSlave;
    }
    void TearDown() override
    {
        // Answers on their way from the in-memory module reach this line only.
        wait_until([this] { return line.in_flight == 0; }, 2000);
        // The responder captures the fixture and may use module_, so it is taken off the line
        // before the members it reaches go away.
        line.respond = nullptr;
        // The window is destroyed while the vocabulary tables are still filled; they are emptied
        // only after it.
        w.reset();
        for (const VocabularyTable& t : vocabulary_tables())
            t.table->clear();
        DevicesFixture::TearDown();
    }
    // The model and switch are stored before the window is built, since it lays itself out for
    // them at load. On a second call the new window is built first and the old one is destroyed
    // after it, when the pointer is assigned.
    void open(int tipo, int dip = 0)
    {
        schede_RS485[kSlave].tipo_scheda = static_cast<qint16>(tipo);
        schede_RS485[kSlave].DipSwitch = static_cast<qint16>(dip);
        w = std::make_unique<MB_Zenta>();
        // A tick fired by the timer during a wait would queue reads of its own and upset the
        // request counts.
        w->Timer1()->stop();
    }
    // Hands an answer to the window as its drain does.
    void decode(int fc, const QByteArray& data)
    {
        // The decoders take no argument for the data: they read the window's current answer, so it
        // has to be set before the call.
        w->risposta_RS485() = as_answer(read_answer(kSlave, fc, data));
        switch (fc) {
        case 1:
            w->GET_coils_status();
            break;
        case 2:
            w->GET_input_status();
            break;
        case 3:
            w->GET_registri_4x();
            break;
        case 4:
            w->GET_registri_3x();
            break;
        default:
            // Function 60 gives index 0 and 61 gives index 1, matching the two Valvle_status
            // boxes. Any code other than 1 to 4 also lands here, so callers should pass only those
            // two.
            w->GET_timer_60(fc - 60);
        }
    }
    // The module answers its first input-register read: the window is enabled.
    void answered()
    {
        // The answer goes through the drain, not through decode(), so the tick itself enables the
        // frame as it does in use.
        store_answer(read_answer(kSlave, 4, counting_registers(22)));
        w->tick();
        // A failed ASSERT leaves only this helper, not the test that called it; the requests
        // queued by the tick then stay in the ring.
        ASSERT_TRUE(w->frame(QStringLiteral("Frame"))->isEnabled());
        // The tick also queued its reads. They are dropped so that a test sees just the requests
        // its own steps make.
        forget_requests();
    }
    // Clears both halves of what requests() reports: those waiting in the ring and the frames
    // already sent on the line.
    void forget_requests()
    {
        RS485_clear_queues();
        line.written.clear();
    }
    // The module on the in-memory line: a one-register read is answered with
    // what it holds, a register write is taken and echoed.
    void module_holds(std::map<int, int> regs)
    {
        // Kept in the fixture, so a write changes what the next read returns. Calling this again
        // replaces the whole set of registers.
        module_ = std::move(regs);
        line.respond = [this](const QByteArray& frame) {
            const query_RS485 q = frame_request(frame);
            // For a read, valore is the number of registers. The tick's block read of 19 therefore
            // gets no answer here, only the single reads made before a byte write. The count()
            // test keeps the lookup below from adding a register that is not held.
            if (q.fc == 3 && q.valore == 1 && module_.count(q.indirizzo))
                line.deliver_later(with_crc(read_answer(kSlave, 3, registers({module_[q.indirizzo]}))));
            if (q.fc == 6) {
                // A negative value is kept as the 16 bits of the register: -4 becomes 0xFFFC.
                module_[q.indirizzo] = static_cast<quint16>(q.valore);
                // A Modbus single-register write is confirmed by the same 8 bytes, checksum
                // included, so no new checksum is added.
                line.deliver_later(frame.left(8));
            }
        };
    }
    // The module answers every read on the in-memory line (zeros).
    void module_answers_reads()
    {
        line.respond = [this](const QByteArray& frame) {
            const query_RS485 q = frame_request(frame);
            // Bits are packed eight to a byte and rounded up, so 12 coils need (12 + 7) / 8 = 2
            // bytes. Registers take two bytes each, and a run time answer has 4 bytes whatever was
            // asked.
            const int bytes = q.fc <= 2 ? (q.valore + 7) / 8 : q.fc <= 4 ? 2 * q.valore : 4;
            if ((q.fc >= 1 && q.fc <= 4) || q.fc == kZentaRunTime1 || q.fc == kZentaRunTime2)
                line.deliver_later(with_crc(read_answer(kSlave, q.fc, QByteArray(bytes, 0))));
        };
    }
    // All three are needed: the ring can be empty while the last request is still on the line, and
    // an answer or marker can still be on its way after that.
    bool line_idle() const { return RS485_query_pendenti == 0 && !RS485_occupato && line.in_flight == 0; }
    // Waits until the master sent or holds n requests; all of them.
    std::vector<query_RS485> requests_once(size_t n)
    {
        // The result of the wait is not checked. If fewer requests come in two seconds, the
        // shorter list is returned and the caller's comparison fails and prints it.
        wait_until([&] { return requests().size() >= n; }, 2000);
        return requests();
    }
    // Asks isHidden() and not isVisible(), because the window is mostly not shown in these tests,
    // and a child of a window that is not shown is never visible.
    bool shown(const char* array, int i) const { return !w->control(array_name(QLatin1String(array), i))->isHidden(); }
    QColor colour(const char* array, int i) const { return w->lamp(QLatin1String(array), i)->colour(); }
    QString text(const char* array, int i) const { return w->box(QLatin1String(array), i)->text(); }

    std::unique_ptr<MB_Zenta> w;
    std::map<int, int> module_;
};

// ---- the poll tick ------------------------------------------------------------

TEST_F(ZentaWindow, ATickQueuesTheModelsReadsAndTheHoldingRegistersWhileAskedAndUnanswered)
{
    // The counts per tick: a Zenta M4 has five regular reads and the holding registers as the
    // sixth, while an M1 or M3 has three and a fourth.
    struct Case {
        int tipo;
        size_t with_holding, without;
    };
    for (const Case c : {Case{kM4, 6, 5}, Case{kM1, 4, 3}, Case{kM3, 4, 3}}) {
        // The previous round left a module that answers; the first ticks of this one need reads
        // that stay unanswered.
        line.respond = nullptr;
        open(c.tipo);
        EXPECT_TRUE(w->rileggi_4x()) << "asked at load";
        w->tick();
        EXPECT_EQ(requests().size(), c.with_holding) << c.tipo;
        EXPECT_EQ(requests().back().fc, 3) << c.tipo;
        // The read's turn lost (the ring emptied): asked again.
        forget_requests();
        // Sending the read does not end the ask, only its answer does. A read lost on the way is
        // therefore queued again.
        EXPECT_TRUE(w->rileggi_4x());
        w->tick();
        EXPECT_EQ(requests().size(), c.with_holding) << c.tipo << " after the read was lost";
        forget_requests();
        // Answered: no longer asked.
        module_answers_reads();
        w->tick();
        ASSERT_TRUE(wait_until([this] { return line_idle(); }, 2000));
        line.written.clear();
        // This tick drains before it queues: the answer taken first ends the ask, so the holding
        // read is already missing from the reads of the same tick.
        w->tick();
        EXPECT_FALSE(w->rileggi_4x()) << c.tipo;
        EXPECT_EQ(requests().size(), c.without) << c.tipo;
        ASSERT_TRUE(wait_until([this] { return line_idle(); }, 2000));
        line.written.clear();
        // Opening a mode list asks for the holding registers again, and the next tick adds that
        // read once more.
        w->mode_dropped_down();
        w->tick();
        EXPECT_EQ(requests().size(), c.with_holding) << c.tipo << " after a list dropped down";
        ASSERT_TRUE(wait_until([this] { return line_idle(); }, 2000));
        forget_requests();
    }
}

TEST_F(ZentaWindow, HoldingReadStaysAskedWhileTheTicksReadsAreHeldBack)
{
    open(kM4);
    line.respond = nullptr;
    w->tick();
    ASSERT_EQ(requests().size(), 6u);
    w->day_double_clicked();
    // Only the sent frames are forgotten here. The reads in the ring stay, and they are what holds
    // back the next tick.
    line.written.clear();
    w->tick(); // the first tick's reads still wait: nothing is queued
    EXPECT_TRUE(w->rileggi_4x());
}

TEST_F(ZentaWindow, AnUnknownModelQueuesNothing)
{
    // Type 3 is a model the window has no reads for, so its tick leaves the line alone.
    open(3);
    w->tick();
    EXPECT_TRUE(requests().empty());
}

TEST_F(ZentaWindow, FrameStaysDisabledUntilAnInputRegisterAnswer)
{
    for (const int tipo : {kM4, 5}) {
        open(tipo);
        EXPECT_FALSE(w->frame(QStringLiteral("Frame"))->isEnabled());
        EXPECT_FALSE(w->control(QStringLiteral("Wait_msg"))->isHidden());
        // Complete coil and holding register answers come first, to show that neither of them
        // unlocks the frame. Only the 22 input registers do.
        store_answer(read_answer(kSlave, 1, QByteArray::fromHex("00000000")));
        store_answer(read_answer(kSlave, 3, counting_registers(19)));
        w->tick();
        EXPECT_FALSE(w->frame(QStringLiteral("Frame"))->isEnabled()) << tipo;
        store_answer(read_answer(kSlave, 4, counting_registers(22)));
        w->tick();
        EXPECT_TRUE(w->frame(QStringLiteral("Frame"))->isEnabled()) << tipo;
        EXPECT_TRUE(w->control(QStringLiteral("Wait_msg"))->isHidden());
        forget_requests();
    }
}

TEST_F(ZentaWindow, WriteEchoesAndExceptionsAreDrainedAndIgnored)
{
    open(kM4);
    decode(3, counting_registers(19));
    const QString before = text("Valvola_misc", 0);
    // Stored answers carry no checksum, unlike the frames delivered on the line. The first byte is
    // replaced so that the frames follow kSlave if it changes.
    store_answer(QByteArray::fromHex("1f06000000ff").replace(0, 1, QByteArray(1, kSlave)));
    store_answer(QByteArray::fromHex("1f050007ff00").replace(0, 1, QByteArray(1, kSlave)));
    store_answer(QByteArray::fromHex("1f8302").replace(0, 1, QByteArray(1, kSlave)));
    w->tick();
    // The answer counts are indexed from 0 and slaves from 1, so slave 31 is at 30. Zero means all
    // three frames were taken out, although none had a decoder to go to.
    EXPECT_EQ(RS485_risposte_num[kSlave - 1], 0);
    EXPECT_EQ(text("Valvola_misc", 0), before);
    EXPECT_FALSE(w->frame(QStringLiteral("Frame"))->isEnabled());
}

TEST_F(ZentaWindow, AnswersOfATickShowOnTheNextTick)
{
    open(kM4, 3);
    line.respond = [this](const QByteArray& request) {
        const int fc = static_cast<quint8>(request.at(1));
        // One entry for each of the six reads of a Zenta M4. at() throws for any other function
        // code, so a read added to the tick needs an entry here.
        const std::map<int, QByteArray> data = {{1, QByteArray::fromHex("81020000")},
                                                {2, QByteArray::fromHex("09000000")},
                                                {3, counting_registers(19, 20)},
                                                {4, counting_registers(22, 1000)},
                                                {60, QByteArray::fromHex("31400003")},
                                                {61, QByteArray::fromHex("05200000")}};
        line.deliver_later(with_crc(read_answer(kSlave, fc, data.at(fc))));
    };
    w->tick();
    ASSERT_TRUE(wait_until([] { return RS485_query_pendenti == 0 && !RS485_occupato; }, 2000));
    // The answers are in the store by now, but nothing has decoded them: that happens only in the
    // drain at the start of a tick.
    EXPECT_TRUE(text("IN_Hex", 0).isEmpty());
    w->tick();
    // Input register 2 holds 1000 + 2 = 1002, which is 3EA in hexadecimal. In the same way holding
    // register 2 holds 20 + 2 and shows as 22 degrees.
    EXPECT_EQ(text("IN_Hex", 0), "3EA");
    EXPECT_EQ(text("Valvola_misc", 0), QString::fromUtf8("22\xC2\xB0" "C"));
    EXPECT_EQ(colour("Coils", 0), kGreen);
    // The second coil byte is 0x02, bit 1 of the byte that starts at coil 8, so coil 9 is on.
    EXPECT_EQ(colour("Coils", 9), kGreen);
    EXPECT_EQ(colour("Inp", 3), kGreen);
    EXPECT_EQ(colour("Inp", 1), kRed);
    EXPECT_TRUE(w->Valvle_status(0)->toPlainText().contains(QStringLiteral("3W 1D 17H 20M")));
    EXPECT_TRUE(w->Valvle_status(1)->toPlainText().contains(QStringLiteral("0W 0D 5H 10M")));
    EXPECT_TRUE(w->frame(QStringLiteral("Frame"))->isEnabled());
}

TEST_F(ZentaWindow, OutputLampsFollowTheDipSwitchOfAZentaM4)
{
    struct Case {
        int dip;
        bool c01, c23, c89, c1011, pumps;
    };
    const Case cases[] = {{0, true, true, false, false, false},
                          {1, true, false, true, false, false},
                          {2, false, false, true, true, false},
                          {3, false, false, false, false, true}};
    // A new window is opened for each setting, since the lamps start from the state the window has
    // at load and are arranged by the tick.
    for (const Case& c : cases) {
        open(kM4, c.dip);
        w->tick();
        EXPECT_EQ(shown("Coils", 0) && shown("Coils", 1), c.c01) << c.dip;
        // With "or", an expected false means that both lamps are hidden. The first pair uses
        // "and", so there an expected true means that both are shown.
        EXPECT_EQ(shown("Coils", 2) || shown("Coils", 3), c.c23) << c.dip;
        EXPECT_EQ(shown("Coils", 8) || shown("Coils", 9), c.c89) << c.dip;
        EXPECT_EQ(shown("Coils", 10) || shown("Coils", 11), c.c1011) << c.dip;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(shown("pompa", i), c.pumps) << c.dip;
            EXPECT_EQ(shown("EN_coils", i), c.pumps) << c.dip;
        }
        EXPECT_TRUE(shown("Valvle_status", 0));
        forget_requests();
    }
    // Another value leaves the lamps as the last tick set them.
    schede_RS485[kSlave].DipSwitch = 9;
    // The last case was switch 3, so its pump controls are what has to remain for the unknown
    // value 9.
    w->tick();
    EXPECT_TRUE(shown("pompa", 0));
    EXPECT_FALSE(shown("Coils", 0));
}

TEST_F(ZentaWindow, ZentaM1AndM3HideThePumpControls)
{
    for (const int tipo : {kM1, kM3}) {
        open(tipo);
        w->tick();
        EXPECT_FALSE(shown("Valvle_status", 0));
        EXPECT_FALSE(shown("Valvle_status", 1));
        EXPECT_FALSE(shown("EN_coils", 2));
        EXPECT_FALSE(shown("pompa", 3));
        EXPECT_TRUE(shown("Coils", 0));
        forget_requests();
    }
}

// ---- decoders on the controls -------------------------------------------------

TEST_F(ZentaWindow, CoilsOfAZentaM1)
{
    // One byte of coils is a full answer for this model, while a Zenta M4 needs four. The lamps
    // from 8 up have no bit in it and go red, and the chrono, which follows bit 14, reads Off.
    open(kM1);
    decode(1, QByteArray::fromHex("ff"));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(colour("Coils", i), kGreen) << i;
    for (int i = 8; i < 12; ++i)
        EXPECT_EQ(colour("Coils", i), kRed) << i;
    EXPECT_EQ(w->box(QStringLiteral("Chrono_status"))->text(), "Off");
    EXPECT_EQ(colour("pompa", 2), kGreen);
}

TEST_F(ZentaWindow, CoilBitsSetTheLampsTheirTagsTheDayPictureAndTheChrono)
{
    open(kM4);
    decode(1, QByteArray::fromHex("80400000")); // bits 7 and 14
    EXPECT_FALSE(w->control(QStringLiteral("Picture_day"))->isHidden());
    EXPECT_TRUE(w->control(QStringLiteral("Picture_night"))->isHidden());
    // A lamp's Tag is the opposite of its coil: coil 7 is on and gets 0, coil 6 is off and gets 1.
    EXPECT_EQ(w->lamp(QStringLiteral("Coils"), 7)->property("Tag").toString(), "0");
    EXPECT_EQ(w->lamp(QStringLiteral("Coils"), 6)->property("Tag").toString(), "1");
    EXPECT_EQ(w->box(QStringLiteral("Chrono_status"))->text(), "On");
    decode(1, QByteArray::fromHex("00000000"));
    EXPECT_TRUE(w->control(QStringLiteral("Picture_day"))->isHidden());
    EXPECT_FALSE(w->control(QStringLiteral("Picture_night"))->isHidden());
    EXPECT_EQ(w->box(QStringLiteral("Chrono_status"))->text(), "Off");
}

TEST_F(ZentaWindow, HoldingRegistersOnTheControls)
{
    open(kM4);
    QByteArray data = counting_registers(19, 20);
    // Register 1 holds two modes, the low byte for list 0 and the high byte for list 1: 0x0203
    // selects 3 and 2. Register 9 is split the same way: 0x0C05 is 5 for box 7 and 12 for box 8.
    data.replace(2, 2, registers({0x0203}));
    data.replace(18, 2, registers({0x0C05}));
    decode(3, data);
    EXPECT_EQ(w->mode_list(0)->currentIndex(), 3);
    EXPECT_EQ(w->mode_list(1)->currentIndex(), 2);
    EXPECT_EQ(text("Valvola_misc", 7), "5");
    EXPECT_EQ(text("Valvola_misc", 8), "12h");
    EXPECT_EQ(w->box(QStringLiteral("Outside_temp"))->text(), QString::fromUtf8("20\xC2\xB0" "C"));

    open(kM1);
    // A full answer of a Zenta M1 has 25 registers, here 1 to 25, and register 9 is one value on
    // this model: 10 goes whole into box 7, and box 8 has nothing to show. Register 20 holds 21,
    // the target temperature of the second circuit.
    decode(3, counting_registers(25, 1));
    EXPECT_EQ(w->mode_list(0)->currentIndex(), 2);
    EXPECT_EQ(w->mode_list(1)->currentIndex(), -1);
    EXPECT_EQ(w->mode_list(1)->count(), 0);
    EXPECT_EQ(text("Valvola_misc", 8), "Not data");
    EXPECT_EQ(text("Valvola_misc2", 8), "Not data");
    EXPECT_EQ(text("Valvola_misc", 7), "10t");
    EXPECT_EQ(text("Target_temp", 1), QString::fromUtf8("21\xC2\xB0" "C"));
}

TEST_F(ZentaWindow, AShortAnswerChangesNothing)
{
    open(kM4);
    decode(3, counting_registers(19));
    decode(4, counting_registers(22));
    decode(60, QByteArray::fromHex("31400003"));
    const QString misc = text("Valvola_misc", 0);
    const QString in = text("IN_Hex", 0);
    const QString run = w->Valvle_status(0)->toPlainText();
    // Each answer is one register or some bytes short of what a Zenta M4 must send, and it is
    // dropped whole. Had the first registers been used, the boxes would show values from 500 up.
    decode(3, counting_registers(18, 500));
    decode(4, counting_registers(21, 500));
    decode(60, QByteArray::fromHex("ffff"));
    decode(1, QByteArray::fromHex("ff"));
    EXPECT_EQ(text("Valvola_misc", 0), misc);
    EXPECT_EQ(text("IN_Hex", 0), in);
    EXPECT_EQ(w->Valvle_status(0)->toPlainText(), run);
    EXPECT_EQ(colour("Coils", 0), kRed);
}

TEST_F(ZentaWindow, AFunction61AnswerChangesOnlyTheSecondRunTime)
{
    open(kM4);
    decode(60, QByteArray::fromHex("31400003"));
    // The second run time must leave the text of the first as it was, so both boxes are checked
    // after both answers.
    decode(61, QByteArray::fromHex("05200000"));
    EXPECT_EQ(w->Valvle_status(0)->toPlainText(), "Total Run time pump:\n3W 1D 17H 20M \n");
    EXPECT_EQ(w->Valvle_status(1)->toPlainText(), "Total Run time pump:\n0W 0D 5H 10M \n");
    open(kM3);
    decode(61, QByteArray::fromHex("05200000"));
    EXPECT_TRUE(w->Valvle_status(1)->toPlainText().isEmpty()) << "no run time on a Zenta M3";
}

TEST_F(ZentaWindow, HeatingCurvesAreDrawnFromTheHoldingRegisters)
{
    open(kM1);
    // Circuit 1: THM 25, THX 80, KP1 15, KG 0, KN -5; circuit 2: KP1 1000.
    const QByteArray data = registers({5, 1, 25, 80, 15, 0, -5, 50, 10, 5, 1, 25, 80, 1000, 0, -5, 50, 10, 5}) +
                            registers({45, 38, 0, 0, 0, 0});
    decode(3, data);
    const HeatingCurveView* one = w->chart(0);
    EXPECT_EQ(one->objectName(), "MSChart1");
    // The 12 points go down from T = 20 in steps of 4, so index 5 is T = 0 and index 11 is T =
    // -24. At the two ends both curves are held at THM 25 and THX 80; at T = 0 the night curve
    // lies at 50 - 5 = 45, lower by KN.
    ASSERT_EQ(one->day_series()->count(), 12);
    EXPECT_EQ(one->day_series()->at(0).y(), 25);
    EXPECT_EQ(one->night_series()->at(0).y(), 25);
    EXPECT_EQ(one->day_series()->at(5).y(), 50); // T = 0
    EXPECT_EQ(one->night_series()->at(5).y(), 45);
    EXPECT_EQ(one->day_series()->at(11).y(), 80);
    EXPECT_EQ(one->night_series()->at(11).y(), 80);
    EXPECT_EQ(one->value_axis()->min(), 20);
    EXPECT_EQ(one->value_axis()->max(), 85);
    EXPECT_EQ(one->category_axis()->at(11), "-24");
    const HeatingCurveView* two = w->chart(1);
    EXPECT_EQ(two->objectName(), "MSChart2");
    // Nine points end at index 8, T = -12. The next one, at -16, overflows with KP1 at 1000; the
    // curve is cut there and the error logged, while the first circuit's curve is complete.
    EXPECT_EQ(two->day_series()->count(), 9) << "the series stop at T = -16";
    EXPECT_TRUE(log_texts().contains(QStringLiteral("Aggiorna_grafico() 6 Overflow")));
}

// ---- writes -------------------------------------------------------------------

TEST_F(ZentaWindow, ModeWritesOfAZentaM4PackTheChosenByteBesideTheModulesOther)
{
    open(kM4);
    // The window read register 1 (VM0 low, P12 high) as 0x0102 and register
    // 10 (VM1, P34) as 0x0200; the module holds 0x0100 in register 10 now.
    QByteArray held = counting_registers(19, 0);
    held.replace(2, 2, registers({0x0102}));
    held.replace(20, 2, registers({0x0200}));
    decode(3, held);
    module_holds({{1, 0x0102}, {10, 0x0100}});
    // Setting the index from code does not emit activated(), which Qt keeps for a choice by the
    // user. The loop below emits it by hand, or leaving the list would write nothing.
    w->mode_list(3)->setCurrentIndex(2); // sel_P34_modo "Pompa 2"
    w->mode_list(2)->setCurrentIndex(3); // sel_VM1_modo "Notte"
    w->mode_list(1)->setCurrentIndex(3);
    w->mode_list(0)->setCurrentIndex(1);
    // Register 10 goes from 0x0100 to 0x0103 with list 2 and then to 0x0203 with list 3, whose
    // read already sees the first write. With the window's old copy, 0x0200, the first write would
    // have been 0x0203. Register 1 goes 0x0102, 0x0101, 0x0301.
    for (int list : {2, 3, 0, 1}) {
        emit w->mode_list(list)->activated(w->mode_list(list)->currentIndex()); // chosen by the user
        leave_field(w->mode_list(list));
    }
    // Each list's own byte beside the other byte the module holds when it is
    // written, read just before: not the other list's, not the window's copy.
    EXPECT_EQ(requests_once(8), (std::vector<query_RS485>{{kSlave, 3, 10, 1},
                                                          {kSlave, 6, 10, 0x0103},
                                                          {kSlave, 3, 10, 1},
                                                          {kSlave, 6, 10, 0x0203},
                                                          {kSlave, 3, 1, 1},
                                                          {kSlave, 6, 1, 0x0101},
                                                          {kSlave, 3, 1, 1},
                                                          {kSlave, 6, 1, 0x0301}}));
    forget_requests();
    w->mode_list(1)->setCurrentIndex(-1);
    leave_field(w->mode_list(0));
    EXPECT_TRUE(requests().empty()) << "a list without a selection";
}

TEST_F(ZentaWindow, ModeWritesOfAZentaM1)
{
    open(kM1);
    decode(3, QByteArray(50, '\0'));
    EXPECT_EQ(w->mode_list(2)->itemText(4), "Temp.Fissa");
    w->mode_list(2)->setCurrentIndex(4);
    emit w->mode_list(2)->activated(4); // chosen by the user
    // On this model the mode has register 10 to itself, so 4 is written at once, without the read
    // that a shared register needs.
    leave_field(w->mode_list(2));
    leave_field(w->mode_list(1)); // the empty pump list
    EXPECT_EQ(requests(), (std::vector<query_RS485>{{kSlave, 6, 10, 4}}));
}

TEST_F(ZentaWindow, ModeListsWriteNothingBeforeTheModulesModesOrAChoice)
{
    open(kM4);
    EXPECT_EQ(w->mode_list(0)->currentIndex(), -1) << "emptied at load";
    leave_field(w->mode_list(0));
    // Selects and reports the choice together, as a user's pick would, so that only the missing
    // data can stop the write.
    const auto choose = [this](int list, int position) {
        w->mode_list(list)->setCurrentIndex(position);
        emit w->mode_list(list)->activated(position);
    };
    choose(0, 2);
    leave_field(w->mode_list(0));
    EXPECT_TRUE(requests().empty()) << "the pump list of the pair holds nothing yet";
    // Now both lists of the pair have a selection, which leaves the unread holding registers as
    // the one reason not to write.
    choose(1, 1);
    leave_field(w->mode_list(1));
    EXPECT_TRUE(requests().empty()) << "the module has not answered its holding registers yet";
}

TEST_F(ZentaWindow, OutsideTemperatureWritesATypedNumberAndTheNextTickReadsBack)
{
    open(kM4);
    answered();
    decode(3, counting_registers(19, 0));
    QLineEdit* outside = w->box(QStringLiteral("Outside_temp"));
    // The letter is dropped while typing and the sign is kept. The keys alone already ask for the
    // holding registers; the write waits until the box is left.
    retype(outside, QStringLiteral("-5a"));
    EXPECT_EQ(outside->text(), "-5");
    EXPECT_TRUE(w->rileggi_4x());
    leave_field(outside);
    EXPECT_EQ(requests(), (std::vector<query_RS485>{{kSlave, 6, 0, -5}}));
    forget_requests();
    w->tick();
    // The holding read comes last in the tick, as a block of 19 registers from 0, so the box will
    // show what the module took.
    EXPECT_EQ(requests().back(), (query_RS485{kSlave, 3, 0, 19}));
}

TEST_F(ZentaWindow, BoxesThatHoldNoNumberWriteNothing)
{
    open(kM1);
    answered(); // the frame takes keys once the module answered
    leave_field(w->box(QStringLiteral("Outside_temp")));
    leave_field(w->valve_box(0, 2));
    EXPECT_TRUE(requests().empty()) << "empty before the holding registers came";
    // Register 0 at -32000 shows as "Not data", a text that must not be turned into a number when
    // the box is left.
    decode(3, QByteArray(50, '\0').replace(0, 2, registers({-32000})));
    EXPECT_EQ(w->box(QStringLiteral("Outside_temp"))->text(), "Not data");
    leave_field(w->box(QStringLiteral("Outside_temp")));
    leave_field(w->valve_box(0, 8));
    leave_field(w->valve_box(1, 8));
    EXPECT_TRUE(requests().empty());
    // A register takes a signed value up to 32767, so 40000 has no register value to send.
    w->box(QStringLiteral("Outside_temp"))->setText(QStringLiteral("40000"));
    leave_field(w->box(QStringLiteral("Outside_temp")));
    EXPECT_TRUE(requests().empty()) << "beyond 16 bits";
    leave_field(w->valve_box(0, 2));
    EXPECT_TRUE(requests().empty()) << "a decoded 0 left untouched";
    // Erased and typed again: the same text, but edited by the user.
    retype(w->valve_box(0, 2), QStringLiteral("\b0"));
    leave_field(w->valve_box(0, 2));
    EXPECT_EQ(requests(), (std::vector<query_RS485>{{kSlave, 6, 4, 0}})) << "a typed 0 is written";
}

TEST_F(ZentaWindow, ValveBoxesFilterKeysAndWriteTheirRegister)
{
    open(kM4);
    answered();
    // Register 9 holds TP 3, TV1 5 at the module; the window has read no
    // holding register yet and its TV1 box shows something else.
    module_holds({{9, 0x0305}});
    QLineEdit* tp = w->valve_box(0, 8);
    QLineEdit* tv1 = w->valve_box(0, 7);
    // Set from code, so the box does not count as edited. The 7 must not appear in the write that
    // TP makes to the same register.
    tv1->setText(QStringLiteral("7"));
    retype(tp, QStringLiteral("1x2"));
    EXPECT_EQ(tp->text(), "12");
    EXPECT_TRUE(w->rileggi_4x());
    leave_field(tp);
    leave_field(tv1);
    // TP goes in the high byte: 12 is 0x0C, and beside the 5 just read from the module it makes
    // 0x0C05. Leaving the TV1 box adds no request of its own.
    EXPECT_EQ(requests_once(2), (std::vector<query_RS485>{{kSlave, 3, 9, 1}, {kSlave, 6, 9, 0x0C05}}))
        << "TV1 was not edited: the module's";
    // Box 3 of the second circuit has register 14 to itself, so the write goes out without a read
    // and is the third request in all.
    retype(w->valve_box(1, 3), QStringLiteral("-4"));
    leave_field(w->valve_box(1, 3));
    EXPECT_EQ(requests_once(3).back(), (query_RS485{kSlave, 6, 14, -4}));
    forget_requests();
    // One byte holds at most 255. The value is refused before the shared register is even read.
    retype(tp, QStringLiteral("256"));
    leave_field(tp);
    EXPECT_TRUE(requests().empty()) << "TP beyond a byte";
}

// Values the module cannot take, left in its boxes: nothing is written, the
// status bar says why naming the register, and the box shows the module's
// value again; a write of the field that goes out ends its word, and leaves
// the other field's.
TEST_F(ZentaWindow, RefusedValuesAreSaidAndTheModulesValueShownAgain)
{
    // Keeps the last text of each panel, so a test can look up panel 8, where the window puts its
    // words about refused writes.
    class Panels final : public StatusBarSink {
    public:
        void set_panel(int n, const QString& text) override { panels[n] = text; }
        QMap<int, QString> panels;
    } status;
    StatusBarSink* saved = link_ports.StatusBar1;
    link_ports.StatusBar1 = &status;
    open(kM4);
    answered();
    QByteArray held = counting_registers(19, 0);
    held.replace(18, 2, registers({0x0305})); // register 9: TP 3, TV1 5
    held.replace(12, 2, registers({-2}));     // register 6: KN of the first circuit
    decode(3, held);
    struct Case {
        QLineEdit* box;
        const char* typed;
        int reg;
    };
    // The first value is a number too large for the byte that TP has. The second passes the key
    // filter but is not a number, so it is only refused when the box is left.
    for (const Case& c : {Case{w->valve_box(0, 8), "300", 9}, Case{w->valve_box(0, 4), "--7", 6}}) {
        SCOPED_TRACE(c.typed);
        // Taken before typing, since the box must return to exactly this text, with any unit the
        // window adds.
        const QString shown = c.box->text();
        retype(c.box, QLatin1String(c.typed));
        EXPECT_EQ(c.box->text(), QLatin1String(c.typed));
        leave_field(c.box);
        EXPECT_TRUE(requests().empty());
        EXPECT_TRUE(status.panels.value(8).contains(QStringLiteral("register %1").arg(c.reg), Qt::CaseInsensitive))
            << status.panels.value(8).toStdString();
        EXPECT_EQ(c.box->text(), shown) << "the module's value again";
    }
    module_holds({{9, 0x0305}});
    // A valid TP goes out as 0x0405, the 4 beside the module's 5. That success clears the word
    // about register 9 only; the one about register 6 still stands.
    retype(w->valve_box(0, 8), QStringLiteral("4"));
    leave_field(w->valve_box(0, 8));
    EXPECT_EQ(requests_once(2), (std::vector<query_RS485>{{kSlave, 3, 9, 1}, {kSlave, 6, 9, 0x0405}}));
    EXPECT_FALSE(status.panels.value(8).contains(QStringLiteral("register 9"), Qt::CaseInsensitive))
        << "a write of the field that went out ends its word: " << status.panels.value(8).toStdString();
    EXPECT_TRUE(status.panels.value(8).contains(QStringLiteral("register 6"), Qt::CaseInsensitive))
        << "the other field's word stays: " << status.panels.value(8).toStdString();
    // The sink is a local object, so the shared pointer has to be put back before the test
    // returns.
    link_ports.StatusBar1 = saved;
}

// The module's answer to the read of a shared register is no register value
// (an exception, too short, none before the time-out): nothing is written,
// the status bar says why and names the field and the register, and the next value left
// goes out beside what the module then answers.
TEST_F(ZentaWindow, AByteWriteWhoseReadFailsWritesNothingAndSaysSo)
{
    struct Case {
        const char* name;
        QByteArray answer; // to the read; empty: none
    };
    // Three ways for the read to bring no register: an exception with code 2, one data byte where
    // a register has two, and silence.
    const Case cases[] = {
        {"exception", read_answer(kSlave, 0x83, QByteArray()).left(2) + QByteArray(1, 2)},
        {"short", read_answer(kSlave, 3, QByteArray(1, 7))},
        {"none", QByteArray()},
    };
    ticks_allowed = true; // the ring's time-out ends a wait without an answer
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(kM4);
        answered();
        // Only reads are answered, and the case without an answer stays silent until the time-out.
        // A write sent by mistake would still show in requests().
        line.respond = [&c, this](const QByteArray& frame) {
            if (frame_request(frame).fc == 3 && !c.answer.isEmpty())
                line.deliver_later(with_crc(c.answer));
        };
        retype(w->valve_box(0, 7), QStringLiteral("8"));
        leave_field(w->valve_box(0, 7));
        const QString field = field_caption(w->valve_box(0, 7));
        ASSERT_FALSE(field.isEmpty());
        EXPECT_TRUE(wait_until(
            [this, &field] {
                // The word must start with the field's caption and end with its register, so that
                // it is clear which of the two boxes sharing register 9 was not written.
                const QString said = status.panels.value(8);
                return said.startsWith(field + QStringLiteral(": ")) && said.endsWith(QLatin1String("(register 9)"));
            },
            3000))
            << status.panels.value(8).toStdString();
        EXPECT_EQ(requests(), (std::vector<query_RS485>{{kSlave, 3, 9, 1}})) << "read, nothing written";
        forget_requests();
        // The module now holds 0x0C05, which none of the failed reads delivered. The 9 typed next
        // is written as 0x0C09, so the high byte comes from the new read.
        module_holds({{9, 0x0C05}});
        retype(w->valve_box(0, 7), QStringLiteral("9"));
        leave_field(w->valve_box(0, 7));
        EXPECT_EQ(requests_once(2), (std::vector<query_RS485>{{kSlave, 3, 9, 1}, {kSlave, 6, 9, 0x0C09}}));
        EXPECT_EQ(status.panels.value(8), QString());
        line.respond = nullptr;
        // The next case needs a window that has had no answer yet and has no edit pending.
        w.reset();
        forget_requests();
    }
}

TEST_F(ZentaWindow, ABoxBeingTypedIntoKeepsItsTextAcrossTheReadItAsked)
{
    open(kM4);
    answered();
    QByteArray held = counting_registers(19, 0);
    // Register 4 starts at byte 8. Only the start of the shown text is compared, since a unit may
    // follow the number.
    held.replace(8, 2, registers({15})); // KP1 of the first circuit, register 4
    decode(3, held);
    QLineEdit* kp1 = w->valve_box(0, 2);
    const QString shown = kp1->text();
    ASSERT_TRUE(shown.startsWith(QLatin1String("15"))) << shown.toStdString();

    retype(kp1, QStringLiteral("20"));
    ASSERT_TRUE(w->rileggi_4x());
    // The answer still carries 15, and taking it over would wipe out the user's unfinished 20.
    decode(3, held); // the read the keys asked for, a pause later
    EXPECT_EQ(kp1->text(), "20");
    leave_field(kp1);
    EXPECT_EQ(requests(), (std::vector<query_RS485>{{kSlave, 6, 4, 20}}));
    // Leaving the box ended the edit, so the same 15 is now shown again although 20 was just sent:
    // the box follows the module's answers, not the last write.
    decode(3, held);
    EXPECT_EQ(kp1->text(), shown) << "left, it follows the module again";
}

TEST_F(ZentaWindow, DayAndNightPicturesWriteCoilSeven)
{
    open(kM4);
    w->tick();
    forget_requests();
    w->day_double_clicked();
    EXPECT_TRUE(requests().empty()) << "the module has not answered yet";
    answered();
    // Each picture writes the state opposite to the one it stands for: the day picture, shown
    // while coil 7 is on, writes 0, and the night picture writes 1.
    w->day_double_clicked();
    EXPECT_TRUE(w->rileggi_4x());
    w->night_double_clicked();
    EXPECT_EQ(requests(), (std::vector<query_RS485>{{kSlave, 5, 7, 0}, {kSlave, 5, 7, 1}}));
}

TEST_F(ZentaWindow, CoilButtonTogglesItsCoil)
{
    open(kM4, 3);
    w->coil_clicked(1);
    EXPECT_TRUE(requests().empty()) << "before any answer of the module";
    answered();
    // Button 1 of a Zenta M4 belongs to coil 9, as its Tag says. With no coil answer yet its state
    // is unknown, and the first click writes 0.
    w->coil_clicked(1);
    EXPECT_EQ(requests(), (std::vector<query_RS485>{{kSlave, 5, 9, 0}})) << "before the first coil answer";
    forget_requests();
    decode(1, QByteArray::fromHex("00020000")); // coil 9 on
    // The value comes from the last coil answer, not from the last click: coil 9 on gives 0, and
    // after an answer with the coil off the same button gives 1.
    w->coil_clicked(1);
    decode(1, QByteArray::fromHex("00000000"));
    w->coil_clicked(1);
    EXPECT_EQ(requests(), (std::vector<query_RS485>{{kSlave, 5, 9, 0}, {kSlave, 5, 9, 1}}));
    EXPECT_TRUE(w->rileggi_4x());
}

TEST_F(ZentaWindow, NoWriteWhileThePortIsClosed)
{
    open(kM4);
    line.set_open(false);
    w->day_double_clicked();
    w->coil_clicked(0);
    w->box(QStringLiteral("Outside_temp"))->setText(QStringLiteral("3"));
    leave_field(w->box(QStringLiteral("Outside_temp")));
    EXPECT_TRUE(requests().empty());
}

TEST_F(ZentaWindow, ReopenedForAnotherModelTheTargetsFollow)
{
    open(kM1);
    EXPECT_EQ(w->control(QStringLiteral("EN_coils_1"))->property("Tag").toString(), "1");
    EXPECT_EQ(w->mode_list(1)->count(), 0);
    w->tick();
    schede_RS485[kSlave].tipo_scheda = kM4;
    // The same window stays and is set up again for the new model: tags, lists and the ask for the
    // holding registers must all change, or writes would go to the old model's addresses. Button 1
    // moves from coil 1 to coil 9.
    w->reopened();
    EXPECT_TRUE(w->rileggi_4x());
    EXPECT_EQ(w->control(QStringLiteral("EN_coils_1"))->property("Tag").toString(), "9");
    EXPECT_EQ(w->mode_list(1)->count(), 4);
    EXPECT_EQ(w->valve_box(0, 8)->property("Tag").toString(), "9");
    forget_requests();
    leave_field(w->mode_list(1));
    EXPECT_TRUE(requests().empty()) << "the new model's modes are not known yet";
    // Register 1 holds 1, so list 0 stands at 1 and list 1 at 0. That selection came from the
    // module, so leaving the list writes nothing.
    decode(3, counting_registers(19, 0));
    leave_field(w->mode_list(1));
    EXPECT_TRUE(requests().empty()) << "the list was not chosen";
    module_holds({{1, 1}});
    emit w->mode_list(1)->activated(w->mode_list(1)->currentIndex());
    leave_field(w->mode_list(1));
    // List 1 at 0 gives the high byte and the module's low byte is 1, so the value written is
    // again 1.
    EXPECT_EQ(requests_once(2), (std::vector<query_RS485>{{kSlave, 3, 1, 1}, {kSlave, 6, 1, 1}}));
}

// ---- layout and texts ----------------------------------------------------------

TEST_F(ZentaWindow, TabsSwitchTheirFrames)
{
    open(kM4);
    EXPECT_EQ(w->tab_corrente(), 1);
    const auto page = [this](int k) { return !w->frame(array_name(QStringLiteral("Pan_data"), k))->isHidden(); };
    EXPECT_TRUE(page(0));
    EXPECT_FALSE(page(1));
    EXPECT_FALSE(page(2));
    w->tab_clicked(1);
    // Tabs count from 1 and their frames from 0, so tab 3 brings up Pan_data_2.
    EXPECT_TRUE(page(0));
    w->tab_clicked(3);
    EXPECT_FALSE(page(0));
    EXPECT_TRUE(page(2));
    EXPECT_EQ(w->tab_corrente(), 3);
}

TEST_F(ZentaWindow, EveryTabsTextsFitTheirBoxes)
{
    open(kM4, 3);
    w->show();
    for (int tab = 1; tab <= 3; ++tab) {
        // Each tab is brought forward before its check, since only its own frame shows then. The
        // cut texts are collected first, so a failure names all of them at once.
        w->tab_clicked(tab);
        QStringList cuts;
        for (const TestoTagliato& cut : testi_tagliati(w.get()))
            cuts << cut.control + QLatin1String(" ") + cut.text;
        EXPECT_TRUE(cuts.isEmpty()) << tab << ": " << cuts.join(QStringLiteral(", ")).toStdString();
    }
}

class ZentaTexts : public ZentaWindow {
protected:
    // The file has to be written before open(), because the window takes its texts at load. The
    // language code is the file's extension.
    void write_language(const QByteArray& bytes) const
    {
        write_file(program_settings.language_path + QStringLiteral("MixValve.") + language_state.language_code,
                   bytes);
    }
    // The two valve tabs have their own label arrays with the same numbering, so one index
    // compares the same text on both.
    QString label(int tab, int i) const
    {
        return w->findChild<QLabel*>(array_name(tab == 0 ? QStringLiteral("Label_valvole") : QStringLiteral("Label_valvole2"), i))
            ->text();
    }
};

TEST_F(ZentaTexts, WithoutAFileTheDesignTextsStay)
{
    open(kM4);
    EXPECT_EQ(w->windowTitle(), "Modbus Zentacontrol");
    EXPECT_EQ(w->frame(QStringLiteral("Frame"))->title(), "Parametri generali");
    EXPECT_EQ(w->frame(QStringLiteral("Pan_data_2"))->title(), "Parametri generali");
    // Both tabs carry the same design text here. With a language file the second one gets a
    // different wording.
    EXPECT_EQ(label(0, 7), "TV0 tempo lavoro (500msec):");
    EXPECT_EQ(label(1, 7), "TV0 tempo lavoro (500msec):");
    EXPECT_EQ(label(1, 10), "TP pompe gemellate:");
    EXPECT_TRUE(missing_text_targets(w.get(), mb_zenta_texts()).isEmpty());
}

TEST_F(ZentaTexts, BothValveTabsShareTheirKeys)
{
    write_language("[FORM]\r\nFrame_valvole=Mixing valves\r\n[TABS]\r\nStatus=Status\r\n[MIXVALVE]\r\n"
                   "PER_pumps=TP twin pumps:\r\n");
    open(kM4);
    EXPECT_EQ(w->frame(QStringLiteral("Frame"))->title(), "Mixing valves");
    // The file has no key for this title, yet it is no longer the design text: once a file is
    // found, a missing key gives a default text instead. The label of the second tab below changes
    // in the same way.
    EXPECT_EQ(w->frame(QStringLiteral("Pan_data_2"))->title(), "Informazioni generali");
    EXPECT_EQ(w->findChild<QTabBar*>(QStringLiteral("TabStrip1"))->tabText(2), "Status");
    EXPECT_EQ(label(0, 10), "TP twin pumps:");
    EXPECT_EQ(label(1, 10), "TP twin pumps:");
    EXPECT_EQ(label(1, 7), "TV0 tempo lavoro (500msec) regolazione:");
}

// With QUARVEL_GRAB_DIR set, saves each tab of a Zenta M4's window.
TEST_F(ZentaWindow, GrabWhenAsked)
{
    const QString folder = qEnvironmentVariable("QUARVEL_GRAB_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "QUARVEL_GRAB_DIR not set";
    open(kM4, 3);
    w->tick();
    forget_requests();
    QByteArray holding = counting_registers(19, 20);
    // One value per holding register, 0 to 18. The four written in hexadecimal are shared by two
    // fields, such as 0x0C05 in register 9 with TV1 5 and TP 12.
    const int values[] = {5, 0x0201, 25, 80, 15, 0, -5, 50, 10, 0x0C05, 0x0103, 20, 60, 12, 2, -3, 40, 8, 0x0804};
    for (int k = 0; k < 19; ++k)
        holding.replace(2 * k, 2, registers({values[k]}));
    decode(1, QByteArray::fromHex("85430000"));
    decode(2, QByteArray::fromHex("09020000"));
    decode(3, holding);
    decode(4, counting_registers(22, 1000));
    decode(60, QByteArray::fromHex("31400003"));
    decode(61, QByteArray::fromHex("05200000"));
    // The same input registers once more, this time through the drain, so that the tick enables
    // the frame for the pictures.
    store_answer(read_answer(kSlave, 4, counting_registers(22, 1000)));
    w->tick();
    w->show();
    for (int tab = 1; tab <= 3; ++tab) {
        w->tab_clicked(tab);
        EXPECT_TRUE(w->grab().save(folder + QStringLiteral("/device2-zenta-tab%1.png").arg(tab)));
    }
}

} // namespace
