/*
 * Turns configuration codes, raw words and input bits into the texts and colours of the runtime
 * window, without touching a widget. The terminal lists pair a box name and index with a text, put
 * together by helpers that set a label line above the looked-up names. Input bits are read by
 * input_lights and thermostat_tripped, and the text and colour functions take the resulting on or
 * tripped value. No function keeps state, so they may be called in any order.
 */
#include "monitor/runtimetexts.h"

#include "core/conversions.h"
#include "core/texttable.h"
#include "core/valuedisplay.h"
#include "core/vocabulary.h"

namespace {

const QColor kGreen(0, 192, 0);
const QColor kRed(255, 0, 0);

// Lines joined, each ended by CR LF.
QString lines(std::initializer_list<QString> parts)
{
    // The last line is ended as well, so a raw word line appended later starts on a line of its
    // own.
    QString text;
    for (const QString& part : parts)
        text += part + kCrLf;
    return text;
}

QString terminal(const char* label, qint16 code, const TextTable& table)
{
    return lines({QString::fromUtf8(label), get_enum_string(code, table)});
}

QString probe(const char* label, qint16 code, const TextTable& table, qint16 type, const TextTable& types)
{
    // Code and type are looked up in separate tables. With the raw word line added by the window
    // this makes four lines, all the box has room for.
    return lines({QString::fromUtf8(label), get_enum_string(code, table), get_enum_string(type, types)});
}

QString thermocouple(const char* label, qint16 code, qint16 type, qint16 offset)
{
    // The offset shares the type's line to keep the text at three lines: an offset of -3 ends it
    // with " Offset:-3".
    return lines({QString::fromUtf8(label), get_enum_string(code, STR_cfg_TC),
                  get_enum_string(type, STR_TCTYPE) + QStringLiteral(" Offset:") + QString::number(offset)});
}

} // namespace

QString runtime_serial_text(const std::array<qint16, 6>& bytes)
{
    QString text = QStringLiteral("#");
    // Only the low byte of each word counts, so -1 gives FF and 10 gives 0A.
    for (qint16 b : bytes)
        text += hex_pad(2, static_cast<qint16>(b & 0xFF));
    return text;
}

QString runtime_io_counts(qint16 inputs, qint16 outputs)
{
    return QStringLiteral("IN:%1 OUT:%2").arg(inputs).arg(outputs);
}

QString runtime_hw_revision(qint16 device_type)
{
    if (device_type == kSecondGeneration)
        return QStringLiteral("M2");
    if (device_type == kThirdGeneration)
        return QStringLiteral("M3");
    // Also the answer for type 0, as for any type that is neither 14 nor 15.
    return QStringLiteral("NC");
}

QString runtime_board_temperature(qint16 value)
{
    return valore_o_errore(value, QStringLiteral("°C"), 1.0F);
}

QString runtime_lan_text(qint16 speed)
{
    return QStringLiteral("Speed: %1Mb").arg(speed);
}

QString runtime_mains_text(qint16 hz)
{
    return QStringLiteral("%1Hz").arg(hz);
}

QString raw_word_line(const QString& prefix, qint16 word)
{
    // Width 0 asks for no padding: 10 gives "ADC=0xA" and -1 gives "ADC=0xFFFF".
    return prefix + hex_pad(0, word) + kCrLf;
}

std::vector<BoxText> m2_input_texts(const T_config_Ingressi_M2& c)
{
    const char* onoff = "Ingresso_ONOFF_M2";
    const char* adc = "Ingresso_ADC_M2";
    // The index is the converter channel, not the order on the board. Channels 0 to 7 must all
    // appear, since the window may append a raw line to each of them and this text is what clears
    // the line of the tick before.
    return {
        {onoff, 0, terminal("Input 1:", c.M2_Input1, STR_cfg_inputs)},
        {onoff, 1, terminal("Input 2:", c.M2_Input2, STR_cfg_inputs)},
        {adc, 5, terminal("Input ADC5:", c.M2_Input_AD5, STR_cfg_ADC)},
        {adc, 6, terminal("Input ADC6:", c.M2_Input_AD6, STR_cfg_ADC)},
        {adc, 7, terminal("Input ADC7:", c.M2_Input_AD7, STR_cfg_ADC)},
        {adc, 2, terminal("Input RT1 (ADC2):", c.M2_RT1_AD2, STR_cfg_RT)},
        {adc, 4, terminal("Input RT2 (ADC4):", c.M2_RT2_AD4, STR_cfg_RT)},
        {adc, 1, probe("Input TC1 (ADC1):", c.M2_TC1_AD1, STR_cfg_TC, c.M2_Type_TC1, STR_TCTYPE)},
        {adc, 3, probe("Input TC2 (ADC3):", c.M2_TC2_AD3, STR_cfg_TC, c.M2_Type_TC2, STR_TCTYPE)},
        {adc, 0, QString()},
    };
}

