#include "link/datalog.h"

#include "core/conversions.h"
#include "core/dateconversion.h"
#include "core/localdb.h"
#include "core/programlog.h"
#include "core/services.h"
#include "link/gatheredread.h"
#include "link/identity.h"
#include "link/pollcycle.h"
#include "link/tcplink.h"

#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

T_Log_dati Log_dati;
GraphCheckBoxes* Graph_check = nullptr;

namespace {

constexpr int kReplyDataStart = 3;
constexpr int kSolarRecord = 12;
constexpr int kPlainRecord = 10;
constexpr int kSolarBoxes[] = {6, 7};
constexpr qint16 kSensorErrors[] = {-32001, -32002};

quint8 byte_at(int offset)
{
    return buffer_modbus[static_cast<size_t>(offset)];
}

qint16 word_at(int offset)
{
    return bytes_to_int(byte_at(offset), byte_at(offset + 1));
}

bool sensor_error(qint16 v)
{
    return std::find(std::begin(kSensorErrors), std::end(kSensorErrors), v) != std::end(kSensorErrors);
}

// The first sample of a whole read: offers the box of every value that is
// no sensor error, unticks the others, and deletes the controller's earlier
// rows. A sensor error is stored as the controller reports it, in this sample
// as in every other: a 0 would read as a measured value.
void start_of_read(const T_Log_dati& s, const QString& reader)
{
    if (Graph_check) {
        for (int i = 0; i < Graph_check->Count(); ++i)
            Graph_check->set_visible(i, false);
    }
    for (const SampleValue& v : sample_values()) {
        const bool error = sensor_error(s.*v.field);
        if (Graph_check && error)
            Graph_check->uncheck(v.check_box);
        else if (Graph_check)
            Graph_check->set_visible(v.check_box, true);
    }
    const LocalDb::Result deleted =
        LocalDb::exec(QStringLiteral("DELETE FROM logdati WHERE Qvserial=?"), {scheda_connessa.serial});
    if (!deleted)
        write_log_program(reader + QStringLiteral("():") + deleted.error_number + deleted.error_text);
}

bool empty_slot(const T_Log_dati& s)
{
    if (s.giorno != 0 && s.mese != 0)
        return false;
    const auto& values = sample_values();
    return std::all_of(values.cbegin(), values.cend(), [&s](const SampleValue& v) { return s.*v.field == 0; });
}

// The date as the controller gave it, for the log of a date that is none.
QString sample_date_text(const T_Log_dati& s, int year)
{
    return QStringLiteral("%1/%2/%3 %4:%5:00").arg(s.giorno).arg(s.mese).arg(year).arg(s.ora).arg(s.minuti);
}

void store_sample(T_Log_dati& s, int idx, const QString& reader)
{
    if (empty_slot(s))
        return;
    const QDateTime now = clock_service().local_now();
    const QDateTime time = data_log_sample_time(s, now);
    LocalDb::Result stored;
    if (time.isValid()) {
        QVariantList values{scheda_connessa.serial, idx, time};
        for (const SampleValue& v : sample_values())
            values.append(static_cast<int>(s.*v.field));
        stored = LocalDb::exec(QStringLiteral("INSERT INTO logdati VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"), values);
        // The record the table refused, by its number and the controller's time.
        if (!stored)
            stored.error_text += QStringLiteral(" (record %1 at %2 not stored)").arg(idx).arg(db_date_text(time));
    } else {
        stored.error_text = QStringLiteral("invalid date ") + sample_date_text(s, now.date().year());
    }
    if (!stored)
        write_log_program(reader + QStringLiteral("():") + stored.error_number + stored.error_text);
}

struct ReadSample {
    T_Log_dati sample;
    int idx = 0;
};

// The samples of each block of the data log answered since it was asked,
// by block; they wait here until every block has been answered.
std::vector<std::vector<ReadSample>> gathered_samples;

Task<bool> read_data_log(QString reader)
{
    const bool solar = scheda_connessa.SOLAR_SUPPORTED;
    const int record_size = data_log_record_size(solar);
    const int capacity = scheda_connessa.MAX_LOG_DATI;
    // A block without its own answer is asked again at the next pass; the
    // blocks answered since the log was asked are not. Only a whole read
    // replaces the controller's rows.
    const std::vector<int> blocks = data_log_blocks(capacity);
    gathered_samples.resize(blocks.size());
    QStringList requests;
    for (const int first : blocks)
        requests << QString::number(first * record_size);
    const auto ask = [&blocks, record_size, capacity](int part) -> Task<bool> {
        const int first = blocks[static_cast<std::size_t>(part)];
        co_await MB_query(1, kDataLogFunctionCode, first * record_size, kSamplesPerBlock * record_size);
        if (!TCP_last_query)
            co_return false;
        const int present = std::min({kSamplesPerBlock, capacity - first, byte_at(2) / (2 * record_size)});
        std::vector<ReadSample>& samples = gathered_samples[static_cast<std::size_t>(part)];
        samples.clear();
        for (int k = 0; k < present; ++k)
            samples.push_back({decode_sample(k, record_size), capacity - (first + k)});
        co_return true;
    };
    const bool whole = co_await gather(
        BlockReader::Log_dati, QStringLiteral("samples %1: ").arg(record_size) + requests.join(QLatin1Char(' ')),
        static_cast<int>(blocks.size()), ask);
    if (!whole)
        co_return false;
    std::vector<ReadSample> samples;
    for (const std::vector<ReadSample>& block : std::exchange(gathered_samples, {}))
        samples.insert(samples.end(), block.begin(), block.end());
    for (size_t i = 0; i < samples.size(); ++i) {
        Log_dati = samples[i].sample;
        if (!solar && Graph_check) {
            for (const int box : kSolarBoxes)
                Graph_check->uncheck(box);
        }
        if (i == 0)
            start_of_read(Log_dati, reader);
        store_sample(Log_dati, samples[i].idx, reader);
    }
    co_return true;
}

} // namespace

