/*
 * Builds the RS485 connection window and passes its button presses and tree double-clicks to the
 * dialog functions, which do the work on the line. While it exists it is registered in
 * rs485_ports, so trace text and button captions come back to it through the sink methods. Presses
 * that may talk to devices go through run_job, which counts the jobs under way. closeEvent reads
 * that count and puts off a close until the last job has returned.
 */
#include "linkui/connectrs485window.h"

#include "core/programsettings.h"
#include "coreui/languageui.h"
#include "coreui/widgetnames.h"
#include "link/rs485dialog.h"
#include "link/rtumaster.h"
#include "link/serialline.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

namespace {

constexpr int kTwipsPerPixel = 15;
const QString kCaption = QStringLiteral("Vormex RS485 connect");

// Converts a rectangle in twips to pixels by integer division, dropping fractions: 60, 345, 11550,
// 8430 becomes 4, 23, 770, 562.
QRect twips(int left, int top, int width, int height)
{
    return {left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel, height / kTwipsPerPixel};
}

int px(int twips_value)
{
    return twips_value / kTwipsPerPixel;
}

} // namespace

// The widgets must exist before anything else here runs, and the window registers itself as sink
// only after build() has bound the trace box, so text sent to it has somewhere to go.
ConnectRs485Window::ConnectRs485Window(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Connect_RS485"));
    build();
    rs485_ports.Connect_RS485 = this;
    // Load.
    cancella_campi();
    set_objet_on_form(this, program_settings.font_text_combo, program_settings.font_text_label,
                      program_settings.font_button_tabs);
    comm_mode_->addItems(rs485_settings_list());
    // The list has to be filled first, since an index set on an empty combo box selects nothing.
    comm_mode_->setCurrentIndex(kRs485DefaultSettingsIndex);
    redraw_form();
    // port_setting is a callback that may be unset; then, or when it gives 0 or less, the box
    // keeps the "1" from build().
    const qint16 port = rs485_dialog.port_setting ? rs485_dialog.port_setting() : 0;
    if (port > 0)
        comport_->setText(QString::number(port));
    // Called directly because textChanged does not fire when the text stays "1".
    show_device();
}

void ConnectRs485Window::show_device()
{
    const QString caption = serial_device_caption(rs485_ports.MSComm1, comport_->text());
    comport_device_->setText(caption);
    // The label is only 188 pixels wide, so the tooltip lets a longer caption be read whole.
    comport_device_->setToolTip(caption);
}

ConnectRs485Window::~ConnectRs485Window()
{
    // Clears the registration only if it is still this window's, so another window that has
    // registered since keeps its own.
    if (rs485_ports.Connect_RS485 == this)
        rs485_ports.Connect_RS485 = nullptr;
}

