// The import of a whole setup file: sections read in the dialog's order,
// lists filled from the header, the refusals and the import flag.

#include "tests/setupfile/setupfixture.h"

#include "core/messages.h"
#include "link/importedsetup.h"
#include "setupfile/header.h"
#include "setupfile/numberedsections.h"
#include "setupfile/paramsections.h"
#include "setupfile/setupimport.h"

#include <QFile>

namespace {

class SetupImport : public SetupFixture {
protected:
    void SetUp() override
    {
        SetupFixture::SetUp();
        STR_quarvel_trap_error = messaggi_predefiniti();
    }
    void TearDown() override
    {
        STR_quarvel_trap_error = {};
        SetupFixture::TearDown();
    }
    static QString golden(const char* name) { return QStringLiteral(SETUPFILE_TEST_DATA "/golden/") + name; }
};

// What the reader gives for a key written from the live value: the value,
// named by its table or not.
qint16 expected_read(const SetupKey& k)
{
    return *k.live;
}

void expect_file_copies_equal_live(const QList<SetupSection>& sections)
{
    for (const SetupSection& s : sections) {
        for (const SetupKey& k : s.keys) {
            const std::string where = s.name.toStdString() + " " + k.key.toStdString();
            if (k.kind == SetupValue::Address) {
                EXPECT_EQ(*k.file_address, *k.live_address) << where;
            } else if (k.kind != SetupValue::Zero) {
                EXPECT_EQ(*k.file, expected_read(k)) << where;
            }
        }
    }
}

TEST_F(SetupImport, GoldenFileGivesCopiesEqualToItsDataMapAndListsFromItsHeader)
{
    fill_data_map();
    connect_m3_153_pid();
    fill_file_copies_with_sentinel();
    file_setup_caricato = false;
    SceltaImport scelta;
    scelta.nome_file = golden("m3_153_pid.txt");

    const EsitoImport esito = esegui_import(scelta);

    ASSERT_TRUE(esito.riuscito);
    EXPECT_EQ(esito.messaggio, -1);
    EXPECT_TRUE(notes.messages.isEmpty());
    EXPECT_TRUE(file_setup_caricato);
    EXPECT_EQ(file_setup_nome, scelta.nome_file);
    for (int code = 1; code <= 11; ++code)
        expect_file_copies_equal_live(sezioni_parametri(code, 15));
    // The file holds no recipe, clock-event or valve section: the entries its
    // header lists are skipped and said, the lists are kept to none, and no
    // imported entry is left.
    EXPECT_EQ(esito.ricette, QString());
    EXPECT_EQ(esito.orologio, QString());
    EXPECT_EQ(esito.valvole, QString());
    EXPECT_EQ(file_RTC_PRESENTI, QString());
    EXPECT_EQ(file_VMISC_PRESENTI, QString());
    EXPECT_EQ(esito.avviso.split(QStringLiteral("\r\n")),
              (QStringList{QStringLiteral("Ricette non presenti nel file, saltate: 1 2 3 4"),
                           // The header's 30 events: those past the 25th lie on the clock's registers.
                           QStringLiteral("Eventi orologio 26-30 esclusi: starebbero sui registri dell'orologio (da "
                                          "8100); valgono solo gli eventi 1-25"),
                           QStringLiteral("Eventi orologio non presenti nel file, saltati: 1 2 3 4 5 6 7 8 9 10 11 12 "
                                          "13 14 15 16 17 18 19 20 21 22 23 24 25"),
                           QStringLiteral("Valvole miscelatrici non presenti nel file, saltate: 1 2 3 4 5 6 7 8 9 10 "
                                          "11 12 13 14 15 16 17 18 19 20")}));
    EXPECT_EQ(file_RICETTE_PRESENTI, QString());
    EXPECT_TRUE(file_parti_importate.ricette.isEmpty());
    EXPECT_TRUE(file_parti_importate.eventi.isEmpty());
    EXPECT_TRUE(file_parti_importate.valvole.isEmpty());
    // Every parameter section the file holds is noted as read; 8 has none.
    for (int code = 1; code <= 11; ++code)
        EXPECT_EQ(file_parti_importate.parametri[static_cast<std::size_t>(code)], code != 8) << code;
    EXPECT_FALSE(parametri_ML_importati());
    for (const auto& r : file_Ricetta_comburente)
        EXPECT_EQ(r.VVx0, kNoData);
    for (const auto& e : file_Evento_RTC)
        EXPECT_EQ(e, (T_Evento_RTC{kNoData, kNoData, kNoData, kNoData}));
    for (const auto& v : file_RS485_Valvole_Miscelatrici)
        EXPECT_EQ(v.THM_miscelatr, kNoData);
}

TEST_F(SetupImport, ListsAsTypedAndOnlyTheTickedParts)
{
    connect_m3_153_pid();
    Ricetta_comburente[1].VVx0 = 41;
    Ricetta_tempi[1].T2_Time_var = 42;
    Evento_RTC[0].HH = 7;
    Evento_RTC[4].HH = 8;
    RS485_Valvole_Miscelatrici[2].THM_miscelatr = 33;
    config_temperature.F16_TH_Fumi_off = 150;
    ASSERT_TRUE(EXPORT_header_parm(setup_path(), "1 2 3 ", "1 2 3 4 ", "1 2 "));
    ASSERT_TRUE(EXPORT_parametri(setup_path(), 2));
    ASSERT_TRUE(EXPORT_ricetta(setup_path(), 1, 20));
    ASSERT_TRUE(EXPORT_ricetta(setup_path(), 1, 23));
    ASSERT_TRUE(EXPORT_rtc_event(setup_path(), 0));
    ASSERT_TRUE(EXPORT_rtc_event(setup_path(), 4));
    ASSERT_TRUE(EXPORT_miscelatrice(setup_path(), 2));

    fill_file_copies_with_sentinel();
    for (auto& r : file_Ricetta_comburente)
        r.VVx0 = kSentinel;
    for (auto& r : file_Ricetta_tempi)
        r.T2_Time_var = kSentinel;
    for (auto& e : file_Evento_RTC)
        e.HH = kSentinel;
    SceltaImport scelta;
    scelta.nome_file = setup_path();
    scelta.ricette = QStringLiteral("2");
    scelta.orologio = QStringLiteral("1, 5, 31");
    scelta.valvole = QStringLiteral("3 15");
    scelta.pargen.fill(false);
    scelta.ricette_opz.fill(false);
    scelta.ricette_opz[0] = true;
    scelta.zentacontrol = false;

    const EsitoImport esito = esegui_import(scelta);

    ASSERT_TRUE(esito.riuscito);
    EXPECT_EQ(esito.ricette, QStringLiteral("2"));
    EXPECT_EQ(file_Ricetta_comburente[1].VVx0, 41);
    EXPECT_EQ(file_parti_importate.ricette, QList<int>{2});
    // Every imported recipe is replaced: a part not ticked, and the recipes
    // not listed, hold no data.
    EXPECT_EQ(file_Ricetta_tempi[1].T2_Time_var, kNoData);
    for (int slot : {0, 2, 3})
        EXPECT_EQ(file_Ricetta_comburente[slot].VVx0, kNoData) << slot;
    // So is every imported clock event and valve: those the lists name and
    // the file does not hold are said, and nothing not read is left.
    EXPECT_EQ(file_Evento_RTC[0].HH, 7);
    EXPECT_EQ(file_Evento_RTC[4].HH, 8);
    EXPECT_EQ(file_Evento_RTC[1].HH, kNoData);
    EXPECT_EQ(file_Evento_RTC[30].HH, kNoData);
    EXPECT_EQ(file_parti_importate.eventi, (QList<int>{1, 5}));
    EXPECT_EQ(file_RS485_Valvole_Miscelatrici[2].THM_miscelatr, 33);
    EXPECT_EQ(file_RS485_Valvole_Miscelatrici[0].THM_miscelatr, kNoData);
    EXPECT_EQ(file_parti_importate.valvole, QList<int>{3});
    EXPECT_EQ(esito.avviso, QStringLiteral("Eventi orologio 26-30 esclusi: starebbero sui registri dell'orologio "
                                           "(da 8100); valgono solo gli eventi 1-25\r\n"
                                           "Eventi orologio non presenti nel file, saltati: 31\r\n"
                                           "Valvole miscelatrici non presenti nel file, saltate: 15"));
    EXPECT_TRUE(log_texts().contains("Import_ricette() Valvole miscelatrici non presenti nel file, saltate: 15"));
    // What each list took, and the header's lists as the entries read.
    EXPECT_EQ(esito.liste, QStringLiteral("Ricette importate, elenco digitato: 2\r\n"
                                          "Eventi orologio importati, elenco digitato: 1 5\r\n"
                                          "Valvole miscelatrici importate, elenco digitato: 3"));
    EXPECT_EQ(esito.liste_dal_file, (std::array<bool, 3>{false, false, false}));
    EXPECT_EQ(file_RICETTE_PRESENTI, QStringLiteral("2"));
    EXPECT_EQ(file_RTC_PRESENTI, QStringLiteral("1 5"));
    EXPECT_EQ(file_VMISC_PRESENTI, QStringLiteral("3"));
    // A box not ticked reads nothing, and nothing of before stays: no data.
    EXPECT_EQ(file_config_temperature.F16_TH_Fumi_off, kNoData);
    EXPECT_EQ(file_RS485_Zentacontrol.KK0_giorno, kNoData);
    EXPECT_EQ(file_parti_importate.parametri, (std::array<bool, 12>{}));
}

// A parameter part is read when its box is ticked and the file holds its
// section: noted so, with the file's values; unticked or absent, it is
// noted as not read and holds no data, whatever an earlier import left.
struct PartCase {
    const char* name;
    bool ticked;
    bool in_file;
};

TEST_F(SetupImport, APartIsReadOnlyTickedAndInTheFile)
{
    const PartCase cases[] = {
        {"ticked, in the file", true, true}, {"unticked", false, true}, {"absent", true, false}};
    for (const PartCase& c : cases) {
        SCOPED_TRACE(c.name);
        connect_m3_153_pid();
        RS485_Zentacontrol.KK0_giorno = 18;
        config_Impostazioni.TH_caldaia = 70;
        ASSERT_TRUE(EXPORT_header_parm(setup_path(), "", "", ""));
        ASSERT_TRUE(EXPORT_parametri(setup_path(), 1));
        if (c.in_file) {
            ASSERT_TRUE(EXPORT_parametri(setup_path(), 9));
        }
        fill_file_copies_with_sentinel();
        file_parti_importate.parametri.fill(true);
        SceltaImport scelta;
        scelta.nome_file = setup_path();
        scelta.zentacontrol = c.ticked;

        ASSERT_TRUE(esegui_import(scelta).riuscito);

        const bool read = c.ticked && c.in_file;
        EXPECT_EQ(parametri_importati({9}), read);
        EXPECT_EQ(file_RS485_Zentacontrol.KK0_giorno, read ? 18 : kNoData);
        EXPECT_TRUE(parametri_importati({1}));
        EXPECT_EQ(file_config_Impostazioni.TH_caldaia, 70);
        // No network section: not read, and no address of before.
        EXPECT_FALSE(parametri_importati({11}));
        EXPECT_EQ(file_config_LAN_config.IP_ADDRESS, (T_indirizzo_IP{0, 0, 0, 0}));
    }
}

// The recipes a file gives: every one it holds up to the controller's five,
// and nothing else: a slot it does not give holds no data, whatever an
// earlier import left there. A number the file lacks, and one it holds
// beyond the five, are each said for what they are.
struct RecipeFileCase {
    const char* name;
    int count;             // the exporting controller's recipes
    const char* header;    // RICETTE_PRESENTI
    int held;              // recipes 1 to held written
    const char* typed;     // the import's recipe list
    const char* list_after;
    QList<int> read;       // slots (from 0) read from the file
    const char* missing;   // the numbers said as not in the file, empty: none
    const char* beyond;    // the numbers said as beyond the controller's, empty: none
};

TEST_F(SetupImport, RecipesTheFileHoldsUpToFiveAndTheOthersSaid)
{
    const QList<RecipeFileCase> cases{
        {"five recipes", 5, "1 2 3 4 5 ", 5, "", "1 2 3 4 5", {0, 1, 2, 3, 4}, "", ""},
        {"five typed", 5, "1 2 3 4 5 ", 5, "5 2", "5 2", {4, 1}, "", ""},
        {"older export of five", 5, "1 2 3 4 5 ", 4, "", "1 2 3 4", {0, 1, 2, 3}, "5", ""},
        {"four recipes", 4, "1 2 3 4 ", 4, "", "1 2 3 4", {0, 1, 2, 3}, "", ""},
        {"four, typed beyond", 4, "1 2 3 4 ", 4, "4 5 6 5", "4 5 6 5", {3}, "5 6", ""},
        {"six held", 6, "1 2 3 4 5 6 ", 6, "", "1 2 3 4 5", {0, 1, 2, 3, 4}, "", "6"},
        {"six held, seven typed", 6, "1 2 3 4 5 6 ", 6, "7 6 2", "7 6 2", {1}, "7", "6"},
    };
    for (const RecipeFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        connect_m3_153_pid();
        scheda_connessa.MAX_RICETTE = static_cast<qint16>(qMin(c.count, 5));
        for (int i = 0; i <= kRicetteLast; ++i)
            Ricetta_comburente[static_cast<std::size_t>(i)].VVx0 = static_cast<qint16>(101 + i);
        ASSERT_TRUE(EXPORT_header_parm(setup_path(), "", c.header, ""));
        for (int i = 0; i < qMin(c.held, 5); ++i)
            ASSERT_TRUE(EXPORT_ricetta(setup_path(), static_cast<qint16>(i), 20));
        // A hand-made file may hold recipes past the controller's array.
        QByteArray beyond;
        for (int n = 6; n <= c.held; ++n)
            beyond += "[RICETTE_COMBURENTE%" + QByteArray::number(n) + "]\r\nVVx0=" +
                      QByteArray::number(100 + n) + "\r\n\r\n";
        QFile file(setup_path());
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(beyond);
        file.close();
        fill_file_copies_with_sentinel();
        for (auto& r : file_Ricetta_comburente)
            r.VVx0 = kSentinel;
        file_parti_importate.ricette = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        SceltaImport scelta;
        scelta.nome_file = setup_path();
        scelta.ricette = QLatin1String(c.typed);

        const EsitoImport esito = esegui_import(scelta);

        ASSERT_TRUE(esito.riuscito);
        EXPECT_EQ(esito.ricette, QLatin1String(c.list_after));
        QList<int> imported; // ascending
        for (int slot = 0; slot <= kFileRicetteLast; ++slot) {
            const qint16 wanted = c.read.contains(slot) ? static_cast<qint16>(101 + slot) : kNoData;
            EXPECT_EQ(file_Ricetta_comburente[static_cast<std::size_t>(slot)].VVx0, wanted) << "slot " << slot;
            if (c.read.contains(slot))
                imported << slot + 1;
        }
        EXPECT_EQ(file_parti_importate.ricette, imported);
        QStringList said;
        if (*c.missing)
            said << QStringLiteral("Ricette non presenti nel file, saltate: ") + QLatin1String(c.missing);
        if (*c.beyond)
            said << QStringLiteral("Ricette oltre le 5 del controllore, saltate: ") + QLatin1String(c.beyond);
        EXPECT_EQ(esito.avviso, said.join(QStringLiteral("\r\n")));
    }
}

struct RefusalCase {
    const char* name;
    QString file;    // empty: no name typed
    QByteArray text; // written to file when not empty
    int message;
    bool file_read; // a file was read (and refused): nothing stays imported
};

// A refusal before any file is read (no name, a file that cannot be read)
// leaves the last import in force, flag, name, counts and parts; a file read
// whose header is refused leaves nothing imported.
TEST_F(SetupImport, RefusalsShowTheirMessageAndKeepTheLastImportUntilAFileIsRead)
{
    const QList<RefusalCase> cases{
        {"no name", QString(), {}, 3, false},
        {"missing file", data_path(QStringLiteral("none.txt")), {}, 2, false},
        {"not a setup file", data_path(QStringLiteral("other.txt")), "[SOMETHING]\r\nA=1\r\n", 2, true},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.text.isEmpty())
            write_file(c.file, c.text);
        file_setup_caricato = true;
        file_setup_nome = QStringLiteral("before.txt");
        file_header_parm.MAX_RICETTE = 4;
        file_header_parm.MAX_RTC_PROG = 30;
        file_header_parm.MAX_VALV_MISCEL = 20;
        file_parti_importate.parametri.fill(true);
        file_parti_importate.ricette = {1};
        const T_parti_importate before = file_parti_importate;
        notes.messages.clear();
        SceltaImport scelta;
        scelta.nome_file = c.file;
        scelta.ricette = QStringLiteral("1 ");

        const EsitoImport esito = esegui_import(scelta);

        EXPECT_FALSE(esito.riuscito);
        EXPECT_EQ(esito.messaggio, c.message);
        EXPECT_EQ(notes.messages.last(), messaggio(c.message));
        EXPECT_EQ(esito.ricette, QStringLiteral("1 "));
        EXPECT_EQ(file_setup_caricato, !c.file_read);
        EXPECT_EQ(file_setup_nome.isEmpty(), c.file_read);
        const int kept = c.file_read ? 0 : 1;
        EXPECT_EQ(file_header_parm.MAX_RICETTE, 4 * kept);
        EXPECT_EQ(file_header_parm.MAX_RTC_PROG, 30 * kept);
        EXPECT_EQ(file_header_parm.MAX_VALV_MISCEL, 20 * kept);
        EXPECT_EQ(file_parti_importate, c.file_read ? T_parti_importate{} : before);
    }
}

