/*
 * Checks whether the web index offers newer firmware for the connected controller, and if so shows
 * its notes, downloads the image and saves it. Bios_chk_upg_Click leads the run: leggi_indice
 * fills valori_ and decides whether to go on, then controlla_immagine fetches and tests the image.
 * Downloads go through scarica, whose state changes set codice_ and let events run, so the window
 * can go in the middle. For that reason vista_ is tested again after a download before it is used.
 */
#include "notices/aggiornamentofw.h"

#include "core/makers.h"
#include "core/programlog.h"
#include "core/services.h"
#include "core/wait.h"
#include "core/wholefile.h"
#include "link/identity.h"


#include <iterator>

UpgradeHooks upgrade_hooks;

namespace {

const QString kLog = QStringLiteral("Bios_chk_upg_Click() ");
const QString kCrLf = QStringLiteral("\r\n");

// Texts of the states 0 to 10 and the code each leaves (-1: unchanged).
const char* const kTestiStato[] = {
    "none",         "Resolving Host",        "Host Resolved",      "Connecting...",    "Connected!",  "Requesting...",
    "Request Sent", "Receiving Response...", "Response Received!", "Disconnecting...", "Disconnected",
};
// States 5 to 8 keep the 0 that state 4 left, so 0 after a download means that the connection was
// made and no later state replaced the code. A 10 means that it never got past connecting.
constexpr int kCodiciStato[] = {-1, 10, 10, 10, 0, -1, -1, -1, -1, 1, 2};
constexpr int kStatoErrore = 11;
constexpr int kStatoCompletato = 12;

QString valore(const QString& section, const QString& key, const LineArray& righe, const QString& predefinito)
{
    return get_field(section, key, righe, predefinito, true);
}

} // namespace

bool versione_piu_nuova(const QString& nuova, const QString& attuale)
{
    // Equal versions give false, so the firmware already installed is not offered again.
    return QString::compare(nuova, attuale, Qt::CaseSensitive) > 0;
}

// The name becomes part of both the download address and the local path in controlla_immagine;
// without separators or ".." it adds no folder steps to either.
bool nome_immagine_valido(const QString& nome)
{
    return nome.size() >= kNomeImmagineMinimo && !nome.contains(QLatin1Char('/')) &&
           !nome.contains(QLatin1Char('\\')) && !nome.contains(QLatin1String(".."));
}

// Counts a last line without a line feed too: "a\nb" and "a\nb\n" both give 2. An empty document
// gives 1.
int righe_documento(const QByteArray& documento)
{
    const int lf = static_cast<int>(documento.count('\n'));
    return documento.endsWith('\n') ? lf : lf + 1;
}

// Lines are numbered from 1, and a single line among the first n without a leading colon, an empty
// one included, fails the whole image.
bool righe_esadecimali(const LineArray& righe, int n)
{
    for (int i = 1; i <= n; ++i)
        if (!righe.value(i).startsWith(QLatin1Char(':')))
            return false;
    return true;
}

EffettoStato effetto_stato(int stato, int response_code, const QString& response_info)
{
    EffettoStato e;
    // State 4 gives "Connected!" and code 0; state 11 with 404 and "Not Found" gives "404:Not
    // Found" and code 3; state 12 gives code 4 and no text; state 13 gives neither.
    if (stato >= 0 && stato < static_cast<int>(std::size(kTestiStato))) {
        e.testo = QLatin1String(kTestiStato[stato]);
        if (kCodiciStato[stato] >= 0)
            e.codice = static_cast<qint16>(kCodiciStato[stato]);
    } else if (stato == kStatoErrore) {
        e.testo = QString::number(response_code) + QLatin1Char(':') + response_info;
        e.codice = 3;
    } else if (stato == kStatoCompletato) {
        e.codice = 4;
    }
    return e;
}

ControlloAggiornamento::ControlloAggiornamento(VistaAggiornamento* vista, std::unique_ptr<ClienteFirmware> cliente)
    : vista_(vista), cliente_(std::move(cliente))
{
}

void ControlloAggiornamento::Inet1_StateChanged(int stato, int response_code, const QString& response_info)
{
    const EffettoStato e = effetto_stato(stato, response_code, response_info);
    if (e.testo && vista_)
        vista_->testo_stato(*e.testo);
    if (e.codice)
        codice_ = *e.codice;
    // Events run here keep the window responsive during a download, but they may also close it, so
    // callers must not count on vista_ afterwards.
    process_pending_events();
}

