// The boiler window's layout file and element strings: the load and save of
// the layout picture's elements, their parse, apply and build, and the
// property panel's fill.

#include "synoptic/boilerwindow.h"

#include "core/programlog.h"
#include "core/readtext.h"
#include "core/services.h"
#include "core/textfile.h"
#include "core/wholefile.h"
#include "link/identity.h"
#include "synoptic/boilerparts.h"
#include "synoptic/elementlook.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace {

// The load's and the save's error numbers.
enum LayoutError {
    kBadPictureName = 1,
    kPictureMissing = 2,
    kNotAPicture = 3,
    kBadElement = 4,
    kRefusedValue = 5,
    kNotWritten = 6,
    kUnreadable = 7
};

constexpr int kClearedWidth = 12000;
constexpr int kClearedHeight = 8000;
// The shortest picture name that can name a picture file ("a.bmp").
constexpr qsizetype kShortestPictureName = 5;

// A JPEG whose last scan has no end marker after it was cut short: the
// reader still gives a picture, grey from the cut down. The last scan's
// coded data cannot hold a marker, so its start is the last one in the file.
bool jpeg_cut_short(const QByteArray& bytes)
{
    const qsizetype last_scan = bytes.lastIndexOf(QByteArrayLiteral("\xFF\xDA"));
    return last_scan < 0 || bytes.lastIndexOf(QByteArrayLiteral("\xFF\xD9")) < last_scan;
}


} // namespace

BoilerPicture* Boiler::layout_picture() const
{
    return picture(layout_drawing().array, 0);
}

QString Boiler::panel_picture(int n) const
{
    return n >= 0 && n < kLayoutPanelPictures ? panel_picture_[static_cast<size_t>(n)] : QString();
}

std::vector<std::pair<QWidget*, QString>> Boiler::keyed_elements(int n) const
{
    std::vector<std::pair<QWidget*, QString>> all;
    for (const auto* keys : {&layout_label_keys(), &layout_box_keys()})
        for (const LayoutKey& k : *keys)
            all.emplace_back(control(QLatin1String(k.element), n), QLatin1String(k.key));
    for (int j = 0; j < kLayoutUserElements; ++j)
        all.emplace_back(control(QStringLiteral("Label_user"), j), layout_user_label_key(n, j));
    for (int j = 0; j < kLayoutUserElements; ++j)
        all.emplace_back(control(QStringLiteral("TEXT_user"), j), layout_user_box_key(n, j));
    return all;
}

std::vector<QWidget*> Boiler::layout_elements() const
{
    std::vector<QWidget*> all;
    for (const auto* keys : {&layout_label_keys(), &layout_box_keys()})
        for (const LayoutKey& k : *keys)
            if (QWidget* w = control(QLatin1String(k.element), 0))
                all.push_back(w);
    for (const char* name : {"Label_user", "TEXT_user"})
        for (QWidget* w : controls(QLatin1String(name)))
            if (element_kind(w) != ElementKind::Other)
                all.push_back(w);
    return all;
}

ScanResult Boiler::scan(QWidget* obj, const QString& str)
{
    ParsedElement parsed = parsed_element_;
    const ScanResult r = scan_element_string(str, element_kind(obj), parsed);
    if (r.ok())
        parsed_element_ = parsed;
    return r;
}

bool Boiler::scan_property(QWidget* obj, const QString& str)
{
    return scan(obj, str).ok();
}

ScanResult Boiler::apply_element(QWidget* obj, const QString& str, int modo)
{
    const ScanResult r = scan(obj, str);
    if (!r.ok())
        return r;
    if (modo & 1) {
        const ParsedElement& p = parsed_element_;
        const double kind_field = element_kind(obj) == ElementKind::Label ? p.backstyle : p.appearance;
        const std::pair<ElementProp, double> steps[] = {
            {ElementProp::Left, p.left},           {ElementProp::Top, p.top},
            {ElementProp::Width, p.width},         {ElementProp::Height, p.height},
            {ElementProp::ForeColor, p.forecolor}, {ElementProp::BackColor, p.backcolor},
            {ElementProp::Kind, kind_field},       {ElementProp::Alignment, p.alignment}};
        for (const auto& [prop, value] : steps)
            if (!set_element_prop(obj, prop, value))
                return {ScanResult::Status::Error,
                        QStringLiteral("%1: invalid property value %2").arg(element_name(obj), plain_number(value))};
        obj->setHidden(!((modo & 8) || p.visible));
    }
    if (modo & 2)
        set_element_tag(obj, str);
    return r;
}

