// The RS485 connection window on the offscreen platform over an in-memory
// serial line: settings list, number boxes, device tree, scan and its stop,
// the double-click, and closing with a link open.

#include "linkui/connectrs485window.h"

#include "core/messages.h"
#include "core/wait.h"
#include "link/compactcontroller.h"
#include "link/connection.h"
#include "link/rs485dialog.h"
#include "tests/link/rtutestsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

// The bodies leave out the address and CRC. Function code 0x11 comes first, then a count of the
// bytes after it: 0x0F is 15 here, and 06 in kLambda stands for the six bytes 02 07 01 00 03 1A.
// Changing a body means changing its count too.
constexpr const char* kCompact13 = "11 0F 01 04 01 03 04 08 02 05 44 00 00 00 00 00 00";
constexpr const char* kLambda = "11 06 02 07 01 00 03 1A";

// Sends each character as a key press with key code 0, so a box can judge it only by the event's
// text. sendEvent delivers at once, so the box is up to date on return.
void type(QWidget* box, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
}

// Puts the device id in front of the body as two hex digits, so id 3 gives "03 11 ..." and id 10
// gives "0a 11 ...". Without the padding a small id would be a single digit.
QByteArray answer_of(int id, const char* body)
{
    return crc_frame((QByteArray::number(id, 16).rightJustified(2, '0') + " " + body).constData());
}

// Plays the devices on the far end of the line. A test fills devices with ready frames by id, the
// responder looks up each identification request there, and the window sees the answer as if it
// came from the bus.
class ConnectRs485WindowTest : public RtuFixture {
protected:
    void SetUp() override
    {
        RtuFixture::SetUp();
        ticks_allowed = true;
        install_compact_controller();
        // The port number lives in the fixture's member, so a test can preset it and read back
        // what the window stored. Both hooks must be in place before the window is built, since
        // its port box already shows the value after loading.
        rs485_dialog.port_setting = [this] { return port_setting; };
        rs485_dialog.set_port_setting = [this](qint16 p) { port_setting = p; };
        line.respond = [this](const QByteArray& request) {
            // Only a five-byte request with function code 17 is answered. Other requests, such as
            // register reads, get silence.
            if (request.size() != 5 || request.at(1) != 17)
                return;
            // The cast keeps ids above 127 positive where char is signed.
            const int id = static_cast<quint8>(request.at(0));
            // Runs before the answer is queued, and also for ids without a device, so a test can
            // act in the middle of a request.
            if (on_ask)
                on_ask(id);
            // An id missing from the map gets no answer, which the scan reports as a device not
            // responding.
            if (devices.contains(id))
                line.deliver_later(devices.value(id));
        };
        w = std::make_unique<ConnectRs485Window>();
    }
    void TearDown() override
    {
        // The window goes first, while the hooks and the line it uses still exist. The hooks
        // capture this fixture, so they are cleared before it ends.
        w.reset();
        rs485_dialog = {};
        reset_compact_controller_state();
        RtuFixture::TearDown();
    }

    template <class T>
    T* child(const char* name) const
    {
        // Gives null when no child has this name and type. The tests use the result unchecked, so
        // a renamed control crashes the test instead of failing an expectation.
        return w->findChild<T*>(QString::fromLatin1(name));
    }
    QString trace() const { return child<QPlainTextEdit>("LogTxTr_Hex")->toPlainText(); }
    QTreeWidget* tree() const { return child<QTreeWidget>("TreeView1"); }

    qint16 port_setting = 2;
    QMap<int, QByteArray> devices;
    std::function<void(int id)> on_ask;
    std::unique_ptr<ConnectRs485Window> w;
};

TEST(Rs485DialogLogic, SettingsKeysAndNumbers)
{
    EXPECT_EQ(rs485_settings_list().size(), 12);
    EXPECT_EQ(rs485_settings_list().at(kRs485DefaultSettingsIndex), "19200,E,8,1");
    EXPECT_EQ(rs485_settings_list().at(11), "57600,N,8,1");
    // An empty text is kept because keys such as the arrows carry none. Backspace arrives as "\b"
    // and must pass too.
    for (const auto& [key, kept] : std::vector<std::pair<QString, bool>>{
             {"0", true}, {"9", true}, {"\b", true}, {"", true}, {"a", false}, {" ", false}, {"-", false}, {".", false}})
        EXPECT_EQ(rs485_key_kept(key), kept) << key.toStdString();
    // The number at the start of the text counts and the rest is ignored, so "12: DipSwitch" gives
    // 12. Fractions round (2.6 gives 3), text without a number gives 0, and 99999 is held at the
    // 16-bit maximum of 32767.
    for (const auto& [text, n] : std::vector<std::pair<QString, int>>{
             {"12", 12}, {" 7x", 7}, {"2.6", 3}, {"", 0}, {"abc", 0}, {"5 ID", 5}, {"12: DipSwitch", 12},
             {"99999", 32767}, {"-3", -3}})
        EXPECT_EQ(rs485_box_number(text), n) << text.toStdString();
}

