// The compact controller: register map by option flags, the five decoders on
// answers laid out by hand, the alarm text, the names and their files, and
// the poll tick over the RTU master on an in-memory line.

#include "core/boileroptions.h"
#include "core/programsettings.h"
#include "core/wait.h"
#include "link/compactcontroller.h"
#include "link/connection.h"
#include "link/datamap_runtime.h"
#include "link/richieste.h"
#include "tests/link/rtutestsupport.h"

#include <QDir>

#include <optional>

namespace {

using P = T_parametri_ML;

// Builds the option array from the indices that are on: {6, 2} sets o[2] and o[6]. Indices must
// stay within 0 to 7, because operator[] does not check them.
std::array<bool, 8> flags(std::initializer_list<int> set)
{
    std::array<bool, 8> o{};
    for (int k : set)
        o[static_cast<size_t>(k)] = true;
    return o;
}

// Gives each test a freshly reset controller state and request table, with the built-in names
// loaded and the hooks installed. The state under test is global, so TearDown resets it again for
// whatever test runs next.
class CompactController : public RtuFixture {
protected:
    void SetUp() override
    {
        RtuFixture::SetUp();
        reset_compact_controller_state();
        richieste_query = {};
        exception_status = input_status = coils_status = 0;
        ML_carica_stringhe();
        install_compact_controller();
        // The decoder acts only when the connected board is of this type; a later test sets 15 and
        // sees the answers ignored.
        scheda_connessa.tipo_scheda = 4;
    }
    void TearDown() override
    {
        reset_compact_controller_state();
        richieste_query = {};
        connection_hooks = {};
        RtuFixture::TearDown();
    }

    // Makes a slave look identified without any traffic. The record in schede_RS485 and the
    // register map must come from the same flags, because an answer is laid out by the flags of
    // its slave and its length is judged against the map.
    void connect_slave(int slave, const std::array<bool, 8>& opzioni)
    {
        info_scheda r;
        r.tipo_scheda = 4;
        r.opzioni = opzioni;
        schede_RS485[slave] = r;
        ML_set_register_map(r);
        RS485_slave_id = static_cast<qint16>(slave);
        connesso_RS485 = true;
    }

    // An answer [slave][fc][byte count][registers] in ML_risposta.
    static void answer_registers(int slave, int fc, int count, int first_value)
    {
        ML_risposta.fill(0);
        ML_risposta[0] = static_cast<quint8>(slave);
        ML_risposta[1] = static_cast<quint8>(fc);
        ML_risposta[2] = static_cast<quint8>(2 * count);
        // Registers travel high byte first from byte 3 on. With first_value 1000, register 3 holds
        // 1003 (0x03EB), so byte 9 is 0x03 and byte 10 is 0xEB. The byte count above is a single
        // byte, so count may not exceed 127; the largest map used here has 98.
        for (int k = 0; k < count; ++k) {
            const int v = first_value + k;
            ML_risposta[3 + 2 * k] = static_cast<quint8>(v >> 8);
            ML_risposta[4 + 2 * k] = static_cast<quint8>(v & 0xFF);
        }
    }

