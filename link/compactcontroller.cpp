/*
 * Polls the compact controller over RS485 and turns its answers into global values, flags and
 * names. While the link is up, a tick of Timer_poll485_Timer first decodes the waiting answers,
 * then queues reads for the columns that richieste_query still asks for. ML_decode_response passes
 * an answer by its function code to a decoder, which checks the length, fills the globals and
 * marks the column as served. Decoders and parameter addresses share one layout, derived from the
 * option flags, so the register map has to be set at identification, through the hook that
 * install_compact_controller joins.
 */
#include "link/compactcontroller.h"

#include "core/boileroptions.h"
#include "core/conversions.h"
#include "core/programlog.h"
#include "core/programsettings.h"
#include "core/signalsalarms.h"
#include "core/textfile.h"
#include "link/cliente.h"
#include "link/connection.h"
#include "link/datamap_runtime.h"
#include "link/linkports.h"
#include "link/refusedrequest.h"
#include "link/richieste.h"
#include "link/rs485ident.h"
#include "link/rtumaster.h"

#include <algorithm>
#include <vector>

TextTable ML_stati;
TextTable ML_allarmi;
T_parametri_ML parametri_ML;
T_parametri_ML file_parametri_ML;

qint16 ML_IR0, ML_IR1, ML_IR2, ML_IR3, ML_IR4, ML_IR5, ML_IR6, ML_IR7;
qint16 ML_IR8, ML_IR9, ML_IR10, ML_IR11, ML_IR12;
qint16 ML_Temp_fumi, ML_Temp_caldaia, ML_Temp_boiler, ML_stato, ML_Pres_camera, ML_IR18, ML_O2, ML_lambda, ML_IR21;

// The counts of a map with no option on: 12 input registers, and 64 base plus 8 tail holding
// registers, which make 72.
qint16 ML_num_input_reg = 12;
qint16 ML_num_holding_reg = 72;
qint16 ML_reg_PR00_Test_acc, ML_reg_PR04_Set_press, ML_reg_PR01_Set_press, ML_reg_PR02_Range_press,
    ML_reg_PR03_aspira_adj, ML_reg_PR30_Press_min, ML_reg_PR31_Press_max, ML_reg_PR40_Time_allar, ML_reg_PR50_VAmin,
    ML_reg_PR51_VAmax;
qint16 ML_reg_word_77, ML_reg_word_78, ML_reg_word_79;
qint16 ML_reg_DTO_POMPA2, ML_reg_DTF_POMPA2;
qint16 ML_reg_word_82, ML_reg_word_83;
qint16 ML_reg_word_88, ML_reg_word_89;
qint16 ML_reg_F16_TH_Fumi_off, ML_reg_F18_TH_Fumi_on, ML_reg_F21_TH_Fumi_fast, ML_reg_F22_TH_Fumi_max,
    ML_reg_word_101, ML_reg_TH_caldaia, ML_reg_A04_TH_Caldaia_sicur, ML_reg_A06_TH_Caldaia_alarm;

// The decoders read this shared buffer, so drain_answers has to copy an answer here before it
// calls ML_decode_response.
std::array<quint8, kMLRispostaSize> ML_risposta{};

