// The runtime and status decoders through their readers, against a scripted
// peer on loopback: the request each block makes under each protocol
// version, where every register lands in the data map, the bit maps, the
// 8-bit date fields, what a 1.5.2 controller leaves alone or marks as no
// data, and that nothing changes when a read fails.

#include "link/blockreaders.h"
#include "link/datamap_runtime.h"
#include "link/decoders_runtime.h"
#include "link/identity.h"
#include "link/tcplink.h"

#include "tests/link/linktestsupport.h"
#include "tests/support/tasks.h"

#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <ostream>

namespace {

// Every record of the runtime data map, to see that a read changed nothing.
struct DataMapSnapshot {
    // The default initializers copy the globals at the moment of construction, so declaring a
    // snapshot is what takes it. The tests build one before the reads and compare it with a fresh
    // DataMapSnapshot{} afterwards. A new record of the data map must be added here too, or a
    // change to it would go unnoticed.
    T_Stato_Runtime stato_runtime = Stato_Runtime;
    T_Stato_Runtime2 stato_runtime2 = Stato_Runtime2;
    qint32 exception = exception_status;
    qint32 inputs = input_status;
    qint32 coils = coils_status;
    T_PID_stato pid_ventole = PID_ventole;
    T_PID_stato pid_coclee = PID_coclee;
    T_PID_stato pid_o2 = PID_O2;
    T_Mdata_realtime realtime = Mdata_realtime;
    T_Par_correnti par_correnti = Par_correnti;
    T_Stato_Runtime_solare solare = Stato_Runtime_solare;
    std::array<qint16, kStatoADCSize> adc = stato_ADC;
    std::array<qint16, kStatoDACSize> dac = stato_DAC;
    T_Date_Time date_time = Date_Time;

