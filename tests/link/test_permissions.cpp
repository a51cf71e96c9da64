/*
 * Checks how the typed password and the controller's register decide the write permissions. One
 * test passes typed text to conferma_password; the others set up the globals and call
 * aggiorna_permessi. With protection on, the flags follow whether password_utente equals
 * register_606; with protection off they are granted whatever was typed. Inputs and results are
 * shared globals, so they are set before the call and the flags are read back through flags_all.
 */
#include "link/permissions.h"

#include "tests/link/permissionsfixture.h"

namespace {

using Permissions = PermissionsFixture;

TEST_F(Permissions, EntryInThePasswordWindow)
{
    // An accepted entry has four characters once outer blanks are dropped and is read as
    // hexadecimal into a signed 16-bit word: 9999 is 39321, and 39321 - 65536 = -26215. Acceptance
    // and permission are separate: 1A2C is accepted but permits nothing, while the empty entry is
    // refused yet leaves 0, which equals register 0.
    const struct {
        const char* name;
        bool protection;
        qint16 reg606;
        const char* entry;
        bool accepted;
        qint16 password;
        bool permitted;
    } cases[] = {
        {"protection off, any entry", false, 0x1234, "9999", true, -26215, true},
        {"protection off, wrong length", false, 0x1234, "12", false, 0, true},
        {"matching, lower case", true, 0x1A2B, "1a2b", true, 0x1A2B, true},
        {"matching, upper case", true, 0x1A2B, "1A2B", true, 0x1A2B, true},
        {"matching, blanks around", true, 0x1A2B, "  1A2B ", true, 0x1A2B, true},
        {"one digit different", true, 0x1A2B, "1A2C", true, 0x1A2C, false},
        {"three characters", true, 0x1A2B, "1A2", false, 0, false},
        {"five characters", true, 0x1A2B, "1A2B0", false, 0, false},
        {"empty entry, register 0", true, 0, "", false, 0, true},
        {"first digit 8 or higher is negative", true, -32000, "8300", true, -32000, true},
        {"reading stops at the first non-digit", true, 0x12, "12G4", true, 0x12, true},
        {"no digit at all", true, 0, "ZZZZ", true, 0, true},
        {"blank inside stops the reading", true, 0x1, "1 23", true, 0x1, true},
    };
    for (const auto& c : cases) {
        notes.messages.clear();
        scheda_connessa.RW_password_attiva = c.protection;
        register_606 = c.reg606;
        // No case expects this value, so a refused entry has to overwrite it with 0 to pass.
        password_utente = 0x5555;
        EXPECT_EQ(conferma_password(c.entry), c.accepted) << c.name;
        EXPECT_EQ(password_utente, c.password) << c.name;
        EXPECT_TRUE(flags_all(c.permitted)) << c.name;
        EXPECT_EQ(notes.messages, c.accepted ? QStringList{} : QStringList{"Password non corretta"}) << c.name;
    }
}

TEST_F(Permissions, RecomputedFromTheControllerAndTheTypedPassword)
{
    const struct {
        const char* name;
        bool protection;
        qint16 reg606;
        qint16 typed;
        bool permitted;
    } cases[] = {
        {"protection off", false, 0x1234, 0, true},
        {"protection on, same word", true, 0x1234, 0x1234, true},
        {"protection on, other word", true, 0x1234, 0x1235, false},
        {"protection on, version 1.5.2 register", true, -32000, 0, false},
    };
    for (const auto& c : cases) {
        // Start from the opposite, so every flag has to be written.
        abilita_RW = !c.permitted;
        abilita_ricette.fill(!c.permitted);
        abilita_pargen.fill(!c.permitted);
        scheda_connessa.RW_password_attiva = c.protection;
        register_606 = c.reg606;
        password_utente = c.typed;
        aggiorna_permessi();
        EXPECT_TRUE(flags_all(c.permitted)) << c.name;
        EXPECT_EQ(password_utente, c.typed) << c.name;
    }
}

TEST_F(Permissions, BeforeAnySettingsReadTheRegisterReadsZero)
{
    password_rw_register = {};
    scheda_connessa.RW_password_attiva = true;
    aggiorna_permessi();
    // Holds because password_utente is still 0 here and so equals the register; typing 1 below
    // breaks the match.
    EXPECT_TRUE(flags_all(true));
    password_utente = 0x0001;
    aggiorna_permessi();
    EXPECT_TRUE(flags_all(false));
}

} // namespace
