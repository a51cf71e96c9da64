/*
 * Puts decoded values on a window's controls and takes typed ones back. A ModuleView is spread
 * over boxes and lamps by object name; in the other direction a ModuleField filters the keys of
 * its box and, when the box is left, turns the text into 16 bits for the owner's callback. The
 * fields share the window's EditDiscipline, whose flag names the box the user changed, and leave()
 * writes only when that is its own box. Otherwise the box goes back to the last value remembered.
 */
#include "devices/moduleview.h"

#include "datawindow/datawindow.h"
#include "datawindow/editdiscipline.h"
#include "datawindow/entryvalue.h"
#include "datawindow/fieldkeys.h"
#include "datawindow/lamp.h"
#include "link/linkports.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

// A name that matches no control of the right type is passed over, so a view may carry more than
// the window shows.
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
    // Made unsigned first, or a negative value would come out with a minus sign: -256 has to read
    // FF00, not -100.
    return QString::number(static_cast<quint16>(value), 16).toUpper();
}

void paint_bits(ModuleView& view, const QString& lamp, int lamps, quint32 bits)
{
    // lamps must not exceed 32, the width of the shifted value. Bits 5 over 4 lamps turns lamps 0
    // and 2 on, 1 and 3 off.
    for (int i = 0; i < lamps; ++i)
        view.lamps[lamp + QLatin1Char('_') + QString::number(i)] = ((bits >> i) & 1U) != 0 ? kModuleLampOn
                                                                                           : kModuleLampOff;
}

ModuleEntry module_entry(const QString& text, bool takes_minus)
{
    // Blank text is Nothing rather than Refused, so leaving an empty box brings no message.
    if (text.trimmed().isEmpty())
        return {};
    const std::optional<qint16> value = entry_value(text, WriteRule::Unchanged, display_separator(), takes_minus);
    if (!value)
        return {ModuleEntry::Outcome::Refused, 0};
    return {ModuleEntry::Outcome::Write, *value};
}

ModuleEntry module_hex_entry(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    bool ok = false;
    const uint value = t.toUInt(&ok, 16);
    // FFFF passes as 65535 and is returned as -1, the same 16 bits; 10000 is 65536 and is refused.
    if (!ok || value > 0xFFFF)
        return {ModuleEntry::Outcome::Refused, 0};
    return {ModuleEntry::Outcome::Write, static_cast<qint16>(static_cast<quint16>(value))};
}

bool module_key_accepted(QChar c, bool minus)
{
    return module_key_accepted(c, minus ? ModuleDigits::Signed : ModuleDigits::Unsigned);
}

bool module_key_accepted(QChar c, ModuleDigits digits)
{
    // An ASCII range on purpose of meaning: QChar::isDigit() would also take the digits of other
    // scripts.
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return true;
    if (digits == ModuleDigits::Hex)
        return (c >= QLatin1Char('a') && c <= QLatin1Char('f')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    return digits == ModuleDigits::Signed && c == QLatin1Char('-');
}

ModuleField::ModuleField(QLineEdit* box, EditDiscipline& edits, bool minus, std::function<void(qint16)> left)
    : ModuleField(box, edits, minus ? ModuleDigits::Signed : ModuleDigits::Unsigned, std::move(left))
{
}

// The box is the parent of the field, so the field is deleted with it and can be found among its
// children.
ModuleField::ModuleField(QLineEdit* box, EditDiscipline& edits, ModuleDigits digits,
                         std::function<void(qint16)> left)
    : QObject(box), box_(box), edits_(edits), digits_(digits), left_(std::move(left))
{
    box_->installEventFilter(this);
    new WholeNumberPoint(box_);
    edits_.watch(box_);
}

void ModuleField::show(const QString& text)
{
    // Remembered even while the user holds the box, so leaving it without a write shows the newest
    // value and not the one it had on entry.
    last_ = text;
    if (!edits_.held(box_))
        box_->setText(text);
}

void ModuleField::restore()
{
    // setText() does not send textEdited, so putting the old value back does not arm an edit.
    box_->setText(last_);
    box_->setModified(false);
}

void ModuleField::clear()
{
    last_.clear();
    box_->clear();
    box_->setModified(false);
    // The typed text is gone, so its edit must go too, or leaving the box would still be handled
    // as a change.
    if (edits_.editing(box_))
        edits_.disarm();
}

void ModuleField::leave()
{
    box_->setModified(false);
    if (WholeNumberPoint::entry_refused(box_)) {
        // The flag is shared with the window's other fields and may by now belong to another box,
        // whose edit must stay armed.
        if (edits_.armed_for(box_))
            edits_.disarm();
        restore();
        return;
    }
    if (!edits_.armed_for(box_)) {
        restore();
        return;
    }
    // Disarmed before the callback or the message runs: if either takes the focus away and leave()
    // is entered again, the same edit is not written twice.
    edits_.disarm();
    const ModuleEntry entry = digits_ == ModuleDigits::Hex ? module_hex_entry(box_->text())
                                                           : module_entry(box_->text(), digits_ == ModuleDigits::Signed);
    switch (entry.outcome) {
    case ModuleEntry::Outcome::Write:
        // Until the module answers again, the value it was sent is its last.
        last_ = box_->text();
        left_(entry.value);
        break;
    case ModuleEntry::Outcome::Refused:
        say_refusal(not_a_value_word(box_, box_->property("Tag").toString().toInt(), box_->text()), box_);
        restore();
        break;
    case ModuleEntry::Outcome::Nothing:
        restore();
        break;
    }
}

bool ModuleField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != box_)
        return false;
    if (event->type() == QEvent::KeyPress) {
        // The box's own textEdited arms the edit; this only keeps out
        // characters that are no digit of the box.
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (text.isEmpty() || !text.front().isPrint() ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false; // moving the cursor, erasing, cut and paste
        // True swallows the key. Text of more than one character is swallowed as well, whatever it
        // holds.
        return !(text.size() == 1 && module_key_accepted(text.front(), digits_));
    }
    if (event->type() == QEvent::FocusOut && edits_.left_by(box_, static_cast<QFocusEvent*>(event)))
        leave();
    // The focus event goes on to the box even after leave(), so its own handling still takes
    // place.
    return false;
}
