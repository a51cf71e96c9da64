#include "customers/manutenzione.h"

#include "core/ansicodec.h"
#include "core/localdb.h"
#include "core/makers.h"
#include "core/programlog.h"
#include "core/programsettings.h"
#include "core/services.h"
#include "core/textfile.h"
#include "core/vocabulary.h"
#include "core/wholefile.h"
#include "link/identity.h"

#include <cmath>

ManutenzioneHooks manutenzione_hooks;
bool conferma_cancellazione = false;

namespace {

constexpr int kMaxCodici = 100;
constexpr int kBitInteri = 63; // bit values up to 2^62 fit a 64-bit number
const QString kFormatoFwVersione = QStringLiteral("2.58");
const QString kDataIndice = QStringLiteral("2013/09/21");
const QString kPrefissoFw = QStringLiteral("export_mysql_boiler_ID");

bool attivo(const std::function<bool()>& f)
{
    return f && f();
}

ValoreSql numero(qint64 n)
{
    return {n, ValoreSql::Tipo::Numero};
}
ValoreSql codice(const QString& c)
{
    return {c, ValoreSql::Tipo::Codice};
}
ValoreSql testo(const QString& t)
{
    return {t, ValoreSql::Tipo::Testo};
}

// 2 raised to the index, exactly.
ValoreSql bit(int indice)
{
    if (indice < kBitInteri)
        return numero(qint64{1} << indice);
    return {QString::number(std::ldexp(1.0, indice), 'f', 0), ValoreSql::Tipo::Numero};
}

QString codice_scheda(qint16 c)
{
    return QString::number(c);
}

// The text tables' lines, once per protocol version: the main file's
// statement and the second file's line.
void per_versioni(const TextTable& tabella, const std::function<void(const QString& ver, int i)>& riga)
{
    for (const QString& ver : versioni_supportate)
        for (int i = 0; i < tabella.size(); ++i)
            riga(ver, i);
}

EsportazioneSql testi_per_indice(const QString& nome, const QString& tabella, const QString& cr_tabella,
                                 const QString& file, const QString& secondo, const TextTable& testi)
{
    EsportazioneSql e{nome, QStringLiteral("DELETE FROM ") + tabella, file, secondo, {}, {}};
    const QString lingua = language_state.language_code;
    const QString cultura = codice_cultura(lingua);
    per_versioni(testi, [&](const QString& ver, int i) {
        e.righe.append(riga_sql(QStringLiteral("insert into ") + tabella +
                                    QStringLiteral(" (Language, MB_VER, IDX_NO, Text) values("),
                                {codice(lingua), codice(ver), numero(i), testo(testi.at(i))}));
        e.righe_seconde.append(riga_sql(QStringLiteral("insert into ") + cr_tabella +
                                            QStringLiteral(" (lang_tag, MB_VER, IDX_NO, Text) values("),
                                        {codice(cultura), codice(ver), numero(i), testo(testi.at(i))})
                                   .testo);
    });
    return e;
}

EsportazioneSql testi_per_bit(const QString& nome, const QString& tabella, const QString& cr_tabella,
                              const QString& file, const QString& secondo, const TextTable& testi)
{
    const QString maker = codice_scheda(scheda_connessa.costruttore);
    const QString model = codice_scheda(scheda_connessa.modello);
    const QString lingua = language_state.language_code;
    const QString cultura = codice_cultura(lingua);
    EsportazioneSql e{nome, QStringLiteral("DELETE FROM ") + tabella,
                      file + maker + QLatin1Char('_') + model + QLatin1Char('.') + lingua, secondo, {}, {}};
    per_versioni(testi, [&](const QString& ver, int i) {
        e.righe.append(riga_sql(QStringLiteral("insert into ") + tabella +
                                    QStringLiteral(" (Language, MB_VER, Customer_ID, Boiler_ID, IDX_NO, Text, "
                                                   "IDX_no_traslated) values("),
                                {codice(lingua), codice(ver), numero(scheda_connessa.costruttore),
                                 numero(scheda_connessa.modello), bit(i), testo(testi.at(i)), numero(i + 1)},
                                QStringLiteral(", ")));
        e.righe_seconde.append(riga_sql(QStringLiteral("insert into ") + cr_tabella +
                                            QStringLiteral(" (lang_tag, MB_VER, IDX_NO, Text) values("),
                                        {codice(cultura), codice(ver), numero(i + 1), testo(testi.at(i))})
                                   .testo);
    });
    return e;
}

QString con_lingua(const QString& base)
{
    return base + QLatin1Char('.') + language_state.language_code;
}

// A file of the export: its lines in the ANSI code page with CR LF, written
// whole at the end (an earlier file stays as it was when the write fails).
class FileExport {
public:
    explicit FileExport(const QString& path) : path_(path) {}
    void scrivi(const QString& riga) { bytes_ += encode_ansi(riga + QStringLiteral("\r\n")); }
    bool chiudi()
    {
        const WholeFileResult r = write_whole_file(path_, bytes_);
        failure_ = r;
        return r.ok;
    }
    // The log line of a failure: the prefix, the system's number, a blank,
    // the file and the system's reason.
    QString errore(const QString& nome) const
    {
        return nome + QStringLiteral("() ERROR:") + QString::number(failure_.error) + QLatin1Char(' ') +
               whole_file_failure(path_, failure_.reason);
    }

private:
    QString path_;
    QByteArray bytes_;
    WholeFileResult failure_;
};

// Makers from code 1 until the first code without a name, each with its
// models from code 1 until the first code without one.
void per_modelli(const std::function<void(int maker)>& costruttore,
                 const std::function<void(int maker, int model)>& modello)
{
    for (int c = 1; c <= kMaxCodici && nome_costruttore(c) != kIdNotFound; ++c) {
        if (costruttore)
            costruttore(c);
        for (int m = 1; m <= kMaxCodici && nome_modello(c, m) != kIdNotFound; ++m)
            modello(c, m);
    }
}

} // namespace