const std::array<SampleValue, kSampleValues>& sample_values()
{
    static const std::array<SampleValue, kSampleValues> values{{
        {&T_Log_dati::TempFumi, 0},
        {&T_Log_dati::TempFiamma, 1},
        {&T_Log_dati::TempOUT, 2},
        {&T_Log_dati::TempIN, 3},
        {&T_Log_dati::TExter, 4},
        {&T_Log_dati::Camera_Pa, 8},
        {&T_Log_dati::Lambda, 5},
        {&T_Log_dati::Press_vapore, 9},
        {&T_Log_dati::TSolare, 6},
        {&T_Log_dati::TBoiler, 7},
    }};
    return values;
}

int data_log_record_size(bool solar)
{
    return solar ? kSolarRecord : kPlainRecord;
}

std::vector<int> data_log_blocks(int capacity)
{
    std::vector<int> starts;
    for (int first = 0; first < capacity; first += kSamplesPerBlock)
        starts.push_back(first);
    return starts;
}

T_Log_dati decode_sample(int k, int record_size)
{
    const int at = kReplyDataStart + k * 2 * record_size;
    T_Log_dati s;
    s.giorno = byte_at(at);
    s.mese = byte_at(at + 1);
    s.minuti = byte_at(at + 2);
    s.ora = byte_at(at + 3);
    const auto& values = sample_values();
    const int count = record_size == kSolarRecord ? kSampleValues : kSampleValues - 2;
    for (int i = 0; i < count; ++i)
        s.*values[static_cast<size_t>(i)].field = word_at(at + 4 + 2 * i);
    s.Lambda = lambda_whole_percent(s.Lambda);
    return s;
}

qint16 lambda_whole_percent(qint16 raw)
{
    if (raw < 0)
        return raw;
    int whole = raw / 100;
    const int rest = raw % 100;
    if (rest > 50 || (rest == 50 && whole % 2 == 1))
        ++whole;
    return static_cast<qint16>(whole);
}

QDateTime data_log_sample_time(const T_Log_dati& s, const QDateTime& now)
{
    const QTime time(s.ora, s.minuti, 0);
    if (!time.isValid())
        return {};
    // Days, not minutes: a controller clock a little ahead of the computer's
    // must not move today's last samples a year back.
    for (const int year : {now.date().year(), now.date().year() - 1}) {
        const QDate date(year, s.mese, s.giorno);
        if (date.isValid() && date <= now.date())
            return controller_wall_time(date, time);
    }
    return {};
}

QDateTime controller_wall_time(const QDate& date, const QTime& time)
{
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

Task<bool> GET_Log_dati_1_5_3()
{
    return read_data_log(QStringLiteral("GET_Log_dati_1_5_3"));
}

Task<bool> GET_Log_dati_1_5_2()
{
    return read_data_log(QStringLiteral("GET_Log_dati_1_5_2"));
}
