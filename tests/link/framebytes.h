#pragma once
// Frames as the tests write them out: byte by byte, and with the RTU CRC.

#include "link/rtumaster.h"

#include <QByteArray>

#include <initializer_list>

inline QByteArray bytes_of(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// The bytes and their CRC, low byte first.
inline QByteArray with_crc(QByteArray bytes)
{
    const quint16 crc = crc16_modbus(reinterpret_cast<const quint8*>(bytes.constData()), static_cast<int>(bytes.size()));
    bytes.append(static_cast<char>(crc & 0xFF));
    bytes.append(static_cast<char>(crc >> 8));
    return bytes;
}
