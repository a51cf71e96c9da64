#pragma once
// The boiler window "Caldaia": the live synoptic of the connected boiler.
//
// It asks for the runtime blocks through row 1 of the request-flag table and,
// once a second, draws them on the picture of the boiler's maker and model.
// It is not unloaded when a link closes: the display tick then empties it and
// shows only "Connection closed", and fills it again at the next link.
// Control arrays are named "Name_i"; the single controls by their name.

#include "datawindow/requestcells.h"
#include "synoptic/elementstring.h"
#include "synoptic/layoutfile.h"
#include "synoptic/picturesets.h"
#include "synoptic/statuslogic.h"

#include <QColor>
#include <QHash>
#include <QSizeF>
#include <QTimer>
#include <QWidget>

#include <array>
#include <optional>
#include <utility>
#include <vector>

class QGroupBox;
class QLabel;
class QMouseEvent;
class QTextEdit;
class BoilerPicture;

class Boiler : public QWidget {
public:
    explicit Boiler(QWidget* parent = nullptr);
    ~Boiler() override;

    // The window pattern's operations.
    void redraw_form();
    void cancella_campi();
    void set_language();
    // The display tick, the countdown pass and the alarm text's blink.
    void Timer_boiler_Timer();
    void Timer_countdown_Timer();
    void Timer_lampeggio_Timer();
    // The picture selector's buttons.
    void UpDown1_DownClick();
    void UpDown1_UpClick();
    void Frame_emergenze_DblClick();
    // A click on a command button, by its array and element.
    void command_click(const QString& button, int index);
    // The state picture of a state code.
    void icona_stato(qint16 code);

    // The layout file and the element strings of the layout picture
    // Schema_caldaia_std(0). setobj_prop's modo bits: 1 apply, 2 keep str as
    // the element's Tag, 8 (with 1) show the element whatever str says.
    void load_Schema_caldaia_std();
    void save_Schema_caldaia_std();
    // The program's end: the display tick stops and the layout leaves the
    // screen, its applied edits saved into the file of the controller it was
    // loaded for. tell: a save that fails may show its box.
    void unload_by_program(bool tell);
    void default_Schema_caldaia_std() {}
    bool scan_property(QWidget* obj, const QString& str);
    void setobj_prop(QWidget* obj, const QString& str, int modo, int pannello);
    // visibble 0 or more is written as the visible field; below 0 the
    // element's own visibility. "Type Object not found" for a non-element.
    QString get_export_prop(const QWidget* lab, int visibble) const;
    void plot_property(QWidget* obj);
    const ParsedElement& parsed_element() const { return parsed_element_; }
    QString panel_picture(int n) const;
    // The elements in file order: labels, boxes, user labels, user boxes.
    std::vector<QWidget*> layout_elements() const;
    // Every element of panel n with its key, in file order (an element the
    // window lacks is nullptr).
    std::vector<std::pair<QWidget*, QString>> keyed_elements(int n) const;

    // The layout editor: F9 and F10 on the layout picture, the drag of an
    // element, the property panel's Apply and the picture choice.
    void redraw_editscreen();
    void BT_Apply_Click();
    void Schema_caldaia_std_KeyDown(int key);
    void Schema_caldaia_std_DblClick(int panel);
    bool modo_edit() const { return modo_edit_; }
    bool drag_attivo() const { return drag_attivo_; }
    QWidget* elemento_sel() const { return elemento_sel_; }

