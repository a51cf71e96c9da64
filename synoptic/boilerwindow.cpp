#include "synoptic/boilerwindow.h"

#include "core/programsettings.h"
#include "core/services.h"
#include "coreui/languageui.h"
#include "coreui/widgetnames.h"
#include "datawindow/lamp.h"
#include "datawindow/twips.h"
#include "link/boilerlayout.h"
#include "link/datamap_runtime.h"
#include "link/identity.h"
#include "link/linkports.h"
#include "link/rs485ident.h"
#include "link/tcplink.h"
#include "synoptic/drawings.h"
#include "synoptic/runtimetables.h"
#include "synoptic/synopticcolours.h"
#include "synoptic/timedbox.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

// One built-in drawing or the layout picture, painted from its description.
class BoilerPicture : public QFrame {
public:
    BoilerPicture(const Drawing& d, QWidget* parent) : QFrame(parent), drawing_(d)
    {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
        set_twips_geometry(this, {0, 0, d.width, d.height});
    }
    const Drawing& drawing() const { return drawing_; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        QPainter p(this);
        paint_shapes(p, drawing_.shapes);
    }

private:
    const Drawing& drawing_;
};

namespace {

const char* const kTimedState = "timed_state";
const QString kAnimationPrefix = QStringLiteral("Timer_animazione_");

QLineEdit* value_box(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignCenter);
    e->setFrame(true);
    e->setTextMargins(0, 0, 0, 0);
    return e;
}

QLabel* label(QWidget* parent, const QString& text, const TwipsRect& r)
{
    auto* l = new QLabel(text, parent);
    set_twips_geometry(l, r);
    return l;
}

void set_back(QWidget* w, const QColor& c)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, c);
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

