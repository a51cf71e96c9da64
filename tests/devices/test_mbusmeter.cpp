// The M-Bus master without a port: frames and traces, the receive rules over
// an in-memory line, dates, model keys, unit texts and the answer decoder on
// golden answers.

#include "devices/mbusmaster.h"
#include "devices/mbusmeter.h"
#include "devices/mbusport.h"
#include "link/rtumaster.h"
#include "tests/link/rtutestsupport.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <functional>

namespace {

// A frame's bytes from hexadecimal with blanks.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

class RecordingTraffic final : public MBusTraffic {
public:
    void append_traffic(const QString& t) override { text += t; }
    void set_traffic_text(const QString& t) override { text = t; }
    QString text;
};

TEST(MBusFrames, ShortFramesAndTheirTrace)
{
    MBus_short_frame(0xFE, kMBusSndNke);
    EXPECT_EQ(MBus_tx_len, 5);
    EXPECT_EQ(mbus_trace_line(true, MBus_tx_buf.data(), MBus_tx_len), "TX> 0x10 0x40 0xFE 0x3E 0x16\r\n");
    MBus_short_frame(5, kMBusReqUd2);
    EXPECT_EQ(mbus_trace_line(true, MBus_tx_buf.data(), MBus_tx_len), "TX> 0x10 0x5B 0x05 0x60 0x16\r\n");
}

TEST(MBusFrames, AddressChange)
{
    MBus_address_frame(5, 9);
    ASSERT_EQ(MBus_tx_len, 12);
    const QByteArray sent(reinterpret_cast<const char*>(MBus_tx_buf.data()), MBus_tx_len);
    // 53 + 05 + 51 + 01 + 7A + 09 = 0x12D
    EXPECT_EQ(sent, hex("68 06 06 68 53 05 51 01 7A 09 2D 16"));
}

class MBusReceive : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_mbus_master();
        attach_MSComm2(&line);
        line.set_open(true);
        MBus_receiver = [] { MBus_receive(); };
        set_mbus_traffic(&traffic);
        MBus_attesa = true;
    }
    void TearDown() override
    {
        MBus_receiver = nullptr;
        set_mbus_traffic(nullptr);
        attach_MSComm2(nullptr);
        reset_mbus_master();
    }
    MemoryLine line;
    RecordingTraffic traffic;
};

// A long frame with its checksum: 68 L L 68, the body, CS, 16.
QByteArray long_frame(const QByteArray& body)
{
    int sum = 0;
    for (const char b : body)
        sum += static_cast<quint8>(b);
    QByteArray f;
    f.append(char(0x68)).append(char(body.size())).append(char(body.size())).append(char(0x68));
    f.append(body).append(char(sum % 256)).append(char(0x16));
    return f;
}

TEST_F(MBusReceive, Rules)
{
    const QByteArray frame = long_frame(hex("08 05 72 01 02 03 04"));
    QByteArray bad_sum = frame;
    bad_sum[bad_sum.size() - 2] = char(bad_sum.at(bad_sum.size() - 2) + 1);
    QByteArray bad_stop = frame;
    bad_stop[bad_stop.size() - 1] = char(0x17);
    struct Case {
        const char* name;
        QList<QByteArray> pieces;
        qint16 answered;
        bool still_waiting;
    };
    const Case cases[] = {
        {"lone E5", {hex("E5")}, -1, false},
        {"E5 and a byte", {hex("E5 00")}, 0, true},
        {"E5 then a byte", {hex("E5"), hex("00")}, -1, false},
        {"two length bytes", {hex("68 05 06 68 08")}, 0, false},
        {"whole frame", {frame}, -1, false},
        {"frame in three pieces", {frame.left(3), frame.mid(3, 4), frame.mid(7)}, -1, false},
        {"bad checksum", {bad_sum}, 0, true},
        {"bad stop byte", {bad_stop}, 0, true},
    };
    for (const Case& c : cases) {
        MBus_rx_len = 0;
        MBus_rx[0] = 0;
        MBus_attesa = true;
        for (const QByteArray& p : c.pieces)
            line.deliver(p);
        EXPECT_EQ(MBus_rx[0], c.answered) << c.name;
        EXPECT_EQ(MBus_attesa, c.still_waiting) << c.name;
    }
}