TEST_F(ConnectRs485WindowTest, LoadsTheSettingsAndThePortOfTheSettingsFile)
{
    auto* modes = child<QComboBox>("comm_mode");
    ASSERT_EQ(modes->count(), 12);
    EXPECT_EQ(modes->currentText(), "19200,E,8,1");
    EXPECT_EQ(child<QLineEdit>("comport")->text(), "2");
    EXPECT_EQ(child<QLineEdit>("RS485_ID")->text(), "1");
    EXPECT_EQ(child<QPushButton>("Command1")->text(), "Open");
    EXPECT_EQ(rs485_ports.Connect_RS485, w.get());
    child<QCheckBox>("Abilita_LOg")->setChecked(true);
    EXPECT_EQ(log_enable_RS485, 1);
    child<QCheckBox>("Abilita_LOg")->setChecked(false);
    EXPECT_EQ(log_enable_RS485, 0);
}

TEST_F(ConnectRs485WindowTest, NumberBoxesTakeDigitsAndBackspaceOnly)
{
    for (const char* name : {"comport", "RS485_ID"}) {
        auto* box = child<QLineEdit>(name);
        box->clear();
        // Of the six characters only 1 and 2 get through.
        type(box, "1a 2.-");
        EXPECT_EQ(box->text(), "12") << name;
        // This press has the text of a backspace but no key code, so it erases nothing. The real
        // Backspace below takes "12" to "1"; had both erased, the box would be empty.
        type(box, "\b");
        QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
        QApplication::sendEvent(box, &back);
        EXPECT_EQ(box->text(), "1") << name;
    }
}

TEST_F(ConnectRs485WindowTest, TreeListsEveryDeviceWithItsThreeValues)
{
    // The index into schede_RS485 is the device id, and an entry shows up in the tree once its
    // tipo_scheda is set.
    schede_RS485[5].tipo_scheda = 6;
    schede_RS485[5].Firmware_ver = "1.2";
    schede_RS485[5].Modbus_protocol_ver = "1.0";
    schede_RS485[5].DipSwitch = 26;
    schede_RS485[1].tipo_scheda = 4;
    schede_RS485[101].tipo_scheda = 3; // beyond the list the tree shows
    const std::vector<Rs485TreeNode> nodes = rs485_tree_nodes();
    // Two devices with one node each and three value nodes below it make 8. They come in id order,
    // so id 1 takes nodes 0 to 3 and id 5 takes 4 to 7.
    ASSERT_EQ(nodes.size(), 8u);
    EXPECT_EQ(nodes.at(4), (Rs485TreeNode{"5 ID", "", "ID 5: Stelmar IO-M3", "Info_RGB"}));
    // The second field names the parent's key, here "5 ID", which is empty for a device node. A
    // changed key format must change in both places.
    EXPECT_EQ(nodes.at(5), (Rs485TreeNode{"5: Firmware_ver", "5 ID", "FW Ver:1.2", ""}));
    EXPECT_EQ(nodes.at(6), (Rs485TreeNode{"5: Modbus_protocol_ver", "5 ID", "Modbus Ver:1.0", ""}));
    EXPECT_EQ(nodes.at(7), (Rs485TreeNode{"5: DipSwitch", "5 ID", "DipSwitch Val: 0x1A", ""}));

    w->tree_add_header();
    ASSERT_EQ(tree()->topLevelItemCount(), 2);
    EXPECT_EQ(tree()->topLevelItem(0)->text(0), "ID 1: Stelmar Vormex ML");
    QTreeWidgetItem* module = tree()->topLevelItem(1);
    ASSERT_EQ(module->childCount(), 3);
    EXPECT_EQ(module->child(2)->text(0), "DipSwitch Val: 0x1A");
}

TEST_F(ConnectRs485WindowTest, ScanListsTheDevicesAndASecondPressStopsIt)
{
    devices[2] = answer_of(2, kLambda);
    devices[4] = answer_of(4, kLambda);
    QString caption_while_scanning;
    auto* scan = child<QPushButton>("Scan_RS485_device");
    on_ask = [&](int id) {
        if (id == 2)
            caption_while_scanning = scan->text();
        // The zero timer puts the click off until the scan next runs the event loop. A direct
        // click would run inside the line's own write.
        if (id == 3) // the user presses the button again while id 3 is asked
            QTimer::singleShot(0, scan, [scan] { scan->click(); });
    };
    // Returns only once the scan has ended, so everything below sees the final state and the
    // locals captured by reference outlive their use.
    scan->click();
    EXPECT_EQ(caption_while_scanning, "Stop scanning");
    EXPECT_EQ(scan->text(), "Scan RS485 Device");
    EXPECT_FALSE(line.is_open());
    EXPECT_EQ(line.opened_port, "2");
    EXPECT_EQ(line.opened_settings, "19200,E,8,1");
    EXPECT_TRUE(trace().startsWith("Start scanning....\n1: Device not responding\n2: Stelmar Lambda-M1 Fw:2.7 Modbus rev:1.0\n")) << trace().toStdString();
    EXPECT_TRUE(trace().endsWith("End scanning...\n"));
    // Id 4 has an answer ready, so its absence shows that the stop at id 3 took effect rather than
    // that the device was silent.
    EXPECT_FALSE(trace().contains("4:")); // the remaining ids end silently
    ASSERT_EQ(tree()->topLevelItemCount(), 1);
    EXPECT_EQ(tree()->topLevelItem(0)->text(0), "ID 2: Stelmar Lambda-M1");
}