void Boiler::setobj_prop(QWidget* obj, const QString& str, int modo, int pannello)
{
    Q_UNUSED(pannello) // the property tree is not kept
    apply_element(obj, str, modo);
}

QString Boiler::get_export_prop(const QWidget* lab, int visibble) const
{
    if (element_kind(lab) == ElementKind::Other)
        return QStringLiteral("Type Object not found");
    const int visible = visibble >= 0 ? visibble : (lab->isHidden() ? 0 : 1);
    return build_element_string(element_props(lab), visible);
}

void Boiler::plot_property(QWidget* obj)
{
    const ElementKind kind = element_kind(obj);
    if (kind == ElementKind::Other)
        return;
    const ElementProps p = element_props(obj);
    const auto set = [this](const char* name, const QString& text) {
        if (auto* e = qobject_cast<QLineEdit*>(control(QLatin1String(name))))
            e->setText(text);
    };
    const auto choose = [this](const char* name, int index) {
        if (auto* list = qobject_cast<QComboBox*>(control(QLatin1String(name))))
            list->setCurrentIndex(index);
    };
    set("PR_name", element_name(obj));
    set("PR_top", plain_number(p.top));
    set("PR_left", plain_number(p.left));
    set("PR_width", plain_number(p.width));
    set("PR_height", plain_number(p.height));
    set("PR_forecolor", panel_colour_text(p.forecolor));
    set("PR_backcolor", panel_colour_text(p.backcolor));
    // The stored visibility, not the one on screen (the edit mode shows every
    // element); an element without a string of its own shows its own
    // visibility, never that of the element parsed last.
    const bool visible = scan(obj, element_tag(obj)).ok() ? parsed_element_.visible : !obj->isHidden();
    choose("PR_visible", visible ? 1 : 0);
    const int kind_field = p.kind_field == 0 || p.kind_field == 1 ? p.kind_field : -1;
    choose("PR_backstyle", kind == ElementKind::Label ? kind_field : -1);
    choose("PR_apparence", kind == ElementKind::Box ? kind_field : -1);
}

bool Boiler::load_panel_picture(int n, const QString& name, QString* error)
{
    BoilerPicture* panel = n == 0 ? layout_picture() : nullptr;
    if (!panel) {
        *error = QStringLiteral("no panel %1").arg(n);
        return false;
    }
    if (!is_bare_file_name(name)) {
        *error = QStringLiteral("%1 Bad picture name: %2").arg(kBadPictureName).arg(name);
        return false;
    }
    const QString path = schematic_path() + name;
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("%1 Picture file not found: %2").arg(kPictureMissing).arg(path);
        return false;
    }
    QFile file(path);
    QString why;
    QImage image;
    if (!file.open(QIODevice::ReadOnly)) {
        why = file.errorString();
    } else {
        const QByteArray bytes = file.readAll();
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer);
        image = reader.read();
        if (image.isNull())
            why = reader.errorString();
        else if (bytes.startsWith(QByteArrayLiteral("\xFF\xD8")) && jpeg_cut_short(bytes))
            why = QStringLiteral("the file ends before the picture does");
    }
    if (!why.isEmpty()) {
        *error = QStringLiteral("%1 Picture file unreadable: %2 (%3)").arg(kNotAPicture).arg(path, why);
        return false;
    }
    panel->set_picture(QPixmap::fromImage(image));
    return true;
}

// The message names the layout file and the line of the key that failed.
void Boiler::load_error(const QString& error, const QString& path, const QString& section, const QString& key,
                        const QString& after)
{
    QFile file(path);
    const int line = file.open(QIODevice::ReadOnly) ? layout_line_number(file.readAll(), section, key) : 0;
    const QString text =
        QStringLiteral("load_Schema_caldaia_std() ERROR:%1 (%2, line %3)").arg(error, path).arg(line) + after;
    write_log_program(text);
    notifier().message(text);
}

