#include "datawindow/sourceselector.h"

#include "link/importedsetup.h"
#include "link/tcplink.h"

namespace {

bool tcp_link_up()
{
    return connesso_TCP;
}

} // namespace

PairSelector::PairSelector() : PairSelector(Rules{}) {}

PairSelector::PairSelector(Rules rules) : rules_(std::move(rules))
{
    if (!rules_.link_up)
        rules_.link_up = tcp_link_up;
    if (!rules_.controller_offered)
        rules_.controller_offered = [] { return true; };
    if (!rules_.file_offered)
        rules_.file_offered = [] { return file_header_parm.CUST_ID > 0 && file_header_parm.BOIL_ID != 0; };
    if (!rules_.watched)
        rules_.watched = [link = rules_.link_up] {
            return std::vector<int>{link() ? -1 : 0, file_header_parm.CUST_ID, file_header_parm.BOIL_ID};
        };
}

std::vector<int> PairSelector::watched() const
{
    return rules_.watched();
}

std::vector<SelectorItem> PairSelector::items() const
{
    std::vector<SelectorItem> out;
    if (rules_.link_up() && rules_.controller_offered())
        out.push_back({kItemController, DataSource::Controller, 0});
    if (rules_.file_offered())
        out.push_back({kItemFile, DataSource::File, 0});
    return out;
}

bool PairSelector::dati_da_file(int position, int count) const
{
    return (position == 1 && count > 1) || (!rules_.link_up() && count == 1);
}

IndexedSelector::IndexedSelector(Rules rules) : rules_(std::move(rules))
{
    if (!rules_.link_up)
        rules_.link_up = tcp_link_up;
    if (!rules_.item_text)
        rules_.item_text = [](DataSource, int k) { return QString::number(k + 1); };
}

int IndexedSelector::controller_items() const
{
    return rules_.link_up() ? qMax(0, rules_.controller_count()) : 0;
}

std::vector<int> IndexedSelector::watched() const
{
    return {controller_items(), qMax(0, rules_.file_count())};
}

std::vector<SelectorItem> IndexedSelector::items() const
{
    std::vector<SelectorItem> out;
    const int n = controller_items();
    for (int k = 0; k < n; ++k)
        out.push_back({rules_.item_text(DataSource::Controller, k), DataSource::Controller, k});
    const int m = qMax(0, rules_.file_count());
    for (int k = 0; k < m; ++k)
        out.push_back({rules_.item_text(DataSource::File, k), DataSource::File, k});
    return out;
}

bool IndexedSelector::dati_da_file(int position, int) const
{
    return position >= 0 && position >= controller_items();
}

SelectorItem IndexedSelector::item_at(int position) const
{
    const int n = controller_items();
    if (position < 0)
        return {};
    if (position < n)
        return {rules_.item_text(DataSource::Controller, position), DataSource::Controller, position};
    return {rules_.item_text(DataSource::File, position - n), DataSource::File, position - n};
}
