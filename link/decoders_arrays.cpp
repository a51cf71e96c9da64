/*
 * Fetches the controller's repeated records register by register and copies them into the global
 * data map. A GET or decode function picks an ArrayLayout, read_array turns it into requests with
 * plan_array_requests, and gather runs them; a good answer lies in buffer_modbus, where a store
 * function takes its fields out before the next request is made. The climate block and the bus
 * diagnostics need one request and go without a plan. Counts, strides and the PID flag are globals
 * describing the connected controller, so they must be set before a read. install_array_decoders
 * ties these functions to their block readers.
 */
#include "link/decoders_arrays.h"

#include "core/conversions.h"
#include "core/eventdata.h"
#include "link/blockreaders.h"
#include "link/decodersteps.h"
#include "link/gatheredread.h"
#include "link/identity.h"
#include "link/presets.h"
#include "link/registermap.h"
#include "link/tcplink.h"

#include <QStringList>

#include <algorithm>

namespace {

constexpr int kReadMeterRecord = 12;
constexpr int kAnswerData = 3; // first data byte of an answer in buffer_modbus

constexpr int kRecipeBase = 20000;
// The sum of what store_recipe takes before the PID part: 8 + 8 + 10 + 2 * 13 + 12 = 64. A field
// added to or removed from that sequence must change this number too.
constexpr int kRecipeRegisters = 64;
// The 64 registers above, then two PID records of 6 and the general PID record of 5: 64 + 12 + 5 =
// 81.
constexpr int kRecipePidRegisters = 81;
constexpr int kEventBase = kClockEventsBase;
constexpr int kEventRegisters = kClockEventRegisters;
constexpr int kValveBase = 1100;
constexpr int kValveRegisters = 9;
constexpr int kClimateStart = 1300;
constexpr int kClimateRegisters = 7;

// Reads fields from consecutive registers (big-endian) of a byte span.
class RegisterReader {
public:
    // The reader only views the bytes, so they must outlive it. No method checks an index: the
    // span has to hold the registers that are read.
    explicit RegisterReader(std::span<const quint8> bytes)
        : bytes_(bytes)
    {
    }
    qint16 reg(int k) const { return bytes_to_int(high(k), low(k)); }
    quint8 high(int k) const { return bytes_[static_cast<std::size_t>(2 * k)]; }
    quint8 low(int k) const { return bytes_[static_cast<std::size_t>(2 * k + 1)]; }
    // Registers low_word and low_word + 1 (the high word) as one signed value.
    qint32 long_value(int low_word) const
    {
        // bytes_to_long takes the least significant byte first, while a register arrives high byte
        // first, hence the order low, high, low, high. Registers 0x5678 and 0x1234 give
        // 0x12345678.
        return bytes_to_long(low(low_word), high(low_word), low(low_word + 1), high(low_word + 1));
    }

    // The next registers into the fields, in order.
    template <typename... Fields>
    void take(Fields&... fields)
    {
        ((fields = reg(next_++)), ...);
    }

private:
    std::span<const quint8> bytes_;
    // Moved on by take alone, one register per field. Successive take calls therefore continue
    // where the last one stopped, while reg, high, low and long_value leave the position as it is.
    int next_ = 0;
};

// Reads fields from a little-endian byte record in order.
class ByteRecordReader {
public:
    explicit ByteRecordReader(std::span<const quint8> bytes)
        : bytes_(bytes)
    {
    }
    void read(quint8& value) { value = next(); }
    void read(qint16& value)
    {
        // The low byte is fetched in a statement of its own because C++ does not fix the order in
        // which arguments are evaluated; two next() calls in one argument list could swap the
        // bytes.
        const quint8 low = next();
        value = bytes_to_int(next(), low);
    }
    void read(qint32& value)
    {
        // Three bytes are fetched beforehand for the same reason; the single next() left in the
        // call below can only be the fourth byte.
        const quint8 b0 = next();
        const quint8 b1 = next();
        const quint8 b2 = next();
        value = bytes_to_long(b0, b1, b2, next());
    }
    // The element type decides how far the position moves: an array of N quint8 takes N bytes, one
    // of qint16 takes 2 * N.
    template <typename T, std::size_t N>
    void read(std::array<T, N>& values)
    {
        for (T& v : values)
            read(v);
    }
    // A group is three leading fields and its value. Widths follow from the declared field types,
    // so changing a type in the data map shifts every field read after it.
    template <typename Group>
    void read_group(Group& group)
    {
        read(group.d0);
        read(group.d1);
        read(group.d2);
        read(group.valore);
    }
    template <typename... Fields>
    void take(Fields&... fields)
    {
        (read(fields), ...);
    }
    template <typename... Groups>
    void take_groups(Groups&... groups)
    {
        (read_group(groups), ...);
    }

private:
    // No bounds check: the span must hold as many bytes as the fields taken from it need.
    quint8 next() { return bytes_[static_cast<std::size_t>(position_++)]; }