// A layout file the load cannot read: the controller's own file is moved
// aside under a name that says so before anything can be written in its
// place, and the user is told, once, where it went. A file the folder will
// not let go of is never written over. The fallbacks are never written.
void Boiler::unreadable_layout(const QString& path, const QString& why, bool own)
{
    if (!own) {
        write_log_program(QStringLiteral("load_Schema_caldaia_std() ERROR:%1 %2 cannot be read (%3): not used")
                              .arg(kUnreadable)
                              .arg(path, why));
        return;
    }
    const KeptAside kept = keep_aside(path);
    QString text;
    if (kept.moved) {
        text = QStringLiteral("load_Schema_caldaia_std() ERROR:%1 The layout file %2 cannot be read (%3). It was "
                              "kept as %4; the layout will be saved in a new file.")
                   .arg(kUnreadable)
                   .arg(path, why, QFileInfo(kept.aside).fileName());
    } else {
        layout_blocked_ = true;
        text = QStringLiteral("load_Schema_caldaia_std() ERROR:%1 The layout file %2 cannot be read (%3) and cannot "
                              "be kept aside (%4). It will not be written over: changes to this layout are not saved.")
                   .arg(kUnreadable)
                   .arg(path, why, kept.reason);
    }
    write_log_program(text);
    notifier().message(text);
}

// A load that stops before its end leaves the layout not loaded whole: the
// save then writes back only what the user has changed since, and every
// other line of the file as it was. No file at all is the designed layout,
// whole.
void Boiler::load_Schema_caldaia_std()
{
    std::vector<QWidget*> placed;
    if (!read_layout_file(&placed))
        return;
    // Without its picture nothing says where the picture ends: the panel
    // holds the elements where the file places them, and none moves.
    if (picture_unshown_) {
        fit_panel_to_elements();
        return;
    }
    // An element the file gives no size or places outside the picture could
    // never be seen or pressed: it comes inside, at least as large as an
    // element can be pressed at. The file keeps what it holds until the user
    // saves.
    const int moved = bring_elements_inside(placed, false);
    if (moved == 1)
        notifier().message(QStringLiteral("1 elemento del layout era senza misura o fuori dall'immagine: è stato "
                                          "portato dentro l'immagine. Il file del layout cambia solo quando lo "
                                          "salvi (F10)."));
    else if (moved > 1)
        notifier().message(QStringLiteral("%1 elementi del layout erano senza misura o fuori dall'immagine: sono "
                                          "stati portati dentro l'immagine. Il file del layout cambia solo quando "
                                          "lo salvi (F10).")
                               .arg(moved));
}

// The panel without a picture is as large as its elements need, the cleared
// size at least, hidden elements included (the edit mode shows them): the
// window scrolls to them as it does over a large picture.
void Boiler::fit_panel_to_elements()
{
    double right = 0;
    double bottom = 0;
    for (QWidget* element : layout_elements()) {
        const ElementProps p = element_props(element);
        right = std::max(right, p.left + p.width);
        bottom = std::max(bottom, p.top + p.height);
    }
    // Grown in whole pixels, so the area in twips holds every element whole.
    const auto size = [](double needed, int cleared) {
        return needed <= cleared ? cleared : static_cast<int>(std::ceil(needed / kTwipsPerPixel)) * kTwipsPerPixel;
    };
    BoilerPicture* panel = layout_picture();
    const TwipsRect at = twips_geometry(panel);
    panel->clear_picture({at.left, at.top, size(right, kClearedWidth), size(bottom, kClearedHeight)});
}