    // Compares member by member, so the record types held here must be comparable with ==
    // themselves.
    bool operator==(const DataMapSnapshot&) const = default;
};

// A request as the peer received it.
struct Request {
    // The three numbers that identify a Modbus read: function code, first register or bit, and how
    // many. The order matters, because the tables below fill it by position, as in {3, 350, 12}.
    int fc = 0;
    int start = 0;
    int count = 0;
    bool operator==(const Request&) const = default;
};

// The seven bytes of the Modbus TCP header, unit id included, come first, so the function code is
// byte 7 and the two 16-bit numbers follow with the high byte first. For example 03 01 5E 00 0C
// from byte 7 on gives {3, 350, 12}. The frame must hold at least 12 bytes. The cast to quint8
// keeps bytes from 0x80 up from turning negative before the shift.
Request parse(const QByteArray& frame) {
    const auto byte = [&](int i) { return static_cast<quint8>(frame.at(i)); };
    return {byte(7), (byte(8) << 8) | byte(9), (byte(10) << 8) | byte(11)};
}

// GoogleTest finds this overload by argument type and uses it to print a Request in a failure
// message, where it would otherwise show raw bytes.
void PrintTo(const Request& r, std::ostream* os) {
    *os << "fc " << r.fc << " start " << r.start << " count " << r.count;
}

// Holding register a answers 1000 + a, input register a 2000 + a, so every
// field shows which register it came from.
quint16 holding(int address) {
    // The highest address asked for in these tests is 8104, giving 9104, so bank values stay
    // positive when a field reads them as signed 16 bits.
    return static_cast<quint16>(1000 + address);
}
// The different base also shows when a block was read with the wrong function code: register 0 is
// 1000 as holding and 2000 as input.
quint16 input_register(int address) {
    return static_cast<quint16>(2000 + address);
}

// Builds a register reply starting at the unit id: 01, function code, byte count, then the
// registers with the high byte first. With holding as the source, the first register is 1000 and
// goes out as 03 E8. The byte count is a single byte, so count must not exceed 127. The index k
// passed to value counts from 0 within the reply and is not a register address.
QByteArray registers_pdu(int fc, int count, const std::function<quint16(int k)>& value) {
    QByteArray pdu;
    pdu.append('\x01').append(static_cast<char>(fc)).append(static_cast<char>(2 * count));
    // The source is called twice for one register, once per byte, so it must return the same value
    // both times.
    for (int k = 0; k < count; ++k)
        pdu.append(static_cast<char>(value(k) >> 8)).append(static_cast<char>(value(k) & 0xFF));
    return pdu;
}

// Starts every test from the same state: clean data map, only the runtime decoders installed, link
// open, and a peer that answers from the banks. The tests then change the version, the controller
// type or the answers as they need.
class RuntimeDecoders : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        reset_runtime_data();
        reset_identity_state();
        // Emptied before installing, so decoders left by another test cannot serve a block here.
        block_decoders = {};
        install_runtime_decoders();
        // These settings come after the resets so that they are what the test starts with. Version
        // 1.5.3 with type 15 gives the longer requests: 25 registers for the first status block
        // and 12 analogue inputs.
        scheda_connessa.Modbus_protocol_ver = "1.5.3";
        scheda_connessa.tipo_scheda = 15;
        scheda_connessa.PID_SUPPORTED = true;
        num_ingressi_analogici = 12;
        num_uscite_DAC = 2;
        open_link();
        answer_registers();
    }
    // The decoders and the data map are globals shared by the tests of the process, so they are
    // put back here as well as in SetUp. The base fixture goes last, mirroring the order in which
    // things were set up.
    void TearDown() override {
        block_decoders = {};
        reset_identity_state();
        reset_runtime_data();
        LinkFixture::TearDown();
    }

    // Registers from the banks above, changed where overrides say so; bit
    // maps with the given four bytes.
    void answer_registers(std::map<int, quint16> overrides = {}, QByteArray bits = hex("01 02 04 08")) {
        // The overrides and the bit bytes are captured by value because the peer calls this after
        // answer_registers has returned. A new call replaces the whole responder, so overrides
        // from an earlier call do not carry over.
        peer.respond = [this, overrides, bits](const QByteArray& frame) {
            const Request r = parse(frame);
            // Functions 1, 2 and 8 are the three bit map reads. They are answered with a byte
            // count of 4 whatever the request asked, which matches the 32 bits the readers want.
            if (r.fc == 1 || r.fc == 2 || r.fc == 8) {
                peer.send(mbap(hex("01") + QByteArray(1, static_cast<char>(r.fc)) + hex("04") + bits));
                return;
            }
            peer.send(mbap(registers_pdu(r.fc, r.count, [&](int k) {
                const int address = r.start + k;
                // Overrides apply to holding registers only; an input register always answers its
                // bank value, even at an address listed in overrides.
                if (r.fc == 4)
                    return input_register(address);
                const auto it = overrides.find(address);
                return it != overrides.end() ? it->second : holding(address);
            })));
        };
    }
    // Every request answered with the reply PDU that make builds for it.
    void answer_with(std::function<QByteArray(const Request&)> make) {
        // Replaces the responder set by answer_registers. An empty array from make means that
        // nothing is sent, which is how a silent controller is played.
        peer.respond = [this, make](const QByteArray& frame) {
            const QByteArray pdu = make(parse(frame));
            if (!pdu.isEmpty())
                peer.send(mbap(pdu));
        };
    }
    // Decodes what the peer has recorded since the list was last cleared, in order of arrival, so
    // comparing the whole list also catches a surplus request.
    QList<Request> requests() const {
        QList<Request> out;
        for (const QByteArray& frame : peer.requests)
            out.append(parse(frame));
        return out;
    }
    // Each field against the register it must hold (bank values).
    static void expect_registers(std::initializer_list<std::pair<qint16, int>> fields) {
        // The pairs copy the field values when the list is built, so the call must come after the
        // read being checked. It suits only registers that were not overridden. The counter n
        // gives the position in the list, as the name of the field is not known here.
        int n = 0;
        for (const auto& [field, address] : fields) {
            EXPECT_EQ(field, static_cast<qint16>(holding(address)))
                << "field " << n << " register " << address;
            ++n;
        }
    }
};

// One reader with the request expected under each version. The reader is a plain function pointer,
// so the same table can drive the tests that run through all blocks.
struct ReaderCase {
    const char* name;
    Task<bool> (*reader)();
    Request request_1_5_3;
    Request request_1_5_2;
};

