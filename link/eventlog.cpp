#include "link/eventlog.h"

#include "core/conversions.h"
#include "core/dateconversion.h"
#include "core/eventdata.h"
#include "core/localdb.h"
#include "core/programlog.h"
#include "core/services.h"
#include "core/texttable.h"
#include "core/valuedisplay.h"
#include "core/vocabulary.h"
#include "link/blockreaders.h"
#include "link/datalog.h"
#include "link/gatheredread.h"
#include "link/identity.h"
#include "link/pollcycle.h"
#include "link/tcplink.h"

#include <QSet>
#include <QSqlRecord>
#include <QStringList>

#include <algorithm>

T_Log_file Log_file;
qint32 numero_eventi = 0;

namespace {

constexpr int kReplyDataStart = 3;
constexpr int kEventBytes = 2 * kEventRegisters;
constexpr int kMaxStartRegister = 32767;

qint16 word_at(int offset)
{
    return bytes_to_int(buffer_modbus[static_cast<size_t>(offset)], buffer_modbus[static_cast<size_t>(offset + 1)]);
}

// An event whose fields make no time cannot be stored; a 1.5.2 controller
// also reports events dated after today, which are left out. Days, not
// minutes: a controller clock a little ahead of the computer's must not lose
// today's newest events.
bool storable(const QDateTime& time, bool skip_future)
{
    return time.isValid() && !(skip_future && time.date() > clock_service().local_now().date());
}

// The same event (serial, time and code) is stored with these texts: a
// read of events already stored.
bool stored_already(const QVariantList& values)
{
    const LocalDb::Result r = LocalDb::query(
        QStringLiteral("SELECT Evento,dato1,dato2 FROM logeventi WHERE Qvserial=? AND data=? AND IDevento=?"),
        {values[0], values[1], values[2]});
    for (const QSqlRecord& row : r.rows)
        if (row.value(0) == values[3] && row.value(1) == values[4] && row.value(2) == values[5])
            return true;
    return false;
}

// Events the table refused and the program log has said, so that the
// periodic reads of the same events say each once.
QSet<QString> refusals_said;

// Stores Log_file, event number `number` of the controller's log. An event
// stored already is left as it is; any other the table refuses is said in
// the program log with its number and time.
void store_event(bool v1_5_3, int number)
{
    const T_Log_file& e = Log_file;
    const QDateTime time = event_time(e);
    if (!storable(time, !v1_5_3))
        return;
    QVariantList values{scheda_connessa.serial,
                        time,
                        static_cast<int>(e.IDevento),
                        get_enum_string(e.IDevento, STR_LOG_errori),
                        event_word_text(e.dato1, v1_5_3),
                        event_word_text(e.dato2, v1_5_3)};
    QString sql = QStringLiteral("INSERT INTO logeventi (Qvserial,data,IDevento,Evento,dato1,dato2");
    if (v1_5_3) {
        values.append(formatta_dato_evento(e.IDevento, e.dato1, e.dato2, 0));
        sql += QStringLiteral(",descr) VALUES (?,?,?,?,?,?,?)");
    } else {
        sql += QStringLiteral(") VALUES (?,?,?,?,?,?)");
    }
    const LocalDb::Result stored = LocalDb::exec(sql, values);
    if (stored || stored_already(values))
        return;
    const QString said = QStringLiteral("event %1 (code %2) at %3 not stored: ")
                             .arg(number)
                             .arg(e.IDevento)
                             .arg(db_date_text(time));
    const QString key = scheda_connessa.serial + said + values[4].toString() + values[5].toString();
    if (refusals_said.contains(key))
        return;
    refusals_said.insert(key);
    write_log_program((v1_5_3 ? QStringLiteral("GET_Log_file_1_5_3(): ") : QStringLiteral("GET_Log_file_1_5_2(): ")) +
                      said + stored.error_number + QLatin1Char(' ') + stored.error_text);
}

Task<bool> read_event_log(bool v1_5_3)
{
    // Each block stores its own events as its answer comes; one without its
    // answer stores nothing and is asked again at the next pass, the blocks
    // answered since the log was asked are not. The read is done once every
    // block has been answered.
    const std::vector<int> blocks = event_log_blocks(numero_eventi);
    QStringList requests;
    for (const int first : blocks)
        requests << QString::number(first);
    const auto ask = [&blocks, v1_5_3](int part) -> Task<bool> {
        const int first = blocks[static_cast<std::size_t>(part)];
        co_await MB_query(1, kEventLogFunctionCode, first * kEventRegisters, kEventsPerBlock * kEventRegisters);
        if (!TCP_last_query)
            co_return false;
        const int present = std::min(kEventsPerBlock, buffer_modbus[2] / kEventBytes);
        for (int k = 0; k < present; ++k) {
            Log_file = decode_event(k);
            store_event(v1_5_3, first + k);
        }
        co_return true;
    };
    co_return co_await gather(BlockReader::Log_file,
                              QStringLiteral("%1 events: ").arg(numero_eventi) + requests.join(QLatin1Char(' ')),
                              static_cast<int>(blocks.size()), ask);
}

} // namespace

std::vector<int> event_log_blocks(qint32 count)
{
    std::vector<int> starts;
    for (qint64 first = 0; first < count && first * kEventRegisters <= kMaxStartRegister; first += kEventsPerBlock)
        starts.push_back(static_cast<int>(first));
    return starts;
}

T_Log_file decode_event(int k)
{
    const int at = kReplyDataStart + kEventBytes * k;
    return T_Log_file{word_at(at),      word_at(at + 2),  word_at(at + 4),  word_at(at + 6), word_at(at + 8),
                      word_at(at + 10), word_at(at + 12), word_at(at + 14), word_at(at + 16)};
}

QDateTime event_time(const T_Log_file& e)
{
    return controller_wall_time(QDate(e.anno, e.mese, e.giorno), QTime(e.ora, e.minuti, e.secondi));
}

QString event_word_text(qint16 word, bool with_unsigned)
{
    const quint16 bits = static_cast<quint16>(word);
    QString text = valore_o_errore(word, QString(), 1.0F);
    if (with_unsigned)
        text += QLatin1Char(' ') + QString::number(bits);
    return text + QStringLiteral(" (0x") + QString::number(bits, 16).toUpper() + QLatin1Char(')');
}

Task<bool> GET_Log_file_1_5_3()
{
    return read_event_log(true);
}

Task<bool> GET_Log_file_1_5_2()
{
    return read_event_log(false);
}

void install_log_decoders()
{
    decoders_of(BlockReader::Log_file).decoder_1_5_3 = GET_Log_file_1_5_3;
    decoders_of(BlockReader::Log_file).decoder_1_5_2 = GET_Log_file_1_5_2;
    decoders_of(BlockReader::Log_dati).decoder_1_5_3 = GET_Log_dati_1_5_3;
    decoders_of(BlockReader::Log_dati).decoder_1_5_2 = GET_Log_dati_1_5_2;
}

void reset_log_data()
{
    Log_file = {};
    numero_eventi = 0;
    Log_dati = {};
}
