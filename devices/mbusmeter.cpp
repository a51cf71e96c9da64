#include "devices/mbusmeter.h"

#include "core/programlog.h"
#include "devices/mbusmaster.h"
#include "devices/mbusport.h"
#include "link/rtumaster.h"

#include <type_traits>
#include <variant>

std::array<T_MBus_meter, kMBusAddresses> MBus_meter{};
TextTable MBus_modelli;

namespace {

constexpr int kHeaderEnd = 19; // the first data record's DIF
constexpr int kMinimumLength = 15; // L of a frame that holds the whole header

struct ModelKey {
    quint8 medium;
    quint8 version;
    qint16 model;
};

constexpr ModelKey kModelKeys[] = {
    {0x00, 0x48, 10}, {0x04, 0x69, 1}, {0x04, 0x6A, 2}, {0x04, 0x6B, 3}, {0x0C, 0x69, 4},
    {0x0C, 0x6B, 6},  {0x07, 0x49, 7}, {0x07, 0x4A, 8}, {0x07, 0x4B, 9},
};

const char* const kModelNames[] = {
    "NONE",
    "ISTA_SENSONIC_II_RL",
    "ISTA_SENSONIC_II_CALC_RL",
    "ISTA_SENSONIC_II_HE_RL",
    "ISTA_SENSONIC_II_VL",
    "ISTA_SENSONIC_II_CALC_VL",
    "ISTA_SENSONIC_II_HE_VL",
    "ISTA_ISTAMETER_III_COLD",
    "ISTA_ISTAMETER_III_HOT",
    "ISTA_ISTAMETER_III_GEST",
    "ISTA_PULSONIC_II",
};

using Target = std::variant<qint32 T_MBus_meter::*, qint16 T_MBus_meter::*, quint8 T_MBus_meter::*,
                            QDate T_MBus_meter::*>;

constexpr int kAny = -1;

// A positional record: its place among the records, the codes compared (kAny:
// not compared), and where its value goes. The value's width follows the
// target: 4 bytes for 32-bit fields, 2 for 16-bit ones and dates, 1 for a byte.
struct RecordRule {
    int position;
    int dif;
    int dife;
    int vif;
    int vife;
    Target target;
};

using M = T_MBus_meter;
const RecordRule kRecordRules[] = {
    {3, 0x04, kAny, kAny, kAny, &M::vc_04_tot},
    {4, 0x44, kAny, kAny, kAny, &M::rec_04},
    {5, 0x84, 0x01, kAny, kAny, &M::rec_05},
    {6, 0x84, 0x10, kAny, kAny, &M::rec_06},
    {7, 0xC4, 0x10, kAny, kAny, &M::rec_07},
    {8, 0x84, 0x11, kAny, kAny, &M::rec_08},
    {9, 0x04, kAny, kAny, kAny, &M::rec_09},
    {10, 0x44, kAny, kAny, kAny, &M::rec_10},
    {11, 0x84, 0x01, kAny, kAny, &M::rec_11},
    {12, 0x84, 0x10, kAny, kAny, &M::rec_12},
    {13, 0xC4, 0x10, kAny, kAny, &M::rec_13},
    {14, 0x84, 0x11, kAny, kAny, &M::rec_14},
    {15, 0x42, kAny, 0x6C, kAny, &M::rec_15},
    {16, 0x02, kAny, 0x6C, kAny, &M::rec_16},
    {17, 0x04, kAny, kAny, kAny, &M::rec_17},
    {18, 0x14, kAny, kAny, kAny, &M::rec_18},
    {19, 0x04, kAny, kAny, kAny, &M::rec_19},
    {20, 0x14, kAny, kAny, kAny, &M::rec_20},
    {21, 0x02, kAny, kAny, kAny, &M::temp_mandata},
    {22, 0x02, kAny, kAny, kAny, &M::temp_ritorno},
    {23, 0x04, kAny, kAny, kAny, &M::diff_temp},
    {24, 0x02, kAny, kAny, kAny, &M::rec_24},
    {25, 0x42, kAny, kAny, kAny, &M::rec_25},
    {26, 0x02, kAny, kAny, kAny, &M::rec_26},
    {27, 0xC2, 0x02, kAny, kAny, &M::data_fabbr},
    {28, 0x01, kAny, 0xFD, 0x17, &M::cod_errore},
    {29, 0x04, kAny, kAny, kAny, &M::rec_29},
    {30, 0x02, kAny, kAny, kAny, &M::rec_30},
};

bool fits(int wanted, int value)
{
    return wanted == kAny || wanted == value;
}

const RecordRule* rule_for(int position, int dif, int dife, int vif, int vife)
{
    for (const RecordRule& r : kRecordRules)
        if (r.position == position && r.dif == dif && fits(r.dife, dife) && fits(r.vif, vif) && fits(r.vife, vife))
            return &r;
    return nullptr;
}

// Bytes of data a DIF announces (EN 13757-3 data field coding); variable
// length records take their length from their first data byte.
int data_length(int dif)
{
    static constexpr int kLengths[16] = {0, 1, 2, 3, 4, 4, 6, 8, 0, 1, 2, 3, 4, -1, 6, 8};
    return kLengths[dif & 0x0F];
}

// The bytes a variable-length record's length byte announces, itself
// included: text (00 to BF characters), BCD numbers (C0 to DF), binary
// numbers (E0 to EF) and floating-point numbers (F0 to FA) of the low
// nibble's bytes; nothing for the reserved values.
std::optional<int> variable_length(int lvar)
{
    if (lvar <= 0xBF)
        return 1 + lvar;
    if (lvar <= 0xEF)
        return 1 + (lvar & 0x0F);
    if (lvar <= 0xFA)
        return 1 + (lvar - 0xF0);
    return std::nullopt;
}

constexpr int kExtensionBit = 0x80;
constexpr int kMaxExtensions = 10; // DIFEs, and VIFEs, of one record at most
constexpr int kPlainTextVif = 0x7C; // 7C or FC: the unit is text

// A record's header: the DIF, the first DIFE and the VIF and first VIFE (0
// where there is none), as the record table compares them.
struct RecordHeader {
    int dif = 0;
    int dife = 0;
    int vif = 0;
    int vife = 0;
};

// Reads the bytes that follow one another while each has the extension bit
// set, the first of them into first (unless there are none); false when they
// run past end or past the most a record may have.
bool read_extensions(const quint8* b, int& cursor, int end, bool present, int& first)
{
    for (int n = 0; present; ++n) {
        if (cursor >= end || n >= kMaxExtensions)
            return false;
        const int e = b[cursor++];
        if (n == 0)
            first = e;
        present = (e & kExtensionBit) != 0;
    }
    return true;
}

// Reads a record's header at the cursor: the DIF with its DIFE chain, the
// VIF with its VIFE chain, and a plain-text unit (length byte and text,
// after the VIFEs); the cursor is left at the record's first data byte.
// False when the header runs past end.
bool read_record_header(const quint8* b, int& cursor, int end, RecordHeader& h)
{
    h.dif = b[cursor++];
    if (!read_extensions(b, cursor, end, (h.dif & kExtensionBit) != 0, h.dife) || cursor >= end)
        return false;
    h.vif = b[cursor++];
    if (!read_extensions(b, cursor, end, (h.vif & kExtensionBit) != 0, h.vife))
        return false;
    if ((h.vif & ~kExtensionBit) == kPlainTextVif) {
        if (cursor >= end)
            return false;
        cursor += 1 + b[cursor];
    }
    return cursor <= end;
}

qint32 read_le(const quint8* b, int width)
{
    quint32 v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | b[i];
    return width == 2 ? static_cast<qint16>(v) : static_cast<qint32>(v);
}

int target_width(const Target& t)
{
    if (std::holds_alternative<qint32 M::*>(t))
        return 4;
    if (std::holds_alternative<quint8 M::*>(t))
        return 1;
    return 2;
}

struct UnitRow {
    quint8 code;
    double divisor;
    const char* text;       // UTF-8
    const char* extension;  // the text when the VIF is FB, nullptr: the same
};

const UnitRow kUnits[] = {
    {0x13, 1000, "m3", nullptr},  {0x15, 10, "m3", nullptr},     {0x22, 10, "gal", nullptr},
    {0x21, 10, "ft3", nullptr},   {0x05, 10, "kWh", nullptr},    {0x06, 1000, "MWh", nullptr},
    {0x00, 10, "MWh", nullptr},   {0x0E, 1000, "GJ", nullptr},   {0x08, 10, "GJ", nullptr},
    {0x3B, 1000, "m3", nullptr},  {0x24, 1000, "gpm", nullptr},  {0x2B, 1000, "KW", nullptr},
    {0x60, 1000, "°C", "°F"},     {0x2E, 1, "KW", nullptr},      {0x5B, 1, "°C", "°F"},
    {0x5F, 1, "°C", "°F"},
};

constexpr quint8 kVifExtension = 0xFB;

void traffic_line(int address, const QString& text)
{
    if (MBusTraffic* box = mbus_traffic())
        box->append_traffic(QString::number(address) + text + QStringLiteral("\r\n"));
}

bool port_open()
{
    SerialLine* line = MSComm2();
    return line && line->is_open();
}

int read_meter(const QString& port, const QString& settings, int address)
{
    if (!MBus_open_port(port, settings) || !MBus_wake_up(address))
        return 0;
    MBus_short_frame(address, kMBusReqUd2);
    MBus_tx_data();
    if (MBus_device_lost(address))
        return 0;
    const std::optional<T_MBus_meter> reading =
        MBus_rx[0] != 0 ? decode_mbus_answer(MBus_rx_buf.data(), MBus_rx_len) : std::nullopt;
    if (!reading) {
        // No answer, or an answer that is no long frame with its header (a lone E5).
        traffic_line(address, QStringLiteral(": (MBus_REQ_UD2) Device not responding"));
        return 0;
    }
    if (reading->model == 0) {
        traffic_line(address, QStringLiteral(": Unknow M-Bus Device"));
        return 0;
    }
    const QString line = QStringLiteral(" M-BUS Model:") + get_enum_string(reading->model, MBus_modelli);
    traffic_line(address, line);
    MBus_meter[static_cast<size_t>(address)] = *reading;
    write_log_program(QString::number(address) + line);
    return -1;
}

} // namespace