void ConnectRs485Window::build()
{
    setWindowTitle(kCaption);
    setGeometry(twips(60, 345, 11550, 8430));
    Frame1_ = new QGroupBox(kCaption, this);
    Frame1_->setObjectName(QStringLiteral("Frame1"));
    Frame1_->setGeometry(twips(0, 0, 10815, 3855));

    const auto label = [this](int index, const QString& text, const QRect& place) {
        auto* l = new QLabel(text, Frame1_);
        l->setObjectName(control_array_name(QStringLiteral("Label1"), index));
        l->setGeometry(place);
    };
    const auto number_box = [this](const char* name, const QRect& place) {
        auto* box = new QLineEdit(QStringLiteral("1"), Frame1_);
        box->setObjectName(QString::fromLatin1(name));
        box->setGeometry(place);
        // Sends the box's key presses through eventFilter() before the box handles them.
        box->installEventFilter(this);
        return box;
    };
    const auto button = [this](const char* name, const QString& text, const QRect& place) {
        auto* b = new QPushButton(text, Frame1_);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(place);
        return b;
    };
    label(63, QStringLiteral("Com Port (1..4):"), twips(120, 360, 1335, 255));
    comport_ = number_box("comport", twips(1320, 360, 615, 285));
    // The device the port number means, above it.
    comport_device_ = new QLabel(Frame1_);
    comport_device_->setObjectName(QStringLiteral("comport_device"));
    comport_device_->setGeometry(twips(120, 100, 2820, 255));
    // Connected after comport_device_ is created, because show_device() writes to that label.
    connect(comport_, &QLineEdit::textChanged, this, &ConnectRs485Window::show_device);
    label(67, QStringLiteral("Com mode:"), twips(2160, 360, 975, 255));
    comm_mode_ = new QComboBox(Frame1_);
    comm_mode_->setObjectName(QStringLiteral("comm_mode"));
    comm_mode_->setGeometry(twips(3000, 360, 2175, 315));
    Abilita_LOg_ = new QCheckBox(QStringLiteral("Log enable"), Frame1_);
    Abilita_LOg_->setObjectName(QStringLiteral("Abilita_LOg"));
    Abilita_LOg_->setGeometry(twips(3000, 120, 1455, 255));
    // Set before the toggled handler is connected, so showing the stored value does not write it
    // back.
    Abilita_LOg_->setChecked(log_enable_RS485 == 1);
    Scan_RS485_device_ = button("Scan_RS485_device", QStringLiteral("Scan RS485 Device"), twips(5280, 240, 1935, 375));
    label(0, QStringLiteral("ID (1..240):"), twips(7440, 360, 975, 255));
    RS485_ID_ = number_box("RS485_ID", twips(8280, 360, 615, 285));
    Command1_ = button("Command1", QStringLiteral("Open"), twips(9000, 240, 1695, 375));
    auto* line = new QFrame(Frame1_);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(twips(120, 720, 10680, 15));
    LogTxTr_Hex_ = new QPlainTextEdit(Frame1_);
    trace_ = TraceBox(LogTxTr_Hex_);
    LogTxTr_Hex_->setObjectName(QStringLiteral("LogTxTr_Hex"));
    LogTxTr_Hex_->setReadOnly(true);
    LogTxTr_Hex_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LogTxTr_Hex_->setGeometry(twips(120, 840, 9855, 2895));

    Frame_tree_ = new QGroupBox(QStringLiteral("RS485 Modbus Found"), this);
    Frame_tree_->setObjectName(QStringLiteral("Frame_tree"));
    Frame_tree_->setGeometry(twips(0, 3960, 10815, 4455));
    TreeView1_ = new QTreeWidget(Frame_tree_);
    TreeView1_->setObjectName(QStringLiteral("TreeView1"));
    TreeView1_->setHeaderHidden(true);
    TreeView1_->setGeometry(twips(600, 600, 4215, 3375));
    TreeView1_->installEventFilter(this);

    connect(Abilita_LOg_, &QCheckBox::toggled, this, [](bool on) { log_enable_RS485 = on ? 1 : 0; });
    connect(Command1_, &QPushButton::clicked, this, &ConnectRs485Window::press_Command1);
    connect(Scan_RS485_device_, &QPushButton::clicked, this, &ConnectRs485Window::press_scan);
    // Each item carries its node key in UserRole, put there by tree_add_header(); the visible text
    // is not used to identify a node.
    connect(TreeView1_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { nodo_selezionato_ = item->data(0, Qt::UserRole).toString(); });
    connect(TreeView1_, &QTreeWidget::itemDoubleClicked, this, &ConnectRs485Window::node_double_clicked);
}

