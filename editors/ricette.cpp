#include "editors/ricette.h"

#include "core/boileroptions.h"
#include "datawindow/optionlist.h"
#include "datawindow/pictures.h"
#include "datawindow/twips.h"
#include "editors/ricettefields.h"
#include "editors/ricettetexts.h"
#include "link/identity.h"
#include "link/importedsetup.h"
#include "link/registermap.h"
#include "link/richieste.h"
#include "datawindow/importedselector.h"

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
constexpr int kLabelWidth = 3450;
constexpr int kTextWidth = 1200;
constexpr int kListWidth = 1500;
constexpr int kColumnWidth = kLabelWidth + kMargin + kListWidth;
constexpr int kHalfFrame = kMargin + kColumnWidth + kMargin;
constexpr int kFullFrame = 2 * kHalfFrame + kMargin;
constexpr int kPageWidth = kMargin + kFullFrame + kMargin;
constexpr int kTabLeft = 30;
constexpr int kTabTop = 1230;
constexpr int kTabHeight = 375;
constexpr int kButtonWidth = 1950;
constexpr int kButtonHeight = 375;
constexpr int kFrameMainTop = 100;
constexpr int kPicturePx[2] = {60, 70};

DataWindowSetup ricette_setup()
{
    DataWindowSetup s;
    s.timer_name = QStringLiteral("Timer_ricette");
    s.tick_ms = 1000;
    s.cells = RequestCells(kRicetteRow, {{kRicetteColumn, 0}});
    s.click_request = 1; // the reload button asks for a read; the selector is told below
    s.target = {WriteTarget::Link::Tcp, 1};
    s.gate = WriteGate::Permission;
    s.save_coil = kRicetteSaveCoil;
    s.save_name = QStringLiteral("SALVA_parametri_ricette");
    return s;
}

// The plant option that hides a page outside the file view, per page.
std::vector<const qint16*> plant_options()
{
    std::vector<const qint16*> options(kRicettePages, nullptr);
    options[1] = &opzioni_caldaia.opzione_aspiratore;
    options[2] = &opzioni_caldaia.opzione_secondaria;
    options[4] = &opzioni_caldaia.opzione_Coclea2;
    return options;
}

// A titled frame of a page: where it sits and how many label columns it has.
struct FrameSpec {
    const char* name;
    int page;
    int left;     // twips within the page
    int top;      // 0: below the frames before it on the page
    bool full;    // the page's width, two label columns; else half of it, one column
};

constexpr FrameSpec kFrames[] = {
    {"Frame_primaria", 0, kMargin, 0, true},  {"Frame_fumi", 1, kMargin, 0, true},
    {"Frame_secondaria", 2, kMargin, 0, true}, {"Frame_coclea1", 3, kMargin, 0, true},
    {"Frame_coclea2", 4, kMargin, 0, true},    {"Frame_PIDV", 5, kMargin, kMargin, false},
    {"Frame_PIDC", 5, 2 * kMargin + kHalfFrame, kMargin, false},
    {"Frame_PIDG", 5, kMargin, 0, true},       {"Frame_tempi", 6, kMargin, 0, true},
};

// The number at the end of a label's name: its place in the label array.
int label_index(const QString& label)
{
    return label.section(QLatin1Char('_'), -1).toInt();
}

int rows_in(const QString& frame)
{
    int n = 0;
    for (const RicetteField& f : ricette_fields())
        n += f.frame == frame ? 1 : 0;
    return n;
}

} // namespace

Ricette::Ricette(QWidget* parent) : DataWindow(ricette_setup(), parent)
{
    setObjectName(kRicetteWindow);
    frame_main_ = new QGroupBox(this);
    frame_main_->setObjectName(QStringLiteral("Frame_main"));
    build_header();
    build_pages();
    set_ricette_initial_captions(this);
    bind_fields(ricette_bindings(&shown_recipe_));
    // The controller's recipes while the link is up, then those the last
    // import read from its file, by their numbers there.
    set_selector(std::make_unique<ImportedSelector>(ImportedSelector::Rules{
        .controller_count = [] { return qMin<int>(scheda_connessa.MAX_RICETTE, kControllerRecipes); },
        .imported = &file_parti_importate.ricette,
        .file_slots = kFileRecipes,
        .controller_text = QStringLiteral("Ricetta Vormex n."),
        .file_text = QStringLiteral("Ricetta file n.")}));
    Form_Load();
}

