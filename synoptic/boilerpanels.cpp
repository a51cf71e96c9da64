// The boiler window's panels, pictures and timers, built at their designed places.

#include "synoptic/boilerwindow.h"

#include "datawindow/lamp.h"
#include "synoptic/boilerparts.h"
#include "synoptic/boilertexts.h"
#include "synoptic/synopticcolours.h"

#include <QComboBox>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>

namespace boiler_parts {

// The box comes back without a place or a name; the caller gives it its geometry and adds it under
// an array name.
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

} // namespace boiler_parts

using namespace boiler_parts;

namespace {

// The left column of panels, in twips.
constexpr int kPanelWidth = 3600;
constexpr int kPanelRight = kPanelWidth - 120; // right edge of the controls inside
// The panels are stacked from kPanelsTop: commands from 60 to 4710, inputs/outputs from 4710 to
// 9310, then a gap and the emergency panel.
constexpr int kComandiHeight = 4650;
constexpr int kIoHeight = 4600;
constexpr int kEmergenzeHeight = 1200;
constexpr int kPanelsTop = 60;
// Rows of 270 high boxes placed at this step have 15 twips between them.
constexpr int kRow = 285;
constexpr int kCaptionWidth = 1400; // a picture caption, wider than its box

} // namespace

// Builds the frames first and fills them afterwards, because the builders at the end look their
// panel up by array name and index. The order of those builders matters too, as widgets that share
// an array name are numbered in the order they are added: Progressventola 0 is the bar of the
// compact command panel and 1 that of the full inputs/outputs panel.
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
    // Both frames take the same place; index 0 gets the full set of controls and index 1 the
    // compact one.
    for (int i = 0; i < 2; ++i)
        frame(QStringLiteral("Frame_comandi"), QStringLiteral("Comandi"), {100, kPanelsTop, kPanelWidth, kComandiHeight});
    for (int i = 0; i < 2; ++i)
        frame(QStringLiteral("Frame_IO"), QStringLiteral("Ingressi-Uscite"), {100, io_top, kPanelWidth, kIoHeight});
    Frame_emergenze_ = new QGroupBox(QStringLiteral("Emergenze"), Frame_main_);
    add(QStringLiteral("Frame_emergenze"), Frame_emergenze_, true);
    set_twips_geometry(Frame_emergenze_, {100, io_top + kIoHeight + kEmergencyGapTwips, kPanelWidth, kEmergenzeHeight});
    // The window sees this frame's events before the frame does.
    Frame_emergenze_->installEventFilter(this);
    // Created after the inputs/outputs frames and at their exact place, so that it stacks above
    // them when it is shown.
    auto* property = new QGroupBox(QStringLiteral("Property"), Frame_main_);
    add(QStringLiteral("frame_Property"), property, true);
    set_twips_geometry(property, {100, io_top, kPanelWidth, kIoHeight});
    property->setAutoFillBackground(true); // it stands over the inputs/outputs
    property->hide();
    build_property_panel(property);
    build_commands_full();
    build_commands_compact();
    build_io_full();
    build_io_compact();
    build_emergency();
}

// A caption and its value box on one row of a panel; the box runs to the right edge.
QWidget* Boiler::row(QWidget* panel, const QString& caption, const QString& array, bool single, int left, int y,
                     const char* caption_array)
{
    // The caption ends 20 twips short of the box. With left 1900 it runs from 120 to 1880 and the
    // box from 1900 to 3480.
    name_caption(label(panel, caption, {120, y, left - 140, 270}), caption_array);
    QWidget* box = add(array, value_box(panel), single);
    set_twips_geometry(box, {left, y, kPanelRight - left, 270});
    return box;
}

// An OFF (0) / ON (1) button pair beside its caption.
void Boiler::button_pair(QWidget* panel, const QString& caption, const QString& array, int y,
                         const char* caption_array)
{
    // An empty caption makes no label, which lets the caller put its own beside the buttons, as
    // the Day_Night_mode pair does.
    if (!caption.isEmpty())
        name_caption(label(panel, caption, {120, y, 1650, kRow}), caption_array);
    // The index in the array is the value the button stands for. OFF runs from 1860 to 2640 and ON
    // from 2680 to 3460, just inside the right edge of 3480.
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(i == 0 ? QStringLiteral("OFF") : QStringLiteral("ON"), panel);
        set_twips_geometry(add(array, b), {1860 + i * 820, y, 780, kRow});
    }
}

