/*
 * Supplies gather() with a block's poll column and the text that identifies where its parts come
 * from.
 */
#include "link/gatheredread.h"

#include "link/identity.h"

#include <cstdlib>

int gathering_column(BlockReader block)
{
    // atoi stops at the first non-digit, so only a leading number counts.
    return std::atoi(block_readers()[static_cast<std::size_t>(block)].columns);
}

QString gathering_source(const QString& requests)
{
    const info_scheda& c = scheda_connessa;
    return QStringLiteral("link %1: %2 %3 %4 %5: %6")
        .arg(tcp_link_number())
        .arg(c.serial, c.Modbus_protocol_ver, c.Firmware_ver)
        .arg(c.tipo_scheda)
        .arg(requests);
}
