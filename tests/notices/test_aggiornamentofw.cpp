// The firmware check's rules without a window or a server: the text version
// compare, the image name, the line count, the line check, the state table,
// and a check whose window goes or whose document is too long.

#include "notices/aggiornamentofw.h"

#include "core/makers.h"
#include "link/identity.h"

#include "tests/support/testsupport.h"

#include <QFile>

#include <deque>

namespace {

// The first differing character decides, not the numeric value: "2.14" against "2.9" is settled at
// '1' against '9', so the larger number counts as older. An equal text is not newer, and an empty
// one sorts before everything.
TEST(AggiornamentoFw, VersionsCompareAsTexts)
{
    struct Case {
        const char* nuova;
        const char* attuale;
        bool piu_nuova;
    };
    const Case cases[] = {
        {"2.14", "2.9", false}, // '1' sorts before '9'
        {"2.9", "2.14", true},
        {"2.60", "2.60", false},
        {"2.59", "2.60", false},
        {"2.61", "2.60", true},
        {"2_58", "2.9", true}, // '_' sorts after every digit and '.'
        {"2_58", "2.58", true},
        {"3.0", "2.99", true},
        {"NF", "2.60", true}, // a missing entry passes here; its image name does not
        {"", "2.60", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(versione_piu_nuova(c.nuova, c.attuale), c.piu_nuova) << c.nuova << " vs " << c.attuale;
}

// A valid name has at least 11 characters and contains no slash, backslash or double dot. The
// length rule also turns away "NF", which the version compare above lets through as newer, so a
// missing index entry stops here.
TEST(AggiornamentoFw, ImageNames)
{
    struct Case {
        const char* nome;
        bool valido;
    };
    const Case cases[] = {
        {"Vormex_M3_", false},   // 10 characters
        {"Vormex_M3_2", true},   // 11 characters
        {"NF", false},
        {"../Vormex_M3_2_60", false},
        {"Vormex_M3/2_60_x", false},
        {"Vormex_M3\\2_60_x", false},
        {"Vormex..M3_2_60", false},
        {"Vormex_M3_2_60_Stelmar_Generic", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nome_immagine_valido(c.nome), c.valido) << c.nome;
}

// A final line break closes its line and does not open another, so "a\n" is 1 line while
// "a\nb\n\n" is 3: a, b and one empty line. An empty document still counts as 1, which the record
// check below relies on to reject it.
TEST(AggiornamentoFw, LinesOfADocument)
{
    struct Case {
        QByteArray documento;
        int righe;
    };
    const Case cases[] = {
        {"", 1},        {"a", 1},         {"a\n", 1},        {"a\nb", 2},
        {"\n", 1},      {"a\n\nb\n", 3},  {"a\r\nb\r\n", 2}, {"a\nb\n\n", 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(righe_documento(c.documento), c.righe) << c.documento.toStdString();
}

// The check covers as many rows as the count passed in, so the unused rest of the large buffer
// does not matter. Within that count an empty row fails, and so does a row with its colon anywhere
// but first, as in "x:2".
TEST(AggiornamentoFw, EveryLineOfAnImageIsARecord)
{
    LineArray righe = make_line_array(kRigheAggiornamento);
    convert_2_str_file(":100000\r\n:00000001FF\r\n", righe);
    EXPECT_TRUE(righe_esadecimali(righe, righe_documento(":100000\r\n:00000001FF\r\n")));
    const QByteArray con_vuota = ":100000\r\n\r\n:00000001FF\r\n";
    convert_2_str_file(con_vuota, righe);
    EXPECT_FALSE(righe_esadecimali(righe, righe_documento(con_vuota)));
    convert_2_str_file("", righe);
    EXPECT_FALSE(righe_esadecimali(righe, righe_documento(""))) << "an empty document is one empty line";
    convert_2_str_file(":1\nx:2\n", righe);
    EXPECT_FALSE(righe_esadecimali(righe, 2));
}

// The 404 and its text are handed in with every state, but only state 11 shows them. A state
// without a code leaves the earlier one standing: 3 sets 10, 4 replaces it with 0, and 5 to 8 keep
// that 0. The fetch verdicts tested further down depend on this.
TEST(AggiornamentoFw, StateTable)
{
    struct Case {
        int stato;
        const char* testo; // nullptr: unchanged
        int codice;        // -1: unchanged
    };
    const Case cases[] = {
        {0, "none", -1},
        {1, "Resolving Host", 10},
        {2, "Host Resolved", 10},
        {3, "Connecting...", 10},
        {4, "Connected!", 0},
        {5, "Requesting...", -1},
        {6, "Request Sent", -1},
        {7, "Receiving Response...", -1},
        {8, "Response Received!", -1},
        {9, "Disconnecting...", 1},
        {10, "Disconnected", 2},
        {11, "404:Not Found", 3},
        {12, nullptr, 4},
        {13, nullptr, -1},
        {-1, nullptr, -1},
    };
    for (const Case& c : cases) {
        const EffettoStato e = effetto_stato(c.stato, 404, "Not Found");
        EXPECT_EQ(e.testo.has_value(), c.testo != nullptr) << c.stato;
        if (c.testo) {
            EXPECT_EQ(*e.testo, QString::fromUtf8(c.testo)) << c.stato;
        }
        // An absent code is folded into -1, which cannot be mistaken for a real one because the
        // codes in the table run from 0 to 10.
        EXPECT_EQ(e.codice ? int(*e.codice) : -1, c.codice) << c.stato;
    }
}

// A client that answers from a script: each fetch's states and document.
class ClienteScritto final : public ClienteFirmware {
public:
    struct Risposta {
        std::vector<int> stati;
        QByteArray documento;
    };
    QByteArray OpenURL(const QString& url, const Notifica& notifica) override
    {
        urls.append(url);
        // Once the script is used up, a fetch reports only "Connecting..." and returns an empty
        // document, so an unplanned extra fetch behaves as a failed connection. The answer is
        // copied because pop_front destroys the queue's own element.
        const Risposta r = risposte.empty() ? Risposta{{3}, {}} : risposte.front();
        if (!risposte.empty())
            risposte.pop_front();
        for (const int s : r.stati)
            notifica(s, 404, "Not Found");
        // Runs after the states were reported but before the document is handed back, which is the
        // point where a test can make the window go in mid-fetch.
        if (durante)
            durante();
        return r.documento;
    }
    std::deque<Risposta> risposte;
    std::function<void()> durante;
    QStringList urls;
};

// Writes each call down as one text in the order it came, so a test can compare the whole sequence
// or look for a single step.
class VistaRegistrata final : public VistaAggiornamento {
public:
    void testo_stato(const QString& t) override { passi.append("stato " + t); }
    void nuova_revisione(const QString& t) override { passi.append("nuova " + t); }
    void nota(const QString& t) override { passi.append("nota " + t); }
    void bugfix(const QString& t) override { passi.append("bugfix " + t); }
    void features(const QString& t) override { passi.append("features " + t); }
    void mostra_note(bool v) override { passi.append(v ? "note on" : "note off"); }
    void mostra_aggiorna(bool v) override { passi.append(v ? "aggiorna on" : "aggiorna off"); }
    void abilita_controllo(bool e) override { passi.append(e ? "controllo on" : "controllo off"); }
    QStringList passi;
};

// Sets up a check for maker 1, model 1 at revision 2.50, with a scripted client and a recording
// view. The control owns the client, and cliente is only a borrowed pointer that must not be used
// once the control is gone. vista is declared before controllo, so it is destroyed after it and
// the control's pointer to it stays valid.
class Controllo : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        carica_tabelle_costruttori();
        scheda_connessa = info_scheda{};
        scheda_connessa.costruttore = 1;
        scheda_connessa.modello = 1;
        scheda_connessa.Firmware_ver = "2.50";
        upgrade_hooks.URL_web = [] { return QStringLiteral("http://server"); };
        // This hook captures the fixture, so TearDown has to reset the hooks before the fixture
        // goes.
        upgrade_hooks.BIOS_OS_path = [this] { return data_path(""); };
        auto c = std::make_unique<ClienteScritto>();
        cliente = c.get();
        controllo = std::make_shared<ControlloAggiornamento>(&vista, std::move(c));
    }
    void TearDown() override
    {
        scheda_connessa = info_scheda{};
        upgrade_hooks = UpgradeHooks{};
        ServicesFixture::TearDown();
    }
    // An index that offers 2.60 to the installed 2.50. The section name is built from maker 1
    // through the same name functions, and the keys carry model number 1, to match the board
    // described in SetUp.
    QByteArray indice() const
    {
        const QString m = nome_file_valido(nome_costruttore(1));
        return ("[Global]\nLastVer=2.60\n[" + m + "]\nModel_1_desc=x\nModel_1_FW=2.60\nModel_1_HEX=Vormex_M3_2_60_x\n"
                "Model_1_BugFix=b.txt\nModel_1_Features=f.txt\n")
            .toLatin1();
    }

    VistaRegistrata vista;
    ClienteScritto* cliente = nullptr;
    std::shared_ptr<ControlloAggiornamento> controllo;
};

TEST_F(Controllo, AWindowThatGoesMidCheckIsNeverTouchedAgain)
{
    cliente->risposte = {{{3, 4}, indice()}, {{3, 4}, "bug\n"}};
    const std::weak_ptr<ControlloAggiornamento> weak = controllo;
    std::shared_ptr<ControlloAggiornamento> c = std::move(controllo);
    int fetches = 0;
    // Fetch 1 is the index and fetch 2 the bug-fix text, so the view is detached while the second
    // document is still on its way.
    cliente->durante = [&] {
        if (++fetches == 2)
            c->stacca_vista();
    };
    c->Bios_chk_upg_Click();
    EXPECT_EQ(cliente->urls.size(), 2) << "the check ended at the fetch during which its window went";
    EXPECT_FALSE(vista.passi.contains("bugfix bug\r\n"));
    EXPECT_NE(vista.passi.last(), "controllo on");
    // The test held the last owner, so an object that survives this reset would mean the check had
    // left a reference to itself behind.
    c.reset();
    EXPECT_TRUE(weak.expired());
}

TEST_F(Controllo, ADocumentBeyondTheBufferEndsTheCheck)
{
    // One line more than the buffer has rows. The exact step list below shows that no revision or
    // note was written and that the control button is still enabled again at the end.
    cliente->risposte = {{{3, 4}, QByteArray("x\n").repeated(kRigheAggiornamento + 1)}};
    controllo->Bios_chk_upg_Click();
    EXPECT_EQ(cliente->urls.size(), 1);
    EXPECT_EQ(vista.passi, QStringList({"controllo off", "aggiorna off", "note off", "stato Connecting...",
                                        "stato Connected!", "controllo on"}));
    EXPECT_EQ(notes.messages.size(), 1) << "the line splitter reports the short buffer";
}

TEST_F(Controllo, TheStatusCodeCarriesOverAndDecidesEachFetch)
{
    // The index fetch never connects: the code stays at 10 from "Connecting...".
    cliente->risposte = {{{3}, indice()}};
    // The client does return a full index here, yet the check reports a connection error: the code
    // decides, not whether a document arrived.
    controllo->Bios_chk_upg_Click();
    EXPECT_EQ(controllo->codice_trasferimento(), 10);
    EXPECT_TRUE(vista.passi.contains("stato connection error"));

    // An image fetch that never connects: the note gets the verdict on its second line.
    vista.passi.clear();
    // The four fetches are index, bug fixes, features and image. The first three reach state 4 and
    // so end at code 0; the last stops at state 3 and leaves 10, which brings the verdict. The 10
    // left by the previous check does no harm, as the index fetch overwrites it.
    cliente->risposte = {{{3, 4}, indice()}, {{3, 4}, "b\n"}, {{3, 4}, "f\n"}, {{3}, {}}};
    controllo->Bios_chk_upg_Click();
    EXPECT_TRUE(vista.passi.contains("nota Vormex_M3_2_60_x\r\n" + kNonDisponibile));
    EXPECT_EQ(cliente->urls.last(), "http://server/FW_BIOS_OS/2.60/Vormex_M3_2_60_x.hex");

    // An image answered with an error after connecting: no verdict at all.
    vista.passi.clear();
    // The image fetch moves the code from 10 to 0 and then to 3, so it no longer reads as a failed
    // connection. The state text alone tells of the 404, the upgrade button stays hidden and no
    // image is written to disk.
    cliente->risposte = {{{3, 4}, indice()}, {{3, 4}, "b\n"}, {{3, 4}, "f\n"}, {{3, 4, 11}, {}}};
    controllo->Bios_chk_upg_Click();
    EXPECT_TRUE(vista.passi.contains("stato 404:Not Found"));
    EXPECT_FALSE(vista.passi.contains("nota Vormex_M3_2_60_x\r\n" + kNonDisponibile));
    EXPECT_FALSE(vista.passi.contains("aggiorna on"));
    EXPECT_FALSE(QFile::exists(data_path("Vormex_M3_2_60_x.hex")));
}

} // namespace
