/*
 * Builds the options dialog in code and moves settings between memory and its fields. The
 * constructor creates the widgets, hooks up the timer and runs Form_Load, which applies fonts and
 * texts, fills the fields and starts the timer. The timer polls connesso_TCP and, once a
 * controller is connected, fills the boiler frame and stops. Saving collects the fields into a
 * SetupMenuValori and hands it to salva_setup_menu.
 */
#include "mainwin/setupmenu.h"

#include "core/boileroptions.h"
#include "core/makers.h"
#include "core/programsettings.h"
#include "coreui/languageui.h"
#include "coreui/odbcdrivercombo.h"
#include "coreui/settingtext.h"
#include "coreui/widgetnames.h"
#include "coreui/windowfonts.h"
#include "core/language.h"
#include "link/identity.h"
#include "link/tcplink.h"
#include "mainwin/filepicker.h"
#include "mainwin/programstate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kTimerMs = 1000;

// Hands back the same pointer with its own type, so a widget is created, named and stored in one
// expression. set_language finds widgets by this name, so it has to match the control column of
// kTesti.
template <typename W>
W* named(W* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}

QComboBox* editable_list(const QString& name)
{
    auto* box = named(new QComboBox, name);
    box->setEditable(true);
    // Rows that come from the system (fonts, drivers) do not widen the dialog.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(24);
    return box;
}

QLabel* label(int i, const char* text)
{
    return named(new QLabel(QString::fromLatin1(text)), control_array_name(QStringLiteral("Label"), i));
}

void riga(QGridLayout* grid, QLabel* caption, QWidget* field)
{
    // An empty QGridLayout already reports one row, so the first pair lands in row 1 and the next
    // in row 2; row 0 stays empty.
    const int row = grid->rowCount();
    grid->addWidget(caption, row, 0);
    grid->addWidget(field, row, 1);
}

// On an editable combo box setCurrentText fills the edit field even when no row matches, so a
// stored font or driver missing from the list is still shown and read back.
void set_text(QComboBox* box, const QString& text)
{
    box->setCurrentText(text);
}

} // namespace

// The order matters: build creates the widgets that the text check and Form_Load work on, and the
// timer has its interval and slot before Form_Load starts it.
Setup_menu::Setup_menu(std::function<WindowPlace()> place, QWidget* parent) : QWidget(parent), place_(std::move(place))
{
    setObjectName(kSetupMenuWindow);
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    build();
    // Every box here becomes a setting of the settings file.
    refuse_unkeepable_setting_text_in(this);
    timer1_.setObjectName(QStringLiteral("Timer1"));
    timer1_.setInterval(kTimerMs);
    connect(&timer1_, &QTimer::timeout, this, &Setup_menu::Timer1_Timer);
    Form_Load();
}

