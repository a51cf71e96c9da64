// The two M-Bus windows: their trees as node lists (no widgets), then the
// windows offscreen with a fake M-Bus master, an in-memory port and the
// request-flag table and write queue of the controller link.

#include "devices/mbusconnect.h"
#include "devices/mbusio.h"
#include "devices/mbusmeter.h"
#include "devices/mbusport.h"
#include "devices/mbustree.h"
#include "devices/mbustreeview.h"
#include "tests/link/rtutestsupport.h"

#include "core/texttable.h"
#include "core/vocabulary.h"
#include "core/wait.h"
#include "link/datamap_arrays.h"
#include "link/linkports.h"
#include "link/richieste.h"
#include "link/rs485ident.h"
#include "link/tcplink.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Checks M-Bus data on its way to the screen at two levels: the functions that turn the meter and
// controller tables into flat node lists, and the windows that show such lists. Tests fill the
// global tables directly, or through lambdas put into mbus_operations in place of real bus
// traffic. Children name their root by a key such as "5 ID", and that key ties the list to the
// tree widget. Tables, port, request flags, write queue and connection flags are shared globals,
// so the fixtures reset them around each test.
const QString kDeg = QStringLiteral("\u00B0C");

// Italian numbers and dates, and the built-in error texts, for one test.
class MBusTreeFixture : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        saved_locale_ = QLocale();
        // The expected texts hold a decimal comma, as in 1234,5, so they would fail under a host
        // locale that writes a point.
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        saved_errors_ = STR_input_conversion;
        STR_input_conversion = builtin_rows(QStringLiteral("STR_input_conversion"));
        MBus_carica_modelli();
        MBus_meter = {};
        Meterbus_device = {};
    }
    // Restores in roughly the reverse order of SetUp, with the base fixture last, so nothing set
    // here leaks into a later test.
    void TearDown() override
    {
        MBus_meter = {};
        Meterbus_device = {};
        STR_input_conversion = saved_errors_;
        QLocale::setDefault(saved_locale_);
        ServicesFixture::TearDown();
    }

private:
    QLocale saved_locale_;
    TextTable saved_errors_;
};

// Keeps the order of the list, so comparing the result with an expected list checks the order of
// the children as well as their content.
MBusTree children_of(const MBusTree& tree, const QString& parent)
{
    MBusTree out;
    for (const MBusTreeNode& n : tree)
        if (n.parent == parent)
            out.push_back(n);
    return out;
}

// Builds the key from the parent's part before the first blank: "254 ID" with "n_serie" gives
// "254: n_serie". The image stays empty, as images belong to the roots.
MBusTreeNode child(const QString& parent, const char* field, const QString& text)
{
    return {parent.section(u' ', 0, 0) + QStringLiteral(": ") + QLatin1String(field), text, parent, QString()};
}

using MeterTree = MBusTreeFixture;