// The result tells only whether the window is still there; whether the download worked is in
// codice_, which callers test next.
bool ControlloAggiornamento::scarica(const QString& url, QByteArray& documento)
{
    documento = cliente_->OpenURL(url, [this](int stato, int codice, const QString& info) {
        Inet1_StateChanged(stato, codice, info);
    });
    return vista_ != nullptr;
}

// Splits the document into the shared righe_, replacing the lines of the one before. False means
// that the window has gone or that there are more than kRigheAggiornamento lines; exactly that
// many still pass.
bool ControlloAggiornamento::dividi(const QByteArray& documento, int& n)
{
    n = righe_documento(documento);
    convert_2_str_file(documento, righe_); // a message box of its own when the buffer is too short
    if (!vista_)
        return false;
    if (n <= kRigheAggiornamento)
        return true;
    write_log_program(kLog + QStringLiteral("document of %1 lines: check ended").arg(n));
    return false;
}

QString ControlloAggiornamento::testo_righe(int n) const
{
    QString testo;
    for (int i = 1; i <= n; ++i)
        testo += righe_.value(i) + kCrLf;
    return testo;
}

void ControlloAggiornamento::Bios_chk_upg_Click()
{
    if (!vista_)
        return;
    // The check keeps itself alive while events run; the window may not.
    const std::shared_ptr<ControlloAggiornamento> self = shared_from_this();
    // Turned off for the whole run, because events handled during a download could otherwise start
    // a second check inside this one.
    vista_->abilita_controllo(false);
    vista_->mostra_aggiorna(false);
    vista_->mostra_note(false);
    // True from leggi_indice also means that the window is still there, so controlla_immagine may
    // use vista_ straight away.
    if (leggi_indice())
        controlla_immagine();
    if (vista_)
        vista_->abilita_controllo(true);
}

bool ControlloAggiornamento::leggi_indice()
{
    const QString url = upgrade_hooks.URL_web() + kIndiceFirmware;
    write_log_program(kLog + QStringLiteral("Inet1.URL=") + url);
    QByteArray documento;
    if (!scarica(url, documento))
        return false;
    if (codice_ != 0) {
        vista_->testo_stato(QStringLiteral("connection error"));
        return false;
    }
    int n = 0;
    if (!dividi(documento, n))
        return false;

    // The values are copied out of righe_ now, since reading the notes below overwrites those
    // lines; controlla_immagine uses them later from valori_.
    ValoriIndice& v = valori_;
    const QString global = QStringLiteral("Global");
    v.Global_Last_ver = valore(global, QStringLiteral("LastVer"), righe_, kStringNotFound);
    v.Global_Date_ver = valore(global, QStringLiteral("DateVer"), righe_, kStringNotFound);
    v.Global_Bug_file = valore(global, QStringLiteral("BugFix"), righe_, kStringNotFound);
    v.Global_Feature_file = valore(global, QStringLiteral("Features"), righe_, kStringNotFound);
    write_log_program(kLog + QStringLiteral("Global_Last_ver=") + v.Global_Last_ver);
    write_log_program(kLog + QStringLiteral("Global_Date_ver=") + v.Global_Date_ver);
    write_log_program(kLog + QStringLiteral("Global_Bug_file=") + v.Global_Bug_file);
    write_log_program(kLog + QStringLiteral("Global_Feature_file=") + v.Global_Feature_file);

    const QString sezione = nome_file_valido(nome_costruttore(scheda_connessa.costruttore));
    // The section is the maker's name and the keys begin with the model number: model 3 has its
    // version under Model_3_FW and its image under Model_3_HEX.
    const QString modello = QStringLiteral("Model_") + QString::number(scheda_connessa.modello);
    const QString nf = QStringLiteral("NF");
    v.USER_desc = valore(sezione, modello + QStringLiteral("_desc"), righe_, nf);
    v.USER_Last_ver = valore(sezione, modello + QStringLiteral("_FW"), righe_, nf);
    v.USER_BIOS_file = valore(sezione, modello + QStringLiteral("_HEX"), righe_, nf);
    v.USER_Bug_file = valore(sezione, modello + QStringLiteral("_BugFix"), righe_, nf);
    v.USER_Feature_file = valore(sezione, modello + QStringLiteral("_Features"), righe_, nf);
    write_log_program(kLog + QStringLiteral("USER_desc=") + v.USER_desc);
    write_log_program(kLog + QStringLiteral("USER_Last_ver=") + v.USER_Last_ver);
    write_log_program(kLog + QStringLiteral("USER_BIOS_file=") + v.USER_BIOS_file);
    write_log_program(kLog + QStringLiteral("USER_Bug_file=") + v.USER_Bug_file);
    write_log_program(kLog + QStringLiteral("USER_Feature_file=") + v.USER_Feature_file);

    // Both tests must pass before anything more is fetched; the false result also keeps the image
    // from being downloaded.
    if (!versione_piu_nuova(v.USER_Last_ver, scheda_connessa.Firmware_ver) || !nome_immagine_valido(v.USER_BIOS_file)) {
        vista_->nuova_revisione(kNonDisponibile);
        vista_->mostra_note(false);
        return false;
    }
    // The index gives no date of a model's firmware: the date of its newest
    // firmware stands for it, when the index has one.
    const QString data = v.Global_Date_ver == kStringNotFound ? QString() : v.Global_Date_ver;
    vista_->nuova_revisione(QStringLiteral("Ver.") + v.USER_Last_ver + QStringLiteral(" date ") + data);
    vista_->mostra_note(true);

    // Notes that cannot be fetched do not end the check: leggi_note gives no result, and only a
    // lost window stops the run here.
    leggi_note(v.USER_Bug_file, &VistaAggiornamento::bugfix);
    if (!vista_)
        return false;
    // Lets events run between the two downloads, and stops as soon as one of them takes the window
    // away.
    for (int i = 0; i < kEventiPausaNote && vista_; ++i)
        process_pending_events();
    if (!vista_)
        return false;
    leggi_note(v.USER_Feature_file, &VistaAggiornamento::features);
    return vista_ != nullptr;
}

