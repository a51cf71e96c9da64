/*
 * Provides the window that reads a bus meter, changes its address or scans the bus through a
 * chosen serial port. Each button stores the port number and settings, then calls one of the
 * functions in mbus_operations inside run_transfer. Events can arrive while a transfer waits, so
 * further clicks and a close request must cope with one under way: transfers are counted, and a
 * close is put off until the count is back at zero. Port number, last settings and the operations
 * live outside the window and outlast it.
 */
#include "devices/mbusconnect.h"

#include "coreui/windowframe.h"
#include "core/programsettings.h"
#include "core/wait.h"
#include "coreui/languageui.h"
#include "datawindow/twips.h"
#include "devices/mbusmeter.h"
#include "devices/mbusport.h"
#include "devices/mbustreeview.h"
#include "link/linkports.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTextCursor>

#include <limits>

// Zero means that no port has been used yet; a new window then keeps the 1 its port box is built
// with.
qint16 MBus_comport = 0;
// The buttons call through this table, so the operations can be exchanged without touching the
// window.
MBusOperations mbus_operations = mbus_master_operations();

namespace {

// The settings of the port's last opening from the window, for a double
// click that opens it again.
QString last_settings;

constexpr int kFastTimer4Ms = 100;
constexpr int kWindowWidth = 9720; // twips
constexpr int kWindowHeight = 9600;

// The numeric value of a box that holds digits only: 0 when empty, the
// largest int when too long.
int numeric_value(const QLineEdit* box)
{
    const QString text = box->text().trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    // Two cases end at the limit: a text too long for 64 bits fails to convert, and one such as
    // 99999999999 converts but exceeds an int. Callers narrow the result further where they need
    // to.
    const qlonglong v = text.toLongLong(&ok);
    if (!ok || v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

QLineEdit* digit_box(QWidget* parent, const char* name, const char* text)
{
    auto* box = new QLineEdit(QLatin1String(text), parent);
    box->setObjectName(QLatin1String(name));
    // Restricts typing to digits but accepts an empty box, which is why numeric_value has to deal
    // with one.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
    return box;
}

QLabel* label(QWidget* parent, const char* name, const char* text, const TwipsRect& r)
{
    auto* l = new QLabel(QLatin1String(text), parent);
    l->setObjectName(QLatin1String(name));
    set_twips_geometry(l, r);
    return l;
}

} // namespace

MBusOperations mbus_master_operations()
{
    return {MBus_read_meter, MBus_change_address, MBus_scan};
}

// Puts back the state that survives the window, so the next window opened starts as the first one
// did.
void reset_mbus_connect_state()
{
    MBus_comport = 0;
    last_settings.clear();
    mbus_operations = mbus_master_operations();
}

Connect_MetetrBus::Connect_MetetrBus(QWidget* parent) : QWidget(parent)
{
    setObjectName(kMBusConnectWindow);
    setWindowTitle(QStringLiteral("Meterbus connect"));
    build();
    set_objet_on_form(this, program_settings.font_text_combo, program_settings.font_text_label,
                      program_settings.font_button_tabs);
    cancella_campi();
    comm_mode_->addItems({QStringLiteral("300,E,8,1"), QStringLiteral("2400,E,8,1"), QStringLiteral("9600,E,8,1")});
    comm_mode_->setCurrentIndex(1);
    // Checking the box in code emits no clicked signal, so the handler is called directly to bring
    // MBus_log in line with it.
    Abilita_LOg_Click();
    set_mbus_traffic(this);
    resize(twips_to_px(kWindowWidth), twips_to_px(kWindowHeight));
    // Resizing a window that is not yet shown delivers no resize event at once, so the layout is
    // done here.
    redraw_form();
    if (MBus_comport > 0)
        comport_->setText(QString::number(MBus_comport));
    // Needed although the port box has a textChanged handler: no signal comes when the number is
    // left alone or is already 1.
    show_device();
}

void Connect_MetetrBus::show_device()
{
    device_->setText(serial_device_caption(MSComm2(), comport_->text()));
}

Connect_MetetrBus::~Connect_MetetrBus()
{
    // Unregisters only itself. If another window has registered for the traffic since, that
    // registration stays.
    if (mbus_traffic() == this)
        set_mbus_traffic(nullptr);
}

void Connect_MetetrBus::build()
{
    frame1_ = new QGroupBox(QStringLiteral("Meterbus connect"), this);
    frame1_->setObjectName(QStringLiteral("Frame1"));
    set_twips_geometry(frame1_, {0, 100, 9480, 3120});

    label(frame1_, "Label_comport", "Com Port (1..4):", {120, 330, 1800, 255});
    comport_ = digit_box(frame1_, "comport", "1");
    set_twips_geometry(comport_, {1980, 285, 615, 315});
    label(frame1_, "Label_comm_mode", "Com mode:", {2760, 330, 1080, 255});
    comm_mode_ = new QComboBox(frame1_);
    comm_mode_->setObjectName(QStringLiteral("comm_mode"));
    set_twips_geometry(comm_mode_, {3840, 270, 1620, 345});
    log_ = new QCheckBox(QStringLiteral("Log enable"), frame1_);
    log_->setObjectName(QStringLiteral("Abilita_LOg"));
    log_->setChecked(true);
    set_twips_geometry(log_, {5640, 300, 1500, 285});
    auto* scan = new QPushButton(QStringLiteral("Scan MeterBus Device"), frame1_);
    scan->setObjectName(QStringLiteral("Scan_RS485_device"));
    set_twips_geometry(scan, {7200, 240, 2160, 405});

    label(frame1_, "Label_RS485_ID", "ID (1..250):", {120, 810, 1800, 255});
    rs485_id_ = digit_box(frame1_, "RS485_ID", "254");
    set_twips_geometry(rs485_id_, {1980, 765, 615, 315});
    auto* read = new QPushButton(QStringLiteral("Read Meter"), frame1_);
    read->setObjectName(QStringLiteral("Command1"));
    set_twips_geometry(read, {2760, 720, 1560, 405});
    label(frame1_, "Label_NEW_ID", "NEW ID (1..250):", {4560, 810, 1800, 255});
    new_id_ = digit_box(frame1_, "NEW_ID", "10");
    set_twips_geometry(new_id_, {6420, 765, 615, 315});
    auto* change = new QPushButton(QStringLiteral("Change ID"), frame1_);
    change->setObjectName(QStringLiteral("Command2"));
    set_twips_geometry(change, {7200, 720, 2160, 405});

    // The device the port number means, under the port's row.
    device_ = label(frame1_, "comport_device", "", {120, 1200, 9240, 255});

    box_ = new QPlainTextEdit(frame1_);
    box_->setObjectName(QStringLiteral("LogTxTr_Hex"));
    box_->setReadOnly(true);
    box_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    set_twips_geometry(box_, {120, 1500, 9240, 1500});

    frame_tree_ = new MBusTreeFrame(QStringLiteral("MeterBus device found"), this);

    connect(comport_, &QLineEdit::textChanged, this, [this] { show_device(); });
    connect(read, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(change, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(scan, &QPushButton::clicked, this, [this] { Scan_RS485_device_Click(); });
    connect(log_, &QCheckBox::clicked, this, [this] { Abilita_LOg_Click(); });
    connect(frame_tree_->tree(), &QTreeWidget::itemDoubleClicked, this, [this] { TreeView1_DblClick(); });
}

QPushButton* Connect_MetetrBus::button(const QString& name) const
{
    // Gives null when no button has this object name.
    return findChild<QPushButton*>(name);
}

MBusTreeView* Connect_MetetrBus::TreeView1() const
{
    return frame_tree_->tree();
}

QString Connect_MetetrBus::settings_text() const
{
    return comm_mode_->currentText().trimmed();
}

void Connect_MetetrBus::redraw_form()
{
    QWidget* outer = window_frame(this);
    // A minimised window has no useful size to lay out from.
    if (outer->isMinimized())
        return;
    const int width = px_to_twips(outer->width());
    const int height = px_to_twips(outer->height());
    const int frame1_height = twips_geometry(frame1_).height;
    set_twips_geometry(frame1_, {0, 100, twips_geometry(frame1_).width, frame1_height});
    // The tree takes what the fixed upper frame leaves. For an outer size of 9720 by 9600 and a
    // frame 3120 high it starts at 3200 and is 9520 wide and 5880 high.
    frame_tree_->place(0, frame1_height + 80, width - 200, height - frame1_height - 600);
}

void Connect_MetetrBus::cancella_campi()
{
    frame_tree_->tree()->clear();
    set_traffic_text(QString());
}

void Connect_MetetrBus::tree_add_header()
{
    frame_tree_->tree()->fill(mbus_meter_tree(MBus_meter));
}

void Connect_MetetrBus::run_transfer(const std::function<void()>& transfer)
{
    // A count rather than a flag, because a click handled while a transfer waits can enter here
    // again. Only the outermost call brings it back to zero and carries out a postponed close.
    ++transfers_;
    transfer();
    --transfers_;
    if (transfers_ == 0 && close_pending_) {
        // Cleared before closing, since the close leads to closeEvent again, which now finds no
        // transfer and goes through. Closing comes last so that no member is touched afterwards.
        close_pending_ = false;
        mbus_close_window(this);
    }
}

bool Connect_MetetrBus::transfer_waiting() const
{
    // The second test also catches a transfer that was not started through this window's
    // run_transfer.
    return transfers_ > 0 || mbus_busy();
}

void Connect_MetetrBus::Command1_Click()
{
    // A click refused because a transfer waits leaves that transfer's trace.
    if (!transfer_waiting())
        set_traffic_text(QString());
    // The limit keeps the number within 16 bits: 40000 is stored as 32767, where a bare cast would
    // turn it negative.
    MBus_comport = static_cast<qint16>(std::min(numeric_value(comport_), 32767));
    last_settings = settings_text();
    run_transfer([this] {
        mbus_operations.read_meter(QString::number(MBus_comport), settings_text(), numeric_value(rs485_id_));
        // Runs after the read has returned, because the tree is filled from the shared MBus_meter
        // record and not from a result handed back.
        tree_add_header();
    });
}

void Connect_MetetrBus::Command2_Click()
{
    // As with reading, the trace of a transfer still waiting is kept. The tree is left alone here,
    // since a change of address brings no new meter data.
    if (!transfer_waiting())
        set_traffic_text(QString());
    MBus_comport = static_cast<qint16>(std::min(numeric_value(comport_), 32767));
    last_settings = settings_text();
    run_transfer([this] {
        mbus_operations.change_address(QString::number(MBus_comport), settings_text(), numeric_value(rs485_id_),
                                       numeric_value(new_id_));
    });
}

void Connect_MetetrBus::Scan_RS485_device_Click()
{
    MBus_comport = static_cast<qint16>(std::min(numeric_value(comport_), 32767));
    // Pressed during a scan it stops the scan. A port left open by a read
    // stops nothing: the scan starts (it opens the port afresh).
    SerialLine* line = MSComm2();
    // Closing the line is what stops the scan; the earlier call that started it then returns and
    // clears scanning_ itself.
    if (scanning_) {
        if (line)
            line->close();
        return;
    }
    if (!transfer_waiting())
        frame_tree_->tree()->clear();
    last_settings = settings_text();
    // Must be worked out before run_transfer, which raises the count and would make
    // transfer_waiting true. If a read is already waiting, this is false, so the next press is not
    // mistaken for a request to stop a scan.
    const bool starts = !transfer_waiting();
    run_transfer([this, starts] {
        scanning_ = starts;
        mbus_operations.scan(comport_->text(), settings_text());
        scanning_ = false;
    });
}

void Connect_MetetrBus::Abilita_LOg_Click()
{
    MBus_log = log_->isChecked() ? 1 : 0;
}

void Connect_MetetrBus::TreeView1_DblClick()
{
    SerialLine* line = MSComm2();
    // Reopens the port with what the last button press stored. Before any such press the settings
    // are empty and nothing is opened.
    if (line && !line->is_open() && MBus_comport > 0 && !last_settings.isEmpty())
        line->open(QString::number(MBus_comport), last_settings);
    if (link_ports.Timer4)
        link_ports.Timer4->set_interval(kFastTimer4Ms);
    // Override cursors are stacked, so one restore would uncover the next; the loop removes them
    // all.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    process_pending_events();
}

void Connect_MetetrBus::append_traffic(const QString& text)
{
    traffic_ += text;
    QString shown = text;
    shown.remove(QLatin1Char('\r'));
    // A cursor of its own on the document adds text at the end without disturbing the reader's
    // selection. The view does not follow such an insert by itself, hence the scroll below.
    QTextCursor cursor(box_->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(shown);
    box_->verticalScrollBar()->setValue(box_->verticalScrollBar()->maximum());
}

void Connect_MetetrBus::set_traffic_text(const QString& text)
{
    // traffic_ keeps the text as received, carriage returns included, while the box shows it
    // without them.
    traffic_ = text;
    QString shown = text;
    shown.remove(QLatin1Char('\r'));
    box_->setPlainText(shown);
}

void Connect_MetetrBus::closeEvent(QCloseEvent* event)
{
    // Closing the port ends a transfer under way; the window stays until it
    // has returned.
    if (SerialLine* line = MSComm2())
        line->close();
    if (transfers_ > 0) {
        // run_transfer reads this mark when the last transfer returns and then closes the window.
        close_pending_ = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void Connect_MetetrBus::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Lays the window out for the new size, since the tree frame is placed by hand and not by a
    // layout.
    redraw_form();
}