// The version changes the length of three blocks only: Stato_Runtime (25 or 21), Stato_Runtime2
// (12 or 4) and Mdata_realtime (35 or 29). The rows also rest on the values from SetUp: 12
// analogue inputs belong to type 15, and the PID rows need PID_SUPPORTED.
const ReaderCase kReaders[] = {
    {"Stato_Runtime", GET_Stato_Runtime, {3, 0, 25}, {3, 0, 21}},
    {"Stato_Runtime2", GET_Stato_Runtime2, {3, 350, 12}, {3, 350, 4}},
    {"exception_status", GET_exception_status, {8, 0, 32}, {8, 0, 32}},
    {"input_status", GET_input_status, {2, 0, 32}, {2, 0, 32}},
    {"coils_status", GET_coils_status, {1, 0, 32}, {1, 0, 32}},
    {"PID_ventole", GET_PID_ventole, {3, 200, 14}, {3, 200, 14}},
    {"PID_coclee", GET_PID_coclee, {3, 250, 14}, {3, 250, 14}},
    {"PID_O2", GET_PID_O2, {3, 300, 14}, {3, 300, 14}},
    {"Mdata_realtime", GET_Mdata_realtime, {3, 100, 35}, {3, 100, 29}},
    {"Par_correnti", GET_Par_correnti, {3, 150, 9}, {3, 150, 9}},
    {"Stato_Runtime_solare", GET_Stato_Runtime_solare, {3, 50, 4}, {3, 50, 4}},
    {"stato_ADC", GET_stato_ADC, {4, 0, 12}, {4, 0, 12}},
    {"stato_DAC", GET_stato_DAC, {4, 100, 2}, {4, 100, 2}},
    {"Date_Time", GET_Date_Time, {3, 8100, 5}, {3, 8100, 5}},
};

TEST_F(RuntimeDecoders, EachBlockAsksItsRegistersUnderBothVersions) {
    for (const char* version : {"1.5.3", "1.5.2"}) {
        scheda_connessa.Modbus_protocol_ver = version;
        for (const ReaderCase& c : kReaders) {
            SCOPED_TRACE(std::string(c.name) + " " + version);
            // Cleared for each reader, so the comparison below demands exactly one request and not
            // merely that the right one is among them.
            peer.requests.clear();
            EXPECT_TRUE(finish(c.reader()));
            // Turned into a QString to compare the text; comparing two char pointers would compare
            // addresses.
            const Request asked = QString(version) == "1.5.3" ? c.request_1_5_3 : c.request_1_5_2;
            EXPECT_EQ(requests(), QList<Request>{asked});
        }
    }
    // Checked once at the end, so it covers the successful reads of all blocks under both
    // versions.
    EXPECT_TRUE(notes.messages.isEmpty());
}

TEST_F(RuntimeDecoders, RuntimeStatusRegistersAndSignalsUnderBothVersions) {
    for (const char* version : {"1.5.3", "1.5.2"}) {
        SCOPED_TRACE(version);
        scheda_connessa.Modbus_protocol_ver = version;
        // Both versions must yield the same values, so without this the second pass could succeed
        // on what the first one left behind.
        Stato_Runtime = {};
        ASSERT_TRUE(finish(GET_Stato_Runtime()));
        // A reference to the global, so it shows what the read has just stored.
        const T_Stato_Runtime& s = Stato_Runtime;
        expect_registers({{s.Status_ID, 0},
                          {s.Texaust, 1},
                          {s.Tflame, 2},
                          {s.Tboiler, 3},
                          {s.Treturn, 4},
                          {s.Ignition_tryes, 5},
                          {s.Toutside, 6},
                          {s.Tinside, 7},
                          {s.TVormex, 8},
                          {s.Portata_Litri_H, 9},
                          {s.Potenza_Istantanea_Kw_H, 10},
                          {s.AC_mains_Hz, 11},
                          {s.Network_speed, 12},
                          {s.Lambda, 13},
                          {s.Chamber_pa, 14},
                          {s.Time_left, 15},
                          {s.Stato_succ, 16},
                          {s.Tboiler_now, 17},
                          {s.Steam_Press, 18}});
        // Registers 19 and 20 form one 32-bit number: 1019 * 65536 + 1020 = 66782204. Register 20
        // is also the last of the 21 asked under 1.5.2, so the shorter request still covers both
        // halves.
        EXPECT_EQ(s.Signals, 1019 * 65536 + 1020);
    }
}

