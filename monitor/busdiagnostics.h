#pragma once
// What the expansion-bus diagnostics window shows, as plain functions: which
// devices of the controller's table get one of the fifteen frames, each
// frame's caption, status and debug texts, the family view of its device, and
// the grid the frames are laid out in.

#include "monitor/busfamilies.h"

#include "link/datamap_arrays.h"

#include <QString>

#include <array>
#include <vector>

constexpr int kBusFrames = 15;
constexpr int kBusDevicesMax = kDispositiviMBIOLast + 1;

// Bits of a device's status word.
constexpr int kStatoNotFound = 0x100;

// Frame layout in twips: the debug sub-frame where every sub-frame stands,
// and the frame around it.
constexpr int kSubFrameLeft = 120;
constexpr int kSubFrameTop = 1320;
constexpr int kSubFrameWidth = 3255;
constexpr int kSubFrameHeight = 3495;
constexpr int kFrameDesignedWidth = 3495;
constexpr int kFrameWidth = kSubFrameLeft + kSubFrameWidth + 100;
constexpr int kFrameHeight = kSubFrameTop + kSubFrameHeight + 100;

// Columns of the grid: as many whole frames as the window's width holds, at
// least 4.
int bus_grid_columns(int window_width_twips, int frame_width_twips);

// The device table and diagnostics as the poll left them.
struct BusSnapshot {
    int devices = 0;                         // num_dispositivi_RS485
    const std::array<T_RS485_MB_IO, kBusDevicesMax>* table = nullptr;
    int data_registers = 0;                  // registri_dispositivo_RS485[0]
    int rx_bytes = 0;                        // registri_dispositivo_RS485[1]
    T_RS485_MB_IO_LOW_ERR low_err;
    bool service_mode = false;               // modo_E
    bool debug_comunicazione = false;
    BusContext context;
};

// The snapshot of the shared state in force.
BusSnapshot current_bus_snapshot(bool debug_comunicazione);

// One shown frame.
struct BusFrameContent {
    int device = 0; // index in the table
    int type = 0;
    bool not_found = false;
    QString caption;
    QString type_name, fail, status, regs;
    FamilyView view;
};

// The frames of one redraw, at most fifteen, in fill order.
std::vector<BusFrameContent> bus_frames(const BusSnapshot& s);

// The pieces of a frame's texts.
QString bus_frame_caption(int device, qint16 stato);
QString bus_status_text(qint16 stato, int stato_com);
QString bus_raw_record_text(const T_RS485_MB_IO& d, int data_registers);
QString bus_communication_text(const T_RS485_MB_IO_LOW_ERR& e, qint16 device_stato, int rx_bytes);