QString text_of(const QWidget* w)
{
    if (const auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (const auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (const auto* t = qobject_cast<const QTextEdit*>(w))
        return t->toPlainText();
    return {};
}

void set_text_of(QWidget* w, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else if (auto* t = qobject_cast<QTextEdit*>(w))
        t->setPlainText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

const std::vector<QWidget*> kNone;

} // namespace

// The refresh tables' writes, on the window's controls.
class BoilerTarget final : public SynopticTarget {
public:
    explicit BoilerTarget(Boiler& w) : w_(w) {}

    void set_text(const QString& array, const QString& text, int index) override
    {
        if (index >= 0) {
            if (QWidget* c = w_.control(array, index))
                set_text_of(c, text);
            return;
        }
        for (QWidget* c : w_.controls(array))
            set_text_of(c, text);
    }
    void set_back(const QString& array, const QColor& colour) override
    {
        for (QWidget* c : w_.controls(array))
            ::set_back(c, colour);
    }
    void set_lamps(const QString& array, bool on) override
    {
        for (QWidget* c : w_.controls(array))
            if (auto* lamp = dynamic_cast<Lamp*>(c))
                lamp->set_colour(on ? kLampOn : kLampOff);
    }
    void set_buttons(const QString& array, bool bit) override
    {
        const std::vector<QWidget*>& pair = w_.controls(array);
        if (pair.size() < 2)
            return;
        pair[0]->setEnabled(bit);
        pair[1]->setEnabled(!bit);
    }
    void set_shown(const QString& array, bool shown) override
    {
        for (QWidget* c : w_.controls(array))
            c->setHidden(!shown);
    }
    void set_bar(const QString& array, int value) override
    {
        for (QWidget* c : w_.controls(array))
            if (auto* bar = qobject_cast<QProgressBar*>(c)) {
                bar->setRange(0, 100);
                bar->setValue(value);
            }
    }
    // Each element keeps its timed state in a property of its own, so a
    // layout box's element string (its Tag) stays as it is.
    void timed_box(const QString& array, qint32 en, qint16 TL, qint16 TP) override
    {
        for (QWidget* c : w_.controls(array)) {
            TimedBox box{text_of(c), std::nullopt, static_cast<TimedState>(c->property(kTimedState).toInt())};
            const TimedBox out = SET_STAT_TL_TP(box, en, TL, TP);
            set_text_of(c, out.text);
            if (out.back)
                ::set_back(c, *out.back);
            c->setProperty(kTimedState, static_cast<int>(out.state));
        }
    }
    void animation(const QString& name, bool on) override
    {
        for (QTimer* t : w_.animation_timers_) {
            if (t->objectName() != kAnimationPrefix + name)
                continue;
            t->setProperty("Tag", on ? QStringLiteral("1") : QStringLiteral("0"));
            if (on)
                t->start();
        }
    }
    void state_picture(qint16 code) override { w_.icona_stato(code); }
    void status_panel(int n, const QString& text) override
    {
        if (link_ports.StatusBar1)
            link_ports.StatusBar1->set_panel(n, text);
    }

private:
    Boiler& w_;
};

Boiler::Boiler(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Boiler"));
    setWindowTitle(QStringLiteral("Caldaia"));
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    text_colour_ = palette().color(QPalette::ButtonText);
    Label3_ = label(this, QStringLiteral("Connection closed"), {240, 240, 3000, 300});
    Label3_->setObjectName(QStringLiteral("Label3"));
    build_frames();
    build_pictures();
    build_timers();
    set_twips_geometry(this, {0, 0, 12600, 11050});
    Form_Load();
}

Boiler::~Boiler()
{
    if (!unloaded_)
        Form_Unload();
}

// Unloading stops the window's cyclic refresh; the solar cell stays as it is.
// It runs when the window closes, not when it is destroyed later, so a window
// built again meanwhile keeps its own request.
void Boiler::Form_Unload()
{
    unloaded_ = true;
    cyclic_.release();
}

QWidget* Boiler::add(const QString& array, QWidget* w, bool single)
{
    std::vector<QWidget*>& elements = arrays_[array];
    w->setObjectName(single ? array : control_array_name(array, static_cast<int>(elements.size())));
    elements.push_back(w);
    return w;
}

const std::vector<QWidget*>& Boiler::controls(const QString& array) const
{
    const auto it = arrays_.constFind(array);
    return it == arrays_.constEnd() ? kNone : *it;
}

QWidget* Boiler::control(const QString& array, int index) const
{
    const std::vector<QWidget*>& c = controls(array);
    return index >= 0 && index < static_cast<int>(c.size()) ? c[static_cast<size_t>(index)] : nullptr;
}

namespace {

// The left column of panels, in twips.
constexpr int kPanelWidth = 3600;
constexpr int kPanelRight = kPanelWidth - 120; // right edge of the controls inside
constexpr int kComandiHeight = 4650;
constexpr int kIoHeight = 4600;
constexpr int kEmergenzeHeight = 1200;
constexpr int kPanelsTop = 60;
constexpr int kRow = 285;

} // namespace

void Boiler::build_frames()
{
    Frame_main_ = new QGroupBox(QStringLiteral("Runtime Caldaia"), this);
    Frame_main_->setObjectName(QStringLiteral("Frame_main"));
    Frame_main_->setAutoFillBackground(true);
    // The caption stands over the picture, so the panels can use the frame's whole height.
    Frame_main_->setAlignment(Qt::AlignRight);
    const auto frame = [this](const QString& name, const QString& caption, const TwipsRect& r) {
        auto* g = new QGroupBox(caption, Frame_main_);
        add(name, g);
        set_twips_geometry(g, r);
        return g;
    };
    const int io_top = kPanelsTop + kComandiHeight;
    for (int i = 0; i < 2; ++i)
        frame(QStringLiteral("Frame_comandi"), QStringLiteral("Comandi"), {100, kPanelsTop, kPanelWidth, kComandiHeight});
    for (int i = 0; i < 2; ++i)
        frame(QStringLiteral("Frame_IO"), QStringLiteral("Ingressi-Uscite"), {100, io_top, kPanelWidth, kIoHeight});
    Frame_emergenze_ = new QGroupBox(QStringLiteral("Emergenze"), Frame_main_);
    add(QStringLiteral("Frame_emergenze"), Frame_emergenze_, true);
    set_twips_geometry(Frame_emergenze_, {100, io_top + kIoHeight + kEmergencyGapTwips, kPanelWidth, kEmergenzeHeight});
    Frame_emergenze_->installEventFilter(this);
    auto* property = new QGroupBox(QStringLiteral("Property"), Frame_main_);
    add(QStringLiteral("frame_Property"), property, true);
    set_twips_geometry(property, {100, io_top, kPanelWidth, kIoHeight});
    property->hide();
    build_commands_full();
    build_commands_compact();
    build_io_full();
    build_io_compact();
    build_emergency();
}

// A caption and its value box on one row of a panel; the box runs to the right edge.
QWidget* Boiler::row(QWidget* panel, const QString& caption, const QString& array, bool single, int left, int y)
{
    label(panel, caption, {120, y, left - 140, 270});
    QWidget* box = add(array, value_box(panel), single);
    set_twips_geometry(box, {left, y, kPanelRight - left, 270});
    return box;
}

// An OFF (0) / ON (1) button pair beside its caption.
void Boiler::button_pair(QWidget* panel, const QString& caption, const QString& array, int y)
{
    if (!caption.isEmpty())
        label(panel, caption, {120, y, 1650, kRow});
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(i == 0 ? QStringLiteral("OFF") : QStringLiteral("ON"), panel);
        set_twips_geometry(add(array, b), {1860 + i * 820, y, 780, kRow});
    }
}

// A caption and a bar of 0 to 100.
void Boiler::bar_row(QWidget* panel, const QString& caption, const QString& array, int y)
{
    label(panel, caption, {120, y, 1800, 270});
    auto* b = new QProgressBar(panel);
    b->setTextVisible(false);
    set_twips_geometry(add(array, b), {1950, y + 30, kPanelRight - 1950, 210});
}

void Boiler::build_commands_full()
{
    QWidget* p = control(QStringLiteral("Frame_comandi"), 0);
    for (int i = 0; i < 8; ++i) {
        auto* pic = new QLabel(p);
        pic->setPixmap(state_picture(false, i, 30));
        set_twips_geometry(pic, {120, 240, 480, 480});
        add(QStringLiteral("PIC_status"), pic)->hide();
    }
    set_twips_geometry(add(QStringLiteral("Stato_Caldaia"), value_box(p)), {700, 330, kPanelRight - 700, kRow});
    row(p, QStringLiteral("Tentativi accensione"), QStringLiteral("Stato"), false, 2500, 780);
    row(p, QStringLiteral("Ricetta:"), QStringLiteral("Stato"), false, 1000, 1065)->resize(twips_to_px(450), twips_to_px(270));
    set_twips_geometry(add(QStringLiteral("Stato"), value_box(p)), {1500, 1065, kPanelRight - 1500, 270});
    row(p, QStringLiteral("Tempo Rimanente:"), QStringLiteral("Time_left"), true, 1900, 1350);
    row(p, QStringLiteral("Per passaggio a:"), QStringLiteral("Stato_succ"), true, 1900, 1635);
    row(p, QStringLiteral("Set caldaia"), QStringLiteral("tmp_caldaia"), false, 1900, 1920);
    row(p, QStringLiteral("Ore lavoro"), QStringLiteral("Ore_lavoro_tot"), false, 1900, 2205);
    button_pair(p, QStringLiteral("Biomassa"), QStringLiteral("ON_OFF_Biomassa"), 2520);
    button_pair(p, QStringLiteral("Gas"), QStringLiteral("ON_OFF_Gas"), 2820);
    button_pair(p, QStringLiteral("Cronotermostato"), QStringLiteral("ON_OFF_Chrono"), 3120);
    button_pair(p, QString(), QStringLiteral("Day_Night_mode"), 3480);
    auto* zenta = label(p, QStringLiteral("Zenta On=Day /Off=Night"), {120, 3420, 1700, 420});
    zenta->setWordWrap(true);
    add(QStringLiteral("Label_ON_OFF_zenta"), zenta);
    add(QStringLiteral("Wait_msg"), label(p, QStringLiteral("Wait..."), {120, 3900, 1000, 270}))->hide();
    const char* const indicators[] = {"PIC_M_RTC_ONOFF", "PIC_M_ZENTA_OFF",  "PIC_Heating_Boiler", "PIC_M_Cronotermo",
                                      "PIC_M_Cold_start", "PIC_M_Zenta_Tint", "PIC_M_Clock_manten"};
    int x = 120;
    for (const char* name : indicators) {
        auto* pic = new QLabel(p);
        pic->setPixmap(indicator_picture(QLatin1String(name), 20));
        set_twips_geometry(pic, {x, 4230, 300, 300});
        add(QLatin1String(name), pic, true)->hide();
        x += 360;
    }
}

void Boiler::build_commands_compact()
{
    QWidget* p = control(QStringLiteral("Frame_comandi"), 1);
    for (int i = 0; i < 6; ++i) {
        auto* pic = new QLabel(p);
        pic->setPixmap(state_picture(true, i, 30));
        set_twips_geometry(pic, {120, 240, 480, 480});
        add(QStringLiteral("PIC_status_ML"), pic)->hide();
    }
    set_twips_geometry(add(QStringLiteral("Stato_Caldaia"), value_box(p)), {700, 330, kPanelRight - 700, kRow});
    row(p, QStringLiteral("Lambda"), QStringLiteral("TXT_lambda"), true, 1900, 780);
    row(p, QStringLiteral("Pressione camera"), QStringLiteral("TXT_pres_camera"), true, 1900, 1065);
    row(p, QStringLiteral("Ore lavoro"), QStringLiteral("Ore_lavoro_tot"), false, 1900, 1350);
    row(p, QStringLiteral("Ore parziali"), QStringLiteral("Ore_lavoro_parz"), true, 1900, 1635);
    bar_row(p, QStringLiteral("Ventola comburente"), QStringLiteral("Progressventola"), 1920);
    bar_row(p, QStringLiteral("Aspirazione fumi"), QStringLiteral("Progressfumi"), 2205);
    button_pair(p, QStringLiteral("Biomassa"), QStringLiteral("ON_OFF_ML_Biomassa"), 2520);
    add(QStringLiteral("Wait_msg"), label(p, QStringLiteral("Wait..."), {120, 3900, 1000, 270}))->hide();
    // The picture selector, one in each command panel.
    for (int panel = 0; panel < 2; ++panel) {
        auto* box = new QWidget(control(QStringLiteral("Frame_comandi"), panel));
        add(QStringLiteral("UpDown1"), box);
        set_twips_geometry(box, {kPanelRight - 780, 3870, 780, 300});
        auto* down = new QToolButton(box);
        down->setObjectName(box->objectName() + QStringLiteral("_Down"));
        down->setArrowType(Qt::LeftArrow);
        set_twips_geometry(down, {0, 0, 375, 300});
        auto* up = new QToolButton(box);
        up->setObjectName(box->objectName() + QStringLiteral("_Up"));
        up->setArrowType(Qt::RightArrow);
        set_twips_geometry(up, {405, 0, 375, 300});
        connect(down, &QToolButton::clicked, this, &Boiler::UpDown1_DownClick);
        connect(up, &QToolButton::clicked, this, &Boiler::UpDown1_UpClick);
    }
}

void Boiler::build_io_full()
{
    QWidget* p = control(QStringLiteral("Frame_IO"), 0);
    const char* const bars[][2] = {{"Ventola comburente", "Progressventola"},   {"Aspirazione fumi", "Progressfumi"},
                                   {"Aria secondaria", "Progresssecondaria"},   {"Aria terziaria", "Progressterziaria"},
                                   {"Coclea 1", "Progresscoclea1"},             {"Coclea 2", "Progresscoclea2"},
                                   {"Rapporto attuale", "Perc_C1_C2_cald"}};
    int y = 240;
    for (const auto& b : bars) {
        bar_row(p, QString::fromUtf8(b[0]), QLatin1String(b[1]), y);
        y += 270;
    }
    const char* const lamps[][2] = {{"Pompa 1", "Spia_pompa1"},         {"Pompa 2", "Spia_pompa2"},
                                    {"Pompa 3", "Spia_pompa3"},         {"Ricircolo", "Spia_pompa_ricircolo"},
                                    {"Pompa solare", "Spia_pompa_solare"}, {"Coclea 1", "Spia_coclea1"},
                                    {"Stellare", "Spia_stellare"},      {"Agitatore", "Spia_agitatore_silos"},
                                    {"Griglia", "Spia_griglia_mobile"}, {"Ceneri", "Spia_estrazione_ceneri"},
                                    {"Rel. sicurezza", "Spia_Rsic"},    {"Pulizia", "Spia_Clean_filtro_fumi"}};
    const int lamps_top = y + 30;
    for (int i = 0; i < 12; ++i) {
        const int x = 120 + (i / 6) * 1740;
        const int ly = lamps_top + (i % 6) * 255;
        auto* lamp = new Lamp(p, kLampOff);
        set_twips_geometry(add(QLatin1String(lamps[i][1]), lamp), {x, ly, kLampSide, kLampSide});
        label(p, QString::fromUtf8(lamps[i][0]), {x + 300, ly, 1400, 240});
    }
    y = lamps_top + 6 * 255 + 30;
    label(p, QStringLiteral("Tempo trascorso ultima pulizia fascio tubiero"), {120, y, kPanelRight - 120, 420})
        ->setWordWrap(true);
    y += 420;
    set_twips_geometry(add(QStringLiteral("PAR_Pulizia_min"), value_box(p), true), {120, y, 1600, kRow});
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(i == 0 ? QStringLiteral("OFF") : QStringLiteral("ON"), p);
        set_twips_geometry(add(QStringLiteral("Clean_exchanger"), b), {1860 + i * 820, y, 780, kRow});
    }
}

