/*
 * Builds a window of option lists and offset boxes out of the tables io_arrays, io_lists and
 * io_offsets, so a field's place, caption and register come from its table row. Widgets, bindings
 * and drawing meet through object names such as Ingresso_M2_0, which must agree everywhere. When a
 * source comes into view, show_view picks the input frames by device type, and draw_extra reads
 * that choice back from the frames' visibility to fill the matching lists. Edited offsets pass
 * through written_value; once a write is queued the save buttons appear, and each sends one coil.
 */
#include "editors/configio.h"

#include "core/programsettings.h"
#include "core/valuedisplay.h"
#include "coreui/valuefields.h"
#include "datawindow/entryvalue.h"
#include "datawindow/fieldkeys.h"
#include "datawindow/importedselector.h"
#include "datawindow/optionlist.h"
#include "datawindow/twips.h"
#include "editors/configiotexts.h"
#include "link/identity.h"
#include "link/importedsetup.h"
#include "link/richieste.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

namespace {

// Design sizes, in twips.
constexpr int kMargin = 120;
constexpr int kRowHeight = 345;
constexpr int kFieldHeight = 315;
constexpr int kFrameTitle = 300;
constexpr int kLabelWidth = 1800;
constexpr int kListWidth = 4200;
constexpr int kFrameWidth = kMargin + kLabelWidth + 90 + kListWidth + kMargin;
constexpr int kTabTop = 900;
constexpr int kTabHeight = 375;
constexpr int kPageWidth = 13300;
constexpr int kButtonWidth = 1950;
constexpr int kButtonHeight = 375;
constexpr int kOffsetLabelWidth = 1500;
constexpr int kOffsetBoxWidth = 1200;
constexpr int kOffsetStep = 420;

DataWindowSetup config_io_setup()
{
    DataWindowSetup s;
    s.timer_name = QStringLiteral("Timer_cofIO");
    s.tick_ms = 1000;
    s.cells = RequestCells(kConfigIoRow, {{kConfigIoColumn, 0}, {kConfigIoTkColumn, 0}, {kConfigIoRtColumn, 0}});
    s.click_request = 1;
    s.target = {WriteTarget::Link::Tcp, 1};
    s.gate = WriteGate::SecurityPassword;
    s.save_coil = -1; // three save buttons of the window's own
    s.reload_name.clear();
    s.drop_target = false;
    s.cancella_clears_flag = false;
    return s;
}

// The count doubles as the height of a frame in rows, which holds only while an array's positions
// run from 0 without gaps. Uscite has nine lists on positions 0 to 8, so its frame is 300 + 9 *
// 345 + 120 = 3525 twips high.
int rows_of(const QString& array)
{
    int n = 0;
    for (const IoList& l : io_lists())
        n += l.array == array ? 1 : 0;
    return n;
}

// The explicit hide keeps the button hidden when its page is shown; without it Qt would show it
// along with the parent. The page owns the button.
QPushButton* hidden_save_button(QWidget* parent, const QString& name)
{
    auto* button = new QPushButton(QStringLiteral("Salva le modifiche"), parent);
    button->setObjectName(name);
    button->hide();
    return button;
}

} // namespace

Config_IO::Config_IO(QWidget* parent) : DataWindow(config_io_setup(), parent)
{
    setObjectName(kConfigIoWindow);
    ask_password_ = !program_settings.modo_E;
    frame_ = new QGroupBox(this);
    frame_->setObjectName(QStringLiteral("Frame"));
    build_source_header(frame_);
    build_pages();
    set_config_io_initial_captions(this);
    bind_fields(config_io_bindings(ask_password_));
    PairSelector::Rules rules;
    rules.file_offered = [] { return file_header_parm.CUST_ID > 0 && file_header_parm.BOIL_ID > 0; };
    // The inputs with their offsets, and the outputs, of the file.
    set_selector(std::make_unique<PairSelector>(
        imported_parts_rules([] { return parametri_importati({6, 7}); }, std::move(rules))));
    // Called last, since it works on the finished controls, and from here because DataWindow's own
    // constructor cannot reach an override of this class.
    Form_Load();
}

