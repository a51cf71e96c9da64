// The main window's side of the notices: the e-mail and SMS windows join the
// registry (the menus and the end of the splash open them by name), read and
// write their settings in the program's data, and close with the program; the
// About and web-site windows of the "Info" menu stand outside the frame.

#include "mainwin/quarvel_mdi.h"

#include "core/vocabulary.h"
#include "mainwin/desktopservice.h"
#include "mainwin/programstate.h"
#include "mainwin/startup.h"
#include "notices/emailsetup.h"
#include "notices/infowindows.h"
#include "notices/smswindow.h"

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

SmsSettingsAccess program_sms_settings()
{
    SmsSettingsAccess access;
    access.server_active = [] { return dati_programma.SMS_SERVER_ACTIVE; };
    access.set_server_active = [](bool active) { dati_programma.SMS_SERVER_ACTIVE = active; };
    access.server_com = [] { return dati_programma.SMS_SERVER_COM; };
    access.set_server_com = [](qint16 com) { dati_programma.SMS_SERVER_COM = com; };
    return access;
}

} // namespace

void Quarvel_mdi::collega_avvisi()
{
    registry_.register_window(kEmailWindow, [] { return new Email_setup(program_email_settings()); });
    registry_.register_window(kSmsWindow, [] {
        auto* sms = new SMS_server(program_sms_settings());
        sms->set_help_address(program_state.URL_web + kSerialHelpPath);
        return sms;
    });
    registry_.register_window(
        kAboutFormWindow, [] { return new About_form(testo_About_REV(versioni_supportate)); },
        WindowRegistry::Kind::Outside);
    registry_.register_window(
        kWebSiteWindow,
        [] {
            auto* web = new Stelmar_web(program_state.URL_web + u'/');
            web->open_address = [](const QString& address) { return desktop_service().open_address(address); };
            return web;
        },
        WindowRegistry::Kind::Outside);
}

void Quarvel_mdi::chiudi_avvisi()
{
    if (auto* email = dynamic_cast<Email_setup*>(registry_.loaded(kEmailWindow)))
        email->unload_by_program();
    if (auto* sms = dynamic_cast<SMS_server*>(registry_.loaded(kSmsWindow)))
        sms->unload_by_program();
}
