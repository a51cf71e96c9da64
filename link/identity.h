#pragma once
// The identity record of a controller or module, the connected controller's
// copy, the RS485 device list, and the capacities the TCP log-in reads from
// the controller for the block decoders and windows.

#include <QString>
#include <QtGlobal>

#include <array>

struct info_scheda {
    QString Firmware_ver;        // major "." minor, both decimal
    QString Modbus_protocol_ver; // "1.5.3"
    qint16 tipo_scheda = 0;      // 14 second generation, 15 third, 4 compact, 0 other
    QString serial;              // "#" and 12 upper-case hex digits
    qint16 MAX_EVENTI = 0;
    qint16 MAX_LOG_DATI = 0;
    qint16 MAX_RICETTE = 0;
    qint16 MAX_VALV_MISCEL = 0;
    qint16 MAX_RTC_PROG = 0;
    bool PID_SUPPORTED = false;
    bool SOLAR_SUPPORTED = false;
    bool VALV_MISCEL_SUPPORTED = false;
    bool ZENTA_SUPPORTED = false;
    bool STEAM_SUPPORTED = false;
    bool RW_password_attiva = false;
    std::array<bool, 8> opzioni{}; // optional register groups of the compact controller
    qint16 costruttore = 0;
    qint16 modello = 0;
    qint16 DipSwitch = 0; // dip switches of an RS485 module

    bool operator==(const info_scheda&) const = default;
};

extern info_scheda scheda_connessa;

// One record per RS485 slave id 1 to 101 (index 0 unused).
constexpr int kSchedeRS485Last = 101;
extern std::array<info_scheda, kSchedeRS485Last + 1> schede_RS485;

// Set by the TCP log-in.
extern std::array<qint16, 6> serial_bytes;
extern qint16 num_ingressi_analogici;
extern qint16 num_uscite_DAC;
extern qint16 num_dispositivi_RS485;
// 0: data registers per expansion-device record; 1: receive bytes of the
// expansion-bus low-error block (20).
extern std::array<qint16, 2> registri_dispositivo_RS485;
extern qint16 dim_ricetta;
extern qint16 dim_MB_IO;
extern qint16 dim_MB_IO_LOW_ERR;

// The record, the device list and the capacities back to their start values.
void reset_identity_state();