void Config_IO::build_pages()
{
    auto [strip, pages] = build_tab_pages(frame_, QStringList(kConfigIoPages),
                                          {30, kTabTop, kPageWidth, kTabHeight}, std::nullopt);
    tabs_ = strip;

    // Every frame of the first page with its labels and lists; redraw_form
    // places the frames.
    for (const IoArray& a : io_arrays()) {
        const QString array = QLatin1String(a.name);
        auto* box = new QGroupBox(pages[0]);
        box->setObjectName(QLatin1String(a.frame));
        const int rows = rows_of(array);
        set_twips_geometry(box, {0, 0, kFrameWidth, kFrameTitle + rows * kRowHeight + kMargin});
        frames_.insert(box->objectName(), box);
        for (const IoList& l : io_lists()) {
            if (l.array != array)
                continue;
            // The row follows the member's position, not the order in the table. RP1 on position 8
            // lands at 300 + 8 * 345 = 3060, below DAC2, wherever its table row stands.
            const int top = kFrameTitle + l.position * kRowHeight;
            auto* caption = new QLabel(l.label, box);
            caption->setObjectName(QStringLiteral("Label_") + l.control());
            set_twips_geometry(caption, {kMargin, top + 30, kLabelWidth, kFieldHeight - 30});
            auto* list = new OptionList(box);
            list->setObjectName(l.control());
            list->set_wheel_choice(false);
            set_twips_geometry(list, {kMargin + kLabelWidth + 90, top, kListWidth, kFieldHeight});
        }
    }
    save_tc_ = hidden_save_button(pages[0], QStringLiteral("Salva_modifiche_TC"));
    connect(save_tc_, &QPushButton::clicked, this, &Config_IO::Salva_modifiche_TC_Click);

    // The offsets: thermocouples on the second page, resistance probes on the third.
    std::array<int, kConfigIoPages> rows{};
    for (const IoOffset& o : io_offsets()) {
        QWidget* page = pages[static_cast<size_t>(o.page)];
        const int row = rows[static_cast<size_t>(o.page)]++;
        const bool tk = o.page == 1;
        auto* caption = new QLabel(page);
        // The label takes its index from the box's name: Tx_RTOffset_3 ends in 3, giving member 3
        // of Label_RT_offset, the name under which the text table addresses it.
        caption->setObjectName(array_name(QLatin1String(tk ? "Label_TK_offset" : "Label_RT_offset"),
                                          o.control.section(QLatin1Char('_'), -1).toInt()));
        set_twips_geometry(caption, {300, 330 + row * kOffsetStep, kOffsetLabelWidth, kFieldHeight - 30});
        auto* box = new QLineEdit(page);
        box->setObjectName(o.control);
        set_twips_geometry(box, {300 + kOffsetLabelWidth + 90, 300 + row * kOffsetStep, kOffsetBoxWidth,
                                 kFieldHeight});
    }
    for (int i = 0; i < 2; ++i) {
        // Member 1 on the thermocouple page, member 0 on the resistance-probe page.
        QWidget* page = pages[static_cast<size_t>(2 - i)];
        auto* button = hidden_save_button(page, array_name(QStringLiteral("Salva_modifiche_RT"), i));
        // rows now holds the number of boxes per page, so this loop must follow the one above.
        // Three thermocouple boxes put the button at 300 + 3 * 420 + 150 = 1710 twips, four
        // resistance-probe boxes at 2130.
        set_twips_geometry(button, {300, 300 + rows[static_cast<size_t>(2 - i)] * kOffsetStep + 150, kButtonWidth,
                                    kButtonHeight});
        connect(button, &QPushButton::clicked, this, &Config_IO::Salva_modifiche_RT_Click);
        save_rt_[static_cast<size_t>(i)] = button;
    }
    set_pages(tabs_, pages, {}, nullptr);
}

void Config_IO::Form_Load()
{
    DataWindow::Form_Load();
    // The lists start empty: set_tag left each on its first entry.
    cancella_campi();
}

void Config_IO::set_language()
{
    set_config_io_language(this);
}

void Config_IO::redraw_form()
{
    if (minimised() || !tabs_)
        return;
    // Moves a frame without resizing it and returns the geometry read back from the widget, so the
    // next frame is placed against the real one. The name must be one of io_arrays: an unknown one
    // yields a null box.
    const auto place = [this](const char* name, int left, int top) {
        QGroupBox* box = frames_.value(QLatin1String(name));
        const TwipsRect r = twips_geometry(box);
        set_twips_geometry(box, {left, top, r.width, r.height});
        return twips_geometry(box);
    };
    const TwipsRect m2 = place("FrameM2", kMargin, kMargin);
    place("FrameM3", m2.left, m2.top);
    const TwipsRect rt = place("Frame_RT_M2", m2.left, m2.bottom());
    place("Frame_RT_M3", rt.left, rt.top);
    const TwipsRect out = place("Frame_uscite", m2.right() + 100, m2.top);
    const TwipsRect tc = place("Frame_TC_M2", out.left, out.bottom());
    const TwipsRect tc3 = place("Frame_TC_M3", tc.left, tc.top);
    // The generations' frames differ in height, and the larger counts whichever is showing, so the
    // window keeps its size when the generation changes. Frame_RT_M2 has two rows (1110 twips),
    // Frame_RT_M3 eight (3180).
    const int left_bottom = qMax(rt.bottom(), twips_geometry(frame(QStringLiteral("Frame_RT_M3"))).bottom());
    const int right_bottom = qMax(tc.bottom(), tc3.bottom());
    set_twips_geometry(save_tc_, {out.right() - kButtonWidth, right_bottom + kMargin, kButtonWidth, kButtonHeight});
    // With the design sizes the left column ends at 120 + 2145 + 3180 = 5445 and the right at 120
    // + 3525 + 2490 = 6135. The button adds 120 + 375, so the page is 6630 + 120 = 6750 twips
    // high.
    const int page_height = qMax(left_bottom, right_bottom + kMargin + kButtonHeight) + kMargin;

    const TwipsRect strip = twips_geometry(tabs_);
    const int top = strip.top + strip.height + 30;
    for (int i = 0; i < kConfigIoPages; ++i)
        set_twips_geometry(Pan_data(i), {30, top, strip.width, page_height});
    show_current_page_only();
    const TwipsRect outer{0, 100, strip.width + 300, top + page_height + 200};
    set_twips_geometry(frame_, outer);
    resize_window(twips_to_px(outer.width + 200), twips_to_px(outer.height + 600));
}

