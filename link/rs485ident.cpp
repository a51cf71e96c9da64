/*
 * Finds out which device answers at a serial slave id and, for a controller, brings the program's
 * link up. RS485_identify_device sends the request through ask_identity and has
 * decode_identification judge the bytes; an accepted answer fills the caller's record. scan_RS485
 * repeats this over a range of ids and stores the finds in schede_RS485. connetti_RS485 does it
 * for one id, then lets RS485_open_device_form decide between a module's window and
 * complete_rs485_connection. The port can be closed while an answer is awaited, so its state is
 * tested again before each request.
 */
#include "link/protocolversion.h"
#include "link/rs485ident.h"

#include "core/makers.h"
#include "core/messages.h"
#include "core/programlog.h"
#include "core/services.h"
#include "core/texttable.h"
#include "core/wait.h"
#include "link/linkports.h"
#include "link/rtumaster.h"
#include "link/serialline.h"
#include "link/tcplink.h"

#include <algorithm>

// Raised by complete_rs485_connection together with connessione_aperta. An identified module
// leaves it as it was, even though the port stays open.
bool connesso_RS485 = false;
// RS485_open_device_form stores the id in the variable of the device's window kind. Devices of one
// kind share it, so opening a second one replaces the first one's id.
qint16 MB_Zenta_slave_id = 0;
qint16 MB_IO_slave_id = 0;
qint16 MB_Lambda_slave_id = 0;
qint16 MB_ENV_Sensor_slave_id = 0;
RS485Hooks rs485_hooks;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The identification's wait ends with the answer or on Timer3's time-out;
// this deadline only guards against a Timer3 that never ticks.
constexpr int kIdentifyWaitMs = (kRS485TimeoutTicks + 3) * kTimer3IntervalMs;

void append_to(ConnectWindowSink* window, const QString& text)
{
    if (window)
        window->append_trace(text);
}

void replace_text(ConnectWindowSink* window, const QString& text)
{
    if (window)
        window->set_trace_text(text);
}

QString model_name(int model)
{
    return get_enum_string(model, tipi_dispositivo);
}

bool is_module(int model)
{
    // Model 10 is accepted as a module although device_window_of has no window for it, so the
    // default path of RS485_open_device_form reports its board type as not found.
    return device_window_of(model) != RS485DeviceWindow::none || model == 10;
}

// The answer standing in RS485_buffer when it is the one asked for.
QByteArray answer_of(int id)
{
    // The request is built in this same buffer with the same first two bytes, so id and function
    // code alone would let an unanswered request pass as its own answer. RS485_risposta_OK tells
    // the two apart.
    if (!RS485_risposta_OK || RS485_lunghezza_frame < 2 || RS485_buffer[0] != id ||
        RS485_buffer[1] != kIdentifyFunctionCode)
        return {};
    // This constructor copies the bytes, so later use of the shared buffer cannot change the
    // answer.
    return QByteArray(reinterpret_cast<const char*>(RS485_buffer.data()), RS485_lunghezza_frame);
}

// Sends the request up to attempts times; the answer, or empty when none came.
QByteArray ask_identity(int id, int attempts)
{
    // Cleared before the first request: a flag left from an earlier exchange would end the wait at
    // once and let answer_of accept the request itself.
    RS485_risposta_OK = false;
    QByteArray answer;
    // The queue is held across all the attempts because each request is written straight into the
    // shared buffer. The loop has no early return, so the release below is reached whichever way
    // it ends.
    RS485_hold_queue(true);
    for (int i = 0; i < attempts && RS485_port_open() && answer.isEmpty(); ++i) {
        RS485_buffer[0] = static_cast<quint8>(id);
        RS485_buffer[1] = kIdentifyFunctionCode;
        RS485_lunghezza_frame = 2;
        RS485_tx_data();
        // Three things end the wait: a closed port, a line no longer busy, or an answer. Which one
        // it was does not matter here, as answer_of checks the buffer and the loop condition
        // checks the port.
        wait_until([] { return !RS485_port_open() || !RS485_occupato || RS485_risposta_OK; }, kIdentifyWaitMs);
        answer = answer_of(id);
    }
    RS485_hold_queue(false);
    return answer;
}

