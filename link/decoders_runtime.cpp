/*
 * Fetches the controller's status, measurement, PID, analogue and clock blocks and copies the
 * answers into global records. A decoder awaits its request, gives up with false when that fails,
 * and otherwise copies the values out of the shared answer buffer without suspending again, so no
 * other coroutine on the same thread can refill the buffer halfway through. Tables of member
 * pointers tie registers to fields by position, which lets one helper serve several records.
 * scheda_connessa decides whether the PID loops and the analogue inputs are asked at all, and
 * install_runtime_decoders hands the decoders to their readers.
 */
#include "link/decoders_runtime.h"

#include "core/conversions.h"
#include "core/texttable.h"
#include "link/blockreaders.h"
#include "link/datamap_runtime.h"
#include "link/decodersteps.h"
#include "link/identity.h"

namespace {

constexpr int kStatoRuntimeStart = 0;
constexpr int kStatoRuntimeCount_1_5_3 = 25;
constexpr int kStatoRuntimeCount_1_5_2 = 21;
constexpr int kStatoRuntime2Start = 350;
constexpr int kStatoRuntime2Count_1_5_3 = 12;
constexpr int kStatoRuntime2Count_1_5_2 = 4;
constexpr int kMdataRealtimeStart = 100;
constexpr int kMdataRealtimeCount_1_5_3 = 35;
constexpr int kMdataRealtimeCount_1_5_2 = 29;
constexpr int kPidCount = 14;
constexpr int kPidVentoleStart = 200;
constexpr int kPidCocleeStart = 250;
constexpr int kPidO2Start = 300;
constexpr int kParCorrentiStart = 150;
constexpr int kStatoRuntimeSolareStart = 50;
constexpr int kStatoADCStart = 0;
constexpr int kStatoADCCountSecondGeneration = 8;
constexpr int kStatoADCCountThirdGeneration = 12;
constexpr int kStatoDACStart = 100;
constexpr int kStatoDACCount = 2;
constexpr int kDateTimeStart = 8100;
constexpr int kDateTimeCount = 5;
constexpr qint16 kSecondGeneration = 14;
constexpr qint16 kThirdGeneration = 15;
// Registers 19 (high word) and 20 (low word) of the runtime status.
constexpr int kSignalsHighRegister = 19;
constexpr int kSignalsLowRegister = 20;

using R = T_Stato_Runtime;
// The index in the table is the register number, so no entry may be moved or dropped: a shorter
// list still compiles but leaves a null member pointer at the end, which store_registers would
// then use. Signals spans two registers and is put together separately in read_stato_runtime.
constexpr RegisterFields<R, 19> kStatoRuntimeFields{
    &R::Status_ID,
    &R::Texaust,
    &R::Tflame,
    &R::Tboiler,
    &R::Treturn,
    &R::Ignition_tryes,
    &R::Toutside,
    &R::Tinside,
    &R::TVormex,
    &R::Portata_Litri_H,
    &R::Potenza_Istantanea_Kw_H,
    &R::AC_mains_Hz,
    &R::Network_speed,
    &R::Lambda,
    &R::Chamber_pa,
    &R::Time_left,
    &R::Stato_succ,
    &R::Tboiler_now,
    &R::Steam_Press,
};

using R2 = T_Stato_Runtime2;
// Entry k is register 350 + k: Temp_Mandata3, at index 8, comes from register 358.
constexpr RegisterFields<R2, kStatoRuntime2Count_1_5_3> kStatoRuntime2Fields{
    &R2::Temp_Mandata1,       &R2::Temp_Ritorno1, &R2::Temp_Mandata2, &R2::Temp_Ritorno2,
    &R2::Pressione_idraulica, &R2::Umidita,       &R2::DAC_Vmix1,     &R2::DAC_Vmix2,
    &R2::Temp_Mandata3,       &R2::Temp_Ritorno3, &R2::Temp_Mandata4, &R2::Temp_Ritorno4,
};
// What a 1.5.2 controller lacks of the second runtime status and marks as no data.
constexpr std::array<qint16 R2::*, 8> kStatoRuntime2Temperatures{
    &R2::Temp_Mandata1, &R2::Temp_Ritorno1, &R2::Temp_Mandata2, &R2::Temp_Ritorno2,
    &R2::Temp_Mandata3, &R2::Temp_Ritorno3, &R2::Temp_Mandata4, &R2::Temp_Ritorno4,
};

using P = T_PID_stato;
// One layout serves all three loops, and the start given to read_pid picks the loop: Uscita, at
// index 11, comes from register 211 for PID_ventole, 261 for PID_coclee and 311 for PID_O2.
constexpr RegisterFields<P, kPidCount> kPidFields{
    &P::Stato_PID,   &P::Valore_1,    &P::Valore_2, &P::Valore_3,      &P::Errore_acc,
    &P::Riservato_5, &P::Riservato_6, &P::Derivato, &P::Proporzionale, &P::Integrale,
    &P::Scansione,   &P::Uscita,      &P::Man_corr, &P::Fumi_t1,
};

using M = T_Mdata_realtime;
// Entry k is register 100 + k. Protocol 1.5.2 fills only the first 29 entries, up to MD_reg128, so
// the fields it does not deliver have to stay at the end of the table.
constexpr RegisterFields<M, kMdataRealtimeCount_1_5_3> kMdataRealtimeFields{
    &M::Vent_primaria,     &M::Vent_fumi,
    &M::Coclea1_TL,        &M::Coclea1_TP,
    &M::Coclea1_out,       &M::Coclea2_TL,
    &M::Coclea2_TP,        &M::Coclea2_out,
    &M::Perc_tempF_THFMAX, &M::Perc_tempU_a1tempcald,
    &M::Perc_tempU_tempF,  &M::Perc_C1_C2,
    &M::Griglia_TL,        &M::Griglia_TP,
    &M::Agitatore_TL,      &M::Agitatore_TP,
    &M::Vent_secondaria,   &M::Ceneri_TL,
    &M::Ceneri_TP,         &M::MD_reg119,
    &M::MD_reg120,         &M::MD_reg121,
    &M::MD_reg122,         &M::MD_reg123,
    &M::Perc_O2_L01,       &M::CorrO2_primaria,
    &M::CorrO2_secondaria, &M::CorrO2_coclee,
    &M::MD_reg128,         &M::Vent_terziaria,
    &M::MD_reg130,         &M::MD_reg131,
    &M::MD_reg132,         &M::MD_reg133,
    &M::MD_reg134,
};

using C = T_Par_correnti;
// Entry k is register 150 + k, which puts Minuti_ultima_pulizia, at index 8, in register 158.
constexpr RegisterFields<C, 9> kParCorrentiFields{
    &C::Ore_tot_giorni, &C::Ore_tot_ore, &C::Ore_tot_minuti, &C::Ore_parz_ore,          &C::Ore_parz_minuti,
    &C::PC_reg155,      &C::PC_reg156,   &C::PC_reg157,      &C::Minuti_ultima_pulizia,
};

using S = T_Stato_Runtime_solare;
constexpr RegisterFields<S, 4> kStatoRuntimeSolareFields{
    &S::Status_solare,
    &S::TSolare,
    &S::TBoiler,
    &S::TAccumulo,
};

// Asks a whole record's registers and stores them; false leaves it as it was.
template <typename Record, std::size_t N>
Task<bool> read_record(Record& record, const RegisterFields<Record, N>& fields, int start) {
    // The table's length is also the register count, so the request and the storing cannot
    // disagree. Both references are held across this wait: the record and the table must outlive
    // the task, as the global ones passed here do.
    const bool answered = co_await ask_registers(kReadHoldingRegisters, start, static_cast<int>(N));
    if (!answered)
        co_return false;
    store_registers(record, fields);
    co_return true;
}

// Serves both protocol versions, which differ only in count. It must be at least 21, because
// Signals is taken from register 20 whatever was asked.
Task<bool> read_stato_runtime(int count) {
    const bool answered = co_await ask_registers(kReadHoldingRegisters, kStatoRuntimeStart, count);
    if (!answered)
        co_return false;
    store_registers(Stato_Runtime, kStatoRuntimeFields);
    const int high = 2 * kSignalsHighRegister;
    const int low = 2 * kSignalsLowRegister;
    // A register arrives high byte first, while bytes_to_long wants the least significant byte
    // first, so data bytes 38 to 41 go in backwards. If they hold 01 02 03 04 (hex), Signals
    // becomes 0x01020304.
    Stato_Runtime.Signals =
        bytes_to_long(answer_byte(low + 1), answer_byte(low), answer_byte(high + 1), answer_byte(high));
    co_return true;
}

Task<bool> read_mdata_realtime(int count) {
    const bool answered = co_await ask_registers(kReadHoldingRegisters, kMdataRealtimeStart, count);
    if (!answered)
        co_return false;
    // Only registers that were asked for are copied. With a count of 29 the fields from
    // Vent_terziaria on keep their earlier values instead of taking bytes that are not part of
    // this answer.
    store_registers(Mdata_realtime, kMdataRealtimeFields, static_cast<std::size_t>(count));
    co_return true;
}

// The map passed as bits is written only after the answer has passed its checks, so a failed read
// leaves the last known bits standing.
Task<bool> read_bit_map(int fc, qint32& bits) {
    const bool answered = co_await ask_bit_map(fc);
    if (!answered)
        co_return false;
    bits = answer_bit_map();
    co_return true;
}

// A controller without PID loops is asked nothing and its loops stay as they are.
Task<bool> read_pid(T_PID_stato& loop, int start) {
    // Checked before any request goes out. The caller gets the same false for a controller without
    // loops as for a failed read.
    if (!scheda_connessa.PID_SUPPORTED)
        co_return false;
    co_return co_await read_record(loop, kPidFields, start);
}

// Stores the answer's registers into the first elements of an analogue array:
// as many as the controller reports, never more than were asked or fit.
template <std::size_t N> void store_analogue(std::array<qint16, N>& values, int reported, int asked) {
    // The lower bound turns a negative report into 0, asked keeps the loop inside the answer and N
    // keeps it inside the array. With 12 asked, 10 reported and room for both, elements 0 to 9 are
    // stored and the later ones keep their values.
    const int count = std::min({std::max(reported, 0), asked, static_cast<int>(N)});
    for (int i = 0; i < count; ++i)
        values[static_cast<std::size_t>(i)] = answer_register(i);
}

// Input registers of the analogue inputs by controller generation, 0 for any other type.
int analogue_input_registers(qint16 tipo_scheda) {
    if (tipo_scheda == kSecondGeneration)
        return kStatoADCCountSecondGeneration;
    if (tipo_scheda == kThirdGeneration)
        return kStatoADCCountThirdGeneration;
    return 0;
}

} // namespace