    static qint16 column_of_row(int row, int column) { return richieste_query[row][column]; }
};

// One row per flag set: the counts and where the groups and the tail land.
struct MapCase {
    std::vector<int> set;
    int inputs;
    int holding;
    // An empty optional means that the field has no register under these flags.
    std::vector<std::pair<qint16 P::*, std::optional<int>>> places;
};

TEST_F(CompactController, RegisterMapFollowsEveryOptionFlag)
{
    // Registers 0 to 63 are fixed and a tail of 8 closes the map, giving 72. Between them come the
    // optional groups, in the order of flags 6 (10 registers), 7 (3), 3, 4 and 5 (2 each) and 2
    // (7), so all flags give 72 + 10 + 3 + 6 + 7 = 98. Flag 0 adds no register: it only gives
    // word_93 its place inside the group of flag 2. Flag 1 changes nothing here. Input registers
    // start at 12, with 1 more for flag 6, 1 for flag 7 and 8 for flag 2.
    const std::vector<MapCase> cases{
        {{}, 12, 72, {{&P::F16_TH_Fumi_off, 64}, {&P::A06_TH_Caldaia_alarm, 71}, {&P::PR00_Test_acc, {}}}},
        {{6}, 13, 82, {{&P::PR00_Test_acc, 64}, {&P::PR51_VAmax, 73}, {&P::F16_TH_Fumi_off, 74}}},
        {{7}, 13, 75, {{&P::word_77, 64}, {&P::word_79, 66}, {&P::F16_TH_Fumi_off, 67}}},
        {{3}, 12, 74, {{&P::DTO_POMPA2, 64}, {&P::DTF_POMPA2, 65}, {&P::F16_TH_Fumi_off, 66}}},
        {{4}, 12, 74, {{&P::word_82, 64}, {&P::word_83, 65}, {&P::F16_TH_Fumi_off, 66}}},
        {{5}, 12, 74, {{&P::word_88, 64}, {&P::word_89, 65}, {&P::TH_caldaia, 71}}},
        {{2}, 20, 79, {{&P::word_90, 64}, {&P::word_93, {}}, {&P::word_94, 68}, {&P::F16_TH_Fumi_off, 71}}},
        {{2, 0}, 20, 79, {{&P::word_93, 67}, {&P::word_96, 70}, {&P::F16_TH_Fumi_off, 71}}},
        {{0}, 12, 72, {{&P::word_93, {}}, {&P::F16_TH_Fumi_off, 64}}},
        {{1}, 12, 72, {{&P::F16_TH_Fumi_off, 64}}},
        {{6, 2}, 21, 89, {{&P::PR00_Test_acc, 64}, {&P::word_90, 74}, {&P::F16_TH_Fumi_off, 81}, {&P::A06_TH_Caldaia_alarm, 88}}},
        {{0, 1, 2, 3, 4, 5, 6, 7},
         22,
         98,
         {{&P::PR00_Test_acc, 64},
          {&P::word_77, 74},
          {&P::DTO_POMPA2, 77},
          {&P::word_82, 79},
          {&P::word_88, 81},
          {&P::word_90, 83},
          {&P::word_93, 86},
          {&P::F16_TH_Fumi_off, 90},
          {&P::A06_TH_Caldaia_alarm, 97}}},
    };
    for (const MapCase& c : cases) {
        std::array<bool, 8> o{};
        for (int k : c.set)
            o[static_cast<size_t>(k)] = true;
        info_scheda r;
        r.opzioni = o;
        ML_set_register_map(r);
        EXPECT_EQ(ML_num_input_reg, c.inputs) << c.set.size();
        EXPECT_EQ(ML_num_holding_reg, c.holding) << c.set.size();
        for (const auto& [field, place] : c.places)
            EXPECT_EQ(ML_register_of(field), place) << "case with " << c.set.size() << " flags";
        // The base registers never move; the tail names follow the map.
        EXPECT_EQ(ML_register_of(&P::VVx4), 10);
        EXPECT_EQ(ML_register_of(&P::P59_ritardo_livello), 63);
        // The tail is the last eight registers, so its first and last addresses follow from the
        // total: with 82 registers they are 74 and 81.
        EXPECT_EQ(ML_reg_F16_TH_Fumi_off, c.holding - 8);
        EXPECT_EQ(ML_reg_A06_TH_Caldaia_alarm, c.holding - 1);
    }
}

// Shows why a writer has to ask ML_register_of() and not trust the named address. After flag 6
// goes off, ML_reg_PR00_Test_acc still says 64, but in the new map register 64 belongs to
// F16_TH_Fumi_off, so a write through the old name would change another parameter.
TEST_F(CompactController, NamedAddressOfAGroupSwitchedOffKeepsItsValueButIsNotWritten)
{
    info_scheda r;
    r.opzioni = flags({6});
    ML_set_register_map(r);
    EXPECT_EQ(ML_reg_PR00_Test_acc, 64);
    r.opzioni = flags({});
    ML_set_register_map(r);
    EXPECT_EQ(ML_reg_PR00_Test_acc, 64);
    EXPECT_EQ(ML_register_of(&P::PR00_Test_acc), std::nullopt);
    EXPECT_EQ(ML_register_of(&P::word_84), std::nullopt); // no answer fills it
}

// Each register is answered with 1000 plus its own number, so the value found in a field tells
// which register it was read from. The same pairs are then checked against ML_register_of(), which
// ties reading and writing to one layout.
TEST_F(CompactController, HoldingRegistersFillTheRecordAtTheMapsPlaces)
{
    struct Case {
        std::array<bool, 8> opzioni;
        std::vector<std::pair<qint16 P::*, int>> expected; // field, register
    };
    const std::vector<Case> cases{
        {flags({}),
         {{&P::word_0, 0}, {&P::VVx0, 8}, {&P::word_9, 9}, {&P::VVx4, 10}, {&P::CVx1, 39},
          {&P::A05_Delta_modulazione, 40}, {&P::F40_TH_Caldaia_min, 41}, {&P::Pompa1, 43},
          {&P::A3_Pompa_ricircolo, 44}, {&P::PFC, 45}, {&P::T0_Time_preriscaldo, 46}, {&P::T14_Time_delay_man, 58},
          {&P::P2_Tentativi_accensione, 59}, {&P::P59_ritardo_livello, 63}, {&P::F16_TH_Fumi_off, 64},
          {&P::word_101, 68}, {&P::TH_caldaia, 69}, {&P::A04_TH_Caldaia_sicur, 70}, {&P::A06_TH_Caldaia_alarm, 71}}},
        {flags({6, 2, 0}),
         {{&P::PR00_Test_acc, 64}, {&P::PR51_VAmax, 73}, {&P::word_90, 74}, {&P::word_92, 76}, {&P::word_93, 77},
          {&P::word_94, 78}, {&P::word_96, 80}, {&P::F16_TH_Fumi_off, 81}, {&P::A06_TH_Caldaia_alarm, 88}}},
        // Without opzioni(0) the fourth register of the group is skipped, not
        // read into word_94: the tail stays where the map and the writes put it.
        {flags({2}), {{&P::word_92, 66}, {&P::word_94, 68}, {&P::F16_TH_Fumi_off, 71}}},
        {flags({7, 3, 4, 5}),
         {{&P::word_77, 64}, {&P::DTO_POMPA2, 67}, {&P::DTF_POMPA2, 68}, {&P::word_83, 70}, {&P::word_88, 71},
          {&P::TH_caldaia, 78}}},
    };
    for (const Case& c : cases) {
        parametri_ML = {};
        // Negative marks cannot come from the answer, whose values start at 1000. A field that
        // still holds its mark was skipped by the decoder and not overwritten with zero.
        parametri_ML.word_93 = -5;
        parametri_ML.PR00_Test_acc = -6;
        connect_slave(1, c.opzioni);
        // In a request column, 1 stands for asked and 2 for answered, as the checks after decoding
        // show.
        richieste_query[7][18] = 1;
        answer_registers(1, 3, ML_num_holding_reg, 1000);
        ML_decode_response();
        for (const auto& [field, reg] : c.expected)
            EXPECT_EQ(parametri_ML.*field, 1000 + reg) << "register " << reg;
        // What the decoder reads is what the parameter window writes.
        for (const auto& [field, reg] : c.expected)
            EXPECT_EQ(ML_register_of(field), reg);
        if (!c.opzioni[0]) {
            EXPECT_EQ(parametri_ML.word_93, -5);
        }
        if (!c.opzioni[6]) {
            EXPECT_EQ(parametri_ML.PR00_Test_acc, -6);
        }
        EXPECT_EQ(parametri_ML.word_84, 0);
        EXPECT_EQ(column_of_row(7, 18), 2);
        // Row 22 turns to 2 although it never asked, while row 23 stays 0, so the marking of this
        // column ends at row 22.
        EXPECT_EQ(column_of_row(22, 18), 2);
        EXPECT_EQ(column_of_row(23, 18), 0);
    }
}

// The three answers show the fields moving as groups appear. ML_Temp_fumi sits at register 8
// without options and at 13 with flag 2, because the group goes in ahead of it; ML_stato moves
// from 11 to 16 in the same way.
TEST_F(CompactController, InputRegistersFollowTheFlagsOfTheAnsweringSlave)
{
    connect_slave(1, flags({}));
    answer_registers(1, 4, 12, 500);
    ML_decode_response();
    EXPECT_EQ(ML_IR0, 500);
    EXPECT_EQ(ML_IR7, 507);
    EXPECT_EQ(ML_Temp_fumi, 508);
    EXPECT_EQ(ML_stato, 511);
    // The plain map has no register for this field, so it keeps its reset value. ML_Pres_camera
    // does the same below until flag 6 is on.
    EXPECT_EQ(ML_O2, 0);
    EXPECT_EQ(richieste_query[0][1], 2);

    connect_slave(1, flags({2}));
    answer_registers(1, 4, 20, 600);
    ML_decode_response();
    EXPECT_EQ(ML_IR12, 612);
    EXPECT_EQ(ML_Temp_fumi, 613);
    EXPECT_EQ(ML_stato, 616);
    EXPECT_EQ(ML_O2, 617);
    EXPECT_EQ(ML_IR21, 619);
    EXPECT_EQ(ML_Pres_camera, 0);

    connect_slave(1, flags({6, 7, 2}));
    answer_registers(1, 4, 22, 700);
    ML_decode_response();
    EXPECT_EQ(ML_Pres_camera, 717);
    EXPECT_EQ(ML_IR18, 718);
    EXPECT_EQ(ML_lambda, 720);
    EXPECT_EQ(ML_IR21, 721);
}

TEST_F(CompactController, BitWordsAndTheirColumns)
{
    connect_slave(1, flags({}));
    // Each function code fills its own word and marks its own column: 1 goes to column 3, 2 to
    // column 4 and 8 to column 2.
    const struct {
        int fc;
        qint32* word;
        int column;
    } cases[] = {{1, &coils_status, 3}, {2, &input_status, 4}, {8, &exception_status, 2}};
    for (const auto& c : cases) {
        ML_risposta.fill(0);
        // Four data bytes with the lowest first: 0x11 gives bits 0 and 4 and the final 0x80 gives
        // bit 31, together 0x80000011. Bit 31 makes the signed word negative, hence the unsigned
        // comparison below.
        const quint8 bytes[] = {1, static_cast<quint8>(c.fc), 4, 0x11, 0x00, 0x00, 0x80};
        std::copy(std::begin(bytes), std::end(bytes), ML_risposta.begin());
        richieste_query[3][c.column] = 1;
        ML_decode_response();
        EXPECT_EQ(static_cast<quint32>(*c.word), 0x80000011u) << c.fc;
        EXPECT_EQ(richieste_query[3][c.column], 2) << c.fc;
    }
}

// An answer that is too short, or that arrives while another kind of board is connected, must
// change neither the data nor the mark. The 1 left in the column keeps the request standing.
TEST_F(CompactController, AnswersThatCannotBeDecodedLeaveTheColumnAsked)
{
    connect_slave(1, flags({}));
    richieste_query[0][18] = 1;
    richieste_query[0][3] = 1;
    // Shorter than the map: the rest would come from an older answer's bytes.
    answer_registers(1, 3, 40, 1000);
    ML_decode_response();
    EXPECT_EQ(parametri_ML.word_0, 0);
    EXPECT_EQ(richieste_query[0][18], 1);
    // Only two data bytes, where the bit words are built from four; the word stays 0 although the
    // bytes received are all ones.
    const quint8 short_bits[] = {1, 1, 2, 0xFF, 0xFF};
    ML_risposta.fill(0);
    std::copy(std::begin(short_bits), std::end(short_bits), ML_risposta.begin());
    ML_decode_response();
    EXPECT_EQ(coils_status, 0);
    // Another kind of board connected: nothing is decoded.
    scheda_connessa.tipo_scheda = 15;
    answer_registers(1, 3, ML_num_holding_reg, 1000);
    ML_decode_response();
    EXPECT_EQ(parametri_ML.word_0, 0);
    EXPECT_EQ(richieste_query[0][18], 1);
}

TEST_F(CompactController, ExceptionAnswerShowsTheSlaveInPanelFour)
{
    connect_slave(1, flags({}));
    // In Modbus an exception answer repeats the function code with the top bit set, so 0x83 is a
    // refused function 3, followed by the exception code.
    const quint8 bytes[] = {1, 0x83, 2};
    std::copy(std::begin(bytes), std::end(bytes), ML_risposta.begin());
    ML_decode_response();
    EXPECT_EQ(status.panels.value(4), "Error: iCMD 1");
    // Write echoes and identification answers are ignored.
    status.panels.clear();
    ML_risposta[1] = 6;
    ML_decode_response();
    ML_risposta[1] = 17;
    ML_decode_response();
    EXPECT_TRUE(status.panels.isEmpty());
}

TEST_F(CompactController, AlarmTextNamesTheBitsThatAreSet)
{
    exception_status = 0;
    EXPECT_EQ(ML_testo_allarmi(), "");
    exception_status = (1 << 0) | (1 << 4);
    EXPECT_EQ(ML_testo_allarmi(), "Livello combustibile 1 / extra carico 1\r\nPortello aperto\r\n");
    // Bit 20 lies past the 14 built-in names and gives the not-found text, while bit 31 gives no
    // line at all. The shifts are unsigned because 1 << 31 does not fit in a signed int.
    exception_status = static_cast<qint32>((1u << 20) | (1u << 31));
    EXPECT_EQ(ML_testo_allarmi(), "*****STRING_NOT_FOUND*******\r\n");
}

TEST_F(CompactController, NamesComeFromTheLanguageOrTheBoilersOwnFile)
{
    // No language file has been written yet, so these are the built-in lists.
    EXPECT_EQ(ML_stati.size(), 18);
    EXPECT_EQ(get_enum_string(17, ML_stati), "Test");
    EXPECT_EQ(ML_allarmi.size(), 14);
    EXPECT_EQ(get_enum_string(13, ML_allarmi), "Interlock");

    // The names are read only when ML_carica_stringhe() runs, so both files must be in place
    // before the next call.
    QDir().mkpath(program_settings.language_path);
    write_file(program_settings.language_path + "ext_str_ML.ITA", "[STR_ML_stato]\r\nSTR_0=Spento\r\n");
    write_file(program_settings.language_path + "ext_alarms_ML.ITA",
               "[STR_alarm]\r\nSTR_0=Livello\r\nSTR_1=Termostato\r\n");
    ML_carica_stringhe();
    EXPECT_EQ(get_enum_string(0, ML_stati), "Spento");
    EXPECT_EQ(ML_stati.size(), 1); // the file's list replaces the built-in one
    EXPECT_EQ(get_enum_string(1, ML_allarmi), "Termostato");
    EXPECT_TRUE(log_texts().contains("Load STR_Errori_ML string =1"));

    write_file(data_path("allarmi_boiler.txt"), "[STR_alarm]\r\nSTR_0=Mio 0\r\nSTR_1=Mio 1\r\n");
    // A file named in the boiler's options wins over the alarm file of the language, which is
    // still there with "Termostato" at the same index. The option is global and is cleared once
    // the names are loaded.
    opzioni_caldaia.CUSTOM_ALARM_FILE = "allarmi_boiler.txt";
    ML_carica_stringhe();
    opzioni_caldaia.CUSTOM_ALARM_FILE.clear();
    EXPECT_EQ(get_enum_string(1, ML_allarmi), "Mio 1");
    EXPECT_FALSE(log_texts().contains("Loading " + program_settings.language_path + "ext_alarms_ML.ITA ......") &&
                 log_texts().count("Load STR_Errori_ML string =1") > 1);
}

TEST_F(CompactController, IdentifiedCompactControllerCompletesTheLinkAndAModuleDoesNot)
{
    EXPECT_TRUE(rs485_hooks.completes_connection(1, 4));
    for (int model : {1, 3, 6, 10, 13})
        EXPECT_FALSE(rs485_hooks.completes_connection(1, model)) << model;
    info_scheda r;
    r.opzioni = flags({6, 2});
    rs485_hooks.ML_set_register_map(r);
    // 72 base registers, 10 for flag 6 and 7 for flag 2.
    EXPECT_EQ(ML_num_holding_reg, 89);
}

// The poll on the in-memory line: the far end answers every read as the
// controller would, with register k holding 100 + k.
class CompactPoll : public CompactController {
protected:
    void SetUp() override
    {
        CompactController::SetUp();
        line.set_open(true);
        ticks_allowed = true;
        line.respond = [this](const QByteArray& request) {
            // Counted before the silent check, so requests that get no answer are in the tally
            // too.
            ++requests[static_cast<quint8>(request.at(1))];
            if (silent)
                return;
            const int fc = static_cast<quint8>(request.at(1));
            // Bytes 4 and 5 of a read request hold the count, high byte first. Function 8 carries
            // other data there, and its branch does not use count.
            const int count = (static_cast<quint8>(request.at(4)) << 8) | static_cast<quint8>(request.at(5));
            QByteArray a = request.left(2);
            if (fc == refused_fc) {
                a = request.left(1);
                a.append(static_cast<char>(fc | 0x80));
                a.append(static_cast<char>(2));
            } else if (fc == 1 || fc == 2) {
                // Bits 0, 2 and 31 are on. The bytes are cut or zero-padded to the length asked
                // for: 32 bits need (32 + 7) / 8 = 4 bytes, while 33 would need 5.
                const QByteArray bits =
                    QByteArray::fromHex("05000080").leftJustified((count + 7) / 8, '\0', true);
                a.append(static_cast<char>(bits.size()));
                a += bits;
            } else if (fc == 8) {
                a += QByteArray::fromHex("0405000080");
            } else {
                a.append(static_cast<char>(2 * count));
                for (int k = 0; k < count; ++k) {
                    // The high byte is fixed at zero, so 100 + k has to stay below 256; the 72
                    // registers of the plain map end at 171.
                    a.append(static_cast<char>(0));
                    a.append(static_cast<char>(100 + k));
                }
            }
            line.deliver_later(crc_frame(a.toHex(' ').constData()));
        };
        connect_slave(1, flags({}));
    }

