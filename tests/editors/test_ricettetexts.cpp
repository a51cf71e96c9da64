// Texts of the combustion-recipes window: the table against a listed copy
// (keys, targets, paths, defaults, order, counts per section), every target
// present in the real window, the built captions, and the file cases: the
// maker-and-model file first, the general file, neither, a file with only
// the tabs, a comma in ANSI and UTF-16 files.

#include "editors/ricettetexts.h"

#include "core/makers.h"
#include "core/programlog.h"
#include "core/textfile.h"
#include "core/vocabulary.h"
#include "editors/ricette.h"
#include "link/identity.h"
#include "link/importedsetup.h"
#include "link/richieste.h"
#include "link/tcplink.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QHash>

#include <memory>

namespace {

// The window's texts as listed for it: section | target | key | path (U
// Unicode, C code page) | default text, in reading order.
const char* const kListedTexts = R"rows(
FORM|(window)|form_caption|U|Ricette
FORM|Frame_main|Frame_main|U|Ricette
FORM|Label_gener(0)|Impostazione|C|Impostazione:
FORM|Label_gener(1)|Costruttore|C|Caldaia:
FORM|Label_gener(2)|Modello|C|Modello:
FORM|Label_fnz_nonpresente|FNZ_NP|C|Funzione non abilitata
FORM|SALVA_parametri_ricette|SALVA_parametri_ricette|U|Salva le modifiche
FORM|AGGIORNA_parametri_globali|AGGIORNA_parametri_globali|U|Ricarica da Vormex
TABS|TabStrip1 tab 1|Aria_primaria|C|Aria comburente
TABS|TabStrip1 tab 2|Aspirazione_fumi|C|Aspirazione fumi
TABS|TabStrip1 tab 3|Aria_secondaria|C|Aria secondaria
TABS|TabStrip1 tab 4|Coclea1|C|Coclea 1
TABS|TabStrip1 tab 5|Coclea2|C|Coclea 2
TABS|TabStrip1 tab 6|PID|C|PID
TABS|TabStrip1 tab 7|Tempi|C|Tempi
PRIMARIA|Frame_primaria|Frame_primaria|U|Ventilatore aria comburente
PRIMARIA|Label_VP(0)|VC0|C|VC0 Accensione:
PRIMARIA|Label_VP(1)|VC4|C|VC4 Stabilizzazione:
PRIMARIA|Label_VP(2)|VC5|C|VC5 Normale:
PRIMARIA|Label_VP(3)|VC7|C|VC7 Modulazione:
PRIMARIA|Label_VP(4)|VC8|C|VC8 Pulizia:
PRIMARIA|Label_VP(5)|VC9|C|VC9 Mantenimento:
PRIMARIA|Label_VP(6)|VC10|C|VC10 Spegnimento:
PRIMARIA|Label_VP(7)|VC20|C|VC20 Vel minima:
ASPIRAZIONE|Frame_fumi|Frame_fumi|U|Ventilatore aspirazione fumi
ASPIRAZIONE|Label_VA(0)|VA0|C|VA0 Accensione:
ASPIRAZIONE|Label_VA(1)|VA4|C|VA4 Stabilizzazione:
ASPIRAZIONE|Label_VA(2)|VA5|C|VA5 Normale:
ASPIRAZIONE|Label_VA(3)|VA6|C|VA6 Gas:
ASPIRAZIONE|Label_VA(4)|VA7|C|VA7 Modulazione:
ASPIRAZIONE|Label_VA(5)|VA8|C|VA8 Pulizia:
ASPIRAZIONE|Label_VA(6)|VA9|C|VA9 Mantenimento OFF:
ASPIRAZIONE|Label_VA(7)|VA9b|C|VA9b Mantenimento ON:
ASPIRAZIONE|Label_VA(8)|VA10|C|VA10 Spegnimento:
ASPIRAZIONE|Label_VA(9)|VA20|C|VA20 Vel minima:
SECONDARIA|Frame_secondaria|Frame_secondaria|U|Ventilatore aria secondaria
SECONDARIA|Label_VS(0)|VS0|C|VS0 Accensione:
SECONDARIA|Label_VS(1)|VS4|C|VS4 Stabilizzazione:
SECONDARIA|Label_VS(2)|VS5|C|VS5 Normale:
SECONDARIA|Label_VS(3)|VS7|C|VS7 Modulazione:
SECONDARIA|Label_VS(4)|VS8|C|VS8 Pulizia:
SECONDARIA|Label_VS(5)|VS9|C|VS9 Mantenimento:
SECONDARIA|Label_VS(6)|VS10|C|VS10 Spegnimento:
SECONDARIA|Label_VS(7)|VS20|C|VS20 Vel minima:
COCLEA1|Frame_coclea1|Frame_coclea1|U|Coclea 1 Pellets/Cippato
COCLEA1|Label_coclea1(0)|CL0|C|CL0 ON Accensione 1°tentativo:
COCLEA1|Label_coclea1(1)|CL1|C|CL1 ON Accensione 2°tentativo:
COCLEA1|Label_coclea1(2)|CL4|C|CL4 ON Stabilizzazione:
COCLEA1|Label_coclea1(3)|CL5|C|CL5 ON Normale:
COCLEA1|Label_coclea1(4)|CL7|C|CL7 ON Modulazione:
COCLEA1|Label_coclea1(5)|CL9|C|CL9 ON Mantenimento:
COCLEA1|Label_coclea1(6)|CV1|C|CV1 Velocità Inverter:
COCLEA1|Label_coclea1(7)|CP0|C|CP0 OFF Accensione 1°tentativo:
COCLEA1|Label_coclea1(8)|CP1|C|CP1 OFF Accensione 2°tentativo:
COCLEA1|Label_coclea1(9)|CP4|C|CP4 OFF Stabilizzazione:
COCLEA1|Label_coclea1(10)|CP5|C|CP5 OFF Normale:
COCLEA1|Label_coclea1(11)|CP7|C|CP7 OFF Modulazione:
COCLEA1|Label_coclea1(12)|CP9|C|CP9 OFF Manteniento:
COCLEA2|Frame_coclea2|Frame_coclea2|U|Coclea 2 MAIS/scarti
COCLEA2|Label_coclea2(0)|CL0|C|CL0 ON Accensione 1°tentativo:
COCLEA2|Label_coclea2(1)|CL1|C|CL1 ON Accensione 2°tentativo:
COCLEA2|Label_coclea2(2)|CL4|C|CL4 ON Stabilizzazione:
COCLEA2|Label_coclea2(3)|CL5|C|CL5 ON Normale:
COCLEA2|Label_coclea2(4)|CL7|C|CL7 ON Modulazione:
COCLEA2|Label_coclea2(5)|CL9|C|CL9 ON Mantenimento:
COCLEA2|Label_coclea2(6)|CV1|C|CV1 Velocità Inverter:
COCLEA2|Label_coclea2(7)|CP0|C|CP0 OFF Accensione 1°tentativo:
COCLEA2|Label_coclea2(8)|CP1|C|CP1 OFF Accensione 2°tentativo:
COCLEA2|Label_coclea2(9)|CP4|C|CP4 OFF Stabilizzazione:
COCLEA2|Label_coclea2(10)|CP5|C|CP5 OFF Normale:
COCLEA2|Label_coclea2(11)|CP7|C|CP7 OFF Modulazione:
COCLEA2|Label_coclea2(12)|CP9|C|CP9 OFF Manteniento:
PID|Frame_PIDV|Frame_PIDV|C|PID ventilatori comburente/secondaria/aspirazione
PID|Frame_PIDC|Frame_PIDC|C|PID coclee combustibili 1 e 2
PID|Frame_PIDG|Frame_PIDG|C|PID generali
PID|Label_PID_V(0)|P31_Kp|C|P31 Coefficente Kp (0,01):
PID|Label_PID_V(1)|P32_Ki|C|P32 Coefficente Ki (0,01):
PID|Label_PID_V(2)|P33_Kd|C|P33 Coefficente Kd (0,01):
PID|Label_PID_V(3)|P34_Campionamento|C|P34 Campionamento (200ms):
PID|Label_PID_V(4)|P35_Limite_OUT_min|C|P35 Limite MIN uscita:
PID|Label_PID_V(5)|P36_Limite_OUT_max|C|P36 Limite MAX uscita:
PID|Label_PID_C(0)|P20_Kp|C|P20 Coefficente Kp (0,01):
PID|Label_PID_C(1)|P21_Ki|C|P21 Coefficente Ki (0,01):
PID|Label_PID_C(2)|P22_Kd|C|P22 Coefficente Kd (0,01):
PID|Label_PID_C(3)|P23_Campionamento|C|P23 Campionamento (200ms):
PID|Label_PID_C(4)|P24_Limite_OUT_min|C|P24 Limite MIN uscita:
PID|Label_PID_C(5)|P25_Limite_OUT_max|C|P25 Limite MAX uscita:
PID|Label_PID_G(0)|P11_PID_rapporto|C|P11 rapporto coclea 1 e 2:
PID|Label_PID_G(1)|P41_PID_delta_aspir|C|P41 Delta ventilatore aspirazione:
PID|Label_PID_G(2)|P42_PID_delta_second|C|P42 Delta ventilatore secondaria:
PID|Label_PID_G(3)|P43_PID_delta_terziaria|C|P43 Delta ventilatore terziaria:
PID|Label_PID_G(4)|P26_PID_Biomassa|C|P26 Tipo biomassa:
TEMPI|Frame_tempi|Frame_tempi|U|Tempi e Timer
TEMPI|Label_tempi(0)|T0_Time_preriscaldo|C|T0 Preriscaldo:
TEMPI|Label_tempi(1)|T2_Time_var|C|T2 Accensione:
TEMPI|Label_tempi(2)|T3_Time_stabilizz|C|T3 Stabilizzazione:
TEMPI|Label_tempi(3)|T4_Time_automan|C|T4 Automantenimento:
TEMPI|Label_tempi(4)|T5_Time_mantenim|C|T5 Manenimento:
TEMPI|Label_tempi(5)|T6_Time_spegnim|C|T6 Spegnimento:
TEMPI|Label_tempi(6)|T8_Time_pulizia_acc|C|T8 Pulizia accensione:
TEMPI|Label_tempi(7)|T9_Time_pulizia_speg|C|T9 Pulizia spegnimento:
TEMPI|Label_tempi(8)|T10_Time_pulizia_pausa|C|T10 OFF Pulizia Periodica bracere:
TEMPI|Label_tempi(9)|T11_Time_pulizia_lavoro|C|T11 ON Pulizia Periodica bracere:
TEMPI|Label_tempi(10)|T12_Time_allarme|C|T12 Stato Allarme attivo:
TEMPI|Label_tempi(11)|T14_Time_delay_man|C|T14 Ritardo aspirazione OFF :
)rows";

