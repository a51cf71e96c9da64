/*
 * Drives the two connection windows by control name: fill writes the boxes, press_open ends in
 * click and bring_to_front in to_front. Each call looks the window up again in the registry, so no
 * widget pointer is kept that could outlive its window.
 */
#include "mainwin/connecttargets.h"

#include "mainwin/windowregistry.h"

#include <QAbstractButton>
#include <QVariant>
#include <QWidget>

// show is called only when the window is not loaded yet, so filling a loaded one does not show it
// again.
QWidget* RegistryWindowControls::window() const
{
    if (QWidget* w = registry_.loaded(window_))
        return w;
    return registry_.show(window_);
}

// Writes the "text" property by name, so the box may be of any class that has one.
void RegistryWindowControls::set_box(const QString& control, const QString& text) const
{
    QWidget* w = window();
    // The current-customer fields are blank-padded; the boxes take the value alone.
    if (QWidget* box = w ? w->findChild<QWidget*>(control) : nullptr)
        box->setProperty("text", text.trimmed());
}

// Only clicked is emitted; slots on pressed, released or toggled do not run.
void RegistryWindowControls::click(const QString& button) const
{
    QWidget* w = window();
    // The button's action runs even while the main window is still disabled
    // (the start-up connects before the splash ends), which click() refuses.
    if (auto* b = w ? w->findChild<QAbstractButton*>(button) : nullptr)
        emit b->clicked(false);
}

void RegistryWindowControls::to_front() const
{
    registry_.show(window_);
}

RegistryTcpConnect::RegistryTcpConnect(WindowRegistry& registry)
    : RegistryConnectWindow(registry, QStringLiteral("Connect"))
{
}

// Each box is written on every call, so an empty field clears what an earlier fill left.
void RegistryTcpConnect::fill(const TcpConnectFields& f)
{
    controls_.set_box(QStringLiteral("Host_IP_Add"), f.host);
    controls_.set_box(QStringLiteral("Host_IP_Port"), f.port);
    controls_.set_box(QStringLiteral("Passwd_RO"), f.Passwd_RO);
    controls_.set_box(QStringLiteral("Passwd_RW"), f.Passwd_RW);
    controls_.set_box(QStringLiteral("Passwd_URO"), f.Passwd_URO);
    controls_.set_box(QStringLiteral("Passwd_URW"), f.Passwd_URW);
}

RegistryRs485Connect::RegistryRs485Connect(WindowRegistry& registry)
    : RegistryConnectWindow(registry, QStringLiteral("Connect_RS485"))
{
}

void RegistryRs485Connect::fill(const QString& comport, const QString& slave_id)
{
    controls_.set_box(QStringLiteral("comport"), comport);
    controls_.set_box(QStringLiteral("RS485_ID"), slave_id);
}
