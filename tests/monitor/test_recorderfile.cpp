// The recorder file: its name, the value forms, and whole files built from
// fixed data maps, clock and locale, compared byte for byte with the files
// under golden/ and read back by Python's csv reader for their field counts.

#include "tests/monitor/recorderfixture.h"

#include "monitor/recorderfile.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

// Every part of the date and time has a single digit, so names and rows built from it show whether
// numbers are zero-padded; NameAndPath expects 2024_3_5_9_7_3 without padding.
const QDateTime kFirstRow(QDate(2024, 3, 5), QTime(9, 7, 3));

class RecorderFile : public RecorderState {
protected:
    // Where the golden files are; with QUARVEL_WRITE_GOLDEN set a missing one is written.
    static QString golden_path(const char* name) { return QStringLiteral(QUARVEL_MONITOR_GOLDEN "/") + name; }
    // A missing file is written first and then read back, so a run with the variable set passes on
    // whatever bytes were just produced. An existing file is never overwritten: to renew one after
    // a wanted change of format, delete it first and check the new contents by eye.
    static void expect_golden(const char* name, const QByteArray& bytes)
    {
        const QString path = golden_path(name);
        if (!QFile::exists(path) && qEnvironmentVariableIsSet("QUARVEL_WRITE_GOLDEN"))
            write_file(path, bytes);
        EXPECT_EQ(bytes, read_all(path)) << name;
    }

    // A full-size controller's runtime with an error code, the no-data value
    // and the scaled columns.
    static RecorderData full_size()
    {
        RecorderData d;
        d.tipo_scheda = 15;
        d.runtime.Status_ID = 3;
        d.runtime.Texaust = 140;
        // Next to Treturn's -32000 this sits on the edge of the no-data test: in ValueForms
        // value_v gives "Non conf." for -32001 but still scales -32000 as a number.
        d.runtime.Tflame = -32001;
        d.runtime.Tboiler = 72;
        d.runtime.Treturn = -32000;
        d.runtime.Toutside = -5;
        d.runtime.Tinside = 21;
        d.runtime.TVormex = 35;
        d.runtime.Portata_Litri_H = 12;
        d.runtime.Potenza_Istantanea_Kw_H = 25;
        d.runtime.Lambda = 652;
        d.runtime.Chamber_pa = -20;
        d.runtime.Tboiler_now = 75;
        d.runtime.Steam_Press = 15;
        d.solar.TSolare = 65;
        d.solar.TBoiler = 48;
        // The codes are read when full_size() is called, so a test that loads another protocol
        // must do so before calling it. with_shared_devices() later replaces the whole devices
        // part, these codes included.
        d.devices.context.codes = current_bus_type_codes();
        return d;
    }

    // The registers are copied from index 0 upwards with no check against the length of D3xreg, so
    // the list must not be longer than that array. The switch setting comes before input and
    // output, which is why a device with inputs but no switch setting passes an explicit 0 first.
    static T_RS485_MB_IO device(int type, std::initializer_list<qint16> regs, int dip = 0, qint32 input = 0,
                                qint32 output = 0)
    {
        T_RS485_MB_IO d;
        d.Tipo = static_cast<quint8>(type);
        d.Dip_switch = static_cast<quint8>(dip);
        d.Input = input;
        d.Output = output;
        int k = 0;
        for (qint16 r : regs)
            d.D3xreg[static_cast<std::size_t>(k++)] = r;
        return d;
    }