// A caption and a bar of 0 to 100.
void Boiler::bar_row(QWidget* panel, const QString& caption, const QString& array, int y, const char* caption_array)
{
    name_caption(label(panel, caption, {120, y, 1800, 270}), caption_array);
    // The range is left at the progress bar's default of 0 to 100. The bar is 210 high and set 30
    // down, which centres it in the 270 high row.
    auto* b = new QProgressBar(panel);
    b->setTextVisible(false);
    set_twips_geometry(add(array, b), {1950, y + 30, kPanelRight - 1950, 210});
}

// The state pictures, one above the other (one shown at a time), and the state name.
void Boiler::state_row(QWidget* panel, bool compact, int pictures)
{
    // The pictures share one place and start hidden; the index in the array is the number passed
    // to state_picture. The full and compact panels use separate arrays, so their pictures are
    // numbered independently.
    for (int i = 0; i < pictures; ++i) {
        auto* pic = new QLabel(panel);
        pic->setPixmap(state_picture(compact, i, 30));
        set_twips_geometry(pic, {120, 240, 480, 480});
        add(compact ? QStringLiteral("PIC_status_ML") : QStringLiteral("PIC_status"), pic)->hide();
    }
    name_caption(label(panel, QStringLiteral("Stato caldaia:"), {700, 215, kPanelRight - 700, 200}), "Label_caldaia");
    // Both panels add their box to this one array, the full panel's first.
    set_twips_geometry(add(QStringLiteral("Stato_Caldaia"), value_box(panel)), {700, 420, kPanelRight - 700, kRow});
}

void Boiler::build_commands_full()
{
    QWidget* p = control(QStringLiteral("Frame_comandi"), 0);
    state_row(p, false, 8);
    // The Stato array is filled across three boxes, and the order of these calls fixes the
    // numbers: 0 for the attempts, 1 and 2 for the two recipe boxes.
    row(p, QStringLiteral("Tentativi accensione"), QStringLiteral("Stato"), false, 2500, 780, "Label_tentativi_acc");
    // The row's box would reach the right edge; cut to 450 it ends at 1450 and leaves room for the
    // second recipe box at 1500.
    row(p, QStringLiteral("Ricetta:"), QStringLiteral("Stato"), false, 1000, 1065, "Label_ricetta")->resize(twips_to_px(450), twips_to_px(270));
    set_twips_geometry(add(QStringLiteral("Stato"), value_box(p)), {1500, 1065, kPanelRight - 1500, 270});
    row(p, QStringLiteral("Tempo Rimanente:"), QStringLiteral("Time_left"), true, 1900, 1350, "Label_tempo_rimanente");
    row(p, QStringLiteral("Per passaggio a:"), QStringLiteral("Stato_succ"), true, 1900, 1635, "Label_passaggio");
    row(p, QStringLiteral("Set caldaia"), QStringLiteral("tmp_caldaia"), false, 1900, 1920, "Label_Tboiler");
    row(p, QStringLiteral("Ore lavoro"), QStringLiteral("Ore_lavoro_tot"), false, 1900, 2205, "Label_ODO_TOT");
    button_pair(p, QStringLiteral("Biomassa"), QStringLiteral("ON_OFF_Biomassa"), 2520, "Label_ON_OFF_bio");
    button_pair(p, QStringLiteral("Gas"), QStringLiteral("ON_OFF_Gas"), 2820, "Label_ON_OFF_gas");
    button_pair(p, QStringLiteral("Cronotermostato"), QStringLiteral("ON_OFF_Chrono"), 3120, "Label_ON_OFF_chrono");
    // No caption here: the text needs two lines, so its label is made separately, 420 high and
    // starting 60 above the buttons to stand level with them.
    button_pair(p, QString(), QStringLiteral("Day_Night_mode"), 3480);
    auto* zenta = label(p, QStringLiteral("Zenta On=Day /Off=Night"), {120, 3420, 1700, 420});
    zenta->setWordWrap(true);
    add(QStringLiteral("Label_ON_OFF_zenta"), zenta);
    add(QStringLiteral("Wait_msg"), label(p, QStringLiteral("Wait..."), {120, 3900, 1000, 270}))->hide();
    const char* const indicators[] = {"PIC_M_RTC_ONOFF", "PIC_M_ZENTA_OFF",  "PIC_Heating_Boiler", "PIC_M_Cronotermo",
                                      "PIC_M_Cold_start", "PIC_M_Zenta_Tint", "PIC_M_Clock_manten"};
    // Seven pictures of 300 at a step of 360 run from 120 to 2580. Each keeps its own slot, so one
    // that is shown does not move the others.
    int x = 120;
    for (const char* name : indicators) {
        auto* pic = new QLabel(p);
        pic->setPixmap(indicator_picture(QLatin1String(name), 20));
        set_twips_geometry(pic, {x, 4230, 300, 300});
        add(QLatin1String(name), pic, true)->hide();
        x += 360;
    }
}

