/*
 * Makes the text for an event's two data words, starting at formatta_dato_evento, where the event
 * id picks the form. For a drive event the device type, passed in or read from the bus table, goes
 * through drive_family to a row of family_texts, which fixes the divisors, the state form and the
 * fault list. The type and range lookups go through expansion_bus_lookup at each call and nothing
 * is kept between calls, so a changed lookup takes effect at once.
 */
#include "core/eventdata.h"

#include "core/drivefaults.h"
#include "core/valuedisplay.h"
#include "core/vocabulary.h"

ExpansionBusLookup expansion_bus_lookup;

namespace {

// How a family's texts are made.
enum class StateForm { None, Delta, StatusWord, Hexadecimal, FaultOnly };

struct FamilyTexts {
    int frequency_divisor; // 0: no frequency text
    int current_divisor;   // 0: no current text
    StateForm state;
    const TextTable* faults; // the list searched by code (hexadecimal form)
};

FamilyTexts family_texts(DriveFamily family)
{
    switch (family) {
    case DriveFamily::Delta:
        return {100, 10, StateForm::Delta, nullptr};
    case DriveFamily::Atv12:
        return {10, 10, StateForm::StatusWord, &fault_inverter_1};
    case DriveFamily::Atv212:
        return {100, 100, StateForm::Hexadecimal, &fault_inverter_2};
    case DriveFamily::Atv61:
        return {10, 10, StateForm::Hexadecimal, &fault_inverter_3};
    case DriveFamily::Atv320Atv630:
        return {0, 0, StateForm::Hexadecimal, &fault_inverter_4};
    case DriveFamily::PowerFlex40:
        return {100, 100, StateForm::Hexadecimal, &fault_inverter_5};
    case DriveFamily::Bonfiglioli:
        return {100, 100, StateForm::FaultOnly, nullptr};
    case DriveFamily::None:
        break;
    }
    return {0, 0, StateForm::None, nullptr};
}

QString hex(int value)
{
    return QString::number(value, 16).toUpper();
}

QString divided(const char* prefix, qint16 value, int divisor)
{
    if (divisor == 0)
        return {};
    // Dividing as double keeps the decimals: 1234 with divisor 100 gives 12.34, where integer
    // division would give 12.
    return QLatin1String(prefix) + double_to_text(static_cast<double>(value) / divisor);
}

QString delta_state(qint16 code, qint16 status)
{
    static const char* const run[] = {" STOP", " Decellerate", " StandBy", " RUN"};
    static const char* const direction[] = {" Forward", " Reverse to forward", " Forward to reverse",
                                            " Reverse"};
    // The masks keep both indexes from 0 to 3, inside the four-entry arrays, whatever the status
    // holds. Status 0x19 has run bits 1 and direction bits 3, so it reads "Led 0x1 Decellerate
    // Reverse".
    const int run_bits = status & 0x3;
    const int direction_bits = (status >> 3) & 0x3;
    return delta_fault_text(code) + QStringLiteral(" Led 0x") + hex(run_bits) + QLatin1String(run[run_bits]) +
           QLatin1String(direction[direction_bits]);
}

QString status_word_state(qint16 code, qint16 status)
{
    const QString text = testo_codice(code, fault_inverter_1) + QLatin1Char(' ');
    // Bit 4 and the bits from 7 up are dropped, so 0x37 becomes 0x27 and reads rUn. The order of
    // the tests matters: bit 3 wins over bit 7, and both win over the patterns below, since 0xA7
    // also reduces to 0x27 but must read Allarm.
    const int m = status & 0x6F;
    if (m & 0x08)
        return text + QStringLiteral("Malfunction");
    if (status & 0x80)
        return text + QStringLiteral("Allarm");
    if (m == 0x40 || m == 0x21 || m == 0x23)
        return text + QStringLiteral(" nSt");
    if (m == 0x27)
        return text + QStringLiteral(" rUn");
    if (m == 0x07)
        return text + QStringLiteral(" dCb");
    return text + QStringLiteral("(0x") + hex(m) + QLatin1Char(')');
}

int bus_device_type(int device)
{
    return expansion_bus_lookup.device_type ? expansion_bus_lookup.device_type(device) : 0;
}

} // namespace