namespace {

using P = T_parametri_ML;
const QString kCrLf = QStringLiteral("\r\n");
// Rows 0 to 22 of the request-flag table are served.
constexpr int kRowsServed = 23;

// Ticks of the poll since it last took an answer of the controller.
int ticks_without_answer = 0;
// Keeps a long silence to one log line; a tick that finds the link healthy again clears it.
bool silence_logged = false;
// The map the parameter window writes with: that of the last identification.
MLRegisterMap current_map;

// The register groups of the parameter record; base fields sit at their own
// register, the others at a position inside their group.
enum class Group { base, pressione, gruppo_7, pompa2, gruppo_4, gruppo_5, gruppo_2, word_93, tail };

// The field is a pointer to member, so the same row serves to store a decoded value and to look up
// the field's address in ML_register_of.
struct FieldPlace {
    qint16 P::*field;
    Group group;
    int position;
};

// Where every field of the parameter record comes from.
const std::vector<FieldPlace>& parameter_layout()
{
    // Built on the first call and kept. word_84 to word_87 have no row here, so no answer fills
    // them and ML_register_of gives nothing for them.
    static const std::vector<FieldPlace> layout = [] {
        std::vector<FieldPlace> l;
        // The list order is the register order, not that of the record: 64 fields take registers 0
        // to 63, while TH_caldaia and the A04 and A06 fields sit in the tail. A field inserted
        // here would shift each one after it.
        int reg = 0;
        for (qint16 P::*f :
             {&P::word_0, &P::tot_giorni, &P::tot_ore, &P::tot_minuti, &P::parz_ore, &P::parz_minuti, &P::word_6,
              &P::word_7, &P::VVx0, &P::word_9, &P::VVx4, &P::VVx5P1, &P::VVx5P2, &P::VVx5, &P::VVx7, &P::VVx8,
              &P::VVx9, &P::VVx10, &P::VVx20, &P::VAx0, &P::VAx4, &P::VAx5P1, &P::VAx5P2, &P::VAx5, &P::VAx7,
              &P::VAx8, &P::VAx9, &P::VAx9b, &P::VAx10, &P::VAx20, &P::CLx0, &P::CLx1, &P::CLx4, &P::CLx5P1,
              &P::CLx5P2, &P::CLx5, &P::CLx7, &P::CLx9, &P::CPER, &P::CVx1, &P::A05_Delta_modulazione,
              &P::F40_TH_Caldaia_min, &P::F41_TH_Caldaia_max, &P::Pompa1, &P::A3_Pompa_ricircolo, &P::PFC,
              &P::T0_Time_preriscaldo, &P::T1_Time_precarica, &P::T2_Time_var, &P::T3_Time_stabilizz,
              &P::T4_Time_automan, &P::T5_Time_mantenim, &P::T6_Time_spegnim, &P::T8_Time_pulizia_acc,
              &P::T9_Time_pulizia_speg, &P::T10_Time_pulizia_pausa, &P::T11_Time_pulizia_lavoro,
              &P::T12_Time_allarme, &P::T14_Time_delay_man, &P::P2_Tentativi_accensione, &P::P3_Modo_OFF_ta,
              &P::P8_Spegnimento, &P::P61_Modo_riserva, &P::P59_ritardo_livello})
            l.push_back({f, Group::base, reg++});
        // first is the position of the first listed field inside its group, which lets gruppo_2 be
        // entered in two pieces around word_93.
        const auto group = [&l](Group g, std::initializer_list<qint16 P::*> fields, int first = 0) {
            int position = first;
            for (qint16 P::*f : fields)
                l.push_back({f, g, position++});
        };
        group(Group::pressione, {&P::PR00_Test_acc, &P::PR04_Set_press, &P::PR01_Set_press, &P::PR02_Range_press,
                                 &P::PR03_aspira_adj, &P::PR30_Press_min, &P::PR31_Press_max, &P::PR40_Time_allar,
                                 &P::PR50_VAmin, &P::PR51_VAmax});
        group(Group::gruppo_7, {&P::word_77, &P::word_78, &P::word_79});
        group(Group::pompa2, {&P::DTO_POMPA2, &P::DTF_POMPA2});
        group(Group::gruppo_4, {&P::word_82, &P::word_83});
        group(Group::gruppo_5, {&P::word_88, &P::word_89});
        group(Group::gruppo_2, {&P::word_90, &P::word_91, &P::word_92});
        // word_93 has its own group value because it needs a second option. Without that option
        // its register is skipped, not closed up: with gruppo_2 at 64, word_92 is at 66 and
        // word_94 at 68 either way.
        group(Group::word_93, {&P::word_93}, 3);
        group(Group::gruppo_2, {&P::word_94, &P::word_95, &P::word_96}, 4);
        group(Group::tail, {&P::F16_TH_Fumi_off, &P::F18_TH_Fumi_on, &P::F21_TH_Fumi_fast, &P::F22_TH_Fumi_max,
                            &P::word_101, &P::TH_caldaia, &P::A04_TH_Caldaia_sicur, &P::A06_TH_Caldaia_alarm});
        return l;
    }();
    return layout;
}

std::optional<int> group_start(Group g, const MLRegisterMap& m)
{
    switch (g) {
    case Group::base:
        return 0;
    case Group::pressione:
        return m.pressione;
    case Group::gruppo_7:
        return m.gruppo_7;
    case Group::pompa2:
        return m.pompa2;
    case Group::gruppo_4:
        return m.gruppo_4;
    case Group::gruppo_5:
        return m.gruppo_5;
    case Group::gruppo_2:
        return m.gruppo_2;
    case Group::word_93:
        // Counted from the start of gruppo_2, to which position 3 is then added.
        return m.word_93 ? m.gruppo_2 : std::nullopt;
    case Group::tail:
        return m.tail;
    }
    return std::nullopt;
}

std::optional<int> place_of(const FieldPlace& p, const MLRegisterMap& m)
{
    const std::optional<int> start = group_start(p.group, m);
    if (!start)
        return std::nullopt;
    // With pressione starting at 64, PR30_Press_min at position 5 gives register 69.
    return *start + p.position;
}

// The input-register variables in answer order, with the flag that switches
// each group on (-1: always there).
struct InputGroup {
    int flag;
    std::vector<qint16*> variables;
};

const std::vector<InputGroup>& input_layout()
{
    // The groups without a flag hold 8 + 4 = 12 variables, flag 2 adds 5 + 3, and flags 6 and 7
    // add one each. ml_register_map counts the same sums for num_input_reg, so a change here needs
    // the same change there.
    static const std::vector<InputGroup> layout{
        {-1, {&ML_IR0, &ML_IR1, &ML_IR2, &ML_IR3, &ML_IR4, &ML_IR5, &ML_IR6, &ML_IR7}},
        {2, {&ML_IR8, &ML_IR9, &ML_IR10, &ML_IR11, &ML_IR12}},
        {-1, {&ML_Temp_fumi, &ML_Temp_caldaia, &ML_Temp_boiler, &ML_stato}},
        {6, {&ML_Pres_camera}},
        {7, {&ML_IR18}},
        {2, {&ML_O2, &ML_lambda, &ML_IR21}},
    };
    return layout;
}

TextTable builtin_stati()
{
    // The position is the state number that ML_stato holds, so the order is fixed: row 7 is
    // "Normale", row 13 "Allarme".
    return {QStringLiteral("Off"),
            QStringLiteral("CheckUp"),
            QStringLiteral("Preriscaldo"),
            QStringLiteral("Precarica"),
            QStringLiteral("Accensione"),
            QStringLiteral("Stabilizzazione"),
            QStringLiteral("Recupero accensione"),
            QStringLiteral("Normale"),
            QStringLiteral("Pulizia periodica"),
            QStringLiteral("Modulazione"),
            QStringLiteral("Mantenimento"),
            QStringLiteral("Mantenimento ON"),
            QStringLiteral("Sicurezza"),
            QStringLiteral("Allarme"),
            QStringLiteral("Spegnimento accidentale"),
            QStringLiteral("Spegnimento"),
            QStringLiteral("Pulizia finale"),
            QStringLiteral("Test")};
}

TextTable builtin_allarmi()
{
    // The position is the bit number in exception_status; the 14 names stand for bits 0 to 13.
    return {QStringLiteral("Livello combustibile 1 / extra carico 1"),
            QStringLiteral("Termostato sicurezza"),
            QStringLiteral("Sonda temperatura caldaia"),
            QStringLiteral("Sonda temperatura fumi"),
            QStringLiteral("Portello aperto"),
            QStringLiteral("Mancata accensione"),
            QStringLiteral("Spegnimento accidentale"),
            QStringLiteral("Extra temperatura"),
            QStringLiteral("Tramoggia/Silos aperto"),
            QStringLiteral("Press camera combustione"),
            QStringLiteral("AC main Hz"),
            QStringLiteral("Sonda pressione camera comb."),
            QStringLiteral("Allarme"),
            QStringLiteral("Interlock")};
}

// Loads the language's file base.<code>, logging as the start-up does.
bool load_language_table(const QString& base)
{
    write_log_program(QStringLiteral("Loading ") + program_settings.language_path + base + QStringLiteral(".") +
                      language_state.language_code + QStringLiteral(" ......"));
    // The callers take their rows from righe_file right after this, before another import is made.
    return IMPORT_language_file(language_file_path(base)) > 0;
}

// The boiler's own alarm file: a name of more than 5 characters, looked for
// in the data folder and never outside it. The index of the last row read.
std::optional<int> load_custom_alarms(const QString& name)
{
    // Blanks around the name do not count towards its length, so an option filled with blanks
    // means no file.
    if (name.trimmed().size() <= 5)
        return std::nullopt;
    write_log_program(QStringLiteral("Loading alarm file ") + name + QStringLiteral(" ......"));
    const QString path = percorso_file_personalizzato(name);
    if (path.isEmpty()) {
        write_log_program(QStringLiteral("ERROR (IMPORT_language_file): Unable to open ") + name);
        return std::nullopt;
    }
    if (IMPORT_language_file(path) == 0)
        return std::nullopt;
    const int last = load_string_list(QStringLiteral("STR_alarm"), righe_file, ML_allarmi);
    write_log_program(QStringLiteral("USER Alarm signal file: ") + name + QStringLiteral(" found: STR_alarm string =") +
                      QString::number(last));
    return last;
}

bool is_compact_connected()
{
    return scheda_connessa.tipo_scheda == kCompactModel;
}

// The column the answer being decoded has just read, -1 while none has.
int column_just_read = -1;

void mark_column(int column)
{
    // One answer serves the whole column: 2 replaces the flag of each served row, whether that row
    // had asked or not.
    for (int row = 0; row < kRowsServed; ++row)
        richieste_query[row][column] = 2;
    column_just_read = column;
}

// The cyclic refresh of each row (column 0): the first request of the poll
// queued after its ask was taken up (0 while it is not), and which of the
// four blocks it stands for (columns 1 to 4) have been read by requests from
// that one on. An ask made after a tick has queued its reads is taken up by
// the next tick, so its blocks are all read after it; the row is done once
// each of them has been.
struct CyclicAsk {
    // Request numbers start at 1, which leaves 0 free to mean that no ask is under way.
    quint64 first_request = 0;
    quint32 read = 0; // a bit per column
};
std::array<CyclicAsk, kRowsServed> cyclic_asks{};
// Bits 1 to 4 make 30. Reads of columns 3, 4, 1 and 2 in turn build it up as 8, 24, 26 and 30.
constexpr quint32 kAllCyclicBlocks = 0b11110; // columns 1 to 4

// The number the next request queued will have among every request queued.
quint64 next_request_number()
{
    // Requests taken plus those pending are all that were queued so far: with 5 taken and 2
    // pending the next is number 8. An ask taken up now then does not count the answer to request
    // 7, which was queued before it.
    return RS485_queries_taken + static_cast<quint64>(RS485_query_pendenti) + 1;
}

void take_up_cyclic_asks()
{
    // Read before the tick queues its own requests, so that these already count for the asks taken
    // up here.
    const quint64 first = next_request_number();
    for (int row = 0; row < kRowsServed; ++row) {
        CyclicAsk& ask = cyclic_asks[static_cast<size_t>(row)];
        // An ask that was served or withdrawn loses its progress, so a later one starts from
        // nothing.
        if (richieste_query[row][0] != 1) {
            ask = {};
            continue;
        }
        // An ask already under way keeps its first number and the blocks it has read so far.
        if (ask.first_request == 0)
            ask = {first, 0};
        // Repeated at each tick while the row still asks, even for blocks already read, so the
        // four reads go on until the row is done.
        for (int column = 1; column <= 4; ++column)
            richieste_query[row][column] = 1;
    }
}

// The block of the column was read by the request numbered request: it
// counts for every row whose ask was taken up before that request was
// queued.
void count_cyclic_read(int column, quint64 request)
{
    // Leaves out column 18, which is no part of the cyclic refresh, and the -1 of an answer that
    // filled nothing.
    if (column < 1 || column > 4 || request == 0)
        return;
    for (int row = 0; row < kRowsServed; ++row) {
        CyclicAsk& ask = cyclic_asks[static_cast<size_t>(row)];
        if (ask.first_request == 0 || request < ask.first_request)
            continue;
        if (richieste_query[row][0] != 1) { // the window took its ask back
            ask = {};
            continue;
        }
        ask.read |= quint32{1} << column;
        if (ask.read == kAllCyclicBlocks) {
            // With the ask cleared as well, a new 1 in column 0 starts over with a new request
            // number.
            richieste_query[row][0] = 2;
            ask = {};
        }
    }
}

// The column whose block the poll reads with the function code (every read
// starts at 0); -1 for none.
int column_of_read(int fc)
{
    switch (fc) {
    case 1:
        return 3;
    case 2:
        return 4;
    case 3:
        return 18;
    case 4:
        return 1;
    case 8:
        return 2;
    default:
        return -1;
    }
}

// Data bytes the answer says it carries.
int byte_count()
{
    return ML_risposta[2];
}

qint16 answer_register(int k)
{
    // Two bytes a register from byte 3 on: k = 0 reads bytes 3 and 4. The largest map has 98
    // holding registers, so k = 97 reads bytes 197 and 198, still inside ML_risposta.
    return bytes_to_int(ML_risposta[3 + 2 * k], ML_risposta[4 + 2 * k]);
}

// The 32-bit bit word of bytes 3 to 6; nothing for an answer shorter than that.
bool decode_bit_word(qint32& target, int column)
{
    // An answer turned away here leaves the target and the flags as they were, so a column still
    // asked for is requested again at the next tick.
    if (!is_compact_connected() || byte_count() < 4)
        return false;
    target = bytes_to_long(ML_risposta[3], ML_risposta[4], ML_risposta[5], ML_risposta[6]);
    mark_column(column);
    return true;
}

const std::array<bool, 8>& options_of(int slave)
{
    static const std::array<bool, 8> none{};
    // A slave number outside 1 to kSchedeRS485Last gets the set with no option on instead of being
    // used as an index.
    return slave >= 1 && slave <= kSchedeRS485Last ? schede_RS485[slave].opzioni : none;
}

bool any_row_asks(int column)
{
    for (int row = 0; row < kRowsServed; ++row)
        if (richieste_query[row][column] == 1)
            return true;
    return false;
}

void ask(int column, int fc, int count)
{
    // One request serves the column however many rows ask for it. The flags stay at 1 until the
    // column is marked as served or given up, so a read without an answer is queued again at a
    // later tick.
    if (any_row_asks(column))
        RS485_put_queue_query(RS485_slave_id, static_cast<qint16>(fc), 0, static_cast<qint16>(count));
}

void show_link_health()
{
    // The tick calls this before it drains the answers, so the count is that of the earlier ticks:
    // three silent ticks bring it to 3 and the fourth shows the error. Recovery shows one tick
    // late in the same way.
    if (ticks_without_answer < kMLSilentTicks) {
        set_status_panel(4, QStringLiteral("Modbus OK"));
        silence_logged = false;
        return;
    }
    set_status_panel(4, QStringLiteral("Modbus Connection ERR"));
    if (!silence_logged)
        write_log_program(QStringLiteral("ERROR: RS485 comunication packet lost"));
    silence_logged = true;
}

// Takes every waiting answer of the controller; how many there were.
int drain_answers()
{
    int taken = 0;
    std::array<quint8, kRS485AnswerCopyBytes> answer{};
    while (RS485_get_queue_response(RS485_slave_id, answer) > 0) {
        ++taken;
        std::copy(answer.begin(), answer.end(), ML_risposta.begin());
        // Cleared for each answer, so that a refused or short one is not counted as a read of the
        // column decoded before it.
        column_just_read = -1;
        ML_decode_response();
        // The request number belongs to the answer just taken, so it has to be fetched before the
        // loop takes the next one.
        count_cyclic_read(column_just_read, RS485_taken_answer_request(RS485_slave_id));
    }
    return taken;
}

void trim_trace()
{
    ConnectWindowSink* window = rs485_ports.Connect_RS485;
    // The text is emptied whole once it passes the limit, not shortened; without a window there is
    // nothing to do.
    if (window && window->trace_length() > kMLTraceLimit)
        window->set_trace_text(QString());
}

void set_named_addresses(const MLRegisterMap& m)
{
    // A field that has no register in this map leaves its variable as it was, so ML_register_of,
    // not the variable, tells whether the field has an address.
    const auto set = [&m](std::initializer_list<std::pair<qint16*, qint16 P::*>> names) {
        for (const auto& [name, field] : names)
            if (const std::optional<int> reg = ML_register_of(field, m))
                *name = static_cast<qint16>(*reg);
    };
    set({{&ML_reg_PR00_Test_acc, &P::PR00_Test_acc},     {&ML_reg_PR04_Set_press, &P::PR04_Set_press},
         {&ML_reg_PR01_Set_press, &P::PR01_Set_press},   {&ML_reg_PR02_Range_press, &P::PR02_Range_press},
         {&ML_reg_PR03_aspira_adj, &P::PR03_aspira_adj}, {&ML_reg_PR30_Press_min, &P::PR30_Press_min},
         {&ML_reg_PR31_Press_max, &P::PR31_Press_max},   {&ML_reg_PR40_Time_allar, &P::PR40_Time_allar},
         {&ML_reg_PR50_VAmin, &P::PR50_VAmin},           {&ML_reg_PR51_VAmax, &P::PR51_VAmax},
         {&ML_reg_word_77, &P::word_77},                 {&ML_reg_word_78, &P::word_78},
         {&ML_reg_word_79, &P::word_79},                 {&ML_reg_DTO_POMPA2, &P::DTO_POMPA2},
         {&ML_reg_DTF_POMPA2, &P::DTF_POMPA2},           {&ML_reg_word_82, &P::word_82},
         {&ML_reg_word_83, &P::word_83},                 {&ML_reg_word_88, &P::word_88},
         {&ML_reg_word_89, &P::word_89},                 {&ML_reg_F16_TH_Fumi_off, &P::F16_TH_Fumi_off},
         {&ML_reg_F18_TH_Fumi_on, &P::F18_TH_Fumi_on},   {&ML_reg_F21_TH_Fumi_fast, &P::F21_TH_Fumi_fast},
         {&ML_reg_F22_TH_Fumi_max, &P::F22_TH_Fumi_max}, {&ML_reg_word_101, &P::word_101},
         {&ML_reg_TH_caldaia, &P::TH_caldaia},           {&ML_reg_A04_TH_Caldaia_sicur, &P::A04_TH_Caldaia_sicur},
         {&ML_reg_A06_TH_Caldaia_alarm, &P::A06_TH_Caldaia_alarm}});
}

} // namespace