    bool all_answered(int count)
    {
        // Waits for a number of answers and then for the line to be free. tick_answered() instead
        // waits for the queue to drain, which also happens when requests are given up without an
        // answer.
        return wait_until([&] { return RS485_risposte_num[0] >= count && !RS485_occupato; }, 3000);
    }

    bool tick_answered()
    {
        return wait_until([] { return !RS485_occupato && RS485_query_pendenti == 0; }, 5000);
    }

    QMap<int, int> requests;
    bool silent = false;
    int refused_fc = -1;
};

// The controller refuses its parameter record (exception 02): the record is
// asked once, the refusal is logged once as a refusal, and panel 4 says the
// link answers while the cyclic blocks go on; a window that asks for the
// record again has it asked again.
TEST_F(CompactPoll, RefusedRecordIsAskedOnceUntilAWindowAsksAgain)
{
    refused_fc = 3;
    richieste_query[9][18] = 1;
    for (int tick = 0; tick < 8; ++tick) {
        // Asked anew before each tick, since a completed refresh turns this mark to 2 and the
        // cyclic blocks would no longer be requested.
        richieste_query[5][0] = 1;
        Timer_poll485_Timer();
        ASSERT_TRUE(tick_answered()) << tick;
    }
    Timer_poll485_Timer();
    EXPECT_GE(requests.value(4), 4) << "the cyclic blocks were not read on";
    EXPECT_EQ(requests.value(3), 1) << "the refused record was asked again";
    const QStringList log = log_texts();
    EXPECT_EQ(log.filter(QStringLiteral("refused")).size(), 1) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log.filter(QStringLiteral("comunication packet lost")).size(), 0);
    EXPECT_EQ(status.panels.value(4), "Modbus OK");

