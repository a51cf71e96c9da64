#include "datawindow/writepath.h"

#include "datawindow/securitygate.h"

#include "link/permissions.h"
#include "link/richieste.h"
#include "link/rs485ident.h"
#include "link/rtumaster.h"
#include "link/tcplink.h"

#include "link/linkports.h"

#include <QHash>
#include <QLabel>
#include <QRegularExpression>
#include <QWidget>

#include <utility>

SecurityPasswordHooks security_password_hooks;

namespace {

// The panel shows a refusal, which the next write that goes out ends.
bool refusal_on_panel = false;
// The caption of the field the next one-byte write comes from.
QString next_byte_field;

// The caption of the field written last to each register, for the refusals
// told by register alone.
QHash<int, QString>& register_captions()
{
    static QHash<int, QString> captions;
    return captions;
}

} // namespace

void say_refusal(const QString& why)
{
    set_status_panel(kDropStatusPanel, with_field_caption(why));
    refusal_on_panel = true;
}

void name_register_field(const QWidget* field, int reg)
{
    const QString caption = field_caption(field);
    if (caption.isEmpty())
        register_captions().remove(reg);
    else
        register_captions().insert(reg, caption);
}

QString with_field_caption(const QString& why)
{
    static const QRegularExpression by_register(QStringLiteral("^Register (\\d+)( not written: (.*))?"),
                                                QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = by_register.match(why);
    if (!m.hasMatch())
        return why;
    const QString caption = register_captions().value(m.captured(1).toInt());
    if (caption.isEmpty())
        return why;
    if (!m.hasCaptured(3))
        return caption + QStringLiteral(": ") + why;
    return QStringLiteral("%1: %2 (register %3)").arg(caption, m.captured(3), m.captured(1));
}

namespace {

// A caption stands this close to its field's row, in pixels.
constexpr int kCaptionRowSlack = 4;

QString caption_text(const QLabel* label)
{
    QString text = label->text().trimmed();
    while (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

} // namespace

QString field_caption(const QWidget* field)
{
    if (!field || !field->parentWidget())
        return {};
    const QRect box = field->geometry();
    const QLabel* beside = nullptr;
    const QLabel* above = nullptr;
    for (const QLabel* label : field->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->isHidden() || caption_text(label).isEmpty())
            continue;
        const QRect at = label->geometry();
        const bool same_row =
            at.center().y() >= box.top() - kCaptionRowSlack && at.center().y() <= box.bottom() + kCaptionRowSlack;
        if (same_row && at.right() <= box.left() + kCaptionRowSlack) {
            if (!beside || at.right() > beside->geometry().right())
                beside = label;
        } else if (at.bottom() <= box.top() + kCaptionRowSlack && at.left() < box.right() && at.right() > box.left()) {
            if (!above || at.bottom() > above->geometry().bottom())
                above = label;
        }
    }
    const QLabel* caption = beside ? beside : above;
    return caption ? caption_text(caption) : QString();
}

QString refusal_word(const QWidget* field, int reg, const QString& reason)
{
    const QString caption = field_caption(field);
    if (caption.isEmpty())
        return QStringLiteral("Register %1 not written: %2").arg(reg).arg(reason);
    return QStringLiteral("%1: %2 (register %3)").arg(caption, reason).arg(reg);
}

QString field_named(const QWidget* field, const QString& why)
{
    const QString caption = field_caption(field);
    return caption.isEmpty() ? why : caption + QStringLiteral(": ") + why;
}

QString not_a_value_word(const QWidget* field, int reg, const QString& text)
{
    return refusal_word(field, reg, QStringLiteral("\"%1\" not valid").arg(text.trimmed()));
}

QString outside_range_word(const QWidget* field, int reg, const QString& text, int low, int high)
{
    return refusal_word(field, reg,
                        QStringLiteral("\"%1\" outside %2 to %3").arg(text.trimmed()).arg(low).arg(high));
}

void refusal_overtaken()
{
    if (!refusal_on_panel)
        return;
    set_status_panel(kDropStatusPanel, QString());
    refusal_on_panel = false;
}

bool write_link_up(const WriteTarget& target)
{
    return target.link == WriteTarget::Link::Tcp ? connesso_TCP : connesso_RS485;
}

void byte_write_from(const QWidget* field)
{
    next_byte_field = field_caption(field);
}

bool queue_write(const WriteTarget& target, int fc, int reg, int value, AskAfterWrite ask)
{
    const QString byte_field = std::exchange(next_byte_field, {});
    if (!write_link_up(target))
        return false;
    const bool one_byte = fc == kWriteLowByte || fc == kWriteHighByte;
    if (one_byte && target.link != WriteTarget::Link::Tcp)
        return false;
    if (one_byte) {
        // A write that finds no answer to compose its other byte from is
        // told as every refusal is, naming its field.
        byte_write_refused = [](const QString& why) { say_refusal(why); };
        accoda_byte(reg, fc == kWriteHighByte ? 1 : 0, value, ask, byte_field);
    } else if (target.link == WriteTarget::Link::Tcp)
        accoda_comando(fc, reg, value, ask);
    else
        RS485_put_queue_query(static_cast<qint16>(target.slave), static_cast<qint16>(fc), static_cast<qint16>(reg),
                              static_cast<qint16>(value));
    refusal_overtaken();
    return true;
}

bool security_password_given()
{
    if (!security_password_hooks.ask || !security_password_hooks.accepts)
        return false;
    const std::optional<QString> typed = security_password_hooks.ask(kSecurityPasswordPrompt);
    return typed && security_password_hooks.accepts(typed->toUpper());
}

bool write_gate_passes(WriteGate gate, bool guarded)
{
    if (!guarded)
        return true;
    switch (gate) {
    case WriteGate::None:
        return true;
    case WriteGate::Permission:
        return abilita_RW;
    case WriteGate::SecurityPassword:
        return security_gate_passes();
    }
    return false;
}