    std::span<const quint8> bytes_;
    int position_ = 0;
};

// The data bytes of the answer in buffer_modbus.
std::span<const quint8> answer_data(int bytes)
{
    // This is a view into the shared answer buffer, not a copy, so the bytes must be used before
    // another request is sent.
    return std::span<const quint8>(buffer_modbus).subspan(kAnswerData, static_cast<std::size_t>(bytes));
}


// Reads the planned requests not answered yet; element first + k of a good
// answer is handed to store with its used registers. True once every request
// has been answered since the block was asked.
template <typename Store>
Task<bool> read_array(BlockReader block, int count, ArrayLayout layout, Store store)
{
    // A layout that cannot be used fails here as an unread block; plan_array_requests would merely
    // return an empty plan for it.
    if (!connesso_TCP || layout.stride < layout.used || layout.used < 1)
        co_return false;
    const std::vector<ArrayRequest> plan = plan_array_requests(count, layout);
    // Lists the requests as start+count, for example 1100+39 1140+29, so the text differs as soon
    // as a count or stride changes the plan.
    QStringList requests;
    for (const ArrayRequest& request : plan)
        requests << QStringLiteral("%1+%2").arg(request.start).arg(request.count);
    // The lambda refers to plan, layout and store in this coroutine's frame. They stay alive
    // because gather is awaited below instead of its task being returned.
    const auto ask = [&plan, &layout, &store](int part) -> Task<bool> {
        const ArrayRequest& request = plan[static_cast<std::size_t>(part)];
        const bool answered = co_await ask_registers(kReadHoldingRegisters, request.start, request.count);
        if (!answered)
            co_return false;
        const std::span<const quint8> data = answer_data(2 * request.count);
        // Elements lie a stride apart but only the used registers are passed on. With stride 10
        // and used 9, element k = 2 starts at byte 40 and has 18 bytes; the last element ends
        // exactly where the answer's data ends.
        for (int k = 0; k < request.elements; ++k)
            store(request.first + k, data.subspan(static_cast<std::size_t>(2 * layout.stride * k),
                                                  static_cast<std::size_t>(2 * layout.used)));
        co_return true;
    };
    co_return co_await gather(block, requests.join(QLatin1Char(' ')), static_cast<int>(plan.size()), ask);
}

// Spares the callers the cast from int to an unsigned index. It does not check n, so the caller
// must keep it within the array.
template <typename Array>
auto& element(Array& array, int n)
{
    return array[static_cast<std::size_t>(n)];
}

void store_recipe(int n, std::span<const quint8> bytes)
{
    // One reader runs through the whole recipe, so the take calls must stay in register order: the
    // parts start at registers 0, 8, 16, 26, 39, 52 and, with PID, 64 and 76.
    RegisterReader in(bytes);
    T_Ricetta_comburente& a = element(Ricetta_comburente, n);
    in.take(a.VVx0, a.VVx4, a.VVx5, a.VVx7, a.VVx8, a.VVx9, a.VVx10, a.VVx20);
    T_Ricetta_secondaria& s = element(Ricetta_secondaria, n);
    in.take(s.Vs0, s.Vs4, s.Vs5, s.Vs7, s.Vs8, s.Vs9, s.Vs10, s.Vs20);
    T_Ricetta_aspirazione& x = element(Ricetta_aspirazione, n);
    in.take(x.VAx0, x.VAx4, x.VAx5, x.VAx6, x.VAx7, x.VAx8, x.VAx9, x.VAx9b, x.VAx10, x.VAx20);
    // The two records follow one another with the same 13 registers each, 6 from the first take
    // and 7 from the second.
    for (T_Ricetta_coclea* c : {&element(Ricetta_coclea1, n), &element(Ricetta_coclea2, n)}) {
        in.take(c->CLx0, c->CLx1, c->CLx4, c->CLx5, c->CLx7, c->CLx9);
        in.take(c->CPx0, c->CPx1, c->CPx4, c->CPx5, c->CPx7, c->CPx9, c->CVx1);
    }
    T_Ricetta_tempi& t = element(Ricetta_tempi, n);
    in.take(t.T0_Time_preriscaldo, t.T2_Time_var, t.T3_Time_stabilizz, t.T4_Time_automan, t.T5_Time_mantenim,
            t.T6_Time_spegnim, t.T8_Time_pulizia_acc, t.T9_Time_pulizia_speg, t.T10_Time_pulizia_pausa,
            t.T11_Time_pulizia_lavoro, t.T12_Time_allarme, t.T14_Time_delay_man);
    // The length of the span tells whether PID registers were asked: 128 bytes without them, 162
    // with them. In the short case the PID arrays keep their contents.
    if (static_cast<int>(bytes.size()) < 2 * kRecipePidRegisters)
        return;
    for (T_Ricetta_PID* p : {&element(Ricetta_PID_vent, n), &element(Ricetta_PID_coclee, n)})
        in.take(p->Kp, p->Ki, p->Kd, p->Campionamento, p->Limite_OUT_min, p->Limite_OUT_max);
    T_Ricetta_PID_gen& g = element(Ricetta_PID_gen, n);
    in.take(g.P42_PID_delta_second, g.P43_PID_delta_terziaria, g.P11_PID_rapporto, g.P41_PID_delta_aspir,
            g.P26_PID_Biomassa);
}

void store_event(int n, std::span<const quint8> bytes)
{
    T_Evento_RTC& e = element(Evento_RTC, n);
    RegisterReader(bytes).take(e.HH, e.MM, e.Day_of_week, e.CMD);
}

void store_valve(int n, std::span<const quint8> bytes)
{
    // Nine fields for the nine registers of kValveRegisters; the two must change together.
    T_Valvola_miscelatrice& v = element(RS485_Valvole_Miscelatrici, n);
    RegisterReader(bytes).take(v.VM0_PMP_modo, v.THM_miscelatr, v.THX_miscelatr, v.KP1_pendenza,
                               v.KG_corr_day, v.KN_corr_night, v.THV_miscelatr, v.TV0_Time_Regolaz,
                               v.TV1_miscelatr);
}

// The events below the clock's registers, whatever count the controller
// reports: no request reaches the date and time.
Task<bool> read_events()
{
    // The smaller of two limits: the events the data map holds and those that fit below the
    // clock's registers. plan_array_requests cuts the reported count to it.
    const int capacity = std::min(kEventiRTCLast + 1, kClockEventRoom);
    const ArrayLayout layout{kEventBase, regs_evento_RTC, kEventRegisters, capacity, 2};
    return read_array(BlockReader::Evento_RTC, scheda_connessa.MAX_RTC_PROG, layout, store_event);
}

Task<bool> read_valves()
{
    return read_array(BlockReader::RS485_Valvole_Miscelatrici, scheda_connessa.MAX_VALV_MISCEL,
                      {kValveBase, regs_valvola, kValveRegisters, kValvoleLast + 1, 2}, store_valve);
}

// Registers r to r + 2 of a device block, alike in both layouts.
void decode_device_head(const RegisterReader& r, T_RS485_MB_IO& d)
{
    // Register 2 packs two values, the communication state in its high byte and the device type in
    // its low byte.
    d.Stato = r.reg(0);
    d.Sw_ver = r.reg(1);
    d.Stato_com = r.high(2);
    d.Tipo = r.low(2);
}

// The device's data registers from register first of its block, as many as
// the record holds.
void decode_device_data(const RegisterReader& r, int first, int data_registers, T_RS485_MB_IO& d)
{
    // The bound is repeated here because the decoders can be called directly with a larger count.
    // Entries of D3xreg beyond the count keep their old values.
    for (int k = 0; k < std::min(data_registers, kD3xregLast + 1); ++k)
        element(d.D3xreg, k) = r.reg(first + k);
}

using DeviceDecoder = void (*)(std::span<const quint8>, int, T_RS485_MB_IO&);

// The device table: fixed registers of the version's layout, then the data
// registers the log-in reported, as many as a record holds.
Task<bool> read_devices(int base, int fixed_registers, DeviceDecoder decode)
{
    const int stride = dim_MB_IO;
    // With a stride of 20, 9 fixed registers and 15 reported, at most 11 data registers are taken.
    // A stride below the fixed registers gives 0 here, and read_array then refuses the layout.
    const int data_registers =
        std::clamp(std::min<int>(registri_dispositivo_RS485[0], stride - fixed_registers), 0, kD3xregLast + 1);
    const ArrayLayout layout{base, stride, fixed_registers + data_registers, kDispositiviMBIOLast + 1, 3};
    // The lambda holds references to data_registers and decode, so this function has to await the
    // read; returning the task would leave them dangling.
    co_return co_await read_array(BlockReader::RS485_MB_IO, num_dispositivi_RS485, layout, [&](int n, std::span<const quint8> bytes) {
        decode(bytes, data_registers, element(RS485_MB_IO, n));
    });
}

int device_type_of(int device)
{
    // Device numbers outside the table give type 0 instead of an access past the array. For the
    // others the answer is whatever the last stored device block left there.
    if (device < 0 || device > kDispositiviMBIOLast)
        return 0;
    return element(RS485_MB_IO, device).Tipo;
}

} // namespace