void ML_carica_stringhe()
{
    // The built-in names go in first, so that the table is filled even when the language file
    // cannot be loaded.
    ML_stati = builtin_stati();
    if (load_language_table(QStringLiteral("ext_str_ML"))) {
        const int last = load_string_list(QStringLiteral("STR_ML_stato"), righe_file, ML_stati);
        write_log_program(QStringLiteral("Load STR_ML_stato string =") + QString::number(last));
    }
    ML_allarmi = builtin_allarmi();
    const std::optional<int> custom = load_custom_alarms(opzioni_caldaia.CUSTOM_ALARM_FILE);
    // A file of the boiler's own that gave rows beyond row 0 takes the place of the language's
    // alarm file, which is then not loaded at all.
    if (custom && *custom > 0)
        return;
    if (load_language_table(QStringLiteral("ext_alarms_ML"))) {
        const int last = load_string_list(QStringLiteral("STR_alarm"), righe_file, ML_allarmi);
        write_log_program(QStringLiteral("Load STR_Errori_ML string =") + QString::number(last));
    }
}

MLRegisterMap ml_register_map(const std::array<bool, 8>& opzioni)
{
    MLRegisterMap m;
    // The base fields take registers 0 to 63 in every map, so the optional groups begin at 64.
    int b = 64;
    // A group that is on starts where the one before it ended. One that is off takes no room and
    // keeps its start empty, so the later groups move down.
    const auto take = [&b](bool on, std::optional<int>& start, int size) {
        if (!on)
            return;
        start = b;
        b += size;
    };
    // The order of these calls is the order of the groups in the controller's registers, not that
    // of the flags. With only flags 2 and 6 on, pressione starts at 64, gruppo_2 at 74 and the
    // tail at 81, which gives 89 holding registers and 12 + 1 + 8 = 21 input registers.
    take(opzioni[6], m.pressione, 10);
    take(opzioni[7], m.gruppo_7, 3);
    take(opzioni[3], m.pompa2, 2);
    take(opzioni[4], m.gruppo_4, 2);
    take(opzioni[5], m.gruppo_5, 2);
    take(opzioni[2], m.gruppo_2, 7);
    m.word_93 = opzioni[2] && opzioni[0];
    m.num_input_reg = 12 + (opzioni[6] ? 1 : 0) + (opzioni[7] ? 1 : 0) + (opzioni[2] ? 8 : 0);
    m.tail = b;
    m.num_holding_reg = b + 8;
    return m;
}

