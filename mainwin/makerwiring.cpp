// The main window's maker server files, its version check and its options
// dialog: the window's side of mainwin/makerfiles.h and mainwin/setupmenu.h.

#include "mainwin/quarvel_mdi.h"

#include "core/services.h"
#include "mainwin/programstate.h"
#include "mainwin/setupmenu.h"

#include <QLabel>

// The leading :: picks the free function; without it the name would resolve to this member, which
// takes no arguments.
void Quarvel_mdi::Retrive_stelmar_email_setup()
{
    ::Retrive_stelmar_email_setup(inet1_, program_state.URL_web);
}

void Quarvel_mdi::Retrive_stelmar_server_setup()
{
    ::Retrive_stelmar_server_setup(inet1_, program_state.URL_web);
}

void Quarvel_mdi::controllo_nuova_versione()
{
    // The free function reaches the verdict from the values passed in; this method only shows it.
    const VerdettoVersione v =
        ::controllo_nuova_versione(stelmar_server_setup, {kVersionMajor, kVersionMinor, kVersionRevision},
                                   dati_programma.QUARVEL_CHK_NEWVER != 0);
    // Without a verdict, panel 8 keeps its text and bevel and no message appears.
    if (v.esito == VerdettoVersione::Esito::NessunVerdetto)
        return;
    set_pannello(8, v.pannello);
    pannello_label(8)->setFrameShadow(v.rialzato ? QFrame::Raised : QFrame::Sunken);
    if (!v.messaggio.isEmpty())
        notifier().message(v.messaggio, kAppTitle);
}

bool Quarvel_mdi::registra_setup_menu()
{
    // The inner lambda calls posizione() whenever it is invoked, so no position is fixed at
    // registration.
    registry_.register_window(kSetupMenuWindow, [this] { return new Setup_menu([this] { return posizione(); }); });
    return true;
}
