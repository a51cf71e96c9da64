#pragma once
// The source selectors of the imported setup's parts.
//
// ImportedSelector: a window that shows one entry of a repeated record at a
// time (a recipe, a clock event, a mixing valve) offers the controller's
// entries 1 to N while the link is up, then the entries the last import read
// from its file, by their numbers there. An imported entry the file did not
// hold is never offered. Rebuilt when N or the imported numbers change.
//
// imported_parts_rules: a window that shows whole records ("Parametri
// Vormex" / "Parametri da file") offers the file only while the last import
// read one of the parts it shows.

#include "datawindow/sourceselector.h"
#include "link/importedsetup.h"
#include "link/tcplink.h"

#include <QList>

class ImportedSelector final : public SourceSelector {
public:
    struct Rules {
        std::function<int()> controller_count; // N, counted only while the link is up
        const QList<int>* imported = nullptr;  // numbers (from 1) read from the file
        int file_slots = 0;                    // imported numbers past it have no slot
        QString controller_text = QStringLiteral("Vormex n."); // an item's text before its number
        QString file_text = QStringLiteral("File n.");
    };
    explicit ImportedSelector(Rules rules) : rules_(std::move(rules)) {}

    std::vector<int> watched() const override
    {
        // One bit per imported number (the arrays hold at most 31).
        quint32 held = 0;
        for (int n : file_numbers())
            held |= n <= 32 ? 1u << (n - 1) : 0u;
        return {controller_items(), static_cast<int>(held)};
    }
    std::vector<SelectorItem> items() const override
    {
        std::vector<SelectorItem> out;
        for (int k = 0; k < controller_items(); ++k)
            out.push_back({rules_.controller_text + QString::number(k + 1), DataSource::Controller, k});
        for (int n : file_numbers())
            out.push_back({rules_.file_text + QString::number(n), DataSource::File, n - 1});
        return out;
    }
    // At or beyond the controller items.
    bool dati_da_file(int position, int) const override { return position >= 0 && position >= controller_items(); }

private:
    int controller_items() const { return connesso_TCP ? qMax(0, rules_.controller_count()) : 0; }
    QList<int> file_numbers() const
    {
        QList<int> out;
        if (rules_.imported)
            for (int n : *rules_.imported)
                if (n >= 1 && n <= rules_.file_slots)
                    out.append(n);
        return out;
    }

    Rules rules_;
};

// The rules of a PairSelector whose file item stands for parts of the setup
// file: base's own test of the file (by default the imported header naming
// its boiler) holds and the last import read one of the parts (parts_read);
// rebuilt also when that changes, so an import that did not read them takes
// the item away.
inline PairSelector::Rules imported_parts_rules(std::function<bool()> parts_read,
                                                PairSelector::Rules base = {})
{
    if (!base.link_up)
        base.link_up = [] { return connesso_TCP; };
    std::function<bool()> header = base.file_offered;
    if (!header)
        header = [] { return file_header_parm.CUST_ID > 0 && file_header_parm.BOIL_ID != 0; };
    base.file_offered = [header, parts_read] { return parts_read() && header(); };
    std::function<std::vector<int>()> watched = base.watched;
    if (!watched)
        watched = [link = base.link_up] {
            return std::vector<int>{link() ? -1 : 0, file_header_parm.CUST_ID, file_header_parm.BOIL_ID};
        };
    base.watched = [watched, parts_read] {
        std::vector<int> values = watched();
        values.push_back(parts_read() ? 1 : 0);
        return values;
    };
    return base;
}