RigaSql riga_sql(const QString& head, const QList<ValoreSql>& valori, const QString& ultimo_separatore)
{
    RigaSql r;
    r.testo = head;
    r.sql = head;
    for (qsizetype i = 0; i < valori.size(); ++i) {
        const ValoreSql& v = valori.at(i);
        if (i > 0) {
            const QString sep = i == valori.size() - 1 ? ultimo_separatore : QStringLiteral(",");
            r.testo += sep;
            r.sql += QLatin1Char(',');
        }
        const QString t = v.valore.toString();
        switch (v.tipo) {
        case ValoreSql::Tipo::Numero:
            r.testo += t;
            break;
        case ValoreSql::Tipo::Codice:
            r.testo += QLatin1Char('\'') + t + QLatin1Char('\'');
            break;
        case ValoreSql::Tipo::Testo:
            r.testo += QLatin1Char('\'') + raddoppia_apice(t) + QLatin1Char('\'');
            break;
        }
        r.sql += QLatin1Char('?');
        r.valori.append(v.valore);
    }
    r.testo += QStringLiteral(");");
    r.sql += QLatin1Char(')');
    return r;
}

EsportazioneSql esportazione_boiler_ID()
{
    EsportazioneSql e{QStringLiteral("export_mysql_boiler_ID"), QStringLiteral("DELETE FROM boiler_ID"),
                      con_lingua(QStringLiteral("MySql_boiler_ID")), QString(), {}, {}};
    per_modelli(nullptr, [&](int c, int m) {
        e.righe.append(
            riga_sql(QStringLiteral("insert into boiler_ID (customer_ID, boiler_ID, customer, boiler) values("),
                     {numero(c), numero(m), testo(nome_costruttore(c)), testo(nome_modello(c, m))}));
    });
    return e;
}

EsportazioneSql esportazione_log_errori()
{
    return testi_per_indice(QStringLiteral("export_log_errori"), QStringLiteral("Lang_events"),
                            QStringLiteral("cr_lang_events"), con_lingua(QStringLiteral("MySql_events")),
                            con_lingua(QStringLiteral("MySql_cr_lang_events")), STR_LOG_errori);
}

EsportazioneSql esportazione_status_ID()
{
    return testi_per_indice(QStringLiteral("export_status_ID"), QStringLiteral("Lang_Status_ID"),
                            QStringLiteral("cr_lang_status"), con_lingua(QStringLiteral("MySql_Status_ID")),
                            con_lingua(QStringLiteral("MySql_cr_lang_status")), STR_2_stato);
}

EsportazioneSql esportazione_signal_ID()
{
    return testi_per_bit(QStringLiteral("export_signal_ID"), QStringLiteral("Lang_signal"),
                         QStringLiteral("cr_lang_signals"), QStringLiteral("MySql_Signal_"),
                         con_lingua(QStringLiteral("MySql_cr_lang_signals")), STR_signals);
}

EsportazioneSql esportazione_error_ID()
{
    return testi_per_bit(QStringLiteral("export_error_ID"), QStringLiteral("Lang_error"),
                         QStringLiteral("cr_lang_alarms"), QStringLiteral("MySql_Errors_"),
                         con_lingua(QStringLiteral("MySql_cr_lang_alarms")), STR_alarm);
}

