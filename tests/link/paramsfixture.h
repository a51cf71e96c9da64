#pragma once
// What the tests of the parameter decoders share: the link fixture with the
// parameter decoders installed, a real Timer2 for the reply time-out, and the
// identity record and the parameter records reset around every test.

#include "link/blockreaders.h"
#include "link/datamap_params.h"
#include "link/decoders_params.h"
#include "link/identity.h"
#include "link/tcplink.h"
#include "tests/link/linktestsupport.h"

#include <QTimer>

class ParamsLinkFixture : public LinkFixture {
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        reset_identity_state();
        reset_params_data();
        block_decoders = {};
        install_parameter_decoders();
        QObject::connect(&timer2_, &QTimer::timeout, &timer2_, &Timer2_Timer);
        link_ports.Timer2 = &real_timer2_;
    }
    void TearDown() override
    {
        block_decoders = {};
        reset_params_data();
        reset_identity_state();
        LinkFixture::TearDown();
    }

private:
    QTimer timer2_;
    QtLinkTimer real_timer2_{&timer2_};
};
