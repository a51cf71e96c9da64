#include "zenta.h"

#include <cstdio>

namespace {

constexpr int kZentaM1 = 2;
constexpr int kZentaM3 = 8;
constexpr int kZentaM4 = 11;

// Holding registers 0 to 18 of both circuits: outside temperature, mode,
// THM, THX, KP1, KG, KN, THV, TV0, TV1; the M4 packs the pump mode into the
// mode registers' high byte and TP into TV1's.
constexpr int kHoldingM4[] = {5,  0x0201, 25, 80, 15, 0, -5, 50, 10, 0x0C05,
                              0x0103, 20, 60, 12, 2, -3, 40, 8, 0x0804};
constexpr int kHoldingM1M3[] = {5, 1, 25, 80, 15, 0, -5, 50, 10, 5, 3, 20, 60, 12, 2, -3, 40, 8, 4,
                                45, 38, 0, 0, 0, 0};

// Function 60 and 61 answers: byte 3 hours and days, byte 4 tens of minutes
// in bits 5 to 7, byte 5 unused, byte 6 weeks.
constexpr unsigned char kRunTime[2][4] = {{0x31, 0x40, 0x00, 3}, {0x05, 0x20, 0x00, 0}};

int be16(const QByteArray& b, int i)
{
    return (static_cast<unsigned char>(b.at(i)) << 8) | static_cast<unsigned char>(b.at(i + 1));
}

template <size_t N>
void fill(QMap<int, uint16_t>& table, const int (&values)[N])
{
    for (size_t k = 0; k < N; ++k)
        table[static_cast<int>(k)] = static_cast<uint16_t>(values[k]);
}

} // namespace

bool lay_out_zenta(SimDevice& d)
{
    int inputs = 0;
    switch (d.type) {
    case kZentaM1:
        inputs = 14;
        break;
    case kZentaM3:
        inputs = 16;
        break;
    case kZentaM4:
        inputs = 22;
        break;
    default:
        return false;
    }
    if (d.type == kZentaM4)
        fill(d.holding, kHoldingM4);
    else
        fill(d.holding, kHoldingM1M3);
    for (int k = 0; k < inputs; ++k)
        d.input[k] = static_cast<uint16_t>(1000 + k);
    if (d.type == kZentaM4) {
        d.input[16] = 45;
        d.input[17] = 38;
        d.input[20] = 2500;
        d.input[21] = 7500;
    }
    for (int coil : {0, 7, 14})
        d.coils[coil] = true;
    d.discrete[0] = true;
    d.discrete[3] = true;
    return true;
}

std::optional<QByteArray> zenta_respond(int id, const SimDevice& d, const QByteArray& request)
{
    const int fc = static_cast<unsigned char>(request.at(1));
    switch (fc) {
    case 5:
        std::printf("WRITE id=%d coil=%d value=%s\n", id, be16(request, 2), be16(request, 4) == 0xFF00 ? "ON" : "OFF");
        std::fflush(stdout);
        return std::nullopt;
    case 6:
        std::printf("WRITE id=%d reg=%d value=%d\n", id, be16(request, 2), static_cast<int16_t>(be16(request, 4)));
        std::fflush(stdout);
        return std::nullopt;
    case 60:
    case 61: {
        QByteArray out = request.left(2);
        if (d.type != kZentaM4) {
            out[1] = static_cast<char>(fc | 0x80);
            out.append('\x01');
            return out;
        }
        out.append('\x04');
        for (unsigned char b : kRunTime[fc - 60])
            out.append(static_cast<char>(b));
        return out;
    }
    default:
        return std::nullopt;
    }
}
