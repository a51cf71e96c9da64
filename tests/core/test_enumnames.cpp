/*
 * Checks the tables that turn numeric settings into names for a setup file and back again. The
 * list of shapes drives the tests that go through the tables; its entries point at shared tables
 * which init_enum_names() fills before each test. get_enum_string and get_enum_index know names
 * only, while enum_string_or_number and enum_index_or_number fall back on a decimal number for a
 * value that has no name. The two directions are not symmetric for enum_FALSE_TRUE, where position
 * 1 is written as TRUE and read back as -1.
 */
#include "core/enumnames.h"

#include "tests/support/testsupport.h"

namespace {

// The expected outline of one table. It holds the address of the table and not its rows, so the
// constant list can be built before init_enum_names() has filled anything.
struct TableShape {
    const char* name;
    const TextTable* table;
    qsizetype size;
    const char* first;
    const char* last;
};

// Sizes and end rows as the setup file writes them. The language and fuel
// tables hold a fifth language and a ninth fuel, as the editors' lists do.
const TableShape kShapes[] = {
        {"enum_OFF_ON", &enum_OFF_ON, 2, "OFF", "ON"},
        {"enum_P23", &enum_P23, 3, "OFF", "BACKUP_NOACC_SP_ACC_RES1"},
        {"enum_FALSE_TRUE", &enum_FALSE_TRUE, 2, "FALSE", "TRUE"},
        {"enum_Language", &enum_Language, 5, "ITA", "FRA"},
        {"enum_L00", &enum_L00, 8, "OFF", "PRIM_SEC_COCL"},
        {"enum_PT1", &enum_PT1, 3, "PORT_ON", "PORT_OPEN"},
        {"enum_CM1", &enum_CM1, 4, "DISABLED", "MANTEN_TEMP_A1"},
        {"enum_P61", &enum_P61, 3, "RES_OFF", "DISABLED"},
        {"enum_PR00", &enum_PR00, 6, "OFF", "OFF_BY_ERROR_HI"},
        {"enum_PR80", &enum_PR80, 3, "HUBA_3mb", "PRODUAL_1000"},
        {"enum_PC1", &enum_PC1, 4, "1=ON/OFF_2=ON/OFF", "1=DAC_2=DAC"},
        {"enum_PI80", &enum_PI80, 1, "Huba_505_0-5b", "Huba_505_0-5b"},
        {"enum_ingressi", &enum_ingressi, 14, "DISABLED", "MANTENIMENTO"},
        {"enum_ingressi_AD", &enum_ingressi_AD, 20, "DISABLED", "TEXT_50_50"},
        {"enum_RT", &enum_RT, 19, "DISABLED", "RITORNO_4"},
        {"enum_RT_type", &enum_RT_type, 2, "NTC_10K", "PT1000"},
        {"enum_TC", &enum_TC, 16, "DISABLED", "RITORNO_4"},
        {"enum_TC_type", &enum_TC_type, 2, "TYPE_K", "TYPE_S"},
        {"enum_TV", &enum_TV, 30, "DISABLED", "ALARM2"},
        {"enum_TR", &enum_TR, 34, "DISABLED", "ALARM2"},
        {"enum_RN1", &enum_RN1, 8, "DISABLED", "POMPA1PUFF"},
        {"enum_RP", &enum_RP, 31, "DISABLED", "ALARM2"},
        {"enum_DAC", &enum_DAC, 26, "DISABLED", "ANALOG_MIX2"},
        {"enum_Modo_reintegro", &enum_Modo_reintegro, 3, "GAS+BIOM", "OFF"},
        {"enum_TI00", &enum_TI00, 2, "Off", "Pompa"},
        {"enum_P3", &enum_P3, 3, "PUMP_OFF", "CALD_OFF"},
        {"enum_P8", &enum_P8, 4, "OFF", "SMOKE_CLEAN"},
        {"enum_P10", &enum_P10, 5, "PLC", "PID_MAN_2"},
        {"enum_P26", &enum_P26, 9, "PELLETS", "GUSCI_MANDORLE"},
        {"enum_CMD_RTC", &enum_CMD_RTC, 9, "DISABLED", "PRESET4"},
        {"enum_giorni", &enum_giorni, 10, "LUN", "LUN_DOM"},
        {"enum_VM0", &enum_VM0, 5, "OFF", "FIX_TEMP"},
        {"enum_PMP", &enum_PMP, 4, "OFF", "POMPA_1E2"},
        {"enum_P62", &enum_P62, 8, "00:00->24:00", "08:00->17:59"},
};

class EnumNames : public ::testing::Test {
protected:
    void SetUp() override { init_enum_names(); }
};

TEST_F(EnumNames, EveryTableHasItsSizeAndEndRows)
{
    // Guards the list itself: a row dropped from it would otherwise take its table out of the
    // loops below without any test failing.
    ASSERT_EQ(std::size(kShapes), 34U);
    for (const TableShape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        // The size has to be fatal when wrong, because first() and last() may not be called on an
        // empty list.
        ASSERT_EQ(shape.table->size(), shape.size);
        EXPECT_EQ(shape.table->first(), QLatin1String(shape.first));
        EXPECT_EQ(shape.table->last(), QLatin1String(shape.last));
    }
}

// Every value written to a setup file by its name reads back as the same
// value, in any letter case; the Booleans read back as -1 and 0.
TEST_F(EnumNames, EveryValueRoundTrips)
{
    for (const TableShape& shape : kShapes) {
        const TextTable& table = *shape.table;
        for (int value = 0; value < table.size(); ++value) {
            SCOPED_TRACE(QStringLiteral("%1 value %2").arg(QLatin1String(shape.name)).arg(value).toStdString());
            const QString name = get_enum_string(value, table);
            // The table is recognised by its address. Its row 1, TRUE, reads back as -1; a 1 here
            // would fail although the lookup is right.
            const int expected = &table == &enum_FALSE_TRUE && value == 1 ? -1 : value;
            EXPECT_EQ(get_enum_index(name, table), expected);
            EXPECT_EQ(get_enum_index(name.toLower(), table), expected);
        }
    }
}

TEST_F(EnumNames, FormerDuplicatesHaveNamesOfTheirOwn)
{
    // A lookup by name can give only one position, so two rows with the same name would make one
    // value read back as the other. These rows are checked in both directions by their own names,
    // for example EXTRA_LOAD1 at 6 and EXTRA_LOAD2 at 7.
    EXPECT_EQ(get_enum_index(QStringLiteral("EXTRA_LOAD1"), enum_ingressi), 6);
    EXPECT_EQ(get_enum_string(7, enum_ingressi), "EXTRA_LOAD2");
    EXPECT_EQ(get_enum_string(12, enum_RT), "RITORNO_1");
    EXPECT_EQ(get_enum_index(QStringLiteral("RITORNO_2"), enum_RT), 14);
    EXPECT_EQ(get_enum_string(9, enum_TC), "RITORNO_1");
    EXPECT_EQ(get_enum_index(QStringLiteral("RITORNO_2"), enum_TC), 11);
    EXPECT_EQ(get_enum_string(4, enum_Language), "FRA");
    EXPECT_EQ(get_enum_string(8, enum_P26), "GUSCI_MANDORLE");
}

TEST_F(EnumNames, Lookups)
{
    EXPECT_EQ(get_enum_string(2, enum_CMD_RTC), "CALD_OFF");
    // The table has nine rows, so 9 is the first value past its end. Negative values and kNoData
    // must give the marker too, and must not be used as an index.
    for (int value : {9, -1, kNoData})
        EXPECT_EQ(get_enum_string(value, enum_CMD_RTC), kStringNotFound) << value;
    EXPECT_EQ(get_enum_index(QStringLiteral("cald_off"), enum_CMD_RTC), 2);
    // Only letter case is forgiven: a hyphen in place of the underscore does not match, nor does a
    // leading blank further down.
    EXPECT_EQ(get_enum_index(QStringLiteral("CALD-OFF"), enum_CMD_RTC), kNoData);
    EXPECT_EQ(get_enum_index(QStringLiteral("True"), enum_FALSE_TRUE), -1);
    EXPECT_EQ(get_enum_index(QStringLiteral("false"), enum_FALSE_TRUE), 0);
    // The name lookup does not read digits, not even for a Boolean. Numbers are the business of
    // enum_index_or_number.
    EXPECT_EQ(get_enum_index(QStringLiteral("1"), enum_FALSE_TRUE), kNoData);
    EXPECT_EQ(get_enum_string(0, enum_TI00), "Off");
    EXPECT_EQ(get_enum_index(QStringLiteral("OFF"), enum_TI00), 0);
    EXPECT_EQ(get_enum_index(QStringLiteral(" OFF"), enum_OFF_ON), kNoData);
    // The marker must not be a name in these tables, since it stands for "no data" in a written
    // file and has to read back as such.
    for (const TableShape& shape : kShapes)
        EXPECT_EQ(get_enum_index(kStringNotFound, *shape.table), kNoData) << shape.name;
}

// A setup file keeps what the controller holds: a value a table does not
// name is written as its number and read back as that number, a name as
// before; no data is the not-found marker and reads back as no data.
TEST_F(EnumNames, EveryTableKeepsValuesItDoesNotName)
{
    for (const TableShape& shape : kShapes) {
        const TextTable& table = *shape.table;
        SCOPED_TRACE(shape.name);
        // The table's own size is the first value without a name; the others cover plain, negative
        // and extreme 16-bit values.
        for (int value : {static_cast<int>(table.size()), 46, 255, -5, 32767, -32768}) {
            SCOPED_TRACE(value);
            // Skips a value that has a name. The largest table has 34 rows, so nothing is skipped
            // at present; the check matters once a table grows past 46 rows.
            if (value >= 0 && value < table.size())
                continue;
            const QString written = enum_string_or_number(value, table);
            EXPECT_EQ(written, QString::number(value));
            EXPECT_EQ(enum_index_or_number(written, table), value);
        }
        // Values that do have a name must survive the same pair of calls, with the Boolean
        // exception as before.
        for (int value = 0; value < table.size(); ++value) {
            const int expected = &table == &enum_FALSE_TRUE && value == 1 ? -1 : value;
            EXPECT_EQ(enum_index_or_number(enum_string_or_number(value, table), table), expected) << value;
        }
        EXPECT_EQ(enum_string_or_number(kNoData, table), kStringNotFound);
        EXPECT_EQ(enum_index_or_number(kStringNotFound, table), kNoData);
    }
}

TEST_F(EnumNames, OnlyAWholeSixteenBitNumberStandsForAName)
{
    // A number is an optional minus and decimal digits within -32768 to 32767. A plus sign, a
    // fraction, a hexadecimal prefix or trailing letters make it no data, and so does 32768, one
    // past the range. "2" is accepted although value 2 has a name in this table, and "auto" shows
    // that names still match in any letter case.
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"2", 2},       {"46", 46},         {"-7", -7},         {"32767", 32767}, {"-32768", -32768},
        {"32768", kNoData}, {"-32769", kNoData}, {"123456", kNoData}, {"4.5", kNoData}, {"46abc", kNoData},
        {"+3", kNoData}, {"", kNoData},      {"-", kNoData},     {"0x2e", kNoData}, {"auto", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(enum_index_or_number(QLatin1String(c.text), enum_VM0), c.value) << c.text;
}

} // namespace
