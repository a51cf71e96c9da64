/*
 * Builds a tabbed parameter window whose field controls come from the tables behind mbml_fields,
 * mbml_frames and mbml_texts. The constructor first creates pages, frames and controls under the
 * object names those tables use, then binds the fields, installs the selector, sets the captions
 * and calls Form_Load; the later steps refer to controls by name, so the order matters. Values
 * come from the controller or from an imported setup, and an edit becomes a queued RS485 write
 * just in the first case. The picture beside the pages is shown with the imported setup and hidden
 * otherwise.
 */
#include "devices/mbml.h"

#include "datawindow/importedselector.h"
#include "datawindow/optionlist.h"
#include "datawindow/pictures.h"
#include "datawindow/twips.h"
#include "devices/mbmlfields.h"
#include "devices/mbmltexts.h"
#include "link/cliente.h"
#include "link/richieste.h"
#include "link/rs485ident.h"
#include "link/importedsetup.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabBar>

namespace {

constexpr int kMargin = 90;
constexpr int kRowHeight = 300;
constexpr int kFieldHeight = 285;
constexpr int kFrameTitle = 270;
constexpr int kLabelWidth = 3600;
constexpr int kTextWidth = 1200;
constexpr int kListWidth = 2100;
// Margin, label, margin, widest control, margin: 90 + 3600 + 90 + 2100 + 90 = 5970 twips. A page
// holds two such frames and three margins, 12210 twips.
constexpr int kFrameWidth = kMargin + kLabelWidth + kMargin + kListWidth + kMargin;
constexpr int kPageWidth = 2 * kFrameWidth + 3 * kMargin;
constexpr int kPageHeight = 4200;
constexpr int kTabTop = 690;
constexpr int kTabHeight = 375;
constexpr int kPictureWidth = 1800;

DataWindowSetup mbml_setup()
{
    DataWindowSetup s;
    s.timer_name = QStringLiteral("Timer1");
    s.tick_ms = kMBMLTickMs;
    s.cells = RequestCells(kMBMLRow, {{kMBMLColumn, 0}});
    s.click_request = 1;
    // The 1 here is not the id that edits go to: form_cmd_to_slave builds its own target from
    // RS485_slave_id.
    s.target = {WriteTarget::Link::Rs485, 1};
    s.gate = WriteGate::None;
    s.save_coil = -1;
    s.reload_name.clear();
    s.drop_target = false;
    s.cancella_clears_flag = false;
    return s;
}

PairSelector::Rules mbml_selector_rules()
{
    PairSelector::Rules r;
    r.link_up = [] { return connesso_RS485; };
    r.file_offered = [] { return file_header_parm.CUST_ID > 0 && file_header_parm.BOIL_ID > 0; };
    // The link state is folded to -1 or 0 so that it fits in one list of ints with the two ids.
    // With the link up and ids 5 and 12 the list is {-1, 5, 12}.
    r.watched = [] {
        return std::vector<int>{connesso_RS485 ? -1 : 0, file_header_parm.CUST_ID, file_header_parm.BOIL_ID};
    };
    return r;
}

} // namespace

MB_ML::MB_ML(QWidget* parent) : DataWindow(mbml_setup(), parent)
{
    setObjectName(kMBMLWindow);
    setWindowTitle(QStringLiteral("Vormex ML"));
    frame_main_ = new QGroupBox(QStringLiteral("Parametri generali"), this);
    frame_main_->setObjectName(QStringLiteral("Frame"));
    build_header();
    build_pages();
    bind_fields(mbml_bindings());
    set_selector(std::make_unique<PairSelector>(
        imported_parts_rules([] { return parametri_ML_importati(); }, mbml_selector_rules())));
    set_mbml_initial_captions(this);
    // Must stay after the building and binding steps. In this constructor body a virtual call
    // already reaches the overrides of MB_ML, which it would not do from the base constructor.
    Form_Load();
    // Sets the request for column 0 of the row as well; the cells given in mbml_setup cover column
    // 18 alone.
    richieste_query[kMBMLRow][kMBMLStatusColumn] = 1;
}