TEST_F(SetupImport, CompactModeFillsTheCompactCopyAndLeavesTheListsAlone)
{
    fill_data_map();
    connect_compact();
    QByteArray text;
    {
        QFile f(golden("compact.txt"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        text = f.readAll();
    }
    write_file(setup_path(), text);
    for (qint16 code : {20, 22, 23, 24})
        ASSERT_TRUE(EXPORT_ricetta_ML(setup_path(), 0, code));
    fill_file_copies_with_sentinel();
    SceltaImport scelta;
    scelta.nome_file = setup_path();
    scelta.compatto = true;

    const EsitoImport esito = esegui_import(scelta);

    ASSERT_TRUE(esito.riuscito);
    EXPECT_TRUE(esito.ricette.isEmpty());
    EXPECT_TRUE(esito.orologio.isEmpty());
    for (int code : {1, 2, 3, 4, 5, 10})
        expect_file_copies_equal_live(sezioni_parametri_ML(code));
    for (int code : {20, 22, 23, 24})
        expect_file_copies_equal_live(sezione_ricetta_ML(code));
    EXPECT_EQ(file_parametri_ML.word_0, kSentinel); // no section carries it
    // Nothing of before stays in the full-size copies.
    EXPECT_EQ(file_config_LAN_config.IP_ADDRESS, (T_indirizzo_IP{0, 0, 0, 0}));
    EXPECT_EQ(file_config_temperature.F16_TH_Fumi_off, kNoData);
    for (int code : {1, 2, 3, 4, 5, 10})
        EXPECT_TRUE(file_parti_importate.parametri_ML[static_cast<std::size_t>(code)]) << code;
    EXPECT_TRUE(file_parti_importate.ricetta_ML);
    EXPECT_EQ(file_parti_importate.parametri, (std::array<bool, 12>{}));
    EXPECT_TRUE(esito.liste.isEmpty());
}

} // namespace
