#pragma once
// The data-window base: what every editor of controller settings shares.
//
// A data window shows one group of controller parameters either from the
// connected controller (asked for through the window's cells of the
// request-flag table) or from the imported setup file, marks fields whose two
// values differ, writes each confirmed edit as one register write, lets a
// field of the imported setup be dropped onto the controller picture, and
// makes the controller store its block with a save coil.
//
// How to write a window on this base
// ----------------------------------
// 1. Derive from DataWindow and hand the constructor a DataWindowSetup: the
//    display timer's name and interval, the request cells (row, columns and
//    what each takes back after a redraw: 0 for one redraw per read, 1 to keep
//    the block refreshed), what a selector click writes into them (1 ask,
//    2 redraw from data held), the write target (TCP queue or an RS485 slave),
//    the gate of guarded writes (permission, security password, none), the
//    save coil and whether there is a drop target.
// 2. In the constructor build the window's own controls (text fields as
//    QLineEdit, option lists as OptionList) with objectName as the window is
//    designed ("Name", or array_name("Name", i) for member i of an array).
//    The common controls exist already: sel_ricetta(), Wait_msg(),
//    Ico_tipodati(0|1), Drag_vormex(), RIC_Customer(), RIC_Boiler(),
//    save_button(), reload_button(); place them.
// 3. Declare the fields as a BindingTable (bindings.h): per row the control,
//    the register with and without PID loops, the key family, write rule,
//    display scale and unit, an optional steam form, the option list's name
//    table, the permission flag, and field_value(controller, file) for the
//    value. Call bind_fields(table): the base installs the key filter, the
//    write on leaving a field, the arming by the user's edits and the drag
//    start.
// 4. Give the selector: set_selector(std::make_unique<PairSelector>()) or an
//    IndexedSelector with the two counts.
// 5. Optionally build_tab_pages(...) and set_pages(tab bar, pages, plant
//    options, "absent" label).
// 6. Override the hooks you need: show_view() (frames by capability),
//    draw_extra(), tick_started() and tick_ended() (steps of a window's
//    own around the tick), identity(), field_register() (indexed windows add
//    the record's offset), written_value() (fields of a kind of their own),
//    sources_rebuilt() (the general-parameters window asks and refills its
//    lists there), selector_clicked(), form_cmd_to_slave() (windows whose
//    writes set another cell value), write_queued() (what an accepted write
//    shows), redraw_form(), set_language(). Writes
//    outside the fields (several save buttons, a clock) go through
//    queue_write(setup().target, ...) (writepath.h).
// 7. End the constructor with Form_Load(), which runs the opening in the
//    pattern's order and starts the display timer.
//
// The display tick (display_tick) runs the steps every data window shares:
// bring the selector up to date; choose the view (controller only in a tick
// whose cells all hold 2, file on every tick); draw icons, drop target, drag
// mode, identity and every field; empty the fields when neither source is
// there and the link is down; give the cells their after-redraw values and
// hide "Wait..."; apply the edit permissions.
//
// What is never written: a field without a register, a text that is not one
// number as a whole (its unit aside), a negative number in a box that takes
// no minus, a value outside 16 bits or outside the field's range, the no-data
// value, a list without a selection,
// anything while the window's link is down, anything typed while the window
// shows the file, a field the user did not edit (tabbed through, redrawn,
// refused), and a field that still has the focus when the window is closed
// or hidden by any route, its title-bar button included (it was not left).
// A list is left when the focus goes elsewhere after its popup closed, never
// while the popup opens. An edit starts at the user's change of a box's text
// or an entry chosen in a list other than the one it showed; a read never
// redraws the field the user is in, and a field left without an edit, or
// whose edit was refused or dropped, shows the source's value again
// (editdiscipline.h). A refused entry or drop is said on the status bar
// (say_refusal, writepath.h) until a write goes out. A field with one byte of
// a shared register writes that byte alone (write_code); the write reads the
// register when it is sent and keeps the controller's other byte.

#include "datawindow/bindings.h"
#include "datawindow/editdiscipline.h"
#include "datawindow/refusedwrites.h"
#include "datawindow/requestcells.h"
#include "datawindow/sourceselector.h"
#include "datawindow/twips.h"
#include "datawindow/writepath.h"

#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QFocusEvent;
class QLineEdit;
class QPushButton;
class QTabBar;
class DataWindow;

struct DataWindowSetup {
    QString timer_name = QStringLiteral("Timer_generali");
    int tick_ms = 1000;
    RequestCells cells;
    qint16 click_request = 1;   // what a selector click or the reload button writes into the cells
    WriteTarget target;
    WriteGate gate = WriteGate::Permission;
    int save_coil = -1;         // -1: the window has no save button
    QString save_name = QStringLiteral("SALVA_parametri_globali");
    QString reload_name = QStringLiteral("AGGIORNA_parametri_globali"); // empty: no reload button
    bool drop_target = true;    // the controller picture Drag_vormex
    bool cancella_clears_flag = true;
};

// What the display tick shows of the source in view.
struct ViewIdentity {
    qint16 maker = 0;
    qint16 model = 0;
    bool solar = false;
    bool pid = false;
};