// Captions the window is built with where they differ from the defaults.
const char* const kListedInitialCaptions = R"rows(
Label_gener(0)|Ricetta:
Frame_primaria|Ventilatore comburente
Frame_secondaria|Ventilatore secondaria
Frame_coclea2|Coclea 2 MAIS
Frame_tempi|Tempi
Label_VA(6)|VA9 Mantenim.OFF:
Label_VA(7)|VA9 Mantenim.ON:
Label_PID_V(3)|P34 Campionam. (200ms):
Label_PID_C(3)|P23 Campionam. (200ms):
)rows";

// One row of kListedTexts, with the fields in the order they stand between the bars. Everything
// stays text, path included, so a row can be compared with the table without sharing any of its
// types.
struct Listed {
    QString section;
    QString target;
    QString key;
    QString path;
    QString text;
};

// Cuts the literal into rows, then each row at its bars. fromUtf8 is needed for the accented
// letters, as in "CV1 Velocità Inverter:". Row order is kept, because the other helpers and the
// tests compare position by position.
QList<Listed> listed_texts()
{
    QList<Listed> out;
    // The raw literal begins and ends with a line break, which would give empty rows. Skipping
    // them matters because at(4) below needs five fields in each row.
    for (const QString& line : QString::fromUtf8(kListedTexts).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('|'));
        out.append({f.at(0), f.at(1), f.at(2), f.at(3), f.at(4)});
    }
    return out;
}

