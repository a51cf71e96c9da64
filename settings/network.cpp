#include "settings/network.h"

#include "core/programsettings.h"
#include "core/services.h"
#include "core/valuedisplay.h"
#include "coreui/valuefields.h"
#include "datawindow/entryvalue.h"
#include "datawindow/fieldkeys.h"
#include "datawindow/importedselector.h"
#include "datawindow/twips.h"
#include "datawindow/typedpaste.h"
#include "link/datamap_params.h"
#include "link/importedsetup.h"
#include "link/pollcycle.h"
#include "link/richieste.h"
#include "link/tcplink.h"
#include "settings/networkinfo.h"
#include "settings/settingscontrols.h"
#include "settings/settingstexts.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>

#include <cmath>

namespace {

constexpr int kPages = 4;
constexpr int kFieldHeight = 285;
constexpr int kTabTop = 1230;
constexpr int kTabHeight = 375;
constexpr int kPageWidth = 7800;
constexpr int kPageHeight = 2700;
constexpr int kLabelLeft = 200;
constexpr int kLabelWidth = 2200;
constexpr int kFieldLeft = 2500;
constexpr int kFieldWidth = 2000;
constexpr int kRowStep = 420;
constexpr int kIndicatorPx = 14;

const char* const kAddressNames[] = {"TX_NTP", "TX_SQL", "TX_SQL2"};
constexpr int kAddressRegisters[] = {kRegNtpAddress, kRegSqlAddress, kRegSqlAddress2};

DataWindowSetup network_setup()
{
    DataWindowSetup s;
    s.timer_name = QStringLiteral("Timer_cofIO");
    s.tick_ms = 1000;
    s.cells = RequestCells(kNetworkRow, {{kNetworkLanColumn, 0}, {kNetworkServerColumn, 0}});
    s.click_request = 1;
    s.target = {WriteTarget::Link::Tcp, 1};
    s.gate = WriteGate::SecurityPassword;
    s.save_coil = -1; // two save buttons of the window's own
    s.reload_name.clear();
    s.drop_target = false;
    s.cancella_clears_flag = false;
    return s;
}

BindingTable network_bindings(bool service)
{
    const auto number = [service](const char* name, int reg, const qint16& controller, const qint16& file) {
        FieldBinding b;
        b.control = QLatin1String(name);
        b.reg = b.reg_no_pid = reg;
        b.form.keys = service ? KeyFamily::Whole : KeyFamily::ReadOnly;
        b.guarded = !service;
        b.value = field_value(controller, file);
        return b;
    };
    FieldBinding port = number("TX_SQL_port", kRegUdpPort, config_server.PORT_SQL_UDP, file_config_server.PORT_SQL_UDP);
    FieldBinding period =
        number("TX_SQL_refresh", kRegSendPeriod, config_server.PORT_SQL_REFR, file_config_server.PORT_SQL_REFR);
    period.form.unit = QStringLiteral(" (5 sec)");
    FieldBinding zone = number("Tx_TZone", kRegTimeZone, config_server.TIME_ZONE, file_config_server.TIME_ZONE);
    zone.form.keys = KeyFamily::Signed;
    zone.guarded = false;
    return {port, period, zone};
}

// The UDP port register holds the port's 16 bits: shown and typed 0 to
// 65535, so a register read as negative is a port above 32767.
double port_shown(qint16 raw)
{
    return raw == kNoData ? double(kNoData) : double(static_cast<quint16>(raw));
}

// The register value of a typed port: one whole number 0 to 65535.
std::optional<qint16> port_register(const QString& text)
{
    const std::optional<double> n = whole_number(text, display_separator());
    if (!n)
        return std::nullopt;
    const double port = std::nearbyint(*n); // halves to the even neighbour
    if (port < 0 || port > 65535)
        return std::nullopt;
    return static_cast<qint16>(static_cast<quint16>(port));
}

QString dotted(const T_indirizzo_IP& a)
{
    return QStringLiteral("%1.%2.%3.%4").arg(a[0]).arg(a[1]).arg(a[2]).arg(a[3]);
}

void show_address(QLineEdit* box, const T_indirizzo_IP& a, bool sent)
{
    box->setText(sent ? dotted(a) : kNotData);
    set_field_background(box, sent ? FieldBackground::Normal : FieldBackground::NoData);
}

QPixmap green_circle()
{
    QPixmap p(kIndicatorPx, kIndicatorPx);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0, 96, 0));
    painter.setBrush(QColor(0, 192, 0));
    painter.drawEllipse(1, 1, kIndicatorPx - 2, kIndicatorPx - 2);
    return p;
}