int array_group_size(int count, int divisor)
{
    // Gives a usable step even for an empty array or a zero divisor, so a loop advancing by the
    // group size always moves on.
    if (count <= 0 || divisor <= 0)
        return 1;
    int group = count / divisor;
    // Comparing twice the remainder with the divisor rounds without fractions. 11 / 3 leaves 2,
    // and 4 > 3 raises 3 to 4; 5 / 2 is a tie and stays at the even 2; 7 / 2 is a tie at the odd 3
    // and becomes 4.
    const int twice_rest = 2 * (count % divisor);
    if (twice_rest > divisor || (twice_rest == divisor && group % 2 != 0))
        ++group;
    return std::max(group, 1);
}

std::vector<ArrayRequest> plan_array_requests(int count, const ArrayLayout& layout)
{
    std::vector<ArrayRequest> plan;
    if (layout.stride < 1 || layout.used < 1 || layout.used > layout.stride ||
        layout.used > kMaxRegistersPerRequest)
        return plan;
    // A negative count becomes 0 and yields an empty plan.
    const int elements = std::clamp(count, 0, layout.capacity);
    // Rounding may add a request beyond the divisor: 10 elements in thirds make groups of 3, 3, 3
    // and 1, while 11 make 4, 4 and 3.
    const int group = layout.divisor > 0 ? array_group_size(elements, layout.divisor) : 1;
    // Elements one request can carry: the last one needs only its used registers.
    const int per_request = (kMaxRegistersPerRequest - layout.used) / layout.stride + 1;
    for (int first = 0; first < elements; first += group) {
        const int group_end = std::min(first + group, elements);
        // Splits a group that exceeds one request. For stride 10 and used 9, (125 - 9) / 10 + 1 =
        // 12 elements fit, using 11 * 10 + 9 = 119 registers; a thirteenth would need 129.
        for (int from = first; from < group_end; from += per_request) {
            const int n = std::min(per_request, group_end - from);
            plan.push_back({from, n, layout.base + from * layout.stride, (n - 1) * layout.stride + layout.used});
        }
    }
    return plan;
}