// The controller picture Drag_vormex: takes fields dragged from its own window.
class DropTarget : public QLabel {
public:
    explicit DropTarget(DataWindow* owner);
    // Only controls of the owning window may be dropped here.
    bool accepts_source(const QObject* source) const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    DataWindow* owner_;
};

class DataWindow : public QWidget {
    Q_OBJECT
public:
    ~DataWindow() override;

    // The pattern's operations.
    void set_dragmode(bool on);
    bool dati_da_file();
    // Writes one edit when the edit flag is armed and the window does not show
    // the file; pwd_conf marks a guarded write; refrs asks for the block again.
    // Windows whose writes differ (another cell value, no re-read) override it.
    virtual void form_cmd_to_slave(int cmd, int startreg, int newval, bool pwd_conf, bool refrs);
    // Gives every bound control its register (Tag) and refills the option lists.
    virtual void set_tag();
    void Set_RW_password();
    virtual void set_language() {}
    // Lays the window out; nothing while it is minimised.
    virtual void redraw_form() {}
    // Empties every data field (and, as the setup says, disarms the edit flag).
    virtual void cancella_campi();
    void aggiorna_sorgenti();
    // The display timer's tick.
    void display_tick();

    // Window state.
    bool campo_modificato() const { return edits_->armed(); }
    void set_campo_modificato(bool armed) { armed ? edits_->arm() : edits_->disarm(); }
    // The window's edit flag and leaving rule.
    EditDiscipline& edits() const { return *edits_; }
    int azione_drag() const { return azione_drag_; }
    int tab_corrente() const { return tab_corrente_; }
    bool sorgente_file() const { return sorgente_file_; }
    // The view the last tick drew (None when it drew nothing).
    DataSource last_view() const { return last_view_; }
    // The source the fields were last drawn from (None once emptied).
    DataSource drawn_view() const { return drawn_view_; }
    // The selected item's source and record, as the selector was last built.
    SelectorItem selected_item() const;

    // Controls.
    QComboBox* sel_ricetta() const { return sel_ricetta_; }
    QLabel* Wait_msg() const { return wait_msg_; }
    QLabel* Ico_tipodati(int i) const { return icons_[static_cast<size_t>(i)]; }
    DropTarget* Drag_vormex() const { return drag_vormex_; }
    QLineEdit* RIC_Customer() const { return ric_customer_; }
    QLineEdit* RIC_Boiler() const { return ric_boiler_; }
    QPushButton* save_button() const { return save_button_; }
    QPushButton* reload_button() const { return reload_button_; }
    QTimer* display_timer() { return &timer_; }
    const BindingTable& bindings() const { return bindings_; }
    const DataWindowSetup& setup() const { return setup_; }
    // A bound control by objectName, or nullptr.
    QWidget* control(const QString& name) const;
    // The register in a control's Tag, kNoRegister when it has none.
    static int tag_of(const QWidget* control);

    // Events, callable as the controls raise them.
    virtual void selector_clicked();
    void reload_clicked();
    // The window's cells in the request-flag table.
    const RequestCells& cells() const { return setup_.cells; }
    void save_clicked();
    // The field loses the focus (Validate). Windows with fields of their own
    // write road override it for those.
    virtual void field_left(QWidget* field);
    // A control dropped onto Drag_vormex; true when a write was queued. A
    // value goes only to a register the connected controller has; a refused
    // drop writes nothing and says why on the status bar, and so does a
    // write the controller refuses, once its answer comes.
    bool drop_from(QWidget* source);
    // Shows the device's latest value (the source last drawn) in the field.
    virtual void restore_field(QWidget* field);
    // Why the last drop was refused, by the window or by the controller;
    // empty after a drop that was queued, until the controller refuses it.
    const QString& drop_refused() const { return drop_refused_; }
    // Tab n (from 1) chosen.
    void tab_clicked(int n);

protected:
    DataWindow(DataWindowSetup setup, QWidget* parent = nullptr);

    void bind_fields(BindingTable table);
    // The header row of the pair-selector windows on `parent`: the labels
    // "Impostazione:", "Caldaia:", "Modello:" (Label_gener_0..2, returned),
    // the selector, the imported maker and model, the two source icons and
    // "Wait..." in their designed places.
    std::array<QLabel*, 3> build_source_header(QWidget* parent);
    void set_selector(std::unique_ptr<SourceSelector> selector);
    SourceSelector* selector() const { return selector_.get(); }
    void set_pages(QTabBar* tabs, std::vector<QWidget*> pages, std::vector<const qint16*> plant_options,
                   QWidget* absent_label);
    // The tab strip "TabStrip1" on `parent` at `strip` with one tab per
    // caption, and one filled page frame Pan_data_i per tab on `parent`,
    // placed at `page` when given (else the caller places them later).
    struct TabPages {
        QTabBar* strip = nullptr;
        std::vector<QWidget*> pages;
    };
    static TabPages build_tab_pages(QWidget* parent, const QStringList& captions, const TwipsRect& strip,
                                    std::optional<TwipsRect> page);
    const std::vector<QWidget*>& pages() const { return pages_; }
    // Shows exactly the current page (no plant option is tested here).
    void show_current_page_only();
    // The opening, in the pattern's order; ends by starting the display timer.
    virtual void Form_Load();