// Fills the second command panel. Names also used by the full panel, such as Ore_lavoro_tot and
// Wait_msg, get their second element here, so this has to run after build_commands_full.
void Boiler::build_commands_compact()
{
    QWidget* p = control(QStringLiteral("Frame_comandi"), 1);
    state_row(p, true, 6);
    row(p, QStringLiteral("Lambda"), QStringLiteral("TXT_lambda"), true, 1900, 780, "Label_lambda_o2");
    row(p, QStringLiteral("Pressione camera"), QStringLiteral("TXT_pres_camera"), true, 1900, 1065, "Label_pres_camera");
    row(p, QStringLiteral("Ore lavoro"), QStringLiteral("Ore_lavoro_tot"), false, 1900, 1350, "Label_ODO_TOT");
    row(p, QStringLiteral("Ore parziali"), QStringLiteral("Ore_lavoro_parz"), true, 1900, 1635, "Label_ODO_PARZ");
    bar_row(p, QStringLiteral("Ventola comburente"), QStringLiteral("Progressventola"), 1920, "Label_VP");
    bar_row(p, QStringLiteral("Aspirazione fumi"), QStringLiteral("Progressfumi"), 2205, "Label_VF");
    button_pair(p, QStringLiteral("Biomassa"), QStringLiteral("ON_OFF_ML_Biomassa"), 2520, "Label_ON_OFF_bio");
    add(QStringLiteral("Wait_msg"), label(p, QStringLiteral("Wait..."), {120, 3900, 1000, 270}))->hide();
    // The picture selector, one in each command panel.
    for (int panel = 0; panel < 2; ++panel) {
        QWidget* comandi = control(QStringLiteral("Frame_comandi"), panel);
        name_caption(label(comandi, QStringLiteral("Immagine:"), {kPanelRight - 1900, 3880, 1080, 270}), "Label_immagine");
        auto* box = new QWidget(comandi);
        // The box is added before its buttons are made because their names are built from its
        // object name.
        add(QStringLiteral("UpDown1"), box);
        set_twips_geometry(box, {kPanelRight - 780, 3870, 780, 300});
        auto* down = new QToolButton(box);
        down->setObjectName(box->objectName() + QStringLiteral("_Down"));
        down->setArrowType(Qt::LeftArrow);
        // Two buttons of 375 with a gap of 30 fill the box's width of 780.
        set_twips_geometry(down, {0, 0, 375, 300});
        auto* up = new QToolButton(box);
        up->setObjectName(box->objectName() + QStringLiteral("_Up"));
        up->setArrowType(Qt::RightArrow);
        set_twips_geometry(up, {405, 0, 375, 300});
        // The selectors of both panels call the same two handlers, so either one steps the
        // picture.
        connect(down, &QToolButton::clicked, this, &Boiler::UpDown1_DownClick);
        connect(up, &QToolButton::clicked, this, &Boiler::UpDown1_UpClick);
    }
}

