#pragma once
// What the device-window tests share: the RS485 master over an in-memory
// line that is open, frames of stored answers, and a look into the request
// ring.

#include "devices/modulepoll.h"
#include "tests/link/rtutestsupport.h"

#include <QByteArray>

#include <vector>

// A read answer's bytes (no CRC): slave, function code, byte count, data.
inline QByteArray read_answer(int slave, int fc, const QByteArray& data)
{
    QByteArray a;
    a.append(static_cast<char>(slave));
    a.append(static_cast<char>(fc));
    a.append(static_cast<char>(data.size()));
    return a + data;
}

// Registers high byte first.
inline QByteArray registers(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values) {
        out.append(static_cast<char>((v >> 8) & 0xFF));
        out.append(static_cast<char>(v & 0xFF));
    }
    return out;
}

// The answer as a store slot hands it over.
inline ModuleAnswer as_answer(const QByteArray& bytes)
{
    ModuleAnswer a{};
    for (int i = 0; i < bytes.size() && i < static_cast<int>(a.size()); ++i)
        a[static_cast<size_t>(i)] = static_cast<quint8>(bytes.at(i));
    return a;
}

// Files an answer in the master's store as the receiver does.
inline void store_answer(const QByteArray& bytes)
{
    const QByteArray frame = with_crc(bytes);
    std::copy(frame.cbegin(), frame.cend(), RS485_buffer.begin());
    RS485_lunghezza_frame = static_cast<int>(frame.size());
    RS485_put_queue_response();
}

// The requests waiting in the ring, oldest first.
inline std::vector<query_RS485> ring_requests()
{
    std::vector<query_RS485> out;
    for (int i = 0; i < RS485_query_pendenti; ++i)
        out.push_back(RS485_coda_query[static_cast<size_t>((RS485_query_rd + i) % (kRS485RingLast + 1))]);
    return out;
}

// {slave, fc, address, value} of a request frame the master wrote.
inline query_RS485 frame_request(const QByteArray& f)
{
    const auto b = [&f](int i) { return static_cast<quint8>(f.at(i)); };
    return {static_cast<qint16>(b(0)), static_cast<qint16>(b(1)), static_cast<qint16>((b(2) << 8) | b(3)),
            static_cast<qint16>((b(4) << 8) | b(5))};
}

inline bool operator==(const query_RS485& a, const query_RS485& b)
{
    return a.slave == b.slave && a.fc == b.fc && a.indirizzo == b.indirizzo && a.valore == b.valore;
}

inline std::ostream& operator<<(std::ostream& os, const query_RS485& q)
{
    return os << "{" << q.slave << ", " << q.fc << ", " << q.indirizzo << ", " << q.valore << "}";
}

class DevicesFixture : public RtuFixture {
protected:
    void SetUp() override
    {
        RtuFixture::SetUp();
        line.set_open(true);
        line.answer_markers = true;
    }
    // Every request the master sent or still holds, in order; the master's
    // own markers left out.
    std::vector<query_RS485> requests() const
    {
        std::vector<query_RS485> out;
        for (const QByteArray& f : line.written)
            if (!MemoryLine::is_marker(f))
                out.push_back(frame_request(f));
        for (const query_RS485& q : ring_requests())
            out.push_back(q);
        return out;
    }
};