void decode_MB_IO_device_1_5_3(std::span<const quint8> block, int data_registers, T_RS485_MB_IO& d)
{
    const RegisterReader r(block);
    decode_device_head(r, d);
    d.Dip_switch = r.high(3);
    d.Fail = r.low(3);
    // Input and Output are 32-bit here, low word first, filling registers 4 to 7; with Reg_out in
    // register 8 that makes the 9 fixed registers.
    d.Input = r.long_value(4);
    d.Output = r.long_value(6);
    d.Reg_out = r.reg(8);
    decode_device_data(r, kMBIOFixedRegisters_1_5_3, data_registers, d);
}

void decode_MB_IO_device_1_5_2(std::span<const quint8> block, int data_registers, T_RS485_MB_IO& d)
{
    const RegisterReader r(block);
    decode_device_head(r, d);
    // In this layout Input and Output are single bytes, 0 to 255, and Input stands where 1.5.3 has
    // Dip_switch. Only 6 registers precede the data registers.
    d.Input = r.high(3);
    d.Fail = r.low(3);
    d.Dip_switch = r.high(4);
    d.Output = r.low(4);
    d.Reg_out = r.reg(5);
    decode_device_data(r, kMBIOFixedRegisters_1_5_2, data_registers, d);
}

void decode_MB_IO_LOW_ERR(std::span<const quint8> data, int rx_bytes, T_RS485_MB_IO_LOW_ERR& record)
{
    // The first three registers are read unconditionally, so data must hold at least 6 bytes.
    const RegisterReader r(data);
    record.MB_status_fail = r.reg(0);
    record.MB_operation_fail = r.high(1);
    record.MB_debug_ID = r.low(1);
    record.MB_error = r.reg(2);
    // Each register carries two received bytes, the earlier one in its low byte.
    const int available = 2 * (static_cast<int>(data.size()) / 2 - kMBIOLowErrFixedRegisters);
    // Ten registers leave 2 * (10 - 3) = 14 received bytes, so a reported 20 is cut to 14. A
    // negative count stores nothing, and bytes beyond the count keep their old contents.
    const int bytes = std::clamp(std::min(rx_bytes, available), 0, kMBRxBufferLast + 1);
    for (int i = 0; i < bytes; ++i) {
        // Bytes 0 and 1 come from register 3, low then high, bytes 2 and 3 from register 4.
        const int k = kMBIOLowErrFixedRegisters + i / 2;
        element(record.MB_RX_buffer, i) = i % 2 == 0 ? r.low(k) : r.high(k);
    }
}

