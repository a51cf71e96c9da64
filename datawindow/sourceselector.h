#pragma once
// The rules of a data window's source selector `sel_ricetta`: which values,
// when they change, rebuild its items; which items it then holds; and which
// source a selection shows. Two shapes:
//
// - PairSelector: "Parametri Vormex" while the link is up, "Parametri da
//   file" while an imported setup names its boiler; rebuilt when the link
//   state or the imported boiler changes.
// - IndexedSelector: N controller items (records 0 to N-1) followed by M
//   imported ones; rebuilt when N or M changes. A position p shows controller
//   record p below N and imported record p - N from N on.
//
// The window (DataWindow) owns the combo box; these classes only decide.

#include "datawindow/bindings.h"

#include <QString>

#include <functional>
#include <vector>

struct SelectorItem {
    QString text;
    DataSource source = DataSource::None;
    int index = 0; // record within its source
};

class SourceSelector {
public:
    virtual ~SourceSelector() = default;
    // The values whose change rebuilds the items (all 0 after opening).
    virtual std::vector<int> watched() const = 0;
    // The items of a rebuild, in order.
    virtual std::vector<SelectorItem> items() const = 0;
    // Whether the selection shows the imported setup; position -1 is none.
    virtual bool dati_da_file(int position, int count) const = 0;
};

inline const QString kItemController = QStringLiteral("Parametri Vormex");
inline const QString kItemFile = QStringLiteral("Parametri da file");

class PairSelector final : public SourceSelector {
public:
    struct Rules {
        std::function<bool()> link_up;           // default: the TCP link
        std::function<bool()> controller_offered; // default: always, while the link is up
        std::function<bool()> file_offered;       // default: imported maker above 0, model not 0
        std::function<std::vector<int>()> watched; // default: link, imported maker, imported model
    };
    PairSelector();
    explicit PairSelector(Rules rules);

    std::vector<int> watched() const override;
    std::vector<SelectorItem> items() const override;
    // Position 1 of two or more, or the only item while the link is down.
    bool dati_da_file(int position, int count) const override;

private:
    Rules rules_;
};

class IndexedSelector final : public SourceSelector {
public:
    struct Rules {
        std::function<int()> controller_count; // N, counted only while the link is up
        std::function<int()> file_count;       // M
        std::function<bool()> link_up;         // default: the TCP link
        std::function<QString(DataSource, int)> item_text;
    };
    explicit IndexedSelector(Rules rules);

    std::vector<int> watched() const override;
    std::vector<SelectorItem> items() const override;
    // At or beyond the controller items.
    bool dati_da_file(int position, int count) const override;
    // The source and record of a position.
    SelectorItem item_at(int position) const;

private:
    int controller_items() const;
    Rules rules_;
};