TEST_F(MeterTree, ReadingsInAddressOrderWithTheirSevenChildren)
{
    T_MBus_meter& high = MBus_meter[254];
    high.model = 8;
    // The serial is printed as the unsigned 32-bit pattern, so -2 becomes FFFFFFFE.
    high.n_serie = -2;
    high.cod_errore = 0x1A;
    // The volume counts tenths: 12345 is shown as 1234,5 m3.
    high.vc_04_tot = 12345;
    high.temp_mandata = 65;
    // This value is an error mark, not a temperature: the node shows row 21 of the conversion
    // texts in place of a number and its unit.
    high.temp_ritorno = -32001;
    // The difference counts thousandths, unlike the two temperatures above: 12500 is shown as 12,5
    // while 65 stays 65.
    high.diff_temp = 12500;
    high.data_fabbr = QDate(2019, 5, 7);
    // Filled after address 254 but expected before it, which proves that the order comes from the
    // address.
    T_MBus_meter& low = MBus_meter[3];
    low.model = 1;
    low.n_serie = 0x00A0B0C0;
    MBus_meter[255].model = 8; // the broadcast address is never shown

    const MBusTree tree = mbus_meter_tree(MBus_meter);
    // Two meters with one root and seven children each make 16 nodes, so the second root sits at
    // index 8. The assertion must stop the test here, as the lines below index into the list.
    ASSERT_EQ(tree.size(), 16u);
    EXPECT_EQ(tree[0], (MBusTreeNode{"3 ID", "ID 3: ISTA_SENSONIC_II_RL", QString(), kMBusImageFound}));
    EXPECT_EQ(tree[8], (MBusTreeNode{"254 ID", "ID 254: ISTA_ISTAMETER_III_HOT", QString(), kMBusImageFound}));
    const QString root = QStringLiteral("254 ID");
    const MBusTree expected{
        child(root, "n_serie", "Serial:FFFFFFFE"),
        child(root, "data_fabbr", "Data fabbr:07/05/2019"),
        child(root, "cod_errore", "Error code: 0x1A"),
        child(root, "vc_04_tot", "Volume totale:1234,5 m3"),
        child(root, "temp_mandata", "Temperatura mandata:65 " + kDeg),
        child(root, "temp_ritorno", "Temperatura ritorno:" + get_enum_string(21, STR_input_conversion)),
        child(root, "diff_temp", "Differenza Temperatura:12,5 " + kDeg),
    };
    EXPECT_EQ(children_of(tree, root), expected);
    // Serial without leading zeros; the zero date leaves the date empty.
    const MBusTree low_children = children_of(tree, QStringLiteral("3 ID"));
    ASSERT_EQ(low_children.size(), 7u);
    EXPECT_EQ(low_children[0].text, "Serial:A0B0C0");
    EXPECT_EQ(low_children[1].text, "Data fabbr:");
    EXPECT_EQ(low_children[2].text, "Error code: 0x0");
}

TEST_F(MeterTree, NothingReadNoTree)
{
    EXPECT_TRUE(mbus_meter_tree(MBus_meter).empty());
}

using ControllerTable = MBusTreeFixture;