std::optional<int> ML_register_of(qint16 T_parametri_ML::*field, const MLRegisterMap& map)
{
    for (const FieldPlace& p : parameter_layout())
        if (p.field == field)
            return place_of(p, map);
    return std::nullopt;
}

std::optional<int> ML_register_of(qint16 T_parametri_ML::*field)
{
    return ML_register_of(field, current_map);
}

void ML_set_register_map(const info_scheda& record)
{
    // The poll asks for as many registers as the two counts say, and the parameter window takes
    // its addresses from the map, so all of them have to change together.
    current_map = ml_register_map(record.opzioni);
    ML_num_input_reg = static_cast<qint16>(current_map.num_input_reg);
    ML_num_holding_reg = static_cast<qint16>(current_map.num_holding_reg);
    set_named_addresses(current_map);
}

void ML_decode_response()
{
    const int fc = ML_risposta[1];
    switch (fc) {
    case 1:
        ML_get_coils_status();
        return;
    case 2:
        ML_get_input_status();
        return;
    case 3:
        ML_get_holding_registers(ML_risposta[0]);
        return;
    case 4:
        ML_get_input_registers(ML_risposta[0]);
        return;
    case 8:
        ML_get_exception_status();
        return;
    default:
        // Modbus marks a refusal by the high bit of the function code: 0x83 is a refused function
        // 3, which the mask 0x7F turns back into 3 and column_of_read into column 18. Other codes
        // without that bit are ignored.
        if (!(fc & 0x80))
            return;
        set_status_panel(4, QStringLiteral("Error: iCMD ") + QString::number(ML_risposta[0]));
        // A refused block is not asked again until a window asks for it again.
        if (const int column = column_of_read(fc & 0x7F); column >= 0 && is_compact_connected())
            rinuncia_colonna(column);
    }
}

