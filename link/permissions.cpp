/*
 * Reduces the controller's protection flag and two password words to one yes or no, copied into
 * every edit flag. conferma_password stores the typed word, then aggiorna_permessi compares it
 * with the controller's.
 */
#include "link/permissions.h"

#include "core/messages.h"
#include "core/services.h"
#include "link/identity.h"

#include <QRegularExpression>

bool abilita_RW = false;
std::array<bool, kAbilitaRicette> abilita_ricette{};
std::array<bool, kAbilitaPargen> abilita_pargen{};
qint16 password_utente = 0;
std::function<qint16()> password_rw_register;

namespace {

constexpr int kPasswordDigits = 4;

// The four-character entry read as hexadecimal up to its first other character.
qint16 typed_word(const QString& entry)
{
    static const QRegularExpression leading_digits(QStringLiteral("^[0-9A-F]*"));
    const QString digits = leading_digits.match(entry).captured();
    // Four digits can fill all 16 bits, so the cast keeps the bit pattern: FFFF becomes -1. 12G4
    // stops at the G and gives 18.
    return static_cast<qint16>(digits.toUShort(nullptr, 16));
}

void set_flags(bool on)
{
    abilita_RW = on;
    abilita_ricette.fill(on);
    abilita_pargen.fill(on);
}

// The entry without the blanks at its ends.
QString trimmed_blanks(const QString& text)
{
    static const QRegularExpression outer_blanks(QStringLiteral("^ +| +$"));
    return QString(text).remove(outer_blanks);
}

} // namespace

void aggiorna_permessi()
{
    bool permitted = true;
    if (scheda_connessa.RW_password_attiva) {
        const qint16 controller = password_rw_register ? password_rw_register() : 0;
        permitted = controller == password_utente;
    }
    set_flags(permitted);
}

bool conferma_password(const QString& entry)
{
    // Upper case comes first because the digit pattern takes only capital A to F.
    const QString text = trimmed_blanks(entry).toUpper();
    const bool accepted = text.size() == kPasswordDigits;
    if (accepted) {
        password_utente = typed_word(text);
    } else {
        notifier().message(messaggio(12));
        // A refused entry also discards a password accepted earlier.
        password_utente = 0;
    }
    aggiorna_permessi();
    return accepted;
}

void reset_permessi()
{
    // Set directly, since aggiorna_permessi would grant permission whenever the protection flag is
    // off.
    set_flags(false);
    password_utente = 0;
}
