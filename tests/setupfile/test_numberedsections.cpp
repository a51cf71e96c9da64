// The numbered sections (recipes, compact recipe, clock events, valves) and
// the number lists of the dialogs.

#include "tests/setupfile/setupfixture.h"

#include "core/messages.h"
#include "setupfile/numberedsections.h"
#include "setupfile/numberlists.h"

namespace {

using Numbered = SetupFixture;

void fill_file_recipes(qint16 value)
{
    // The last index is included: the file copies run from slot 0 to slot 10, for recipe numbers 1
    // to 11.
    for (int i = 0; i <= kFileRicetteLast; ++i) {
        fill_same(file_Ricetta_comburente[i], value);
        fill_same(file_Ricetta_secondaria[i], value);
        fill_same(file_Ricetta_aspirazione[i], value);
        fill_same(file_Ricetta_coclea1[i], value);
        fill_same(file_Ricetta_coclea2[i], value);
        fill_same(file_Ricetta_tempi[i], value);
        fill_same(file_Ricetta_PID_vent[i], value);
        fill_same(file_Ricetta_PID_coclee[i], value);
        fill_same(file_Ricetta_PID_gen[i], value);
    }
}

struct ScanCase {
    QString text;
    QList<int> numbers;
};

TEST(ScanParm, Table)
{
    // One number more than scan_parm() keeps: 52 are written and the 52nd must be dropped without
    // harm to the first 51.
    QString many;
    QList<int> first51;
    for (int n = 1; n <= 52; ++n) {
        many += QString::number(n) + QLatin1Char(' ');
        if (n <= kScanParmMax)
            first51 << n;
    }
    // Order and repeats are kept; zero, negatives and numbers beyond 16 bits are dropped, and
    // 32767 is the last to pass. Letters are passed over, so "3a" gives 3. Fractions round to the
    // nearest number, halves to the even one: 2.5 gives 2, 3.5 gives 4, and 0.4 gives 0 and is
    // dropped.
    const QList<ScanCase> cases{
        {"", {}},
        {"0 5 7 2", {5, 7, 2}},
        {"12  7", {12, 7}},
        {"3a", {3}},
        {"x 4", {4}},
        {"-3 2.5 3.5 0.4", {2, 4}},
        {"3 1 3", {3, 1, 3}},
        {"40000 6", {6}},
        {"32767", {32767}},
        {many, first51},
    };
    for (const ScanCase& c : cases) {
        // A copy, because scan_parm() changes the text it is given.
        QString text = c.text;
        NumeriLista numbers{};
        const int count = scan_parm(text, numbers);
        QList<int> got;
        // Only the first count entries hold results, so the rest of the array is left out of the
        // comparison.
        for (int i = 0; i < count; ++i)
            got << numbers[static_cast<std::size_t>(i)];
        EXPECT_EQ(got, c.numbers) << c.text.toStdString();
        // A text that is not empty gains one blank at its end, even when it already ends in one;
        // an empty text stays empty.
        EXPECT_EQ(text, c.text.isEmpty() ? c.text : c.text + QLatin1Char(' ')) << c.text.toStdString();
    }
}

TEST(ScanParm, RangesOfTheDialogs)
{
    // Every recipe of the controller's array: 1 to 5.
    EXPECT_EQ(numeri_in_lista(QStringLiteral("0 5 7 2"), kListaRicetteMax), (QList<int>{5, 2}));
    // Every valve of the controller's array, valve 21 the last; the clock
    // events below the clock's registers, event 25 the last.
    EXPECT_EQ(numeri_in_lista(QStringLiteral("1 5 25 26 31 32"), kListaOrologioMax), (QList<int>{1, 5, 25}));
    // 21 is the last valve taken, 22 is dropped, and "3a" still counts as 3.
    EXPECT_EQ(numeri_in_lista(QStringLiteral("20 21 22 3a"), kListaValvoleMax), (QList<int>{20, 21, 3}));
    EXPECT_TRUE(tasto_lista_ammesso(QLatin1Char('7'), false));
    EXPECT_TRUE(tasto_lista_ammesso(QLatin1Char(' '), false));
    // A null character, as from a key that types nothing, passes when the second argument is true.
    EXPECT_TRUE(tasto_lista_ammesso(QChar(), true));
    EXPECT_FALSE(tasto_lista_ammesso(QLatin1Char('a'), false));
}

// The recipes a job takes: up to the source's count and the array's five;
// the others skipped, each named once.
TEST(ScanParm, RecipesTakenAndSkipped)
{
    struct Case {
        const char* list;
        int count;
        QList<int> taken;
        QList<int> skipped;
    };
    // Both limits are tried alone. In "5 4 6" with a count of 4, recipe 5 fits the array but not
    // the source; in "3 9" with a count of 40, recipe 9 fits the source but not the array. A
    // repeated recipe is taken twice but a skipped one is named once, and 0 lands in neither list.
    const Case cases[] = {
        {"1 2 3 4 5 ", 5, {1, 2, 3, 4, 5}, {}}, {"0 5 7 2 5 7", 5, {5, 2, 5}, {7}},
        {"5 4 6", 4, {4}, {5, 6}},              {"3 9", 40, {3}, {9}},
        {"", 5, {}, {}},
    };
    for (const Case& c : cases) {
        const RicetteScelte r = ricette_scelte(QLatin1String(c.list), c.count);
        EXPECT_EQ(r.prese, c.taken) << c.list;
        EXPECT_EQ(r.saltate, c.skipped) << c.list;
    }
    // The optional predicate can turn down a recipe within both limits; it then counts as skipped.
    EXPECT_EQ(ricette_scelte(QStringLiteral("1 2 5"), 5, [](int n) { return n != 2; }).saltate, QList<int>{2});
    EXPECT_EQ(avviso_ricette_saltate({5, 6}, false), QStringLiteral("Ricette non presenti nel controllore, saltate: 5 6"));
    // With nothing skipped the text is empty, so a caller can tell that there is nothing to show.
    EXPECT_EQ(avviso_ricette_saltate({}, true), QString());
    EXPECT_FALSE(tasto_lista_ammesso(QLatin1Char(','), false));
}

TEST_F(Numbered, RecipeThreeWrittenFromRecordTwoAndReadIntoSlotTwo)
{
    fill_recipes();
    // Sentinels in every slot make a read into the wrong one visible.
    fill_file_recipes(kSentinel);
    // The writer takes a record index from 0 and writes the number one higher, so record 2 becomes
    // "%3"; the reader takes that number, 3, and fills slot 2. Each call adds its section to the
    // end of the file.
    for (qint16 code = 20; code <= 28; ++code)
        ASSERT_TRUE(EXPORT_ricetta(setup_path(), 2, code));
    const QByteArray text = read_setup();
    EXPECT_TRUE(text.startsWith("[RICETTE_COMBURENTE%3]\r\nVVx0=2200\r\nVVx4=2201\r\n")) << text.left(80).data();
    // This section ends in two blank lines where the others checked here end in one.
    EXPECT_TRUE(text.contains("VAx20=2229\r\n\r\n\r\n[RICETTE_TEMPI%3]\r\n"));
    // "No data" is written as its number, -32000, and must come back as such.
    EXPECT_TRUE(text.contains("VVx20=-32000\r\n\r\n[RICETTE_SECONDARIA%3]\r\n"));
    EXPECT_TRUE(text.contains("[RICETTE_COCLEA2%3]\r\nCLx0=2245\r\n"));
    // The fuel is written by name; fill_recipes() gives recipe 3 fuel 3.
    EXPECT_TRUE(text.contains("P26_PID_Biomassa=PELLETS+MAIS\r\n\r\n"));
    EXPECT_TRUE(text.endsWith("P26_PID_Biomassa=PELLETS+MAIS\r\n\r\n"));
    // One section for each of the nine codes 20 to 28.
    EXPECT_EQ(text.count("[RICETTE_"), 9);

    ASSERT_GT(load_setup_file(setup_path()), 0);
    for (qint16 code = 20; code <= 28; ++code)
        IMPORT_ricetta(3, code);
    EXPECT_EQ(file_Ricetta_comburente[2], Ricetta_comburente[2]);
    EXPECT_EQ(file_Ricetta_secondaria[2], Ricetta_secondaria[2]);
    EXPECT_EQ(file_Ricetta_aspirazione[2], Ricetta_aspirazione[2]);
    EXPECT_EQ(file_Ricetta_coclea1[2], Ricetta_coclea1[2]);
    EXPECT_EQ(file_Ricetta_coclea2[2], Ricetta_coclea2[2]);
    EXPECT_EQ(file_Ricetta_tempi[2], Ricetta_tempi[2]);
    EXPECT_EQ(file_Ricetta_PID_vent[2], Ricetta_PID_vent[2]);
    EXPECT_EQ(file_Ricetta_PID_coclee[2], Ricetta_PID_coclee[2]);
    EXPECT_EQ(file_Ricetta_PID_gen[2], Ricetta_PID_gen[2]);
    // The neighbours on both sides, the first slot and the last. One word of a record is enough,
    // as fill_file_recipes() gave all of them the sentinel.
    for (int slot : {0, 1, 3, 10}) {
        EXPECT_EQ(words_of(file_Ricetta_comburente[slot])[0], kSentinel) << slot;
        EXPECT_EQ(words_of(file_Ricetta_PID_gen[slot])[4], kSentinel) << slot;
    }
}

TEST_F(Numbered, RecipeReaderEdges)
{
    fill_file_recipes(kSentinel);
    // The first section has its keys out of order and one missing; the second has its name in
    // lower case and the highest number the reader takes. None of this may stop the lookups.
    load_text("[RICETTE_PID_GEN%2]\nP42_PID_delta_second=5\nP26_PID_Biomassa=legna\n"
              "[ricette_comburente%11]\nVVx0=9\n");
    IMPORT_ricetta(2, 28);
    EXPECT_EQ(file_Ricetta_PID_gen[1].P26_PID_Biomassa, 7);
    EXPECT_EQ(file_Ricetta_PID_gen[1].P42_PID_delta_second, 5);
    // A key absent from a section that exists reads as "no data" and does not keep the sentinel.
    EXPECT_EQ(file_Ricetta_PID_gen[1].P43_PID_delta_terziaria, kNoData);
    IMPORT_ricetta(2, 26); // no such section: every PID field no data
    EXPECT_EQ(file_Ricetta_PID_vent[1].Kp, kNoData);
    EXPECT_EQ(file_Ricetta_PID_vent[1].Limite_OUT_max, kNoData);
    IMPORT_ricetta(11, 20);
    EXPECT_EQ(file_Ricetta_comburente[10].VVx0, 9);

    // Number 12, number 0 and code 29 must all be turned away without touching a record. Slot 0
    // stands for them because code 29 is tried with number 1, which belongs to it.
    const T_Ricetta_comburente before = file_Ricetta_comburente[0];
    IMPORT_ricetta(12, 20);
    IMPORT_ricetta(0, 20);
    IMPORT_ricetta(1, 29);
    EXPECT_EQ(file_Ricetta_comburente[0], before);
    EXPECT_TRUE(log_texts().contains("IMPORT_ricetta() number 12 outside 1..11, section skipped"));
}

TEST_F(Numbered, WriterRefusesIndexOutsideItsArray)
{
    // The live array holds five recipes, indexes 0 to 4, fewer than the eleven slots of the file
    // copies. The next call has a good index but a code past 28.
    EXPECT_FALSE(EXPORT_ricetta(setup_path(), 5, 20));
    EXPECT_FALSE(EXPORT_ricetta(setup_path(), 0, 29));
    // An event past the 25th would lie on the clock's registers.
    EXPECT_FALSE(EXPORT_rtc_event(setup_path(), 25));
    EXPECT_FALSE(EXPORT_miscelatrice(setup_path(), -1));
    // The refusal comes before anything is written; read_setup() gives empty bytes for an absent
    // file as well as for an empty one.
    EXPECT_TRUE(read_setup().isEmpty());
    EXPECT_TRUE(log_texts().contains("EXPORT_rtc_event() ERROR: index 25 outside 0..24, nothing written"));
}

TEST_F(Numbered, ClockEventsListTwoFive)
{
    for (int i = 0; i <= kEventiRTCLast; ++i) {
        // Event i gets hour i, minute i + 10, day i and command i, each within its own range, so
        // index 4 becomes 4, 14, 4, 4 before its day is changed below.
        Evento_RTC[i] = {static_cast<qint16>(i % 24), static_cast<qint16>(i + 10), static_cast<qint16>(i % 10),
                         static_cast<qint16>(i % 9)};
        file_Evento_RTC[i] = {kSentinel, kSentinel, kSentinel, kSentinel};
    }
    // A day without a name in the table is written as its number, and the reader takes the number
    // back as 12.
    Evento_RTC[4].Day_of_week = 12;
    ASSERT_TRUE(EXPORT_rtc_event(setup_path(), 1));
    ASSERT_TRUE(EXPORT_rtc_event(setup_path(), 4));
    // Indexes 1 and 4 become numbers 2 and 5; hours and minutes stay numbers, while days and
    // commands are written by name where they have one.
    EXPECT_EQ(read_setup(), QByteArray("[RTC_EVENTS%2]\r\nHH=1\r\nMM=11\r\nDay_of_week=MART\r\nCMD=CALD_ON\r\n\r\n"
                                       "[RTC_EVENTS%5]\r\nHH=4\r\nMM=14\r\n"
                                       "Day_of_week=12\r\nCMD=ZENTA_DAY\r\n\r\n"));
    ASSERT_GT(load_setup_file(setup_path()), 0);
    IMPORT_rtc_event(2);
    IMPORT_rtc_event(5);
    EXPECT_EQ(file_Evento_RTC[1], Evento_RTC[1]);
    EXPECT_EQ(file_Evento_RTC[4], (T_Evento_RTC{4, 14, 12, 4}));
    for (int slot : {0, 2, 3, 5, 24, 25, 30})
        EXPECT_EQ(file_Evento_RTC[slot].HH, kSentinel) << slot;
    IMPORT_rtc_event(25); // the last event below the clock: no section, every field no data
    EXPECT_EQ(file_Evento_RTC[24], (T_Evento_RTC{kNoData, kNoData, kNoData, kNoData}));
    // Past it the events would lie on the clock's registers: nothing read.
    IMPORT_rtc_event(26);
    IMPORT_rtc_event(31);
    EXPECT_EQ(file_Evento_RTC[25].HH, kSentinel);
    EXPECT_EQ(file_Evento_RTC[30].HH, kSentinel);
}

TEST_F(Numbered, ValvesModesSharedRegisterAndTwinPumpWord)
{
    // The first register packs two modes: 770 is 3 * 256 + 2, so the low byte gives valve mode 2,
    // written DAY, and the high byte gives pump mode 3, written POMPA_1E2. The last word, 1290 or
    // 5 * 256 + 10, is not split and is written as one number.
    RS485_Valvole_Miscelatrici[0] = {770, 20, 70, 12, 3, -2, 55, 120, 1290};
    // Valve mode 5 and pump mode 9 have no names, so both are written as numbers.
    RS485_Valvole_Miscelatrici[14] = {static_cast<qint16>(0x0905), 1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(EXPORT_miscelatrice(setup_path(), 0));
    ASSERT_TRUE(EXPORT_miscelatrice(setup_path(), 14));
    EXPECT_EQ(read_setup(),
              QByteArray("[MISCELATRICE%1]\r\nVM0_modo=DAY\r\nPMP_modo=POMPA_1E2\r\nTHM_miscelatr=20\r\n"
                         "THX_miscelatr=70\r\nKP1_pendenza=12\r\nKG_corr_day=3\r\nKN_corr_night=-2\r\n"
                         "THV_miscelatr=55\r\nTV0_Time_Regolaz=120\r\nTV1_miscelatr=1290\r\n\r\n"
                         "[MISCELATRICE%15]\r\nVM0_modo=5\r\n"
                         "PMP_modo=9\r\nTHM_miscelatr=1\r\nTHX_miscelatr=2\r\n"
                         "KP1_pendenza=3\r\nKG_corr_day=4\r\nKN_corr_night=5\r\nTHV_miscelatr=6\r\n"
                         "TV0_Time_Regolaz=7\r\nTV1_miscelatr=8\r\n\r\n"));
    ASSERT_GT(load_setup_file(setup_path()), 0);
    IMPORT_miscelatrice(1);
    EXPECT_EQ(file_RS485_Valvole_Miscelatrici[0], RS485_Valvole_Miscelatrici[0]);
    // The two names are packed again into the one register: 3 * 256 + 2.
    EXPECT_EQ(file_RS485_Valvole_Miscelatrici[0].VM0_PMP_modo, 770);
    EXPECT_EQ(file_RS485_Valvole_Miscelatrici[0].TV1_miscelatr, 1290);

    // The writer takes index 14, but the reader stops at number 11, so a section the program wrote
    // itself is skipped. The whole array is compared to show that no slot changed.
    const auto copy = file_RS485_Valvole_Miscelatrici;
    IMPORT_miscelatrice(15);
    EXPECT_EQ(file_RS485_Valvole_Miscelatrici, copy);
    EXPECT_TRUE(log_texts().contains("IMPORT_miscelatrice() number 15 outside 1..11, section skipped"));
}

TEST_F(Numbered, ValveReaderModesMissingOrUnknown)
{
    // Modes that are missing and modes that are unknown end differently. With neither key, the
    // first register reads 0, although other absent keys give "no data"; a name not in its table
    // makes the whole register "no data" and is logged, and the other fields of that valve are
    // still read.
    load_text("[MISCELATRICE%2]\nTHX_miscelatr=60\n"
              "[MISCELATRICE%3]\nVM0_modo=fix_temp\nPMP_modo=POMPA_9\nTHM_miscelatr=1\n");
    IMPORT_miscelatrice(2);
    EXPECT_EQ(file_RS485_Valvole_Miscelatrici[1].VM0_PMP_modo, 0);
    EXPECT_EQ(file_RS485_Valvole_Miscelatrici[1].THM_miscelatr, kNoData);
    EXPECT_EQ(file_RS485_Valvole_Miscelatrici[1].THX_miscelatr, 60);
    IMPORT_miscelatrice(3);
    EXPECT_EQ(file_RS485_Valvole_Miscelatrici[2].VM0_PMP_modo, kNoData);
    EXPECT_EQ(file_RS485_Valvole_Miscelatrici[2].THM_miscelatr, 1);
    EXPECT_TRUE(log_texts().contains(
        "IMPORT_miscelatrice() ERROR: [MISCELATRICE%3] valve or pump mode not in its table, first register read "
        "as -32000"));
}

TEST_F(Numbered, CompactRecipeNumberedOneWithItsKeysAndReadBack)
{
    // Word k holds 1200 + k, negative when k % 6 is 5, so a written value tells which word it came
    // from: VVx0=1208 is word 8, VVx4=1210 is word 10, and VVx5P1=-1211 is word 11. Word 9 is not
    // part of the recipe.
    fill_distinct(parametri_ML, 1200);
    // 4321 lies outside the values given to the live record, so a word left alone cannot be
    // mistaken for one that was read.
    fill_same(file_parametri_ML, kSentinel);
    // All nine codes are tried, but only 20, 22, 23 and 24 have a section on this controller; the
    // others must leave no section behind.
    for (qint16 code = 20; code <= 28; ++code)
        EXPORT_ricetta_ML(setup_path(), 0, code);
    const QByteArray text = read_setup();
    EXPECT_EQ(text.count("[RICETTE_"), 4);
    EXPECT_TRUE(text.startsWith("[RICETTE_COMBURENTE%1]\r\nVVx0=1208\r\nVVx4=1210\r\nVVx5P1=-1211\r\n"))
        << text.left(90).data();
    EXPECT_TRUE(text.contains("VAx20=-1229\r\n\r\n\r\n[RICETTE_TEMPI%1]\r\nT0_Time_preriscaldo="));
    EXPECT_TRUE(text.contains("CPER=1238\r\nCVx1=1239\r\n\r\n"));
    EXPECT_FALSE(text.contains("SECONDARIA"));

    ASSERT_GT(load_setup_file(setup_path()), 0);
    for (qint16 code : {20, 22, 23, 24})
        IMPORT_ricetta_ML(code);
    // Exactly the words the writer took: fields 8, 10 to 39 and 49 to 61.
    const auto live = words_of(parametri_ML);
    const auto file = words_of(file_parametri_ML);
    for (std::size_t k = 0; k < live.size(); ++k) {
        const bool recipe = k == 8 || (k >= 10 && k <= 39) || (k >= 49 && k <= 61);
        // Checks both directions: recipe words must match the live record, and each other word
        // must still hold the sentinel, so a reader that strayed into a neighbouring field fails.
        EXPECT_EQ(file[k], recipe ? live[k] : kSentinel) << k;
    }
}

} // namespace
