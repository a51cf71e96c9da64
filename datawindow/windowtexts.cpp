/*
 * Puts a window's texts on its controls and reads the shown captions back. set_window_language
 * builds a file path, load_text_file loads that file, and apply_window_texts takes each entry's
 * text from the loaded lines and hands it to put_window_text, which finds the control and sets it.
 * When nothing loads, apply_built_in_texts replaces only captions that look like designer names.
 * The lines pass through the shared righe_file, which a later load replaces, so they must be
 * applied right after loading. The connected controller in scheda_connessa decides both the
 * maker-and-model file and the steam keys.
 */
#include "datawindow/windowtexts.h"

#include "core/language.h"
#include "core/makers.h"
#include "core/programlog.h"
#include "core/programsettings.h"
#include "coreui/languageui.h"
#include "coreui/widgetnames.h"
#include "link/identity.h"

#include <QAbstractButton>
#include <QHash>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

// Names are compared by their characters, not by pointer, since equal literals may lie at
// different addresses. The index counts for every kind; the on_ helpers set it to 0 where the kind
// has no use for it.
bool TextTarget::operator==(const TextTarget& other) const
{
    return kind == other.kind && QLatin1String(name) == QLatin1String(other.name) && index == other.index;
}

QString target_text(const TextTarget& target)
{
    const QString name = QLatin1String(target.name);
    switch (target.kind) {
    case TextTarget::Kind::Window:
        return QStringLiteral("(window)");
    case TextTarget::Kind::Control:
        return name;
    case TextTarget::Kind::Element:
        return QStringLiteral("%1(%2)").arg(name).arg(target.index);
    case TextTarget::Kind::EveryElement:
        return name + QStringLiteral("(*)");
    case TextTarget::Kind::Tab:
        return QStringLiteral("%1 tab %2").arg(name).arg(target.index);
    case TextTarget::Kind::ComboItem:
        return QStringLiteral("%1 row %2").arg(name).arg(target.index);
    }
    // Reached only by a kind outside the enumerators; the switch returns for each of them.
    return name;
}

namespace {

// Any ".." refuses the name, even inside a word such as "A..B", and both slashes count whatever
// the platform.
bool leaves_folder(const QString& name)
{
    return name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
           name.contains(QLatin1String(".."));
}

// Searches the whole tree below the window, but not the window itself, which is why the Window
// kind is handled apart. Null when nothing has the name; the callers cast the result to the class
// they need.
QObject* find_control(const QWidget* window, const QString& name)
{
    return window->findChild<QObject*>(name);
}

QObject* find_element(const QWidget* window, const char* array, int index)
{
    return find_control(window, control_array_name(QLatin1String(array), index));
}

// Unicode and Plain leave the text as it is, so here they act alike.
QString converted(TextPath path, const QString& text)
{
    return path == TextPath::CodePage ? converti_testo_lingua(text) : text;
}

// The number of tabs of a tab bar or tab widget; -1 for any other control.
int tab_count(QObject* strip)
{
    // A tab widget is not itself a tab bar, so both classes are tried. A null strip fails both
    // casts and gives -1 too.
    if (auto* widget = qobject_cast<QTabWidget*>(strip))
        return widget->count();
    if (auto* bar = qobject_cast<QTabBar*>(strip))
        return bar->count();
    return -1;
}

void set_tab_text(QObject* strip, int number, const QString& text)
{
    // Tabs count from 1 here and from 0 in Qt: number 12 sets Qt's tab 11. The -1 of a control
    // without tabs makes this test turn away every number.
    if (number < 1 || number > tab_count(strip))
        return;
    if (auto* widget = qobject_cast<QTabWidget*>(strip))
        widget->setTabText(number - 1, text);
    else if (auto* bar = qobject_cast<QTabBar*>(strip))
        bar->setTabText(number - 1, text);
}

void set_combo_item(QObject* control, int row, const QString& text)
{
    // Rows count from 0 as in Qt, so the row is used unshifted; a missing control or one of
    // another class casts to null and is passed over.
    auto* combo = qobject_cast<QComboBox*>(control);
    if (combo != nullptr && row >= 0 && row < combo->count())
        combo->setItemText(row, text);
}

} // namespace