// Lays the panel out from top to bottom with y as the running position: seven bars, twelve lamps,
// then the cleaning time and its buttons. A row added to one block pushes down those below it, and
// the last row must still end inside kIoHeight.
void Boiler::build_io_full()
{
    QWidget* p = control(QStringLiteral("Frame_IO"), 0);
    const char* const bars[][3] = {{"Ventola comburente", "Progressventola", "Label_VP"},
                                   {"Aspirazione fumi", "Progressfumi", "Label_VF"},
                                   {"Aria secondaria", "Progresssecondaria", "Label_VS"},
                                   {"Aria terziaria", "Progressterziaria", "Label_VT"},
                                   {"Coclea 1", "Progresscoclea1", "Label_CL1"},
                                   {"Coclea 2", "Progresscoclea2", "Label_CL2"},
                                   {"Rapporto attuale", "Perc_C1_C2_cald", "Label_Ratio"}};
    int y = 240;
    for (const auto& b : bars) {
        bar_row(p, QString::fromUtf8(b[0]), QLatin1String(b[1]), y, b[2]);
        y += 270;
    }
    const char* const lamps[][3] = {{"Pompa 1", "Spia_pompa1", "Label_pompa1"},
                                    {"Pompa 2", "Spia_pompa2", "Label_pompa2"},
                                    {"Pompa 3", "Spia_pompa3", "Label_pompa3"},
                                    {"Ricircolo", "Spia_pompa_ricircolo", "Label_pompa_ricircolo"},
                                    {"Pompa solare", "Spia_pompa_solare", "Label_pompa_sol"},
                                    {"Coclea 1", "Spia_coclea1", "Label_coclea1"},
                                    {"Stellare", "Spia_stellare", "Label_stellare"},
                                    {"Agitatore", "Spia_agitatore_silos", "Label_agitatore"},
                                    {"Griglia", "Spia_griglia_mobile", "Label_griglia"},
                                    {"Ceneri", "Spia_estrazione_ceneri", "Label_ceneri"},
                                    {"Rel. sicurezza", "Spia_Rsic", "Label_rsic"},
                                    {"Pulizia", "Spia_Clean_filtro_fumi", "Label_filtro_fumi"}};
    // Seven bars at a step of 270 from 240 bring y to 2130, so the lamps start at 2160.
    const int lamps_top = y + 30;
    // Filled column by column, six lamps in each. Lamp 7 is in column 1, row 1: x 1860, y 2415.
    // The count of 12 must match the table above.
    for (int i = 0; i < 12; ++i) {
        const int x = 120 + (i / 6) * 1740;
        const int ly = lamps_top + (i % 6) * 255;
        auto* lamp = new Lamp(p, kLampOff);
        set_twips_geometry(add(QLatin1String(lamps[i][1]), lamp), {x, ly, kLampSide, kLampSide});
        name_caption(label(p, QString::fromUtf8(lamps[i][0]), {x + 300, ly, 1400, 240}), lamps[i][2]);
    }
    // Past the six lamp rows: 2160 + 1530 + 30 = 3720. The two-line text takes 420, so the last
    // row runs from 4140 to 4425 of the panel's 4600.
    y = lamps_top + 6 * 255 + 30;
    QLabel* pulizia = label(p, QStringLiteral("Tempo trascorso ultima pulizia fascio tubiero"), {120, y, kPanelRight - 120, 420});
    pulizia->setWordWrap(true);
    name_caption(pulizia, "Label_time_pulscamb");
    y += 420;
    set_twips_geometry(add(QStringLiteral("PAR_Pulizia_min"), value_box(p), true), {120, y, 1600, kRow});
    // Same places and numbering as in button_pair, 0 for OFF and 1 for ON, but with no caption
    // because the text stands above.
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(i == 0 ? QStringLiteral("OFF") : QStringLiteral("ON"), p);
        set_twips_geometry(add(QStringLiteral("Clean_exchanger"), b), {1860 + i * 820, y, 780, kRow});
    }
}

void Boiler::build_io_compact()
{
    QWidget* p = control(QStringLiteral("Frame_IO"), 1);
    // The status inputs in two columns of five, each with the caption of its input.
    const char* const inputs[][2] = {{"Pompa 1", "Label_pompa1"},          {"Accenditore", "Label_accenditore"},
                                     {"Cronotermo", "Label_cronotermo"},    {"Start a freddo", "Label_cold_start"},
                                     {"Coclea 1", "Label_coclea1"},         {"Pompa ricircolo", "Label_pompa_ricircolo"},
                                     {"TEST attivo", "Label_test_IO_attivo"}, {"Manten.Brace", "Label_mant_brace"},
                                     {"On/Off Biomassa", "Label_ON_OFF_bio"}, {"Flussostato", "Label_flussostato"}};
    // The second column's captions ("Mantenimento brace", "Flussostato
    // sanitaria") are the longer ones: they run to the panel's edge.
    constexpr int kColumn = 1530;
    // The lamps are added in table order, so row i of the table captions Inp i; reordering the
    // table would put captions beside the wrong lamps. Input 7 lands in column 1, row 2: x 1650, y
    // 900.
    for (int i = 0; i < 10; ++i) {
        const int x = 120 + (i / 5) * kColumn;
        const int y = 300 + (i % 5) * 300;
        auto* lamp = new Lamp(p, kLampOff);
        set_twips_geometry(add(QStringLiteral("Inp"), lamp), {x, y, kLampSide, kLampSide});
        // A first-column caption is 1200 wide and ends at 1620, 30 short of the second column. In
        // the second column it is 1530 wide and ends at 3480.
        const int width = i < 5 ? kColumn - 330 : kPanelRight - x - 300;
        name_caption(label(p, QString::fromUtf8(inputs[i][0]), {x + 300, y, width, 240}), inputs[i][1]);
    }
}