// The captions given here stay in place when no language file can be read. The layouts give every
// widget a parent, which then owns and deletes it.
void Setup_menu::build()
{
    setWindowTitle(QStringLiteral("Menu setup"));
    Language_ = editable_list(QStringLiteral("Language"));
    Language_->setSizeAdjustPolicy(QComboBox::AdjustToContents); // every row shows whole
    Auto_reconnect_ = named(new QLineEdit, QStringLiteral("Auto_reconnect"));
    Auto_reconnect_->installEventFilter(this);
    for (int i = 0; i < 2; ++i) {
        auto* box = named(new QLineEdit, control_array_name(QStringLiteral("Import_nomefile"), i));
        // Read-only, so typing cannot change the path; a mouse click reaches eventFilter, which
        // opens the picker for this index.
        box->setReadOnly(true);
        box->installEventFilter(this);
        Import_nomefile_[static_cast<size_t>(i)] = box;
    }
    Import_Database_ = named(new QLineEdit, QStringLiteral("Import_Database"));
    Import_Database_->setReadOnly(true); // a name gets in through the picker only
    Import_Database_->installEventFilter(this);
    Opzione_Auto_reconnect_ = named(new QCheckBox(QStringLiteral("Salva in uscita la connessione")),
                                    QStringLiteral("Opzione_Auto_reconnect"));
    Command_args_ = named(new QLineEdit, QStringLiteral("Command_args"));
    // Display only: valori does not read this box, so the masked command line is not saved.
    Command_args_->setReadOnly(true);
    DSN_Providers_ = editable_list(QStringLiteral("DSN_Providers"));
    Opzione_CHK_newversion_ =
        named(new QCheckBox(QString::fromLatin1("Controllo disponibilit\xE0 nuova versione Quarvel")),
              QStringLiteral("Opzione_CHK_newversion"));
    LB_font_text_combo_ = editable_list(QStringLiteral("LB_font_text_combo"));
    LB_font_text_label_ = editable_list(QStringLiteral("LB_font_text_label"));
    LB_font_button_tabs_ = editable_list(QStringLiteral("LB_font_button_tabs"));
    RIC_Customer_ = named(new QLineEdit, QStringLiteral("RIC_Customer"));
    RIC_Boiler_ = named(new QLineEdit, QStringLiteral("RIC_Boiler"));
    RIC_Customer_->setReadOnly(true);
    RIC_Boiler_->setReadOnly(true);

    // Caption i here, kFlags[i] and the Opzione_mnu row i of kTesti describe the same option, so a
    // change of order or count has to be made in all three.
    static const char* const kOptionCaptions[kOpzioniCount] = {
        "Coclea 2",       "Valvola stellare/ Iniettore", "Ventola aria secondaria",
        "Valvola aspirazione fumi", "Griglia mobile", "Estrattore ceneri",
        "Pulizia scambiatore caldaia", "Sonda Lambda", "Sensore de-pressione camera"};
    for (int i = 0; i < kOpzioniCount; ++i)
        Opzione_mnu_[static_cast<size_t>(i)] = named(new QCheckBox(QLatin1String(kOptionCaptions[i])),
                                                     control_array_name(QStringLiteral("Opzione_mnu"), i));

    const auto frame = [](const char* name, int i, const char* caption) {
        return named(new QGroupBox(QLatin1String(caption)), control_array_name(QLatin1String(name), i));
    };
    Frame_main_ = {frame("Frame_main", 0, "Generali"), frame("Frame_main", 1, "Opzioni attive")};
    // The boiler-options frame keeps its place while hidden: "Connection
    // closed" shows there, and the dialog is sized for both.
    QSizePolicy keep_place = Frame_main_[1]->sizePolicy();
    keep_place.setRetainSizeWhenHidden(true);
    Frame_main_[1]->setSizePolicy(keep_place);
    Frame_dati_ = {frame("Frame_dati", 0, "Opzioni programma"), frame("Frame_dati", 1, "Font programma")};

    auto* g0 = new QGridLayout(Frame_main_[0]);
    riga(g0, label(0, "Language:"), Language_);
    riga(g0, label(1, "Auto connection:"), Auto_reconnect_);
    riga(g0, label(2, "Signal file:"), Import_nomefile_[0]);
    riga(g0, label(3, "Alarm file:"), Import_nomefile_[1]);
    riga(g0, label(4, "Database file:"), Import_Database_);
    g0->addWidget(Opzione_Auto_reconnect_, g0->rowCount(), 0, 1, 2);

    auto* g1 = new QGridLayout(Frame_main_[1]);
    riga(g1, named(new QLabel(QStringLiteral("Caldaia:")), QStringLiteral("Label_gener_0")), RIC_Customer_);
    riga(g1, named(new QLabel(QStringLiteral("Modello:")), QStringLiteral("Label_gener_1")), RIC_Boiler_);
    for (QCheckBox* box : Opzione_mnu_)
        g1->addWidget(box, g1->rowCount(), 0, 1, 2);

    auto* d0 = new QGridLayout(Frame_dati_[0]);
    riga(d0, label(5, "Argomanti comando programma:"), Command_args_);
    riga(d0, label(6, "Driver ODBC DNS server query MYSQL:"), DSN_Providers_);
    d0->addWidget(Opzione_CHK_newversion_, d0->rowCount(), 0, 1, 2);

    auto* d1 = new QGridLayout(Frame_dati_[1]);
    riga(d1, label(7, "Font campi testo e selezione:"), LB_font_text_combo_);
    riga(d1, label(8, "Font testi descrizione:"), LB_font_text_label_);
    riga(d1, label(9, "Font bottoni e tabs:"), LB_font_button_tabs_);

    Label3_ = named(new QLabel(QStringLiteral("Connection closed")), QStringLiteral("Label3"));
    QFont big = Label3_->font();
    big.setPointSize(18);
    big.setFamily(face_at_size(big.family(), 18));
    Label3_->setFont(big);
    // Red through the palette: a style sheet would put the default font back.
    QPalette red = Label3_->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label3_->setPalette(red);
    Save_file_ = named(new QPushButton(QStringLiteral("Save")), QStringLiteral("Save_file"));
    Close_win_ = named(new QPushButton(QStringLiteral("Close")), QStringLiteral("Close_win"));
    connect(Save_file_, &QPushButton::clicked, this, &Setup_menu::Save_file_Click);
    connect(Close_win_, &QPushButton::clicked, this, &Setup_menu::Close_win_Click);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Frame_main_[0], 0, 0);
    grid->addWidget(Frame_dati_[0], 0, 1);
    grid->addWidget(Frame_main_[1], 1, 0);
    // Shares cell 1,0 with the boiler frame; mostra_opzioni_attive keeps exactly one of the two
    // visible.
    grid->addWidget(Label3_, 1, 0, Qt::AlignTop);
    grid->addWidget(Frame_dati_[1], 1, 1, Qt::AlignTop);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Save_file_);
    buttons->addWidget(Close_win_);
    buttons->addStretch();
    grid->addLayout(buttons, 2, 0, 1, 2);
}

