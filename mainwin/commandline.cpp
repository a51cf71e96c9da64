/*
 * Cuts a command line into lettered options and stores their values in the global settings
 * objects. leggi_argomenti drives it: trova_opzione finds the next option's dash, valore_argomento
 * ends the value at the next " -", and a switch stores it. Options are handled from left to right,
 * so a repeated letter overwrites what the earlier one stored.
 */
#include "mainwin/commandline.h"

#include "core/programsettings.h"
#include "mainwin/programstate.h"
#include "mainwin/settingsfile.h"

#include <cmath>
#include <optional>

namespace {

// Strips only the space character, so tabs stay; text of blanks alone gives an empty string.
QString trim_blanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == QLatin1Char(' '))
        ++first;
    while (last > first && text[last - 1] == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

// A whole-number option value: a number (rounded, halves to even) within 16 bits,
// none for any other text.
std::optional<qint16> integer_value(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < -32768.5 || value > 32767.5)
        return std::nullopt;
    return round_to_int16(value);
}

// A serial port may be written "COM3" as well as 3; both store the number.
std::optional<qint16> port_value(const QString& text)
{
    // "com4" gives 4; "COM" alone leaves an empty text and so no number.
    const bool com = text.startsWith(QLatin1String("COM"), Qt::CaseInsensitive);
    return integer_value(com ? text.mid(3) : text);
}

// "-S" and "-T": the number, and a number above 0 also switches the feature on.
void store_with_switch(const std::optional<qint16>& n, qint16& number, bool& on)
{
    // Text that is no number leaves both fields as they were. A 0 or a negative number is stored
    // but does not switch the feature off.
    if (!n)
        return;
    number = *n;
    if (*n > 0)
        on = true;
}

// The comparison is exact and the table holds capitals, so the caller must upper-case the letter
// first.
bool known_option(QChar letter)
{
    for (const CommandLineOption& o : command_line_options())
        if (letter == QLatin1Char(o.letter))
            return true;
    return false;
}

} // namespace

const QList<CommandLineOption>& command_line_options()
{
    static const QList<CommandLineOption> options = {
        {'P', true}, {'N', true},  {'W', true},  {'C', true}, {'L', true}, {'Q', true},
        {'E', false}, {'R', false}, {'S', true}, {'T', true}, {'U', true},
    };
    return options;
}

int trova_opzione(const QString& text)
{
    // An option starts the text or follows a blank: a "-" inside a value (a
    // folder such as "/home/me/my-Programs") is part of that value.
    for (qsizetype i = 0; i < text.size(); ++i) {
        // For "a-b -P x" the dash at index 4 counts and 5 is returned, so mid(5) leaves "P x" with
        // the dash gone.
        if (text.at(i) == QLatin1Char('-') && (i == 0 || text.at(i - 1) == QLatin1Char(' ')))
            return static_cast<int>(i) + 1;
    }
    return 0;
}

QString valore_argomento(const QString& text)
{
    const qsizetype pair = text.indexOf(QLatin1String(" -"));
    return pair < 0 ? text : text.left(pair);
}

void leggi_argomenti(const QString& command_line)
{
    if (command_line.isEmpty())
        return;
    QString rest = trim_blanks(command_line);
    // Each pass drops at least the dash, so the loop ends. An unknown letter only costs its dash:
    // "--p x" first meets "-" as a letter, skips it, then finds p.
    for (int dash = trova_opzione(rest); dash > 0; dash = trova_opzione(rest)) {
        rest = rest.mid(dash);
        const QChar letter = rest.isEmpty() ? QChar() : rest.at(0).toUpper();
        if (letter.isNull() || !known_option(letter))
            continue;
        rest = trim_blanks(rest.mid(1));
        const QString value = trim_blanks(valore_argomento(rest));
        switch (letter.toLatin1()) {
        case 'P':
            program_settings.app_path = value;
            break;
        case 'N':
            program_settings.language_path = value;
            break;
        case 'W':
            program_state.URL_web = value;
            break;
        case 'C':
            dati_programma.AUTO_CONNECT_clienti = value;
            break;
        case 'L':
            language_state.language_code = value;
            break;
        case 'Q':
            program_state.argomento_Q = value;
            break;
        case 'E':
            program_settings.modo_E = true;
            break;
        case 'R':
            program_state.modo_R = true;
            break;
        case 'S':
            store_with_switch(port_value(value), dati_programma.SMS_SERVER_COM, dati_programma.SMS_SERVER_ACTIVE);
            break;
        case 'T':
            store_with_switch(integer_value(value), dati_programma.sondalog_interval, dati_programma.Enable_sondalog);
            break;
        case 'U':
            // Stored unbounded here; limita_TCP_timeout applies the limits as a separate step.
            program_state.TCP_timeout = round_to_int16(leading_number(value));
            break;
        default:
            break;
        }
    }
}

QString command_line_text(const QStringList& arguments)
{
    // The first argument is the program itself. A folder with blanks survives the joining, because
    // a value ends only at " -".
    return arguments.mid(1).join(QLatin1Char(' '));
}

qint16 limita_TCP_timeout(qint16 ticks)
{
    // Must come before the test below 1, which would turn 0 into 1 instead of 3.
    if (ticks == 0)
        return 3;
    if (ticks < 1)
        return 1;
    if (ticks > 10)
        return 10;
    return ticks;
}