Task<bool> GET_Stato_Runtime_1_5_3() {
    return read_stato_runtime(kStatoRuntimeCount_1_5_3);
}

Task<bool> GET_Stato_Runtime_1_5_2() {
    return read_stato_runtime(kStatoRuntimeCount_1_5_2);
}

Task<bool> GET_Stato_Runtime2_1_5_3() {
    return read_record(Stato_Runtime2, kStatoRuntime2Fields, kStatoRuntime2Start);
}

Task<bool> GET_Stato_Runtime2_1_5_2() {
    const bool answered = co_await ask_registers(kReadHoldingRegisters, kStatoRuntime2Start, kStatoRuntime2Count_1_5_2);
    // The answer only decides whether the temperatures are marked; none of its registers is
    // copied. Pressione_idraulica, Umidita, DAC_Vmix1 and DAC_Vmix2 keep what they held.
    if (!answered)
        co_return false;
    for (qint16 R2::*field : kStatoRuntime2Temperatures)
        Stato_Runtime2.*field = kNoData;
    co_return true;
}

Task<bool> GET_Mdata_realtime_1_5_3() {
    return read_mdata_realtime(kMdataRealtimeCount_1_5_3);
}

Task<bool> GET_Mdata_realtime_1_5_2() {
    return read_mdata_realtime(kMdataRealtimeCount_1_5_2);
}