void MBus_carica_modelli()
{
    MBus_modelli.clear();
    for (const char* name : kModelNames)
        MBus_modelli << QLatin1String(name);
}

qint16 mbus_model(quint8 medium, quint8 version)
{
    for (const ModelKey& k : kModelKeys)
        if (k.medium == medium && k.version == version)
            return k.model;
    return 0;
}

QDateTime mbus_date_f(const quint8* b)
{
    const int year = 2000 + ((b[2] >> 5) + ((b[3] >> 4) * 8));
    const QDate date(year, b[3] & 0x0F, b[2] & 0x1F);
    const QTime time(b[1] & 0x1F, b[0] & 0x3F);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

QDate mbus_date_g(const quint8* b)
{
    if (b[0] == 0 || b[1] == 0)
        return QDate(2000, 1, 1);
    return QDate(2000 + ((b[0] >> 5) + ((b[1] >> 4) * 8)), b[1] & 0x0F, b[0] & 0x1F);
}

qint32 MBus_get_value(int kind, int& cursor, int end)
{
    int width = 0;
    if (kind == 0 || kind == 1)
        width = 4;
    else if (kind == 2 || kind == 3)
        width = 2;
    else if (kind == 5)
        width = 1;
    if (width == 0 || cursor < 0 || cursor + width > end || cursor + width > kMBusRxSize)
        return 0;
    const qint32 value = read_le(MBus_rx_buf.data() + cursor, width);
    cursor += width;
    return value;
}

std::optional<T_MBus_meter> decode_mbus_answer(const quint8* b, int length)
{
    if (length < 6 || b[0] != kMBusLongStart || b[1] != b[2] || b[3] != kMBusLongStart)
        return std::nullopt;
    const int l = b[1];
    if (l < kMinimumLength || length < l + 6)
        return std::nullopt;

    T_MBus_meter m;
    m.ident = static_cast<qint32>((quint32(b[7]) << 24) | (quint32(b[8]) << 16) | (quint32(b[9]) << 8) | b[10]);
    m.manufacturer = static_cast<qint16>(read_le(b + 11, 2));
    m.version = b[13];
    m.medium = b[14];
    m.access_no = b[15];
    m.status = b[16];
    m.signature = static_cast<qint16>(read_le(b + 17, 2));
    m.model = mbus_model(m.medium, m.version);

    // The records lie between the header and the checksum.
    const int end = l + 4;
    int cursor = kHeaderEnd;
    int position = 1;
    while (cursor < end) {
        const int dif = b[cursor];
        if (dif == 0x2F) { // an idle filler byte
            ++cursor;
            continue;
        }
        if ((dif & 0x0F) == 0x0F) // manufacturer data follows: no more records
            break;
        RecordHeader h;
        if (!read_record_header(b, cursor, end, h))
            break;
        int width = 0;
        if (dif == 0x0C && h.vif == 0x78) {
            width = 4;
            if (cursor + width > end)
                break;
            m.n_serie = read_le(b + cursor, 4);
        } else if (dif == 0x04 && h.vif == 0x6D) {
            width = 4;
            if (cursor + width > end)
                break;
            m.data_ora = mbus_date_f(b + cursor);
        } else if (const RecordRule* rule = rule_for(position, dif, h.dife, h.vif, h.vife)) {
            width = target_width(rule->target);
            if (cursor + width > end)
                break;
            const quint8* data = b + cursor;
            std::visit(
                [&](auto member) {
                    using Field = std::remove_reference_t<decltype(m.*member)>;
                    if constexpr (std::is_same_v<Field, QDate>)
                        m.*member = mbus_date_g(data);
                    else
                        m.*member = static_cast<Field>(read_le(data, width));
                },
                rule->target);
        } else {
            width = data_length(dif);
            if (width < 0) { // variable length: its length byte, then the data
                const std::optional<int> bytes = cursor < end ? variable_length(b[cursor]) : std::nullopt;
                if (!bytes)
                    break;
                width = *bytes;
            }
            if (cursor + width > end)
                break;
        }
        cursor += width;
        ++position;
    }
    return m;
}

QString MBus_unit_text(quint8 vif, quint8 unit, double value, const QLocale& locale)
{
    double divisor = 1;
    QString text = QStringLiteral("????");
    for (const UnitRow& row : kUnits) {
        if (row.code != unit)
            continue;
        divisor = row.divisor;
        text = QString::fromUtf8(vif == kVifExtension && row.extension ? row.extension : row.text);
        break;
    }
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(value / divisor, 'f', QLocale::FloatingPointShortest) + text;
}

int MBus_read_meter(const QString& port, const QString& settings, int address)
{
    if (!mbus_transfer_allowed(address))
        return 0;
    MBusTransfer transfer;
    return read_meter(port, settings, address);
}

void MBus_scan(const QString& port, const QString& settings)
{
    if (!mbus_transfer_allowed(1))
        return;
    MBusTransfer transfer;
    if (MBusTraffic* box = mbus_traffic())
        box->set_traffic_text(QStringLiteral("Start scanning....\r\n"));
    for (int address = 1; address <= 255; ++address) {
        read_meter(port, settings, address);
        if (!port_open())
            return;
    }
    if (MBusTraffic* box = mbus_traffic())
        box->append_traffic(QStringLiteral("End scanning...\r\n"));
}