void Ricette::build_header()
{
    std::array<QLabel*, 3> labels{};
    for (int i = 0; i < 3; ++i) {
        labels[static_cast<size_t>(i)] = new QLabel(frame_main_);
        labels[static_cast<size_t>(i)]->setObjectName(array_name(QStringLiteral("Label_gener"), i));
    }
    set_twips_geometry(labels[0], {120, 300, 1300, kFieldHeight});
    sel_ricetta()->setParent(frame_main_);
    set_twips_geometry(sel_ricetta(), {1450, 270, 2550, 330});
    for (int i = 0; i < 2; ++i) {
        Ico_tipodati(i)->setParent(frame_main_);
        set_twips_geometry(Ico_tipodati(i), {4150, 255, 360, 360});
        Ico_tipodati(i)->hide();
    }
    Wait_msg()->setParent(frame_main_);
    set_twips_geometry(Wait_msg(), {4650, 300, 1200, kFieldHeight});
    Wait_msg()->hide();
    set_twips_geometry(labels[1], {120, 750, 1300, kFieldHeight});
    RIC_Customer()->setParent(frame_main_);
    set_twips_geometry(RIC_Customer(), {1450, 720, 2550, 330});
    set_twips_geometry(labels[2], {4150, 750, 900, kFieldHeight});
    RIC_Boiler()->setParent(frame_main_);
    set_twips_geometry(RIC_Boiler(), {5100, 720, 2700, 330});
    if (Drag_vormex()) {
        Drag_vormex()->setParent(frame_main_);
        Drag_vormex()->setFixedSize(kPicturePx[0], kPicturePx[1]);
        Drag_vormex()->setPixmap(controller_picture(kPicturePx[0], kPicturePx[1]));
        Drag_vormex()->move(twips_to_px(kTabLeft + kPageWidth) - kPicturePx[0] - twips_to_px(kMargin),
                            twips_to_px(kTabTop) - kPicturePx[1] - 2);
        Drag_vormex()->hide();
    }
}

void Ricette::build_pages()
{
    // Made before the pages so that they stack over it.
    absent_label_ = new QLabel(frame_main_);
    absent_label_->setObjectName(QStringLiteral("Label_fnz_nonpresente"));
    absent_label_->setAlignment(Qt::AlignCenter);
    absent_label_->setStyleSheet(QStringLiteral("color: rgb(0, 128, 0); font-weight: bold;"));

    // The pages' height follows their frames: they are placed below.
    auto [strip, pages] = build_tab_pages(frame_main_, QStringList(kRicettePages),
                                          {kTabLeft, kTabTop, kPageWidth, kTabHeight}, std::nullopt);
    tabs_ = strip;

    // Frames stack down their page; a full frame splits its rows in two columns.
    std::vector<int> bottom(kRicettePages, kMargin);
    int page_height = 0;
    for (const FrameSpec& frame : kFrames) {
        const QString name = QLatin1String(frame.name);
        const int rows = rows_in(name);
        const int column_rows = frame.full ? (rows + 1) / 2 : rows;
        const int height = kFrameTitle + column_rows * kRowHeight + kMargin;
        const int top = frame.top ? frame.top : bottom[static_cast<size_t>(frame.page)];
        auto* box = new QGroupBox(pages[static_cast<size_t>(frame.page)]);
        box->setObjectName(name);
        box->setProperty("column_rows", column_rows);
        frames_.insert(name, box);
        set_twips_geometry(box, {frame.left, top, frame.full ? kFullFrame : kHalfFrame, height});
        bottom[static_cast<size_t>(frame.page)] = qMax(bottom[static_cast<size_t>(frame.page)], top + height + kMargin);
        page_height = qMax(page_height, bottom[static_cast<size_t>(frame.page)]);
    }

    for (const RicetteField& field : ricette_fields()) {
        QGroupBox* box = frames_.value(field.frame);
        const int column_rows = box->property("column_rows").toInt();
        const int index = label_index(field.label);
        const int column = index / column_rows;
        const int left = kMargin + column * (kHalfFrame + kMargin);
        const int top = kFrameTitle + (index % column_rows) * kRowHeight;
        auto* label = new QLabel(box);
        label->setObjectName(field.label);
        set_twips_geometry(label, {left, top + 15, kLabelWidth, kFieldHeight});
        QWidget* control = nullptr;
        if (field.binding.list) {
            control = new OptionList(box);
            set_twips_geometry(control, {left + kLabelWidth + kMargin, top, kListWidth, kFieldHeight});
        } else {
            control = new QLineEdit(box);
            set_twips_geometry(control, {left + kLabelWidth + kMargin, top, kTextWidth, kFieldHeight});
        }
        control->setObjectName(field.binding.control);
    }

    const int pages_top = kTabTop + kTabHeight + 30;
    set_twips_geometry(absent_label_, {30, pages_top, kPageWidth, page_height});
    for (QWidget* page : pages)
        set_twips_geometry(page, {30, pages_top, kPageWidth, page_height});
    save_button()->setParent(frame_main_);
    reload_button()->setParent(frame_main_);
    set_pages(tabs_, pages, plant_options(), absent_label_);
}

