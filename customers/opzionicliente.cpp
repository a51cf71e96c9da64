#include "customers/opzionicliente.h"

#include "core/programlog.h"
#include "core/programsettings.h"
#include "core/textfile.h"

namespace {

const SezioneOpzioni kSezioni[kNumeroListeOpzioni] = {
    {"COLLAUDATORE", "customer_LB_collaudatore"},
    {"MODELLO_CALDAIA", "customer_LB_Boiler_modello"},
    {"POTENZA_CALDAIA", "customer_LB_Boiler_potenza"},
    {"VERSIONE_CALDAIA", "customer_LB_Boiler_versione"},
    {"ALLESTIMENTO_CALDAIA", "customer_LB_Boiler_allestimento"},
    {"SCHEMA_CALDAIA", "customer_LB_Boiler_schemaELE"},
    {"CENTRO_ASSISTENZA", "customer_LB_Boiler_CAT"},
};

} // namespace

std::span<const SezioneOpzioni> sezioni_opzioni()
{
    return kSezioni;
}

ListeOpzioni carica_liste_opzioni()
{
    ListeOpzioni risultato;
    const QString path = program_settings.app_path + kFileOpzioniCliente;
    write_log_program(QStringLiteral("Loading ") + path + QStringLiteral(" ......"));
    if (IMPORT_language_file(path) <= 0)
        return risultato;
    risultato.caricate = true;
    for (int i = 0; i < kNumeroListeOpzioni; ++i) {
        const QString sezione = QLatin1String(kSezioni[i].sezione);
        TextTable lista;
        const int ultimo = load_string_list(sezione, righe_file, lista);
        write_log_program(QStringLiteral("Load ") + sezione + QStringLiteral(" string =") +
                          QString::number(ultimo));
        // Only the entries this section gave, never what a list held before.
        risultato.liste[static_cast<std::size_t>(i)] = lista.mid(0, ultimo + 1);
    }
    return risultato;
}