TextFile text_file(const QString& prefix, const QStringList& names)
{
    TextFile file;
    QString base = prefix;
    for (const QString& name : names) {
        base += QLatin1Char('_') + name;
        // One bad name refuses the whole file. The path is still built, because load_text_file
        // names it in the log.
        file.refused = file.refused || leaves_folder(name);
    }
    file.path = language_file_path(base);
    return file;
}

QStringList connected_maker_model()
{
    // The model's name is looked up with the maker's code as well as its own.
    return {nome_costruttore(scheda_connessa.costruttore),
            nome_modello(scheda_connessa.costruttore, scheda_connessa.modello)};
}

int load_text_file(const TextFile& file)
{
    if (!file.refused)
        return IMPORT_language_file(file.path);
    // A fresh array takes the place of the lines an earlier load left, so a refused file leaves no
    // other file's texts behind. The 0 returned sends set_window_language on to the general file.
    righe_file = make_line_array(kRigheFileSize);
    write_log_program(QStringLiteral("ERROR (IMPORT_language_file): Unable to open ") + file.path);
    return 0;
}

bool set_window_language(QWidget* window, const WindowTextSet& texts)
{
    const QString prefix = QLatin1String(texts.prefix);
    // Without a maker-and-model file the && stops at once, so no load is tried and nothing is
    // logged for it.
    bool loaded = texts.maker_model_file && load_text_file(text_file(prefix, connected_maker_model())) > 0;
    if (!loaded)
        loaded = load_text_file(text_file(prefix)) > 0;
    if (!loaded) {
        // A language without files keeps the texts the window is built with,
        // but never shows a name the designer gave a control.
        apply_built_in_texts(window, texts.entries);
        return false;
    }
    apply_window_texts(window, texts.entries, righe_file, scheda_connessa.STEAM_SUPPORTED);
    return true;
}

const char* text_key(const WindowText& entry, bool steam)
{
    // An entry without a steam key is read under its ordinary key even when steam is on.
    return steam && entry.steam_key != nullptr ? entry.steam_key : entry.key;
}

void apply_window_texts(QWidget* window, std::span<const WindowText> entries, const LineArray& lines,
                        bool steam)
{
    // Entries that read one key for one meaning (an array and its copy on
    // another panel) share its text; an entry whose key an earlier entry of
    // another meaning read shows its own built-in text.
    QHash<QString, QString> meaning_of_key;
    for (const WindowText& entry : entries) {
        const QString built_in = QString::fromUtf8(entry.default_text);
        // Upper case makes keys that differ only in case count as one, and text_key makes the
        // clash be judged on the key really read, steam or not.
        const QString key = (QLatin1String(entry.section) + QLatin1Char('/') + QLatin1String(text_key(entry, steam))).toUpper();
        const auto earlier = meaning_of_key.constFind(key);
        // Say three entries share a key, with the built-in texts "Start", "Stop" and "Start". The
        // first and third show the file's text, the second shows "Stop". The map keeps the first
        // meaning, because the clashing entry leaves before the insert.
        if (earlier != meaning_of_key.constEnd() && *earlier != built_in) {
            put_window_text(window, entry.target, entry.path, built_in);
            continue;
        }
        meaning_of_key.insert(key, built_in);
        const QString text = get_field(QLatin1String(entry.section), QLatin1String(text_key(entry, steam)), lines,
                                       built_in, true);
        put_window_text(window, entry.target, entry.path, text);
    }
}

bool is_design_name(const QString& caption)
{
    // The whole caption must match, case included: "Frame3", "Label 3", "Label user" and a bare
    // "Text" do, "Labels" and "Form1a" do not.
    static const QRegularExpression name(
        QStringLiteral("^(Form|Frame|Command|Label|Check|Option|Text|Combo|List|Picture)( ?\\d+| user)?$"));
    return name.match(caption).hasMatch();
}

void apply_built_in_texts(QWidget* window, std::span<const WindowText> entries)
{
    // A target the window lacks gives an empty caption, which is no design name, so it is skipped.
    // For a whole array, element 0 decides and every element then gets the text.
    for (const WindowText& entry : entries)
        if (is_design_name(target_caption(window, entry.target)))
            put_window_text(window, entry.target, entry.path, QString::fromUtf8(entry.default_text));
}