std::vector<BoxText> m3_input_texts(const T_config_Ingressi_M3& c)
{
    const char* adc = "Ingresso_ADC_M3";
    // Channels 0 to 11 all appear for the same reason as on M2. Analog 1 to 4 lie on channels 8 to
    // 11, the boxes input_lights ties to bits 1 to 4.
    return {
        {"Ingresso_ONOFF_M3", 0, terminal("Input 1:", c.M3_Input5, STR_cfg_inputs)},
        {adc, 1, thermocouple("Input TC1 (ADC1):", c.M3_TC1_AD1, c.M3_Type_TC1, c.M3_Offset_TC1)},
        {adc, 2, probe("Input RT1 (ADC2):", c.M3_RT1_AD2, STR_cfg_RT, c.M3_Type_RT1, STR_RTTYPE)},
        {adc, 3, thermocouple("Input TC2 (ADC3):", c.M3_TC2_AD3, c.M3_Type_TC2, c.M3_Offset_TC2)},
        {adc, 4, probe("Input RT2 (ADC4):", c.M3_RT2_AD4, STR_cfg_RT, c.M3_Type_RT2, STR_RTTYPE)},
        {adc, 5, probe("Input RT3 (ADC5):", c.M3_RT3_AD5, STR_cfg_RT, c.M3_Type_RT3, STR_RTTYPE)},
        {adc, 6, probe("Input RT4 (ADC6):", c.M3_RT4_AD6, STR_cfg_RT, c.M3_Type_RT4, STR_RTTYPE)},
        {adc, 7, thermocouple("Input TC3 (ADC7):", c.M3_TC3_AD7, c.M3_Type_TC3, c.M3_Offset_TC3)},
        {adc, 8, terminal("Analog 1:", c.M3_Analog1, STR_cfg_ADC)},
        {adc, 9, terminal("Analog 2:", c.M3_Analog2, STR_cfg_ADC)},
        {adc, 10, terminal("Analog 3:", c.M3_Analog3, STR_cfg_ADC)},
        {adc, 11, terminal("Analog 4:", c.M3_Analog4, STR_cfg_ADC)},
        {adc, 0, QString()},
    };
}

std::vector<BoxText> output_texts(const T_config_Uscite& c)
{
    return {
        {"Uscita_ventola", 0, terminal("Output ventola:", c.TV1_Ventola, STR_FUMI)},
        {"Uscita_aspirazione", 0, terminal("Output fumi:", c.TV2_aspirazione, STR_FUMI)},
        {"Uscita_coclea1", 0, terminal("Output coclea 1:", c.TR1_Coclea1, STR_COCLEA)},
        {"Uscita_coclea2", 0, terminal("Output coclea 2:", c.TR2_Coclea2, STR_COCLEA)},
        {"Uscita_pompa", 0, terminal("Output pompa:", c.RN1_Pompa, STR_POMPA)},
        {"Uscita_GAS", 0, terminal("Output gas:", c.RP2_Gas, STR_GAS)},
        {"Uscita_DAC_M2", 0, terminal("DAC1:", c.DAC1, STR_DAC)},
        {"Uscita_DAC_M2", 1, terminal("DAC2:", c.DAC2, STR_DAC)},
    };
}

std::vector<InputLight> input_lights(qint16 generation, qint32 inputs)
{
    // Moves bit n to the lowest place. For inputs 34, binary 100010, bits 1 and 5 are set: on M2
    // that marks Ingresso_ONOFF_M2 1 as on, on M3 Ingresso_ADC_M3 8, and the thermostat reads as
    // tripped.
    auto bit = [inputs](int n) { return ((inputs >> n) & 1) != 0; };
    if (generation == kSecondGeneration)
        return {{"Ingresso_ONOFF_M2", 0, bit(0)},
                {"Ingresso_ONOFF_M2", 1, bit(1)},
                {"Ingresso_ADC_M2", 5, bit(2)},
                {"Ingresso_ADC_M2", 6, bit(3)},
                {"Ingresso_ADC_M2", 7, bit(4)}};
    if (generation == kThirdGeneration)
        return {{"Ingresso_ONOFF_M3", 0, bit(0)},
                {"Ingresso_ADC_M3", 8, bit(1)},
                {"Ingresso_ADC_M3", 9, bit(2)},
                {"Ingresso_ADC_M3", 10, bit(3)},
                {"Ingresso_ADC_M3", 11, bit(4)}};
    return {};
}

QColor input_colour(bool on, const QColor& window_text)
{
    return on ? kGreen : window_text;
}

bool thermostat_tripped(qint32 inputs)
{
    // Bit 5 has the value 32, so 32 trips while 31, with all five input bits set, does not.
    return ((inputs >> 5) & 1) != 0;
}

QString thermostat_text(bool tripped)
{
    return tripped ? QStringLiteral("Attivo! HIGH TEMP") : QStringLiteral("TEMP OK");
}

QColor thermostat_colour(bool tripped, const QColor& window_text)
{
    return tripped ? kRed : window_text;
}