QString identity_line(int id, const IdentDecoding& d)
{
    return QStringLiteral("%1: %2 Fw:%3 Modbus rev:%4")
               .arg(id)
               .arg(model_name(d.model), d.firmware, d.protocol) +
           kCrLf;
}

void version_report(ConnectWindowSink* window, int id, const IdentDecoding& d)
{
    // Replaces the whole trace, so it has to come before the appended lines, and before
    // report_refusal, whose line would otherwise be wiped.
    replace_text(window, kCrLf + QStringLiteral("Versione FW ModBus incompatibile") + kCrLf);
    append_to(window, QStringLiteral("Aggiornare il programma Quarvel Wexa con versione Modbus della scheda Vormex") +
                          kCrLf);
    append_to(window, QStringLiteral("Sito Download: ") + kSoftwareDownloadPage + kCrLf);
    append_to(window, QString(39, QLatin1Char('*')) + kCrLf);
    append_to(window, identity_line(id, d));
}

void report_refusal(ConnectWindowSink* window, int id, const IdentDecoding& d)
{
    append_to(window, QStringLiteral("%1: Unknow device Modbus: %2 Model: %3").arg(id).arg(d.protocol).arg(d.model) +
                          kCrLf);
    write_log_program(
        QStringLiteral("%1: ERROR RS485 unknow device CMD_17_DATALEN = %2").arg(id).arg(d.byte_count));
    write_log_program(QStringLiteral("Protocol: ") + d.protocol);
    write_log_program(QStringLiteral("Model: %1").arg(d.model));
    set_status_panel(1, QStringLiteral("ModBus Rev Error"));
}

// Opens MSComm1; on failure reports it as the scan (error text) or the
// connection (error number and text) does.
bool open_rs485_port(ConnectWindowSink* window, const QString& port, const QString& settings, bool with_number)
{
    SerialLine* line = rs485_ports.MSComm1;
    // A missing line fails without any message; the reports below are for a port that refused to
    // open.
    if (!line)
        return false;
    const SerialOpenResult result = line->open(port, settings);
    if (result.ok())
        return true;
    connesso_RS485 = false;
    // A port in use is shown in the trace, where it replaces the text; other failures go to the
    // notifier.
    if (result.error == SerialOpenError::in_use)
        replace_text(window, QStringLiteral("Porta di comunicazione occupata\r\n") + result.text);
    else
        notifier().message(with_number ? QStringLiteral("%1 %2").arg(result.number()).arg(result.text) : result.text);
    return false;
}

// The close of the link closes the port; it is closed here as well in case
// the close runs without it.
void close_rs485_link()
{
    run_closed_connection();
    RS485_close_port();
}

} // namespace

void complete_rs485_connection(ConnectWindowSink* window, int id, info_scheda& record)
{
    tipo_connessione = 0;
    RS485_slave_id = static_cast<qint16>(id);
    // record is the caller's own, so the serial set here also reaches the schede_RS485 entry that
    // both callers store afterwards.
    record.serial = QStringLiteral("MLM3");
    // The identity first: a window that finds the link up reads it.
    scheda_connessa = record;
    connesso_RS485 = true;
    connessione_aperta = true;
    set_status_panel(2, messaggio(6));
    // The next press of the button finds the port open and disconnects.
    if (window)
        window->set_command1_caption(QStringLiteral("Close"));
    set_status_panel(3, QStringLiteral("Board OK"));
    if (tcp_link_hooks.abilita_menu_connessione)
        tcp_link_hooks.abilita_menu_connessione(true);
    // Polling is enabled only after the slave id, the identity and the link flags are set, so its
    // first tick finds them complete.
    if (link_ports.Timer_poll485)
        link_ports.Timer_poll485->set_enabled(true);
    if (rs485_hooks.show_Boiler)
        rs485_hooks.show_Boiler();
}

RS485DeviceWindow device_window_of(int model)
{
    switch (model) {
    case 1:
    case 6:
        return RS485DeviceWindow::MB_IO;
    case 3:
    case 5:
    case 7:
        return RS485DeviceWindow::MB_Lambda;
    case 2:
    case 8:
    case 11:
        return RS485DeviceWindow::MB_Zenta;
    case 13:
        return RS485DeviceWindow::MB_ENV_Sensor;
    default:
        return RS485DeviceWindow::none;
    }
}