void MB_ML::build_header()
{
    header_labels_ = build_source_header(frame_main_);
}

void MB_ML::build_pages()
{
    tabs_ = new QTabBar(frame_main_);
    tabs_->setObjectName(QStringLiteral("TabStrip1"));
    tabs_->setExpanding(false);
    // Tabs are added in table order, so the tab rows of mbml_texts must stand in the order 1 to 7
    // for each tab to match its page.
    for (const WindowText& t : mbml_texts())
        if (t.target.kind == TextTarget::Kind::Tab)
            tabs_->addTab(QString::fromUtf8(t.default_text));
    set_twips_geometry(tabs_, {30, kTabTop, kPageWidth, kTabHeight});
    // The tab bar counts from 0, while tab_clicked and the tab numbers in the field table count
    // from 1.
    connect(tabs_, &QTabBar::tabBarClicked, this, [this](int index) { tab_clicked(index + 1); });

    std::vector<QWidget*> pages;
    for (int i = 0; i < kMBMLTabs; ++i) {
        auto* page = new QFrame(frame_main_);
        page->setObjectName(array_name(QStringLiteral("Pan_data"), i));
        set_twips_geometry(page, {30, kTabTop + kTabHeight + 30, kPageWidth, kPageHeight});
        pages.push_back(page);
    }
    // For each page, the top of the next free place in its left and right column.
    std::vector<std::array<int, 2>> column_bottom(kMBMLTabs, {kMargin, kMargin});
    for (const MBMLFrame& f : mbml_frames()) {
        int rows = 0;
        // The row count fixes the frame's height before a control exists. Names are compared by
        // content, since equal literals need not share an address.
        for (const MBMLField& field : mbml_fields())
            rows += qstrcmp(field.frame, f.name) == 0 ? 1 : 0;
        auto* box = new QGroupBox(pages[static_cast<size_t>(f.tab - 1)]);
        box->setObjectName(QLatin1String(f.name));
        frames_.insert(QLatin1String(f.name), box);
        auto& bottoms = column_bottom[static_cast<size_t>(f.tab - 1)];
        // The next frame goes to the shorter column, and to the left one on a tie. On tab 1 the
        // first two frames have 4 rows and are 270 + 1200 + 90 = 1560 high, so they land left and
        // right; both columns then reach 1740 and the third frame goes left.
        const int column = bottoms[1] < bottoms[0] ? 1 : 0;
        const int height = kFrameTitle + rows * kRowHeight + kMargin;
        set_twips_geometry(box, {kMargin + column * (kFrameWidth + kMargin), bottoms[static_cast<size_t>(column)],
                                 kFrameWidth, height});
        bottoms[static_cast<size_t>(column)] += height + kMargin;
    }
    QHash<QString, int> next_row;
    for (const MBMLField& field : mbml_fields()) {
        const QString frame_name = QLatin1String(field.frame);
        // Each frame name used by a field must also be in mbml_frames. Otherwise this yields null
        // and the label and control would be created without a parent.
        QGroupBox* box = frames_.value(frame_name);
        // A frame not met before starts at row 0, because the hash inserts a zero. The third field
        // of a frame gets 270 + 2 * 300 = 870.
        const int top = kFrameTitle + next_row[frame_name]++ * kRowHeight;
        auto* label = new QLabel(box);
        label->setObjectName(field.label);
        set_twips_geometry(label, {kMargin, top + 15, kLabelWidth, kFieldHeight});
        QWidget* control = nullptr;
        if (field.binding.list)
            control = new OptionList(box);
        else
            control = new QLineEdit(box);
        control->setObjectName(field.binding.control);
        set_twips_geometry(control, {2 * kMargin + kLabelWidth, top,
                                     field.binding.list ? kListWidth : kTextWidth, kFieldHeight});
    }
    picture_ = new QLabel(frame_main_);
    picture_->setObjectName(QStringLiteral("Drag_vormex"));
    picture_->setPixmap(::controller_picture(twips_to_px(kPictureWidth), twips_to_px(kPageHeight)));
    set_twips_geometry(picture_, {30 + kPageWidth + 150, kTabTop + kTabHeight + 30, kPictureWidth, kPageHeight});
    picture_->hide();
    // Pan_data reads the pages back from the base class, so it has nothing to return before this
    // call.
    set_pages(tabs_, pages, std::vector<const qint16*>(kMBMLTabs, nullptr), nullptr);
}

