#pragma once
// The status windows offscreen: the program's services in a temporary folder,
// and the link's shared records (identity, data map, request flags, link flag)
// reset around every test.

#include "tests/support/testsupport.h"

#include "core/vocabulary.h"
#include "link/datamap_params.h"
#include "link/datamap_runtime.h"
#include "link/identity.h"
#include "link/richieste.h"
#include "link/tcplink.h"

#include <QLocale>

class StatusWindowFixture : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        saved_locale_ = QLocale();
        QLocale::setDefault(QLocale::c());
        saved_errors_ = STR_input_conversion;
        STR_input_conversion = builtin_rows(QStringLiteral("STR_input_conversion"));
        reset_shared();
    }
    void TearDown() override
    {
        reset_shared();
        STR_input_conversion = saved_errors_;
        QLocale::setDefault(saved_locale_);
        ServicesFixture::TearDown();
    }
    static void reset_shared()
    {
        connesso_TCP = false;
        reset_identity_state();
        reset_runtime_data();
        reset_params_data();
        richieste_query = {};
    }

private:
    QLocale saved_locale_;
    TextTable saved_errors_;
};
