#include "devices/mbusport.h"

std::function<void()> MBus_receiver;

namespace {

SerialLine* mbus_line = nullptr;
bool rts_enable = false;

} // namespace

SerialLine* MSComm2()
{
    return mbus_line;
}

void attach_MSComm2(SerialLine* line)
{
    if (mbus_line && mbus_line != line)
        mbus_line->on_comm = nullptr;
    mbus_line = line;
    if (line)
        line->on_comm = [](int event) { MSComm2_OnComm(event); };
}

bool MSComm2_RTSEnable()
{
    return rts_enable;
}

void set_MSComm2_RTSEnable(bool on)
{
    rts_enable = on;
    if (mbus_line)
        mbus_line->set_rts(on);
}

void MSComm2_OnComm(int CommEvent)
{
    switch (CommEvent) {
    case kCommEventReceive:
        if (MBus_receiver)
            MBus_receiver();
        break;
    case kCommEventSend:
        set_MSComm2_RTSEnable(false);
        break;
    default:
        // Line errors and line-state changes are ignored; a failed device has
        // closed the line, which ends the transfer waiting on it.
        break;
    }
}

MBusPort::MBusPort(QObject* owner, SerialPortNaming naming) : QObject(owner), line_(std::move(naming))
{
    attach_MSComm2(&line_);
}

MBusPort::~MBusPort()
{
    if (MSComm2() == &line_)
        attach_MSComm2(nullptr);
}
