/*
 * Synthetic mouse and key events go straight to a widget through sendEvent, so its handlers have
 * finished when a helper returns. The helpers are free functions, usable from tests built on other
 * fixtures too. The fixture class guards program-wide records: a test fills them, calls open(),
 * drives the window and reads its controls back. The readers go through w, so open() must come
 * before them.
 */
#pragma once
// The boiler window's test fixture: the shared records saved and reset around
// each test, a window opened offscreen, and small readers of its controls.

#include "core/vocabulary.h"
#include "datawindow/lamp.h"
#include "link/boilerlayout.h"
#include "link/datamap_runtime.h"
#include "link/identity.h"
#include "link/richieste.h"
#include "link/rs485ident.h"
#include "link/tcplink.h"
#include "synoptic/boilerwindow.h"
#include "synoptic/drawings.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>

// Sends the double-click event alone, without the press and release that precede it on a real
// screen.
inline void double_click(QWidget* w)
{
    const QPointF at(5, 5);
    QMouseEvent e(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// A key pressed and released on the target.
inline void key(QWidget* target, int k, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

inline void mouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &e);
}

// A left-button drag of an element by (dx, dy) pixels from (5, 5).
inline void drag(QWidget* element, int dx, int dy)
{
    // Points are local to the element, and the global point is worked out anew for each event. If
    // the move handler shifts the element, the release lands further along the screen, so read
    // pos() afterwards for the real place.
    mouse(element, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    mouse(element, QEvent::MouseMove, {5.0 + dx, 5.0 + dy}, Qt::NoButton, Qt::LeftButton);
    mouse(element, QEvent::MouseButtonRelease, {5.0 + dx, 5.0 + dy}, Qt::LeftButton, Qt::NoButton);
}

// A left-button click on an element, which selects it.
inline void click_element(QWidget* element)
{
    mouse(element, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    mouse(element, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
}

// How much of the layout drawing the panel shows: of the drawing's coloured
// pixels that no element covers, sampled every other pixel, the share that
// the panel's picture shows in the drawing's colour (0 for a blank panel).
inline double drawing_shown(QWidget* panel)
{
    const QImage shot = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage drawn(shot.size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels; after this fill, white means "nothing drawn here".
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    paint_shapes(painter, layout_drawing().shapes);
    painter.end();
    // Child geometry is in panel coordinates, the same as the picture's pixels, so no mapping is
    // needed.
    QRegion covered;
    for (const QWidget* c : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!c->isHidden())
            covered += c->geometry();
    int same = 0;
    int all = 0;
    for (int y = 2; y < shot.height() - 2; y += 2)
        for (int x = 2; x < shot.width() - 2; x += 2) {
            const QColor want = drawn.pixelColor(x, y);
            // Counting white background would let a blank panel score high.
            if (want == QColor(Qt::white) || covered.contains(QPoint(x, y)))
                continue;
            ++all;
            // The match is exact: with 200 sampled pixels, 180 equal ones give 0.9, which fails a
            // test asking for more than 0.9.
            same += shot.pixelColor(x, y) == want;
        }
    return all ? static_cast<double>(same) / all : 0;
}

class BoilerWindow : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        saved_requests_ = richieste_query;
        saved_identity_ = scheda_connessa;
        saved_schema_ = schema_caldaia;
        saved_tcp_ = connesso_TCP;
        saved_rs485_ = connesso_RS485;
        // TearDown restores these by index, so the order must stay the same in both places.
        saved_tables_ = {STR_2_stato, STR_alarm, STR_modo_BIOMASSA};
        STR_2_stato = builtin_rows(QStringLiteral("STR_2_stato"));
        STR_alarm = builtin_rows(QStringLiteral("STR_alarm"));
        STR_modo_BIOMASSA = builtin_rows(QStringLiteral("STR_modo_BIOMASSA"));
        richieste_query = {};
        reset_runtime_data();
        connesso_TCP = false;
        connesso_RS485 = false;
        scheda_connessa = {};
        // A fixed time keeps anything read from this clock the same on every run.
        clock.set(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 0)));
    }
    void TearDown() override
    {
        // The window goes first, so nothing it does while closing can touch the records restored
        // below.
        w.reset();
        richieste_query = saved_requests_;
        scheda_connessa = saved_identity_;
        schema_caldaia = saved_schema_;
        connesso_TCP = saved_tcp_;
        connesso_RS485 = saved_rs485_;
        STR_2_stato = saved_tables_[0];
        STR_alarm = saved_tables_[1];
        STR_modo_BIOMASSA = saved_tables_[2];
        reset_runtime_data();
        ServicesFixture::TearDown();
    }

    Boiler& open()
    {
        // On a second call the new window is built before the old one is destroyed, and references
        // from the earlier call become invalid.
        w = std::make_unique<Boiler>();
        w->show();
        return *w;
    }
    void connect_tcp(qint16 maker, qint16 model, qint16 tipo = 15)
    {
        // Only the records change; no socket is opened.
        connesso_TCP = true;
        scheda_connessa.tipo_scheda = tipo;
        scheda_connessa.costruttore = maker;
        scheda_connessa.modello = model;
        scheda_connessa.serial = QStringLiteral("#0011223344AA");
    }
    void blocks_read()
    {
        richieste_query[1][0] = 2;
        richieste_query[1][20] = 2;
    }
    QString text(const QString& array, int i = 0) const
    {
        // A control that is not a line edit also reads as empty text.
        if (auto* e = qobject_cast<QLineEdit*>(w->control(array, i)))
            return e->text();
        return {};
    }
    // Tests the control's own hidden flag, whatever its parent's state; the control must exist.
    bool shown(const QString& array, int i = 0) const { return !w->control(array, i)->isHidden(); }
    // The control named must be a Lamp, since the cast result is used unchecked.
    QColor lamp(const QString& array, int i) const { return dynamic_cast<Lamp*>(w->control(array, i))->colour(); }

    std::unique_ptr<Boiler> w;

private:
    RichiesteQuery saved_requests_;
    info_scheda saved_identity_;
    std::array<qint16, 2> saved_schema_;
    bool saved_tcp_ = false;
    bool saved_rs485_ = false;
    std::array<TextTable, 3> saved_tables_;
};