// Fonts and captions go in before the first redraw_form because they decide the size hints. Both
// calls to redraw_form also put "Connection closed" on show; a later timer tick replaces it if a
// controller is connected.
void Setup_menu::Form_Load()
{
    const ProgramSettings& s = program_settings;
    set_objet_on_form(this, s.font_text_combo, s.font_text_label, s.font_button_tabs);
    set_language();
    cancella_campi();
    redraw_form();
    set_tag();
    timer1_.start();
    riempi_campi(valori_da_impostazioni());
    redraw_form(); // again, now that the language rows are in
}

// A result below 1 leaves the captions from build untouched. Otherwise each pair names a control:
// "caption" is the window title, labels are converted with converti_testo_lingua, and buttons,
// check boxes and frames go through set_unicode_caption.
void Setup_menu::set_language()
{
    if (IMPORT_language_file(language_file_path(kSetupMenuLanguageFile)) < 1)
        return;
    for (const auto& [control, text] : leggi_testi_setup_menu(righe_file)) {
        if (control == QLatin1String("caption")) {
            setWindowTitle(text);
        } else if (auto* l = findChild<QLabel*>(control)) {
            l->setText(converti_testo_lingua(text));
        } else {
            set_unicode_caption(findChild<QWidget*>(control), text);
        }
    }
}

void Setup_menu::cancella_campi()
{
    RIC_Boiler_->clear();
    RIC_Customer_->clear();
    Auto_reconnect_->clear();
    Command_args_->setText(argomenti_mostrati(program_state.command_line));
}

// Sizes the dialog from the current fonts, captions and rows, so it has to follow a change to
// them. It also hides the boiler frame: once the timer has stopped, a call leaves the frame hidden
// until the timer ticks again.
void Setup_menu::redraw_form()
{
    if (isMinimized())
        return;
    mostra_opzioni_attive(false);
    // The frames side by side with the buttons below, each frame as wide as
    // its widest text needs.
    if (!isMaximized()) {
        // Sized as shown: polished, and with the rows just added (each
        // level of the layout caches its children's sizes until told).
        ensurePolished();
        for (QWidget* control : findChildren<QWidget*>())
            control->updateGeometry();
        resize(sizeHint());
    }
}

// The rows are cleared first, so a second call does not double them. The stored text comes last
// because the first rows added to an empty combo box make row 0 current.
void Setup_menu::set_tag()
{
    Language_->clear();
    Language_->addItems(righe_lingua());
    set_text(Language_, program_settings.Unicode_Language);
}

void Setup_menu::get_font_installed(QComboBox* list)
{
    list->addItems(QFontDatabase::families());
}

// Each list gets its rows before its text, for the same reason as in set_tag. Language is not set
// here, since set_tag has done it, and the boiler flags wait for Timer1_Timer.
void Setup_menu::riempi_campi(const SetupMenuValori& v)
{
    Auto_reconnect_->setText(v.Auto_reconnect);
    Import_nomefile_[0]->setText(v.Import_nomefile_0);
    Import_nomefile_[1]->setText(v.Import_nomefile_1);
    Import_Database_->setText(v.Import_Database);
    Opzione_Auto_reconnect_->setChecked(v.Opzione_Auto_reconnect);
    Opzione_CHK_newversion_->setChecked(v.Opzione_CHK_newversion);
    list_odbc_drivers(DSN_Providers_);
    set_text(DSN_Providers_, v.DSN_Providers);
    for (QComboBox* box : {LB_font_text_combo_, LB_font_text_label_, LB_font_button_tabs_})
        get_font_installed(box);
    set_text(LB_font_text_combo_, v.LB_font_text_combo);
    set_text(LB_font_text_label_, v.LB_font_text_label);
    set_text(LB_font_button_tabs_, v.LB_font_button_tabs);
}

