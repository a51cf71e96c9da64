#pragma once
// An e-mail account: the mail settings record of the settings file's [Email]
// section, and how the e-mail window reaches the program's copy of it (kept
// by the main window's settings).

#include <QString>

#include <functional>

struct T_email {
    QString SMTPHost;
    QString POP3Host;
    QString From_email;
    QString From_Name;
    QString To_email;
    QString To_Name;
    QString Cc_Email;
    QString Cc_Name;
    QString BCc_Email;
    bool UseAuthentication = false;
    QString UserName_Auth;
    QString Password_auth;
    bool bReceipt = false;
    bool bPopLogin = false;
    bool operator==(const T_email&) const = default;
};

// The program's settings the e-mail window reads and writes: the record
// email_cfg and the flag EMAIL_server_open.
struct EmailSettingsAccess {
    std::function<T_email()> email_cfg;
    std::function<void(const T_email&)> set_email_cfg;
    std::function<bool()> server_open;
    std::function<void(bool)> set_server_open;
};