QStringList righe_FW_update()
{
    const QString f = nome_file_valido(kFormatoFwVersione);
    const QString& v = kVersioneIndice;
    QStringList r{QStringLiteral("[Global]"),
                  QStringLiteral("LastVer=") + v,
                  QStringLiteral("DateVer=") + kDataIndice,
                  QStringLiteral("BugFix=Bugfix_") + f + QStringLiteral(".txt"),
                  QStringLiteral("Features=Feature_") + f + QStringLiteral(".txt"),
                  QString()};
    int ultimo = 0;
    per_modelli(
        [&](int c) {
            if (ultimo)
                r.append(QString());
            ultimo = c;
            r.append(QLatin1Char('[') + nome_file_valido(nome_costruttore(c)) + QLatin1Char(']'));
        },
        [&](int c, int n) {
            const QString m = nome_file_valido(nome_costruttore(c));
            const QString d = nome_file_valido(nome_modello(c, n));
            const QString k = QStringLiteral("Model_") + QString::number(n);
            r.append(k + QStringLiteral("_desc=") + d);
            r.append(k + QStringLiteral("_FW=") + v);
            r.append(k + QStringLiteral("_HEX=Vormex_M3_") + f + QLatin1Char('_') + m + QLatin1Char('_') + d);
            r.append(k + QStringLiteral("_BugFix=Bugfix_") + m + QLatin1Char('_') + d);
            r.append(k + QStringLiteral("_Features=Feature_") + m + QLatin1Char('_') + d);
        });
    if (ultimo)
        r.append(QString());
    return r;
}

void esegui_esportazione(const EsportazioneSql& e)
{
    const bool server = attivo(manutenzione_hooks.accesso);
    const bool invia = server && RdoConn_aperta();
    if (server && !invia)
        write_log_program(e.nome + QStringLiteral("() RdoConn not open: no statement sent, files only"));

    const QString cartella = program_settings.language_path;
    FileExport principale(cartella + e.file);
    FileExport secondo(cartella + e.secondo_file);
    const bool con_secondo = !e.secondo_file.isEmpty();

    bool in_transazione = false;
    if (invia) {
        in_transazione = Begin_RdoConn();
        if (conferma_cancellazione)
            SQLcmd_RdoConn(e.cancellazione);
    }
    for (qsizetype i = 0; i < e.righe.size(); ++i) {
        const RigaSql& r = e.righe.at(i);
        if (invia)
            SQLcmd_RdoConn(r.sql, r.valori);
        principale.scrivi(r.testo);
        if (con_secondo)
            secondo.scrivi(e.righe_seconde.value(i));
    }
    const auto fallita = [&](const FileExport& f) {
        if (in_transazione)
            Rollback_RdoConn();
        write_log_program(f.errore(e.nome));
    };
    if (!principale.chiudi())
        return fallita(principale);
    if (con_secondo && !secondo.chiudi())
        return fallita(secondo);
    if (in_transazione)
        Commit_RdoConn();
}

namespace manutenzione {

void export_mysql_boiler_ID()
{
    esegui_esportazione(esportazione_boiler_ID());
}

void export_log_errori()
{
    esegui_esportazione(esportazione_log_errori());
}

void export_status_ID()
{
    esegui_esportazione(esportazione_status_ID());
}

void export_signal_ID()
{
    esegui_esportazione(esportazione_signal_ID());
}

void export_error_ID()
{
    esegui_esportazione(esportazione_error_ID());
}

void export_FW_update()
{
    const QString cartella = manutenzione_hooks.BIOS_OS_path ? manutenzione_hooks.BIOS_OS_path() : QString();
    FileExport indice(cartella + QStringLiteral("FW_Update.txt"));
    for (const QString& riga : righe_FW_update())
        indice.scrivi(riga);
    if (!indice.chiudi())
        write_log_program(indice.errore(kPrefissoFw));
}

void export_admin()
{
    if (!attivo(manutenzione_hooks.modo_E))
        return;
    const bool server = attivo(manutenzione_hooks.accesso);
    if (server) {
        const ParametriServer a =
            manutenzione_hooks.amministratore ? manutenzione_hooks.amministratore() : ParametriServer{};
        if (a.user.isEmpty())
            write_log_program(QStringLiteral("export_admin() no administrator account in the settings: "
                                             "nothing is sent to the server"));
        else
            Open_RdoConn(a.user, a.password, a.server, a.driver, a.database);
        conferma_cancellazione = notifier().ask_yes_no(
            QStringLiteral("Opzione -Q attiva cancello databse segnalie e traduzioni?"), QStringLiteral("Errore!"));
    }
    export_mysql_boiler_ID();
    export_log_errori();
    export_status_ID();
    export_signal_ID();
    export_error_ID();
    export_FW_update();
    if (server)
        Close_RdoConn();
}

} // namespace manutenzione
