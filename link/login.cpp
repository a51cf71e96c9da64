/*
 * Logs in to a full-size controller over the open TCP link. GET_Slave_ID turns the passwords into
 * words, builds the request in buffer_modbus and sends it until a reply is flagged or the attempts
 * end. The reply is read from the same buffer: first its byte count, then the version texts, and
 * after the presets are loaded store_identity copies the rest. TCP_last_query is the flag that
 * tells success from silence.
 */
#include "link/protocolversion.h"
#include "link/login.h"

#include "core/conversions.h"
#include "core/eventdata.h"
#include "core/programlog.h"
#include "core/services.h"
#include "core/signalsalarms.h"
#include "core/task.h"
#include "core/wait.h"
#include "link/cliente.h"
#include "link/identity.h"
#include "link/linkports.h"
#include "link/presets.h"
#include "link/tcplink.h"

#include <optional>

namespace {

constexpr int kLoginRequestLength = 10;
// Beyond the longest a request can wait: the wait ends by itself before.
constexpr int kLogInWaitMarginMs = 1000;
constexpr int kLowErrReceiveBytes = 20;
constexpr qint16 kBoardSecondGeneration = 14;
constexpr qint16 kBoardThirdGeneration = 15;

const QString kCrLf = QStringLiteral("\r\n");

// Indexes count from the unit id at 0, so the function code is at 1, the byte count at 2 and the
// data from 3.
quint8 reply(int index)
{
    return buffer_modbus[static_cast<std::size_t>(index)];
}

QString decimal(int index)
{
    return QString::number(reply(index));
}

// The four password words in sending order, or nothing when one cannot be sent.
std::optional<std::array<qint16, 4>> password_words()
{
    std::array<qint16, 4> words{};
    // This order is the order in the request: RO in bytes 2 and 3, RW in 4 and 5, URO in 6 and 7,
    // URW in 8 and 9.
    const QString* texts[] = {&cliente_Passwd_RO, &cliente_Passwd_RW, &cliente_Passwd_URO, &cliente_Passwd_URW};
    for (std::size_t i = 0; i < words.size(); ++i) {
        // All four must convert before a request is built, so one bad password stops the log-in
        // with nothing sent.
        const std::optional<qint16> word = password_word(*texts[i]);
        if (!word)
            return std::nullopt;
        words[i] = *word;
    }
    return words;
}

void build_request(int unit, const std::array<qint16, 4>& words)
{
    buffer_modbus[0] = static_cast<quint8>(unit);
    buffer_modbus[1] = static_cast<quint8>(kLoginFunctionCode);
    for (std::size_t i = 0; i < words.size(); ++i) {
        buffer_modbus[2 + 2 * i] = static_cast<quint8>(get_byte(words[i], 1));
        buffer_modbus[3 + 2 * i] = static_cast<quint8>(get_byte(words[i], 0));
    }
    // Two leading bytes and four words of two bytes make 10.
    lunghezza_frame = kLoginRequestLength;
}

void refuse_version(int byte_count)
{
    // Replaces the trace text, so the lines appended below stand directly under this one.
    set_trace_text(kCrLf + QStringLiteral("Versione FW ModBus incompatibile") + kCrLf);
    append_trace(QStringLiteral("Aggiornare il programma PC alla versione Modbus della scheda Vormex") + kCrLf);
    append_trace(QStringLiteral("download ") + kSoftwareDownloadPage + kCrLf);
    show_software_download();
    write_log_program(QStringLiteral("ERROR: Modbus wrong version CMD_17_DATALEN = ") + QString::number(byte_count));
}

// Board code 1 gives 14 and 2 gives 15; another code gives 0 and does not refuse the log-in.
qint16 board_type(quint8 board)
{
    if (board == 1)
        return kBoardSecondGeneration;
    if (board == 2)
        return kBoardThirdGeneration;
    return 0;
}

// Copies the accepted reply into scheda_connessa and the capacities; the
// presets of its version are loaded already.
void store_identity()
{
    info_scheda& s = scheda_connessa;
    QString serial = QStringLiteral("#");
    // Bytes 8 to 13 each add two digits, so a byte of 10 adds 0A and the text ends up 13
    // characters long with its leading #.
    for (int i = 0; i < 6; ++i) {
        serial_bytes[static_cast<std::size_t>(i)] = reply(8 + i);
        serial += hex_pad(2, reply(8 + i));
    }
    s.serial = serial;
    s.costruttore = reply(14);
    s.modello = reply(15);
    s.tipo_scheda = board_type(reply(16));
    s.MAX_RICETTE = reply(17);
    s.MAX_RTC_PROG = reply(18);
    // The one capacity sent as two bytes, high byte first: 1 and 244 give 500.
    s.MAX_EVENTI = bytes_to_int(reply(19), reply(20));
    s.MAX_LOG_DATI = reply(21);
    num_ingressi_analogici = reply(22);
    num_uscite_DAC = reply(23);
    num_dispositivi_RS485 = reply(25);
    s.MAX_VALV_MISCEL = reply(26);
    registri_dispositivo_RS485 = {reply(27), kLowErrReceiveBytes};
    // The size depends on both the presets and the reply: the preset register count plus the
    // registers per expansion device from byte 27.
    dim_MB_IO = static_cast<qint16>(regs_MB_IO + reply(27));
    dim_MB_IO_LOW_ERR = static_cast<qint16>(regs_MB_IO_LOW_ERR + kLowErrReceiveBytes);
    const quint8 features = reply(24);
    s.PID_SUPPORTED = (features & kFeaturePid) != 0;
    s.SOLAR_SUPPORTED = (features & kFeatureSolar) != 0;
    s.VALV_MISCEL_SUPPORTED = (features & kFeatureValves) != 0;
    s.ZENTA_SUPPORTED = (features & kFeatureClimate) != 0;
    s.STEAM_SUPPORTED = (features & kFeatureSteam) != 0;
    s.RW_password_attiva = (features & kFeatureRwPassword) != 0;
    // Needs PID_SUPPORTED from this reply, so it must stay below the feature bits.
    dim_ricetta = s.PID_SUPPORTED ? size_ricetta_PID : size_ricetta;
}

} // namespace

