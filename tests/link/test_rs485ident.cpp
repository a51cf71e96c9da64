// Identification, bus scan, connection and module windows of the RS485 line
// over an in-memory line whose devices answer from the event loop; Timer3
// ticks from the event loop while no answer is on its way.

#include "link/protocolversion.h"
#include "tests/link/rtutestsupport.h"

#include <QMap>

namespace {

// Identification answers without their CRC.
constexpr const char* kLambdaM1 = "01 11 06 02 07 01 00 03 05";
// Slave 1, function 17 (0x11) and a count of 15 bytes, then firmware 1.4, protocol 1.3, model 4,
// manufacturer 8, model variant 2, 5 recipes and the option bits 0x44.
constexpr const char* kCompact13 = "01 11 0F 01 04 01 03 04 08 02 05 44 00 00 00 00 00 00";
// Differs from the one above in a single byte, the minor protocol number, so a refusal can only
// come from the revision 1.2.
constexpr const char* kCompact12 = "01 11 0F 01 04 01 02 04 08 02 05 44 00 00 00 00 00 00";

// The two layouts part after the model byte: a module has its DIP switches there, the compact
// controller a longer list of fields.
TEST(RS485Decode, ModuleAndCompactControllerVectors)
{
    info_scheda module;
    // The bytes after the count of 6 are 02 07 for firmware 2.7, 01 00 for protocol 1.0, 03 for
    // the model and 05 for the switches.
    const IdentDecoding m = decode_identification(crc_frame(kLambdaM1), 1, module);
    EXPECT_EQ(m.verdict, IdentVerdict::accepted);
    EXPECT_EQ(module.tipo_scheda, 3);
    EXPECT_EQ(module.Firmware_ver, "2.7");
    EXPECT_EQ(module.Modbus_protocol_ver, "1.0");
    EXPECT_EQ(module.DipSwitch, 5);

    info_scheda compact;
    const IdentDecoding c = decode_identification(crc_frame(kCompact13), 1, compact);
    EXPECT_EQ(c.verdict, IdentVerdict::accepted);
    EXPECT_EQ(compact.tipo_scheda, 4);
    EXPECT_EQ(compact.Firmware_ver, "1.4");
    EXPECT_EQ(compact.Modbus_protocol_ver, "1.3");
    EXPECT_EQ(compact.costruttore, 8);
    EXPECT_EQ(compact.modello, 2);
    EXPECT_EQ(compact.MAX_RICETTE, 5);
    // 0x44: options 2 and 6 set, the other six clear.
    const std::array<bool, 8> options{false, false, true, false, false, false, true, false};
    EXPECT_EQ(compact.opzioni, options);
    // The byte that holds a module's switches is 08 here and belongs to costruttore, so it must
    // not show up as DipSwitch.
    EXPECT_EQ(compact.DipSwitch, 0);
}

// A refused answer must leave the caller's record exactly as it was, whichever check refuses it.
TEST(RS485Decode, RefusedAnswersSetNoField)
{
    const struct {
        const char* name;
        // A correct byte count is not enough: the frame must also carry that many bytes. The short
        // compact frame announces 15 and brings 9.
        QByteArray answer;
        int slave;
        IdentVerdict verdict;
    } cases[] = {
        {"another slave's answer", crc_frame(kLambdaM1), 2, IdentVerdict::wrong_slave},
        {"another function code", crc_frame("01 03 06 02 07 01 00 03 05"), 1, IdentVerdict::wrong_function},
        {"compact controller revision 1.2", crc_frame(kCompact12), 1, IdentVerdict::wrong_revision},
        {"model 4 with 6 bytes", crc_frame("01 11 06 02 07 01 03 04 05"), 1, IdentVerdict::wrong_byte_count},
        {"module with 15 bytes", crc_frame("01 11 0F 01 04 01 03 06 08 02 05 44 00 00 00 00 00 00"), 1,
         IdentVerdict::wrong_byte_count},
        {"module count 6, frame short", crc_frame("01 11 06 02 07 01 00 03"), 1, IdentVerdict::wrong_byte_count},
        {"compact count 15, frame short", crc_frame("01 11 0F 01 04 01 03 04 08 02 05 44"), 1,
         IdentVerdict::wrong_byte_count},
        {"unknown model 9", crc_frame("01 11 06 02 07 01 00 09 05"), 1, IdentVerdict::unknown_model},
        {"unknown model 0", crc_frame("01 11 06 02 07 01 00 00 05"), 1, IdentVerdict::unknown_model},
        {"three bytes", hex("01 11 06"), 1, IdentVerdict::unknown_model},
    };
    // The values differ from the defaults, so both a partly decoded answer and a record reset to
    // its defaults would show in the comparison.
    info_scheda before;
    before.Firmware_ver = "9.9";
    before.Modbus_protocol_ver = "9.9";
    before.tipo_scheda = 13;
    before.costruttore = 3;
    before.DipSwitch = 77;
    before.opzioni[0] = true;
    for (const auto& c : cases) {
        info_scheda record = before;
        EXPECT_EQ(decode_identification(c.answer, c.slave, record).verdict, c.verdict) << c.name;
        EXPECT_EQ(record, before) << c.name;
    }
}

TEST(RS485Decode, EveryModuleModelIsAccepted)
{
    // Model 4 is left out because it needs the 15-byte layout; with 6 bytes it is refused.
    for (int model : {1, 2, 3, 5, 6, 7, 8, 10, 11, 13}) {
        QByteArray answer = hex("01 11 06 01 00 01 00 00 1A");
        // The model follows three header bytes, two of firmware and two of protocol, which puts it
        // at index 7.
        answer[7] = static_cast<char>(model);
        info_scheda record;
        // crc_frame takes the bytes as hex text, so the patched answer is turned back into text
        // first.
        EXPECT_EQ(decode_identification(crc_frame(answer.toHex(' ').constData()), 1, record).verdict,
                  IdentVerdict::accepted)
            << model;
        EXPECT_EQ(record.DipSwitch, 0x1A);
    }
}

class RS485Ident : public RtuFixture {
protected:
    // Puts a line of devices behind the window: an identification request is counted and then
    // answered from the devices map, or left without an answer.
    void SetUp() override
    {
        RtuFixture::SetUp();
        // Timer3 has to tick here, since the unanswered requests of these tests end by time.
        ticks_allowed = true;
        line.respond = [this](const QByteArray& request) {
            // An identification request is 5 bytes: the id, function 17, two bytes of CRC and a
            // trailing zero. Anything else gets no answer.
            if (request.size() != 5 || request.at(1) != 17)
                return;
            const int id = static_cast<quint8>(request.at(0));
            // Counted before the silent cases are sorted out, so asked also holds the requests
            // that got no answer.
            ++asked[id];
            if (skip_first.contains(id) && asked[id] == 1)
                return;
            // The answer arrives later from the event loop, when the code under test is already
            // waiting for it.
            if (devices.contains(id))
                line.deliver_later(devices.value(id));
        };
    }

