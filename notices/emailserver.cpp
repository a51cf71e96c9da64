/*
 * Turns timer ticks into requests to the controller and raised status words into mails. A tick
 * first handles its row when found at 2, then counts towards the next request.
 */
#include "notices/emailserver.h"

#include "link/datamap_runtime.h"
#include "link/richieste.h"
#include "link/rs485ident.h"
#include "link/tcplink.h"

bool controllore_connesso()
{
    return connesso_TCP || connesso_RS485;
}

void email_timer_tick(EmailServerState& state, const std::function<void()>& mail)
{
    if (!controllore_connesso() || state.sending)
        return;
    auto& row = richieste_query[kEmailRow];
    if (row[0] == 2) {
        row[0] = 0;
        if (exception_status > state.exception_status_mailed) {
            state.sending = true;
            mail();
            state.sending = false;
            state.exception_status_mailed = exception_status;
        } else if (exception_status < state.exception_status_mailed) {
            // A fall lowers the mark, so after 3 then 1, a 2 mails again.
            state.exception_status_mailed = exception_status;
        }
    }
    if (state.tick_count < kEmailTicksPerRequest) {
        ++state.tick_count;
    } else {
        row[0] = 1;
        row[kEmailSolarColumn] = 1;
        state.tick_count = 0;
    }
}