TEST_F(ControllerTable, FortyEntriesEachWithSixteenChildren)
{
    // No name belongs to model 11, so its root shows the not-found text; an empty entry with model
    // 0 shows NONE instead.
    Meterbus_device[1].modello_mbus = 11;
    Meterbus_device[39].modello_mbus = 8;
    T_Meterbus_device& m = Meterbus_device[5];
    m.modello_mbus = 7;
    m.n_serie = 0x12AB;
    m.data_fabbr = {7, 5, 19};
    // The time is stored with its last two values the other way round from the display: 5 and 9
    // are shown as 9:5. Neither dates nor times are padded with zeros here, unlike the date in the
    // meter tree.
    m.UTC_data = {14, 12, 26, 5, 9};
    m.cod_errore = 0xF0;
    // The second and third values choose unit and scale: FB 00 shows 25 as 2,5MWh, and 00 13 on
    // the next line shows 1234567 as 1234,567m3.
    m.vc_04_tot = {0x11, 0xFB, 0x00, 25};
    m.c_04_att = {0, 0x00, 0x13, 1234567};
    // The second value matters even when the third is the same: FB 5F gives degrees Fahrenheit, 00
    // 5F below gives Celsius.
    m.temp_mandata = {0, 0xFB, 0x5F, 60};
    m.temp_ritorno = {0, 0x00, 0x5F, 45};
    m.diff_temp = {0, 0x00, 0x60, 2500};
    m.vc_84_01_umese = {0, 0x00, 0x13, 1000};
    m.c_84_01_mese = {0, 0x00, 0x00, 30};
    m.Last_mem_date = {31, 12, 25};
    m.vc_44_umem = {0, 0x00, 0x13, 5};
    // The value is signed, so a negative power keeps its minus sign.
    m.c_44_umem = {0, 0x00, 0x2E, -3};
    // Code 77 has no unit to show: the number stays unscaled and question marks take the unit's
    // place.
    m.f_c4_10_umem = {0, 0x00, 0x77, 60};
    m.Next_mem_date = {1, 1, 27};

    const MBusTree tree = meterbus_device_tree(Meterbus_device);
    // Unlike the meter tree, empty entries are listed too: 40 entries of one root and 16 children
    // make 680 nodes.
    ASSERT_EQ(tree.size(), 40u * 17u);
    MBusTree roots;
    for (const MBusTreeNode& n : tree)
        if (n.parent.isEmpty())
            roots.push_back(n);
    ASSERT_EQ(roots.size(), 40u);
    EXPECT_EQ(roots[0], (MBusTreeNode{"0 ID", "ID 1: NONE", QString(), kMBusImageFound}));
    EXPECT_EQ(roots[1].text, "ID 2: " + kStringNotFound);
    // The key counts from 0 and the visible number from 1, so entry 39 is "39 ID" but reads "ID
    // 40". Code that looks up children must use the key.
    EXPECT_EQ(roots[39], (MBusTreeNode{"39 ID", "ID 40: ISTA_ISTAMETER_III_HOT", QString(), kMBusImageFound}));

    const QString root = QStringLiteral("5 ID");
    const MBusTree expected{
        child(root, "n_serie", "Serial:12AB"),
        child(root, "data_fabbr", "Buil date:7/5/19"),
        child(root, "UTC_data", "Refresh:14/12/26 9:5"),
        child(root, "cod_errore", "Error code: 0xF0"),
        child(root, "vc_04_tot", "Volume totale:2,5MWh"),
        child(root, "c_04_att", "Calore totale:1234,567m3"),
        child(root, "temp_mandata", QStringLiteral("Temp.out:60\u00B0F")),
        child(root, "temp_ritorno", "Temp.Return:45" + kDeg),
        child(root, "diff_temp", QStringLiteral("Delta temp:2,5\u00B0C")),
        child(root, "vc_84_01_umese", "Volume last month:1m3"),
        child(root, "c_84_01_mese", "Power last month:3MWh"),
        child(root, "Last_mem_date", "Date last memory:31/12/25"),
        child(root, "vc_44_umem", "Volume last memory:0,005m3"),
        child(root, "c_44_umem", "Power last memory:-3KW"),
        child(root, "f_c4_10_umem", "Frigo last memory:60????"),
        child(root, "Next_mem_date", "Date next memory:1/1/27"),
    };
    EXPECT_EQ(children_of(tree, root), expected);
    // An empty entry: zero dates and values as they stand.
    const MBusTree empty = children_of(tree, QStringLiteral("0 ID"));
    ASSERT_EQ(empty.size(), 16u);
    EXPECT_EQ(empty[1].text, "Buil date:0/0/0");
    EXPECT_EQ(empty[2].text, "Refresh:0/0/0 0:0");
}

// --- the windows offscreen ----------------------------------------------------

class MBusWindows : public MBusTreeFixture {
protected:
    void SetUp() override
    {
        MBusTreeFixture::SetUp();
        reset_mbus_master();
        reset_mbus_connect_state();
        attach_MSComm2(&line);
        // A known starting interval makes the change to 100 in the double-click test visible.
        timer4.setInterval(1000);
        link_ports.Timer4 = &link_timer4;
        richieste_query = {};
        empty_write_queue();
        connesso_TCP = false;
        connesso_RS485 = false;
    }
    // The windows go first, while the port, the timer and the tables they work with are still in
    // place; the base fixture comes last.
    void TearDown() override
    {
        connect_window.reset();
        io_window.reset();
        link_ports.Timer4 = nullptr;
        attach_MSComm2(nullptr);
        reset_mbus_connect_state();
        reset_mbus_master();
        richieste_query = {};
        empty_write_queue();
        connesso_TCP = false;
        connesso_RS485 = false;
        // SetUp does not touch this flag, so a test that turns it on relies on this line to hide
        // the service buttons again for the next one.
        program_settings.modo_E = false;
        MBusTreeFixture::TearDown();
    }
    // The new window is built before the pointer lets go of the old one, so a second call overlaps
    // them for a moment. Reset the pointer first where the old window must be gone.
    Connect_MetetrBus& open_connect()
    {
        connect_window = std::make_unique<Connect_MetetrBus>();
        return *connect_window;
    }
    MBUS_IO& open_io()
    {
        io_window = std::make_unique<MBUS_IO>();
        return *io_window;
    }
    static QStringList root_texts(const MBusTreeView* tree)
    {
        QStringList out;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            out << tree->topLevelItem(i)->text(0);
        return out;
    }

