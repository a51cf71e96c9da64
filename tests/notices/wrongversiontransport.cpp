// A mail transport module built for another interface version: it refuses to
// make a transport, as a module left over from an older program would.
#include "notices/mailtransport.h"

extern "C" __attribute__((visibility("default"))) MailTransport* quarvel_create_mail_transport(int /*version*/,
                                                                                               int* module_version)
{
    *module_version = kMailTransportVersion + 1;
    return nullptr;
}
