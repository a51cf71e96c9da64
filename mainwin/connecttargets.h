#pragma once
// The connection windows as the automatic connection reaches them: through
// the main window's registry, by the names of their controls (the boxes
// Host_IP_Add, Host_IP_Port, Passwd_RO ... of Connect, comport and RS485_ID
// of Connect_RS485, the Open button Command1 of both). A window that is not
// registered, or lacks a control, is skipped for that step.

#include "mainwin/autoconnect.h"

#include <QString>

class QWidget;
class WindowRegistry;

// One registered window's controls, found by name.
class RegistryWindowControls {
public:
    RegistryWindowControls(WindowRegistry& registry, const QString& window) : registry_(registry), window_(window) {}

    // The window, created when first used; nullptr when nobody registered it.
    QWidget* window() const;
    void set_box(const QString& control, const QString& text) const;
    // Runs the button's action, also while the main window is disabled.
    void click(const QString& button) const;
    void to_front() const;

private:
    WindowRegistry& registry_;
    QString window_;
};

// Open and front for either connection window.
template <class Target>
class RegistryConnectWindow : public Target {
public:
    RegistryConnectWindow(WindowRegistry& registry, const QString& window) : controls_(registry, window) {}
    void press_open() override { controls_.click(QStringLiteral("Command1")); }
    void bring_to_front() override { controls_.to_front(); }

protected:
    RegistryWindowControls controls_;
};

class RegistryTcpConnect final : public RegistryConnectWindow<TcpConnectTarget> {
public:
    explicit RegistryTcpConnect(WindowRegistry& registry);
    void fill(const TcpConnectFields& fields) override;
};

class RegistryRs485Connect final : public RegistryConnectWindow<Rs485ConnectTarget> {
public:
    explicit RegistryRs485Connect(WindowRegistry& registry);
    void fill(const QString& comport, const QString& slave_id) override;
};