// Blocks its caller until the log-in is decided, while events go on running, so the link may close
// or the program end in the middle. That is why the loop tests both conditions before each
// attempt.
bool GET_Slave_ID(int unit)
{
    if (!link_open_for_log_in())
        return false;
    const std::optional<std::array<qint16, 4>> words = password_words();
    if (!words) {
        // The password itself never reaches a message or the log.
        notifier().message(QStringLiteral("GET_Slave_ID() password not valid"));
        write_log_program(QStringLiteral("GET_Slave_ID() password not valid"));
        return false;
    }
    // A true value left by an earlier request would end the loop before anything was sent.
    TCP_last_query = false;
    // The program's end stops the log-in where it stands: no further attempt
    // goes out, and the end does not wait for the log-in to give up.
    for (int attempt = 0; attempt < kLoginAttempts && !TCP_last_query && link_open_for_log_in() && !program_ending();
         ++attempt) {
        // The buffer serves for both request and reply, so each attempt writes the request anew.
        build_request(unit, *words);
        if (!link_open_for_log_in())
            return false;
        // The log-in runs before the poll: the link's one request waits
        // here, with every event (a click on Close too) running as it comes.
        Task<void> request = Send_and_receive_CDM();
        wait_for_task(request, reply_wait_limit_ms() + kLogInWaitMarginMs);
    }
    // Reached after five unanswered attempts, and also when the link closed or the program is
    // ending.
    if (!TCP_last_query) {
        set_trace_text(QStringLiteral("Impossibile comunicare con lo slave"));
        return false;
    }
    // Checked before the data is used: 25 bytes from index 3 fill 3 to 27, and 27 is the last
    // index store_identity reads.
    if (reply(2) != kLoginReplyByteCount) {
        refuse_version(reply(2));
        return false;
    }
    scheda_connessa.Firmware_ver = decimal(3) + QLatin1Char('.') + decimal(4);
    scheda_connessa.Modbus_protocol_ver =
        decimal(5) + QLatin1Char('.') + decimal(6) + QLatin1Char('.') + decimal(7);
    // Must come before store_identity, which uses the preset register counts and recipe sizes.
    if (!Preset_const_var())
        return false;
    store_identity();
    const QString versions =
        scheda_connessa.Firmware_ver + QStringLiteral(" Modbus rev:") + scheda_connessa.Modbus_protocol_ver;
    append_trace(QStringLiteral("Vormex Fw:") + versions + kCrLf);
    append_trace(QStringLiteral("Serial: ") + scheda_connessa.serial + kCrLf);
    write_log_program(QStringLiteral("Connected with Vormex Fw:") + versions);
    write_log_program(QStringLiteral("CSerial NO: ") + scheda_connessa.serial);
    carica_segnali_allarmi();
    return true;
}

void install_login()
{
    tcp_link_hooks.GET_Slave_ID = GET_Slave_ID;
    expansion_bus_lookup.drive_families = drive_family_ranges;
}
