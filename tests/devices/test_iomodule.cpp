// The input/output modules: decoders per model over answer bytes, and the
// window offscreen over the master with an in-memory line.

#include "devices/iowindow.h"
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

// The literal is split because a hex escape takes in every hex digit that follows, and C is one.
// The two bytes before it are the degree sign in UTF-8.
const QString kDegreesC = QString::fromUtf8("\xC2\xB0" "C");
constexpr int kSlave = 31;

// Switches the default locale for one scope. The destructor also runs when a failed ASSERT leaves
// the test early, so later tests don't inherit the Italian decimal comma.
class LocaleGuard {
public:
    explicit LocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(before_); }

private:
    QLocale before_;
};

// Puts the built-in rows into the global conversion table for one scope, so that texts such as
// "Non conf." don't depend on what was loaded earlier.
class ConversionTexts {
public:
    ConversionTexts() { STR_input_conversion = builtin_rows(QStringLiteral("STR_input_conversion")); }
    ~ConversionTexts() { STR_input_conversion = before_; }

private:
    // Member initialisers run before the constructor's body, so this copies the table before it is
    // replaced.
    TextTable before_ = STR_input_conversion;
};

// ---- decoders ---------------------------------------------------------------

TEST(IoDecoders, ReadsPerModel)
{
    struct Case {
        int tipo;
        std::vector<ModuleRead> reads;
    };
    // A read is function code, first register or bit, and count. Types 1 and 6 have reads; the
    // other two types here are not IO modules and must give an empty list.
    const Case cases[] = {
        {1, {{1, 0, 8}, {2, 0, 8}, {3, 0, 1}, {4, 0, 14}}},
        {6, {{1, 0, 32}, {2, 0, 32}, {3, 0, 3}, {4, 0, 16}}},
        {3, {}},
        {13, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(io_reads(io_model(c.tipo)), c.reads) << c.tipo;
}

TEST(IoDecoders, InputRegistersByModel)
{
    LocaleGuard locale(QLocale(QLocale::Italian, QLocale::Italy));
    ConversionTexts texts;
    struct Case {
        IoModel model;
        QByteArray data;
        std::map<QString, QString> shown; // a box absent here must stay out of the view
        std::vector<QString> absent;
    };
    // On an IO-M1 the ADC values start at register 7 and the temperatures at 12. An IO-M3 has
    // TK_Hex at 7, which moves both up by one, and TK_Temp_0 at 15. ADC words are divided by 1000
    // (1500 shows 1,5) and RT words by 10 (215 shows 21,5), while the TK word is shown whole. The
    // word -32001 is a code that shows as words instead of a temperature.
    const Case cases[] = {
        {IoModel::M1,
         registers({0x123, -1, 0x10, 0x20, 0x30, 0x40, 0x50, 1000, 1500, 0, 2500, 3300, 215, -32001}),
         {{"RT_Hex_0", "123"},
          {"RT_Hex_1", "FFFF"},
          {"IN_Hex_0", "10"},
          {"IN_Hex_4", "50"},
          {"ADC_mV_0", "1"},
          {"ADC_mV_1", "1,5"},
          {"ADC_mV_2", "0"},
          {"ADC_mV_4", "3,3"},
          {"RT_Temp_0", "21,5 " + kDegreesC},
          {"RT_Temp_1", "Non conf."}},
         {"TK_Hex_0", "TK_Temp_0"}},
        {IoModel::M3,
         registers({0x123, 0x456, 0x10, 0x20, 0x30, 0x40, 0x50, -1, 1000, 1500, 2000, 2500, 3300, 215, 187, 350}),
         {{"RT_Hex_1", "456"},
          {"IN_Hex_4", "50"},
          {"TK_Hex_0", "FFFF"},
          {"ADC_mV_0", "1"},
          {"ADC_mV_4", "3,3"},
          {"RT_Temp_0", "21,5 " + kDegreesC},
          {"RT_Temp_1", "18,7 " + kDegreesC},
          {"TK_Temp_0", "350 " + kDegreesC}},
         {}},
    };
    for (const Case& c : cases) {
        const std::optional<ModuleView> view = io_input_registers(c.model, as_answer(read_answer(1, 4, c.data)));
        ASSERT_TRUE(view);
        for (const auto& [box, text] : c.shown)
            EXPECT_EQ(view->texts.at(box), text) << box.toStdString();
        for (const QString& box : c.absent)
            EXPECT_EQ(view->texts.count(box), 0u) << box.toStdString();
        // The raw registers are handed on as well, one for every two data bytes.
        EXPECT_EQ(view->registers.size(), static_cast<size_t>(c.data.size() / 2));
    }
}

TEST(IoDecoders, CoilLampsAndTheirTags)
{
    struct Case {
        IoModel model;
        QByteArray data;
        QString colours; // G green, R red: Coils_0 .. Coils_3
        QString tags;
    };
    // Bit 0 of the first byte is Coils_0, so the strings read in the opposite order to the binary
    // number. 0x05 has bits 0 and 2 set, which gives GRGR. The tag is the inverse of the state,
    // the value a click will write: 0 for a lit coil, 1 for a dark one.
    const Case cases[] = {
        {IoModel::M1, QByteArray::fromHex("05"), "GRGR", "0101"},
        {IoModel::M1, QByteArray::fromHex("f8"), "RRRG", "1110"},
        {IoModel::M3, QByteArray::fromHex("0a000000"), "RGRG", "1010"},
    };
    for (const Case& c : cases) {
        const std::optional<ModuleView> view = io_coils(c.model, as_answer(read_answer(1, 1, c.data)));
        ASSERT_TRUE(view);
        for (int i = 0; i < 4; ++i) {
            const QString lamp = QStringLiteral("Coils_%1").arg(i);
            EXPECT_EQ(view->lamps.at(lamp), c.colours.at(i) == 'G' ? kModuleLampOn : kModuleLampOff) << i;
            EXPECT_EQ(view->tags.at(lamp), QString(c.tags.at(i))) << i;
        }
    }
}

TEST(IoDecoders, InputLampsIoM1HasEightBits)
{
    const std::optional<ModuleView> m1 = io_inputs(IoModel::M1, as_answer(read_answer(1, 2, QByteArray::fromHex("ff03"))));
    ASSERT_TRUE(m1);
    EXPECT_EQ(m1->lamps.at("Inp_7"), kModuleLampOn);
    EXPECT_EQ(m1->lamps.at("Inp_8"), kModuleLampOff) << "the byte after the first is not an IO-M1 input";
    EXPECT_EQ(m1->lamps.at("Inp_9"), kModuleLampOff);
    // An IO-M3 sends 32 inputs in four bytes. The second byte carries inputs 8 to 15, so its 0x03
    // lights Inp_8 and Inp_9.
    const std::optional<ModuleView> m3 =
        io_inputs(IoModel::M3, as_answer(read_answer(1, 2, QByteArray::fromHex("01030000"))));
    ASSERT_TRUE(m3);
    EXPECT_EQ(m3->lamps.at("Inp_0"), kModuleLampOn);
    EXPECT_EQ(m3->lamps.at("Inp_1"), kModuleLampOff);
    EXPECT_EQ(m3->lamps.at("Inp_8"), kModuleLampOn);
    EXPECT_EQ(m3->lamps.at("Inp_9"), kModuleLampOn);
}

TEST(IoDecoders, HoldingRegistersByModel)
{
    const auto m1 = io_holding(IoModel::M1, as_answer(read_answer(1, 3, registers({40}))));
    ASSERT_TRUE(m1);
    // Comparing the whole map also proves that an IO-M1 gets no DAC entries, not even empty ones.
    EXPECT_EQ(m1->texts, (std::map<QString, QString>{{"Triac_out_0", "40"}}));
    const auto m3 = io_holding(IoModel::M3, as_answer(read_answer(1, 3, registers({40, 2500, -3}))));
    ASSERT_TRUE(m3);
    EXPECT_EQ(m3->texts,
              (std::map<QString, QString>{{"Triac_out_0", "40"}, {"DAC_out_0", "2500"}, {"DAC_out_1", "-3"}}));
}

TEST(IoDecoders, AnswersThatDoNotCoverTheValuesGiveNothing)
{
    struct Case {
        const char* what;
        std::optional<ModuleView> view;
    };
    // Each answer stays below what its model reads: 32 bits need four bytes, 14 registers need 28
    // and 16 need 32. A partial answer must give no view at all, not a view of the values that did
    // arrive. The last case has enough bytes, but no model to read them by.
    const Case cases[] = {
        {"IO-M3 coils in one byte", io_coils(IoModel::M3, as_answer(read_answer(1, 1, QByteArray(1, 1))))},
        {"IO-M3 inputs in three bytes", io_inputs(IoModel::M3, as_answer(read_answer(1, 2, QByteArray(3, 1))))},
        {"IO-M1 coils without data", io_coils(IoModel::M1, as_answer(read_answer(1, 1, {})))},
        {"IO-M3 two holding registers", io_holding(IoModel::M3, as_answer(read_answer(1, 3, registers({1, 2}))))},
        {"IO-M1 13 input registers",
         io_input_registers(IoModel::M1, as_answer(read_answer(1, 4, QByteArray(26, 1))))},
        {"IO-M3 15 input registers and a byte",
         io_input_registers(IoModel::M3, as_answer(read_answer(1, 4, QByteArray(31, 1))))},
        {"another model", io_coils(IoModel::None, as_answer(read_answer(1, 1, QByteArray(4, 1))))},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(c.view) << c.what;
}

TEST(ModuleEntries, WhatLeavingABoxWrites)
{
    LocaleGuard locale(QLocale::c());
    using O = ModuleEntry::Outcome;
    struct Case {
        const char* text;
        O outcome;
        qint16 value;
    };
    // The limits are those of a signed 16-bit register. Blank text is Nothing, which differs from
    // Refused, and a number followed by a unit still counts. The value column is compared for
    // Write only, so its zeros elsewhere mean nothing.
    const Case cases[] = {
        {"", O::Nothing, 0},       {"   ", O::Nothing, 0},    {"65", O::Write, 65},
        {"32767", O::Write, 32767}, {"32768", O::Refused, 0}, {"99999", O::Refused, 0},
        {"-12", O::Write, -12},    {"-32768", O::Write, -32768}, {"-32769", O::Refused, 0},
        {"abc", O::Refused, 0},    {"12 mV", O::Write, 12},
    };
    for (const Case& c : cases) {
        const ModuleEntry e = module_entry(QLatin1String(c.text));
        EXPECT_EQ(e.outcome, c.outcome) << c.text;
        if (c.outcome == O::Write) {
            EXPECT_EQ(e.value, c.value) << c.text;
        }
    }
    // Negative words show as their 16-bit two's complement, in capitals and without leading zeros.
    EXPECT_EQ(module_hex_text(-1), "FFFF");
    EXPECT_EQ(module_hex_text(0x0A), "A");
    EXPECT_EQ(module_hex_text(0), "0");
}

// ---- window -----------------------------------------------------------------

class IoWindow : public DevicesFixture {
protected:
    void SetUp() override
    {
        DevicesFixture::SetUp();
        QLocale::setDefault(QLocale::c());
        // Chooses the slave before open() builds the window.
        MB_IO_slave_id = kSlave;
    }
    void TearDown() override
    {
        // Answers on their way from the in-memory module reach this line only.
        wait_until([this] { return line.in_flight == 0; }, 2000);
        // The responder captures this fixture, so it is dropped before the window and the rest of
        // the fixture are taken down.
        line.respond = nullptr;
        w.reset();
        QLocale::setDefault(QLocale::system());
        DevicesFixture::TearDown();
    }
    // Sets the slave's type before the window is built and stops the timer, so that a tick happens
    // only when a test calls tick(). A second call replaces the window: the new one is built
    // first, then the old one is destroyed.
    void open(int tipo)
    {
        schede_RS485[kSlave].tipo_scheda = static_cast<qint16>(tipo);
        w = std::make_unique<MB_IO>();
        w->Timer1()->stop();
    }
    QLineEdit* triac() const { return w->output(0)->box(); }
    // Output 0 is the triac, so the two DAC boxes are outputs 1 and 2.
    QLineEdit* dac(int i) const { return w->output(1 + i)->box(); }
    // Answers each request by its function code, which is the second byte of the frame. A code
    // without data in the map gets no answer, as from a silent module. The lambda holds its own
    // copy of the map, so the caller's may be a temporary.
    void answer_with(std::map<int, QByteArray> data)
    {
        line.respond = [this, data](const QByteArray& request) {
            const int fc = static_cast<quint8>(request.at(1));
            if (data.count(fc))
                line.deliver_later(with_crc(read_answer(kSlave, fc, data.at(fc))));
        };
    }

    std::unique_ptr<MB_IO> w;
};

TEST_F(IoWindow, ATickQueuesTheModelsReadsAndTheNextShowsTheAnswers)
{
    open(6);
    answer_with({{1, QByteArray::fromHex("05000000")},
                 {2, QByteArray::fromHex("01020000")},
                 {3, registers({40, 2500, 4000})},
                 {4, registers({1, 2, 3, 4, 5, 6, 7, -1, 1000, 1000, 1000, 1000, 1000, 215, 187, 350})}});
    w->tick();
    // The answers arrive later through the event loop. The bus must be idle and no query pending
    // before the next tick can be expected to find all four.
    ASSERT_TRUE(wait_until([] { return RS485_query_pendenti == 0 && !RS485_occupato; }, 2000));
    EXPECT_EQ(requests(), (std::vector<query_RS485>{
                              {kSlave, 1, 0, 32}, {kSlave, 2, 0, 32}, {kSlave, 3, 0, 3}, {kSlave, 4, 0, 16}}));
    // The first tick only queued the reads. This one takes the stored answers and fills the boxes.
    w->tick();
    EXPECT_EQ(w->box("TK_Hex", 0)->text(), "FFFF");
    EXPECT_EQ(w->box("TK_Temp", 0)->text(), "350 " + kDegreesC);
    EXPECT_EQ(dac(1)->text(), "4000");
    EXPECT_EQ(w->lamp("Coils", 2)->colour(), kModuleLampOn);
    EXPECT_EQ(w->lamp("Coils", 2)->property("Tag").toString(), "0");
    EXPECT_EQ(w->lamp("Inp", 9)->colour(), kModuleLampOn);
    // The first data byte is the lowest, so 05 00 00 00 becomes 5.
    EXPECT_EQ(w->stato_coils, 5u);
    // The raw word is kept here; the division by 10 is for the box text only.
    EXPECT_EQ(w->registri_3x[13], 215);
}

TEST_F(IoWindow, IoM1LeavesTheAnalogueOutputsEmpty)
{
    open(1);
    // An IO-M1 answer carries one holding register, so there is nothing to show for the DAC
    // outputs.
    w->GET_registri_4x(as_answer(read_answer(kSlave, 3, registers({40}))));
    EXPECT_EQ(triac()->text(), "40");
    EXPECT_TRUE(dac(0)->text().isEmpty());
    EXPECT_TRUE(dac(1)->text().isEmpty());
}

TEST_F(IoWindow, AnotherModelQueuesNothingButTheStoreIsEmptied)
{
    open(3);
    // Fourteen registers would satisfy an IO-M1, so it is the model, not the length, that keeps
    // the boxes empty.
    store_answer(read_answer(kSlave, 4, registers({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})));
    w->tick();
    EXPECT_TRUE(requests().empty());
    // This counter is indexed by slave number less one, whereas schede_RS485 is indexed by the
    // slave number itself.
    EXPECT_EQ(RS485_risposte_num[kSlave - 1], 0);
    EXPECT_TRUE(w->box("RT_Hex", 0)->text().isEmpty());
}

TEST_F(IoWindow, CoilButtonsWriteTheirLampsTag)
{
    open(6);
    w->coil_clicked(1);
    EXPECT_EQ(requests(), (std::vector<query_RS485>{{kSlave, 5, 1, 0}})) << "0 before the first coil answer";
    // 0x02 lights coil 1 alone. The next click on it writes 0, and the click on the dark coil 3
    // writes 1.
    w->GET_coils_status(as_answer(read_answer(kSlave, 1, QByteArray::fromHex("02000000"))));
    w->coil_clicked(1);
    w->coil_clicked(3);
    EXPECT_EQ(requests(), (std::vector<query_RS485>{{kSlave, 5, 1, 0}, {kSlave, 5, 1, 0}, {kSlave, 5, 3, 1}}));
}

TEST_F(IoWindow, TestButtonWritesTheThreeOutputsOnEitherModel)
{
    // The test values go to registers 0, 1 and 2 on an IO-M1 too, although its own read covers
    // only register 0.
    for (int tipo : {1, 6}) {
        open(tipo);
        w->findChild<QPushButton*>(QStringLiteral("BT_Test"))->click();
        EXPECT_EQ(requests(), (std::vector<query_RS485>{{kSlave, 6, 0, 30}, {kSlave, 6, 1, 3000}, {kSlave, 6, 2, 5000}}))
            << tipo;
        // The second pass compares the whole request list, so both the sent frames and the queue
        // must be emptied first.
        line.written.clear();
        RS485_clear_queues();
    }
}

TEST_F(IoWindow, KeysAreDigitsAndBackspaceOnly)
{
    open(6);
    // The minus, the point and the letter are dropped as they are typed, and the backspace removes
    // the 3, leaving 1, 2 and 4. Negative values can therefore come from the module but not from
    // the keyboard.
    type_text(triac(), QStringLiteral("1-2.a3\b4"));
    EXPECT_EQ(triac()->text(), "124");
}

TEST_F(IoWindow, FocusLossWritesOnlyAnEditedField)
{
    open(6);
    leave_field(dac(0));
    EXPECT_TRUE(requests().empty()) << "an empty field writes nothing";
    // Filling the box from an answer must not count as an edit. If it did, merely passing through
    // the field would write the module's own value back.
    w->GET_registri_4x(as_answer(read_answer(kSlave, 3, registers({40, 2500, 4000}))));
    leave_field(dac(0));
    EXPECT_TRUE(requests().empty()) << "not edited";
    retype(triac(), QStringLiteral("75"));
    leave_field(triac());
    EXPECT_EQ(requests(), (std::vector<query_RS485>{{kSlave, 6, 0, 75}}));
    leave_field(triac());
    EXPECT_EQ(requests().size(), 1u) << "left again without an edit";
    // Four backspaces clear the 4000 shown. Emptying is an edit, but an empty box has no value to
    // send.
    retype(dac(1), QStringLiteral("\b\b\b\b"));
    leave_field(dac(1));
    EXPECT_EQ(requests().size(), 1u) << "a field emptied writes nothing";
}

TEST_F(IoWindow, AnEntryAbove32767IsRefusedAndTheFieldShowsItsLastValue)
{
    open(6);
    w->GET_registri_4x(as_answer(read_answer(kSlave, 3, registers({40, 2500, 4000}))));
    retype(dac(1), QStringLiteral("40000"));
    leave_field(dac(1));
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(dac(1)->text(), "4000");
    // A value that is written becomes the one to fall back on at once, without waiting for the
    // module to report it. That is why the refused 99999 returns to 5000 and not to 4000.
    retype(dac(1), QStringLiteral("5000"));
    leave_field(dac(1));
    retype(dac(1), QStringLiteral("99999"));
    leave_field(dac(1));
    EXPECT_EQ(requests(), (std::vector<query_RS485>{{kSlave, 6, 2, 5000}}));
    EXPECT_EQ(dac(1)->text(), "5000") << "the value last written";
}

TEST_F(IoWindow, AShortAnswerChangesNoField)
{
    open(6);
    w->GET_registri_3x(as_answer(read_answer(kSlave, 4, registers({1, 2, 3, 4, 5, 6, 7, -1, 0, 0, 0, 0, 0, 0, 0, 9}))));
    EXPECT_EQ(w->box("TK_Hex", 0)->text(), "FFFF");
    // An older, longer answer left in the slot behind a shorter one.
    store_answer(read_answer(kSlave, 4, registers({9, 9, 9, 9, 9, 9, 9, 5, 0, 0, 0, 0, 0, 0, 0, 9})));
    ModuleAnswer stale{};
    RS485_get_queue_response(kSlave, stale);
    // Byte 2 of an answer is its data length. 30 bytes are 15 registers, one short of an IO-M3's
    // 16, while the buffer still holds the full older answer with 5 in register 7. The decoder
    // must go by the length byte, or that 5 would appear in TK_Hex.
    stale[2] = 30;
    w->GET_registri_3x(stale);
    EXPECT_EQ(w->box("TK_Hex", 0)->text(), "FFFF");
    EXPECT_EQ(w->registri_3x[7], -1);
    // Two bytes cover 16 of the 32 coils. The first four bits are set, but the answer is dropped
    // whole, so the lamp stays off and its tag stays empty.
    w->GET_coils_status(as_answer(read_answer(kSlave, 1, QByteArray(2, 0x0F))));
    EXPECT_EQ(w->lamp("Coils", 0)->colour(), kModuleLampOff);
    EXPECT_TRUE(w->lamp("Coils", 0)->property("Tag").toString().isEmpty());
}

TEST_F(IoWindow, OpenedForAnotherSlaveItWritesNothingItReadFromTheFirst)
{
    open(6);
    w->GET_registri_4x(as_answer(read_answer(kSlave, 3, registers({40, 2500, 4000}))));
    w->GET_coils_status(as_answer(read_answer(kSlave, 1, QByteArray::fromHex("0f000000"))));
    // The second slave is an IO-M3 as well, so a missing write can't be put down to its model.
    schede_RS485[kSlave + 1].tipo_scheda = 6;
    MB_IO_slave_id = kSlave + 1;
    // Clears what was read from the first slave: boxes, lamps and tags. A tag left over would make
    // the click below write 1 or 0 by the state of another module's coil.
    w->reopened();
    EXPECT_TRUE(dac(0)->text().isEmpty());
    retype(dac(0), QStringLiteral("7"));
    // The box is emptied by code after an edit, so on leaving it there is an edit but no text, and
    // nothing may be sent.
    dac(0)->clear();
    leave_field(dac(0));
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(w->lamp("Coils", 0)->colour(), kModuleLampOff);
    w->coil_clicked(0);
    EXPECT_EQ(requests(), (std::vector<query_RS485>{{kSlave + 1, 5, 0, 0}})) << "as before the first coil answer";
}

TEST_F(IoWindow, NoWriteWhileThePortIsClosed)
{
    open(6);
    // Neither path may leave a request in the queue, where it would wait until the port opened
    // again.
    line.set_open(false);
    w->coil_clicked(0);
    w->test_clicked();
    EXPECT_TRUE(requests().empty());
}

// With QUARVEL_GRAB_DIR set, saves the window with an IO-M3's answers.
TEST_F(IoWindow, GrabWhenAsked)
{
    const QString folder = qEnvironmentVariable("QUARVEL_GRAB_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "QUARVEL_GRAB_DIR not set";
    // Register 14 below is -32001, and its box takes its words from this table.
    ConversionTexts texts;
    open(6);
    w->setWindowTitle(QStringLiteral("ID: 5 Stelmar IO-M3"));
    w->GET_coils_status(as_answer(read_answer(kSlave, 1, QByteArray::fromHex("05000000"))));
    w->GET_input_status(as_answer(read_answer(kSlave, 2, QByteArray::fromHex("09030000"))));
    w->GET_registri_4x(as_answer(read_answer(kSlave, 3, registers({40, 2500, 4000}))));
    w->GET_registri_3x(as_answer(read_answer(
        kSlave, 4, registers({0x123, 0x456, 0x101, 0x102, 0x103, 0x104, 0x105, -1, 1000, 1500, 2000, 2500, 3300, 215,
                              -32001, 350}))));
    w->show();
    EXPECT_TRUE(w->grab().save(folder + QStringLiteral("/device3-io.png")));
}

} // namespace
