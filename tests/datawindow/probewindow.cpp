/*
 * A small concrete data window whose constructor hands the base its settings, then supplies field
 * bindings and a selector. The values it shows come from global record arrays, picked by the
 * selector's current item and by whether the source is the file or the controller. The same item
 * index shifts the registers of the fields, so reading and addressing follow one selection.
 */
#include "tests/datawindow/probewindow.h"

#include "datawindow/optionlist.h"
#include "link/rs485ident.h"

#include <QLineEdit>
#include <QVBoxLayout>

std::array<ProbeRecord, kProbeRecords> probe_controller;
std::array<ProbeRecord, kProbeRecords> probe_file;
int probe_controller_count = 0;
int probe_file_count = 0;

namespace {

// Kept at file scope because the mode binding stores its address, which must stay valid after the
// constructor returns.
const TextTable kModes{QStringLiteral("Off"), QStringLiteral("Low"), QStringLiteral("High")};

DataWindowSetup probe_setup()
{
    DataWindowSetup s;
    s.timer_name = QStringLiteral("Timer_probe");
    s.tick_ms = 2000;
    s.cells = RequestCells(kProbeRow, {{kProbeColumnA, 0}, {kProbeColumnB, 1}});
    s.click_request = 2;
    s.target = {WriteTarget::Link::Rs485, kProbeSlave};
    s.gate = WriteGate::None;
    s.save_coil = kProbeSaveCoil;
    s.save_name = QStringLiteral("Salva_probe");
    s.reload_name.clear();
    s.drop_target = false;
    return s;
}

// The field of the selected record in either source.
std::function<qint16(DataSource)> probe_value(const ProbeWindow* w, qint16 ProbeRecord::*field)
{
    return [w, field](DataSource source) {
        // Clamped to 0..3 so the array access stays in range: an index of -1 reads record 0, and 7
        // reads record 3.
        const int k = qBound(0, w->selected_item().index, kProbeRecords - 1);
        return source == DataSource::File ? probe_file[static_cast<size_t>(k)].*field
                                          : probe_controller[static_cast<size_t>(k)].*field;
    };
}

} // namespace

// The arrays and counts are globals that outlive a window, so values set by one test would
// otherwise carry over into the next.
void reset_probe_records()
{
    probe_controller = {};
    probe_file = {};
    probe_controller_count = 0;
    probe_file_count = 0;
}

ProbeWindow::ProbeWindow(QWidget* parent) : DataWindow(probe_setup(), parent)
{
    setObjectName(QStringLiteral("Probe"));
    auto* layout = new QVBoxLayout(this);
    level_ = new QLineEdit(this);
    level_->setObjectName(QStringLiteral("Livello_0"));
    weight_ = new QLineEdit(this);
    weight_->setObjectName(QStringLiteral("Livello_1"));
    mode_ = new OptionList(this);
    mode_->setObjectName(QStringLiteral("LB_Modo"));
    for (QWidget* w : {static_cast<QWidget*>(sel_ricetta()), static_cast<QWidget*>(level_),
                       static_cast<QWidget*>(weight_), static_cast<QWidget*>(mode_)})
        layout->addWidget(w);

    // Both register numbers get the same value, so a field has one register whichever of the two
    // is used.
    const auto row = [](const QString& control, int reg) {
        FieldBinding b;
        b.control = control;
        b.reg = reg;
        b.reg_no_pid = reg;
        return b;
    };
    FieldBinding level = row(level_->objectName(), kProbeBase);
    level.form = {KeyFamily::Whole, WriteRule::Unchanged, 1, QStringLiteral(" l")};
    level.value = probe_value(this, &ProbeRecord::level);
    FieldBinding weight = row(weight_->objectName(), kProbeBase + 1);
    // Times10 turns a typed 4.5 into the register value 45.
    weight.form = {KeyFamily::Decimal, WriteRule::Times10, 0.1f, QStringLiteral(" kg")};
    weight.value = probe_value(this, &ProbeRecord::weight);
    FieldBinding mode = row(mode_->objectName(), kProbeBase + 2);
    mode.list = true;
    mode.names = &kModes;
    mode.value = probe_value(this, &ProbeRecord::mode);
    bind_fields({level, weight, mode});

    IndexedSelector::Rules rules;
    // The counts and link state are read at each call, so changes made after construction are
    // picked up.
    rules.controller_count = [] { return probe_controller_count; };
    rules.file_count = [] { return probe_file_count; };
    rules.link_up = [] { return connesso_RS485; };
    rules.item_text = [](DataSource source, int k) {
        return (source == DataSource::File ? QStringLiteral("File %1") : QStringLiteral("Probe %1")).arg(k + 1);
    };
    set_selector(std::make_unique<IndexedSelector>(rules));
    Form_Load();
}

int ProbeWindow::field_register(const FieldBinding&, int tag, bool) const
{
    // Records lie 10 registers apart: tag 3001 with index 2 selected gives 3001 + 2 * 10 = 3021.
    return tag + selected_item().index * kProbeStride;
}