void put_window_text(QWidget* window, const TextTarget& target, TextPath path, const QString& text)
{
    if (window == nullptr)
        return;
    const QString shown = converted(path, text);
    switch (target.kind) {
    case TextTarget::Kind::Window:
        set_unicode_caption(window, shown);
        return;
    case TextTarget::Kind::Control:
        set_unicode_caption(find_control(window, QLatin1String(target.name)), shown);
        return;
    case TextTarget::Kind::Element:
        set_unicode_caption(find_element(window, target.name, target.index), shown);
        return;
    case TextTarget::Kind::EveryElement:
        // The elements must be numbered without gaps: with 0, 1 and 3 present, the loop ends at 2
        // and element 3 keeps its caption.
        for (int i = 0; QObject* item = find_element(window, target.name, i); ++i)
            set_unicode_caption(item, shown);
        return;
    case TextTarget::Kind::Tab:
        set_tab_text(find_control(window, QLatin1String(target.name)), target.index, shown);
        return;
    case TextTarget::Kind::ComboItem:
        set_combo_item(find_control(window, QLatin1String(target.name)), target.index, shown);
        return;
    }
}

void apply_initial_captions(QWidget* window, std::span<const WindowText> entries,
                            std::span<const InitialCaption> captions)
{
    for (const WindowText& entry : entries)
        put_window_text(window, entry.target, TextPath::Plain, QString::fromUtf8(entry.default_text));
    // These go second so that they replace the default texts just set. Both passes use Plain, so
    // an entry's own path brings no conversion here.
    for (const InitialCaption& caption : captions)
        put_window_text(window, caption.target, TextPath::Plain, QString::fromUtf8(caption.caption));
}

namespace {

bool holds_target(const QWidget* window, const TextTarget& target)
{
    const QString name = QLatin1String(target.name);
    switch (target.kind) {
    case TextTarget::Kind::Window:
        return true;
    case TextTarget::Kind::Control:
        return find_control(window, name) != nullptr;
    case TextTarget::Kind::Element:
        return find_element(window, target.name, target.index) != nullptr;
    case TextTarget::Kind::EveryElement:
        // Element 0 stands for the whole array, as the loop in put_window_text starts there.
        return find_element(window, target.name, 0) != nullptr;
    case TextTarget::Kind::Tab:
        // A missing control, or one without tabs, counts -1, so no index from 1 up fits.
        return target.index >= 1 && target.index <= tab_count(find_control(window, name));
    case TextTarget::Kind::ComboItem: {
        auto* combo = qobject_cast<QComboBox*>(find_control(window, name));
        return combo != nullptr && target.index >= 0 && target.index < combo->count();
    }
    }
    return false;
}

} // namespace

namespace {

QString caption_of(const QObject* control)
{
    // The specific classes come before QWidget, which they all derive from; tried first, it would
    // answer with the window title for each of them. A null control fails every cast and gives an
    // empty text.
    if (const auto* frame = qobject_cast<const QGroupBox*>(control))
        return frame->title();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (const auto* line = qobject_cast<const QLineEdit*>(control))
        return line->text();
    if (const auto* widget = qobject_cast<const QWidget*>(control))
        return widget->windowTitle();
    return {};
}

} // namespace

QString target_caption(const QWidget* window, const TextTarget& target)
{
    // holds_target also proves the control's class and the index range, so the Tab and ComboItem
    // cases below use their last cast without a null test.
    if (window == nullptr || !holds_target(window, target))
        return {};
    QObject* found = find_control(window, QLatin1String(target.name));
    switch (target.kind) {
    case TextTarget::Kind::Window:
        return window->windowTitle();
    case TextTarget::Kind::Control:
        return caption_of(found);
    case TextTarget::Kind::Element:
        return caption_of(find_element(window, target.name, target.index));
    case TextTarget::Kind::EveryElement:
        return caption_of(find_element(window, target.name, 0));
    case TextTarget::Kind::Tab:
        if (auto* widget = qobject_cast<QTabWidget*>(found))
            return widget->tabText(target.index - 1);
        return qobject_cast<QTabBar*>(found)->tabText(target.index - 1);
    case TextTarget::Kind::ComboItem:
        return qobject_cast<QComboBox*>(found)->itemText(target.index);
    }
    return {};
}

// The window must not be null, as holds_target does not test for it. Names come in table order,
// and a target that several entries share is listed once for each; an empty list means every
// target was found.
QStringList missing_text_targets(const QWidget* window, std::span<const WindowText> entries)
{
    QStringList missing;
    for (const WindowText& entry : entries) {
        if (!holds_target(window, entry.target))
            missing.append(target_text(entry.target));
    }
    return missing;
}