bool valid_rs485_id(int id)
{
    // Also the bounds check for indexing schede_RS485 with an id that comes from a text box or a
    // tree key.
    return id >= kRS485FirstId && id <= kRS485LastId;
}

IdentDecoding decode_identification(const QByteArray& answer, int slave, info_scheda& record)
{
    // Bytes past the end read as 0, so a short answer can be decoded for the report without
    // reading outside it; the length test then refuses it.
    const auto at = [&answer](int i) { return i < answer.size() ? static_cast<quint8>(answer.at(i)) : 0; };
    IdentDecoding d;
    // answer_of has already checked id and function code, so these first two verdicts cannot arise
    // through RS485_identify_device; they serve callers that pass other bytes.
    if (answer.isEmpty() || at(0) != slave) {
        d.verdict = IdentVerdict::wrong_slave;
        return d;
    }
    if (at(1) != kIdentifyFunctionCode) {
        d.verdict = IdentVerdict::wrong_function;
        return d;
    }
    d.byte_count = at(2);
    d.firmware = QStringLiteral("%1.%2").arg(at(3)).arg(at(4));
    d.protocol = QStringLiteral("%1.%2").arg(at(5)).arg(at(6));
    d.model = at(7);
    // Header, the counted bytes and the CRC: nothing is read past the answer.
    const bool whole = answer.size() == 3 + d.byte_count + 2;
    // The controller must report protocol 1.3 exactly. The byte count is judged first, so a wrong
    // length is never reported as a wrong revision. Modules are accepted with any protocol
    // version.
    if (d.model == kCompactModel) {
        if (d.byte_count != kCompactIdentBytes || !whole)
            d.verdict = IdentVerdict::wrong_byte_count;
        else if (at(5) != 1 || at(6) != 3)
            d.verdict = IdentVerdict::wrong_revision;
        else
            d.verdict = IdentVerdict::accepted;
    } else if (is_module(d.model)) {
        d.verdict = d.byte_count == kModuleIdentBytes && whole ? IdentVerdict::accepted
                                                               : IdentVerdict::wrong_byte_count;
    } else {
        d.verdict = IdentVerdict::unknown_model;
    }
    // Up to here record is untouched, so a refused answer leaves the caller's values as they were,
    // while the returned decoding still carries what was read.
    if (d.verdict != IdentVerdict::accepted)
        return d;
    record.Firmware_ver = d.firmware;
    record.Modbus_protocol_ver = d.protocol;
    record.tipo_scheda = static_cast<qint16>(d.model);
    if (d.model == kCompactModel) {
        record.costruttore = at(8);
        record.modello = at(9);
        record.MAX_RICETTE = at(10);
        // Bit k of byte 11 is option k: a value of 5 (binary 101) sets options 0 and 2 and clears
        // the other six.
        for (int k = 0; k < 8; ++k)
            record.opzioni[k] = ((at(11) >> k) & 1) != 0;
    } else {
        record.DipSwitch = at(8);
    }
    return d;
}

void reset_rs485_ident_state()
{
    // Only this unit's state and the slave id are reset; tipo_connessione and connessione_aperta
    // keep their values. The hooks are emptied too and must be installed again before the next
    // use.
    connesso_RS485 = false;
    RS485_slave_id = 0;
    MB_Zenta_slave_id = 0;
    MB_IO_slave_id = 0;
    MB_Lambda_slave_id = 0;
    MB_ENV_Sensor_slave_id = 0;
    rs485_hooks = {};
}

bool RS485_identify_device(ConnectWindowSink* window, int id, int attempts, info_scheda& record)
{
    // Silent on purpose of the scan: once its port is closed, the remaining ids pass through here
    // at once without a trace line each.
    if (!RS485_port_open())
        return false;
    const QByteArray answer = ask_identity(id, attempts);
    if (answer.isEmpty()) {
        append_to(window, QStringLiteral("%1: Device not responding").arg(id) + kCrLf);
        return false;
    }
    const IdentDecoding d = decode_identification(answer, id, record);
    if (d.verdict == IdentVerdict::accepted) {
        // Runs before either caller stores the record or completes the link with it.
        if (d.model == kCompactModel && rs485_hooks.ML_set_register_map)
            rs485_hooks.ML_set_register_map(record);
        append_to(window, identity_line(id, d));
        write_log_program(QStringLiteral("Connected RS485 Fw:%1 Modbus rev:%2").arg(d.firmware, d.protocol));
        return true;
    }
    // A wrong revision gets both reports: the update notice first, then the general refusal and
    // its log lines.
    if (d.verdict == IdentVerdict::wrong_revision)
        version_report(window, id, d);
    report_refusal(window, id, d);
    return false;
}