void ML_get_coils_status()
{
    decode_bit_word(coils_status, 3);
}

void ML_get_input_status()
{
    decode_bit_word(input_status, 4);
}

void ML_get_exception_status()
{
    // The bits stay in exception_status, from which ML_testo_allarmi makes the alarm lines.
    decode_bit_word(exception_status, 2);
}

void ML_get_holding_registers(int slave)
{
    if (!is_compact_connected())
        return;
    // The map is made from the options of the slave that answered, not taken from current_map,
    // which belongs to the last controller identified.
    const MLRegisterMap map = ml_register_map(options_of(slave));
    // A short answer would leave fields from an older answer's bytes.
    if (byte_count() < 2 * map.num_holding_reg)
        return;
    // A field whose group is off has no place in the answer and keeps the value it had.
    for (const FieldPlace& p : parameter_layout())
        if (const std::optional<int> reg = place_of(p, map))
            parametri_ML.*(p.field) = answer_register(*reg);
    mark_column(18);
}

void ML_get_input_registers(int slave)
{
    if (!is_compact_connected())
        return;
    const std::array<bool, 8>& opzioni = options_of(slave);
    // Checked before the first variable is written, so an answer is taken whole or not at all.
    if (byte_count() < 2 * ml_register_map(opzioni).num_input_reg)
        return;
    // k moves on only for groups that are present, so a variable's register depends on the
    // options: ML_Temp_fumi is register 8 with flag 2 off and register 13 with it on.
    int k = 0;
    for (const InputGroup& g : input_layout()) {
        if (g.flag >= 0 && !opzioni[static_cast<size_t>(g.flag)])
            continue;
        for (qint16* v : g.variables)
            *v = answer_register(k++);
    }
    mark_column(1);
}