TEST_F(RuntimeDecoders, SignalsTakeRegister19AsTheHighWord) {
    // The first two cases tell the halves apart, since swapping the words would exchange their
    // results. The last three cover the sign, which comes from the top bit of register 19: 0x8000
    // 0x0000 is the smallest qint32 and 0x7FFF 0xFFFF the largest.
    const struct {
        quint16 r19, r20;
        qint32 value;
    } cases[] = {
        {1, 0, 65536},
        {0, 1, 1},
        {0xFFFF, 0xFFFF, -1},
        {0x8000, 0x0000, std::numeric_limits<qint32>::min()},
        {0x7FFF, 0xFFFF, std::numeric_limits<qint32>::max()},
    };
    for (const auto& c : cases) {
        answer_registers({{19, c.r19}, {20, c.r20}});
        ASSERT_TRUE(finish(GET_Stato_Runtime()));
        EXPECT_EQ(Stato_Runtime.Signals, c.value) << c.r19 << " " << c.r20;
    }
}

TEST_F(RuntimeDecoders, RegistersAreSignedAndReservedValuesPassUnchanged) {
    // As signed 16 bits 0x8300 is 33536 - 65536 = -32000, the same number that marks a circuit
    // temperature as no data, and 0x82FF is its neighbour -32001. Both must arrive as plain
    // numbers, without being replaced or clamped.
    answer_registers({{0, 0x8000}, {1, 0x8300}, {2, 0xFFFF}, {3, 0x7FFF}, {4, 0x82FF}});
    ASSERT_TRUE(finish(GET_Stato_Runtime()));
    EXPECT_EQ(Stato_Runtime.Status_ID, -32768);
    EXPECT_EQ(Stato_Runtime.Texaust, -32000);
    EXPECT_EQ(Stato_Runtime.Tflame, -1);
    EXPECT_EQ(Stato_Runtime.Tboiler, 32767);
    EXPECT_EQ(Stato_Runtime.Treturn, -32001);
}

TEST_F(RuntimeDecoders, SecondRuntimeStatusUnderBothVersions) {
    ASSERT_TRUE(finish(GET_Stato_Runtime2()));
    const T_Stato_Runtime2& s = Stato_Runtime2;
    expect_registers({{s.Temp_Mandata1, 350},
                      {s.Temp_Ritorno1, 351},
                      {s.Temp_Mandata2, 352},
                      {s.Temp_Ritorno2, 353},
                      {s.Pressione_idraulica, 354},
                      {s.Umidita, 355},
                      {s.DAC_Vmix1, 356},
                      {s.DAC_Vmix2, 357},
                      {s.Temp_Mandata3, 358},
                      {s.Temp_Ritorno3, 359},
                      {s.Temp_Mandata4, 360},
                      {s.Temp_Ritorno4, 361}});

    // 1.5.2 has none of these: whatever its four registers hold, the eight
    // circuit temperatures become no data and the rest keeps the 1.5.3 values.
    scheda_connessa.Modbus_protocol_ver = "1.5.2";
    // Values far from both the bank and -32000, so a register stored by mistake would be seen.
    answer_registers({{350, 55}, {351, 44}, {352, 33}, {353, 22}});
    ASSERT_TRUE(finish(GET_Stato_Runtime2()));
    for (qint16 t : {s.Temp_Mandata1, s.Temp_Ritorno1, s.Temp_Mandata2, s.Temp_Ritorno2, s.Temp_Mandata3,
                     s.Temp_Ritorno3, s.Temp_Mandata4, s.Temp_Ritorno4})
        EXPECT_EQ(t, -32000);
    // The 1.5.2 request covers only 350 to 353, so these four fields can only still hold what the
    // first read stored.
    expect_registers(
        {{s.Pressione_idraulica, 354}, {s.Umidita, 355}, {s.DAC_Vmix1, 356}, {s.DAC_Vmix2, 357}});
}

