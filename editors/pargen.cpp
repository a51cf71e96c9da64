/*
 * Builds a tabbed parameter window out of the field, frame and caption tables, and leaves loading,
 * display and writing to DataWindow. The constructor makes the header and the pages first, then
 * hands over the bindings and the selector, and calls Form_Load() last, when the controls named by
 * the bindings exist. Frames and fields meet by frame name, controls and bindings by object name,
 * and pages, captions and plant options by page number. Final positions of the pages and buttons
 * come from redraw_form(), which measures the tab strip and the first page.
 */
#include "editors/pargen.h"

#include "core/boileroptions.h"
#include "datawindow/importedselector.h"
#include "datawindow/optionlist.h"
#include "datawindow/twips.h"
#include "editors/pargenfields.h"
#include "editors/pargentexts.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

namespace {

// Design sizes, in twips.
constexpr int kMargin = 90;
constexpr int kRowHeight = 300;
constexpr int kFieldHeight = 285;
constexpr int kFrameTitle = 270;
constexpr int kLabelWidth = 3900;
constexpr int kTextWidth = 1200;
constexpr int kListWidth = 1800;
// One row is a label and a control with margins around them, sized for the wider list: 90 + 3900 +
// 90 + 1800 + 90 = 5970 twips. A page holds two such frames and three margins, 12210 in all.
constexpr int kFrameWidth = kMargin + kLabelWidth + kMargin + kListWidth + kMargin;
constexpr int kPageWidth = 2 * kFrameWidth + 3 * kMargin;
constexpr int kPageHeight = 5400;
constexpr int kTabLeft = 30;
constexpr int kTabTop = 690;
constexpr int kTabHeight = 375;
constexpr int kButtonWidth = 1950;
constexpr int kButtonHeight = 375;
constexpr int kFrameMainTop = 100;

DataWindowSetup pargen_setup()
{
    DataWindowSetup s;
    s.timer_name = QStringLiteral("Timer_generali");
    s.tick_ms = 1000;
    s.cells = RequestCells(kPargenRow, {{kPargenColumn, 0}});
    s.click_request = 1;
    s.target = {WriteTarget::Link::Tcp, 1};
    s.gate = WriteGate::Permission;
    s.save_coil = kPargenSaveCoil;
    return s;
}

// The plant option that hides a page outside the file view, per page.
std::vector<const qint16*> plant_options()
{
    // Indexed by page number, so the entries must move along with the pages in pargen_frames() and
    // pargen_tab_captions(). A null entry means that no plant option is tied to the page. The
    // others point at the global options themselves, so a later change of an option is seen
    // through them.
    std::vector<const qint16*> options(kPargenPages, nullptr);
    options[4] = &opzioni_caldaia.opzione_pressione;
    options[5] = &opzioni_caldaia.opzione_Lambda;
    options[6] = &opzioni_caldaia.opzione_Stellare;
    options[7] = &opzioni_caldaia.opzione_griglia;
    options[8] = &opzioni_caldaia.opzione_ceneri;
    options[9] = &opzioni_caldaia.opzione_scambiatore;
    return options;
}

} // namespace

Pargen::Pargen(QWidget* parent) : DataWindow(pargen_setup(), parent)
{
    setObjectName(kPargenWindow);
    setWindowTitle(QStringLiteral("Parametri generali"));
    frame_main_ = new QGroupBox(QStringLiteral("Parametri generali"), this);
    frame_main_->setObjectName(QStringLiteral("Frame_main"));
    build_header();
    build_pages();
    bind_fields(pargen_bindings());
    // The settings, temperature, auxiliary, functional, solar and probe
    // sections of the file.
    set_selector(std::make_unique<PairSelector>(
        imported_parts_rules([] { return parametri_importati({1, 2, 3, 4, 5, 10}); })));
    Form_Load();
}

void Pargen::build_header()
{
    header_labels_ = build_source_header(frame_main_);
}