void Boiler::build_io_compact()
{
    QWidget* p = control(QStringLiteral("Frame_IO"), 1);
    for (int i = 0; i < 10; ++i) {
        const int y = 300 + i * 300;
        auto* lamp = new Lamp(p, kLampOff);
        set_twips_geometry(add(QStringLiteral("Inp"), lamp), {120, y, kLampSide, kLampSide});
        label(p, QStringLiteral("Ingresso %1").arg(i + 1), {420, y, 1500, 240});
    }
}

void Boiler::build_emergency()
{
    Text_emergenze_ = new QTextEdit(Frame_emergenze_);
    Text_emergenze_->setReadOnly(true);
    add(QStringLiteral("Text_emergenze"), Text_emergenze_, true);
    set_twips_geometry(Text_emergenze_, {120, 240, kPanelRight - 120, 540});
    set_twips_geometry(add(QStringLiteral("Spia_RESET_PILS"), value_box(Frame_emergenze_), true), {120, 825, 1500, kRow});
    auto* restart = new QPushButton(QStringLiteral("Restart Emergency"), Frame_emergenze_);
    set_twips_geometry(add(QStringLiteral("RESTART_EMERGENZE"), restart, true), {1680, 825, kPanelRight - 1680, kRow});
}

void Boiler::build_pictures()
{
    const auto place_controls = [this](BoilerPicture* pic) {
        for (const Place& place : pic->drawing().places) {
            QWidget* w = nullptr;
            TwipsRect r{place.x, place.y, kValueBoxWidth, kValueBoxHeight};
            switch (place.kind) {
            case PlaceKind::ValueBox: w = value_box(pic); break;
            case PlaceKind::Lamp:
                w = new Lamp(pic, kLampOff);
                r.width = r.height = kLampSide;
                break;
            case PlaceKind::Picture: {
                auto* l = new QLabel(pic);
                l->setPixmap(indicator_picture(place.array, 28));
                w = l;
                r.width = r.height = 450;
                break;
            }
            }
            set_twips_geometry(add(place.array, w), r);
        }
    };
    for (const Drawing& d : boiler_drawings()) {
        auto* pic = new BoilerPicture(d, Frame_main_);
        add(d.array, pic);
        place_controls(pic);
        pictures_.push_back(pic);
    }
    auto* layout = new BoilerPicture(layout_drawing(), Frame_main_);
    add(layout_drawing().array, layout);
    place_controls(layout);
    pictures_.push_back(layout);
    for (BoilerPicture* pic : pictures_)
        pic->hide();
}

