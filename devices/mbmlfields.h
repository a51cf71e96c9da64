#pragma once
// The fields of the compact controller's parameter window: per field the
// control, the parameter word it shows (and writes back to the register that
// word is read from), its unit or option list, its tab, frame and label.

#include "datawindow/bindings.h"
#include "link/compactcontroller.h"

#include <vector>

constexpr int kMBMLRow = 10;
constexpr int kMBMLColumn = 18;
constexpr int kMBMLStatusColumn = 0;
constexpr int kMBMLTabs = 7;
constexpr int kMBMLTickMs = 2000;

struct MBMLField {
    FieldBinding binding;
    qint16 T_parametri_ML::*word = nullptr;
    int tab = 1;           // 1 to 7
    const char* frame = ""; // objectName of its frame
    QString label;          // objectName of its label ("Label_temp_0")
};

// The 72 fields in the order the display tick shows them.
const std::vector<MBMLField>& mbml_fields();
BindingTable mbml_bindings();

// The frames of the tabs, in the order they are laid out.
struct MBMLFrame {
    const char* name;
    int tab;
};
const std::vector<MBMLFrame>& mbml_frames();
