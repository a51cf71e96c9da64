/*
 * Holds the constant table that describes the customer fields and hands it out as a read-only
 * view. Each row joins a column name, a pointer to the SchedaCliente member and a control name, so
 * code can walk all the fields in one loop, reaching a value with scheda.*campo.valore instead of
 * naming each member.
 */
#include "customers/schedacliente.h"

namespace {

using P = PostoCampo;
using T = TipoCampo;
using S = SchedaCliente;

// The rows follow the column order of the customer table, not the label numbers: Indir has label 6
// and Telf 3. A member added to SchedaCliente needs a row here, or loops over the table pass it by
// without a compiler error. Label and length are both plain integers, so swapping them compiles
// too. The code and the two version fields are the rows an update does not write; the code and the
// two dates have length 0.
const CampoCliente kCampi[] = {
    {"codice", &S::codice, "Customer_codice", P::Pannello, T::Codice, false, 0, 0},
    {"Nome", &S::Nome, "Customer_nome", P::Pannello, T::Testo, true, 1, 40},
    {"Cognome", &S::Cognome, "Customer_cognome", P::Pannello, T::Testo, true, 2, 40},
    {"Indir", &S::Indir, "Customer_indir", P::Principali, T::Testo, true, 6, 40},
    {"CAP", &S::CAP, "Customer_cap", P::Principali, T::Testo, true, 5, 6},
    {"Citta", &S::Citta, "Customer_citta", P::Principali, T::Testo, true, 4, 40},
    {"Telf", &S::Telf, "customer_tef", P::Principali, T::Testo, true, 3, 40},
    {"Telc", &S::Telc, "customer_telc", P::Principali, T::Testo, true, 7, 40},
    {"Email", &S::Email, "customer_email", P::Principali, T::Testo, true, 8, 40},
    {"QVIP", &S::QVIP, "customer_qvIP", P::Principali, T::Testo, true, 9, 40},
    {"QVSMS", &S::QVSMS, "customer_qvSMS", P::Principali, T::Testo, true, 10, 40},
    {"QVEmail", &S::QVEmail, "customer_qvEMAIL", P::Principali, T::Testo, true, 11, 40},
    {"Qvserial", &S::Qvserial, "customer_qvSERIALE", P::Principali, T::Testo, true, 12, 20},
    {"Passwd_RO", &S::Passwd_RO, "customer_Passwd_RO", P::Pannello, T::Password, true, 14, 20},
    {"Passwd_RW", &S::Passwd_RW, "customer_Passwd_RW", P::Pannello, T::Password, true, 15, 20},
    {"Passwd_URO", &S::Passwd_URO, "customer_Passwd_URO", P::Pannello, T::Password, true, 16, 20},
    {"Passwd_URW", &S::Passwd_URW, "customer_Passwd_URW", P::Pannello, T::Password, true, 17, 20},
    {"Nota", &S::Nota, "customer_nota", P::Principali, T::Testo, true, 13, 200},
    {"FW_VER", &S::FW_VER, "customer_FW_ver", P::Principali, T::Versione, false, 18, 30},
    {"MB_VER", &S::MB_VER, "customer_MB_ver", P::Principali, T::Versione, false, 19, 30},
    {"DATA_Creazione", &S::DATA_Creazione, "customer_Data_creazione", P::Principali, T::Data, true, 29, 0},
    {"DATA_Collaudo", &S::DATA_Collaudo, "customer_Data_collaudo", P::Produzione, T::Data, true, 20, 0},
    {"Boiler_collaud", &S::Boiler_collaud, "customer_LB_collaudatore", P::Produzione, T::Scelta, true, 21, 60},
    {"Boiler_Sernum", &S::Boiler_Sernum, "customer_Boiler_Sernum", P::Produzione, T::Testo, true, 22, 60},
    {"Boiler_modello", &S::Boiler_modello, "customer_LB_Boiler_modello", P::Produzione, T::Scelta, true, 23, 60},
    {"Boiler_potenza", &S::Boiler_potenza, "customer_LB_Boiler_potenza", P::Produzione, T::Scelta, true, 24, 60},
    {"Boiler_versione", &S::Boiler_versione, "customer_LB_Boiler_versione", P::Produzione, T::Scelta, true,
     25, 60},
    {"Boiler_allestimento", &S::Boiler_allestimento, "customer_LB_Boiler_allestimento", P::Produzione,
     T::Scelta, true, 26, 60},
    {"Boiler_schemaELE", &S::Boiler_schemaELE, "customer_LB_Boiler_schemaELE", P::Produzione, T::Scelta, true,
     27, 60},
    {"Boiler_CAT", &S::Boiler_CAT, "customer_LB_Boiler_CAT", P::Produzione, T::Scelta, true, 28, 60},
};

} // namespace

// The view points at the static table and copies nothing, so it stays valid for the whole run. The
// table is made of constants and is ready even for the initialisers of other static objects.
std::span<const CampoCliente> campi_cliente()
{
    return kCampi;
}