TEST_F(ConnectRs485WindowTest, ScanIsRefusedWhileAnRs485LinkIsOpen)
{
    // Only the flags say that a link is open; the line itself is untouched, so the empty written
    // buffer proves the refusal came before any request.
    tipo_connessione = 0;
    connessione_aperta = true;
    child<QPushButton>("Scan_RS485_device")->click();
    EXPECT_EQ(trace(), "ComPort already in use by Vormex Connect");
    EXPECT_TRUE(line.written.isEmpty());
}

TEST_F(ConnectRs485WindowTest, OpenConnectsTheCompactControllerAndTheCloseBoxIsRefused)
{
    devices[3] = answer_of(3, kCompact13);
    child<QLineEdit>("comport")->setText("4");
    child<QLineEdit>("RS485_ID")->setText("3");
    child<QPushButton>("Command1")->click();
    // Opening stores the port typed in the box through set_port_setting, replacing the initial 2.
    EXPECT_EQ(port_setting, 4);
    EXPECT_TRUE(connesso_RS485);
    EXPECT_EQ(scheda_connessa.tipo_scheda, 4);
    EXPECT_EQ(scheda_connessa.serial, "MLM3");
    EXPECT_EQ(RS485_slave_id, 3);
    EXPECT_EQ(child<QPushButton>("Command1")->text(), "Close");
    EXPECT_TRUE(timer_poll485.enabled());
    EXPECT_EQ(ML_num_holding_reg, 89);
    EXPECT_EQ(tree()->topLevelItemCount(), 1);

    // close() returns false when the window refuses the close event. The link must survive that,
    // hence the check on the line afterwards.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(trace().endsWith(messaggio(5) + "\n"));
    EXPECT_TRUE(line.is_open());
}

TEST_F(ConnectRs485WindowTest, DoubleClickOnTheCompactControllerCompletesTheLinkAndOnAModuleDoesNot)
{
    schede_RS485[7].tipo_scheda = 6;
    schede_RS485[9].tipo_scheda = 4;
    schede_RS485[9].costruttore = 8;
    QList<QString> shown;
    rs485_hooks.show_device_window = [&](RS485DeviceWindow, const QString& caption) { shown << caption; };
    line.set_open(true);
    w->tree_add_header();
    // A double-click on a value row counts for the device above it: child 1 of id 7 opens the
    // window captioned for id 7.
    QTreeWidgetItem* module_child = tree()->topLevelItem(0)->child(1);
    emit tree()->itemDoubleClicked(module_child, 0);
    EXPECT_EQ(shown, QList<QString>{"ID: 7 Stelmar IO-M3"});
    EXPECT_FALSE(connesso_RS485);

    // Id 9 is the second top-level item. Its type 4 makes it the compact controller, so the link
    // is completed with its stored data and no device window is asked for.
    emit tree()->itemDoubleClicked(tree()->topLevelItem(1), 0);
    EXPECT_TRUE(connesso_RS485);
    EXPECT_EQ(scheda_connessa.costruttore, 8);
    EXPECT_EQ(RS485_slave_id, 9);
    EXPECT_TRUE(timer_poll485.enabled());
}

TEST_F(ConnectRs485WindowTest, ClosingWithoutALinkClosesThePortTheModulesUsed)
{
    // The port is open but no link is established, so the close is accepted and has to release the
    // port itself.
    line.set_open(true);
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(line.is_open());
}

TEST_F(ConnectRs485WindowTest, ClosedWhileItScansTheWindowEndsTheScanAndGoesAfterIt)
{
    // As the program holds it: the window goes once closed.
    ConnectRs485Window* window = w.release();
    // From here the window owns itself. w is empty after the release, so TearDown does not delete
    // it a second time.
    window->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<ConnectRs485Window> alive(window);
    auto* scan = window->findChild<QPushButton*>(QStringLiteral("Scan_RS485_device"));
    QStringList asked;
    on_ask = [&](int id) {
        asked << QString::number(id);
        if (id == 3) // the user closes the window while id 3 is asked
            QTimer::singleShot(0, window, [window] { window->close(); });
    };
    scan->click();
    // The scan runs inside the button's click handler. Deleting the window there would leave the
    // handler working on a destroyed object, so it must still exist when click() returns.
    ASSERT_TRUE(alive) << "the window went under its scan";
    EXPECT_FALSE(line.is_open());
    // With no devices, ids 1 and 2 are each asked twice before the scan moves on. Id 3 appears
    // once because the close came before its second try.
    EXPECT_EQ(asked.join(' '), "1 1 2 2 3") << "the scan went on after the close";
    // The waiting lets the event loop run, which the postponed deletion needs.
    EXPECT_TRUE(wait_until([&alive] { return alive.isNull(); }, 5000)) << "the window stayed after its scan";
}

} // namespace