QLineEdit* make_box(QWidget* parent, const QString& name, int row)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    set_twips_geometry(box, {kFieldLeft, 200 + row * kRowStep, kFieldWidth, kFieldHeight + 30});
    return box;
}

// The characters a dotted address is typed with.
bool address_char(QChar c)
{
    return (c.isDigit() && c.unicode() < 128) || c == QLatin1Char('.');
}

} // namespace

Network_config::Network_config(QWidget* parent) : DataWindow(network_setup(), parent)
{
    setObjectName(kNetworkWindow);
    service_mode_ = program_settings.modo_E;
    frame_ = new QGroupBox(this);
    frame_->setObjectName(QStringLiteral("Frame"));
    build_header();
    build_pages();
    set_network_initial_captions(this);
    bind_fields(network_bindings(service_mode_));
    PairSelector::Rules rules;
    rules.file_offered = [] { return file_header_parm.CUST_ID > 0 && file_header_parm.BOIL_ID > 0; };
    // The file's network section.
    set_selector(std::make_unique<PairSelector>(
        imported_parts_rules([] { return parametri_importati({11}); }, std::move(rules))));
    Form_Load();
    show_server_file_state();
}

void Network_config::build_header()
{
    QGroupBox* f = frame_;
    make_label(f, array_name(QStringLiteral("Label_gener"), 0), QString(), {120, 330, 1300, kFieldHeight});
    sel_ricetta()->setParent(f);
    set_twips_geometry(sel_ricetta(), {1450, 300, 2550, 330});
    for (int i = 0; i < 2; ++i) {
        Ico_tipodati(i)->setParent(f);
        set_twips_geometry(Ico_tipodati(i), {4150, 285, 360, 360});
        Ico_tipodati(i)->hide();
    }
    indicator_ = new QLabel(f);
    indicator_->setObjectName(QStringLiteral("FLG_STAT_stelmar_server_setup"));
    indicator_->setPixmap(green_circle());
    indicator_->setFixedSize(kIndicatorPx, kIndicatorPx);
    indicator_->move(twips_to_px(7400), twips_to_px(340));
    indicator_->hide();
    Wait_msg()->setParent(f);
    set_twips_geometry(Wait_msg(), {4650, 330, 1200, kFieldHeight});
    Wait_msg()->hide();
    make_label(f, array_name(QStringLiteral("Label_gener"), 1), QString(), {120, 780, 1300, kFieldHeight});
    RIC_Customer()->setParent(f);
    set_twips_geometry(RIC_Customer(), {1450, 750, 2550, 330});
    make_label(f, array_name(QStringLiteral("Label_gener"), 2), QString(), {4150, 780, 900, kFieldHeight});
    RIC_Boiler()->setParent(f);
    set_twips_geometry(RIC_Boiler(), {5000, 750, 1900, 330});
}