void Boiler::build_timers()
{
    timer_boiler_.setObjectName(QStringLiteral("Timer_boiler"));
    timer_boiler_.setInterval(1000);
    connect(&timer_boiler_, &QTimer::timeout, this, &Boiler::Timer_boiler_Timer);
    timer_countdown_.setObjectName(QStringLiteral("Timer_countdown"));
    timer_countdown_.setInterval(500);
    connect(&timer_countdown_, &QTimer::timeout, this, &Boiler::Timer_countdown_Timer);
    timer_lampeggio_.setObjectName(QStringLiteral("Timer_lampeggio"));
    timer_lampeggio_.setInterval(1000);
    connect(&timer_lampeggio_, &QTimer::timeout, this, &Boiler::Timer_lampeggio_Timer);
    for (const char* name : {"pompa1", "pompa2", "pompaSol", "coclea1", "iniettore"}) {
        auto* t = new QTimer(this);
        t->setObjectName(kAnimationPrefix + QLatin1String(name));
        t->setInterval(250);
        t->setProperty("Tag", QStringLiteral("0"));
        // An animation stops itself once its output is off.
        connect(t, &QTimer::timeout, t, [t] {
            if (t->property("Tag").toString() == QLatin1String("0"))
                t->stop();
        });
        animation_timers_.push_back(t);
    }
}

