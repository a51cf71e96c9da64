#pragma once
// The log-in to a full-size controller over the open TCP link: the
// identification request (function code 17) with the four passwords, the
// check of the answer, the presets of its protocol version and the identity
// record with the capacities.

#include <QString>

// Feature bits of reply byte 24.
enum LoginFeatureBit {
    kFeaturePid = 0x01,
    kFeatureSolar = 0x02,
    kFeatureValves = 0x04,
    kFeatureClimate = 0x08,
    kFeatureSteam = 0x10,
    kFeatureRwPassword = 0x20,
};
// Byte count of a log-in reply this program understands.
constexpr int kLoginReplyByteCount = 25;
// Attempts before the log-in gives up.
constexpr int kLoginAttempts = 5;

// Logs in with the given unit id; true when the controller is accepted.
bool GET_Slave_ID(int unit);

// Makes the TCP link log in through GET_Slave_ID and lets the event-data
// formatting see the drive families of the current presets. The main window
// calls it once at start-up.
void install_login();