    MemoryLine line;
    QTimer timer4;
    // Holds a pointer to timer4, so it must be declared after it. The windows come last for the
    // same reason: members are destroyed in reverse order.
    QtLinkTimer link_timer4{&timer4};
    std::unique_ptr<Connect_MetetrBus> connect_window;
    std::unique_ptr<MBUS_IO> io_window;
};

TEST_F(MBusWindows, ConnectWindowOpensWithItsDefaults)
{
    Connect_MetetrBus& w = open_connect();
    EXPECT_EQ(w.windowTitle(), "Meterbus connect");
    EXPECT_EQ(w.comport()->text(), "1");
    EXPECT_EQ(w.RS485_ID()->text(), "254");
    EXPECT_EQ(w.NEW_ID()->text(), "10");
    ASSERT_EQ(w.comm_mode()->count(), 3);
    EXPECT_EQ(w.comm_mode()->currentText(), "2400,E,8,1");
    EXPECT_EQ(MBus_log, 1);
    // Opening the window is enough to make it the receiver of the traffic text.
    EXPECT_EQ(mbus_traffic(), &w);
    QTest::mouseClick(w.Abilita_LOg(), Qt::LeftButton);
    EXPECT_EQ(MBus_log, 0);
}

TEST_F(MBusWindows, DigitBoxesTakeDigitsOnly)
{
    Connect_MetetrBus& w = open_connect();
    for (QLineEdit* box : {w.comport(), w.RS485_ID(), w.NEW_ID()}) {
        SCOPED_TRACE(box->objectName().toStdString());
        box->clear();
        // Letters, the blank, the minus sign and the point are dropped one by one, leaving 1, 2
        // and 3. Backspace below must still pass the filter.
        QTest::keyClicks(box, QStringLiteral("1a -2.x3"));
        EXPECT_EQ(box->text(), "123");
        QTest::keyClick(box, Qt::Key_Backspace);
        EXPECT_EQ(box->text(), "12");
    }
}

TEST_F(MBusWindows, ReadMeterRedrawsTheTreeAndThePortNumberOutlivesTheWindow)
{
    QStringList calls;
    // Stands in for the transfer: it records what the window passed and stores a model, which is
    // what makes the address appear in the tree.
    mbus_operations.read_meter = [&calls](const QString& port, const QString& settings, int address) {
        calls << port + u'|' + settings + u'|' + QString::number(address);
        MBus_meter[static_cast<size_t>(address)].model = 8;
        return -1;
    };
    {
        Connect_MetetrBus& w = open_connect();
        // Old text is placed here so that the empty log after the read proves the click cleared
        // it.
        w.append_traffic(QStringLiteral("old\r\n"));
        w.comport()->setText(QStringLiteral("3"));
        w.RS485_ID()->setText(QStringLiteral("5"));
        QTest::mouseClick(w.button(QStringLiteral("Command1")), Qt::LeftButton);
        EXPECT_EQ(calls, QStringList{"3|2400,E,8,1|5"});
        EXPECT_EQ(root_texts(w.TreeView1()), QStringList{"ID 5: ISTA_ISTAMETER_III_HOT"});
        EXPECT_EQ(w.TreeView1()->topLevelItem(0)->childCount(), 7);
        EXPECT_EQ(w.TreeView1()->topLevelItem(0)->data(0, kMBusKeyRole).toString(), "5 ID");
        EXPECT_TRUE(w.traffic_text().isEmpty());
        // The second read redraws from the whole table, so address 2 joins address 5 and stands
        // before it.
        w.RS485_ID()->setText(QStringLiteral("2"));
        w.Command1_Click();
        EXPECT_EQ(root_texts(w.TreeView1()),
                  (QStringList{"ID 2: ISTA_ISTAMETER_III_HOT", "ID 5: ISTA_ISTAMETER_III_HOT"}));
    }
    // Destroys the first window before the next is built, so the port number can only come from
    // MBus_comport. The meters are still in the table, yet the new window starts with an empty
    // tree.
    connect_window.reset();
    EXPECT_EQ(MBus_comport, 3);
    Connect_MetetrBus& again = open_connect();
    EXPECT_EQ(again.comport()->text(), "3");
    EXPECT_EQ(again.TreeView1()->topLevelItemCount(), 0) << "redrawn at the next Read Meter";
}