    // Setting the mark back to 1 is how a window asks again; it lifts the refusal and brings
    // exactly one more request.
    richieste_query[9][18] = 1;
    Timer_poll485_Timer();
    ASSERT_TRUE(tick_answered());
    EXPECT_EQ(requests.value(3), 2);
}

TEST_F(CompactPoll, CyclicRowGetsTheFourBasicBlocksAndThenItsRefreshMark)
{
    richieste_query[5][0] = 1;
    richieste_query[9][18] = 1;
    Timer_poll485_Timer();
    // The panel already reads OK on the first tick, before any answer has come in; silence is
    // reported only after several ticks.
    EXPECT_EQ(status.panels.value(4), "Modbus OK");
    EXPECT_EQ((QList<int>{richieste_query[5][1], richieste_query[5][2], richieste_query[5][3], richieste_query[5][4]}),
              (QList<int>{1, 1, 1, 1}));
    EXPECT_TRUE(timer_poll485.enabled());
    EXPECT_EQ(timer_poll485.interval, kTimerPoll485Ms);
    // Five answers are due: the four basic blocks and the parameter record asked for by row 9.
    ASSERT_TRUE(all_answered(5));
    EXPECT_EQ(requests, (QMap<int, int>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {8, 1}}));

    Timer_poll485_Timer();
    EXPECT_EQ(static_cast<quint32>(coils_status), 0x80000005u);
    EXPECT_EQ(static_cast<quint32>(exception_status), 0x80000005u);
    // Register 11 holds 100 + 11, and TH_caldaia, at register 69 of the plain map, holds 169.
    EXPECT_EQ(ML_stato, 111);
    EXPECT_EQ(parametri_ML.TH_caldaia, 169);
    EXPECT_EQ(richieste_query[9][18], 2);
    // The four blocks were read after row 5 asked: its refresh mark becomes
    // 2, and only in the row that asked.
    EXPECT_EQ(richieste_query[5][0], 2);
    EXPECT_EQ(richieste_query[22][0], 0);
    EXPECT_EQ(ML_testo_allarmi().count("\r\n"), 2); // bits 0 and 2; bit 31 is not named
}