TEST_F(RuntimeDecoders, RealTimeDataUnderBothVersions) {
    const T_Mdata_realtime& m = Mdata_realtime;
    ASSERT_TRUE(finish(GET_Mdata_realtime()));
    expect_registers({{m.Vent_primaria, 100},     {m.Vent_fumi, 101},
                      {m.Coclea1_TL, 102},        {m.Coclea1_TP, 103},
                      {m.Coclea1_out, 104},       {m.Coclea2_TL, 105},
                      {m.Coclea2_TP, 106},        {m.Coclea2_out, 107},
                      {m.Perc_tempF_THFMAX, 108}, {m.Perc_tempU_a1tempcald, 109},
                      {m.Perc_tempU_tempF, 110},  {m.Perc_C1_C2, 111},
                      {m.Griglia_TL, 112},        {m.Griglia_TP, 113},
                      {m.Agitatore_TL, 114},      {m.Agitatore_TP, 115},
                      {m.Vent_secondaria, 116},   {m.Ceneri_TL, 117},
                      {m.Ceneri_TP, 118},         {m.MD_reg119, 119},
                      {m.MD_reg120, 120},         {m.MD_reg121, 121},
                      {m.MD_reg122, 122},         {m.MD_reg123, 123},
                      {m.Perc_O2_L01, 124},       {m.CorrO2_primaria, 125},
                      {m.CorrO2_secondaria, 126}, {m.CorrO2_coclee, 127},
                      {m.MD_reg128, 128},         {m.Vent_terziaria, 129},
                      {m.MD_reg130, 130},         {m.MD_reg131, 131},
                      {m.MD_reg132, 132},         {m.MD_reg133, 133},
                      {m.MD_reg134, 134}});

    // The grate's work time is register 112 whole, not a mix with 111.
    answer_registers({{111, 0x0064}, {112, 0x0005}});
    // The two registers differ so that a mix would show: the low byte of 111 placed above the low
    // byte of 112, for instance, would give 0x6405 = 25605 instead of 5.
    ASSERT_TRUE(finish(GET_Mdata_realtime()));
    EXPECT_EQ(m.Perc_C1_C2, 100);
    EXPECT_EQ(m.Griglia_TL, 5);

    // 1.5.2 stores 100 to 128; the tertiary air and what follows keep their values.
    scheda_connessa.Modbus_protocol_ver = "1.5.2";
    // Under 1.5.2 the request is 29 registers from 100, so 128 is the last one and the 13 set for
    // 129 is never asked for. The overrides mark both ends of the stored range.
    answer_registers({{100, 11}, {128, 12}, {129, 13}});
    // This has to be a copy, because m is a reference and follows the read. It holds the bank
    // values from the previous 1.5.3 read, 1129 for the tertiary air and 1134 for the last
    // register.
    const T_Mdata_realtime before = m;
    ASSERT_TRUE(finish(GET_Mdata_realtime()));
    EXPECT_EQ(m.Vent_primaria, 11);
    EXPECT_EQ(m.MD_reg128, 12);
    EXPECT_EQ(m.Vent_terziaria, before.Vent_terziaria);
    EXPECT_EQ(m.MD_reg134, before.MD_reg134);
}

