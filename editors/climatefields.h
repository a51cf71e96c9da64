#pragma once
// What the climate-control and mixing-valves windows share: the value of a
// typed field, the bytes of the two registers that hold two fields each, and
// the climate window's source selector.

#include "datawindow/sourceselector.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

// The register value of a typed field: the number at its start, rounded half
// to even; a lone "-" is 0. Nothing for an empty field, "Not data", a text
// without a number or a value outside 16 bits.
std::optional<qint16> typed_value(const QString& text);

// A byte typed into one half of a shared register: as typed_value, and
// nothing outside 0 to 255.
std::optional<quint8> typed_byte(const QString& text);

// The register that holds high and low; nothing unless both are there.
std::optional<qint16> shared_register(std::optional<quint8> high, std::optional<quint8> low);

// A list's entry as one byte of a shared register; nothing without a selection.
std::optional<quint8> list_byte(int index);

// The climate window's selector: "Parametri Vormex" while the link is up and
// the controller declares climate control, "Parametri da file" while the
// last import read the climate section of a file whose header declares it;
// rebuilt when the link, the imported boiler or that changes. The file is
// shown exactly while the selected item is "Parametri da file", as the
// selector was last built.
class ClimateSelector final : public SourceSelector {
public:
    std::vector<int> watched() const override;
    std::vector<SelectorItem> items() const override;
    bool dati_da_file(int position, int count) const override;

private:
    mutable std::vector<SelectorItem> built_;
};