void Boiler::Form_Load()
{
    layout_loaded_ = false;
    redraw_form();
    default_Schema_caldaia_std();
    set_objet_on_form(this, program_settings.font_text_combo, program_settings.font_text_label,
                      program_settings.font_button_tabs);
    set_language();
    cancella_campi();
    icona_stato(0);
    cyclic_.ask();
    solar_.ask();
    drag_attivo_ = false;
    timer_boiler_.start();
    timer_countdown_.start();
    timer_lampeggio_.start();
}

void Boiler::set_language()
{
    // The window's texts are its designed Italian captions until its language file is read.
}

QWidget* Boiler::outer() const
{
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return frame;
    return const_cast<Boiler*>(this);
}

LayoutInputs Boiler::layout_inputs() const
{
    LayoutInputs in;
    const QWidget* o = outer();
    in.state = o->isMinimized()   ? LayoutInputs::State::Minimised
               : o->isMaximized() ? LayoutInputs::State::Maximised
                                  : LayoutInputs::State::Normal;
    in.window_width = px_to_twips(o->width());
    in.window_height = px_to_twips(o->height());
    in.tipo_scheda = scheda_connessa.tipo_scheda;
    in.link = connesso_TCP || connesso_RS485;
    in.maker = scheda_connessa.costruttore;
    in.model = scheda_connessa.modello;
    const TwipsRect comandi = twips_geometry(control(QStringLiteral("Frame_comandi"), 0));
    const TwipsRect io = twips_geometry(control(QStringLiteral("Frame_IO"), 0));
    in.comandi_width = comandi.width;
    in.comandi_height = comandi.height;
    in.comandi_top = comandi.top;
    in.comandi_left = comandi.left;
    in.io_top = io.top;
    in.io_left = io.left;
    in.io_width = io.width;
    in.io_height = io.height;
    in.emergenze_height = twips_geometry(Frame_emergenze_).height;
    in.layout_pictures = 1;
    in.picture_width = [this](PictureSet set, int i) {
        const QWidget* pic = control(set == PictureSet::None ? layout_drawing().array : picture_set_name(set), i);
        return pic ? px_to_twips(pic->width()) : 0;
    };
    in.schema = schema_caldaia;
    return in;
}

