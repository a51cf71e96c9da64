#pragma once
// The notice server's tick: it watches the controller's emergency-flag word
// through its own row of the request-flag table and mails a report each
// time the word rises above the one last mailed.

#include <QtGlobal>

#include <functional>

constexpr int kEmailRow = 20;               // the e-mail window's row of richieste_query
constexpr int kEmailSolarColumn = 20;       // the solar-status block
constexpr int kEmailTicksPerRequest = 12;   // a request every 13th tick
constexpr int kEmailTimerMs = 5000;

struct EmailServerState {
    qint32 exception_status_mailed = 0; // the word after the last mail, or lower since
    qint16 tick_count = 0;              // 0 to 12
    bool sending = false;               // a mail of this server is on its way
};

// A controller is connected by TCP or RS485.
bool controllore_connesso();

// One tick of the server's timer. mail() builds the report and sends it,
// returning when the send is done; the word the mailed value takes is read
// after it returns. A tick that comes while a mail of this server is on its
// way does nothing at all.
void email_timer_tick(EmailServerState& state, const std::function<void()>& mail);