TEST_F(RuntimeDecoders, PidCurrentAndSolarRecords) {
    for (const char* version : {"1.5.3", "1.5.2"}) {
        SCOPED_TRACE(version);
        scheda_connessa.Modbus_protocol_ver = version;
        // The addresses are the same under both versions, so the records are cleared to make the
        // second pass prove its own reads.
        reset_runtime_data();
        ASSERT_TRUE(finish(GET_PID_ventole()));
        ASSERT_TRUE(finish(GET_PID_coclee()));
        ASSERT_TRUE(finish(GET_PID_O2()));
        ASSERT_TRUE(finish(GET_Par_correnti()));
        ASSERT_TRUE(finish(GET_Stato_Runtime_solare()));
        // The full field order is checked on this loop. For the other two the first and last
        // fields are enough to show that their 14 registers went to their own record: 200 to 213
        // and 300 to 313.
        const T_PID_stato& p = PID_coclee;
        expect_registers({{p.Stato_PID, 250},
                          {p.Valore_1, 251},
                          {p.Valore_2, 252},
                          {p.Valore_3, 253},
                          {p.Errore_acc, 254},
                          {p.Riservato_5, 255},
                          {p.Riservato_6, 256},
                          {p.Derivato, 257},
                          {p.Proporzionale, 258},
                          {p.Integrale, 259},
                          {p.Scansione, 260},
                          {p.Uscita, 261},
                          {p.Man_corr, 262},
                          {p.Fumi_t1, 263}});
        expect_registers({{PID_ventole.Stato_PID, 200}, {PID_ventole.Fumi_t1, 213}});
        expect_registers({{PID_O2.Stato_PID, 300}, {PID_O2.Fumi_t1, 313}});
        const T_Par_correnti& c = Par_correnti;
        expect_registers({{c.Ore_tot_giorni, 150},
                          {c.Ore_tot_ore, 151},
                          {c.Ore_tot_minuti, 152},
                          {c.Ore_parz_ore, 153},
                          {c.Ore_parz_minuti, 154},
                          {c.PC_reg155, 155},
                          {c.PC_reg156, 156},
                          {c.PC_reg157, 157},
                          {c.Minuti_ultima_pulizia, 158}});
        const T_Stato_Runtime_solare& s = Stato_Runtime_solare;
        expect_registers({{s.Status_solare, 50}, {s.TSolare, 51}, {s.TBoiler, 52}, {s.TAccumulo, 53}});
    }
}

TEST_F(RuntimeDecoders, PidLoopsAskNothingWithoutTheFlag) {
    ASSERT_TRUE(finish(GET_Par_correnti())); // the reply flag of the last request is set
    scheda_connessa.PID_SUPPORTED = false;
    // A value no read has put there, so clearing or refilling the record would show in the
    // comparison. It must be set before the snapshot is taken.
    PID_ventole.Uscita = 7;
    peer.requests.clear();
    const DataMapSnapshot before;
    EXPECT_FALSE(finish(GET_PID_ventole()));
    EXPECT_FALSE(finish(GET_PID_coclee()));
    EXPECT_FALSE(finish(GET_PID_O2()));
    EXPECT_TRUE(peer.requests.isEmpty());
    EXPECT_EQ(DataMapSnapshot{}, before);
}

TEST_F(RuntimeDecoders, BitMapsTakeTheFirstByteAsLeastSignificant) {
    // The bytes 01 02 04 08 are all different, so any other byte order gives another number than
    // 0x08040201. With 80 as the last byte, bit 31 is set and the result is negative: 0x80000001
    // is the smallest qint32 plus 1. Neighbouring cases differ in value, so a read that stored
    // nothing would fail.
    const struct {
        const char* bytes;
        qint32 value;
    } cases[] = {
        {"01 00 00 80", std::numeric_limits<qint32>::min() + 1}, // bits 0 and 31
        {"01 02 04 08", 0x08040201},
        {"00 00 00 00", 0},
        {"FF FF FF FF", -1},
    };
    for (const char* version : {"1.5.3", "1.5.2"}) {
        scheda_connessa.Modbus_protocol_ver = version;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.bytes) + " " + version);
            // The same four bytes answer all three functions, so one expected value serves the
            // three maps.
            answer_registers({}, hex(c.bytes));
            ASSERT_TRUE(finish(GET_coils_status()));
            ASSERT_TRUE(finish(GET_input_status()));
            ASSERT_TRUE(finish(GET_exception_status()));
            EXPECT_EQ(coils_status, c.value);
            EXPECT_EQ(input_status, c.value);
            EXPECT_EQ(exception_status, c.value);
        }
    }
}