    // One device of each family, an empty slot among them, the climate
    // modules' valves 2 and 3 reported.
    void fill_one_of_each_family()
    {
        // The position in this list is the slot number.
        // ClimateModuleWithoutValvesHasOnlyItsRegisters cuts the count to 2 and relies on types 1
        // and 2 coming first, so add new devices at the end.
        const T_RS485_MB_IO devices[] = {
            device(1, {1500, 2250, 0, 4095, 10, 215, -32001}, 0, 0x15, 0x5), // IO-M1
            device(2, {215, 198, 45, 40}, 0x10, 0x1, 0xA0),                  // Zenta M1, zones 3 and 4
            device(7, {1200, 800, 850, 135, 40, 25, 12}),                    // Lambda-M3
            device(0, {7, 7}),                                               // empty slot
            device(24, {0, 0, 0, 3, 0x1B, 0, 5000, 32}),                     // Delta
            device(31, {0, 0, 0, 0x27, 500, 42, -1}),                        // Altivar 12
            device(44, {0, 0, 0x6400, 5000, 1230, 7, 120, -1}),              // Altivar 212
            device(89, {0, 0, 0x127, 505, 87, 0, 16}),                       // Altivar 61
            device(61, {0, 0, 0xB, 4, 600, 250}),                            // PowerFlex 40
            device(87, {0, 0, 0, 0, 4000, 75, 0, 16}),                       // Agile
            device(5, {215, -32001, 350, 600, 1000, 2000, 3000, 4000}),      // Lambda-M4
            device(88, {4005, 4010}),                                        // PM700: no columns
            device(124, {0, 0, 0, 0x27}),                                    // Altivar 320: no columns
            device(8, {100, 110, 30, 35}, 0x31, 0x2, 0x40),                  // Zenta M3, zones 7 and 8
            device(11, {1, 2, 3, 4}, 0x00),                                  // Zenta M4: no columns
        };
        // The count covers the empty slot too: 15 entries, 14 of them with a type other than 0.
        // DeviceAndRegisterCountsAreBounded expects that 14.
        num_dispositivi_RS485 = static_cast<qint16>(std::size(devices));
        for (std::size_t i = 0; i < std::size(devices); ++i)
            RS485_MB_IO[i] = devices[i];
        registri_dispositivo_RS485 = {2, 20};
        scheda_connessa.VALV_MISCEL_SUPPORTED = true;
        scheda_connessa.MAX_VALV_MISCEL = 4;
        RS485_Valvole_Miscelatrici[2].VM0_PMP_modo = 0x0101; // pump mode 1, valve "Auto"
        RS485_Valvole_Miscelatrici[3].VM0_PMP_modo = 3;      // "Notte"
    }

    // Header and rows as the recorder writes them.
    static QByteArray file_bytes(const RecorderData& d, std::initializer_list<std::pair<QString, QDateTime>> rows)
    {
        // Header and rows come from the same d, so within one file the rows can differ only in
        // note and time.
        QByteArray bytes = recorder_line(recorder_header(d.devices));
        for (const auto& [note, when] : rows)
            bytes += recorder_line(recorder_row(d, note, when));
        return bytes;
    }

    // This takes the devices from the shared state as it is at the moment of the call, so every
    // change to slots, counts, valves or protocol must come before it. The controller's own values
    // in d are kept.
    RecorderData with_shared_devices(RecorderData d) const
    {
        d.devices = current_recorder_data().devices;
        return d;
    }
};

TEST_F(RecorderFile, NameAndPath)
{
    // The third part and the year are joined with no separator, so "#0012AB34CD56" runs straight
    // into "2024".
    EXPECT_EQ(recorder_file_name("Alfa", "B20", "#0012AB34CD56", kFirstRow), "Alfa_B20_#0012AB34CD562024_3_5_9_7_3.txt");
    EXPECT_EQ(recorder_file_name("A", "B", "MLM3", QDateTime(QDate(2024, 12, 25), QTime(23, 59, 58))),
              "A_B_MLM32024_12_25_23_59_58.txt");
    // A manufacturer code without an entry replaces both the first and the second part of the name
    // with ID_NOT_FOUND; the third part and the time stay as they were.
    scheda_connessa.costruttore = 99;
    EXPECT_EQ(recorder_file_path(kFirstRow),
              QDir(sondalog_path()).filePath("ID_NOT_FOUND_ID_NOT_FOUND_#0012AB34CD562024_3_5_9_7_3.txt"));
}