// Maps a target to the caption it is built with, only for targets where this differs from the
// default text. A target absent from the map is therefore built with its default.
QHash<QString, QString> listed_initial_captions()
{
    QHash<QString, QString> out;
    // The target is the part before the first bar and the caption is all that follows it, so
    // "Label_gener(0)|Ricetta:" gives the key Label_gener(0) and the value "Ricetta:".
    for (const QString& line :
         QString::fromUtf8(kListedInitialCaptions).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out.insert(line.section(QLatin1Char('|'), 0, 0), line.section(QLatin1Char('|'), 1));
    return out;
}

TEST(RicetteTextTable, EveryEntryAsListedInReadingOrder)
{
    const QList<Listed> listed = listed_texts();
    const std::span<const WindowText> table = ricette_texts();
    // These two are ASSERTs because the loop walks the listed rows and indexes the table with the
    // same number. A shorter table would be read past its end if the test went on.
    ASSERT_EQ(table.size(), 105u);
    ASSERT_EQ(table.size(), static_cast<size_t>(listed.size()));
    for (qsizetype i = 0; i < listed.size(); ++i) {
        const Listed& want = listed.at(i);
        const WindowText& got = table[static_cast<size_t>(i)];
        // Adds the target to any failure message, since the row number alone would not tell which
        // text is wrong.
        SCOPED_TRACE(want.target.toStdString());
        EXPECT_EQ(QLatin1String(got.section), want.section);
        EXPECT_EQ(target_text(got.target), want.target);
        EXPECT_EQ(QLatin1String(got.key), want.key);
        EXPECT_EQ(got.steam_key, nullptr);
        // Whatever is not Unicode turns into "C" here, so a Plain entry would match a listed "C".
        // The next check rules that out.
        EXPECT_EQ(got.path == TextPath::Unicode ? QStringLiteral("U") : QStringLiteral("C"), want.path);
        EXPECT_NE(got.path, TextPath::Plain);
        EXPECT_EQ(QString::fromUtf8(got.default_text), want.text);
    }
}

TEST(RicetteTextTable, SectionsPathsAndFiles)
{
    // order and counts grow together, one element per run of equal sections. A section split in
    // two places would appear twice in order and fail, even if its total were right.
    QStringList order;
    QList<int> counts;
    QHash<TextPath, int> paths;
    for (const WindowText& e : ricette_texts()) {
        const QString section = QLatin1String(e.section);
        // The empty test has to come first, because last() may not be called on an empty list.
        if (order.isEmpty() || order.last() != section) {
            order.append(section);
            counts.append(0);
        }
        ++counts.last();
        ++paths[e.path];
    }
    EXPECT_EQ(order, (QStringList{"FORM", "TABS", "PRIMARIA", "ASPIRAZIONE", "SECONDARIA", "COCLEA1", "COCLEA2",
                                  "PID", "TEMPI"}));
    // Frames count with their labels: PRIMARIA has one frame and eight labels, so 9, and PID has
    // three frames and seventeen labels, so 20. The nine numbers add up to the 105 entries.
    EXPECT_EQ(counts, (QList<int>{8, 7, 9, 11, 9, 14, 14, 20, 13}));
    // The window, Frame_main, two buttons and six frames.
    EXPECT_EQ(paths.value(TextPath::Unicode), 10);
    // With the 10 Unicode entries this makes 105, which leaves none for another path. The three
    // PID frames are counted here, unlike the other six frames.
    EXPECT_EQ(paths.value(TextPath::CodePage), 95);

    const WindowTextSet set = ricette_text_set();
    EXPECT_EQ(QLatin1String(set.prefix), QLatin1String("ricette"));
    EXPECT_TRUE(set.maker_model_file);
    // Comparing addresses shows that the set refers to the same array as ricette_texts() and not
    // to a copy that could drift from it.
    EXPECT_EQ(set.entries.data(), ricette_texts().data());
}

TEST(RicetteTextTable, InitialCaptionsAsListed)
{
    // Both sides are hashes, so the order of the captions does not matter, but a missing, extra or
    // differently worded one fails.
    QHash<QString, QString> got;
    for (const InitialCaption& c : ricette_initial_captions())
        got.insert(target_text(c.target), QString::fromUtf8(c.caption));
    EXPECT_EQ(got, listed_initial_captions());
}

// The real window, opened with no link (so its own set_language ran and
// found no file), over a temporary language folder.
class RicetteTexts : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        // The identity is a global that outlives the test, so it is put aside here and given back
        // in TearDown. The blank one that replaces it is what makes the window look for the
        // ID_NOT_FOUND file name unless a test sets its own codes.
        saved_identity_ = scheda_connessa;
        scheda_connessa = info_scheda{};
        richieste_query = {};
        connesso_TCP = false;
        reset_imported_header();
        STR_modo_BIOMASSA = builtin_rows(QStringLiteral("STR_modo_BIOMASSA"));
        carica_tabelle_costruttori();
        // The folder has to exist before write_language puts a file in it. mkpath also creates
        // missing parents and succeeds when the folder is already there.
        QDir().mkpath(program_settings.language_path);
    }
    void TearDown() override
    {
        // The window goes first, while the globals and the services of the base fixture it was
        // built over are still in place.
        window.reset();
        richieste_query = {};
        scheda_connessa = saved_identity_;
        ServicesFixture::TearDown();
    }

    // The constructor already loads the texts, so a test must write its language files and set the
    // maker and model codes before this call. Later changes to them do not reach a window that is
    // already open.
    void open() { window = std::make_unique<Ricette>(); }
    void write_language(const QString& name, const QByteArray& bytes) const
    {
        // The name is joined to the path with nothing between, so language_path has to end with
        // its separator.
        write_file(program_settings.language_path + name, bytes);
    }
    QString unable(const QString& name) const
    {
        // The log line expected when a language file cannot be opened. Tests list these lines in
        // the order of the attempts, the maker-and-model name before the general one.
        return QStringLiteral("ERROR (IMPORT_language_file): Unable to open ") +
               program_settings.language_path + name;
    }
    // A file that holds every key of the listed sections with "<mark> <key>".
    static QString language_text(const QString& mark, const QStringList& sections = {})
    {
        QString text;
        QString section;
        for (const Listed& e : listed_texts()) {
            // An empty list of sections means no filter, so the file then holds all of them.
            if (!sections.isEmpty() && !sections.contains(e.section))
                continue;
            // A header is written when the section differs from the previous row's, which works
            // because the rows of a section stand together. The assignment inside arg() both
            // remembers the new section and prints it.
            if (e.section != section)
                text += QStringLiteral("[%1]\r\n").arg(section = e.section);
            // With the mark General, the key VC0 gives "VC0=General VC0". The values hold no
            // comma, so an ANSI file made from them is not cut. CL0 gets the same value under
            // COCLEA1 and COCLEA2, so this text cannot tell those two sections apart.
            text += QStringLiteral("%1=%2 %1\r\n").arg(e.key, mark);
        }
        return text;
    }
    // The caption of a target named as the listed table names it.
    QString caption(const QString& target) const
    {
        // The text name is looked up in the real table to get the target that target_caption
        // needs. A misspelt name returns the marker below, which shows up plainly in the failed
        // comparison.
        for (const WindowText& e : ricette_texts())
            if (target_text(e.target) == target)
                return target_caption(window.get(), e.target);
        return QStringLiteral("(no such target)");
    }
    QStringList captions() const
    {
        // Captions come in table order and the expected lists in listed order. They can be
        // compared whole because the table test holds the two orders equal.
        QStringList out;
        for (const WindowText& e : ricette_texts())
            out.append(target_caption(window.get(), e.target));
        return out;
    }
    static QStringList initial_captions()
    {
        const QHash<QString, QString> differing = listed_initial_captions();
        QStringList out;
        // The listed default stands in where no differing caption exists: Label_gener(0) gives
        // "Ricetta:", while Label_gener(1) falls back to "Caldaia:".
        for (const Listed& e : listed_texts())
            out.append(differing.value(e.target, e.text));
        return out;
    }
    // What each target shows with a file of language_text(mark, sections):
    // the default text for the other sections and for keys in defaults_for.
    static QStringList expected_from_file(const QString& mark, const QStringList& sections = {},
                                          const QStringList& defaults_for = {})
    {
        QStringList out;
        for (const Listed& e : listed_texts()) {
            // Exceptions are written as section/key, for example "TEMPI/Frame_tempi", because a
            // key such as CL0 occurs in two sections and would be ambiguous alone.
            const bool in_file = (sections.isEmpty() || sections.contains(e.section)) &&
                                 !defaults_for.contains(e.section + QLatin1Char('/') + e.key);
            out.append(in_file ? mark + QLatin1Char(' ') + e.key : e.text);
        }
        return out;
    }
    static void connect_kelvaro()
    {
        // Only the identity codes are set and no link is opened. They select the maker and model
        // names that form the file name, so this must run before open().
        scheda_connessa.costruttore = 8;
        scheda_connessa.modello = 1;
    }
    std::unique_ptr<Ricette> window;

