/*
 * Shows the M-Bus meter table held for the controller as a tree and keeps it current with two
 * timers that hand over to each other. Opening the window, or pressing the resend button, asks for
 * the cells and starts Timer1, which polls until a link is up and the cells are read, then fills
 * the tree and starts the watch timer. From then on the watch compares the held table with the
 * nodes shown and refills the tree on a difference. The rescan and transmit buttons take no part
 * in this: they only queue coil writes.
 */
#include "devices/mbusio.h"

#include "coreui/windowframe.h"
#include "core/programsettings.h"
#include "coreui/languageui.h"
#include "datawindow/twips.h"
#include "datawindow/writepath.h"
#include "devices/mbustree.h"
#include "devices/mbustreeview.h"
#include "link/datamap_arrays.h"
#include "link/richieste.h"
#include "link/rs485ident.h"
#include "link/tcplink.h"

#include <QPushButton>

namespace {

constexpr int kWindowWidth = 9600; // twips
constexpr int kWindowHeight = 9000;
// The frame ends this far above the window's inner bottom edge.
constexpr int kFrameBottomMargin = 100;
constexpr int kFcWriteCoil = 5;

QPushButton* make_button(QWidget* parent, const char* name, const char* text, const TwipsRect& r)
{
    auto* b = new QPushButton(QLatin1String(text), parent);
    b->setObjectName(QLatin1String(name));
    set_twips_geometry(b, r);
    return b;
}

} // namespace

MBUS_IO::MBUS_IO(QWidget* parent) : QWidget(parent)
{
    setObjectName(kMBusIOWindow);
    setWindowTitle(QStringLiteral("M-Bus device"));
    resend_ = make_button(this, "CMD_resend_Mbus", "Ritrasmetti dati meterbus", {120, 120, 2880, 375});
    rescan_ = make_button(this, "CMD_rescan_Mbus", "Rescan Mbus", {3120, 120, 2880, 375});
    transmit_ = make_button(this, "CMD_transmit", "Ritrasmetti dati SQL", {6120, 120, 2880, 375});
    rescan_->hide();
    transmit_->hide();
    frame_tree_ = new MBusTreeFrame(QStringLiteral("MeterBus device avalable"), this);
    connect(resend_, &QPushButton::clicked, this, [this] { CMD_resend_Mbus_Click(); });
    connect(rescan_, &QPushButton::clicked, this, [this] { CMD_rescan_Mbus_Click(); });
    connect(transmit_, &QPushButton::clicked, this, [this] { CMD_transmit_Click(); });
    timer1_.setObjectName(QStringLiteral("Timer1"));
    timer1_.setInterval(kMBusIOTickMs);
    connect(&timer1_, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    watch_.setObjectName(QStringLiteral("table_watch"));
    watch_.setInterval(kMBusIOTickMs);
    connect(&watch_, &QTimer::timeout, this, [this] { watch_table(); });

    set_objet_on_form(this, program_settings.font_text_combo, program_settings.font_text_label,
                      program_settings.font_button_tabs);
    cancella_campi();
    resize(twips_to_px(kWindowWidth), twips_to_px(kWindowHeight));
    // A widget not yet shown gets its resize event only when it is shown, so the frame is placed
    // here explicitly.
    redraw_form();
    cells_.ask();
    timer1_.start();
    // Both buttons were hidden above, so outside this mode they exist but stay out of sight.
    if (program_settings.modo_E) {
        transmit_->show();
        rescan_->show();
    }
}

MBUS_IO::~MBUS_IO()
{
    timer1_.stop();
    watch_.stop();
}

QPushButton* MBUS_IO::button(const QString& name) const
{
    // Matches the object name given in make_button; an unknown name yields null.
    return findChild<QPushButton*>(name);
}

MBusTreeView* MBUS_IO::TreeView1() const
{
    return frame_tree_->tree();
}

void MBUS_IO::redraw_form()
{
    QWidget* outer = window_frame(this);
    if (outer->isMinimized())
        return;
    // The transmit button serves as the measure of the button row even while hidden, since hiding
    // keeps its geometry. With top 120 and height 375 the frame starts at about 675 twips.
    const TwipsRect t = twips_geometry(transmit_);
    const int top = t.top + t.height + 180;
    // The designed height (the window's less 600) would run past the inner
    // bottom edge; the frame stops short of it.
    const int height = std::min(px_to_twips(outer->height()) - 600, px_to_twips(this->height()) - top -
                                                                         kFrameBottomMargin);
    frame_tree_->place(0, top, px_to_twips(outer->width()) - 200, height);
}

void MBUS_IO::cancella_campi()
{
    frame_tree_->tree()->clear();
}

void MBUS_IO::tree_add_header()
{
    frame_tree_->tree()->fill(meterbus_device_tree(Meterbus_device));
}

void MBUS_IO::form_cmd_to_slave(int fc, int reg, int value)
{
    queue_write(WriteTarget{}, fc, reg, value);
}

void MBUS_IO::Timer1_Timer()
{
    // Until both conditions hold the timer simply keeps ticking, so a link that comes up late
    // still gets its table drawn.
    if ((connesso_TCP || connesso_RS485) && cells_.all_read()) {
        timer1_.stop();
        tree_add_header();
        watch_.start();
    }
}

void MBUS_IO::watch_table()
{
    // A new read of the table under way is drawn by Timer1 once whole; with
    // no controller connected the table shown stays.
    if (timer1_.isActive() || !(connesso_TCP || connesso_RS485))
        return;
    MBusTree table = meterbus_device_tree(Meterbus_device);
    if (table != frame_tree_->tree()->nodes())
        frame_tree_->tree()->fill(table);
}

void MBUS_IO::CMD_resend_Mbus_Click()
{
    // The tree is not cleared, so the old table stays visible until Timer1 refills it. The watch
    // timer may still be running; its ticks do nothing while Timer1 is active.
    cells_.ask();
    timer1_.start();
}

void MBUS_IO::CMD_rescan_Mbus_Click()
{
    form_cmd_to_slave(kFcWriteCoil, kCoilRescanMBus, 1);
}

void MBUS_IO::CMD_transmit_Click()
{
    form_cmd_to_slave(kFcWriteCoil, kCoilTransmitSql, 1);
}

void MBUS_IO::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    redraw_form();
}