void Boiler::redraw_form()
{
    // Resizing the window raises a resize, which would run this again: one
    // more pass fits the main frame to the new size, and that is all.
    if (in_layout_)
        return;
    in_layout_ = true;
    for (int pass = 0; pass < 2; ++pass) {
        const QSize before = outer()->size();
        const LayoutResult r = ::redraw_form(layout_inputs());
        if (!r.changed)
            break;
        apply_layout(r);
        if (outer()->size() == before)
            break;
    }
    in_layout_ = false;
}

void Boiler::apply_layout(const LayoutResult& r)
{
    control(QStringLiteral("Frame_comandi"), 0)->setHidden(!r.full_panels);
    control(QStringLiteral("Frame_IO"), 0)->setHidden(!r.full_panels);
    control(QStringLiteral("Frame_comandi"), 1)->setHidden(r.full_panels);
    control(QStringLiteral("Frame_IO"), 1)->setHidden(r.full_panels);
    QWidget* o = outer();
    if (r.window_height)
        o->resize(o->width(), twips_to_px(*r.window_height));
    QWidget* compact = control(QStringLiteral("Frame_comandi"), 1);
    compact->move(twips_to_px(r.comandi_compact.left), twips_to_px(r.comandi_compact.top));
    set_twips_geometry(control(QStringLiteral("Frame_IO"), 1),
                       {r.io_compact.left, r.io_compact.top, r.io_compact.width, r.io_compact.height});
    QWidget* property = control(QStringLiteral("frame_Property"));
    set_twips_geometry(property, {r.property.left, r.property.top, r.property.width, twips_geometry(property).height});
    set_twips_geometry(Frame_main_, {r.frame_main.left, r.frame_main.top, r.frame_main.width, r.frame_main.height});
    if (r.shown) {
        schema_caldaia = r.schema;
        show_picture(r);
    }
    if (r.window_width)
        o->resize(twips_to_px(*r.window_width), o->height());
}

