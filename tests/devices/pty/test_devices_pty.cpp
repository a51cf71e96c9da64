// The device windows on a real serial layer: a socat pty pair, "COM 1" at
// one end, the RTU device simulator at the other, a real Timer3.

#include "devices/lambdawindow.h"
#include "devices/mbml.h"
#include "devices/mbmlfields.h"
#include "devices/zentawindow.h"
#include "datawindow/optionlist.h"
#include "tests/datawindow/fieldinput.h"
#include "tests/devices/devicesfixture.h"
#include "tests/link/rtutestsupport.h"
#include "tests/devices/pty/rtusimpeer.h"
#include "tests/support/ptypair.h"

#include "core/vocabulary.h"
#include "core/wait.h"
#include "link/compactcontroller.h"
#include "link/connection.h"
#include "link/richieste.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QLocale>

#include <memory>

namespace {

constexpr int kWaitMs = 5000;
constexpr int kTimer3TestIntervalMs = 100;
// Timer3 at the program's own pace: 200 ms, a time-out of about 600 ms.
constexpr int kTimer3IntervalMs = 200;
const QString kSettings = QStringLiteral("19200,E,8,1");

class DevicesPty : public RtuFixture {
protected:
    void SetUp() override
    {
        RtuFixture::SetUp();
        QLocale::setDefault(QLocale::c());
        ASSERT_TRUE(ptys_.start()) << "socat pty pair";
        attach_MSComm1(&serial_);
        timer3_.setInterval(kTimer3TestIntervalMs);
        QObject::connect(&timer3_, &QTimer::timeout, &timer3_, &Timer3_Timer);
        link_ports.Timer3 = &real_timer3_;
        richieste_query = {};
    }
    void TearDown() override
    {
        ml_.reset();
        lambda_.reset();
        zenta_.reset();
        for (const VocabularyTable& t : vocabulary_tables())
            t.table->clear();
        timer3_.stop();
        serial_.close();
        peer_.stop();
        connection_hooks = {};
        reset_compact_controller_state();
        richieste_query = {};
        RtuFixture::TearDown();
    }
    void start_simulator(const QByteArray& seed) { ASSERT_TRUE(peer_.start(ptys_, seed, kSettings)); }
    void open_port() { ASSERT_TRUE(serial_.open(QStringLiteral("1"), kSettings).ok()); }
    static bool line_idle() { return RS485_query_pendenti == 0 && !RS485_occupato; }

    // Waits for the simulator's log line.
    bool logged(const QByteArray& line) { return peer_.logged(line, kWaitMs); }
    // Opens the port and the lambda window for the slave, and runs two ticks
    // with the line served in between.
    void two_lambda_ticks(int slave, int tipo)
    {
        open_port();
        schede_RS485[static_cast<size_t>(slave)].tipo_scheda = static_cast<qint16>(tipo);
        MB_Lambda_slave_id = static_cast<qint16>(slave);
        lambda_ = std::make_unique<MB_Lambda>();
        lambda_->Timer1()->stop();
        lambda_->tick();
        ASSERT_TRUE(wait_until(line_idle, kWaitMs));
        lambda_->tick();
    }
    // Runs the RS485 poll until the parameter window's cell reads 2.
    bool holding_registers_read()
    {
        qint16& cell = richieste_query[kMBMLRow][kMBMLColumn];
        for (int attempt = 0; attempt < 3 && cell != 2; ++attempt) {
            Timer_poll485_Timer();
            wait_until([&] { return cell == 2; }, kWaitMs);
        }
        return cell == 2;
    }

    // The climate module window's poll, two ticks with the line served in
    // between: the answers of the first show on the second.
    void two_zenta_ticks()
    {
        zenta_->tick();
        ASSERT_TRUE(wait_until(line_idle, kWaitMs));
        zenta_->tick();
    }
    // A Zenta M4 (slave 23) on the simulator and its window open and shown.
    void open_zenta_m4()
    {
        start_simulator(kZentaM4Seed);
        open_port();
        for (const VocabularyTable& t : vocabulary_tables())
            *t.table = t.builtin; // the mode lists' entries
        schede_RS485[23].tipo_scheda = 11;
        schede_RS485[23].DipSwitch = 3;
        MB_Zenta_slave_id = 23;
        zenta_ = std::make_unique<MB_Zenta>();
        zenta_->Timer1()->stop();
        two_zenta_ticks();
        ASSERT_TRUE(zenta_->frame(QStringLiteral("Frame"))->isEnabled());
    }
    static constexpr const char* kZentaM4Seed = "device 23 type=11 dip=3 zenta\n";