    // Id, ": " and the text, CR LF.
    static QString trace_line(int id, const QString& text) { return QStringLiteral("%1: %2\r\n").arg(id).arg(text); }

    // An id without an entry is a silent slave.
    QMap<int, QByteArray> devices;  // answer per asked id
    QMap<int, int> asked;           // identification requests per id
    QList<int> skip_first;          // ids that ignore their first request
};

TEST_F(RS485Ident, AcceptedModuleIsTracedAndLogged)
{
    line.set_open(true);
    devices[1] = crc_frame(kLambdaM1);
    info_scheda record;
    // The fourth argument receives the decoded fields; the third is the number of attempts, here
    // 2.
    ASSERT_TRUE(RS485_identify_device(&window, 1, 2, record));
    EXPECT_EQ(line.written.first(), crc_frame("01 11") + hex("00"));
    EXPECT_EQ(asked[1], 1); // answered at the first attempt: not asked again
    EXPECT_EQ(window.trace, "1: Stelmar Lambda-M1 Fw:2.7 Modbus rev:1.0\r\n");
    EXPECT_EQ(log_texts(), QStringList{"Connected RS485 Fw:2.7 Modbus rev:1.0"});
    EXPECT_EQ(record.DipSwitch, 5);
}

// An answer from the wrong slave must count as no answer: it neither ends the attempts nor fills
// the record.
TEST_F(RS485Ident, UnansweredIdentificationAsksEveryAttempt)
{
    // A silent slave, and a line where only slave 1 ever answers.
    for (const bool others_answer : {false, true}) {
        // Both passes share the line, the counters and the window, so what the first one left is
        // cleared.
        line.written.clear();
        asked.clear();
        window.trace.clear();
        line.set_open(true);
        // Slave 1's frame now comes back to every request, also to those sent to slave 7.
        if (others_answer)
            line.respond = [this](const QByteArray& request) {
                ++asked[static_cast<quint8>(request.at(0))];
                line.deliver_later(crc_frame(kLambdaM1));
            };
        info_scheda record;
        EXPECT_FALSE(RS485_identify_device(&window, 7, 5, record)) << others_answer;
        EXPECT_EQ(asked[7], 5) << others_answer;
        EXPECT_EQ(window.trace, trace_line(7, "Device not responding")) << others_answer;
        EXPECT_EQ(record, info_scheda{}) << others_answer;
    }
}

TEST_F(RS485Ident, CompactControllerAcceptedLaysOutItsRegisterMap)
{
    line.set_open(true);
    devices[1] = crc_frame(kCompact13);
    QList<info_scheda> laid_out;
    // The hook keeps a copy of each record it is given, which shows that it is called once and
    // with the complete record.
    rs485_hooks.ML_set_register_map = [&](const info_scheda& r) { laid_out.append(r); };
    info_scheda record;
    ASSERT_TRUE(RS485_identify_device(&window, 1, 5, record));
    ASSERT_EQ(laid_out.size(), 1);
    EXPECT_EQ(laid_out.first(), record);
    EXPECT_EQ(window.trace, "1: Stelmar Vormex ML Fw:1.4 Modbus rev:1.3\r\n");
}

TEST_F(RS485Ident, CompactControllerOfAnotherRevisionGetsTheVersionReport)
{
    line.set_open(true);
    // The version report replaces what the window showed before, so this text must be gone
    // afterwards.
    window.trace = "earlier text";
    devices[1] = crc_frame(kCompact12);
    bool laid_out = false;
    rs485_hooks.ML_set_register_map = [&](const info_scheda&) { laid_out = true; };
    info_scheda record;
    EXPECT_FALSE(RS485_identify_device(&window, 1, 5, record));
    EXPECT_FALSE(laid_out);
    // The record stays at its defaults although the report names firmware 1.4 and revision 1.2:
    // these are shown without being handed to the caller.
    EXPECT_EQ(record, info_scheda{});
    EXPECT_EQ(window.trace, "\r\nVersione FW ModBus incompatibile\r\n"
                            "Aggiornare il programma Quarvel Wexa con versione Modbus della scheda Vormex\r\n"
                            "Sito Download: " +
                                kSoftwareDownloadPage + "\r\n" + QString(39, '*') +
                                "\r\n"
                                "1: Stelmar Vormex ML Fw:1.4 Modbus rev:1.2\r\n"
                                "1: Unknow device Modbus: 1.2 Model: 4\r\n");
    EXPECT_EQ(log_texts(), (QStringList{"1: ERROR RS485 unknow device CMD_17_DATALEN = 15", "Protocol: 1.2",
                                        "Model: 4"}));
    EXPECT_EQ(status.panels.value(1), "ModBus Rev Error");
}

TEST_F(RS485Ident, ModelFourWithSixBytesIsAnUnknownDevice)
{
    line.set_open(true);
    // Revision 1.3 and model 4 are those of an accepted compact controller; only the length of 6
    // bytes is wrong. The window gets the one-line refusal and no version report.
    devices[3] = crc_frame("03 11 06 02 07 01 03 04 05");
    info_scheda record;
    EXPECT_FALSE(RS485_identify_device(&window, 3, 2, record));
    EXPECT_EQ(window.trace, trace_line(3, "Unknow device Modbus: 1.3 Model: 4"));
    EXPECT_EQ(log_texts().value(0), "3: ERROR RS485 unknow device CMD_17_DATALEN = 6");
}

// With the port closed the function returns at once: no request, no text in the window.
TEST_F(RS485Ident, ClosedPortAnswersNoWithoutAMessage)
{
    info_scheda record;
    EXPECT_FALSE(RS485_identify_device(&window, 1, 5, record));
    EXPECT_TRUE(line.written.isEmpty());
    EXPECT_TRUE(window.trace.isEmpty());
}

TEST_F(RS485Ident, RingWaitsWhileAnIdentificationOwnsTheLine)
{
    line.set_open(true);
    devices[1] = crc_frame(kLambdaM1);
    // Takes the place of the fixture's responder, in order to queue a request at the moment the
    // identification is waiting.
    line.respond = [this](const QByteArray& request) {
        // The queued request for slave 9 has function 3. It must not queue another one, and it
        // gets no answer.
        if (request.at(1) != 17)
            return;
        // A module window queues a request while the answer is on its way.
        RS485_put_queue_query(9, 3, 0, 1);
        line.deliver_later(devices.value(1));
    };
    info_scheda record;
    // Had the queued request gone out in between, the line would have carried two exchanges at
    // once and the answer could not be told apart.
    ASSERT_TRUE(RS485_identify_device(&window, 1, 2, record));
    EXPECT_EQ(record.tipo_scheda, 3);
    // The request went out only once the identification was done.
    ASSERT_EQ(line.written.size(), 2);
    EXPECT_EQ(line.written.at(1).left(2), hex("09 03"));
}

TEST_F(RS485Ident, ScanFindsTheDevicesWithAFreshRecordPerId)
{
    // The first two characters of the hex text are the slave address, so this is the same
    // controller at id 2. The CRC is computed after the change.
    devices[2] = crc_frame(QByteArray(kCompact13).replace(0, 2, "02").constData());
    devices[5] = crc_frame("05 11 06 01 02 01 00 06 1A");
    skip_first = {5}; // answers only the second of its two requests
    // The last argument is the highest id to ask, which keeps the scan to ids 1 to 8.
    scan_RS485(&window, "1", "19200,E,8,1", 8);
    EXPECT_EQ(line.opened_port, "1");
    EXPECT_EQ(line.opened_settings, "19200,E,8,1");
    EXPECT_TRUE(line.is_open());
    EXPECT_EQ(schede_RS485[2].tipo_scheda, 4);
    EXPECT_EQ(schede_RS485[2].costruttore, 8);
    EXPECT_EQ(schede_RS485[5].tipo_scheda, 6);
    EXPECT_EQ(schede_RS485[5].DipSwitch, 0x1A);
    // Nothing of the compact controller passed to the module after it.
    EXPECT_EQ(schede_RS485[5].costruttore, 0);
    EXPECT_EQ(schede_RS485[5].MAX_RICETTE, 0);
    // Id 5 has a single line with its name, although its first request went unanswered: a silent
    // slave is reported only after the last attempt.
    EXPECT_EQ(window.trace, "Start scanning....\r\n" + trace_line(1, "Device not responding") +
                                "2: Stelmar Vormex ML Fw:1.4 Modbus rev:1.3\r\n" +
                                trace_line(3, "Device not responding") + trace_line(4, "Device not responding") +
                                "5: Stelmar IO-M3 Fw:1.2 Modbus rev:1.0\r\n" + trace_line(6, "Device not responding") +
                                trace_line(7, "Device not responding") + trace_line(8, "Device not responding") +
                                "End scanning...\r\n");
    // The scan makes two attempts per id.
    for (int id : {1, 3, 4, 6, 7, 8})
        EXPECT_EQ(asked[id], 2) << id;
}

TEST_F(RS485Ident, SecondScanKeepsDevicesThatWentSilent)
{
    devices[3] = crc_frame("03 11 06 02 07 01 00 03 05");
    scan_RS485(&window, "1", "19200,E,8,1", 4);
    // A scan does nothing while the port is open, and the first one leaves it open.
    line.close();
    devices.clear();
    scan_RS485(&window, "1", "19200,E,8,1", 4);
    // A silent id does not erase the record of an earlier scan.
    EXPECT_EQ(schede_RS485[3].tipo_scheda, 3);
}

TEST_F(RS485Ident, FullScanGoesUpToId100)
{
    // 0x64 is id 100, the last one of a scan without an upper limit, and 0x0D is model 13.
    devices[100] = crc_frame("64 11 06 02 07 01 00 0D 00");
    scan_RS485(&window, "1", "19200,E,8,1");
    EXPECT_EQ(schede_RS485[100].tipo_scheda, 13);
    // value() reads without adding an entry to the map, unlike the index operator.
    EXPECT_EQ(asked.value(101), 0);
    // Ids 1 to 100 are asked and one answers, which leaves 99 silent.
    EXPECT_EQ(window.trace.count("Device not responding"), 99);
}

TEST_F(RS485Ident, ScanWithThePortOpenDoesNothing)
{
    line.set_open(true);
    scan_RS485(&window, "1", "19200,E,8,1", 3);
    EXPECT_TRUE(line.written.isEmpty());
    // The scan stops before it tries to open the port a second time.
    EXPECT_TRUE(line.opened_port.isEmpty());
}

// A busy port is reported in the window, replacing its text. A missing one leaves the window alone
// and gives a message, which carries the prefix 8002 only when connecting.
TEST_F(RS485Ident, PortThatCannotBeOpened)
{
    const struct {
        SerialOpenResult result;
        bool scan;
        QString trace;
        QStringList messages;
    } cases[] = {
        {{SerialOpenError::in_use, "/dev/ttyS8: busy"}, true, "Porta di comunicazione occupata\r\n/dev/ttyS8: busy", {}},
        {{SerialOpenError::in_use, "/dev/ttyS8: busy"}, false, "Porta di comunicazione occupata\r\n/dev/ttyS8: busy",
         {}},
        {{SerialOpenError::no_such_port, "No such file or directory"}, true, "old", {"No such file or directory"}},
        {{SerialOpenError::no_such_port, "No such file or directory"}, false, "old",
         {"8002 No such file or directory"}},
    };
    for (const auto& c : cases) {
        line.open_result = c.result;
        window.trace = "old";
        notes.messages.clear();
        // Set beforehand, so the check below proves that a failed opening clears it.
        connesso_RS485 = true;
        if (c.scan)
            scan_RS485(&window, "9", "19200,E,8,1");
        else
            connetti_RS485(&window, 1, "9", "19200,E,8,1");
        EXPECT_EQ(window.trace, c.trace);
        EXPECT_EQ(notes.messages, c.messages);
        EXPECT_FALSE(connesso_RS485);
        EXPECT_TRUE(line.written.isEmpty());
    }
}

TEST_F(RS485Ident, ConnectionRefusedWhileTcpLinkIsOpen)
{
    // Type 1 is the TCP link; a completed RS485 connection sets 0.
    tipo_connessione = 1;
    connessione_aperta = true;
    connetti_RS485(&window, 1, "1", "19200,E,8,1");
    EXPECT_EQ(window.trace, "Error connection already open by TCP/IP\r\n");
    EXPECT_TRUE(line.opened_port.isEmpty());
}

TEST_F(RS485Ident, TypedSlaveIdMustBeOneToHundred)
{
    // 0 and 101 lie just outside the range on either side. The id is checked before the port is
    // opened.
    for (int id : {0, -1, 101, 240}) {
        notes.messages.clear();
        connetti_RS485(&window, id, "1", "19200,E,8,1");
        EXPECT_EQ(notes.messages, QStringList{QStringLiteral("ID RS485 non valido: %1 (1..100)").arg(id)}) << id;
        EXPECT_TRUE(line.opened_port.isEmpty()) << id;
    }
}

TEST_F(RS485Ident, OpenButtonWithThePortOpenCloses)
{
    // A scan is the short way to an open port without a completed connection.
    scan_RS485(&window, "1", "19200,E,8,1", 1);
    ASSERT_TRUE(line.is_open());
    const qsizetype sent = line.written.size();
    connetti_RS485(&window, 1, "1", "19200,E,8,1");
    EXPECT_FALSE(line.is_open());
    EXPECT_EQ(closed_connection_calls, 1);
    // Closing sends nothing: the button acts on the port and does not identify the slave again.
    EXPECT_EQ(line.written.size(), sent);
    EXPECT_EQ(log_texts(), QStringList{"connetti_RS485() Connection Closed 2"});
}

TEST_F(RS485Ident, ConnectingToAModuleOpensItsWindowAndKeepsTheOthersListed)
{
    // Two records from earlier, one within the scanned ids and one beyond them, to show that
    // connecting touches only the record of the slave it asks.
    schede_RS485[9].tipo_scheda = 3;
    schede_RS485[101].tipo_scheda = 3;
    devices[5] = crc_frame("05 11 06 01 02 01 00 06 1A");
    QStringList shown;
    rs485_hooks.show_device_window = [&](RS485DeviceWindow w, const QString& caption) {
        EXPECT_EQ(w, RS485DeviceWindow::MB_IO);
        shown.append(caption);
    };
    connetti_RS485(&window, 5, "2", "9600,N,8,1");
    EXPECT_EQ(asked[5], 1);
    EXPECT_EQ(shown, QStringList{"ID: 5 Stelmar IO-M3"});
    // The id is stored for the window that was opened, so that its requests go to this slave.
    EXPECT_EQ(MB_IO_slave_id, 5);
    EXPECT_EQ(schede_RS485[9].tipo_scheda, 3); // kept: only a scan says what left the line
    EXPECT_EQ(schede_RS485[101].tipo_scheda, 3);
    EXPECT_EQ(schede_RS485[5].tipo_scheda, 6);
    EXPECT_EQ(schede_RS485[5].DipSwitch, 0x1A);
    // A module window completes no link; the port stays open for it.
    EXPECT_FALSE(connesso_RS485);
    EXPECT_FALSE(connessione_aperta);
    EXPECT_TRUE(line.is_open());
    EXPECT_TRUE(menu_calls.isEmpty());
}

// Without a completes_connection hook, model 4 has no window to open and ends as an unknown board.
// Its record is stored all the same, but polling stays off.
TEST_F(RS485Ident, CompactControllerWithoutTheCompletionStepShowsBoardTypeNotFound)
{
    devices[1] = crc_frame(kCompact13);
    connetti_RS485(&window, 1, "1", "19200,E,8,1");
    EXPECT_EQ(notes.messages, QStringList{"Board type not found :1 type=4"});
    EXPECT_FALSE(connesso_RS485);
    EXPECT_EQ(schede_RS485[1].tipo_scheda, 4);
    EXPECT_FALSE(timer_poll485.enabled());
}

TEST_F(RS485Ident, CompletedConnectionToTheCompactController)
{
    devices[1] = crc_frame(kCompact13);
    QList<std::pair<int, int>> consulted;
    // Called with the slave and its model; returning true lets the connection be completed instead
    // of being refused as an unknown board.
    rs485_hooks.completes_connection = [&](int slave, int model) {
        consulted.append({slave, model});
        return model == 4;
    };
    int boiler_shown = 0;
    rs485_hooks.show_Boiler = [&] { ++boiler_shown; };
    connetti_RS485(&window, 1, "1", "19200,E,8,1");
    EXPECT_EQ(consulted, (QList<std::pair<int, int>>{{1, 4}}));
    EXPECT_TRUE(notes.messages.isEmpty());
    EXPECT_TRUE(connesso_RS485);
    EXPECT_TRUE(connessione_aperta);
    EXPECT_EQ(tipo_connessione, 0);
    EXPECT_EQ(RS485_slave_id, 1);
    EXPECT_EQ(status.panels.value(2), "Connesso");
    EXPECT_EQ(status.panels.value(3), "Board OK");
    EXPECT_EQ(window.caption, "Close");
    EXPECT_EQ(scheda_connessa.serial, "MLM3");
    EXPECT_EQ(scheda_connessa.tipo_scheda, 4);
    EXPECT_EQ(scheda_connessa.costruttore, 8);
    // The stored record and the connected one must be equal, including the serial set on
    // completion.
    EXPECT_EQ(schede_RS485[1], scheda_connessa);
    EXPECT_EQ(menu_calls, QList<bool>{true});
    // Polling starts only with a completed connection.
    EXPECT_TRUE(timer_poll485.enabled());
    EXPECT_EQ(boiler_shown, 1);
}

TEST_F(RS485Ident, SilentSlaveClosesTheLink)
{
    connetti_RS485(&window, 4, "1", "19200,E,8,1");
    // Connecting makes five attempts, where a scan makes two.
    EXPECT_EQ(asked[4], 5);
    EXPECT_EQ(status.panels.value(2), "Impossibile connetersi");
    EXPECT_TRUE(window.trace.endsWith("4: Device not responding\r\nError can't connect\r\n"));
    EXPECT_EQ(log_texts(), QStringList{"connetti_RS485() Connection Closed 1"});
    EXPECT_EQ(closed_connection_calls, 1);
    EXPECT_FALSE(line.is_open());
}

TEST_F(RS485Ident, DeviceWindowsByModel)
{
    const struct {
        int model;
        RS485DeviceWindow window;
        // Points to the variable of the window expected to open, so each row checks that the id
        // reached the right one.
        qint16* slave_id;
        const char* caption;
    } cases[] = {
        {1, RS485DeviceWindow::MB_IO, &MB_IO_slave_id, "ID: 7 Stelmar IO-M1"},
        {6, RS485DeviceWindow::MB_IO, &MB_IO_slave_id, "ID: 7 Stelmar IO-M3"},
        {3, RS485DeviceWindow::MB_Lambda, &MB_Lambda_slave_id, "ID: 7 Stelmar Lambda-M1"},
        {5, RS485DeviceWindow::MB_Lambda, &MB_Lambda_slave_id, "ID: 7 Stelmar Lambda-M4"},
        {7, RS485DeviceWindow::MB_Lambda, &MB_Lambda_slave_id, "ID: 7 Stelmar Lambda-M3"},
        {2, RS485DeviceWindow::MB_Zenta, &MB_Zenta_slave_id, "ID: 7 Stelmar Zenta M1"},
        {8, RS485DeviceWindow::MB_Zenta, &MB_Zenta_slave_id, "ID: 7 Stelmar Zenta M3"},
        {11, RS485DeviceWindow::MB_Zenta, &MB_Zenta_slave_id, "ID: 7 Stelmar Zenta M4"},
        {13, RS485DeviceWindow::MB_ENV_Sensor, &MB_ENV_Sensor_slave_id, "ID: 7 Stelmar Environment Sensor"},
    };
    for (const auto& c : cases) {
        *c.slave_id = 0;
        QList<std::pair<RS485DeviceWindow, QString>> shown;
        rs485_hooks.show_device_window = [&](RS485DeviceWindow w, const QString& caption) {
            shown.append({w, caption});
        };
        // False also when a window was shown: the result tells that no link was completed, not
        // that the model is unknown.
        EXPECT_FALSE(RS485_open_device_form(7, c.model)) << c.model;
        EXPECT_EQ(*c.slave_id, 7) << c.model;
        ASSERT_EQ(shown.size(), 1) << c.model;
        EXPECT_EQ(shown.first().first, c.window) << c.model;
        EXPECT_EQ(shown.first().second, c.caption) << c.model;
    }
    EXPECT_TRUE(notes.messages.isEmpty());
    // Model 10 is accepted by the decoding but has no window, so it ends in the same message as
    // the unknown models 0, 9 and 14.
    for (int model : {0, 4, 9, 10, 14})
        EXPECT_FALSE(RS485_open_device_form(1, model)) << model;
    EXPECT_EQ(notes.messages, (QStringList{"Board type not found :1 type=0", "Board type not found :1 type=4",
                                           "Board type not found :1 type=9", "Board type not found :1 type=10",
                                           "Board type not found :1 type=14"}));
}

} // namespace