void decode_Meterbus_record(std::span<const quint8, kMeterbusRecordBytes> record, T_Meterbus_device& m)
{
    // The record has no offsets of its own: each field starts where the previous one ended, so the
    // order of these calls is the format. The span's fixed length makes the compiler demand a
    // 182-byte record.
    ByteRecordReader in(record);
    in.take(m.mb_0, m.modello_mbus, m.n_serie, m.mb_10, m.UTC_data, m.cod_errore);
    in.take_groups(m.gruppo_21, m.gruppo_28, m.gruppo_35, m.gruppo_42, m.temp_mandata, m.temp_ritorno,
                   m.diff_temp);
    in.take(m.Last_mem_date);
    in.take_groups(m.vc_44_umem, m.gruppo_76, m.c_44_umem, m.f_c4_10_umem);
    in.take(m.Next_mem_date);
    in.take_groups(m.vc_04_tot, m.vc_84_01_umese, m.gruppo_114, m.gruppo_121, m.c_04_att, m.c_84_01_mese,
                   m.gruppo_142, m.gruppo_149);
    in.take(m.mb_156, m.mb_164, m.mb_168, m.data_fabbr, m.mb_173, m.mb_177, m.mb_180);
}

Task<bool> decode_Ricette()
{
    // The recipe size follows the PID function at every read.
    const int size = scheda_connessa.PID_SUPPORTED ? size_ricetta_PID : size_ricetta;
    // Both the stride and the used registers switch with the PID flag; store_recipe recognises the
    // choice by the length it receives.
    const int used = scheda_connessa.PID_SUPPORTED ? kRecipePidRegisters : kRecipeRegisters;
    co_return co_await read_array(BlockReader::Ricette, scheda_connessa.MAX_RICETTE,
                                  {kRecipeBase, size, used, kRicetteLast + 1, 0}, store_recipe);
}

Task<bool> GET_Evento_RTC_1_5_3()
{
    return read_events();
}

Task<bool> GET_Evento_RTC_1_5_2()
{
    return read_events();
}

Task<bool> GET_RS485_Valvole_Miscelatrici_1_5_3()
{
    return read_valves();
}

Task<bool> GET_RS485_Valvole_Miscelatrici_1_5_2()
{
    return read_valves();
}