TEST_F(RuntimeDecoders, DateAndTimeSplitTheFirstThreeRegistersIntoBytes) {
    // 8100 minute 30 / second 45, 8101 day 7 / hour 9, 8102 weekday 4 / month 3.
    answer_registers({{8100, 0x1E2D}, {8101, 0x0709}, {8102, 0x0403}, {8103, 2025}, {8104, 0xFFFF}});
    ASSERT_TRUE(finish(GET_Date_Time()));
    // The fields run from the low byte to the high byte of each register: 0x1E2D gives second 0x2D
    // = 45, then minute 0x1E = 30. The last two registers are stored whole and signed, so 0xFFFF
    // becomes -1.
    EXPECT_EQ(Date_Time, (T_Date_Time{45, 30, 9, 7, 3, 4, 2025, -1}));

    // The 8-bit fields are unsigned.
    answer_registers({{8100, 0xFF80}, {8101, 0x0000}, {8102, 0x8001}, {8103, 0x8000}, {8104, 0}});
    ASSERT_TRUE(finish(GET_Date_Time()));
    EXPECT_EQ(Date_Time, (T_Date_Time{0x80, 0xFF, 0, 0, 1, 0x80, -32768, 0}));
}

TEST_F(RuntimeDecoders, AnalogueInputsByControllerTypeAndReportedCount) {
    // The controller type sets the length of the request: 12 for type 15, 8 for type 14, and no
    // request for the other types tried. The reported count only limits what is stored, to the
    // smaller of the two: type 15 reporting 3 asks 12 and stores 3, type 14 reporting 31 asks 8
    // and stores 8.
    const struct {
        qint16 type;
        qint16 reported;
        int asked;  // registers in the request, 0 for none
        int stored; // elements taken from the answer
    } cases[] = {
        {15, 12, 12, 12}, {14, 8, 8, 8},     {15, 3, 12, 3}, {14, 0, 8, 0},
        {14, 31, 8, 8},   {15, 255, 12, 12}, {0, 12, 0, 0},  {4, 8, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " reported " << c.reported);
        // The bank starts at 2000, so a 7 afterwards marks an element that the read did not touch.
        stato_ADC.fill(7);
        scheda_connessa.tipo_scheda = c.type;
        num_ingressi_analogici = c.reported;
        peer.requests.clear();
        // The result tells whether a block was read, not whether anything was stored: type 14
        // reporting 0 inputs still returns true.
        EXPECT_EQ(finish(GET_stato_ADC()), c.asked != 0);
        const QList<Request> asked = c.asked != 0 ? QList<Request>{Request{4, 0, c.asked}} : QList<Request>{};
        EXPECT_EQ(requests(), asked);
        for (int i = 0; i < kStatoADCSize; ++i)
            EXPECT_EQ(stato_ADC[i], i < c.stored ? 2000 + i : 7) << "element " << i;
    }
}

TEST_F(RuntimeDecoders, AnalogueOutputsByReportedCount) {
    // The stored count is the smaller of the reported count and 2, so 11 and 200 store two
    // elements and 0 stores none, while the read itself still succeeds.
    const struct {
        qint16 reported;
        int stored;
    } cases[] = {{2, 2}, {1, 1}, {0, 0}, {11, 2}, {200, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported);
        stato_DAC.fill(7);
        num_uscite_DAC = c.reported;
        ASSERT_TRUE(finish(GET_stato_DAC()));
        // The outputs start at input register 100, hence 2100 + i.
        for (int i = 0; i < kStatoDACSize; ++i)
            EXPECT_EQ(stato_DAC[i], i < c.stored ? 2100 + i : 7) << "element " << i;
    }
}