private:
    info_scheda saved_identity_;
};

TEST_F(RicetteTexts, WindowHoldsEveryTargetAndNeitherFileKeepsItsInitialCaptions)
{
    open();
    EXPECT_TRUE(missing_text_targets(window.get(), ricette_texts()).isEmpty());
    // With no file to read, the captions the window was built with remain, and not the table's
    // defaults. The next line spells out one target where the two differ: the default would be
    // "Impostazione:".
    EXPECT_EQ(captions(), initial_captions());
    EXPECT_EQ(caption(QStringLiteral("Label_gener(0)")), QStringLiteral("Ricetta:"));
    EXPECT_EQ(window->Wait_msg()->text(), "Wait...");
    // No controller connected: both names are the missing-code marker.
    EXPECT_EQ(log_texts(), (QStringList{unable(QStringLiteral("ricette_ID_NOT_FOUND_ID_NOT_FOUND.ITA")),
                                        unable(QStringLiteral("ricette.ITA"))}));
}

TEST_F(RicetteTexts, GeneralFileWithoutALink)
{
    write_language(QStringLiteral("ricette.ITA"), language_text(QStringLiteral("General")).toLatin1());
    open();
    EXPECT_EQ(captions(), expected_from_file(QStringLiteral("General")));
    // One line only: the specific file failed to open, then the general one was read and held
    // every key, so no lookup was logged.
    EXPECT_EQ(log_texts(), QStringList{unable(QStringLiteral("ricette_ID_NOT_FOUND_ID_NOT_FOUND.ITA"))});
    EXPECT_EQ(window->Wait_msg()->text(), "Wait...");
}

