/*
 * Turns raw values of the solar records into the texts and lamp colour to show; of these only the
 * state text is kept between calls, in testo_stato_solare.
 */
#include "monitor/solartexts.h"

#include "core/valuedisplay.h"

QString testo_stato_solare;

std::optional<QString> solar_state_name(qint16 state)
{
    static const char* const names[] = {
        "Off", "On", "Max temperatura boiler", "Emergenza temperatura solare", "Bassa temperatura solare",
        "Protezione ghiaccio solare",
    };
    // The sign is tested too, since a negative state would index before the array.
    if (state < 0 || state >= static_cast<qint16>(std::size(names)))
        return std::nullopt;
    return QString::fromUtf8(names[state]);
}

const QString& update_solar_state(qint16 state)
{
    if (const auto name = solar_state_name(state))
        testo_stato_solare = *name;
    return testo_stato_solare;
}

QString solar_pump_text(qint16 dto, qint16 dtf)
{
    return QStringLiteral("DT-on:%1°C\r\nDT-off:%2°C").arg(dto).arg(dtf);
}

QString solar_set_text(qint16 temp_cald)
{
    return QStringLiteral("Set:%1°C").arg(temp_cald);
}

QString solar_temperature_text(qint16 value)
{
    return valore_o_errore(value, QStringLiteral("°C"), 1.0F);
}

bool solar_pump_on(qint32 coils)
{
    // Bits count from 0: coils 16 gives on, coils 15 gives off.
    return ((coils >> 4) & 1) != 0;
}

QColor solar_lamp_colour(bool on)
{
    return on ? QColor(0, 192, 0) : QColor(255, 0, 0);
}
