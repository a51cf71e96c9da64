#pragma once
// The module windows end to end: a socat pty pair, "COM 1" at one end and the
// RTU device simulator at the other, the main window's wiring of the module
// windows, and the RS485 connection window whose device tree opens them.

#include "devices/envwindow.h"
#include "devices/iowindow.h"
#include "devices/lambdawindow.h"
#include "devices/zentawindow.h"
#include "linkui/connectrs485window.h"
#include "mainwin/quarvel_mdi.h"
#include "tests/devices/pty/rtusimpeer.h"
#include "tests/link/rtutestsupport.h"
#include "tests/support/ptypair.h"

#include "core/vocabulary.h"
#include "core/wait.h"
#include "link/rs485dialog.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

inline constexpr int kWaitMs = 5000;
inline constexpr int kTimer3TestIntervalMs = 100;
inline constexpr int kLastScannedId = 10;
inline const QString kSettings = QStringLiteral("19200,E,8,1");

class ModulesPty : public RtuFixture {
protected:
    void SetUp() override
    {
        RtuFixture::SetUp();
        QLocale::setDefault(QLocale::c());
        conversion_ = STR_input_conversion;
        STR_input_conversion = builtin_rows(QStringLiteral("STR_input_conversion"));
        ASSERT_TRUE(ptys_.start()) << "socat pty pair";
        // The main window wires the module windows; the line is the pty's.
        mdi_ = std::make_unique<Quarvel_mdi>();
        attach_MSComm1(&serial_);
        timer3_.setInterval(kTimer3TestIntervalMs);
        QObject::connect(&timer3_, &QTimer::timeout, &timer3_, &Timer3_Timer);
        link_ports.Timer3 = &real_timer3_;
        connect_ = std::make_unique<ConnectRs485Window>();
    }
    void TearDown() override
    {
        connect_.reset();
        mdi_.reset();
        rs485_dialog = {};
        timer3_.stop();
        serial_.close();
        peer_.stop();
        STR_input_conversion = conversion_;
        QLocale::setDefault(QLocale::system());
        RtuFixture::TearDown();
    }
    void start_simulator(const QByteArray& seed) { ASSERT_TRUE(peer_.start(ptys_, seed, kSettings)); }
    bool logged(const QByteArray& line) { return peer_.logged(line, kWaitMs); }
    static bool line_idle() { return RS485_query_pendenti == 0 && !RS485_occupato; }
    // Double-clicks the device's node in the tree; the window it opened.
    QWidget* open_from_tree(int slave, const QString& window)
    {
        auto* tree = connect_->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
        const auto items = tree->findItems(QStringLiteral("ID %1: ").arg(slave), Qt::MatchStartsWith);
        if (items.size() != 1)
            return nullptr;
        emit tree->itemDoubleClicked(items.front(), 0);
        return mdi_->finestre().loaded(window);
    }
    // Two ticks of the module window with the line served in between.
    template <typename Window> void two_ticks(Window* w)
    {
        w->Timer1()->stop();
        w->tick();
        ASSERT_TRUE(wait_until(line_idle, kWaitMs));
        w->tick();
    }

    // One tick of a module window, its own timer stopped.
    static void tick(QWidget* w)
    {
        if (auto* m = dynamic_cast<ModuleWindow*>(w)) {
            m->Timer1()->stop();
            m->tick();
        } else if (auto* z = dynamic_cast<MB_Zenta*>(w)) {
            z->Timer1()->stop();
            z->tick();
        }
    }
    // Scans the line and fills the connection window's tree, the climate
    // module's mode lists loaded.
    void scan_into_tree()
    {
        rs485_dialog.last_port = QStringLiteral("1");
        rs485_dialog.last_settings = kSettings;
        scan_RS485(connect_.get(), QStringLiteral("1"), kSettings, kLastScannedId);
        connect_->tree_add_header();
        for (const VocabularyTable& t : vocabulary_tables())
            *t.table = t.builtin;
    }

    PtyPair ptys_;
    RtuSimPeer peer_;
    QSerialLine serial_{SerialPortNaming{ptys_.path(), QStringLiteral("ttyS")}};
    QTimer timer3_;
    QtLinkTimer real_timer3_{&timer3_};
    std::unique_ptr<Quarvel_mdi> mdi_;
    std::unique_ptr<ConnectRs485Window> connect_;
    TextTable conversion_;
};
