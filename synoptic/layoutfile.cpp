#include "synoptic/layoutfile.h"

#include "core/ansicodec.h"
#include "core/makers.h"
#include "core/programsettings.h"

#include <algorithm>

const std::vector<LayoutKey>& layout_label_keys()
{
    static const std::vector<LayoutKey> keys{
        {"Label_pompa1", "USR_Label_pompa1"},
        {"Label_pompa2", "USR_Label_pompa2"},
        {"Label_pompa3", "USR_Label_pompa3"},
        {"Label_pompa_ricircolo", "USR_Label_pompa_ricircolo"},
        {"Label_temp_caldaia", "USR_Label_temp_caldaia"},
        {"Label_temp_boiler", "USR_Label_temp_boiler"},
        {"Label_temp_accumulo", "USR_Label_temp_accumulo"},
        {"Label_temp_ritorno", "USR_Label_temp_ritorno"},
        {"Label_portata", "USR_Label_portata"},
        {"Label_pwr", "USR_Label_pwr"},
        {"Label_fumi", "USR_Label_fumi"},
        {"Label_temp_fiamma", "USR_Label_temp_fiamma"},
        {"Label_temp_ext", "USR_Label_temp_ext"},
        {"Label_temp_int", "USR_Label_temp_int"},
        {"Label_temp_solare", "USR_Label_temp_solare"},
        {"Label_rsic", "USR_Label_rsic"},
        {"Label_coclea1", "USR_Label_coclea1"},
        {"Label_coclea2", "USR_Label_coclea2"},
        {"Label_agitatore", "USR_Label_agitatore"},
        {"Label_griglia", "USR_Label_griglia"},
        {"Label_ceneri", "USR_Label_ceneri"},
        {"Label_Tboiler", "USR_Label_Tboiler"},
        {"Label_stellare", "USR_Label_stellare"},
        {"Label_set_pompa1", "USR_Label_set_pompa1"},
        {"Label_pres_vapore", "USR_Label_pres_vapore"},
    };
    return keys;
}

const std::vector<LayoutKey>& layout_box_keys()
{
    static const std::vector<LayoutKey> keys{
        {"STAT_Pompa1", "USR_STAT_Pompa1"},
        {"STAT_Pompa2", "USR_STAT_Pompa2"},
        {"STAT_Pompa3", "USR_STAT_Pompa3"},
        {"STAT_Pompa_ricircolo", "USR_STAT_Pompa_ricircolo"},
        {"Temp_H2O_OUT", "USR_Temp_H2O_OUT"},
        {"TBoiler", "USR_TBoiler"},
        {"Temp_H2O_IN", "USR_Temp_H2O_IN"},
        {"Portata_LTora", "USR_Portata_LTora"},
        {"Potenza_Ist_Kwh", "USR_Potenza_Ist_Kwh"},
        {"Temp_Fumi", "USR_Temp_Fumi"},
        {"tmp_fiamma", "USR_tmp_fiamma"},
        {"TExter", "USR_TExter"},
        {"TIntern", "USR_TIntern"},
        {"TSolare", "USR_TSolare"},
        {"TAccumulo", "USR_TAccumulo"},
        {"STAT_Rsic", "USR_STAT_Rsic"},
        {"STAT_coclea1", "USR_STAT_coclea1"},
        {"STAT_coclea2", "USR_STAT_coclea2"},
        {"STAT_agitatore", "USR_STAT_agitatore"},
        {"STAT_griglia", "USR_STAT_griglia"},
        {"STAT_ceneri", "USR_STAT_ceneri"},
        {"tmp_caldaia", "USR_tmp_caldaia"},
        {"STAT_stellare", "USR_STAT_stellare"},
        {"M_Pompa1", "USR_M_Pompa1"},
        {"Spia_cronotermo", "USR_Spia_cronotermo"},
        {"Pres_vapore", "USR_Pres_Vapore"},
    };
    return keys;
}

QString layout_user_label_key(int panel, int j)
{
    return QStringLiteral("Label_user") + QString::number(10 * panel + j);
}

QString layout_user_box_key(int panel, int j)
{
    return QStringLiteral("TEXT_user") + QString::number(10 * panel + j);
}

QString schematic_path()
{
    return program_settings.app_path + QStringLiteral("Schematic/");
}

QString own_layout_name(qint16 maker, qint16 model, const QString& serial)
{
    return nome_costruttore(maker) + QLatin1Char('_') + nome_modello(maker, model) + QLatin1Char('_') + serial +
           QStringLiteral(".cfg");
}

QStringList layout_candidates(qint16 maker, qint16 model, const QString& serial)
{
    return {own_layout_name(maker, model, serial),
            nome_costruttore(maker) + QLatin1Char('_') + nome_modello(maker, model) + QStringLiteral(".cfg"),
            QStringLiteral("Generic_schema.cfg")};
}

bool is_bare_file_name(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1String(".."));
}

QString picture_name_of(const QString& path)
{
    const QString t = path.trimmed();
    const qsizetype cut = std::max(t.lastIndexOf(QLatin1Char('\\')), t.lastIndexOf(QLatin1Char('/')));
    return t.mid(cut + 1);
}

int layout_line_number(const QByteArray& file, const QString& section, const QString& key)
{
    const QString text = file.startsWith("\xFF\xFE")
                             ? QString::fromUtf16(reinterpret_cast<const char16_t*>(file.constData() + 2),
                                                  (file.size() - 2) / 2)
                             : decode_ansi(file, kDefaultCodePage);
    const QString header = QLatin1Char('[') + section.toUpper() + QLatin1Char(']');
    const QString wanted = key.toUpper();
    bool in_section = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            if (in_section)
                return 0;
            in_section = line.toUpper() == header;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (in_section && eq >= 0 && line.left(eq).trimmed().toUpper() == wanted)
            return static_cast<int>(i + 1);
    }
    return 0;
}

QByteArray layout_file_bytes(const std::vector<LayoutPanel>& panels)
{
    QStringList lines{QStringLiteral("[GLOBAL]"), QString()};
    const auto element_lines = [&lines](const std::vector<LayoutKey>& keys, const QStringList& strings) {
        for (size_t i = 0; i < keys.size(); ++i)
            lines << QLatin1String(keys[i].key) + QLatin1Char('=') + strings.value(static_cast<qsizetype>(i));
    };
    for (size_t n = 0; n < panels.size(); ++n) {
        const LayoutPanel& p = panels[n];
        const int panel = static_cast<int>(n);
        lines << QStringLiteral("[panel%1]").arg(panel) << QStringLiteral("picture=") + p.picture << QString();
        lines << QStringLiteral("# x;y;w;h;forecolor;backcolor;Backsyle;allignement;visible");
        element_lines(layout_label_keys(), p.labels);
        lines << QString() << QStringLiteral("# x;y;w;h;forecolor;backcolor;apparence;allignement;visible");
        element_lines(layout_box_keys(), p.boxes);
        lines << QString();
        for (int j = 0; j < kLayoutUserElements; ++j)
            lines << layout_user_label_key(panel, j) + QLatin1Char('=') + p.user_labels.value(j);
        lines << QString();
        for (int j = 0; j < kLayoutUserElements; ++j)
            lines << layout_user_box_key(panel, j) + QLatin1Char('=') + p.user_boxes.value(j);
        lines << QString() << QString();
    }
    lines << QString();
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += encode_ansi(line, kDefaultCodePage) + "\r\n";
    return bytes;
}