// Runs about once a second until connesso_TCP is set, then fills the frame a single time and
// stops. Another tick would overwrite check boxes the user has changed since.
void Setup_menu::Timer1_Timer()
{
    if (!connesso_TCP) {
        mostra_opzioni_attive(false);
        return;
    }
    mostra_opzioni_attive(true);
    RIC_Boiler_->setText(nome_modello(scheda_connessa.costruttore, scheda_connessa.modello));
    RIC_Customer_->setText(nome_costruttore(scheda_connessa.costruttore));
    const auto flags = opzioni_correnti();
    for (int i = 0; i < kOpzioniCount; ++i)
        Opzione_mnu_[static_cast<size_t>(i)]->setChecked(flags[static_cast<size_t>(i)]);
    // Tells Save that the check boxes hold real flags; while it is false, their unchecked state
    // must not be written over the stored options.
    opzioni_caricate_ = true;
    timer1_.stop();
}

void Setup_menu::mostra_opzioni_attive(bool shown)
{
    Frame_main_[1]->setHidden(!shown);
    Label3_->setHidden(shown);
}

SetupMenuValori Setup_menu::valori() const
{
    SetupMenuValori v;
    v.Language = Language_->currentText();
    v.Auto_reconnect = Auto_reconnect_->text();
    v.Import_nomefile_0 = Import_nomefile_[0]->text();
    v.Import_nomefile_1 = Import_nomefile_[1]->text();
    v.Import_Database = Import_Database_->text();
    v.Opzione_Auto_reconnect = Opzione_Auto_reconnect_->isChecked();
    v.Opzione_CHK_newversion = Opzione_CHK_newversion_->isChecked();
    v.DSN_Providers = DSN_Providers_->currentText();
    v.LB_font_text_combo = LB_font_text_combo_->currentText();
    v.LB_font_text_label = LB_font_text_label_->currentText();
    v.LB_font_button_tabs = LB_font_button_tabs_->currentText();
    v.opzioni_caricate = opzioni_caricate_;
    for (int i = 0; i < kOpzioniCount; ++i)
        v.Opzione_mnu[static_cast<size_t>(i)] = Opzione_mnu_[static_cast<size_t>(i)]->isChecked();
    return v;
}

// Stops polling first, so no further tick refills the check boxes. A default WindowPlace stands in
// when place_ holds no function, since calling an empty std::function throws.
void Setup_menu::Save_file_Click()
{
    timer1_.stop();
    salva_setup_menu(valori(), place_ ? place_() : WindowPlace{});
    close();
}

void Setup_menu::Close_win_Click()
{
    close();
}

void Setup_menu::Import_Database_Click()
{
    const QString chosen =
        file_picker().open_file(this, program_settings.app_path, QStringLiteral("Database (*.mdb)"));
    if (const auto name = database_scelto(chosen))
        Import_Database_->setText(*name);
}

// Index 0 is the signal file and 1 the alarm file; at throws for anything else. Unlike the
// database box, these keep the full path, and an empty result from the picker leaves the old text.
void Setup_menu::Import_nomefile_Click(int index)
{
    const QString chosen = file_picker().open_file(this, program_settings.language_path, QStringLiteral("*.*"));
    if (!chosen.isEmpty())
        Import_nomefile_.at(static_cast<size_t>(index))->setText(chosen);
}

// Sees the events of the watched boxes before they do. A mouse release on a read-only box opens
// its picker and is then passed on as usual. Key presses are checked for Auto_reconnect_ only: a 5
// goes through, a letter is swallowed by returning true.
bool Setup_menu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Import_Database_)
            Import_Database_Click();
        for (int i = 0; i < 2; ++i) {
            if (watched == Import_nomefile_[static_cast<size_t>(i)])
                Import_nomefile_Click(i);
        }
    } else if (watched == Auto_reconnect_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Backspace is mapped to character 8 by its key code, so the result does not depend on the
        // text the event carries. Keys without text, such as the arrows, give a null QChar and
        // pass, which keeps the cursor movable.
        const QChar c = key->key() == Qt::Key_Backspace ? QChar(8) : (text.isEmpty() ? QChar() : text.at(0));
        if (!c.isNull() && !tasto_auto_reconnect_accettato(c))
            return true; // dropped
    }
    return QWidget::eventFilter(watched, event);
}