TEST_F(MBusReceive, TraceOfAValidAnswerAndTheBufferLimit)
{
    MBus_log = 1;
    line.deliver(hex("E5"));
    EXPECT_EQ(traffic.text, "RX< 0xE5\r\n");
    MBus_rx_len = 0;
    MBus_rx[0] = 0;
    line.deliver(QByteArray(300, char(0x68)));
    EXPECT_EQ(MBus_rx_len, kMBusRxSize);
}

TEST(MBusDates, TypesFAndG)
{
    // Day 31, month 12, year field 23 (low bits in the day byte, high bits in the month byte), 14:30.
    const quint8 f[4] = {30, 14, quint8(31 | (7 << 5)), quint8(12 | (2 << 4))};
    EXPECT_EQ(mbus_date_f(f), QDateTime(QDate(2023, 12, 31), QTime(14, 30)));
    const quint8 g5[2] = {quint8(7 | (5 << 5)), 3};
    EXPECT_EQ(mbus_date_g(g5), QDate(2005, 3, 7));
    const quint8 g_zero[2] = {0, 3};
    EXPECT_EQ(mbus_date_g(g_zero), QDate(2000, 1, 1));
    const quint8 g_bad[2] = {31, 2}; // 31 February
    EXPECT_FALSE(mbus_date_g(g_bad).isValid());
    const quint8 f_bad[4] = {0, 0, 0, 5}; // day 0
    EXPECT_FALSE(mbus_date_f(f_bad).isValid());
}

TEST(MBusModels, KeysAndNames)
{
    MBus_carica_modelli();
    struct Case {
        quint8 medium, version;
        qint16 model;
    };
    for (const Case c : {Case{0x07, 0x4A, 8}, Case{0x00, 0x48, 10}, Case{0x04, 0x69, 1}, Case{0x0C, 0x6B, 6},
                         Case{0x0C, 0x6A, 0}, Case{0x04, 0x48, 0}})
        EXPECT_EQ(mbus_model(c.medium, c.version), c.model) << int(c.medium) << "/" << int(c.version);
    EXPECT_EQ(get_enum_string(8, MBus_modelli), "ISTA_ISTAMETER_III_HOT");
    EXPECT_EQ(get_enum_string(11, MBus_modelli), kStringNotFound);
}

