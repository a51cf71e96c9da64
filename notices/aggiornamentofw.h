#pragma once
// The firmware-update check without a window: the maker's firmware index,
// its notes and the image are fetched one after the other, the index entry of
// the connected controller's maker and model is picked, and what the window
// shows is handed to a view.
//
// The check runs inside the click that starts it and keeps window events
// running while it fetches, so the window can be unloaded in the middle of it
// (the link closing unloads the firmware window). The check then holds the
// only reference to itself: the window detaches its view when it goes, and
// the check ends at its next step without touching anything of the window.

#include "core/textfile.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

constexpr int kRigheAggiornamento = 20000;
// The largest document a fetch takes: the line buffer full of Intel HEX
// records of the largest kind (":", count, address, type, 255 data bytes and
// checksum in hexadecimal digits, CR LF), so the largest image the check can
// read. A fetch stops as soon as a document is known to be larger.
constexpr qint64 kRecordEsadecimaleMassimo = 1 + 2 + 4 + 2 + 255 * 2 + 2 + 2;
constexpr qint64 kDocumentoMassimo = kRigheAggiornamento * kRecordEsadecimaleMassimo;
constexpr int kEventiPausaNote = 301;
constexpr int kNomeImmagineMinimo = 11; // an image name needs more than 10 characters

inline const QString kNonDisponibile = QStringLiteral("Non disponibile, Not avalable");
inline const QString kGiaAggiornato = QStringLiteral("Già aggiornato, already updated");
inline const QString kIndiceFirmware = QStringLiteral("/FW_BIOS_OS/FW_Update.txt");
inline const QString kCartellaFirmware = QStringLiteral("/FW_BIOS_OS/");

// What the firmware window needs of the main window.
struct UpgradeHooks {
    std::function<QString()> URL_web;      // the maker's web server, no trailing "/"
    std::function<QString()> BIOS_OS_path; // the firmware folder, ending with "/"
    int timeout_ms = 15000;                // deadline of one fetch
};
extern UpgradeHooks upgrade_hooks;

// The entry's version is newer than the controller's: the two texts compared
// character by character by code, as texts, not as numbers.
bool versione_piu_nuova(const QString& nuova, const QString& attuale);

// An image name the check may fetch and save: longer than 10 characters and
// naming a file of the firmware folder (no "/", "\" or "..").
bool nome_immagine_valido(const QString& nome);

// Lines of a document: the text before each LF is one line, and the text
// after the last LF one more unless it is empty and follows an LF.
int righe_documento(const QByteArray& documento);

// Every line 1 to n of the buffer begins with ":".
bool righe_esadecimali(const LineArray& righe, int n);

// A state notification of the HTTP client: the text of the state box and the
// new transfer-status code (none: both unchanged).
struct EffettoStato {
    std::optional<QString> testo;
    std::optional<qint16> codice;
};
EffettoStato effetto_stato(int stato, int response_code = 0, const QString& response_info = QString());

// The window's HTTP client: fetches a document and reports the transfer
// states through the callback while it runs.
class ClienteFirmware {
public:
    using Notifica = std::function<void(int stato, int response_code, const QString& response_info)>;
    virtual ~ClienteFirmware() = default;
    virtual QByteArray OpenURL(const QString& url, const Notifica& notifica) = 0;
};

// What the check shows; the window implements it.
class VistaAggiornamento {
public:
    virtual ~VistaAggiornamento() = default;
    virtual void testo_stato(const QString& text) = 0;         // txtStato
    virtual void nuova_revisione(const QString& text) = 0;     // BIOS_Revisione_NewFW
    virtual void nota(const QString& text) = 0;                // BIOS_FW_nota, CR LF line ends
    virtual void bugfix(const QString& text) = 0;              // BIOS_FW_bugfix
    virtual void features(const QString& text) = 0;            // BIOS_FW_features
    virtual void mostra_note(bool visible) = 0;                // Frame3
    virtual void mostra_aggiorna(bool visible) = 0;            // BIOS_Run_Upgrade
    virtual void abilita_controllo(bool enabled) = 0;          // Bios_chk_upg
};

// The index values of the last check.
struct ValoriIndice {
    QString Global_Last_ver;
    QString Global_Date_ver;
    QString Global_Bug_file;
    QString Global_Feature_file;
    QString USER_desc;
    QString USER_Last_ver;
    QString USER_BIOS_file;
    QString USER_Bug_file;
    QString USER_Feature_file;
};

class ControlloAggiornamento : public std::enable_shared_from_this<ControlloAggiornamento> {
public:
    ControlloAggiornamento(VistaAggiornamento* vista, std::unique_ptr<ClienteFirmware> cliente);

    // The check, from the click to the button enabled again.
    void Bios_chk_upg_Click();
    // The window is going: nothing of it is touched from now on.
    void stacca_vista() { vista_ = nullptr; }
    // A state notification of the client.
    void Inet1_StateChanged(int stato, int response_code = 0, const QString& response_info = QString());

    qint16 codice_trasferimento() const { return codice_; }
    const ValoriIndice& valori() const { return valori_; }
    LineArray& righe() { return righe_; }

private:
    // Fetches url; false when the window went meanwhile.
    bool scarica(const QString& url, QByteArray& documento);
    // Splits a document into the buffer; false when it has too many lines
    // or the window went meanwhile.
    bool dividi(const QByteArray& documento, int& n);
    bool leggi_indice();
    void leggi_note(const QString& file, void (VistaAggiornamento::*box)(const QString&));
    void controlla_immagine();
    QString testo_righe(int n) const;

    VistaAggiornamento* vista_;
    std::unique_ptr<ClienteFirmware> cliente_;
    qint16 codice_ = 0;
    LineArray righe_ = make_line_array(kRigheAggiornamento);
    ValoriIndice valori_;
    QString nota_;
};