DriveFamily drive_family(int device_type)
{
    if (!expansion_bus_lookup.drive_families)
        return DriveFamily::None;
    // Held in a local for the whole search, because the array below stores pointers into it.
    const DriveFamilyRanges r = expansion_bus_lookup.drive_families();
    // The order decides where ranges overlap: a type in both delta and atv12 counts as Delta.
    const std::pair<const DeviceTypeRange*, DriveFamily> order[] = {
        {&r.delta, DriveFamily::Delta},
        {&r.atv12, DriveFamily::Atv12},
        {&r.atv212, DriveFamily::Atv212},
        {&r.atv61, DriveFamily::Atv61},
        {&r.atv320_atv630, DriveFamily::Atv320Atv630},
        {&r.powerflex40, DriveFamily::PowerFlex40},
        {&r.bonfiglioli, DriveFamily::Bonfiglioli},
    };
    for (const auto& [range, family] : order) {
        if (range->contains(device_type))
            return family;
    }
    return DriveFamily::None;
}

QString testo_frequenza_drive(quint8 device_type, qint16 value)
{
    return divided("F: ", value, family_texts(drive_family(device_type)).frequency_divisor);
}

QString testo_corrente_drive(quint8 device_type, qint16 value)
{
    return divided("A: ", value, family_texts(drive_family(device_type)).current_divisor);
}

QString testo_stato_drive(quint8 device_type, qint16 code, qint16 status)
{
    const FamilyTexts texts = family_texts(drive_family(device_type));
    switch (texts.state) {
    case StateForm::Delta:
        return delta_state(code, status);
    case StateForm::StatusWord:
        return status_word_state(code, status);
    case StateForm::Hexadecimal:
        // Each Hexadecimal row of family_texts carries a list, so the pointer is not null here; a
        // new row of this form needs one too. The cast prints a negative status as its 16 bits: -1
        // gives FFFF.
        return testo_codice(code, *texts.faults) + QStringLiteral(" (0x") +
               hex(static_cast<quint16>(status)) + QLatin1Char(')');
    case StateForm::FaultOnly:
        return delta_fault_text(code);
    case StateForm::None:
        break;
    }
    return {};
}

QString testo_socket_tcp(qint16 value)
{
    // Codes above 32767 arrive negative in the signed word; the cast restores them, so -24536
    // matches 41000.
    switch (static_cast<quint16>(value)) {
    case 400:
        return QStringLiteral("RX data error");
    case 500:
        return QStringLiteral("TX data error");
    case 41000:
        return QStringLiteral("no error");
    case 41020:
        return QStringLiteral("Closed by remote");
    case 41112:
        return QStringLiteral("Sock conn abort");
    case 41122:
        return QStringLiteral("Sock conn signal timeout");
    case 41124:
        return QStringLiteral("Sock conn signal fault");
    case 41400:
        return QStringLiteral("Rx Q closed");
    case 41401:
        return QStringLiteral("RX queue empty");
    case 41414:
        return QStringLiteral("Rx Q signal fault");
    default:
        return {};
    }
}

QString formatta_dato_evento(int id, qint16 w1, qint16 w2, quint8 device_type)
{
    // The seven drives are devices 4 to 10 of the expansion-bus device table.
    const auto drive_type = [&](int first_id) {
        // A type given by the caller wins over the table. Ids run in step with the devices: event
        // 109 gives 109 - 107 + 4, device 6.
        return device_type != 0 ? device_type : static_cast<quint8>(bus_device_type(id - first_id + 4));
    };
    if (id == 106)
        return QStringLiteral("ID Modbus:") + QString::number(w1) + QStringLiteral(" Error:") +
               valore_o_errore(w2, QString(), 1);
    if (id >= 107 && id <= 113) {
        const quint8 type = drive_type(107);
        // The two blanks remain even when the family has neither text.
        return testo_frequenza_drive(type, w1) + QStringLiteral("  ") + testo_corrente_drive(type, w2);
    }
    if (id >= 114 && id <= 120)
        return testo_stato_drive(drive_type(114), w1, w2);
    // A code that testo_socket_tcp does not list leaves its label with nothing after it.
    if (id == 130)
        return QStringLiteral("NetSock_TxData:") + testo_socket_tcp(w1) +
               QStringLiteral("    NetSock_RxData:") + testo_socket_tcp(w2);
    return {};
}
