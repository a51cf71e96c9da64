#include "devices/moduleview.h"

#include "datawindow/editdiscipline.h"
#include "datawindow/entryvalue.h"
#include "datawindow/lamp.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

void show_module_view(QWidget* window, const ModuleView& view)
{
    for (const auto& [name, text] : view.texts)
        if (auto* box = window->findChild<QLineEdit*>(name))
            box->setText(text);
    for (const auto& [name, colour] : view.lamps)
        if (auto* lamp = window->findChild<Lamp*>(name))
            lamp->set_colour(colour);
    for (const auto& [name, tag] : view.tags)
        if (auto* lamp = window->findChild<Lamp*>(name))
            lamp->setProperty("Tag", tag);
}

QString module_hex_text(qint16 value)
{
    return QString::number(static_cast<quint16>(value), 16).toUpper();
}

void paint_bits(ModuleView& view, const QString& lamp, int lamps, quint32 bits)
{
    for (int i = 0; i < lamps; ++i)
        view.lamps[lamp + QLatin1Char('_') + QString::number(i)] = ((bits >> i) & 1U) != 0 ? kModuleLampOn
                                                                                           : kModuleLampOff;
}

ModuleEntry module_entry(const QString& text)
{
    if (text.trimmed().isEmpty())
        return {};
    const std::optional<qint16> value = entry_value(text, WriteRule::Unchanged);
    if (!value)
        return {ModuleEntry::Outcome::Refused, 0};
    return {ModuleEntry::Outcome::Write, *value};
}

bool module_key_accepted(QChar c, bool minus)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return true;
    return minus && c == QLatin1Char('-');
}

ModuleField::ModuleField(QLineEdit* box, EditDiscipline& edits, bool minus, std::function<void(qint16)> left)
    : QObject(box), box_(box), edits_(edits), minus_(minus), left_(std::move(left))
{
    box_->installEventFilter(this);
}

void ModuleField::show(const QString& text)
{
    last_ = text;
    if (!edits_.editing(box_))
        box_->setText(text);
}

void ModuleField::clear()
{
    last_.clear();
    box_->clear();
    box_->setModified(false);
    if (edits_.editing(box_))
        edits_.disarm();
}

void ModuleField::leave()
{
    box_->setModified(false);
    if (!edits_.armed_for(box_))
        return;
    edits_.disarm();
    const ModuleEntry entry = module_entry(box_->text());
    switch (entry.outcome) {
    case ModuleEntry::Outcome::Write:
        last_ = box_->text();
        left_(entry.value);
        break;
    case ModuleEntry::Outcome::Refused:
        box_->setText(last_);
        break;
    case ModuleEntry::Outcome::Nothing:
        break;
    }
}

bool ModuleField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != box_)
        return false;
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            edits_.arm(box_);
            return false;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return false;
        default:
            break;
        }
        const QString text = key->text();
        if (text.isEmpty())
            return false; // moving the cursor
        // Every other character, control characters (paste) included, is discarded.
        if (!(text.size() == 1 && module_key_accepted(text.front(), minus_)))
            return true;
        edits_.arm(box_);
        return false;
    }
    if (event->type() == QEvent::FocusOut && edits_.left_by(box_, static_cast<QFocusEvent*>(event)))
        leave();
    return false;
}
