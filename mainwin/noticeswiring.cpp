// The main window's side of the notices: the e-mail window joins the
// registry (the menu and the end of the splash open it by name), reads and
// writes the mail settings of the settings file, and closes with the program.

#include "mainwin/quarvel_mdi.h"

#include "notices/emailsetup.h"

namespace {

EmailSettingsAccess program_email_settings()
{
    EmailSettingsAccess access;
    access.email_cfg = [] { return dati_programma.email_cfg; };
    access.set_email_cfg = [](const T_email& a) { dati_programma.email_cfg = a; };
    access.server_open = [] { return dati_programma.EMAIL_server_open; };
    access.set_server_open = [](bool open) { dati_programma.EMAIL_server_open = open; };
    return access;
}

} // namespace

void Quarvel_mdi::collega_avvisi()
{
    registry_.register_window(kEmailWindow, [] { return new Email_setup(program_email_settings()); });
}

void Quarvel_mdi::chiudi_avvisi()
{
    if (auto* email = dynamic_cast<Email_setup*>(registry_.loaded(kEmailWindow)))
        email->unload_by_program();
}
