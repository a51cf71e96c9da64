#include "link/permissions.h"

#include "core/messages.h"
#include "core/services.h"
#include "link/identity.h"

bool abilita_RW = false;
std::array<bool, kAbilitaRicette> abilita_ricette{};
std::array<bool, kAbilitaPargen> abilita_pargen{};
qint16 password_utente = 0;
std::function<qint16()> password_rw_register;

namespace {

constexpr int kPasswordDigits = 4;

int hex_digit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The four-character entry read as hexadecimal up to its first other character.
qint16 typed_word(const QString& entry)
{
    quint16 value = 0;
    for (const QChar c : entry) {
        const int digit = hex_digit(c);
        if (digit < 0)
            break;
        value = static_cast<quint16>(value * 16 + digit);
    }
    return static_cast<qint16>(value);
}

void set_flags(bool on)
{
    abilita_RW = on;
    abilita_ricette.fill(on);
    abilita_pargen.fill(on);
}

QString trimmed_blanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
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
    const QString text = trimmed_blanks(entry).toUpper();
    const bool accepted = text.size() == kPasswordDigits;
    if (accepted) {
        password_utente = typed_word(text);
    } else {
        notifier().message(messaggio(12));
        password_utente = 0;
    }
    aggiorna_permessi();
    return accepted;
}

void reset_permessi()
{
    set_flags(false);
    password_utente = 0;
}
