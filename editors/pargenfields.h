#pragma once
// The general-parameters window's fields: 102 rows, one controller register
// each, on 14 pages. Every row binds a control to its register (with and
// without PID loops), key family, write rule, display, option names,
// permission group and record field, and places it in its page and frame
// under its caption label.

#include "datawindow/bindings.h"

#include <QString>

#include <array>
#include <vector>

// The permission groups of this window, as indexes of abilita_pargen.
enum PargenGroup : int {
    kPargenGeneral = 0, // abilita_pargen
    kPargenGriglia,
    kPargenCeneri,
    kPargenVarie,
    kPargenLambda,
    kPargenPressione,
    kPargenSolare,
    kPargenSilos,
    kPargenStartStop,
    kPargenPID,
    kPargenTemperature,
};

struct PargenField {
    FieldBinding binding;
    int page = 0;        // index of Pan_data
    QString frame;       // the titled frame that holds it
    QString label;       // objectName of its caption label ("Label_temp_2")
    QString caption;     // the label's caption as the window is created
};

constexpr int kPargenPages = 14;
constexpr int kPargenRow = 8;
constexpr int kPargenColumn = 19;
constexpr int kPargenSaveCoil = 6;

// The rows in the order the frames show them.
const std::vector<PargenField>& pargen_fields();
// Their bindings alone, in the same order.
BindingTable pargen_bindings();

struct PargenFrame {
    QString name;
    QString caption; // as created
    int page = 0;
};
// The 21 titled frames, page by page.
const std::vector<PargenFrame>& pargen_frames();

// Tab captions as created (tab n shows page n - 1).
const std::array<QString, kPargenPages>& pargen_tab_captions();
