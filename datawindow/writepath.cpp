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
#include <QMdiSubWindow>
#include <QSet>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

SecurityPasswordHooks security_password_hooks;

namespace {

// The panel shows refusals, each until its own field is written or refused
// again, or its window goes.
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
// The window of the field written last to each register, likewise.
QHash<int, QObject*>& register_windows()
{
    // Each is taken out as its window goes (watch_window).
    static QHash<int, QObject*> windows;
    return windows;
}

// One refusal on the panel: its text, the register (and the module, where
// the text names one) it stands for, and the window of its field.
struct Refusal {
    QString text;
    int reg = -1;    // -1: the text names no register
    int slave = -1;  // -1: no module named
    bool coil = false;
    const QObject* window = nullptr; // compared only, never used
};

std::vector<Refusal>& refusals()
{
    // Told on one status bar: another one (a new main window) starts afresh.
    static std::vector<Refusal> told;
    static const StatusBarSink* told_on = nullptr;
    if (told_on != link_ports.StatusBar1) {
        told.clear();
        told_on = link_ports.StatusBar1;
        refusal_on_panel = false;
    }
    return told;
}

// The field being left now, whose window a refusal said meanwhile is of.
const QWidget*& field_being_left()
{
    static const QWidget* field = nullptr;
    return field;
}

// The window a field lies in: the one that goes when it is closed, else its
// frame in the main window, else its own top-level window.
QObject* window_of(const QWidget* field)
{
    for (QWidget* p = field ? field->parentWidget() : nullptr; p; p = p->parentWidget())
        if (p->testAttribute(Qt::WA_DeleteOnClose) || qobject_cast<QMdiSubWindow*>(p))
            return p;
    return field ? field->window() : nullptr;
}

// The register (and module) a refusal's text stands for.
void read_key(Refusal& r)
{
    static const QRegularExpression of_module(QStringLiteral("\\b(Register|Coil) (\\d+) of ID (\\d+)"));
    static const QRegularExpression by_caption(QStringLiteral("\\(register (\\d+)\\)"));
    static const QRegularExpression by_number(QStringLiteral("\\bRegister (\\d+)"));
    if (const QRegularExpressionMatch m = of_module.match(r.text); m.hasMatch()) {
        r.coil = m.captured(1) == QLatin1String("Coil");
        r.reg = m.captured(2).toInt();
        r.slave = m.captured(3).toInt();
    } else if (const QRegularExpressionMatch c = by_caption.match(r.text); c.hasMatch()) {
        r.reg = c.captured(1).toInt();
    } else if (const QRegularExpressionMatch n = by_number.match(r.text); n.hasMatch()) {
        r.reg = n.captured(1).toInt();
    }
}

bool same_field(const Refusal& a, const Refusal& b)
{
    return a.reg >= 0 && a.reg == b.reg && a.coil == b.coil && (a.slave < 0 || b.slave < 0 || a.slave == b.slave);
}

// The panel shows every refusal still standing, one a line, oldest first.
void show_refusals()
{
    const std::vector<Refusal>& told = refusals();
    if (told.empty() && !refusal_on_panel)
        return;
    QStringList lines;
    for (const Refusal& r : told)
        lines.append(r.text);
    set_status_panel(kDropStatusPanel, lines.join(QLatin1Char('\n')));
    refusal_on_panel = !told.empty();
}

// A window's refusals go with it.
void watch_window(QObject* window)
{
    static QSet<QObject*> watched;
    if (!window || watched.contains(window))
        return;
    watched.insert(window);
    QObject::connect(window, &QObject::destroyed, [window] {
        watched.remove(window);
        register_windows().removeIf([window](const auto& held) { return held.value() == window; });
        std::vector<Refusal>& told = refusals();
        told.erase(std::remove_if(told.begin(), told.end(), [window](const Refusal& r) { return r.window == window; }),
                   told.end());
        show_refusals();
    });
}

} // namespace

RefusalField::RefusalField(const QWidget* field) : before_(field_being_left())
{
    field_being_left() = field;
}

RefusalField::~RefusalField()
{
    field_being_left() = before_;
}

void say_refusal(const QString& why, const QWidget* field)
{
    Refusal r;
    r.text = with_field_caption(why);
    read_key(r);
    if (!field)
        field = field_being_left();
    QObject* window = field ? window_of(field) : register_windows().value(r.reg);
    if (window) {
        r.window = window;
        watch_window(window);
    }
    std::vector<Refusal>& told = refusals();
    // Refused again: the new word stands in the old one's place.
    told.erase(std::remove_if(told.begin(), told.end(),
                              [&r](const Refusal& o) { return same_field(o, r) || o.text == r.text; }),
               told.end());
    told.push_back(std::move(r));
    show_refusals();
}

void name_register_field(const QWidget* field, int reg)
{
    const QString caption = field_caption(field);
    if (caption.isEmpty())
        register_captions().remove(reg);
    else
        register_captions().insert(reg, caption);
    if (QObject* window = window_of(field)) {
        register_windows().insert(reg, window);
        watch_window(window);
    } else
        register_windows().remove(reg);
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

QString whole_numbers_word(const QWidget* field, int reg, QChar point)
{
    const QString reason = QStringLiteral("whole numbers only, \"%1\" refused").arg(point);
    return reg < 0 ? field_named(field, reason) : refusal_word(field, reg, reason);
}

QString outside_range_word(const QWidget* field, int reg, const QString& text, int low, int high)
{
    return refusal_word(field, reg,
                        QStringLiteral("\"%1\" outside %2 to %3").arg(text.trimmed()).arg(low).arg(high));
}

void refusal_written(int reg, int slave, int fc)
{
    // A read, by any road, writes nothing.
    constexpr int kFirstWriteCode = 5;
    if (fc < kFirstWriteCode)
        return;
    Refusal written;
    written.reg = reg;
    written.slave = slave;
    written.coil = fc == 5 || fc == 15;
    std::vector<Refusal>& told = refusals();
    told.erase(std::remove_if(told.begin(), told.end(),
                              [&written](const Refusal& r) { return r.reg < 0 || same_field(r, written); }),
               told.end());
    show_refusals();
}

bool write_link_up(const WriteTarget& target)
{
    return target.link == WriteTarget::Link::Tcp ? connesso_TCP : connesso_RS485;
}

void byte_write_from(const QWidget* field)
{
    next_byte_field = field_caption(field);
}

namespace {
quint64 queued_so_far = 0;
} // namespace

quint64 writes_queued()
{
    return queued_so_far;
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
    refusal_written(reg, target.link == WriteTarget::Link::Tcp ? -1 : target.slave, one_byte ? 6 : fc);
    ++queued_so_far;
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
