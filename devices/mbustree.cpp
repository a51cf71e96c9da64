/*
 * Turns two tables of meter readings into flat node lists, without touching a widget. Each builder
 * walks its table in index order and pushes a root, then that entry's children, which name the
 * root by its key, so a consumer resolving parents as it reads meets the root first. Readings from
 * the program's own line get fixed scales here, while the controller's entries carry unit codes
 * that MBus_unit_text turns into text. Model names come from MBus_modelli, so MBus_carica_modelli
 * has to run before either builder.
 */
#include "devices/mbustree.h"

#include "core/texttable.h"
#include "core/valuedisplay.h"

namespace {

const QString kDegrees = QStringLiteral("\u00B0C");

// The key uses entry and the text shown_number, which may differ: entry 0 shown as 1 has the key
// "0 ID" and a text starting "ID 1: ".
void add_root(MBusTree& tree, int entry, int shown_number, const QString& model)
{
    tree.push_back({QString::number(entry) + QStringLiteral(" ID"),
                    QStringLiteral("ID ") + QString::number(shown_number) + QStringLiteral(": ") + model, QString(),
                    kMBusImageFound});
}

// The parent key must be spelled exactly as add_root spells it. The entry number in the child's
// own key keeps equal fields of different meters apart.
void add_child(MBusTree& tree, int entry, const char* field, const QString& text)
{
    tree.push_back({QString::number(entry) + QStringLiteral(": ") + QLatin1String(field), text,
                    QString::number(entry) + QStringLiteral(" ID"), QString()});
}

// Day, month and year bytes as d/m/y, in decimal without leading zeros.
template <size_t N>
QString byte_date(const std::array<quint8, N>& b)
{
    return QString::number(b[0]) + u'/' + QString::number(b[1]) + u'/' + QString::number(b[2]);
}

// d2 picks divisor and unit; d1 matters only when it is FB, which selects the alternative text.
// With d2 0x13, 12345 becomes 12.345m3 where the locale has a decimal point.
QString unit_text(const T_MBus_valore32& g)
{
    return MBus_unit_text(g.d1, g.d2, g.valore);
}

QString unit_text(const T_MBus_valore16& g)
{
    return MBus_unit_text(g.d1, g.d2, g.valore);
}

} // namespace

// The cast keeps the low 32 bits, so -1 gives FFFFFFFF. A packed decimal serial number shows its
// own digits: 0x12345678 reads 12345678.
QString mbus_hex(qint64 value)
{
    return QString::number(static_cast<quint32>(value), 16).toUpper();
}

QString mbus_date_text(const QDate& date)
{
    if (!date.isValid())
        return QString();
    const QLocale locale;
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // Replacing yy inside an existing yyyy would double it to eight letters, hence the test;
    // dd/MM/yy becomes dd/MM/yyyy.
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return locale.toString(date, format);
}

MBusTree mbus_meter_tree(const std::array<T_MBus_meter, kMBusAddresses>& meters)
{
    MBusTree tree;
    // Address 255 is the broadcast address: a reading stored there is not shown.
    for (int i = 0; i < kMBusAddresses - 1; ++i) {
        const T_MBus_meter& m = meters[static_cast<size_t>(i)];
        if (m.model == 0)
            continue;
        add_root(tree, i, i, get_enum_string(m.model, MBus_modelli));
        add_child(tree, i, "n_serie", QStringLiteral("Serial:") + mbus_hex(m.n_serie));
        add_child(tree, i, "data_fabbr", QStringLiteral("Data fabbr:") + mbus_date_text(m.data_fabbr));
        add_child(tree, i, "cod_errore", QStringLiteral("Error code: 0x") + mbus_hex(m.cod_errore));
        // The raw value counts tenths of a cubic metre: 12345 shows as 1234.5. The scale is fixed
        // because the decoded reading does not keep the record's VIF.
        add_child(tree, i, "vc_04_tot",
                  QStringLiteral("Volume totale:") + double_to_text(m.vc_04_tot * 0.1) + QStringLiteral(" m3"));
        add_child(tree, i, "temp_mandata",
                  QStringLiteral("Temperatura mandata:") + valore_o_errore(m.temp_mandata, kDegrees, 1));
        add_child(tree, i, "temp_ritorno",
                  QStringLiteral("Temperatura ritorno:") + valore_o_errore(m.temp_ritorno, kDegrees, 1));
        // Held in thousandths of a degree: 20500 stands for 20.5.
        add_child(tree, i, "diff_temp",
                  QStringLiteral("Differenza Temperatura:") + double_to_text(m.diff_temp * 0.001) +
                      QStringLiteral(" ") + kDegrees);
    }
    return tree;
}

MBusTree meterbus_device_tree(const std::array<T_Meterbus_device, kMeterbusLast + 1>& table)
{
    MBusTree tree;
    for (int i = 0; i < kMeterbusReadCount; ++i) {
        const T_Meterbus_device& m = table[static_cast<size_t>(i)];
        // No model test here, so empty entries are listed too and the tree keeps one root per
        // entry read.
        add_root(tree, i, i + 1, get_enum_string(m.modello_mbus, MBus_modelli));
        add_child(tree, i, "n_serie", QStringLiteral("Serial:") + mbus_hex(m.n_serie));
        add_child(tree, i, "data_fabbr", QStringLiteral("Buil date:") + byte_date(m.data_fabbr));
        // Day, month, year, minute, hour.
        add_child(tree, i, "UTC_data",
                  QStringLiteral("Refresh:") + QString::number(m.UTC_data[0]) + u'/' + QString::number(m.UTC_data[1]) +
                      u'/' + QString::number(m.UTC_data[2]) + u' ' + QString::number(m.UTC_data[4]) + u':' +
                      QString::number(m.UTC_data[3]));
        add_child(tree, i, "cod_errore", QStringLiteral("Error code: 0x") + mbus_hex(m.cod_errore));
        add_child(tree, i, "vc_04_tot", QStringLiteral("Volume totale:") + unit_text(m.vc_04_tot));
        add_child(tree, i, "c_04_att", QStringLiteral("Calore totale:") + unit_text(m.c_04_att));
        add_child(tree, i, "temp_mandata", QStringLiteral("Temp.out:") + unit_text(m.temp_mandata));
        add_child(tree, i, "temp_ritorno", QStringLiteral("Temp.Return:") + unit_text(m.temp_ritorno));
        add_child(tree, i, "diff_temp", QStringLiteral("Delta temp:") + unit_text(m.diff_temp));
        add_child(tree, i, "vc_84_01_umese",
                  QStringLiteral("Volume last month:") + unit_text(m.vc_84_01_umese));
        add_child(tree, i, "c_84_01_mese", QStringLiteral("Power last month:") + unit_text(m.c_84_01_mese));
        add_child(tree, i, "Last_mem_date", QStringLiteral("Date last memory:") + byte_date(m.Last_mem_date));
        add_child(tree, i, "vc_44_umem", QStringLiteral("Volume last memory:") + unit_text(m.vc_44_umem));
        add_child(tree, i, "c_44_umem", QStringLiteral("Power last memory:") + unit_text(m.c_44_umem));
        add_child(tree, i, "f_c4_10_umem",
                  QStringLiteral("Frigo last memory:") + unit_text(m.f_c4_10_umem));
        add_child(tree, i, "Next_mem_date", QStringLiteral("Date next memory:") + byte_date(m.Next_mem_date));
    }
    return tree;
}