TEST_F(MBusWindows, ChangeIdPassesBothAddressesAndLeavesTheTree)
{
    QStringList calls;
    mbus_operations.change_address = [&calls](const QString& port, const QString& settings, int address, int to) {
        calls << QStringList{port, settings, QString::number(address), QString::number(to)}.join(u'|');
    };
    Connect_MetetrBus& w = open_connect();
    w.comm_mode()->setCurrentIndex(2);
    // Twenty digits do not fit an int; the window passes the largest one, 2147483647, rather than
    // 0 or a wrapped number.
    w.RS485_ID()->setText(QStringLiteral("99999999999999999999"));
    w.Command2_Click();
    EXPECT_EQ(calls, QStringList{"1|9600,E,8,1|2147483647|10"}) << "too long a number reaches the master's check";
    EXPECT_EQ(w.TreeView1()->topLevelItemCount(), 0);
}

// Scan starts a scan, also with the port left open by a read; pressed
// again while the scan runs, it stops it (the port closes).
TEST_F(MBusWindows, ScanButtonStartsAScanOrStopsTheOneUnderWay)
{
    int scans = 0;
    Connect_MetetrBus& w = open_connect();
    mbus_operations.scan = [&](const QString& port, const QString& settings) {
        EXPECT_EQ(port, "4");
        EXPECT_EQ(settings, "2400,E,8,1");
        ++scans;
        line.set_open(true); // the scan opens the port
        // Pressed from inside the fake scan, the button must take the stop path. A second start
        // would call this lambda again without end, and the count of 1 below rules that out.
        w.Scan_RS485_device_Click();
        EXPECT_FALSE(line.is_open()) << "pressed during the scan, Scan stops it";
    };
    w.comport()->setText(QStringLiteral("4"));
    // A node from before the scan, so that the empty tree afterwards shows that starting a scan
    // clears it.
    w.TreeView1()->fill({{"1 ID", "ID 1: x", QString(), QString()}});
    line.set_open(true); // left open by a read
    w.Scan_RS485_device_Click();
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(w.TreeView1()->topLevelItemCount(), 0);
    EXPECT_EQ(MBus_comport, 4);
    // The scan has returned by now, so this press must start a new one; a running mark left behind
    // would turn it into a stop.
    w.Scan_RS485_device_Click();
    EXPECT_EQ(scans, 2);
}

TEST_F(MBusWindows, ClosingDuringATransferClosesThePortAndWaitsForIt)
{
    // The window deletes itself on closing, so it must not be held by the fixture's unique_ptr,
    // which would delete it a second time. The QPointer turns null at that moment and tells the
    // test.
    auto* w = new Connect_MetetrBus;
    w->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<Connect_MetetrBus> alive(w);
    line.set_open(true);
    bool closed_inside = true;
    mbus_operations.read_meter = [&](const QString&, const QString&, int) {
        // Closing arrives while Command1_Click is still on the stack. The window must refuse it
        // and close just the port, since deleting itself now would leave the click handler running
        // on a dead object.
        closed_inside = w->close();
        EXPECT_FALSE(line.is_open());
        process_pending_events();
        EXPECT_FALSE(alive.isNull()) << "the window stays while the transfer runs";
        return 0;
    };
    w->Command1_Click();
    EXPECT_FALSE(closed_inside);
    // The refused close is made good after the transfer returns, from the event loop, so the test
    // has to wait for it.
    ASSERT_TRUE(wait_until([&alive] { return alive.isNull(); }, 5000));
    EXPECT_EQ(mbus_traffic(), nullptr);
    // Closed when idle: the port is closed too.
    line.set_open(true);
    Connect_MetetrBus& idle = open_connect();
    EXPECT_TRUE(idle.close());
    EXPECT_FALSE(line.is_open());
}