// Needs Frame_emergenze_ as parent, so build_frames creates that first. The text ends at 780 and
// the lower row runs from 825 to 1110, inside the panel's 1200.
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
    // Turns each place of a drawing into a widget on that picture and adds it under the place's
    // array name. Pictures that use the same name thus share one array, numbered in the order the
    // pictures are built.
    const auto place_controls = [this](BoilerPicture* pic) {
        for (const Place& place : pic->drawing().places) {
            QWidget* w = nullptr;
            // The height starts as that of a value box; the lamp and picture cases replace it with
            // their own side.
            TwipsRect r{place.x, place.y, place_width(place), kValueBoxHeight};
            switch (place.kind) {
            case PlaceKind::ValueBox:
                w = value_box(pic);
                // The search does not stop at the first match, so a box listed more than once gets
                // a label for each entry, all directly above it.
                for (const PictureCaption& c : picture_captions())
                    if (place.array == QLatin1String(c.box))
                        add(QLatin1String(c.caption_array),
                            label(pic, QString::fromUtf8(c.caption),
                                  {place.x, place.y - kLayoutCaption, kCaptionWidth, kLayoutCaption}));
                break;
            case PlaceKind::Lamp:
                w = new Lamp(pic, kLampOff);
                r.height = kLampSide;
                break;
            case PlaceKind::Picture: {
                auto* l = new QLabel(pic);
                l->setPixmap(indicator_picture(place.array, 28));
                w = l;
                r.height = kPictureSide;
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
    // The layout picture comes after the drawings, so its controls are numbered after theirs in
    // any array they share.
    auto* layout = new BoilerPicture(layout_drawing(), Frame_main_);
    add(layout_drawing().array, layout);
    place_controls(layout);
    pictures_.push_back(layout);
    // The captions are placed from the boxes' geometry, so the layout's controls must be in place
    // before this call.
    build_layout_captions(layout);
    // Nothing is on show after building, so picture_shown is false for each picture until one is
    // switched on.
    for (BoilerPicture* pic : pictures_)
        pic->hide();
}

// The captions of the layout picture's boxes and the user labels, each above its box.
void Boiler::build_layout_captions(QWidget* layout)
{
    // A caption runs from its box's left edge to the next box on its row (or
    // the picture's edge), a little short of it. Places are the designed
    // twips, the box's its pixel place again in twips: within a pixel.
    const auto room = [](const TwipsRect& r) {
        constexpr int kPixel = 15;
        int right = layout_drawing().width;
        // The margin of one pixel keeps the box's own place from counting as its neighbour after
        // rounding, and lets places a pixel apart in height count as one row. With a box at 1000
        // and the next at 2600, the caption gets 2600 - 1000 - 30 = 1570.
        for (const Place& place : layout_drawing().places)
            if (place.x > r.left + kPixel && std::abs(place.y - r.top) <= kPixel)
                right = std::min(right, place.x);
        return right - r.left - 30;
    };
    const auto above = [layout, room](const QWidget* box, const QString& caption) {
        const TwipsRect r = twips_geometry(box);
        return label(layout, caption, {r.left, r.top - kLayoutCaption, room(r), kLayoutCaption});
    };
    for (const LayoutCaption& c : layout_captions())
        if (const QWidget* box = control(QLatin1String(c.box)))
            add(QLatin1String(c.name), above(box, QString::fromUtf8(c.caption)));
    // Looked up after the loop so that a caption added there can be found.
    follower_box_ = control(QStringLiteral("USR_Spia_cronotermo"));
    follower_caption_ = control(QStringLiteral("USR_Label_cronotermo"));
    // Added in index order, so that with each TEXT_user box present, Label_user i stands above
    // TEXT_user i.
    for (int i = 0; i < kUserLabels; ++i)
        if (const QWidget* box = control(QStringLiteral("TEXT_user"), i))
            add(QStringLiteral("Label_user"), above(box, QStringLiteral("Label user")));
    for (const char* name : read_only_boxes())
        for (QWidget* box : controls(QLatin1String(name)))
            make_read_only(box);
    mark_layout_elements();
}

// Sets up the window's own three timers without starting them; the animation timers are created
// separately by build_animations.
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
    // Puts the flow segments on the Standard picture, so build_pictures has to run before this
    // method.
    build_animations();
}

void Boiler::name_caption(QLabel* caption, const char* array)
{
    // A null name leaves the caption as a plain label on its panel, which the lookups by array
    // name do not find.
    if (array)
        add(QLatin1String(array), caption);
}