Task<bool> decode_exception_status() {
    return read_bit_map(kReadExceptionFlags, exception_status);
}

Task<bool> decode_input_status() {
    return read_bit_map(kReadDiscreteInputs, input_status);
}

Task<bool> decode_coils_status() {
    return read_bit_map(kReadCoils, coils_status);
}

Task<bool> decode_PID_ventole() {
    return read_pid(PID_ventole, kPidVentoleStart);
}

Task<bool> decode_PID_coclee() {
    return read_pid(PID_coclee, kPidCocleeStart);
}

Task<bool> decode_PID_O2() {
    return read_pid(PID_O2, kPidO2Start);
}

Task<bool> decode_Par_correnti() {
    return read_record(Par_correnti, kParCorrentiFields, kParCorrentiStart);
}

Task<bool> decode_Stato_Runtime_solare() {
    return read_record(Stato_Runtime_solare, kStatoRuntimeSolareFields, kStatoRuntimeSolareStart);
}

Task<bool> decode_stato_ADC() {
    // Taken once, before the wait, so that the same count governs the request and the limit on
    // storing even if scheda_connessa changes in between.
    const int count = analogue_input_registers(scheda_connessa.tipo_scheda);
    if (count == 0)
        co_return false;
    const bool answered = co_await ask_registers(kReadInputRegisters, kStatoADCStart, count);
    if (!answered)
        co_return false;
    // num_ingressi_analogici is read only now that the answer is here. If it is 0 or less, nothing
    // is stored and the result is still true.
    store_analogue(stato_ADC, num_ingressi_analogici, count);
    co_return true;
}

