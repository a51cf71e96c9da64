/*
 * Turns typed text and list positions into register values, and builds the source list of the
 * climate window. The conversions chain: typed_byte narrows what typed_value accepts, and
 * shared_register joins two bytes. An empty optional passes along the chain, so one bad half
 * yields no register. ClimateSelector keeps its last built list, which dati_da_file reads by
 * position.
 */
#include "editors/climatefields.h"

#include "core/conversions.h"
#include "core/valuedisplay.h"
#include "datawindow/entryvalue.h"
#include "link/identity.h"
#include "link/importedsetup.h"
#include "link/tcplink.h"

std::optional<qint16> typed_value(const QString& text)
{
    const QString t = text.trimmed();
    if (t == QLatin1String("-"))
        return qint16(0);
    if (t == kNotData)
        return std::nullopt;
    return entry_value(t, WriteRule::Unchanged);
}

std::optional<quint8> typed_byte(const QString& text)
{
    const std::optional<qint16> v = typed_value(text);
    // Checked before the cast, which would otherwise wrap 256 to 0.
    if (!v || *v < 0 || *v > 255)
        return std::nullopt;
    return static_cast<quint8>(*v);
}

std::optional<qint16> shared_register(std::optional<quint8> high, std::optional<quint8> low)
{
    if (!high || !low)
        return std::nullopt;
    return bytes_to_int(*high, *low);
}

std::optional<quint8> list_byte(int index)
{
    // An index of -1 would become 255 in the cast.
    if (index < 0 || index > 255)
        return std::nullopt;
    return static_cast<quint8>(index);
}

namespace {

// The file's climate section was read, and its header declares climate control.
bool climate_file_offered()
{
    return file_setup_caricato && file_header_parm.ZENTA_SUPPORTED != 0 && parametri_importati({9});
}

} // namespace

std::vector<int> ClimateSelector::watched() const
{
    return {connesso_TCP ? -1 : 0, file_header_parm.CUST_ID, file_header_parm.BOIL_ID,
            climate_file_offered() ? 1 : 0};
}

std::vector<SelectorItem> ClimateSelector::items() const
{
    // Rebuilt from empty, so repeated calls add no duplicates; with no controller entry, the file
    // takes position 0.
    built_.clear();
    if (connesso_TCP && scheda_connessa.ZENTA_SUPPORTED)
        built_.push_back({kItemController, DataSource::Controller, 0});
    if (climate_file_offered())
        built_.push_back({kItemFile, DataSource::File, 0});
    return built_;
}

bool ClimateSelector::dati_da_file(int position, int count) const
{
    if (position < 0 || position >= count || position >= static_cast<int>(built_.size()))
        return false;
    return built_[static_cast<size_t>(position)].source == DataSource::File;
}