Task<bool> decode_RS485_Zentacontrol()
{
    // A single request, so nothing is gathered across passes: either all seven fields are replaced
    // or none.
    const bool answered = co_await ask_registers(kReadHoldingRegisters, kClimateStart, kClimateRegisters);
    if (!answered)
        co_return false;
    T_RS485_Zentacontrol& z = RS485_Zentacontrol;
    RegisterReader(answer_data(2 * kClimateRegisters))
        .take(z.KK0_giorno, z.KK1_notte, z.KKP1_pendenza, z.KKG_corr_day, z.KKN_corr_night, z.TI00_mode,
              z.TI01_temp);
    co_return true;
}

Task<bool> GET_RS485_MB_IO_1_5_3()
{
    return read_devices(base_MB_IO, kMBIOFixedRegisters_1_5_3, decode_MB_IO_device_1_5_3);
}

Task<bool> GET_RS485_MB_IO_1_5_2()
{
    return read_devices(kBaseMBIO_1_5_2, kMBIOFixedRegisters_1_5_2, decode_MB_IO_device_1_5_2);
}

Task<bool> GET_RS485_MB_IO_LOW_ERR_1_5_3()
{
    // The diagnostics are read in one request, so a longer block is cut to its first 125
    // registers.
    const int count = std::min<int>(dim_MB_IO_LOW_ERR, kMaxRegistersPerRequest);
    // Fewer than three registers would not cover the fixed fields that decode_MB_IO_LOW_ERR reads
    // without checking.
    if (!connesso_TCP || count < kMBIOLowErrFixedRegisters)
        co_return false;
    const bool answered = co_await ask_registers(kReadHoldingRegisters, kMBIOLowErrStart, count);
    if (!answered)
        co_return false;
    decode_MB_IO_LOW_ERR(answer_data(2 * count), registri_dispositivo_RS485[1], RS485_MB_IO_LOW_ERR);
    co_return true;
}

Task<bool> GET_Meterbus_device_1_5_3()
{
    const auto ask_meter = [](int n) -> Task<bool> {
        // The meter number goes in place of the start register, with a count of 1 and an expected
        // length of 182 bytes.
        const bool answered = co_await ask_block(kReadMeterRecord, n, 1, kMeterbusRecordBytes);
        if (answered)
            decode_Meterbus_record(answer_data(kMeterbusRecordBytes).first<kMeterbusRecordBytes>(),
                                   element(Meterbus_device, n));
        co_return answered;
    };
    // The plan text can be constant because the set of requests never varies: meters 0 to
    // kMeterbusReadCount - 1.
    co_return co_await gather(BlockReader::Meterbus_device, QStringLiteral("meters"), kMeterbusReadCount, ask_meter);
}

void install_array_decoders()
{
    // The decoding slot takes a decoder that serves both protocol versions; the numbered slots
    // take one per version. The diagnostics and the meters fill only their 1.5.3 slot.
    decoders_of(BlockReader::Ricette).decoding = decode_Ricette;
    decoders_of(BlockReader::Evento_RTC).decoder_1_5_3 = GET_Evento_RTC_1_5_3;
    decoders_of(BlockReader::Evento_RTC).decoder_1_5_2 = GET_Evento_RTC_1_5_2;
    decoders_of(BlockReader::RS485_Valvole_Miscelatrici).decoder_1_5_3 = GET_RS485_Valvole_Miscelatrici_1_5_3;
    decoders_of(BlockReader::RS485_Valvole_Miscelatrici).decoder_1_5_2 = GET_RS485_Valvole_Miscelatrici_1_5_2;
    decoders_of(BlockReader::RS485_Zentacontrol).decoding = decode_RS485_Zentacontrol;
    decoders_of(BlockReader::RS485_MB_IO).decoder_1_5_3 = GET_RS485_MB_IO_1_5_3;
    decoders_of(BlockReader::RS485_MB_IO).decoder_1_5_2 = GET_RS485_MB_IO_1_5_2;
    decoders_of(BlockReader::RS485_MB_IO_LOW_ERR).decoder_1_5_3 = GET_RS485_MB_IO_LOW_ERR_1_5_3;
    decoders_of(BlockReader::Meterbus_device).decoder_1_5_3 = GET_Meterbus_device_1_5_3;
    expansion_bus_lookup.device_type = device_type_of;
}