TEST(MBusUnits, TextsAndDivisors)
{
    const QLocale c = QLocale::c();
    const QLocale it(QLocale::Italian, QLocale::Italy);
    struct Case {
        quint8 vif, unit;
        double value;
        QLocale locale;
        const char* text;
    };
    const Case cases[] = {
        {0xFB, 0x5F, 60, c, "60°F"},          {0x5F, 0x5F, 60, c, "60°C"},
        {0x5B, 0x5B, 60, c, "60°C"},          {0x13, 0x00, 12345, it, "1234,5MWh"},
        {0x13, 0x13, 1234567, c, "1234.567m3"}, {0x13, 0x77, 60, c, "60????"},
        {0xFB, 0x60, 2500, it, "2,5°F"},      {0x13, 0x2E, -3, c, "-3KW"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(MBus_unit_text(k.vif, k.unit, k.value, k.locale), QString::fromUtf8(k.text)) << k.text;
}

// The RSP_UD of a meter at address 5: header then the given records.
QByteArray answer(quint8 medium, quint8 version, const QByteArray& records)
{
    QByteArray body = hex("08 05 72 12 34 56 78 A7 32");
    body.append(char(version)).append(char(medium));
    body.append(hex("2A 00 00 00"));
    body.append(records);
    return long_frame(body);
}

std::optional<T_MBus_meter> decode(const QByteArray& frame)
{
    return decode_mbus_answer(reinterpret_cast<const quint8*>(frame.constData()), static_cast<int>(frame.size()));
}

// The thirty records of the known meters, in table order, with values that
// tell them apart.
QByteArray full_records()
{
    return hex("0C 78 44 33 22 11"            // 1 fabrication number
               "04 6D 1E 0E FF 2C"            // 2 date and time
               "04 06 39 30 00 00"            // 3 vc_04_tot 12345
               "44 06 04 00 00 00"            // 4
               "84 01 06 05 00 00 00"         // 5
               "84 10 06 06 00 00 00"         // 6
               "C4 10 06 07 00 00 00"         // 7
               "84 11 06 08 00 00 00"         // 8
               "04 13 09 00 00 00"            // 9
               "44 13 0A 00 00 00"            // 10
               "84 01 13 0B 00 00 00"         // 11
               "84 10 13 0C 00 00 00"         // 12
               "C4 10 13 0D 00 00 00"         // 13
               "84 11 13 0E 00 00 00"         // 14
               "42 6C A7 03"                  // 15 date 7.3.2005
               "02 6C 01 01"                  // 16
               "04 3B 11 00 00 00"            // 17
               "14 3B 12 00 00 00"            // 18
               "04 2B 13 00 00 00"            // 19
               "14 2B 14 00 00 00"            // 20
               "02 5B 46 00"                  // 21 temp_mandata 70
               "02 5F 28 00"                  // 22 temp_ritorno 40
               "04 60 B8 0B 00 00"            // 23 diff_temp 3000
               "02 5B 18 00"                  // 24
               "42 5B 19 00"                  // 25
               "02 5F 1A 00"                  // 26
               "C2 02 6C 0F 01"               // 27 data_fabbr 15.1.2000
               "01 FD 17 04"                  // 28 cod_errore 4
               "04 06 1D 00 00 00"            // 29
               "02 FD 0E 1E 00");             // 30 (VIF with extension: one VIFE)
}

TEST(MBusDecoder, FullAnswerInTableOrder)
{
    const auto m = decode(answer(0x07, 0x4A, full_records()));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->ident, 0x12345678);
    EXPECT_EQ(m->manufacturer, qint16(0x32A7));
    EXPECT_EQ(m->model, 8);
    EXPECT_EQ(m->access_no, 0x2A);
    EXPECT_EQ(m->n_serie, 0x11223344);
    EXPECT_EQ(m->data_ora, QDateTime(QDate(2023, 12, 31), QTime(14, 30)));
    EXPECT_EQ(m->vc_04_tot, 12345);
    EXPECT_EQ(m->rec_04, 4);
    EXPECT_EQ(m->rec_08, 8);
    EXPECT_EQ(m->rec_14, 14);
    EXPECT_EQ(m->rec_15, QDate(2005, 3, 7));
    EXPECT_EQ(m->rec_16, QDate(2000, 1, 1));
    EXPECT_EQ(m->rec_20, 0x14);
    EXPECT_EQ(m->temp_mandata, 70);
    EXPECT_EQ(m->temp_ritorno, 40);
    EXPECT_EQ(m->diff_temp, 3000);
    EXPECT_EQ(m->rec_26, 0x1A);
    EXPECT_EQ(m->data_fabbr, QDate(2000, 1, 15));
    EXPECT_EQ(m->cod_errore, 4);
    EXPECT_EQ(m->rec_29, 0x1D);
    EXPECT_EQ(m->rec_30, 0x1E);
}

TEST(MBusDecoder, DateAtPositionThreeIsTheDateNotTheVolume)
{
    const auto m = decode(answer(0x07, 0x4A, hex("0C 78 01 00 00 00  04 06 05 00 00 00  04 6D 1E 0E FF 2C")));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->data_ora, QDateTime(QDate(2023, 12, 31), QTime(14, 30)));
    EXPECT_EQ(m->vc_04_tot, 0);
}

TEST(MBusDecoder, ReorderedRecordsFillOnlyWhereTheDifFits)
{
    // Position 3 holds a 2-byte record; positions 4 to 21 all carry DIF 04
    // and their own position as value.
    QByteArray records = hex("0C 78 01 00 00 00  04 6D 1E 0E FF 2C  02 5B 46 00");
    for (int p = 4; p <= 21; ++p)
        records += hex("04 13") + QByteArray(1, char(p)) + hex("00 00 00");
    const auto m = decode(answer(0x07, 0x4A, records));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->vc_04_tot, 0);
    EXPECT_EQ(m->rec_04, 0);  // wants DIF 44
    EXPECT_EQ(m->rec_09, 9);
    EXPECT_EQ(m->rec_17, 17);
    EXPECT_EQ(m->rec_18, 0);  // wants DIF 14
    EXPECT_EQ(m->rec_19, 19);
    EXPECT_EQ(m->temp_mandata, 0); // wants DIF 02
}