void Pargen::build_pages()
{
    // Made before the pages so that they stack over it.
    absent_label_ = new QLabel(QStringLiteral("Funzione non abilitata"), frame_main_);
    absent_label_->setObjectName(QStringLiteral("Label_fnz_nonpresente"));
    absent_label_->setAlignment(Qt::AlignCenter);
    absent_label_->setStyleSheet(QStringLiteral("font-weight: bold;"));
    // Takes the same rectangle as the pages, so the text comes into sight where no page covers it.
    set_twips_geometry(absent_label_, {30, kTabTop + kTabHeight + 30, kPageWidth, kPageHeight});

    const auto& captions = pargen_tab_captions();
    auto [strip, pages] = build_tab_pages(frame_main_, QStringList(captions.begin(), captions.end()),
                                          {kTabLeft, kTabTop, kPageWidth, kTabHeight},
                                          TwipsRect{30, kTabTop + kTabHeight + 30, kPageWidth, kPageHeight});
    tabs_ = strip;
    tabs_->setUsesScrollButtons(true);

    // Frames fill two columns per page, each frame going to the shorter one.
    std::vector<std::array<int, 2>> column_bottom(kPargenPages, {kMargin, kMargin});
    for (const PargenFrame& f : pargen_frames()) {
        int rows = 0;
        for (const PargenField& field : pargen_fields())
            rows += field.frame == f.name ? 1 : 0;
        auto* box = new QGroupBox(f.caption, pages[static_cast<size_t>(f.page)]);
        box->setObjectName(f.name);
        frames_.insert(f.name, box);
        auto& bottoms = column_bottom[static_cast<size_t>(f.page)];
        // A tie goes to the left column, so the order of pargen_frames() settles the layout. On
        // page 0 the first frame has 4 rows and is 270 + 1200 + 90 = 1560 high, which moves the
        // left bottom from 90 to 1740; the second frame then goes right, and the third goes left
        // again at 1740 because the right column has reached 2940.
        const int column = bottoms[1] < bottoms[0] ? 1 : 0;
        const int height = kFrameTitle + rows * kRowHeight + kMargin;
        set_twips_geometry(box, {kMargin + column * (kFrameWidth + kMargin), bottoms[static_cast<size_t>(column)],
                                 kFrameWidth, height});
        bottoms[static_cast<size_t>(column)] += height + kMargin;
    }

    QHash<QString, int> next_row;
    for (const PargenField& field : pargen_fields()) {
        // The field's frame name must occur in pargen_frames(): for an unknown name value() gives
        // null, and the label and control would be created without a parent.
        QGroupBox* box = frames_.value(field.frame);
        const int row = next_row[field.frame]++;
        const int top = kFrameTitle + row * kRowHeight;
        auto* label = new QLabel(field.caption, box);
        label->setObjectName(field.label);
        set_twips_geometry(label, {kMargin, top + 15, kLabelWidth, kFieldHeight});
        QWidget* control = nullptr;
        if (field.binding.list) {
            control = new OptionList(box);
            set_twips_geometry(control, {2 * kMargin + kLabelWidth, top, kListWidth, kFieldHeight});
        } else {
            control = new QLineEdit(box);
            set_twips_geometry(control, {2 * kMargin + kLabelWidth, top, kTextWidth, kFieldHeight});
        }
        // This name is what ties the widget to its binding, so it must stay equal to the control
        // name in the field table.
        control->setObjectName(field.binding.control);
    }

    if (Drag_vormex()) {
        Drag_vormex()->setParent(frame_main_);
        Drag_vormex()->move(twips_to_px(30 + kPageWidth + 150), twips_to_px(kTabTop + kTabHeight + 30));
        Drag_vormex()->hide();
    }
    save_button()->setParent(frame_main_);
    reload_button()->setParent(frame_main_);
    set_pages(tabs_, pages, plant_options(), absent_label_);
}

void Pargen::set_language()
{
    set_pargen_language(this);
}

void Pargen::redraw_form()
{
    if (minimised() || !tabs_)
        return;
    const TwipsRect strip = twips_geometry(tabs_);
    const int top = strip.top + strip.height + 30;
    // Page 0 sets the size for all the pages, which share one place under the strip.
    const TwipsRect first = twips_geometry(Pan_data(0));
    for (int i = 0; i < kPargenPages; ++i)
        set_twips_geometry(Pan_data(i), {30, top, first.width, first.height});
    show_current_page_only();

    // With the design sizes the pages start at 690 + 375 + 30 = 1095, the buttons at 1095 + 5400 +
    // 150 = 6645, and the main frame is 7145 high, before rounding to pixels.
    const int buttons_top = top + first.height + 150;
    set_twips_geometry(save_button(), {30, buttons_top, kButtonWidth, kButtonHeight});
    set_twips_geometry(reload_button(), {30 + kButtonWidth + 150, buttons_top, kButtonWidth, kButtonHeight});

    const int drag_width = Drag_vormex() ? px_to_twips(Drag_vormex()->width()) : 0;
    const TwipsRect main{0, kFrameMainTop, strip.width + drag_width + 300, buttons_top + 500};
    set_twips_geometry(frame_main_, main);
    resize_window(twips_to_px(main.width + 200), twips_to_px(main.height + 600));
}

void Pargen::show_view(DataSource, const ViewIdentity& id)
{
    // Single frames are switched here, not pages. Both names must be in the frame table, since
    // frame() returns null for an unknown one.
    frame(QStringLiteral("Frame_solare"))->setVisible(id.solar);
    frame(QStringLiteral("Frame_modoPID"))->setVisible(id.pid);
}

void Pargen::sources_rebuilt()
{
    setup().cells.ask();
    set_tag();
}
