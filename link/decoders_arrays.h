#pragma once
// Decoders of the controller's repeated records: recipes, clock events,
// mixing valves, the climate block, the expansion-bus device table with its
// diagnostics, and the M-Bus meter table (datamap_arrays.h).
//
// An array is read in several requests. Every request stays within the array
// the data map holds, within the elements the controller reports and within
// 125 registers; the elements of each answered request are stored even when
// another request fails. A block keeps what it has gathered across passes of
// the poll (partsgathering.h): a pass asks only the requests not answered
// since the block was asked, and the block counts as read once every one of
// them has been answered. No decoder logs or shows anything.

#include "core/task.h"
#include "link/datamap_arrays.h"

#include <QtGlobal>

#include <span>
#include <vector>

// The largest register count one request may ask (the answer's byte count is
// one byte).
constexpr int kMaxRegistersPerRequest = 125;

// How an array lies in the controller's registers.
struct ArrayLayout {
    int base = 0;     // first register of element 0
    int stride = 0;   // registers from one element to the next
    int used = 0;     // registers of an element that are stored (at most stride)
    int capacity = 0; // elements the data map holds
    int divisor = 0;  // a group is count / divisor elements; 0: one element per request
};

// One request of an array read: elements first to first + elements - 1,
// count registers from start.
struct ArrayRequest {
    int first = 0;
    int elements = 0;
    int start = 0;
    int count = 0;
    bool operator==(const ArrayRequest&) const = default;
};

// count / divisor to the nearest whole number, a half going to the even
// neighbour, and at least 1.
int array_group_size(int count, int divisor);

// The requests that read count elements: the count is cut to the array's
// capacity, groups follow one another from element 0, the last group ends at
// the last element, and a group too large for one request is split.
// Empty for an unusable layout (no stride, or fewer registers than are used).
std::vector<ArrayRequest> plan_array_requests(int count, const ArrayLayout& layout);

// The register layouts of the expansion-bus device records: the fixed
// registers before the device's data registers.
constexpr int kMBIOFixedRegisters_1_5_3 = 9;
constexpr int kMBIOFixedRegisters_1_5_2 = 6;
// First register of the device table under 1.5.2.
constexpr int kBaseMBIO_1_5_2 = 400;
// First register of the expansion-bus diagnostics.
constexpr int kMBIOLowErrStart = 7900;
// The fixed registers of the diagnostics before the receive bytes.
constexpr int kMBIOLowErrFixedRegisters = 3;
// Bytes of one M-Bus meter record.
constexpr int kMeterbusRecordBytes = 182;

// One device record from its block's bytes as they came (register r at bytes
// 2r high and 2r + 1 low), data_registers data registers after the fixed ones.
// The block must hold the fixed registers and the data registers.
void decode_MB_IO_device_1_5_3(std::span<const quint8> block, int data_registers, T_RS485_MB_IO& device);
void decode_MB_IO_device_1_5_2(std::span<const quint8> block, int data_registers, T_RS485_MB_IO& device);
// The diagnostic record from the answer's data bytes (register 7900 first);
// rx_bytes receive bytes, as far as the data and the record reach.
void decode_MB_IO_LOW_ERR(std::span<const quint8> data, int rx_bytes, T_RS485_MB_IO_LOW_ERR& record);
// One meter record, least significant byte first in every value.
void decode_Meterbus_record(std::span<const quint8, kMeterbusRecordBytes> record, T_Meterbus_device& meter);

// The recipes, one per request; the PID arrays only with the PID function.
Task<bool> decode_Ricette();
// The clock events; both versions read them alike.
Task<bool> GET_Evento_RTC_1_5_3();
Task<bool> GET_Evento_RTC_1_5_2();
// The mixing valves; both versions read them alike.
Task<bool> GET_RS485_Valvole_Miscelatrici_1_5_3();
Task<bool> GET_RS485_Valvole_Miscelatrici_1_5_2();
// The climate block, 7 registers from 1300.
Task<bool> decode_RS485_Zentacontrol();
// The expansion-bus device table, in thirds of the device count.
Task<bool> GET_RS485_MB_IO_1_5_3();
Task<bool> GET_RS485_MB_IO_1_5_2();
// The expansion-bus diagnostics (1.5.3 only).
Task<bool> GET_RS485_MB_IO_LOW_ERR_1_5_3();
// The 40 M-Bus meter records, function code 12, one meter per request; read
// once every meter has answered since the table was asked.
Task<bool> GET_Meterbus_device_1_5_3();

// Puts the decoders above into their readers' slots of block_decoders, and
// lets the event-data formatting read device types from RS485_MB_IO.
void install_array_decoders();