    PtyPair ptys_;
    RtuSimPeer peer_;
    QSerialLine serial_{SerialPortNaming{ptys_.path(), QStringLiteral("ttyS")}};
    QTimer timer3_;
    QtLinkTimer real_timer3_{&timer3_};
    std::unique_ptr<MB_ML> ml_;
    std::unique_ptr<MB_Lambda> lambda_;
    std::unique_ptr<MB_Zenta> zenta_;
};

TEST_F(DevicesPty, CompactControllerEditIsWrittenAndReadBack)
{
    start_simulator("device 12 type=4 fw=1.4 rev=1.3 maker=1 boiler=1 recipes=5 options=0x40 ml\n");
    install_compact_controller();
    connetti_RS485(&window, 12, QStringLiteral("1"), kSettings);
    ASSERT_TRUE(connesso_RS485) << window.trace.toStdString();
    ASSERT_TRUE(wait_until(line_idle, kWaitMs));
    peer_.skip_log();
    ml_ = std::make_unique<MB_ML>();
    ml_->display_timer()->stop();
    ASSERT_TRUE(holding_registers_read());
    ml_->display_tick();
    auto* tcaldaia = qobject_cast<QLineEdit*>(ml_->control(QStringLiteral("Tcaldaia")));
    const QString before = tcaldaia->text();
    EXPECT_FALSE(before.isEmpty());
    EXPECT_EQ(ml_->control(QStringLiteral("Tcaldaia"))->property("Tag").toString(), "79");

    retype(tcaldaia, QStringLiteral("72"));
    leave_field(tcaldaia);
    EXPECT_TRUE(logged("REQ id=12 fc=6 addr=79 value=72"));
    ASSERT_TRUE(holding_registers_read());
    ml_->display_tick();
    EXPECT_EQ(tcaldaia->text(), QString::fromUtf8("72\xC2\xB0" "C"));
    EXPECT_TRUE(ml_->Wait_msg()->isHidden());
}

TEST_F(DevicesPty, LambdaM3ShowsAfterTwoTicksAndACoilClickReachesTheModule)
{
    start_simulator("device 21 type=7 lambda\n");
    two_lambda_ticks(21, 7);
    EXPECT_EQ(lambda_->box(QStringLiteral("Lambda_4x"), 5)->text(), "105");
    EXPECT_EQ(lambda_->box(QStringLiteral("Deb"), 0)->text(), "113");
    EXPECT_EQ(lambda_->box(QStringLiteral("IN_Hex"), 0)->text(), "0x3E8");
    lambda_->coil_clicked(1); // off: switched on
    EXPECT_TRUE(logged("REQ id=21 fc=5 addr=1 value=65280"));
    lambda_->coil_clicked(0); // on: switched off
    EXPECT_TRUE(logged("REQ id=21 fc=5 addr=0 value=0"));
}

TEST_F(DevicesPty, ZentaM4ShowsItsRunTimeAndAValveEditReachesTheModule)
{
    open_zenta_m4();
    EXPECT_EQ(zenta_->Valvle_status(0)->toPlainText(), "Total Run time pump:\n3W 1D 17H 20M \n");
    EXPECT_EQ(zenta_->valve_box(0, 8)->text(), "12h");
    EXPECT_EQ(zenta_->valve_box(0, 7)->text(), "5");

    QLineEdit* thm = zenta_->valve_box(0, 0);
    retype(thm, QStringLiteral("30"));
    leave_field(thm);
    EXPECT_TRUE(logged("WRITE id=23 reg=2 value=30"));
    retype(zenta_->valve_box(0, 8), QStringLiteral("7"));
    leave_field(zenta_->valve_box(0, 8));
    EXPECT_TRUE(logged("WRITE id=23 reg=9 value=1797"));
    two_zenta_ticks();
    EXPECT_EQ(thm->text(), QString::fromUtf8("30\xC2\xB0" "C")) << "read back";
    EXPECT_EQ(zenta_->valve_box(0, 8)->text(), "7h");
}

// The climate module's registers that hold two values, one per byte (TV1
// low and TP high; the valve mode low and the pump mode high): the other byte
// changed at the module while the window is open, then one value typed or
// chosen and left. The write keeps the byte the module holds now, not the
// one the window read before.
struct ByteCase {
    const char* name;
    const char* behind; // set at the module while the window shows the register
    int circuit;        // -1: a mode list
    int field;          // the valve box (7 TV1, 8 TP) or the mode list
    const char* typed;  // typed into the box; a list's entry below
    int entry;
    const char* written; // the simulator's write log
};

void PrintTo(const ByteCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZentaByteWrite : public DevicesPty, public ::testing::WithParamInterface<ByteCase> {
protected:
    QWidget* field() const
    {
        const ByteCase& c = GetParam();
        return c.circuit < 0 ? static_cast<QWidget*>(zenta_->mode_list(c.field)) : zenta_->valve_box(c.circuit, c.field);
    }
    void type_or_choose()
    {
        const ByteCase& c = GetParam();
        if (c.circuit < 0)
            choose_entry(zenta_->mode_list(c.field), c.entry);
        else
            retype(field(), QLatin1String(c.typed));
        leave_field(field());
    }
};

TEST_P(ZentaByteWrite, KeepsTheOtherByteTheModuleHoldsNow)
{
    const ByteCase& c = GetParam();
    open_zenta_m4();
    ASSERT_TRUE(peer_.change(c.behind));
    type_or_choose();
    const QByteArray written = QByteArray(c.written);
    EXPECT_EQ(peer_.first_line_starting(written.left(written.indexOf(" value=") + 1), kWaitMs), written);
    EXPECT_EQ(status.panels.value(8), QString());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ZentaByteWrite,
    ::testing::Values(
        // Register 9 is seeded 0x0C05 (TP 12, TV1 5), register 18 0x0804,
        // register 1 0x0201 (pump 2, valve 1), register 10 0x0103.
        ByteCase{"TV1", "hr 23 9 0x0905", 0, 7, "8", 0, "WRITE id=23 reg=9 value=2312"},
        ByteCase{"TP", "hr 23 9 0x0C07", 0, 8, "3", 0, "WRITE id=23 reg=9 value=775"},
        ByteCase{"TV1SecondCircuit", "hr 23 18 0x0604", 1, 7, "9", 0, "WRITE id=23 reg=18 value=1545"},
        ByteCase{"TPSecondCircuit", "hr 23 18 0x0802", 1, 8, "0", 0, "WRITE id=23 reg=18 value=2"},
        ByteCase{"ValveMode", "hr 23 1 0x0301", -1, 0, "", 0, "WRITE id=23 reg=1 value=768"},
        ByteCase{"PumpMode", "hr 23 1 0x0202", -1, 1, "", 0, "WRITE id=23 reg=1 value=2"},
        ByteCase{"PumpModeSecondCircuit", "hr 23 10 0x0104", -1, 3, "", 0, "WRITE id=23 reg=10 value=4"}),
    [](const ::testing::TestParamInfo<ByteCase>& c) { return std::string(c.param.name); });

// The register cannot be read from the module when the byte is left, or its
// answer comes back to a window that no longer shows that module: nothing is
// written and the status bar says why, naming the register.
enum class Unread { ModuleSilent, PortGone, ReopenedForAnotherModule };

// What the status bar says after the register's number.
const char* unread_reason(Unread failure)
{
    switch (failure) {
    case Unread::ModuleSilent:
        return "its other byte could not be read from the module";
    case Unread::PortGone:
        return "the RS485 port is closed";
    case Unread::ReopenedForAnotherModule:
        break;
    }
    return "the window now shows another module";
}

class ZentaByteUnread : public DevicesPty, public ::testing::WithParamInterface<Unread> {};

TEST_P(ZentaByteUnread, WritesNothingAndSaysSo)
{
    const Unread failure = GetParam();
    open_zenta_m4();
    QLineEdit* tv1 = zenta_->valve_box(0, 7);
    retype(tv1, QStringLiteral("8"));
    if (failure == Unread::ModuleSilent) {
        ASSERT_TRUE(peer_.change("device 23 type=11 dip=3 zenta silent"));
    }
    if (failure == Unread::PortGone) {
        ptys_.pull_out();
        ASSERT_TRUE(wait_until([] { return !RS485_port_open(); }, kWaitMs));
    }
    if (failure == Unread::ReopenedForAnotherModule) {
        ASSERT_TRUE(peer_.change("device 23 type=11 dip=3 zenta late=150"));
    }
    leave_field(tv1);
    if (failure == Unread::ReopenedForAnotherModule) {
        // Shown for another module before the answer came back.
        schede_RS485[24].tipo_scheda = 11;
        MB_Zenta_slave_id = 24;
        zenta_->tick();
    }
    // The word names the register and the reason; where the window refuses
    // the write itself, the field's caption comes first.
    const QString reason = QLatin1String(unread_reason(failure));
    const auto says_why = [&] {
        const QString shown = status.panels.value(8);
        return shown == QStringLiteral("Register 9 not written: ") + reason
            || (shown.endsWith(QStringLiteral(": %1 (register 9)").arg(reason))
                && !shown.startsWith(QLatin1String("Register")));
    };
    EXPECT_TRUE(wait_until(says_why, kWaitMs)) << "panel 8: " << status.panels.value(8).toStdString();
    if (failure != Unread::PortGone) {
        ASSERT_TRUE(wait_until(line_idle, kWaitMs));
        zenta_->tick(); // whatever came back meanwhile is taken
        ASSERT_TRUE(wait_until(line_idle, kWaitMs));
        for (const QByteArray& line : peer_.lines_until_change("hr 23 0 5"))
            EXPECT_FALSE(line.contains("fc=6 ")) << line.toStdString();
    }
    for (const query_RS485& q : ring_requests())
        EXPECT_FALSE(q.fc == 6) << "a write waits in the ring for register " << q.indirizzo;
}

INSTANTIATE_TEST_SUITE_P(Table, ZentaByteUnread,
                         ::testing::Values(Unread::ModuleSilent, Unread::PortGone, Unread::ReopenedForAnotherModule),
                         [](const ::testing::TestParamInfo<Unread>& c) {
                             switch (c.param) {
                             case Unread::ModuleSilent:
                                 return std::string("ModuleSilent");
                             case Unread::PortGone:
                                 return std::string("PortGone");
                             case Unread::ReopenedForAnotherModule:
                                 break;
                             }
                             return std::string("ReopenedForAnotherModule");
                         });

// Two one-byte writes left one after the other while the module answers
// late: the read-first of the first times out and its answer comes while
// the second's read waits, or later. A write uses only the answer to its
// own read: the module ends with only the chosen byte changed, or nothing
// written and the status bar saying which register was not.
struct ByteEdit {
    int circuit; // -1: a mode list
    int field;   // the valve box (7 TV1, 8 TP) or the mode list (1 the pump mode)
    const char* typed;
    int entry;
};

// Edits one byte of a two-byte register of the climate module as the user
// does: a new entry chosen in a list, or a box retyped, then left.
class ZentaByteEdits : public DevicesPty {
protected:
    void edit(const ByteEdit& e)
    {
        QWidget* field = e.circuit < 0 ? static_cast<QWidget*>(zenta_->mode_list(e.field))
                                       : zenta_->valve_box(e.circuit, e.field);
        if (e.circuit < 0)
            choose_entry(zenta_->mode_list(e.field), e.entry);
        else
            retype(field, QLatin1String(e.typed));
        leave_field(field);
    }
};

struct LateCase {
    const char* name;
    ByteEdit first;
    ByteEdit second;
    int late_ms;      // the module's next answers come this late...
    int late_answers; // ...this many of them
    const char* written; // the one write the module takes, or null
    const char* said;    // panel 8 at the end, or null
};

void PrintTo(const LateCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZentaLateAnswers : public ZentaByteEdits, public ::testing::WithParamInterface<LateCase> {};

TEST_P(ZentaLateAnswers, WriteOnlyTheChosenByteOrNothing)
{
    const LateCase& c = GetParam();
    open_zenta_m4();
    ASSERT_TRUE(wait_until(line_idle, kWaitMs));
    ASSERT_TRUE(peer_.change(QByteArray("late 23 ") + QByteArray::number(c.late_ms) + ' ' +
                             QByteArray::number(c.late_answers)));
    edit(c.first);
    edit(c.second);
    // The second write has gone out or has been refused.
    EXPECT_TRUE(wait_until(
        [&] { return status.panels.value(8).contains(QLatin1String(c.said)) || peer_.seen_starting("WRITE ", 0); },
        3 * kWaitMs))
        << "panel 8: " << status.panels.value(8).toStdString();
    // Every late answer has come and gone; nothing else was written.
    ASSERT_TRUE(wait_until(line_idle, kWaitMs));
    peer_.seen += peer_.lines_until_change("late 23 0 0");
    QList<QByteArray> writes;
    for (const QByteArray& line : peer_.seen)
        if (line.startsWith("WRITE "))
            writes.append(line);
    if (writes.isEmpty()) {
        EXPECT_TRUE(status.panels.value(8).contains(QLatin1String(c.said)))
            << "nothing written and nothing said: " << status.panels.value(8).toStdString();
    } else {
        EXPECT_EQ(writes, QList<QByteArray>{c.written});
    }
}

// Register 9 is seeded 0x0C05 (TP 12, TV1 5), register 1 0x0201 (pump 2,
// valve 1). Two late answers of 550 ms (the time-out is 300 ms here): the
// first read's answer comes while the second's turn is under way. One answer
// 800 ms past the time-out. The second write, when it goes, keeps the byte
// the module holds; when it cannot, the field is named.
const ByteEdit kPumpMode{-1, 1, "", 0};
const ByteEdit kTv1{0, 7, "9", 0};
const ByteEdit kTp{0, 8, "3", 0};
const char* const kTv1Refused =
    "TV1 fattore moltiplicativo per la pausa regolazione: its other byte could not be read from the module";
const char* const kModeRefused = "MP modo pompe gemellate: its other byte could not be read from the module";
const char* const kTpRefused = "TP pompe gemellate: its other byte could not be read from the module";
INSTANTIATE_TEST_SUITE_P(
    Table, ZentaLateAnswers,
    ::testing::Values(LateCase{"ModeThenTV1", kPumpMode, kTv1, 550, 2, "WRITE id=23 reg=9 value=3081", kTv1Refused},
                      LateCase{"TV1ThenMode", kTv1, kPumpMode, 550, 2, "WRITE id=23 reg=1 value=1", kModeRefused},
                      LateCase{"TV1ThenTP", kTv1, kTp, 550, 2, "WRITE id=23 reg=9 value=773", kTpRefused},
                      LateCase{"ModeThenTV1FirstLate", kPumpMode, kTv1, 1100, 1, "WRITE id=23 reg=9 value=3081",
                               kTv1Refused},
                      LateCase{"TV1ThenTPFirstLate", kTv1, kTp, 1100, 1, "WRITE id=23 reg=9 value=773", kTpRefused}),
    [](const ::testing::TestParamInfo<LateCase>& c) { return std::string(c.param.name); });

// The read-first of the first one-byte write answered only once the second
// write's turn has come, as a module answering 3.5 s late does: past the
// line's time-out and past any wait for a late answer. That answer is never
// taken for the second write's read: the module ends with only the chosen
// byte changed, or nothing written, and a write refused is said naming its
// field by caption.
struct HeldCase {
    const char* name;
    ByteEdit first;
    ByteEdit second;
    const char* first_request; // the first read-first as the module logs it
    const char* first_refused; // panel 8 once the first read has had its turn
    const char* written;       // the second write as the module takes it
};

void PrintTo(const HeldCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZentaHeldAnswer : public ZentaByteEdits, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(ZentaHeldAnswer, WritesOnlyTheChosenByteOrNothing)
{
    const HeldCase& c = GetParam();
    // A longer time-out here (about 1.2 s): room for the held answer to come
    // while the second request waits, on a busy machine too.
    timer3_.setInterval(400);
    open_zenta_m4();
    ASSERT_TRUE(wait_until(line_idle, kWaitMs));
    ASSERT_TRUE(peer_.change("late 23 60000 1"));
    peer_.seen.clear();
    edit(c.first);
    ASSERT_TRUE(peer_.seen_starting(c.first_request, kWaitMs));
    EXPECT_TRUE(wait_until([&] { return status.panels.value(8) == QLatin1String(c.first_refused); }, 3 * kWaitMs))
        << "panel 8: " << status.panels.value(8).toStdString();
    peer_.seen.clear();
    edit(c.second);
    // The second write's turn is on the line: the first answer comes now.
    ASSERT_TRUE(peer_.seen_starting("REQ id=23 ", kWaitMs));
    ASSERT_TRUE(peer_.change("release 23"));
    EXPECT_TRUE(wait_until(
        [&] {
            return status.panels.value(8).contains(QLatin1String("not written")) ||
                   status.panels.value(8).contains(QLatin1String("(register")) || peer_.seen_starting("WRITE ", 0);
        },
        3 * kWaitMs));
    ASSERT_TRUE(wait_until(line_idle, kWaitMs));
    zenta_->tick(); // whatever came back meanwhile is taken
    ASSERT_TRUE(wait_until(line_idle, kWaitMs));
    peer_.seen += peer_.lines_until_change("hr 23 0 5");
    QList<QByteArray> writes;
    for (const QByteArray& line : peer_.seen)
        if (line.startsWith("WRITE "))
            writes.append(line);
    if (writes.isEmpty()) {
        EXPECT_TRUE(status.panels.value(8).contains(QLatin1String("its other byte could not be read")))
            << "nothing written and nothing said: " << status.panels.value(8).toStdString();
    } else {
        EXPECT_EQ(writes, QList<QByteArray>{c.written});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ZentaHeldAnswer,
    ::testing::Values(
        HeldCase{"TV1ThenMode", kTv1, kPumpMode, "REQ id=23 fc=3 addr=9 value=1",
                 "TV1 fattore moltiplicativo per la pausa regolazione: its other byte could not be read from the "
                 "module (register 9)",
                 "WRITE id=23 reg=1 value=1"},
        HeldCase{"ModeThenTV1", kPumpMode, kTv1, "REQ id=23 fc=3 addr=1 value=1",
                 "MP modo pompe gemellate: its other byte could not be read from the module (register 1)",
                 "WRITE id=23 reg=9 value=3081"}),
    [](const ::testing::TestParamInfo<HeldCase>& c) { return std::string(c.param.name); });

// Panel 4's texts as they were set, in order.
class Panel4History final : public StatusBarSink {
public:
    void set_panel(int n, const QString& text) override
    {
        if (n == 4)
            texts.append(text);
    }
    QStringList texts;
};

// The compact controller and a climate module on one line, the module
// answering every request past the line's time-out, with the program's own
// timers: the poll every second, the module window's tick, Timer3. The
// module's window says its fields are not answered; panel 4 and the program
// log stay true to the controller, which answers every request.
TEST_F(DevicesPty, ALateModuleIsSaidInItsWindowAndTheControllerStaysOk)
{
    start_simulator("device 12 type=4 fw=1.4 rev=1.3 maker=1 boiler=1 recipes=5 options=0x40 ml\n"
                    "device 23 type=11 dip=3 zenta late=900\n");
    install_compact_controller();
    timer3_.setInterval(kTimer3IntervalMs);
    QTimer poll;
    QtLinkTimer poll_link{&poll};
    // A window open on the controller asks its live values on every tick.
    QObject::connect(&poll, &QTimer::timeout, &poll, [] { richieste_query[0][0] = 1; });
    QObject::connect(&poll, &QTimer::timeout, &poll, &Timer_poll485_Timer);
    link_ports.Timer_poll485 = &poll_link;
    Panel4History panel4;
    link_ports.StatusBar1 = &panel4;
    int polls = 0;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&polls] { ++polls; });
    connetti_RS485(&window, 12, QStringLiteral("1"), kSettings);
    ASSERT_TRUE(connesso_RS485) << window.trace.toStdString();
    ASSERT_TRUE(poll.isActive());
    log_enable_RS485 = 1;
    for (const VocabularyTable& t : vocabulary_tables())
        *t.table = t.builtin;
    schede_RS485[23].tipo_scheda = 11;
    schede_RS485[23].DipSwitch = 3;
    MB_Zenta_slave_id = 23;
    zenta_ = std::make_unique<MB_Zenta>();
    QLineEdit* shown = zenta_->box(QStringLiteral("RT_Hex"), 0);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(wait_until([&] { return shown->placeholderText() == QLatin1String("not answered"); }, 8 * kWaitMs))
        << "the late module's window does not say it";
    EXPECT_TRUE(shown->text().isEmpty());
    const int seen = polls;
    ASSERT_TRUE(wait_until([&] { return polls >= seen + kMLSilentTicks + 2; }, 4 * kWaitMs));
    EXPECT_FALSE(panel4.texts.contains(QStringLiteral("Modbus Connection ERR"))) << panel4.texts.join(", ").toStdString() << window.trace.right(6000).toStdString();
    EXPECT_FALSE(log_texts().contains(QStringLiteral("ERROR: RS485 comunication packet lost")));
    EXPECT_EQ(panel4.texts.value(panel4.texts.size() - 1), "Modbus OK");
    poll.stop();
    link_ports.Timer_poll485 = nullptr;
    link_ports.StatusBar1 = &status;
}

TEST_F(DevicesPty, ShortAnswersShowNothing)
{
    start_simulator("device 22 type=5 lambda short\n");
    two_lambda_ticks(22, 5);
    EXPECT_EQ(RS485_risposte_num[21], 0) << "the answers were taken";
    EXPECT_TRUE(lambda_->box(QStringLiteral("Lambda_4x"), 0)->text().isEmpty());
    EXPECT_TRUE(lambda_->box(QStringLiteral("IN_Hex"), 0)->text().isEmpty());
}

} // namespace