    // Hooks of the display tick and the edit side.
    virtual ViewIdentity identity(DataSource source) const;
    virtual void show_view(DataSource, const ViewIdentity&) {}
    virtual void draw_extra(DataSource) {}
    // The display tick's first step after the selector, and its last step.
    virtual void tick_started() {}
    virtual void tick_ended() {}
    // An edit passed the gate and was queued.
    virtual void write_queued() {}
    virtual void sources_rebuilt() {}
    // The register value a field stands for (its typed number by its rule, or a
    // list's index); nothing when it cannot be written. Windows with fields of
    // their own kind (addresses, times) override it for those.
    virtual std::optional<qint16> written_value(QWidget* field, const FieldBinding& b) const;
    // How a field's value is written: 6 (a whole register), or kWriteLowByte
    // or kWriteHighByte for a field that has one byte of a shared register
    // (its written_value is that byte).
    virtual int write_code(QWidget*) const { return 6; }
    // Whether the value asked for is a drop's (else an edit's).
    bool dropping() const { return dropping_; }
    // The register a write of the field goes to, from the one in its Tag.
    virtual int field_register(const FieldBinding&, int tag, bool /*drop*/) const { return tag; }
    // Windows of repeated records: why the file record in view has no
    // counterpart on the connected controller (nothing when it has one).
    virtual std::optional<QString> drop_record_missing() const { return std::nullopt; }
    // The connected controller's capabilities the fields follow.
    virtual bool pid_registers() const;
    virtual bool steam() const;
    // Whether the window's link is up (the TCP link, or the target's link).
    virtual bool link_up() const;
    // What a write of the window asks for once it has gone out: its cells
    // (TCP). The RS485 ring keeps no asks, and the read a redraw shows may
    // have been queued before the write: the first redraw after it asks once
    // more.
    AskAfterWrite ask_after_write();
    // Whether the window is minimised (its MDI frame, or itself).
    bool minimised() const;
    // Gives the window's outer frame (its MDI frame, or the window itself when
    // it has none) w x h pixels, unless it is minimised or maximised.
    void resize_window(int w, int h);

    bool eventFilter(QObject* watched, QEvent* event) override;
    // Whether the focus loss is the user leaving the field (its Validate).
    bool field_left_by(const QWidget* field, const QFocusEvent* event) const;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    int tab_corrente_ = 1;

private:
    void draw_fields(DataSource source);
    void draw_field(size_t i, DataSource source);
    void note_byte_field(QWidget* field, int reg) const;
    static QString refused_entry_word(QWidget* field, int reg);
    static QString out_of_range_word(QWidget* field, int reg, std::pair<int, int> range);
    void draw_view(DataSource source);
    bool key_filtered(QWidget* field, const FieldBinding& b, QKeyEvent* key);
    // A decimal point typed into a field of whole numbers: refused with a
    // word, and the entry it was typed into is not written.
    void point_refused(QWidget* field, const FieldBinding& b, QChar point);
    void start_drag(QWidget* field);
    int register_of(QWidget* field, const FieldBinding& b, bool drop) const;
    std::optional<QString> drop_refusal(QWidget* source, const FieldBinding& b) const;
    void release_cells();
    void read_refused(const RichiestaRifiutata& refusal);

    DataWindowSetup setup_;
    BindingTable bindings_;
    std::vector<QWidget*> field_controls_; // one per binding row, same order
    std::unique_ptr<SourceSelector> selector_;
    std::vector<int> last_seen_;
    std::vector<SelectorItem> items_; // what sel_ricetta holds, from its last rebuild
    QString drop_refused_;
    // The field being typed into that was refused a decimal point, and the
    // word that said so: leaving it writes nothing and says it again.
    QPointer<QWidget> point_refused_;
    QString point_refused_word_;
    // A value typed or dropped that the controller refuses is said once its
    // answer comes; a drop's refusal is kept as drop_refused() too.
    RefusedWriteWatch write_answers_{[this](const QString& word) { drop_refused_ = word; }};
    EditDiscipline* edits_ = nullptr;
    int azione_drag_ = 0;
    bool sorgente_file_ = false;
    DataSource last_view_ = DataSource::None;
    DataSource drawn_view_ = DataSource::None;
    bool released_ = false;
    bool in_redraw_ = false;
    bool dropping_ = false;
    bool ask_after_redraw_ = false;

    QComboBox* sel_ricetta_ = nullptr;
    QLabel* wait_msg_ = nullptr;
    std::array<QLabel*, 2> icons_{};
    DropTarget* drag_vormex_ = nullptr;
    QLineEdit* ric_customer_ = nullptr;
    QLineEdit* ric_boiler_ = nullptr;
    QPushButton* save_button_ = nullptr;
    QPushButton* reload_button_ = nullptr;
    QTabBar* tabs_ = nullptr;
    std::vector<QWidget*> pages_;
    std::vector<const qint16*> plant_options_;
    QWidget* absent_label_ = nullptr;
    QTimer timer_;
};