// The box is a pointer to a member function of the view, so the same steps fill either the bug fix
// or the features box.
void ControlloAggiornamento::leggi_note(const QString& file, void (VistaAggiornamento::*box)(const QString&))
{
    QByteArray documento;
    if (!scarica(upgrade_hooks.URL_web() + kCartellaFirmware + file, documento))
        return;
    if (codice_ != 0) {
        (vista_->*box)(kNonDisponibile);
        return;
    }
    int n = 0;
    // A false result covers a lost window as well, so vista_ is valid whenever the box is filled.
    if (dividi(documento, n))
        (vista_->*box)(testo_righe(n));
}

void ControlloAggiornamento::controlla_immagine()
{
    const ValoriIndice& v = valori_;
    // The note is kept in a member so that a failure further down can add its text under the file
    // name.
    nota_ = v.USER_BIOS_file + kCrLf;
    vista_->nota(nota_);
    QByteArray documento;
    if (!scarica(upgrade_hooks.URL_web() + kCartellaFirmware + v.USER_Last_ver + QLatin1Char('/') + v.USER_BIOS_file +
                     QStringLiteral(".hex"),
                 documento))
        return;
    // The connection was never made: the note says so, while the other nonzero codes below end the
    // check with the note as it is. The update control stays hidden in both cases, as
    // Bios_chk_upg_Click left it.
    if (codice_ == 10) {
        vista_->mostra_aggiorna(false);
        nota_ += kNonDisponibile;
        vista_->nota(nota_);
        return;
    }
    if (codice_ != 0)
        return;

    // The image is checked before it is saved, and saved whole or not at all:
    // an image that fails leaves the file of an earlier check as it was.
    int n = 0;
    if (!dividi(documento, n))
        return;
    if (!righe_esadecimali(righe_, n)) {
        vista_->mostra_aggiorna(false);
        nota_ += kNonDisponibile;
        vista_->nota(nota_);
        return;
    }
    const QString immagine = upgrade_hooks.BIOS_OS_path() + v.USER_BIOS_file + QStringLiteral(".hex");
    // A failed save is logged and told to the user, and the return keeps the update from being
    // offered without its file.
    if (const WholeFileResult r = write_whole_file(immagine, documento); !r) {
        const QString testo = whole_file_failure(immagine, r.reason);
        write_log_program(kLog + QStringLiteral("ERROR: ") + testo);
        notifier().message(testo);
        return;
    }
    // Compared again because events ran during the downloads and scheda_connessa is shared, so it
    // may no longer hold the version that leggi_indice compared with.
    if (!versione_piu_nuova(v.USER_Last_ver, scheda_connessa.Firmware_ver)) {
        vista_->nuova_revisione(kGiaAggiornato);
    } else {
        vista_->mostra_aggiorna(true);
    }
}