TEST(MBusDecoder, UnknownRecordIsSkippedByItsLength)
{
    // Position 3 is a 3-byte record no rule knows; the records after it stay in step.
    QByteArray records = hex("0C 78 01 00 00 00  04 6D 1E 0E FF 2C  03 13 AA BB CC  44 06 04 00 00 00");
    const auto m = decode(answer(0x07, 0x4A, records));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->vc_04_tot, 0);
    EXPECT_EQ(m->rec_04, 4);
    EXPECT_EQ(m->n_serie, 1);
}

// The thirty records of full_records(), one item each, so that a case can
// put another record in a place.
QList<QByteArray> record_list()
{
    const char* const records[] = {
        "0C 78 44 33 22 11", "04 6D 1E 0E FF 2C", "04 06 39 30 00 00", "44 06 04 00 00 00",
        "84 01 06 05 00 00 00", "84 10 06 06 00 00 00", "C4 10 06 07 00 00 00", "84 11 06 08 00 00 00",
        "04 13 09 00 00 00", "44 13 0A 00 00 00", "84 01 13 0B 00 00 00", "84 10 13 0C 00 00 00",
        "C4 10 13 0D 00 00 00", "84 11 13 0E 00 00 00", "42 6C A7 03", "02 6C 01 01",
        "04 3B 11 00 00 00", "14 3B 12 00 00 00", "04 2B 13 00 00 00", "14 2B 14 00 00 00",
        "02 5B 46 00", "02 5F 28 00", "04 60 B8 0B 00 00", "02 5B 18 00",
        "42 5B 19 00", "02 5F 1A 00", "C2 02 6C 0F 01", "01 FD 17 04",
        "04 06 1D 00 00 00", "02 FD 0E 1E 00",
    };
    QList<QByteArray> list;
    for (const char* r : records)
        list.append(hex(r));
    return list;
}

// Records the key table does not name, built by the record rules of the
// M-Bus: a DIF or DIFE with bit 7 set is followed by one more DIFE, a VIF or
// VIFE with bit 7 set by one more VIFE, VIF 7C or FC by a length byte and
// that many characters of unit text (after the VIFEs of an FC), and DIF x D
// by a length byte (00 to BF characters, E0 to EF binary bytes). Put in
// place of the date and time record, each must be stepped over whole so that
// every later record is read as itself.
TEST(MBusDecoder, ExtensionChainsAndPlainTextUnitsAreSteppedOverWhole)
{
    struct Case {
        const char* name;
        const char* record;
    };
    const Case cases[] = {
        {"DIFE chain: storage, tariff, subunit", "84 C1 80 40 13 AA BB CC DD"},
        {"VIFE chain: two correction factors", "04 93 BD 3D AA BB CC DD"},
        {"plain-text unit kWh", "04 7C 03 6B 57 68 AA BB CC DD"},
        {"plain-text unit after its VIFE", "04 FC 3D 02 6D 33 AA BB CC DD"},
        {"DIFE chain and VIFE chain of the extension table", "82 80 01 FD 97 3D AA BB"},
        {"variable length text", "0D 13 03 41 42 43"},
        {"variable length binary", "0D 13 E2 AA BB"},
    };
    for (const Case& c : cases) {
        QList<QByteArray> records = record_list();
        records[1] = hex(c.record);
        // The date comes later, where it takes no table row's place.
        records.append(hex("04 6D 1E 0E FF 2C"));
        const auto m = decode(answer(0x07, 0x4A, records.join()));
        ASSERT_TRUE(m) << c.name;
        EXPECT_EQ(m->vc_04_tot, 12345) << c.name;
        EXPECT_EQ(m->rec_05, 5) << c.name;
        EXPECT_EQ(m->rec_15, QDate(2005, 3, 7)) << c.name;
        EXPECT_EQ(m->temp_mandata, 70) << c.name;
        EXPECT_EQ(m->temp_ritorno, 40) << c.name;
        EXPECT_EQ(m->diff_temp, 3000) << c.name;
        EXPECT_EQ(m->data_fabbr, QDate(2000, 1, 15)) << c.name;
        EXPECT_EQ(m->cod_errore, 4) << c.name;
        EXPECT_EQ(m->rec_30, 0x1E) << c.name;
        EXPECT_EQ(m->data_ora, QDateTime(QDate(2023, 12, 31), QTime(14, 30))) << c.name;
    }
}