TEST_F(RicetteTexts, MakerAndModelFileWinsAndItsMissingKeysShowDefaults)
{
    connect_kelvaro();
    write_language(QStringLiteral("ricette.ITA"), language_text(QStringLiteral("General")).toLatin1());
    QString own = language_text(QStringLiteral("Kelvaro"));
    // Must match the line exactly as language_text writes it, CRLF included. If it did not,
    // nothing would be removed and the caption check below would fail.
    own.remove(QStringLiteral("Frame_tempi=Kelvaro Frame_tempi\r\n"));
    write_language(QStringLiteral("ricette_Kelvaro_Pelto 15-35.ITA"), own.toLatin1());
    open();
    // Frame_tempi shows its default "Tempi e Timer", although the general file has a value for it.
    // The general file is thus not used to fill gaps in the specific one.
    EXPECT_EQ(captions(), expected_from_file(QStringLiteral("Kelvaro"), {}, {"TEMPI/Frame_tempi"}));
    EXPECT_EQ(log_texts(),
              QStringList{"ERROR (get_field): Varname: FRAME_TEMPI not found (Section=[TEMPI])"});
}

// Of the 105 entries, 7 belong to TABS, which leaves 98 lookups in sections the file lacks.
TEST_F(RicetteTexts, FileWithOnlyTheTabsLogsTheOther98Lookups)
{
    write_language(QStringLiteral("ricette.ITA"),
                   language_text(QStringLiteral("Tab"), {QStringLiteral("TABS")}).toLatin1());
    open();
    EXPECT_EQ(captions(), expected_from_file(QStringLiteral("Tab"), {QStringLiteral("TABS")}));
    QStringList expected{unable(QStringLiteral("ricette_ID_NOT_FOUND_ID_NOT_FOUND.ITA"))};
    // Each failed lookup logs its own line, in table order, even when its section was already
    // reported. This message keeps the key's case, whereas the one for a key missing from an
    // existing section prints it in capitals.
    for (const Listed& e : listed_texts())
        if (e.section != QLatin1String("TABS"))
            expected.append(QStringLiteral("ERROR (get_field): Section: [%1] not found (varname=%2)")
                                .arg(e.section, e.key));
    // The expected list is built by a loop, so its size is checked too: one failed open and 98
    // lookups.
    EXPECT_EQ(expected.size(), 1 + 98);
    EXPECT_EQ(log_texts(), expected);
    // Once a file has been read, a missing text is replaced by the table's default, so the built
    // caption "Ricetta:" is gone. This is the difference from the case with no file at all.
    EXPECT_EQ(caption(QStringLiteral("Label_gener(0)")), QStringLiteral("Impostazione:")) << "the default text";
}

