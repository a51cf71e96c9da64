/*
 * Looks a clicked button up in a fixed table and queues the one-coil write of its element on the
 * link of its controller. click_command arms the window first, since form_cmd_to_slave refuses to
 * write while the flag is off. Only the full-size path asks the cyclic cell again and reports a
 * wait.
 */
#include "synoptic/commands.h"

#include "datawindow/writepath.h"
#include "link/cliente.h"

namespace {

constexpr int kWriteCoil = 5;

} // namespace

const std::vector<CommandButton>& command_buttons()
{
    static const std::vector<CommandButton> table{
        {"ON_OFF_Biomassa", 1, 0, false, false},
        {"ON_OFF_Gas", 3, 2, false, false},
        {"ON_OFF_Chrono", 5, 4, false, false},
        {"Day_Night_mode", 11, 10, false, false},
        {"Clean_exchanger", 16, 17, false, false},
        {"RESTART_EMERGENZE", 12, 12, false, true},
        {"ON_OFF_ML_Biomassa", 1, 0, true, false},
    };
    return table;
}

namespace {

const CommandButton* find_button(const QString& name)
{
    for (const CommandButton& b : command_buttons())
        if (name == QLatin1String(b.name))
            return &b;
    return nullptr;
}

} // namespace

std::optional<int> command_coil(const QString& button, int index)
{
    const CommandButton* b = find_button(button);
    if (!b)
        return std::nullopt;
    // A pair counts every element but 0 as ON: ON_OFF_Gas gives coil 2 for element 0 and coil 3
    // for element 1.
    return b->single || index != 0 ? b->on_coil : b->off_coil;
}

bool form_cmd_to_slave(bool comando_armato, int cmd, int startreg, int newval, const RequestCells& cyclic)
{
    if (!comando_armato)
        return false;
    if (!queue_write(WriteTarget{WriteTarget::Link::Tcp, 1}, cmd, startreg, newval))
        return false;
    // Asked only after the write was taken, so a refused one leaves the cell as it was.
    cyclic.ask();
    return true;
}

CommandClick click_command(const QString& button, int index, bool& comando_armato, const RequestCells& cyclic)
{
    const CommandButton* b = find_button(button);
    if (!b)
        return {};
    comando_armato = true;
    // The optional has a value here, because find_button has already found the same name.
    const int coil = *command_coil(button, index);
    if (b->compact)
        return {queue_write(WriteTarget{WriteTarget::Link::Rs485, RS485_slave_id}, kWriteCoil, coil, 1), false};
    const bool queued = form_cmd_to_slave(comando_armato, kWriteCoil, coil, 1, cyclic);
    return {queued, queued};
}
