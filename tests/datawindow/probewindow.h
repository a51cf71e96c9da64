#pragma once
// A data window of another shape than the general parameters, built only
// from the shared base: an indexed selector over numbered records, two
// request cells (both must read 2; one goes back to 0, the other to 1 to
// stay refreshed), writes to an RS485 slave, no permissions, no drop target,
// no pages. Its records live here, standing in for a controller block.

#include "datawindow/datawindow.h"

#include <array>

class QLineEdit;
class OptionList;

struct ProbeRecord {
    qint16 level = 0;  // whole, register base + 0
    qint16 weight = 0; // decimal, written x 10, register base + 1
    qint16 mode = 0;   // list, register base + 2
};

constexpr int kProbeRecords = 4;
constexpr int kProbeRow = 22;
constexpr int kProbeColumnA = 12; // back to 0 after a redraw
constexpr int kProbeColumnB = 15; // back to 1: kept refreshed
constexpr int kProbeSlave = 7;
constexpr int kProbeBase = 3000;
constexpr int kProbeStride = 10;
constexpr int kProbeSaveCoil = 21;

// The controller's records and the imported ones, and how many of each exist.
extern std::array<ProbeRecord, kProbeRecords> probe_controller;
extern std::array<ProbeRecord, kProbeRecords> probe_file;
extern int probe_controller_count;
extern int probe_file_count;
void reset_probe_records();

class ProbeWindow : public DataWindow {
public:
    explicit ProbeWindow(QWidget* parent = nullptr);

    QLineEdit* level() const { return level_; }
    QLineEdit* weight() const { return weight_; }
    OptionList* mode() const { return mode_; }

protected:
    int field_register(const FieldBinding& b, int tag, bool drop) const override;

private:
    QLineEdit* level_;
    QLineEdit* weight_;
    OptionList* mode_;
};