TEST_F(RicetteTexts, TheTwoAugerSectionsAreWordedApart)
{
    // Both sections use the key CL0, and here the values differ. A lookup by key alone would give
    // both labels the same words.
    write_language(QStringLiteral("ricette.ITA"),
                   "[COCLEA1]\r\nCL0=Pellet on:\r\n[COCLEA2]\r\nCL0=Maize on:\r\n");
    open();
    EXPECT_EQ(caption(QStringLiteral("Label_coclea1(0)")), QStringLiteral("Pellet on:"));
    EXPECT_EQ(caption(QStringLiteral("Label_coclea2(0)")), QStringLiteral("Maize on:"));
}

TEST_F(RicetteTexts, AnsiValueIsCutAtItsFirstCommaAndUnicodeValueIsNot)
{
    // The same text is written in two encodings. Its wording differs from the defaults, "P31
    // Coefficente Kp (0,01):" for instance, so a match shows that the file was really read.
    const QString pid = QStringLiteral("[PID]\r\nP31_Kp=P31 Kp (0,01):\r\nP20_Kp=P20 Kp (0,01):\r\n");
    write_language(QStringLiteral("ricette.ITA"), pid.toLatin1());
    open();
    // "P31 Kp (0,01):" loses everything from the comma on, the closing bracket and colon included.
    EXPECT_EQ(caption(QStringLiteral("Label_PID_V(0)")), QStringLiteral("P31 Kp (0"));
    EXPECT_EQ(caption(QStringLiteral("Label_PID_C(0)")), QStringLiteral("P20 Kp (0"));

    // Destroys the first window before the second is built. Without this, open() would construct
    // the new one while the old one still exists, since the pointer is assigned afterwards.
    window.reset();
    write_language(QStringLiteral("ricette.ITA"), utf16le_with_bom(pid));
    open();
    // The entry is still marked as code page in the table, yet the value arrives whole. The cut
    // therefore depends on the encoding of the file and not on the path of the entry.
    EXPECT_EQ(caption(QStringLiteral("Label_PID_V(0)")), QStringLiteral("P31 Kp (0,01):"));
}

} // namespace