bool Boiler::read_layout_file(std::vector<QWidget*>* placed)
{
    picture_unshown_ = false;
    layout_whole_ = false;
    layout_own_read_ = false;
    layout_blocked_ = false;
    layout_read_.clear();
    layout_edits_.clear();
    layout_at_load_.clear();
    picture_edited_ = false;
    layout_form_ = TextForm::Ansi;
    const QString folder = schematic_path();
    const QStringList candidates =
        layout_candidates(scheda_connessa.costruttore, scheda_connessa.modello, scheda_connessa.serial);
    QString path;
    for (const QString& name : candidates) {
        QByteArray bytes;
        QString why;
        QFile file(folder + name);
        if (file.open(QIODevice::ReadOnly)) {
            bytes = file.readAll();
        } else if (file.exists()) {
            // There, but not to be read (no permission): not a missing file.
            unreadable_layout(folder + name, file.errorString(), name == candidates.first());
            continue;
        }
        const LayoutRead read = import_layout_file(folder + name, bytes, &why);
        if (read == LayoutRead::Loaded) {
            path = folder + name;
            layout_read_ = bytes;
            break;
        }
        if (read == LayoutRead::Unreadable)
            unreadable_layout(folder + name, why, name == candidates.first());
    }
    // A layout from the maker-and-model file, the generic file or no file
    // at all becomes the controller's own file when it leaves the screen.
    layout_own_read_ = !path.isEmpty() && path == folder + candidates.first();
    layout_dirty_ = !layout_own_read_;
    if (path.isEmpty()) {
        layout_whole_ = true;
        return false;
    }
    layout_form_ = text_form_of(layout_read_);
    // What the load leaves, wherever it stops: what the save compares with.
    struct AtEnd {
        Boiler& w;
        ~AtEnd()
        {
            for (QWidget* element : w.layout_elements())
                w.layout_at_load_.insert(element, w.get_export_prop(element, -1));
        }
    } at_end{*this};
    BoilerPicture* panel = layout_picture();
    const TwipsRect at = twips_geometry(panel);
    const int panels = 1;
    // A picture that cannot be shown leaves the panel without it; its
    // elements are placed all the same. The picture line is kept as the
    // file has it, so the load is not whole.
    bool picture_shown = true;
    for (int n = 0; n < panels; ++n) {
        const QString section = QStringLiteral("Panel") + QString::number(n);
        QString& picture_name = panel_picture_[static_cast<size_t>(n)];
        picture_name = get_field(section, QStringLiteral("picture"), righe_file, QString(), true);
        if (picture_name.isEmpty()) {
            // No picture, or no picture key: the elements stand over the
            // window's own drawing.
            panel->show_drawing();
        } else {
            panel->clear_picture({at.left, at.top, kClearedWidth, kClearedHeight});
            QString error;
            if (picture_name.size() < kShortestPictureName)
                error = QStringLiteral("%1 Picture name too short: %2").arg(kBadPictureName).arg(picture_name);
            if (!error.isEmpty() || !load_panel_picture(n, picture_name, &error)) {
                load_error(error, path, section, QStringLiteral("picture"),
                           QStringLiteral(". The picture is not shown; the elements stand where the layout file "
                                          "places them."));
                picture_shown = false;
                picture_unshown_ = true;
            }
        }
        for (const auto& [element, key] : keyed_elements(n)) {
            const QString value = get_field(section, key, righe_file, QString(), true);
            if (!element)
                continue;
            const ScanResult r = apply_element(element, value, 7);
            if (r.ok())
                placed->push_back(element);
            if (r.status == ScanResult::Status::Error) {
                load_error(QStringLiteral("%1 %2=%3: %4").arg(kBadElement).arg(key, value, r.error), path, section,
                           key);
                return true;
            }
        }
    }
    layout_whole_ = picture_shown;
    return true;
}

void Boiler::restore_elements()
{
    for (QWidget* element : layout_elements())
        apply_element(element, element_tag(element), 1);
}

void Boiler::layout_edited(QWidget* element)
{
    layout_dirty_ = true;
    note_changed_element(element);
}

void Boiler::note_changed_element(QWidget* element)
{
    if (element && std::find(layout_edits_.begin(), layout_edits_.end(), element) == layout_edits_.end())
        layout_edits_.push_back(element);
}

namespace {

// The file's element string with the fields the user changed (those where
// now differs from what the load left) taken from now. A file line that is
// not an element string is replaced whole.
QString changed_fields(const std::optional<QString>& in_file, const QString& at_load, const QString& now)
{
    constexpr qsizetype kFields = 9;
    QStringList file = in_file ? in_file->split(QLatin1Char(';')) : QStringList();
    if (file.size() < kFields || file.size() > 11)
        return now;
    const QStringList before = at_load.split(QLatin1Char(';'));
    const QStringList after = now.split(QLatin1Char(';'));
    for (qsizetype i = 0; i < kFields && i < after.size(); ++i)
        if (before.value(i) != after[i])
            file[i] = after[i];
    return file.join(QLatin1Char(';'));
}

} // namespace

