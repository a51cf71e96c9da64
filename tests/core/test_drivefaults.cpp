/*
 * Checks that a drive's fault number finds its text in the vocabulary tables. Rows are matched by
 * the number written at their start and not by their position, so a gap in the numbering has to
 * give the not-found text. The tables are shared globals: the fixture loads them with
 * carica_stringhe() before each test and empties them afterwards.
 */
#include "core/drivefaults.h"
#include "core/vocabulary.h"

#include "tests/support/testsupport.h"

namespace {

class DriveFaults : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        carica_stringhe();
    }
    void TearDown() override
    {
        // The tables outlive the test, so they are emptied here; otherwise a later test could pass
        // on texts it never loaded.
        for (const VocabularyTable& t : vocabulary_tables())
            t.table->clear();
        ServicesFixture::TearDown();
    }
};

TEST_F(DriveFaults, LookupByTheCodeThatStartsTheRow)
{
    const struct {
        const TextTable* list;
        qint16 code;
        const char* text;
    } cases[] = {
        {&fault_inverter_1, 55, "55 = SCF: Power module or motor short-circuit, detected at power up"},
        {&fault_inverter_1, 9, "9 = OCF: Overcurrent"},
        {&fault_inverter_1, 0, "0 = nOF: No fault code saved"},
        {&fault_inverter_1, 1, "(CODE:1)*****STRING_NOT_FOUND*******"},
        {&fault_inverter_1, -3, "(CODE:-3)*****STRING_NOT_FOUND*******"},
        {&fault_inverter_1, 57, "(CODE:57)*****STRING_NOT_FOUND*******"},
        {&fault_inverter_2, 13, "13 = Main circuit undervoltage alarm same as MS-relay status"},
        {&fault_inverter_3, 36, "36 = OCF: Power module, specific to ATV312xD15x"},
        {&fault_inverter_4, 201, "201 = [FDR 2 Error] (Fdr2)"},
        {&fault_inverter_4, 1, "(CODE:1)*****STRING_NOT_FOUND*******"},
        {&fault_inverter_5, 122, "122 = I/O Board Fail"},
        {&fault_inverter_6, 84, "84 = Etn1: Auto-tuning error"},
        {&fault_inverter_6, 4, "4 = OCL: Over-current in load at startup"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(testo_codice(c.code, *c.list), c.text) << c.code;
}

TEST(DriveFaultRows, NumberReadingRules)
{
    // A small list of its own, so this test needs no loaded vocabulary. Leading blanks are skipped
    // and reading stops at the first character that is no digit, so "7x" reads as 7.
    const TextTable list = {"  12 = padded", "no digits", "7x = glued", "99999999999 = huge"};
    EXPECT_EQ(testo_codice(12, list), "  12 = padded");
    // A row without a leading number counts as number 0.
    EXPECT_EQ(testo_codice(0, list), "no digits");
    EXPECT_EQ(testo_codice(7, list), "7x = glued");
    // The oversized number must not be clamped to the largest 16-bit value, or code 32767 would
    // find the "huge" row.
    EXPECT_EQ(testo_codice(32767, list), "(CODE:32767)*****STRING_NOT_FOUND*******");
}

TEST_F(DriveFaults, DeltaFaultsFoundByTheirNumber)
{
    // Numbers 0, 3 and 5 have rows but 4 has none. Taking the row by its index would give a wrong
    // text instead of the marker.
    const struct {
        qint16 code;
        QString text;
    } cases[] = {
        {0, "0: OK no error"},
        {3, "3: Overheat (oH)"},
        {4, kStringNotFound},
        {5, "5: Overload1 (oL1)"},
        {20, "20: Software protection enable (codE)"},
        {21, kStringNotFound},
        {-1, kStringNotFound},
    };
    for (const auto& c : cases)
        EXPECT_EQ(delta_fault_text(c.code), c.text) << c.code;
}

} // namespace