TEST_F(CompactPoll, SilentControllerIsNotReportedAsModbusOk)
{
    RS485_marker_wait_ms = 0; // the markers it never heard are given up at once
    silent = true;
    richieste_query[0][0] = 1;
    // The panel stays OK for kMLSilentTicks ticks and changes on the one after. Each pass waits
    // for the queue to drain, so silence builds up tick by tick and not from one long request.
    for (int tick = 0; tick < kMLSilentTicks; ++tick) {
        Timer_poll485_Timer();
        EXPECT_EQ(status.panels.value(4), "Modbus OK") << tick;
        wait_until([] { return !RS485_occupato && RS485_query_pendenti == 0; }, 5000);
    }
    Timer_poll485_Timer();
    EXPECT_EQ(status.panels.value(4), "Modbus Connection ERR");
    Timer_poll485_Timer();
    // Two ticks have now run in the error state, yet the loss is logged once.
    EXPECT_EQ(log_texts().count("ERROR: RS485 comunication packet lost"), 1);
    EXPECT_TRUE(timer_poll485.enabled()); // the link stays open and keeps asking
    EXPECT_EQ(richieste_query[0][1], 1);

    // Answers to the requests still queued put the panel right again.
    silent = false;
    ASSERT_TRUE(all_answered(1));
    Timer_poll485_Timer();
    // Recovery takes two ticks: the first after the answer still shows the error and the second
    // shows OK.
    EXPECT_EQ(status.panels.value(4), "Modbus Connection ERR");
    Timer_poll485_Timer();
    EXPECT_EQ(status.panels.value(4), "Modbus OK");
}

TEST_F(CompactPoll, TickAfterTheLinkHasGoneStopsTheTimer)
{
    // With the link flag down, the tick must switch off its own timer and send nothing, even
    // though a row is asking.
    connesso_RS485 = false;
    timer_poll485.set_enabled(true);
    richieste_query[0][0] = 1;
    Timer_poll485_Timer();
    EXPECT_FALSE(timer_poll485.enabled());
    EXPECT_EQ(status.panels.value(4), "Modbus Connection ERR");
    EXPECT_TRUE(log_texts().contains("ERROR: RS485 comunication packet lost"));
    EXPECT_EQ(requests.size(), 0);
}

TEST_F(CompactPoll, LongTraceIsEmptiedByTheTick)
{
    window.trace = QString(kMLTraceLimit, QLatin1Char('x'));
    Timer_poll485_Timer();
    // The limit is inclusive: a trace of exactly kMLTraceLimit characters is kept, and one more
    // character empties it completely. No row asks here, so the tick adds no text of its own to
    // the count.
    EXPECT_EQ(window.trace.size(), kMLTraceLimit);
    window.trace += "y";
    Timer_poll485_Timer();
    EXPECT_TRUE(window.trace.isEmpty());
}

} // namespace
