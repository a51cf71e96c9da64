#pragma once
// Edit permissions: whether the general-parameter and recipe editors may
// queue writes that need the controller's read/write password. One value,
// copied into every flag the editors consult.

#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>

constexpr int kAbilitaRicette = 7;
constexpr int kAbilitaPargen = 11;

extern bool abilita_RW;
// One flag per field group of the recipe window.
extern std::array<bool, kAbilitaRicette> abilita_ricette;
// One flag per field group of the general-parameter window.
extern std::array<bool, kAbilitaPargen> abilita_pargen;
// The password the user typed, as the word its four hexadecimal digits give.
extern qint16 password_utente;

// Where the controller's read/write password (register 606 of the settings
// block) is read from; the settings block's owner fills it. Empty reads 0,
// the value before any settings read.
extern std::function<qint16()> password_rw_register;

// Recomputes the permission from the controller's protection flag, its
// password and the typed one, and sets every flag to it. Run after a
// successful settings read and after the Password window's OK.
void aggiorna_permessi();

// The OK of the Password window: takes an entry of exactly four characters
// (blanks around it ignored) as the typed password; any other entry is
// refused with message 12 and counts as 0. Then recomputes the permission.
// False when the entry was refused.
bool conferma_password(const QString& entry);

// Every flag and the typed password back to 0, as at program start; a link
// that ends takes its permission with it.
void reset_permessi();
