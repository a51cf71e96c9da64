/*
 * Loads a setup file into the global line buffer righe_setup and converts the values found there.
 * load_setup_file splits the bytes into items and replaces the buffer; campo_setup and
 * sezione_presente then search it, and the leggi_ functions turn the text found into a number, a
 * name's index or an address. A load must therefore come before the lookups, and the next load or
 * a reset discards the earlier items.
 */
#include "setupfile/setupbuffer.h"

#include "core/ansicodec.h"
#include "core/programlog.h"
#include "core/services.h"

#include <QFile>

#include <cmath>

LineArray righe_setup = make_line_array(0);

void reset_righe_setup()
{
    righe_setup = make_line_array(0);
}

namespace {

// Common exit for a failed load. The 0 it returns is also the result for a file without items, so
// only the message and the log tell the two apart.
int load_failed(const QString& path, const QString& description)
{
    righe_setup = make_line_array(0);
    write_log_program(QStringLiteral("load_setup_file() ERROR: ") + description + QStringLiteral(" (") + path +
                      QLatin1Char(')'));
    notifier().message(description);
    return 0;
}

QString too_long(const QString& path)
{
    return QStringLiteral("Setup file too long (more than %1 lines): %2").arg(kRigheSetupMax).arg(path);
}

} // namespace

int load_setup_file(const QString& path)
{
    // Emptied before the file is opened, so that items of an earlier file cannot be taken for
    // those of this one.
    righe_setup = make_line_array(0);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return load_failed(path, file.errorString());
    // Tested before reading, so an oversized file is not brought into memory.
    if (file.size() > kSetupFileMaxBytes)
        return load_failed(path, too_long(path));
    const QByteArray data = file.readAll();
    // readAll() reports no failure by itself and may return part of the data; only error() reveals
    // it.
    if (file.error() != QFileDevice::NoError)
        return load_failed(path, file.errorString());

    LineArray lines = make_line_array(0);
    for (QByteArray line : data.split('\n')) {
        // Removed before the split, otherwise the last item of a CR LF line would end in a
        // carriage return.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        for (const QByteArray& item : ansi_items(line)) {
            // The size includes the unused index 0: at 10001 the buffer already holds 10000 items,
            // and the next one refuses the file.
            if (lines.size() > kRigheSetupMax)
                return load_failed(path, too_long(path));
            lines.append(decode_ansi(item, kDefaultCodePage));
        }
    }
    righe_setup = lines;
    return static_cast<int>(righe_setup.size() - 1);
}

QString campo_setup(const QString& section, const QString& key, const QString& default_value)
{
    return get_field(section, key, righe_setup, default_value, true);
}

bool sezione_presente(const QString& section)
{
    const QString wanted = QLatin1Char('[') + section.toUpper() + QLatin1Char(']');
    for (qsizetype i = 1; i < righe_setup.size(); ++i) {
        if (righe_setup.at(i).trimmed().toUpper() == wanted)
            return true;
    }
    return false;
}

// Text after the number is ignored: "12.5abc" gives 12.5 and then 12, while "13.5" gives 14. A
// lone sign gives 0, and ".5" is read as 0.5.
std::optional<qint16> numero_setup(const QString& text)
{
    const QString t = text.trimmed();
    const auto digits_from = [&t](qsizetype i) {
        while (i < t.size() && t.at(i) >= QLatin1Char('0') && t.at(i) <= QLatin1Char('9'))
            ++i;
        return i;
    };
    qsizetype i = 0;
    QString number;
    if (i < t.size() && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+')))
        number += t.at(i++);
    const qsizetype whole_end = digits_from(i);
    const QString whole = t.mid(i, whole_end - i);
    QString fraction;
    if (whole_end < t.size() && t.at(whole_end) == QLatin1Char('.'))
        fraction = t.mid(whole_end + 1, digits_from(whole_end + 1) - whole_end - 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return qint16{0};
    number += whole.isEmpty() ? QStringLiteral("0") : whole;
    if (!fraction.isEmpty())
        number += QLatin1Char('.') + fraction;
    bool ok = false;
    const double value = number.toDouble(&ok);
    // A very long run of digits overflows a double and ends here.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double rounded = std::nearbyint(value); // halves to the even neighbour
    // The range is tested after rounding, so 32767.4 is accepted and 32767.5 is not. It must
    // precede the cast, which is undefined for a double outside the type's range.
    if (rounded < -32768.0 || rounded > 32767.0)
        return std::nullopt;
    return static_cast<qint16>(rounded);
}

qint16 leggi_numero(const QString& section, const QString& key, const char* who)
{
    // The default is itself a number in range, so a missing key yields kNoData without the range
    // message below.
    const QString text = campo_setup(section, key, QString::number(kNoData));
    const std::optional<qint16> value = numero_setup(text);
    if (value)
        return *value;
    write_log_program(QString::fromLatin1(who) + QStringLiteral("() ERROR: [") + section + QStringLiteral("] ") + key +
                      QLatin1Char('=') + text + QStringLiteral(" outside -32768..32767, read as -32000"));
    return kNoData;
}

qint16 leggi_nome(const QString& section, const QString& key, const TextTable& names)
{
    return static_cast<qint16>(enum_index_or_number(campo_setup(section, key, kStringNotFound), names));
}

T_indirizzo_IP leggi_indirizzo(const QString& section, const QString& key, const char* who)
{
    T_indirizzo_IP address{};
    bool valid = true;
    QString text;
    for (std::size_t n = 0; n < address.size(); ++n) {
        text = campo_setup(section, key, QStringLiteral("0.0.0.0"));
        // campo_stringa counts parts from 1. A part such as 300 fits in 16 bits, so the test
        // against 255 is what refuses it.
        const std::optional<qint16> part =
            numero_setup(campo_stringa(text, static_cast<int>(n) + 1, QStringLiteral(".")));
        if (part && *part >= 0 && *part <= 255)
            address[n] = static_cast<quint8>(*part);
        else
            valid = false;
    }
    if (valid)
        return address;
    write_log_program(QString::fromLatin1(who) + QStringLiteral("() ERROR: [") + section + QStringLiteral("] ") + key +
                      QLatin1Char('=') + text + QStringLiteral(" is not an IPv4 address, read as 0.0.0.0"));
    return {};
}

QString testo_numero(qint16 value)
{
    return QString::number(value);
}

QString testo_indirizzo(const T_indirizzo_IP& address)
{
    return QStringLiteral("%1.%2.%3.%4").arg(address[0]).arg(address[1]).arg(address[2]).arg(address[3]);
}

QString lista_predefinita(int m)
{
    QString list;
    for (int n = 1; n <= m; ++n)
        list += QString::number(n) + QLatin1Char(' ');
    return list;
}