// Does nothing when the port is already open. The port is not closed after the last id, so devices
// found can be opened straight away.
void scan_RS485(ConnectWindowSink* window, const QString& port, const QString& settings, int last_id)
{
    if (RS485_port_open())
        return;
    if (!open_rs485_port(window, port, settings, false))
        return;
    replace_text(window, QStringLiteral("Start scanning....") + kCrLf);
    // last_id may shorten the scan but not lengthen it: the cap keeps id within schede_RS485.
    for (int id = kRS485FirstId; id <= std::min(last_id, kRS485LastId); ++id) {
        // A fresh record per id: nothing of one device passes to the next.
        info_scheda working;
        if (RS485_identify_device(window, id, kScanAttempts, working))
            schede_RS485[id] = working;
    }
    append_to(window, QStringLiteral("End scanning...") + kCrLf);
}

void connetti_RS485(ConnectWindowSink* window, int id, const QString& port, const QString& settings)
{
    if (tipo_connessione == 1 && connessione_aperta) {
        append_to(window, QStringLiteral("Error connection already open by TCP/IP") + kCrLf);
        return;
    }
    // Comes before the id check, so an open port can be closed whatever the slave-id box holds.
    if (RS485_port_open()) {
        write_log_program(QStringLiteral("connetti_RS485() Connection Closed 2"));
        close_rs485_link();
        return;
    }
    if (!valid_rs485_id(id)) {
        notifier().message(QStringLiteral("ID RS485 non valido: %1 (%2..%3)").arg(id).arg(kRS485FirstId).arg(kRS485LastId));
        return;
    }
    if (!open_rs485_port(window, port, settings, true))
        return;
    // The modules found before stay listed (their windows may be open, and
    // read them again): only a scan, or this identification, says what is
    // on the line now.
    info_scheda record;
    if (RS485_identify_device(window, id, kConnectAttempts, record)) {
        // For a module the port stays open without a link being declared, and only the list entry
        // below is written.
        if (RS485_open_device_form(id, record.tipo_scheda))
            complete_rs485_connection(window, id, record);
        schede_RS485[id] = record;
        return;
    }
    set_status_panel(2, messaggio(7));
    append_to(window, QStringLiteral("Error can't connect") + kCrLf);
    write_log_program(QStringLiteral("connetti_RS485() Connection Closed 1"));
    // Closing the port after a failure makes the next press a new attempt instead of a disconnect.
    close_rs485_link();
}

// The result does not say whether a window was opened: true means the caller must complete the
// link, false that a module's window was dealt with or the model has none.
bool RS485_open_device_form(int id, int model)
{
    // The hook decides first, so a device it claims skips the window table and leaves the module
    // ids alone.
    if (rs485_hooks.completes_connection && rs485_hooks.completes_connection(id, model))
        return true;
    const RS485DeviceWindow window = device_window_of(model);
    switch (window) {
    case RS485DeviceWindow::MB_IO:
        MB_IO_slave_id = static_cast<qint16>(id);
        break;
    case RS485DeviceWindow::MB_Lambda:
        MB_Lambda_slave_id = static_cast<qint16>(id);
        break;
    case RS485DeviceWindow::MB_Zenta:
        MB_Zenta_slave_id = static_cast<qint16>(id);
        break;
    case RS485DeviceWindow::MB_ENV_Sensor:
        MB_ENV_Sensor_slave_id = static_cast<qint16>(id);
        break;
    case RS485DeviceWindow::none:
        notifier().message(QStringLiteral("Board type not found :%1 type=%2").arg(id).arg(model));
        return false;
    }
    // The slave id is stored before events run and before the window is shown, so both already
    // find the new device's id.
    process_pending_events();
    if (rs485_hooks.show_device_window)
        rs485_hooks.show_device_window(window, QStringLiteral("ID: %1 ").arg(id) + model_name(model));
    return false;
}