TEST_F(RecorderFile, ValueForms)
{
    // The hexadecimal part is the 16-bit pattern in capitals without leading zeros: -1 gives FFFF
    // and 26 gives 1A.
    EXPECT_EQ(value_h(-1), "-1 (FFFF)");
    EXPECT_EQ(value_h(26), "26 (1A)");
    EXPECT_EQ(value_x(-1), "0xFFFF");
    EXPECT_EQ(value_x(0x27), "0x27");
    // Bits are numbered from 0: 0x80 has only bit 7 set, so bit 7 reads "On" and bit 6 "Off".
    EXPECT_EQ(value_b(0x80, 7), "On");
    EXPECT_EQ(value_b(0x80, 6), "Off");
    // A scaled number ends in a space, -32000 times 0.1 giving "-3200 ", while the no-data text
    // has none. The golden files hold these bytes, so the space matters.
    EXPECT_EQ(value_v(-32000, 0.1f), "-3200 ");
    EXPECT_EQ(value_v(-32001, 1), "Non conf.");
    for (const auto& [locale, v, r] : {std::tuple{QLocale::c(), "6.52 ", "6.52"},
                                       std::tuple{QLocale(QLocale::Italian, QLocale::Italy), "6,52 ", "6,52"}}) {
        // Neither function is given a locale, so both have to follow the default one: 652 becomes
        // 6.52 or 6,52. Only value_v adds the trailing space.
        QLocale::setDefault(locale);
        EXPECT_EQ(value_v(652, 0.01f), v);
        EXPECT_EQ(divided_text(652, 100), r);
    }
}

TEST_F(RecorderFile, FullSizeControllerWithoutDevices)
{
    RecorderData d = full_size();
    // The notes cover an empty text, the delimiter inside a text, and a letter outside ASCII,
    // which makes the byte comparison pin the encoding as well. The list lives as long as rows, so
    // it can serve for two files.
    const auto rows = {std::pair{QString(), kFirstRow},
                       std::pair{QStringLiteral("filtro pulito; ok"), kFirstRow.addSecs(11)},
                       std::pair{QStringLiteral("caldaia è ferma"), QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))}};
    expect_golden("recorder_full_C.txt", file_bytes(d, rows));
    d.runtime.Status_ID = 99; // outside the state names
    expect_golden("recorder_full_state99_C.txt", file_bytes(d, {{QString(), kFirstRow}}));
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    // A fresh full_size() is needed here because d now carries state 99.
    expect_golden("recorder_full_it.txt", file_bytes(full_size(), rows));
}

TEST_F(RecorderFile, OneDeviceOfEachFamily)
{
    fill_one_of_each_family();
    const RecorderData d = with_shared_devices(full_size());
    expect_golden("recorder_devices_C.txt", file_bytes(d, {{QString(), kFirstRow}}));
    // The same d is used for both files, so only the default locale can make the second differ
    // from the first.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    expect_golden("recorder_devices_it.txt", file_bytes(d, {{QString(), kFirstRow}}));
}

TEST_F(RecorderFile, ClimateModuleWithoutValvesHasOnlyItsRegisters)
{
    fill_one_of_each_family();
    // These two settings must follow fill_one_of_each_family(), which sets both itself, and
    // precede with_shared_devices(), which reads them.
    num_dispositivi_RS485 = 2; // the input/output and climate modules
    scheda_connessa.VALV_MISCEL_SUPPORTED = false;
    expect_golden("recorder_novalves_C.txt", file_bytes(with_shared_devices(full_size()), {{QString(), kFirstRow}}));
}