void Network_config::build_pages()
{
    auto [strip, pages] = build_tab_pages(frame_, QStringList(kPages), {30, kTabTop, kPageWidth, kTabHeight},
                                          TwipsRect{30, kTabTop + kTabHeight + 30, kPageWidth, kPageHeight});
    tabs_ = strip;
    const auto row_label = [](QWidget* page, const QString& name, int row) {
        make_label(page, name, QString(), {kLabelLeft, 230 + row * kRowStep, kLabelWidth, kFieldHeight});
    };
    for (int i = 0; i < 3; ++i) {
        row_label(pages[0], array_name(QStringLiteral("Label_IPGWNM"), i), i);
        lan_[static_cast<size_t>(i)] = make_box(pages[0], array_name(QStringLiteral("TX_network"), i), i);
        lan_[static_cast<size_t>(i)]->setReadOnly(true);
        lan_[static_cast<size_t>(i)]->installEventFilter(this);
    }
    row_label(pages[1], array_name(QStringLiteral("Label_TK_NTP"), 0), 0);
    addresses_[0] = make_box(pages[1], QLatin1String(kAddressNames[0]), 0);
    row_label(pages[1], array_name(QStringLiteral("Label_TK_NTP"), 1), 1);
    make_box(pages[1], QStringLiteral("Tx_TZone"), 1)->setMaximumWidth(twips_to_px(800));
    for (int i = 0; i < 4; ++i)
        row_label(pages[2], array_name(QStringLiteral("Label_RT_ServerSQL"), i), i);
    addresses_[1] = make_box(pages[2], QLatin1String(kAddressNames[1]), 0);
    make_box(pages[2], QStringLiteral("TX_SQL_port"), 1);
    make_box(pages[2], QStringLiteral("TX_SQL_refresh"), 2);
    addresses_[2] = make_box(pages[2], QLatin1String(kAddressNames[2]), 3);
    // Rows: data server 1, port, period, data server 2, as the labels 0 to 3.
    // The addresses take keys only in service mode; the user's changes of
    // one arm its edit.
    for (QLineEdit* box : addresses_) {
        box->installEventFilter(this);
        box->setReadOnly(!service_mode_);
        edits().watch(box);
        TypedPaste::set_accepts(box, address_char);
    }

    for (int i = 0; i < 2; ++i) {
        auto* button = new QPushButton(pages[i == 0 ? 2 : 1]);
        button->setObjectName(array_name(QStringLiteral("Salva_modifiche"), i));
        set_twips_geometry(button, {kFieldLeft + kFieldWidth + 150, 200 + (i == 0 ? 4 : 2) * kRowStep, 1800, 375});
        button->hide();
        connect(button, &QPushButton::clicked, this, &Network_config::Salva_modifiche_Click);
        save_[static_cast<size_t>(i)] = button;
    }
    aggiorna_ = new QPushButton(pages[2]);
    aggiorna_->setObjectName(array_name(QStringLiteral("Aggiorna"), 0));
    set_twips_geometry(aggiorna_, {kLabelLeft, 200 + 4 * kRowStep, 2200, 375});
    connect(aggiorna_, &QPushButton::clicked, this, &Network_config::Aggiorna_Click);

    internet_data_ = new QPlainTextEdit(pages[3]);
    internet_data_->setObjectName(QStringLiteral("Internet_data"));
    internet_data_->setReadOnly(true);
    internet_data_->setLineWrapMode(QPlainTextEdit::NoWrap);
    set_pages(tabs_, pages, {}, nullptr);
}

QLineEdit* Network_config::address(const QString& name) const
{
    for (QLineEdit* box : addresses_)
        if (box->objectName() == name)
            return box;
    return nullptr;
}

void Network_config::set_tag()
{
    DataWindow::set_tag();
    for (int i = 0; i < 3; ++i)
        addresses_[static_cast<size_t>(i)]->setProperty("Tag", QString::number(kAddressRegisters[i]));
}

void Network_config::set_language()
{
    set_network_language(this);
}

