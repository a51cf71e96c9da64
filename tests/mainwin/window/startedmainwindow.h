#pragma once
// The real main window, started as the program starts it (offscreen), with a
// data folder and a program folder of its own; its registry holds every window
// the program registers.

#include "mainwin/quarvel_mdi.h"

#include "core/localdb.h"
#include "link/cliente.h"
#include "link/identity.h"

#include "tests/mainwin/mainwinfixture.h"

#include <memory>

class StartedMainWindow : public MainwinFixture {
protected:
    void SetUp() override
    {
        MainwinFixture::SetUp();
        current_folder = data_path("cwd");
        ASSERT_TRUE(QDir().mkpath(current_folder));
        window = std::make_unique<Quarvel_mdi>();
    }
    void TearDown() override
    {
        window.reset();
        chiudi_db();
        reset_identity_state();
        reset_cliente_corrente();
        MainwinFixture::TearDown();
    }
    void start(const QString& command_line = QString())
    {
        window->Inet1().timeout_ms = 2000; // the maker's site is out of reach here
        window->MDIForm_Load({data_path("prog"), current_folder, command_line});
        window->show();
        window->Timer_intro_Timer();
    }

    QString current_folder;
    std::unique_ptr<Quarvel_mdi> window;
};
