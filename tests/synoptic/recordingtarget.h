/*
 * Records what a synoptic refresh writes through SynopticTarget, so that it can be compared
 * without drawing anything. Calls about a control array go through touched(), which creates its
 * record on first use and notes the name in order. A later write replaces the earlier value of the
 * same field, while state codes are appended and keep their sequence. State codes and status
 * panels are held apart and leave no entry in order.
 */
#pragma once
// A refresh target that keeps what the refresh wrote, by control array.

#include "synoptic/runtimetables.h"
#include "synoptic/timedbox.h"

#include <QHash>
#include <QMap>
#include <QStringList>

struct RecordedControl {
    QMap<int, QString> text; // by element; -1 every element
    QColor back;
    // An unset optional means the refresh never wrote the property, which differs from having
    // written false or 0.
    std::optional<bool> lamps;
    QMap<int, bool> lamp; // by element
    std::optional<bool> buttons_bit;
    std::optional<bool> shown;
    std::optional<int> bar;
    TimedBox timed;
    std::optional<bool> animation;
};

class RecordingTarget final : public SynopticTarget {
public:
    void set_text(const QString& array, const QString& text, int index) override
    {
        touched(array).text[index] = text;
    }
    void set_back(const QString& array, const QColor& colour) override { touched(array).back = colour; }
    void set_lamps(const QString& array, bool on) override { touched(array).lamps = on; }
    void set_lamp(const QString& array, int index, bool on) override { touched(array).lamp[index] = on; }
    void set_buttons(const QString& array, bool bit) override { touched(array).buttons_bit = bit; }
    void set_shown(const QString& array, bool shown) override { touched(array).shown = shown; }
    void set_bar(const QString& array, int value) override { touched(array).bar = value; }
    void timed_box(const QString& array, qint32 en, qint16 TL, qint16 TP) override
    {
        // The stored box goes back in as the previous state, so successive calls build on each
        // other.
        RecordedControl& c = touched(array);
        c.timed = SET_STAT_TL_TP(c.timed, en, TL, TP);
        c.text[-1] = c.timed.text;
        if (c.timed.back)
            c.back = *c.timed.back;
    }
    void animation(const QString& name, bool on) override { touched(name).animation = on; }
    void state_picture(qint16 code) override { state_codes.append(code); }
    void status_panel(int n, const QString& text) override { panels[n] = text; }

    // Text of every element (or of one element).
    QString text(const QString& array, int index = -1) const { return controls.value(array).text.value(index); }

    QHash<QString, RecordedControl> controls;
    QStringList order; // arrays in the order they were first written
    QList<qint16> state_codes;
    QMap<int, QString> panels;

private:
    RecordedControl& touched(const QString& array)
    {
        // Must be tested before operator[] below, which inserts the missing record.
        if (!controls.contains(array))
            order.append(array);
        return controls[array];
    }
};