    // Every element of a control array (a single control is an array of one).
    const std::vector<QWidget*>& controls(const QString& array) const;
    QWidget* control(const QString& array, int index = 0) const;
    bool layout_loaded() const { return layout_loaded_; }
    bool comando_armato() const { return comando_armato_; }
    void set_comando_armato(bool armed) { comando_armato_ = armed; }
    QTimer& Timer_boiler() { return timer_boiler_; }
    QTimer& Timer_countdown() { return timer_countdown_; }
    QTimer& Timer_lampeggio() { return timer_lampeggio_; }
    // An animation timer by its part: pompa1, pompa2, pompaSol, coclea1, iniettore.
    QTimer* animation_timer(const QString& part) const;
    int secondo_countdown() const { return countdown_.secondo_countdown(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class BoilerTarget;
    // Building the window.
    QWidget* add(const QString& array, QWidget* w, bool single = false);
    void build_frames();
    // caption_array names the caption label as an element of that array.
    QWidget* row(QWidget* panel, const QString& caption, const QString& array, bool single, int left, int y,
                 const char* caption_array = nullptr);
    void button_pair(QWidget* panel, const QString& caption, const QString& array, int y,
                     const char* caption_array = nullptr);
    void bar_row(QWidget* panel, const QString& caption, const QString& array, int y,
                 const char* caption_array = nullptr);
    void name_caption(QLabel* caption, const char* array);
    void state_row(QWidget* panel, bool compact, int pictures);
    void build_commands_full();
    void build_commands_compact();
    void build_io_full();
    void build_io_compact();
    void build_emergency();
    void build_pictures();
    void build_timers();
    void build_layout_captions(QWidget* layout);
    void connect_commands();
    void build_animations();
    // Starts an animation (the mark "1", and the timer unless it runs) or
    // asks it to stop (the mark "0": its next tick stops it).
    void set_animation(const QString& part, bool run);
    void animation_tick(QTimer* timer);
    void flow_tick(const QString& part, bool run);
    BoilerPicture* picture(const QString& array, int index) const;
    bool picture_shown(const QString& array, int index) const;
    // The element of a picture array that stands on a picture.
    QLabel* part_on(const QString& array, const QWidget* picture) const;
    void Form_Load();
    void Form_Unload();
    // The frame the window stands in: its MDI sub-window, or itself.
    QWidget* outer() const;
    void apply_layout(const LayoutResult& r);
    LayoutInputs layout_inputs() const;
    void show_picture(const LayoutResult& r);
    BoilerPicture* layout_picture() const;
    void build_property_panel(QWidget* property);
    void mark_layout_elements();
    // The parse, and the apply with its failure for the load's error path.
    ScanResult scan(QWidget* obj, const QString& str);
    ScanResult apply_element(QWidget* obj, const QString& str, int modo);
    bool load_panel_picture(int n, const QString& name, QString* error);
    // The load's reading of the layout file; false when no file was read.
    // placed: the elements the file gave a place.
    bool read_layout_file(std::vector<QWidget*>* placed);
    // The panel without its picture sized to hold every element.
    void fit_panel_to_elements();
    void load_error(const QString& error, const QString& path, const QString& section, const QString& key,
                    const QString& after = QString());
    // Every element with a string of its own back to that string.
    void restore_elements();
    void unreadable_layout(const QString& path, const QString& why, bool own);
    // The user has given the element a new string (Apply).
    void layout_edited(QWidget* element);
    // The element's line is among those the next save writes.
    void note_changed_element(QWidget* element);
    // The layout leaves the screen (the link drops, another controller
    // answers, the window closes, the program ends): the edit mode ends, every
    // element goes back to its string, and the edits applied since the last
    // save go to the file of the controller the layout was loaded for.
    void layout_off_screen(bool tell);
    // The controller connected now is the one the shown layout was loaded for.
    bool layout_identity_connected() const;
    // The save; false when nothing was written. tell: a failure shows its box too.
    bool save_layout(bool tell);
    // What the save writes; nothing and the reason when it must not write.
    std::optional<QByteArray> layout_bytes(QString* problem) const;
    // An element's Left and Top kept inside the layout picture.
    void keep_inside(QWidget* element);
    // The picture's size in twips, and the elements brought inside it (how
    // many moved): as an edit of the user's, or only where the next save of
    // the user's writes it.
    QSizeF layout_area() const;
    int bring_elements_inside(const std::vector<QWidget*>& elements, bool as_edit);
    // The editor's word on the places and sizes the last Apply refused.
    void tell_refused(const QStringList& refused);
    // The caption that follows the thermostat lamp wherever the layout puts it.
    void place_follower_caption();
    // The "Edit mode" label in the top right corner of the layout picture.
    void place_edit_label();
    void end_edit_mode();
    bool element_event(QWidget* element, QEvent* event);
    void element_mouse_down(QWidget* element, const QMouseEvent* e);
    void element_mouse_move(QWidget* element, const QMouseEvent* e);
    void element_mouse_up();

    QHash<QString, std::vector<QWidget*>> arrays_;
    QLabel* Label3_ = nullptr;
    QGroupBox* Frame_main_ = nullptr;
    QGroupBox* Frame_emergenze_ = nullptr;
    QTextEdit* Text_emergenze_ = nullptr;
    std::vector<BoilerPicture*> pictures_; // every drawing, then the layout picture

    RequestCells cyclic_{1, {{0, 1}}};
    RequestCells solar_{1, {{20, 1}}};
    bool layout_loaded_ = false;
    qint16 layout_maker_ = 0;
    qint16 layout_model_ = 0;
    QString layout_serial_;
    // The layout was loaded whole (or there was no file): a save of it into
    // another file than the one read writes it from the screen. Into the file
    // the load read (layout_read_) the save writes only the elements the user
    // applied since, and the picture line after a whole load or a picture
    // chosen; after a load that stopped early with nothing applied, nothing.
    bool layout_whole_ = false;
    // The controller's own file was read: the save writes into it, every
    // line it does not own left where it stands.
    bool layout_own_read_ = false;
    // The own file could not be read and could not be kept aside: it is
    // never written over.
    bool layout_blocked_ = false;
    // The load found a picture it could not show: the panel stands in for
    // it at the size its elements need.
    bool picture_unshown_ = false;
    QByteArray layout_read_;
    std::vector<QWidget*> layout_edits_;
    bool picture_edited_ = false;
    // Edits applied since the last save, or a layout that came from another
    // file than the controller's own (or from no file): the save is due when
    // the layout leaves the screen.
    bool layout_dirty_ = false;
    TextForm layout_form_ = TextForm::Ansi;
    // Each element's string as the load left it (or the last save wrote it),
    // so a save writes into the file's line only the fields changed since.
    QHash<QWidget*, QString> layout_at_load_;
    bool in_tick_ = false;
    QWidget* follower_box_ = nullptr;
    QWidget* follower_caption_ = nullptr;
    bool comando_armato_ = false;
    bool modo_edit_ = false;
    bool drag_attivo_ = false;
    QWidget* elemento_sel_ = nullptr;
    double drag_x_ = 0;
    double drag_y_ = 0;
    ParsedElement parsed_element_;
    std::array<QString, kLayoutPanelPictures> panel_picture_;
    bool in_layout_ = false;
    bool unloaded_ = false;
    CountdownGate countdown_;
    QColor text_colour_;
    QTimer timer_boiler_;
    QTimer timer_countdown_;
    QTimer timer_lampeggio_;
    std::vector<QTimer*> animation_timers_;
    qint16 frame_counter_[2] = {0, 0}; // the auger's and the injector's
};