void Boiler::show_picture(const LayoutResult& r)
{
    const QString set = picture_set_name(r.set);
    const QString layout = layout_drawing().array;
    for (BoilerPicture* pic : pictures_) {
        const Drawing& d = pic->drawing();
        const bool in_set = !set.isEmpty() && d.array == set;
        if (d.array != layout && !in_set)
            continue; // pictures of other sets stay as they are
        const bool shown = (d.array == layout) == r.shown->layout && d.index == r.shown->index;
        pic->setHidden(!shown);
        if (shown) {
            pic->move(twips_to_px(r.shown->left), twips_to_px(r.shown->top));
            pic->raise();
        }
    }
}

void Boiler::UpDown1_DownClick()
{
    selector_down(schema_caldaia);
    redraw_form();
}

void Boiler::UpDown1_UpClick()
{
    selector_up(schema_caldaia);
    redraw_form();
}

void Boiler::cancella_campi()
{
    BoilerTarget t(*this);
    for (const char* array :
         {"USR_M_Pompa1", "tmp_caldaia",  "USR_tmp_caldaia", "Temp_H2O_OUT",      "USR_Temp_H2O_OUT",
          "Temp_H2O_IN",  "USR_Temp_H2O_IN", "USR_Portata_LTora", "Potenza_Ist_Kwh", "USR_Potenza_Ist_Kwh",
          "Temp_Fumi",    "USR_Temp_Fumi", "Stato_Caldaia",   "Stato",             "TExter",
          "USR_TExter",   "TIntern",       "USR_TIntern",     "Pres_Vapore",       "USR_Pres_Vapore",
          "tmp_fiamma",   "USR_tmp_fiamma", "Ore_lavoro_tot", "Status_solare",     "TBoiler",
          "USR_TBoiler",  "TSolare",       "USR_TSolare",     "TAccumulo",         "USR_TAccumulo",
          "TEXT_user",    "Time_left",     "Stato_succ"})
        t.set_text(QLatin1String(array), QString(), -1);
    t.set_shown(QStringLiteral("M_Gas"), false);
    t.set_shown(QStringLiteral("USR_M_Gas"), false);
    for (const char* array : {"Spia_pompa3", "Spia_pompa2", "Spia_pompa1", "Spia_Rsic", "Spia_coclea1"}) {
        t.set_lamps(QLatin1String(array), false);
        t.set_shown(QLatin1String(array), true);
    }
    t.set_shown(QStringLiteral("PIC_status"), false);
    Text_emergenze_->clear();
    for (BoilerPicture* pic : pictures_)
        pic->hide();
    comando_armato_ = false;
}