Task<bool> decode_stato_DAC() {
    const bool answered = co_await ask_registers(kReadInputRegisters, kStatoDACStart, kStatoDACCount);
    if (!answered)
        co_return false;
    store_analogue(stato_DAC, num_uscite_DAC, kStatoDACCount);
    co_return true;
}

Task<bool> decode_Date_Time() {
    const bool answered = co_await ask_registers(kReadHoldingRegisters, kDateTimeStart, kDateTimeCount);
    if (!answered)
        co_return false;
    // Registers 8100 to 8102 each pack two values, the low byte being the odd-numbered data byte:
    // 0x1E2D in 8100 gives secondo 0x2D = 45 and minuto 0x1E = 30. The bytes are taken as plain
    // binary numbers, with no range check.
    Date_Time.secondo = answer_byte(1);
    Date_Time.minuto = answer_byte(0);
    Date_Time.ora = answer_byte(3);
    Date_Time.giorno = answer_byte(2);
    Date_Time.mese = answer_byte(5);
    Date_Time.giorno_settimana = answer_byte(4);
    // The year fills a whole register, 8103, unlike the paired values before it.
    Date_Time.anno = answer_register(3);
    Date_Time.registro_8104 = answer_register(4);
    co_return true;
}

void install_runtime_decoders() {
    // These three assignments replace the whole slot, giving one decoder per protocol version and
    // leaving the last member empty. The ones below set only decoding and do not touch the rest of
    // their slot.
    decoders_of(BlockReader::Stato_Runtime) = {GET_Stato_Runtime_1_5_3, GET_Stato_Runtime_1_5_2, {}};
    decoders_of(BlockReader::Stato_Runtime2) = {GET_Stato_Runtime2_1_5_3, GET_Stato_Runtime2_1_5_2, {}};
    decoders_of(BlockReader::Mdata_realtime) = {GET_Mdata_realtime_1_5_3, GET_Mdata_realtime_1_5_2, {}};
    decoders_of(BlockReader::exception_status).decoding = decode_exception_status;
    decoders_of(BlockReader::input_status).decoding = decode_input_status;
    decoders_of(BlockReader::coils_status).decoding = decode_coils_status;
    decoders_of(BlockReader::PID_ventole).decoding = decode_PID_ventole;
    decoders_of(BlockReader::PID_coclee).decoding = decode_PID_coclee;
    decoders_of(BlockReader::PID_O2).decoding = decode_PID_O2;
    decoders_of(BlockReader::Par_correnti).decoding = decode_Par_correnti;
    decoders_of(BlockReader::Stato_Runtime_solare).decoding = decode_Stato_Runtime_solare;
    decoders_of(BlockReader::stato_ADC).decoding = decode_stato_ADC;
    decoders_of(BlockReader::stato_DAC).decoding = decode_stato_DAC;
    decoders_of(BlockReader::Date_Time).decoding = decode_Date_Time;
}