TEST_F(MBusWindows, DoubleClickOpensThePortAgainAndQuickensTimer4)
{
    // The fake leaves the port alone, so the open port checked at the end comes from the double
    // click.
    mbus_operations.read_meter = [](const QString&, const QString&, int address) {
        MBus_meter[static_cast<size_t>(address)].model = 1;
        return -1;
    };
    Connect_MetetrBus& w = open_connect();
    w.comport()->setText(QStringLiteral("2"));
    w.comm_mode()->setCurrentIndex(0);
    w.Command1_Click();
    ASSERT_EQ(w.TreeView1()->topLevelItemCount(), 1);
    // The tree must be laid out on an exposed window before the item's rectangle can serve as a
    // target for the mouse.
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    process_pending_events();
    QTreeWidgetItem* root = w.TreeView1()->topLevelItem(0);
    const QRect r = w.TreeView1()->visualItemRect(root);
    // A double click follows a press on the same item.
    QTest::mousePress(w.TreeView1()->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(w.TreeView1()->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_TRUE(line.is_open());
    EXPECT_EQ(line.opened_port, "2");
    EXPECT_EQ(line.opened_settings, "300,E,8,1");
    EXPECT_EQ(timer4.interval(), 100);
}

TEST_F(MBusWindows, TreesDropCharacterKeys)
{
    Connect_MetetrBus& w = open_connect();
    w.TreeView1()->fill({{"1 ID", "ID 1: a", QString(), QString()}, {"2 ID", "ID 2: b", QString(), QString()}});
    w.show();
    w.TreeView1()->setCurrentItem(w.TreeView1()->topLevelItem(0));
    // Both texts begin with I, so Qt's own keyboard search would jump to the second item if the
    // key got through.
    QTest::keyClicks(w.TreeView1(), QStringLiteral("I"));
    EXPECT_EQ(w.TreeView1()->currentItem(), w.TreeView1()->topLevelItem(0));
    QTest::keyClick(w.TreeView1(), Qt::Key_Down);
    EXPECT_EQ(w.TreeView1()->currentItem(), w.TreeView1()->topLevelItem(1)) << "navigation keys still work";
}

TEST_F(MBusWindows, TableWindowWaitsForTheControllerAndTheTable)
{
    MBUS_IO& w = open_io();
    EXPECT_EQ(w.windowTitle(), "M-Bus device");
    // Opening the window asks for the table by setting this flag to 1. The test then plays the
    // link's part and writes 2 for a table that has been read.
    EXPECT_EQ(richieste_query[22][27], 1);
    EXPECT_TRUE(w.Timer1()->isActive());
    EXPECT_EQ(w.Timer1()->interval(), 2000);
    richieste_query[22][27] = 2;
    // Called directly so that the test need not wait the 2000 ms; a tick that finds no link or no
    // finished table leaves the timer running for the next try.
    w.Timer1_Timer();
    EXPECT_EQ(w.TreeView1()->topLevelItemCount(), 0) << "no controller connected";
    EXPECT_TRUE(w.Timer1()->isActive());
    connesso_TCP = true;
    richieste_query[22][27] = 1;
    w.Timer1_Timer();
    EXPECT_EQ(w.TreeView1()->topLevelItemCount(), 0) << "table not read yet";
    richieste_query[22][27] = 2;
    Meterbus_device[0].modello_mbus = 8;
    // Link up and flag at 2 together let this tick draw the tree, after which the timer stops and
    // the flag stays as it was.
    w.Timer1_Timer();
    ASSERT_EQ(w.TreeView1()->topLevelItemCount(), 40);
    EXPECT_EQ(w.TreeView1()->topLevelItem(0)->text(0), "ID 1: ISTA_ISTAMETER_III_HOT");
    EXPECT_EQ(w.TreeView1()->topLevelItem(0)->childCount(), 16);
    EXPECT_FALSE(w.Timer1()->isActive());
    EXPECT_EQ(richieste_query[22][27], 2);
    EXPECT_EQ(w.TreeView1()->nodes(), meterbus_device_tree(Meterbus_device));

    // Asking again puts the flag back to 1 and restarts the timer, so the same wait begins anew.
    QTest::mouseClick(w.button(QStringLiteral("CMD_resend_Mbus")), Qt::LeftButton);
    EXPECT_EQ(richieste_query[22][27], 1);
    EXPECT_TRUE(w.Timer1()->isActive());
    // Over RS485 as well.
    connesso_TCP = false;
    connesso_RS485 = true;
    richieste_query[22][27] = 2;
    // Another model gives the first root a new text, which tells a fresh drawing from the one left
    // over from the TCP part.
    Meterbus_device[0].modello_mbus = 0;
    w.Timer1_Timer();
    EXPECT_EQ(w.TreeView1()->topLevelItem(0)->text(0), "ID 1: NONE");
}

// A record the link took and later read right while the tree shows the
// table: the tree is drawn again with the record as the link now holds it,
// without a new read of the table.
TEST_F(MBusWindows, TableWindowDrawsARecordCorrectedUnderIt)
{
    MBUS_IO& w = open_io();
    connesso_TCP = true;
    Meterbus_device[4].n_serie = 0x3EB;
    richieste_query[22][27] = 2;
    w.Timer1_Timer();
    ASSERT_EQ(w.TreeView1()->topLevelItemCount(), 40);
    ASSERT_EQ(w.TreeView1()->topLevelItem(4)->child(0)->text(0), "Serial:3EB");
    // Changes the table alone, with no flag, click or call to the window: it has to notice the
    // difference by itself, after the first drawing has already stopped Timer1.
    Meterbus_device[4].n_serie = 0x3EC;
    EXPECT_TRUE(wait_until([&w] { return w.TreeView1()->topLevelItem(4)->child(0)->text(0) == "Serial:3EC"; }, 10000));
    EXPECT_EQ(w.TreeView1()->nodes(), meterbus_device_tree(Meterbus_device));
    EXPECT_EQ(richieste_query[22][27], 2) << "no new read of the table";
}

TEST_F(MBusWindows, ServiceButtonsQueueTheirCoils)
{
    {
        MBUS_IO& w = open_io();
        // Asks isHidden rather than isVisible, because the window is never shown and every button
        // in it would count as not visible.
        EXPECT_TRUE(w.button(QStringLiteral("CMD_rescan_Mbus"))->isHidden());
        EXPECT_TRUE(w.button(QStringLiteral("CMD_transmit"))->isHidden());
        EXPECT_FALSE(w.button(QStringLiteral("CMD_resend_Mbus"))->isHidden());
    }
    program_settings.modo_E = true;
    // The service mode is set before this window is built, and the two buttons hidden in the first
    // window now appear.
    MBUS_IO& w = open_io();
    EXPECT_FALSE(w.button(QStringLiteral("CMD_rescan_Mbus"))->isHidden());
    EXPECT_FALSE(w.button(QStringLiteral("CMD_transmit"))->isHidden());
    // Both connection flags are still false, so the click must leave the queue empty; otherwise
    // the count of 2 below would be off as well.
    w.CMD_rescan_Mbus_Click();
    EXPECT_EQ(coda_pendenti, 0) << "nothing is queued while the link is down";
    connesso_TCP = true;
    QTest::mouseClick(w.button(QStringLiteral("CMD_rescan_Mbus")), Qt::LeftButton);
    QTest::mouseClick(w.button(QStringLiteral("CMD_transmit")), Qt::LeftButton);
    ASSERT_EQ(coda_pendenti, 2);
    const comando_modbus& rescan = coda_comandi[static_cast<size_t>(coda_leggi)];
    // The queue is a ring, so the slot after the read position has to wrap at kCodaSlots.
    const comando_modbus& transmit = coda_comandi[static_cast<size_t>((coda_leggi + 1) % kCodaSlots)];
    // Function code 5 is Modbus write single coil: rescan sets coil 23 and transmit coil 24,
    // queued in the order of the clicks.
    EXPECT_EQ((std::array<int, 3>{rescan.fc, rescan.indirizzo, rescan.valore}), (std::array<int, 3>{5, 23, 1}));
    EXPECT_EQ((std::array<int, 3>{transmit.fc, transmit.indirizzo, transmit.valore}), (std::array<int, 3>{5, 24, 1}));
    EXPECT_EQ(w.TreeView1()->topLevelItemCount(), 0) << "the tree is not touched";
}

} // namespace