void Network_config::redraw_form()
{
    if (minimised() || !tabs_)
        return;
    const TwipsRect strip = twips_geometry(tabs_);
    const TwipsRect first = twips_geometry(Pan_data(0));
    const int top = strip.top + strip.height + 30;
    for (int i = 0; i < kPages; ++i)
        set_twips_geometry(Pan_data(i), {30, top, first.width, first.height});
    show_current_page_only();
    const TwipsRect last = twips_geometry(Pan_data(3));
    set_twips_geometry(internet_data_, {200, 200, last.width - 350, last.height - 350});
    const TwipsRect frame{0, 100, strip.width + 300, first.height + top + 100};
    set_twips_geometry(frame_, frame);
    resize_window(twips_to_px(frame.width + 300), twips_to_px(frame.height + 600));
}

void Network_config::cancella_campi()
{
    // The boiler's names and the edit flag stay as they are.
    for (const FieldBinding& b : bindings())
        if (auto* box = qobject_cast<QLineEdit*>(control(b.control)))
            box->clear();
    for (QLineEdit* box : lan_)
        box->clear();
    for (QLineEdit* box : addresses_)
        box->clear();
}

void Network_config::draw_extra(DataSource source)
{
    const bool file = source == DataSource::File;
    const T_config_LAN_config& lan = file ? file_config_LAN_config : config_LAN_config;
    const T_config_server& server = file ? file_config_server : config_server;
    // Addresses of a record that was not sent show "Not data", as its
    // numbers do; no setup file carries the second data server.
    const bool sent = network_records_sent(server);
    show_address(lan_[0], lan.IP_ADDRESS, sent);
    show_address(lan_[1], lan.IP_NETMASK, sent);
    show_address(lan_[2], lan.IP_GATEWAY, sent);
    // An address the user is in keeps what it shows.
    for (QLineEdit* box : addresses_)
        if (!edits().held(box))
            show_address_of(box, source);
    if (!edits().held(port_box()))
        show_port(source);
}

QLineEdit* Network_config::port_box() const
{
    return qobject_cast<QLineEdit*>(control(QStringLiteral("TX_SQL_port")));
}

void Network_config::show_port(DataSource source)
{
    const FieldBinding* b = find_binding(bindings(), QStringLiteral("TX_SQL_port"));
    QLineEdit* box = port_box();
    mostra_valore_confronto(box, port_shown(b->value(source)), b->value(DataSource::Controller),
                            b->value(DataSource::File), QString(), 1);
    box->setModified(false);
}

std::optional<qint16> Network_config::written_value(QWidget* field, const FieldBinding& b) const
{
    if (field == port_box())
        return port_register(port_box()->text());
    return DataWindow::written_value(field, b);
}

void Network_config::show_address_of(QLineEdit* field, DataSource source)
{
    const bool file = source == DataSource::File;
    const T_config_server& server = file ? file_config_server : config_server;
    const bool sent = network_records_sent(server);
    if (field == addresses_[0])
        show_address(field, server.IP_NTP_SRV, sent);
    else if (field == addresses_[1])
        show_address(field, server.IP_SQL_SRV, sent);
    else if (field == addresses_[2])
        show_address(field, server.IP_SQL_SRV2, sent && !file);
}

void Network_config::restore_field(QWidget* field)
{
    auto* box = qobject_cast<QLineEdit*>(field);
    if (box && std::find(addresses_.begin(), addresses_.end(), box) != addresses_.end()) {
        if (drawn_view() != DataSource::None)
            show_address_of(box, drawn_view());
        return;
    }
    if (box && box == port_box()) {
        if (drawn_view() != DataSource::None)
            show_port(drawn_view());
        return;
    }
    DataWindow::restore_field(field);
}

void Network_config::Timer_cofIO_Timer()
{
    display_tick();
}

void Network_config::tick_ended()
{
    // The panel and the indicator follow every tick, with or without data.
    show_server_file_state();
}

void Network_config::show_server_file_state()
{
    aggiorna_internet_data();
    indicator_->setVisible(current_server_file_view().server_setup_OK);
}