void Boiler::icona_stato(qint16 code)
{
    const std::optional<StatePicture> pic = ::icona_stato(code, connesso_TCP, connesso_RS485);
    if (!pic)
        return;
    const QString array = pic->compact ? QStringLiteral("PIC_status_ML") : QStringLiteral("PIC_status");
    const std::vector<QWidget*>& row = controls(array);
    for (size_t i = 0; i < row.size(); ++i)
        row[i]->setHidden(static_cast<int>(i) != pic->index);
}

void Boiler::Timer_boiler_Timer()
{
    if (!connesso_TCP && !connesso_RS485) {
        if (layout_loaded_) {
            layout_loaded_ = false;
            save_Schema_caldaia_std();
        }
        cancella_campi();
        reset_schema_caldaia();
        Frame_main_->hide();
        return;
    }
    if (!layout_loaded_) {
        layout_loaded_ = true;
        load_Schema_caldaia_std();
        layout_maker_ = scheda_connessa.costruttore;
        layout_model_ = scheda_connessa.modello;
        layout_serial_ = scheda_connessa.serial;
        // The clearing of the unconnected ticks hid every picture: show the
        // one of this boiler.
        redraw_form();
    }
    Frame_main_->show();
    const bool zenta = scheda_connessa.ZENTA_SUPPORTED;
    BoilerTarget t(*this);
    t.set_shown(QStringLiteral("Day_Night_mode"), zenta);
    t.set_shown(QStringLiteral("Label_ON_OFF_zenta"), zenta);
    if (scheda_connessa.tipo_scheda >= 14) {
        aggiorna_runtime(cyclic_, solar_, SynopticData::from_data_map(), t, comando_armato_);
    }
    // The compact controller (type 4) is drawn by its own refresh; other types leave the window as it is.
}

void Boiler::Timer_countdown_Timer()
{
    if (!countdown_.due(clock_service().local_now().time().second()))
        return;
    const CountdownInputs in{scheda_connessa.tipo_scheda, connesso_TCP, connesso_RS485,
                             coils_status, input_status, Mdata_realtime};
    BoilerTarget t(*this);
    for (const TimedBoxCall& c : countdown_calls(in))
        t.timed_box(c.box, c.en, c.TL, c.TP);
}

void Boiler::Timer_lampeggio_Timer()
{
    QPalette pal = Text_emergenze_->palette();
    pal.setColor(QPalette::Text, lampeggio(pal.color(QPalette::Text), exception_status, text_colour_));
    Text_emergenze_->setPalette(pal);
}

void Boiler::Frame_emergenze_DblClick()
{
    QWidget* io_full = control(QStringLiteral("Frame_IO"), 0);
    const TwipsRect io = twips_geometry(io_full);
    const EmergencyPlace place =
        doppio_click_emergenze(twips_geometry(Frame_emergenze_).top, io.top, io.height, scheda_connessa.tipo_scheda);
    io_full->setHidden(!place.io_full);
    control(QStringLiteral("Frame_IO"), 1)->setHidden(!place.io_compact);
    Frame_emergenze_->move(Frame_emergenze_->x(), twips_to_px(place.top));
    Frame_emergenze_->raise();
}

bool Boiler::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Frame_emergenze_ && event->type() == QEvent::MouseButtonDblClick) {
        Frame_emergenze_DblClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Boiler::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    redraw_form();
}

void Boiler::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    redraw_form();
}

void Boiler::closeEvent(QCloseEvent* event)
{
    modo_edit_ = false; // the layout is not saved here
    QWidget::closeEvent(event);
    if (event->isAccepted())
        Form_Unload();
}