void Ricette::Form_Load()
{
    DataWindow::Form_Load();
    // The fields start empty: the fuel list keeps no entry from set_tag.
    cancella_campi();
}

void Ricette::cancella_campi()
{
    DataWindow::cancella_campi();
    Ico_tipodati(0)->hide();
    Ico_tipodati(1)->hide();
}

void Ricette::set_language()
{
    set_ricette_language(this);
}

void Ricette::redraw_form()
{
    if (minimised() || !tabs_)
        return;
    const TwipsRect strip = twips_geometry(tabs_);
    const int top = strip.top + strip.height + 30;
    const TwipsRect first = twips_geometry(Pan_data(0));
    for (int i = 0; i < kRicettePages; ++i)
        set_twips_geometry(Pan_data(i), {30, top, first.width, first.height});
    show_current_page_only();

    const int buttons_top = top + first.height + 50;
    set_twips_geometry(save_button(), {30, buttons_top, kButtonWidth, kButtonHeight});
    set_twips_geometry(reload_button(), {30 + kButtonWidth + 150, buttons_top, kButtonWidth, kButtonHeight});

    const TwipsRect main{0, kFrameMainTop, strip.width + 300, buttons_top + 500};
    set_twips_geometry(frame_main_, main);
    resize_window(twips_to_px(main.width + 200), twips_to_px(main.height + 600));
}

qint16& Ricette::cell() const
{
    return richieste_query[kRicetteRow][kRicetteColumn];
}

void Ricette::selector_clicked()
{
    // Redraw the chosen recipe from the recipes held, without a read; a read
    // still pending (or failing) stays asked for, so nothing unread is drawn.
    Wait_msg()->show();
    if (cell() == 0)
        cell() = 2;
}

void Ricette::form_cmd_to_slave(int cmd, int startreg, int newval, bool pwd_conf, bool refrs)
{
    if (!dati_da_file()) {
        DataWindow::form_cmd_to_slave(cmd, startreg, newval, pwd_conf, refrs);
        return;
    }
    // An edit of a file recipe writes nothing; the next tick shows the file's
    // value again. A pending read stays asked for.
    set_campo_modificato(false);
    if (cell() == 0)
        cell() = 2;
}

std::optional<QString> Ricette::drop_record_missing() const
{
    const SelectorItem item = selected_item();
    if (item.source != DataSource::File)
        return std::nullopt;
    return record_missing(RepeatedRecord::Recipe, item.index);
}

void Ricette::show_view(DataSource, const ViewIdentity&)
{
    shown_recipe_ = selected_item().index;
}

int Ricette::field_register(const FieldBinding&, int tag, bool drop) const
{
    const SelectorItem item = selected_item();
    if (item.source == DataSource::None)
        return kNoRegister;
    // An edit of a file recipe goes no further than form_cmd_to_slave.
    if (!drop && item.source == DataSource::File)
        return tag;
    // Offsets past the recipe size lie in the next recipe: never written.
    const int offset = tag - kRecipeFirstRegister;
    if (dim_ricetta <= 0 || offset < 0 || offset >= dim_ricetta)
        return kNoRegister;
    if (drop) {
        // File recipe k goes to controller recipe k, when the controller has one.
        if (item.source != DataSource::File || item.index >= scheda_connessa.MAX_RICETTE)
            return kNoRegister;
        return tag + item.index * dim_ricetta;
    }
    return tag + sel_ricetta()->currentIndex() * dim_ricetta;
}