void MB_ML::set_tag()
{
    DataWindow::set_tag();
    for (const MBMLField& field : mbml_fields()) {
        // The Tag property holds the register number as text, or an empty string when the word has
        // no register. It is written after the base version has run, so these values stand.
        const std::optional<int> reg = ML_register_of(field.word);
        if (QWidget* w = control(field.binding.control))
            w->setProperty("Tag", reg ? QString::number(*reg) : QString());
    }
}

void MB_ML::set_language()
{
    set_mbml_language(this);
}

void MB_ML::redraw_form()
{
    // tabs_ is null until build_pages has run, so an earlier call leaves at once.
    if (minimised() || !tabs_)
        return;
    // Page size is taken from the first page and the rest is derived from it. With the built sizes
    // the pages start at 690 + 375 + 30 = 1095 and the main frame is 14340 by 5445 twips.
    const TwipsRect strip = twips_geometry(tabs_);
    const int top = strip.top + strip.height + 30;
    const TwipsRect first = twips_geometry(Pan_data(0));
    for (int i = 0; i < kMBMLTabs; ++i)
        set_twips_geometry(Pan_data(i), {30, top, first.width, first.height});
    show_current_page_only();
    const TwipsRect main{0, 100, 30 + first.width + 150 + kPictureWidth + 150, top + first.height + 150};
    set_twips_geometry(frame_main_, main);
    resize_window(twips_to_px(main.width + 200), twips_to_px(main.height + 600));
}

void MB_ML::cancella_campi()
{
    DataWindow::cancella_campi();
    if (picture_ && !dati_da_file())
        picture_->hide();
}

void MB_ML::draw_extra(DataSource source)
{
    picture_->setVisible(source == DataSource::File);
}

void MB_ML::sources_rebuilt()
{
    // Asks for the values again and renews the register tags after the sources have changed.
    setup().cells.ask();
    set_tag();
}

void MB_ML::form_cmd_to_slave(int cmd, int startreg, int newval, bool, bool)
{
    // Imported values have no register to write to, so the edit mark is just cleared and nothing
    // is queued.
    if (dati_da_file()) {
        set_campo_modificato(false);
        return;
    }
    if (!campo_modificato())
        return;
    Wait_msg()->show();
    queue_write({WriteTarget::Link::Rs485, RS485_slave_id}, cmd, startreg, newval, ask_after_write());
    // Requests the record again after queueing the write, so that the display can follow what the
    // controller holds.
    setup().cells.ask();
}

bool MB_ML::eventFilter(QObject* watched, QEvent* event)
{
    // Returning false here bypasses the base filter but still lets the text field handle the press
    // itself.
    if (event->type() == QEvent::MouseButtonPress && qobject_cast<QLineEdit*>(watched))
        return false; // text fields never drag
    // Typed digits other than 1, 2 and 3 are swallowed: 0 and 7 never reach the box, 2 does.
    // Letters and editing keys go on to the base filter.
    if (event->type() == QEvent::KeyPress && watched->objectName() == QLatin1String("Potenza_PFC")) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() == 1 && text.front().isDigit() && (text.front() < QLatin1Char('1') || text.front() > QLatin1Char('3')))
            return true;
    }
    return DataWindow::eventFilter(watched, event);
}