// The bytes to write. After a whole load of another file than the
// controller's own (or of none): the whole layout from the screen, in the
// form and with the line ends of the file it was read from. Into the
// controller's own file: the file as it was read, with only the fields the
// user changed since in the lines of the elements the user changed, and the
// picture line after a whole load or a picture chosen; every other byte
// stays. After a load that stopped early with nothing changed: nothing.
std::optional<QByteArray> Boiler::layout_bytes(QString* problem) const
{
    const QString section = QStringLiteral("panel0");
    std::vector<LayoutLine> lines;
    if (layout_whole_ && !layout_own_read_) {
        LayoutPanel p;
        p.picture = panel_picture_[0];
        for (const LayoutKey& k : layout_label_keys())
            p.labels << get_export_prop(control(QLatin1String(k.element)), -1);
        for (const LayoutKey& k : layout_box_keys())
            p.boxes << get_export_prop(control(QLatin1String(k.element)), -1);
        for (int j = 0; j < kLayoutUserElements; ++j) {
            p.user_labels << get_export_prop(control(QStringLiteral("Label_user"), j), -1);
            p.user_boxes << get_export_prop(control(QStringLiteral("TEXT_user"), j), -1);
        }
        const std::optional<QByteArray> bytes = encode_layout_text(layout_file_text({p}, layout_line_end(layout_read_)), layout_form_);
        if (!bytes)
            *problem = QStringLiteral("the layout holds characters that Windows-1252 cannot write");
        return bytes;
    }
    if (!layout_whole_ && layout_edits_.empty() && !picture_edited_) {
        *problem = QStringLiteral("its layout was not loaded whole");
        return std::nullopt;
    }
    if (layout_whole_ || picture_edited_)
        lines.push_back({QStringLiteral("picture"), panel_picture_[0]});
    for (const auto& [element, key] : keyed_elements(0))
        if (std::find(layout_edits_.begin(), layout_edits_.end(), element) != layout_edits_.end())
            lines.push_back({key, changed_fields(layout_value(layout_read_, section, key),
                                                 layout_at_load_.value(element), get_export_prop(element, -1))});
    *problem = layout_merge_problem(layout_read_, lines);
    if (!problem->isEmpty())
        return std::nullopt;
    return merge_layout_lines(layout_read_, section, lines);
}

void Boiler::save_Schema_caldaia_std()
{
    save_layout(true);
}

// Written through a temporary file renamed over the old one, so a write that
// fails leaves the old file whole; the user is told which file and why.
bool Boiler::save_layout(bool tell)
{
    if (!is_controller_serial(layout_serial_)) {
        write_log_program(QStringLiteral("save_Schema_caldaia_std(): no layout of a controller loaded: nothing written"));
        return false;
    }
    const QString path = schematic_path() + own_layout_name(layout_maker_, layout_model_, layout_serial_);
    if (layout_blocked_) {
        // The user was told when the file was found.
        write_log_program(QStringLiteral("save_Schema_caldaia_std(): %1 could not be read: left as it is").arg(path));
        return false;
    }
    QString problem;
    const std::optional<QByteArray> bytes = layout_bytes(&problem);
    if (!bytes) {
        if (!layout_whole_ && layout_edits_.empty() && !picture_edited_) {
            write_log_program(QStringLiteral("save_Schema_caldaia_std(): %1 left as it is: %2").arg(path, problem));
            return false;
        }
        // The file cannot be written back as it was: it is left as it is.
        const QString text = QStringLiteral("save_Schema_caldaia_std() ERROR:%1 %2 not written, it could not be "
                                            "written back as it is: %3")
                                 .arg(kNotWritten)
                                 .arg(path, problem);
        write_log_program(text);
        if (tell)
            notifier().message(text);
        return false;
    }
    const WholeFileResult written = write_whole_file(path, *bytes);
    if (!written) {
        const QString text =
            QStringLiteral("save_Schema_caldaia_std() ERROR:%1 %2: %3").arg(kNotWritten).arg(path, written.reason);
        write_log_program(text);
        if (tell)
            notifier().message(text);
        return false;
    }
    layout_dirty_ = false;
    // The file now holds what was written, the base of the next change: the
    // next save writes into it.
    const bool whole_file = layout_whole_ && !layout_own_read_;
    for (QWidget* element : whole_file ? layout_elements() : layout_edits_)
        layout_at_load_.insert(element, get_export_prop(element, -1));
    layout_edits_.clear();
    picture_edited_ = false;
    layout_read_ = *bytes;
    layout_own_read_ = true;
    return true;
}