// Returning true swallows a key press before the watched widget sees it; everything else takes the
// normal path.
bool ConnectRs485Window::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The tree takes no keys; the number boxes only digits and Backspace.
        if (watched == TreeView1_)
            return true;
        if ((watched == comport_ || watched == RS485_ID_) && !rs485_key_kept(key->text()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Stacks the two frames and fits a normal window around them. With the sizes from build(), 721 by
// 257 and 721 by 297, the window becomes 734 by 594. Minimized windows are left alone, and
// maximized or full-screen ones keep their size.
void ConnectRs485Window::redraw_form()
{
    if (isMinimized())
        return;
    Frame1_->move(0, px(100));
    Frame_tree_->move(0, Frame1_->height() + px(80));
    // This resize can re-enter through resizeEvent(); it settles because the frame heights do not
    // change here, so the second pass asks for the same size.
    if (!isMaximized() && !isFullScreen())
        resize(Frame1_->width() + px(200), Frame_tree_->height() + Frame1_->height() + px(600));
    Frame_tree_->resize(Frame1_->width(), Frame_tree_->height());
    TreeView1_->setGeometry(px(50), px(250), Frame_tree_->width() - px(200), Frame_tree_->height() - px(350));
}

void ConnectRs485Window::cancella_campi()
{
    set_trace_text(QString());
}

// Rebuilds the tree from the dialog's node list. A parent must come before its children in that
// list, because a node whose parent key is not yet known becomes a top-level item.
void ConnectRs485Window::tree_add_header()
{
    TreeView1_->clear();
    QHash<QString, QTreeWidgetItem*> roots;
    for (const Rs485TreeNode& node : rs485_tree_nodes()) {
        QTreeWidgetItem* parent_item = roots.value(node.parent_key);
        auto* item = parent_item ? new QTreeWidgetItem(parent_item) : new QTreeWidgetItem(TreeView1_);
        item->setText(0, node.text);
        item->setData(0, Qt::UserRole, node.key);
        // Only top-level items are remembered as parents, so the tree is two levels deep; a node
        // naming a child as its parent would land at the top.
        if (!parent_item)
            roots.insert(node.key, item);
    }
}

void ConnectRs485Window::append_trace(const QString& text)
{
    trace_.append(text);
}

void ConnectRs485Window::set_trace_text(const QString& text)
{
    trace_.set_text(text);
}

void ConnectRs485Window::set_command1_caption(const QString& text)
{
    set_unicode_caption(Command1_, text);
}

qsizetype ConnectRs485Window::trace_length() const
{
    return trace_.length();
}

// Jobs are counted rather than flagged, so if one starts inside another only the outermost return
// carries out a postponed close. Example: a close during a scan finds jobs_ at 1 and is put off;
// the scan returns, jobs_ drops to 0 and close() runs.
void ConnectRs485Window::run_job(const std::function<void()>& job)
{
    ++jobs_;
    job();
    --jobs_;
    if (jobs_ == 0 && close_pending_) {
        // Reset before close(), so a close that is refused this time is not tried again after some
        // later job.
        close_pending_ = false;
        close();
    }
}

void ConnectRs485Window::press_Command1()
{
    run_job([this] {
        TreeView1_->clear();
        rs485_press_open(this, comport_->text(), RS485_ID_->text(), comm_mode_->currentText());
        // The tree is refilled whatever the outcome of the press, from the nodes the dialog holds
        // at that point.
        tree_add_header();
    });
}

void ConnectRs485Window::press_scan()
{
    run_job([this] {
        // Read before the scan starts. With the port already open the current tree stays on show,
        // and is replaced only if the scan reports true.
        const bool port_was_open = RS485_port_open();
        if (!port_was_open)
            TreeView1_->clear();
        // Lets the scan change the text of its own button while it runs.
        const auto caption = [this](const QString& text) { set_unicode_caption(Scan_RS485_device_, text); };
        if (rs485_press_scan(this, comport_->text(), comm_mode_->currentText(), caption))
            tree_add_header();
    });
}

void ConnectRs485Window::node_double_clicked(QTreeWidgetItem* item)
{
    // The key is copied out before the job runs, because clearing the tree deletes its items and
    // the pointer could then dangle.
    run_job([this, key = item->data(0, Qt::UserRole).toString()] {
        nodo_selezionato_ = key;
        rs485_open_tree_node(this, nodo_selezionato_);
        unsetCursor();
    });
}

void ConnectRs485Window::unload_by_program()
{
    // The flag needs to hold only during close(), which delivers closeEvent() before it returns.
    closing_by_program_ = true;
    close();
    closing_by_program_ = false;
}

void ConnectRs485Window::closeEvent(QCloseEvent* event)
{
    // The second argument is true for a close that did not come from unload_by_program(). A false
    // answer drops the close altogether, without leaving it pending.
    if (!rs485_query_unload(this, !closing_by_program_)) {
        event->ignore();
        return;
    }
    // The port is closed now, so a job under way ends at its next request;
    // the window stays until it has returned, then closes.
    if (jobs_ > 0) {
        close_pending_ = true;
        event->ignore();
        return;
    }
    event->accept();
}

void ConnectRs485Window::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    redraw_form();
}