void Config_IO::sources_rebuilt()
{
    setup().cells.ask();
}

void Config_IO::show_view(DataSource source, const ViewIdentity&)
{
    const int type = source == DataSource::File ? file_header_parm.HW_REW : scheda_connessa.tipo_scheda;
    if (const std::optional<IoGeneration> g = generation_of(type))
        show_generation(*g);
}

void Config_IO::show_generation(IoGeneration generation)
{
    // The outputs' frame is marked Both and is left alone; comparing it too would hide it, as Both
    // equals neither generation.
    for (const IoArray& a : io_arrays())
        if (a.generation != IoGeneration::Both)
            frames_.value(QLatin1String(a.frame))->setVisible(a.generation == generation);
}

void Config_IO::draw_extra(DataSource source)
{
    // Each generation's lists are drawn while its first frame shows; the
    // outputs always.
    const bool second = !frames_.value(QStringLiteral("FrameM2"))->isHidden();
    // isHidden reads the frame's own flag. isVisible would also be false while another tab is in
    // front or the window is not shown, and the lists would then be skipped.
    const bool third = !frames_.value(QStringLiteral("FrameM3"))->isHidden();
    for (const IoList& l : io_lists()) {
        if ((l.generation == IoGeneration::Second && !second) || (l.generation == IoGeneration::Third && !third))
            continue;
        auto* list = qobject_cast<QComboBox*>(control(l.control()));
        mostra_scelta_confronto(list, l.value(source), l.value(DataSource::Controller), l.value(DataSource::File));
    }
}

std::optional<qint16> Config_IO::written_value(QWidget* field, const FieldBinding& b) const
{
    if (auto* box = qobject_cast<QLineEdit*>(field)) {
        // A box that shows no data stands for no value, not for 0.
        if (box->text() == kNotData)
            return std::nullopt;
        return offset_value(box->text(), display_separator());
    }
    return DataWindow::written_value(field, b);
}

void Config_IO::write_queued()
{
    save_tc_->show();
    for (QPushButton* button : save_rt_)
        button->show();
}

// Despite the TC in its name, this is the save for all inputs and outputs of the first page, not
// just the thermocouples.
void Config_IO::Salva_modifiche_TC_Click()
{
    set_campo_modificato(true);
    form_cmd_to_slave(5, kConfigIoSaveCoilIo, 1, false, true);
}

// Both offset pages share this handler and its coil, so either button does the same.
void Config_IO::Salva_modifiche_RT_Click()
{
    set_campo_modificato(true);
    form_cmd_to_slave(5, kConfigIoSaveCoilOffsets, 1, false, true);
}

bool Config_IO::is_list(const QObject* control) const
{
    const auto* w = qobject_cast<const QComboBox*>(control);
    // A combo box counts only when the window knows it under its own name. The explicit this is
    // needed because the parameter hides the member function control.
    return w != nullptr && this->control(w->objectName()) == w;
}

bool Config_IO::eventFilter(QObject* watched, QEvent* event)
{
    // An entry is chosen only from the opened list: typed keys change nothing.
    if (is_list(watched) && event->type() == QEvent::KeyPress &&
        !navigation_key(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return DataWindow::eventFilter(watched, event);
}

void Config_IO::closeEvent(QCloseEvent* event)
{
    // Closing leaves the request cells as they are.
    std::vector<qint16> held;
    // held follows the order of cells(), so held[i] belongs to cells()[i] when the loop after the
    // base call writes the values back.
    for (const RequestCell& c : setup().cells.cells())
        held.push_back(richieste_query[setup().cells.row()][c.column]);
    DataWindow::closeEvent(event);
    for (size_t i = 0; i < held.size(); ++i)
        richieste_query[setup().cells.row()][setup().cells.cells()[i].column] = held[i];
}
