#pragma once
// The option lists of the boiler data in the record editor, read from
// "UserData_customer.txt" in the data folder: seven sections of numbered
// entries STR_0, STR_1, ...

#include <QString>
#include <QStringList>

#include <array>
#include <span>

inline const QString kFileOpzioniCliente = QStringLiteral("UserData_customer.txt");

struct SezioneOpzioni {
    const char* sezione;
    const char* controllo; // the combo that offers the list
};
constexpr int kNumeroListeOpzioni = 7;
std::span<const SezioneOpzioni> sezioni_opzioni();

struct ListeOpzioni {
    bool caricate = false; // false: no file, the combos keep their lists
    std::array<QStringList, kNumeroListeOpzioni> liste;
};

// Reads the file of the data folder (program_settings.app_path) and logs each
// section's last index ("Load COLLAUDATORE string =-1" for an empty one).
ListeOpzioni carica_liste_opzioni();