void Network_config::aggiorna_internet_data()
{
    const auto caption = [this](const char* array, int i) {
        const auto* label = findChild<QLabel*>(array_name(QLatin1String(array), i));
        return label ? label->text() : QString();
    };
    const InternetDataCaptions captions{caption("Label_TK_NTP", 0), caption("Label_RT_ServerSQL", 0),
                                        caption("Label_RT_ServerSQL", 3), caption("Label_RT_ServerSQL", 1),
                                        caption("Label_RT_ServerSQL", 2)};
    const QString text = internet_data_text(current_server_file_view(), captions, clock_service().local_now());
    if (internet_data_->toPlainText() != text)
        internet_data_->setPlainText(text);
}

void Network_config::form_cmd_to_slave(int cmd, int startreg, int newval, bool pwd_conf, bool refrs)
{
    if (startreg == kRegTimeZone && (newval < -12 || newval > 12)) {
        // Nothing is written, and said; the stored zone shows again.
        say_refusal(outside_range_word(control(QStringLiteral("Tx_TZone")), startreg, QString::number(newval), -12, 12));
        setup().cells.ask();
        return;
    }
    DataWindow::form_cmd_to_slave(cmd, startreg, newval, pwd_conf, refrs);
}

void Network_config::write_queued()
{
    for (QPushButton* button : save_)
        button->show();
}

void Network_config::address_left(QLineEdit* field)
{
    const int i = static_cast<int>(std::find(addresses_.begin(), addresses_.end(), field) - addresses_.begin());
    if (i >= 3)
        return;
    qint16 first = 0;
    qint16 second = 0;
    // Only the address the user edited is written; leaving it ends the edit.
    // Left without an edit, or refused, it shows the source's address again.
    if (!edits().armed_for(field)) {
        restore_field(field);
        return;
    }
    if (ip_to_registers(field->text(), first, second)) {
        const int reg = kAddressRegisters[i];
        form_cmd_to_slave(6, reg, first, !service_mode_, false);
        form_cmd_to_slave(6, reg + 1, second, !service_mode_, true);
        edits().disarm();
        return;
    }
    edits().disarm();
    if (!dati_da_file())
        say_refusal(refusal_word(field, kAddressRegisters[i],
                                 QStringLiteral("\"%1\" is no address a.b.c.d with parts 0 to 255")
                                     .arg(field->text().trimmed())));
    restore_field(field);
}

void Network_config::field_left(QWidget* field)
{
    auto* box = qobject_cast<QLineEdit*>(field);
    if (box && std::find(addresses_.begin(), addresses_.end(), box) != addresses_.end())
        address_left(box);
    else
        DataWindow::field_left(field);
}

void Network_config::Aggiorna_Click()
{
    test_set_servers(true);
    setup().cells.ask();
}

void Network_config::Salva_modifiche_Click()
{
    queue_write(setup().target, 5, kNetworkSaveCoil, 1);
}

bool Network_config::address_key(QLineEdit* field, QKeyEvent* key)
{
    if (navigation_key(key->key()))
        return false;
    const QString text = key->text();
    const bool erase = key->key() == Qt::Key_Backspace;
    const bool typed = !text.isEmpty() && text.front().isPrint();
    if (!erase && !typed)
        return false; // cursor keys and the like
    if (field->isReadOnly() || !service_mode_)
        return true;
    // The box's own textEdited arms the edit.
    const bool accepted = erase || address_char(text.front());
    return !accepted;
}

bool Network_config::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    const bool lan = box && std::find(lan_.begin(), lan_.end(), box) != lan_.end();
    const bool addr = box && std::find(addresses_.begin(), addresses_.end(), box) != addresses_.end();
    if (!lan && !addr)
        return DataWindow::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (lan)
            return !navigation_key(key->key());
        return address_key(box, key);
    }
    if (addr && event->type() == QEvent::FocusOut && field_left_by(box, static_cast<QFocusEvent*>(event)))
        address_left(box);
    return false;
}