QString ML_testo_allarmi()
{
    QString text;
    // With the built-in names and bits 1 and 4 set, a value of 18, the text is "Termostato
    // sicurezza" and "Portello aperto", each on its own line. With no bit set it is empty.
    for (int bit = 0; bit <= 30; ++bit)
        if ((exception_status >> bit) & 1)
            text += get_enum_string(bit, ML_allarmi) + kCrLf;
    return text;
}

void Timer_poll485_Timer()
{
    LinkTimer* timer = link_ports.Timer_poll485;
    // Switched off while the tick works and on again at its end, so the next interval starts after
    // the work is done.
    if (timer)
        timer->set_enabled(false);
    // This return leaves the timer off: the poll rests until something else switches it on.
    if (!connesso_RS485) {
        set_status_panel(4, QStringLiteral("Modbus Connection ERR"));
        write_log_program(QStringLiteral("ERROR: RS485 comunication packet lost"));
        return;
    }
    show_link_health();
    trim_trace();
    // A tick without an answer counts only when the controller's own
    // requests went unanswered, or none of them waits: requests still
    // waiting their turn behind another slave's (a module answering late)
    // say nothing of this link.
    if (drain_answers() > 0)
        ticks_without_answer = 0;
    else if (RS485_unanswered(RS485_slave_id) > 0 || RS485_waiting_requests(RS485_slave_id) == 0)
        ++ticks_without_answer;

    // Comes after the draining, so that an ask completed by those answers is not taken up again,
    // and before the five reads, because it sets their flags and notes the number the first of
    // them will get.
    take_up_cyclic_asks();
    // 32 bits fill the 4 data bytes that decode_bit_word requires.
    ask(3, 1, 32);
    ask(4, 2, 32);
    // This count and the next come from the map of the last identification; an answer with fewer
    // registers than the slave's options call for is dropped by its decoder.
    ask(1, 4, ML_num_input_reg);
    ask(18, 3, ML_num_holding_reg);
    ask(2, 8, 32);

    if (timer) {
        // Set at the end of a full tick, so a shorter first interval such as kTimerPoll485FirstMs
        // holds for one tick only.
        timer->set_interval(kTimerPoll485Ms);
        timer->set_enabled(true);
    }
}