TEST_F(RecorderFile, Code5UnderProtocol152IsTheAnalyserInterface)
{
    // The protocol goes in first because the bus type codes depend on it: code 5 is the Lambda-M4
    // in fill_one_of_each_family().
    load_protocol(kProtocol_1_5_2);
    const T_RS485_MB_IO devices[] = {device(5, {600, 1, 2}), device(1, {1000}, 0, 0x1), device(6, {0, 0, 0, 3, 0, 0, 5000, 32})};
    num_dispositivi_RS485 = 3;
    for (std::size_t i = 0; i < std::size(devices); ++i)
        RS485_MB_IO[i] = devices[i];
    registri_dispositivo_RS485 = {3, 20};
    expect_golden("recorder_152_C.txt", file_bytes(with_shared_devices(full_size()), {{QString(), kFirstRow}}));
}

TEST_F(RecorderFile, CompactController)
{
    // The devices part stays at its defaults here. The csv test expects 19 fields in this file's
    // header but 17 in its rows, so the two lengths are not meant to match.
    RecorderData d;
    d.tipo_scheda = 4;
    d.compact = {2, 150, 68, 45, 652, -18};
    expect_golden("recorder_compact_C.txt", file_bytes(d, {{QString(), kFirstRow}, {QStringLiteral("nota"), kFirstRow.addSecs(60)}}));
}

TEST_F(RecorderFile, DeviceAndRegisterCountsAreBounded)
{
    fill_one_of_each_family();
    num_dispositivi_RS485 = 500;
    registri_dispositivo_RS485 = {500, 20};
    const RecorderColumns columns = recorder_device_columns(current_recorder_data().devices);
    // Register 40 is the last one counted with 500 requested, so its heading should appear once
    // for each device that has a type. The 15 filled slots include one of type 0, leaving 14.
    const auto registers = std::count_if(columns.begin(), columns.end(),
                                         [](const auto& c) { return c.first == QLatin1String("D3xreg (40)"); });
    EXPECT_EQ(registers, 14) << "one per present device of the 41 held";
    // A negative count has to act like zero and give no columns.
    num_dispositivi_RS485 = -3;
    EXPECT_TRUE(recorder_device_columns(current_recorder_data().devices).empty());
}

// Python's csv reader counts the fields of every line of each golden file.
TEST(RecorderFileCsv, FieldCountsOfTheGoldenFiles)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    // The first number belongs to the header and one follows per row: the full file has a header
    // and three rows, hence four times 19. A new column changes these numbers as well as the
    // golden files.
    const struct {
        const char* name;
        QList<int> counts; // header first
    } cases[] = {
        {"recorder_full_C.txt", {19, 19, 19, 19}}, // a note's ";" stays in its field
        {"recorder_full_it.txt", {19, 19, 19, 19}},
        {"recorder_compact_C.txt", {19, 17, 17}},
        {"recorder_devices_C.txt", {127, 127}},
        {"recorder_devices_it.txt", {127, 127}},
        {"recorder_novalves_C.txt", {39, 39}},
        {"recorder_152_C.txt", {47, 47}},
    };
    // One run reads every file: a line of counts per file.
    const QString script = QStringLiteral(
        "import csv, sys\n"
        "for name in sys.argv[1:]:\n"
        "    with open(name, newline='', encoding='cp1252') as f:\n"
        "        print(' '.join(str(len(r)) for r in csv.reader(f, delimiter=';')))\n");
    QStringList arguments{QStringLiteral("-c"), script};
    // The script prints one line per argument in the order given, so output line i belongs to
    // cases[i].
    for (const auto& c : cases)
        arguments.append(QStringLiteral(QUARVEL_MONITOR_GOLDEN "/") + c.name);
    QProcess p;
    p.start(python, arguments);
    ASSERT_TRUE(p.waitForFinished(60000));
    const QStringList lines = QString::fromLatin1(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // If the script stops at an unreadable file, fewer lines arrive; ending the test here shows
    // Python's error text and keeps the loop below from indexing past the end.
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(std::size(cases))) << p.readAllStandardError().toStdString();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        QList<int> counts;
        for (const QString& n : lines[static_cast<qsizetype>(i)].split(' ', Qt::SkipEmptyParts))
            counts.append(n.toInt());
        EXPECT_EQ(counts, cases[i].counts) << cases[i].name;
    }
}

} // namespace
