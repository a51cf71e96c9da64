/*
 * Loads, interprets and saves the option file of one boiler, all through the globals righe_opzioni
 * and opzioni_caldaia. Loading goes from bytes to text to items, stores the items in
 * righe_opzioni, and then has leggi_opzioni_caldaia turn them into values, so the lines must be in
 * place before that call. Saving works from opzioni_caldaia alone and leaves righe_opzioni as last
 * read.
 */
#include "core/boileroptions.h"

#include "core/ansicodec.h"
#include "core/programlog.h"
#include "core/programsettings.h"
#include "core/services.h"
#include "core/wholefile.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>

OpzioniCaldaia opzioni_caldaia;
LineArray righe_opzioni = make_line_array(kRigheOpzioniSize);

namespace {

// Pairs a key with a pointer to its member, so that defaults, reading and saving all walk one
// table. A flag added to the struct but not to kFlags would be neither read nor written.
struct OptionFlag {
    const char* key;
    qint16 OpzioniCaldaia::*value;
};

// The nine flags of section OPTION, in file order.
constexpr OptionFlag kFlags[] = {
    {"Coclea2", &OpzioniCaldaia::opzione_Coclea2},
    {"Stellare", &OpzioniCaldaia::opzione_Stellare},
    {"secondaria", &OpzioniCaldaia::opzione_secondaria},
    {"aspiratore", &OpzioniCaldaia::opzione_aspiratore},
    {"griglia", &OpzioniCaldaia::opzione_griglia},
    {"ceneri", &OpzioniCaldaia::opzione_ceneri},
    {"scambiatore", &OpzioniCaldaia::opzione_scambiatore},
    {"Lambda", &OpzioniCaldaia::opzione_Lambda},
    {"pressione", &OpzioniCaldaia::opzione_pressione},
};

const QString kSignalKey = QStringLiteral("CUSTOM_SIGNAL_FILE");
const QString kAlarmKey = QStringLiteral("CUSTOM_ALARM_FILE");

// The decimal number at the start of a text (sign, digits, fraction,
// exponent); 0 when the text does not start with one.
double leading_number(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype end = 0;
    const auto digits = [&] {
        const qsizetype start = end;
        while (end < t.size() && t.at(end) >= QLatin1Char('0') && t.at(end) <= QLatin1Char('9'))
            ++end;
        return end > start;
    };
    if (end < t.size() && (t.at(end) == QLatin1Char('+') || t.at(end) == QLatin1Char('-')))
        ++end;
    bool any = digits();
    if (end < t.size() && t.at(end) == QLatin1Char('.')) {
        ++end;
        // digits() has to stand first, because it also moves end past the fraction. With the
        // operands swapped, "2.5" would stop after "2." and give 2.
        any = digits() || any;
    }
    if (!any)
        return 0;
    const qsizetype mantissa_end = end;
    if (end < t.size() && (t.at(end) == QLatin1Char('e') || t.at(end) == QLatin1Char('E'))) {
        ++end;
        if (end < t.size() && (t.at(end) == QLatin1Char('+') || t.at(end) == QLatin1Char('-')))
            ++end;
        // An exponent mark without digits is not part of the number: "3em" falls back to "3".
        if (!digits())
            end = mantissa_end;
    }
    return t.left(end).toDouble();
}

// Rounded to the nearest whole number, a half to the even neighbour, and
// held within 16 bits.
qint16 flag_value(const QString& text)
{
    constexpr double lo = std::numeric_limits<qint16>::min();
    constexpr double hi = std::numeric_limits<qint16>::max();
    // The clamp comes before the cast, since converting an out-of-range double to qint16 is
    // undefined. Examples: "2.5" gives 2, "3.5" gives 4, "40000" gives 32767.
    return static_cast<qint16>(std::clamp(std::nearbyint(leading_number(text)), lo, hi));
}

// A name shorter than 6 characters is no name: the boiler has no file of its own.
QString file_name_value(const QString& key)
{
    const QString value = get_field(QStringLiteral("PATH"), key, righe_opzioni, QString(), true);
    return value.size() > 5 ? value : QString();
}

} // namespace

QString boiler_options_path(int costruttore, int modello)
{
    // The parts are joined without a separator, so app_path must already end with one. Maker 3 and
    // model 12 give "Setups/mnu_setup_3_12.ini" below it.
    return program_settings.app_path +
           QStringLiteral("Setups/mnu_setup_%1_%2.ini").arg(costruttore).arg(modello);
}

void carica_opzioni_caldaia(const QString& path)
{
    // Emptied before the file is opened, so a failed load leaves no lines of the previous boiler
    // behind.
    righe_opzioni = make_line_array(kRigheOpzioniSize);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        leggi_opzioni_caldaia(true);
        return;
    }
    // ANSI text whose keys each hold one value: a file name with a comma is read whole.
    const QStringList items = ini_text_items(decode_ansi(file.readAll()));
    // A list that is too long is rejected whole rather than cut, which also keeps the index i + 1
    // below within kRigheOpzioniSize.
    if (items.size() > kRigheOpzioniSize) {
        leggi_opzioni_caldaia(true);
        return;
    }
    // The items count from 0 and the line array from 1: item 0 goes to index 1, item 99 to index
    // 100.
    for (qsizetype i = 0; i < items.size(); ++i)
        righe_opzioni[i + 1] = items.at(i);
    leggi_opzioni_caldaia(false);
}

void leggi_opzioni_caldaia(bool file_mancante)
{
    if (file_mancante) {
        // Without a file every part counts as present, unlike the 0 that the flags hold before the
        // first load.
        for (const OptionFlag& f : kFlags)
            opzioni_caldaia.*f.value = 1;
        // Names held from another boiler must not follow this one.
        opzioni_caldaia.CUSTOM_SIGNAL_FILE.clear();
        opzioni_caldaia.CUSTOM_ALARM_FILE.clear();
        return;
    }
    for (const OptionFlag& f : kFlags) {
        // The "1" handed over here matches the value that a missing file gives each flag.
        const QString value = get_field(QStringLiteral("Option"), QLatin1String(f.key), righe_opzioni,
                                        QStringLiteral("1"), true);
        opzioni_caldaia.*f.value = flag_value(value);
    }
    opzioni_caldaia.CUSTOM_SIGNAL_FILE = file_name_value(kSignalKey);
    opzioni_caldaia.CUSTOM_ALARM_FILE = file_name_value(kAlarmKey);
}

void salva_opzioni_caldaia(const QString& path)
{
    IniWriter ini;
    ini.section(QStringLiteral("OPTION"));
    for (const OptionFlag& f : kFlags)
        ini.value(QLatin1String(f.key), QString::number(opzioni_caldaia.*f.value));
    ini.section(QStringLiteral("PATH"));
    ini.value(kSignalKey, opzioni_caldaia.CUSTOM_SIGNAL_FILE);
    ini.value(kAlarmKey, opzioni_caldaia.CUSTOM_ALARM_FILE);
    ini.line(QString());
    QString error;
    // A failed save changes nothing in memory: opzioni_caldaia keeps the values that could not be
    // written.
    if (!ini.save(path, false, &error)) {
        const QString text = whole_file_failure(path, error);
        write_log_program(QStringLiteral("salva_opzioni_caldaia() ERROR: ") + text);
        notifier().message(text);
    }
}