void reset_compact_poll_state()
{
    ticks_without_answer = 0;
    silence_logged = false;
    // The request flags themselves stay. A row still at 1 in column 0 is taken up again by the
    // next tick, with a new first request.
    cyclic_asks = {};
}

void reset_compact_controller_state()
{
    ML_stati.clear();
    ML_allarmi.clear();
    parametri_ML = {};
    file_parametri_ML = {};
    for (const InputGroup& g : input_layout())
        for (qint16* v : g.variables)
            *v = 0;
    // The default map equals the one for no options, and the two counts below repeat its values,
    // so the three have to stay in step.
    current_map = {};
    ML_num_input_reg = 12;
    ML_num_holding_reg = 72;
    for (qint16* a :
         {&ML_reg_PR00_Test_acc, &ML_reg_PR04_Set_press, &ML_reg_PR01_Set_press, &ML_reg_PR02_Range_press,
          &ML_reg_PR03_aspira_adj, &ML_reg_PR30_Press_min, &ML_reg_PR31_Press_max, &ML_reg_PR40_Time_allar,
          &ML_reg_PR50_VAmin, &ML_reg_PR51_VAmax, &ML_reg_word_77, &ML_reg_word_78, &ML_reg_word_79,
          &ML_reg_DTO_POMPA2, &ML_reg_DTF_POMPA2, &ML_reg_word_82, &ML_reg_word_83, &ML_reg_word_88, &ML_reg_word_89,
          &ML_reg_F16_TH_Fumi_off, &ML_reg_F18_TH_Fumi_on, &ML_reg_F21_TH_Fumi_fast, &ML_reg_F22_TH_Fumi_max,
          &ML_reg_word_101, &ML_reg_TH_caldaia, &ML_reg_A04_TH_Caldaia_sicur, &ML_reg_A06_TH_Caldaia_alarm})
        *a = 0;
    ML_risposta.fill(0);
    reset_compact_poll_state();
}

void install_compact_controller()
{
    // Has to be joined before a controller is identified, since the poll's counts and the
    // parameter addresses are laid out through this hook.
    rs485_hooks.ML_set_register_map = ML_set_register_map;
    // Identification accepts a compact controller only at revision 1.3; such
    // a controller completes the RS485 link, a module only gets its window.
    rs485_hooks.completes_connection = [](int, int model) { return model == kCompactModel; };
    // The poll's reads of the connected controller, each the block of its column.
    rs485_hooks.column_of_read = [](int slave, int fc, int address) {
        // Function codes alone do not tell whose read it is, so the slave and the start address
        // are compared too; -1 means the request is none of the poll's blocks.
        if (!connesso_RS485 || !is_compact_connected() || slave != RS485_slave_id || address != 0)
            return -1;
        return column_of_read(fc);
    };
    // This appends to a list, while the hooks above are simply assigned, so a second call would
    // enter the reset twice.
    connection_hooks.on_link_closed.push_back(reset_compact_poll_state);
}