// A record at a table row's place whose DIFE or VIF(E) is not the row's
// leaves the field empty, and the records after it are read as themselves.
TEST(MBusDecoder, RecordsThatDoNotFitTheirRowLeaveTheFieldEmpty)
{
    struct Case {
        const char* name;
        int position;
        const char* record;
        std::function<bool(const T_MBus_meter&)> empty;
    };
    const Case cases[] = {
        {"DIFE 02 where 01 is wanted", 5, "84 02 06 05 00 00 00", [](const T_MBus_meter& m) { return m.rec_05 == 0; }},
        {"DIFE 81 00 (a chain) where 01 is wanted", 5, "84 81 00 06 05 00 00 00",
         [](const T_MBus_meter& m) { return m.rec_05 == 0; }},
        {"no DIFE where 10 is wanted", 6, "04 06 06 00 00 00", [](const T_MBus_meter& m) { return m.rec_06 == 0; }},
        {"VIF 6D where 6C is wanted", 15, "42 6D A7 03", [](const T_MBus_meter& m) { return m.rec_15.isNull(); }},
        {"DIFE 03 where 02 is wanted", 27, "C2 03 6C 0F 01",
         [](const T_MBus_meter& m) { return m.data_fabbr.isNull(); }},
        {"VIFE 18 where 17 is wanted", 28, "01 FD 18 04", [](const T_MBus_meter& m) { return m.cod_errore == 0; }},
        {"VIFE 97 3D (a chain) where 17 is wanted", 28, "01 FD 97 3D 04",
         [](const T_MBus_meter& m) { return m.cod_errore == 0; }},
        {"VIF FB where FD is wanted", 28, "01 FB 17 04", [](const T_MBus_meter& m) { return m.cod_errore == 0; }},
    };
    for (const Case& c : cases) {
        QList<QByteArray> records = record_list();
        records[c.position - 1] = hex(c.record);
        const auto m = decode(answer(0x07, 0x4A, records.join()));
        ASSERT_TRUE(m) << c.name;
        EXPECT_TRUE(c.empty(*m)) << c.name;
        EXPECT_EQ(m->rec_14, 14) << c.name;
        EXPECT_EQ(m->rec_29, 0x1D) << c.name << ": the records after it are read as themselves";
        EXPECT_EQ(m->rec_30, 0x1E) << c.name;
    }
}

TEST(MBusDecoder, FillersAndManufacturerData)
{
    QByteArray records = hex("2F 2F 0C 78 09 00 00 00  0F 0C 78 55 55 55 55");
    const auto m = decode(answer(0x07, 0x4A, records));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->n_serie, 9);
}

TEST(MBusDecoder, NoReadPastTheChecksum)
{
    // The last record announces four bytes and has two: it is not read, and
    // neither the checksum nor the stop byte becomes a value.
    const auto m = decode(answer(0x07, 0x4A, hex("0C 78 01 00 00 00  04 6D 1E 0E FF 2C  04 06 39 30")));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->vc_04_tot, 0);
    EXPECT_EQ(m->n_serie, 1);
}

TEST(MBusDecoder, WhatIsNoAnswer)
{
    const QByteArray whole = answer(0x07, 0x4A, full_records());
    EXPECT_FALSE(decode(hex("E5")));
    EXPECT_FALSE(decode(whole.left(whole.size() - 3))) << "truncated";
    EXPECT_FALSE(decode(long_frame(hex("08 05 72 01 02"))))  << "no whole header";
    const auto unknown = decode(answer(0x0C, 0x6A, full_records()));
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->model, 0);
}

TEST(MBusValues, KindsAndBounds)
{
    const QByteArray bytes = hex("FE FF FF FF  FE FF  07");
    std::copy(bytes.begin(), bytes.end(), MBus_rx_buf.begin());
    int cursor = 0;
    EXPECT_EQ(MBus_get_value(1, cursor, 7), -2);
    EXPECT_EQ(cursor, 4);
    EXPECT_EQ(MBus_get_value(3, cursor, 7), -2);
    EXPECT_EQ(MBus_get_value(5, cursor, 7), 7);
    EXPECT_EQ(cursor, 7);
    EXPECT_EQ(MBus_get_value(0, cursor, 7), 0) << "past the end";
    EXPECT_EQ(cursor, 7);
    EXPECT_EQ(MBus_get_value(4, cursor, 100), 0) << "no such kind";
    MBus_rx_buf.fill(0);
}

} // namespace