TEST_F(RuntimeDecoders, FailedReadsLeaveTheDataMapAsItWas) {
    // A previous good read of every block.
    for (const ReaderCase& c : kReaders)
        ASSERT_TRUE(finish(c.reader())) << c.name;
    // In the two replies of wrong length the byte count agrees with the data that follows, so only
    // a comparison with the requested length can reject them. Their 0x11 filler would appear as
    // 0x1111 = 4369 in a register, which no good read here has stored.
    const struct {
        const char* what;
        std::function<QByteArray(const Request&)> reply;
    } failures[] = {
        {"exception reply",
         [](const Request& r) {
             // A Modbus exception repeats the function code with the top bit set, so a refused
             // function 3 comes back as 0x83, followed by the exception code.
             return hex("01") + QByteArray(1, static_cast<char>(r.fc | 0x80)) + hex("02");
         }},
        {"one register short",
         [](const Request& r) {
             // A bit map is sent with 3 bytes instead of 4, a register block with one register
             // less: 22 bytes instead of 24 for 12 registers.
             const int bytes = r.fc <= 2 || r.fc == 8 ? 3 : 2 * r.count - 2;
             return hex("01") + QByteArray(1, static_cast<char>(r.fc)) +
                    QByteArray(1, static_cast<char>(bytes)) + QByteArray(bytes, '\x11');
         }},
        {"one byte too many",
         [](const Request& r) {
             // An odd number of bytes, 25 for 12 registers, or 5 bytes for a bit map.
             const int bytes = r.fc <= 2 || r.fc == 8 ? 5 : 2 * r.count + 1;
             return hex("01") + QByteArray(1, static_cast<char>(r.fc)) +
                    QByteArray(1, static_cast<char>(bytes)) + QByteArray(bytes, '\x11');
         }},
        {"another function code",
         [](const Request& r) { return registers_pdu(r.fc == 3 ? 4 : 3, r.count, holding); }},
    };
    for (const char* version : {"1.5.3", "1.5.2"}) {
        // The map still holds the values of the good 1.5.3 reads in the second pass, so a failed
        // 1.5.2 read that marked the circuit temperatures as no data would be caught as well.
        scheda_connessa.Modbus_protocol_ver = version;
        for (const auto& f : failures) {
            answer_with(f.reply);
            for (const ReaderCase& c : kReaders) {
                SCOPED_TRACE(std::string(c.name) + ", " + f.what + ", " + version);
                const DataMapSnapshot before;
                peer.requests.clear();
                EXPECT_FALSE(finish(c.reader()));
                // Exactly one request also means that a bad reply does not make the reader ask
                // again.
                EXPECT_EQ(peer.requests.size(), 1);
                EXPECT_EQ(DataMapSnapshot{}, before);
            }
        }
    }
}

TEST_F(RuntimeDecoders, NoReplyEndsOnTheTimeOutAndStoresNothing) {
    ASSERT_TRUE(finish(GET_coils_status())); // the controller sends the ids back; then it is silent
    answer_with([](const Request&) { return QByteArray(); });
    start_ticking();
    peer.requests.clear();
    // Taken after the good read, so the coils hold a real value that a read without an answer must
    // not clear.
    const DataMapSnapshot before;
    EXPECT_FALSE(finish(GET_Stato_Runtime()));
    EXPECT_FALSE(finish(GET_coils_status()));
    EXPECT_FALSE(finish(GET_Date_Time()));
    // The requests travel over a socket, so the last one may reach the peer after its reader has
    // ended. The wait gives it time to arrive, and the check that follows expects one request per
    // reader, with no repeats.
    wait_until([this] { return peer.requests.size() == 3; }, 2000);
    EXPECT_EQ(peer.requests.size(), 3);
    EXPECT_EQ(DataMapSnapshot{}, before);
}

TEST_F(RuntimeDecoders, ClosedLinkSendsNothingAndStoresNothing) {
    ASSERT_TRUE(finish(GET_Stato_Runtime())); // the reply flag of the last request is set
    // Only the flag changes; the test does not close the connection itself. The readers must
    // therefore go by the flag before they send.
    connesso_TCP = false;
    peer.requests.clear();
    const DataMapSnapshot before;
    // Runs through all the blocks, so a reader that sends regardless of the flag fails here, and a
    // request it made would show in the check below.
    for (const ReaderCase& c : kReaders)
        EXPECT_FALSE(finish(c.reader())) << c.name;
    EXPECT_TRUE(peer.requests.isEmpty());
    EXPECT_EQ(DataMapSnapshot{}, before);
}

} // namespace
