#pragma once
// The texts of the customer window's language file "clienti.<language>":
// one row per text, {section, key, default, target}. The target is a control
// name, or the first name of a control array with its count; an empty target
// is the window's caption.

#include <QString>

#include <span>

class QWidget;

struct TestoFinestra {
    const char* sezione;
    const char* chiave;
    const char* predefinito;
    const char* bersaglio;
    int elementi = 0; // > 0: the target is the array bersaglio_0 .. bersaglio_(elementi-1)
};

std::span<const TestoFinestra> testi_clienti();

// Loads the language file and sets each row's text on its target; a control
// the window lacks is skipped. False (nothing set) when the file is missing.
bool applica_testi(QWidget* finestra, const QString& file, std::span<const TestoFinestra> testi);
