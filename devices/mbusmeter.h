#pragma once
// Reading one M-Bus meter: the request for its data, the decoder of its
// answer into a reading kept per primary address, the model names, the unit
// texts of meter values, and the bus scan.
//
// The decoder reads the fixed data header and then the data records (DIF
// and its DIFEs, VIF and its VIFEs, a plain-text unit, the data) between the
// header and the checksum; values are picked by the record's position among
// the records, as the known meters send them, compared by the DIF, the first
// DIFE, the VIF and the first VIFE, plus two position-free records
// (fabrication number, date and time). A record that fits no rule is skipped
// by the data length its DIF gives, so the records after it stay in step.

#include "core/texttable.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

struct T_MBus_meter {
    qint32 ident = 0;
    qint16 manufacturer = 0;
    quint8 version = 0;
    quint8 medium = 0;
    quint8 access_no = 0;
    quint8 status = 0;
    qint16 signature = 0;
    qint16 model = 0;
    qint32 n_serie = 0;
    QDateTime data_ora; // invalid: the zero date
    qint32 vc_04_tot = 0;
    qint32 rec_04 = 0, rec_05 = 0, rec_06 = 0, rec_07 = 0, rec_08 = 0, rec_09 = 0, rec_10 = 0, rec_11 = 0,
           rec_12 = 0, rec_13 = 0, rec_14 = 0;
    QDate rec_15, rec_16;
    qint32 rec_17 = 0, rec_18 = 0, rec_19 = 0, rec_20 = 0;
    qint16 temp_mandata = 0;
    qint16 temp_ritorno = 0;
    qint32 diff_temp = 0;
    qint16 rec_24 = 0, rec_25 = 0, rec_26 = 0;
    QDate data_fabbr;
    quint8 cod_errore = 0;
    qint32 rec_29 = 0;
    qint16 rec_30 = 0;

    bool operator==(const T_MBus_meter&) const = default;
};

constexpr int kMBusAddresses = 256;
// The last reading of each primary address; a record with model 0 is no meter.
extern std::array<T_MBus_meter, kMBusAddresses> MBus_meter;

// The meter model names, 0 to 10, filled once at start-up.
extern TextTable MBus_modelli;
void MBus_carica_modelli();
// The model index of a medium and version pair; 0 for an unknown meter.
qint16 mbus_model(quint8 medium, quint8 version);

// Dates of the records: type F (4 bytes, date and time) and type G (2 bytes).
// A type G date with a zero byte is 1 January 2000; a day or month out of
// range gives the zero date (invalid).
QDateTime mbus_date_f(const quint8* b);
QDate mbus_date_g(const quint8* b);

// The value at the cursor of MBus_rx_buf: kinds 0 and 1 read 4 bytes as a
// signed 32-bit integer, 2 and 3 read 2 bytes as a signed 16-bit integer,
// 5 reads 1 byte; the cursor moves past them. Any other kind, or a value
// that would run past end, gives 0 and leaves the cursor.
qint32 MBus_get_value(int kind, int& cursor, int end);

// The reading in a meter's answer (a whole long frame from its start byte),
// nothing when the bytes are no long frame with its header. The model field
// says whether the meter is known.
std::optional<T_MBus_meter> decode_mbus_answer(const quint8* frame, int length);

// The value divided by its unit's divisor in the locale's number form (no
// grouping), followed directly by the unit text.
QString MBus_unit_text(quint8 vif, quint8 unit, double value, const QLocale& locale = QLocale());

// Reads the meter at the address (port text a bare number, settings such as
// "2400,E,8,1"): -1 when it answered and was decoded into MBus_meter, else 0,
// with the reason in the traffic box.
int MBus_read_meter(const QString& port, const QString& settings, int address);
// Reads addresses 1 to 255; ends at once when the port is closed meanwhile.
void MBus_scan(const QString& port, const QString& settings);
