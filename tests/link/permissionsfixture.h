#pragma once
// The edit permissions around one test: message table, a connected
// controller's identity and the password register it reports, all put back
// afterwards.

#include "core/messages.h"
#include "link/identity.h"
#include "link/permissions.h"
#include "tests/support/testsupport.h"

class PermissionsFixture : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        STR_quarvel_trap_error = messaggi_predefiniti();
        reset_identity_state();
        reset_permessi();
        password_rw_register = [this] { return register_606; };
    }
    void TearDown() override
    {
        password_rw_register = {};
        reset_permessi();
        reset_identity_state();
        STR_quarvel_trap_error.clear();
        ServicesFixture::TearDown();
    }

    // True when all 19 flags hold on.
    static bool flags_all(bool on)
    {
        bool same = abilita_RW == on;
        for (const bool f : abilita_ricette)
            same = same && f == on;
        for (const bool f : abilita_pargen)
            same = same && f == on;
        return same;
    }

    // Register 606 of the settings block, the controller's read/write password.
    qint16 register_606 = 0;
};
