#include "notices/upgradebiosos.h"

#include "coreui/windowframe.h"
#include "core/makers.h"
#include "core/programsettings.h"
#include "coreui/languageui.h"
#include "coreui/widgetnames.h"
#include "datawindow/twips.h"
#include "link/identity.h"
#include "link/tcplink.h"
#include "notices/clientehttp.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Designed sizes, twips.
constexpr int kFrameWidth = 4695;
constexpr int kFrame1Height = 2775;
constexpr int kFrame2Height = 3495;
constexpr int kFrame3Height = 6255;
constexpr int kGap = 100;
constexpr int kInside = 120;               // left margin inside a frame
constexpr int kInsideWidth = 4455;         // full width inside a frame
constexpr int kLabelWidth = 1900;
constexpr int kBoxLeft = 2040;
constexpr int kBoxWidth = 2535;
constexpr int kRowHeight = 285;
constexpr int kButtonHeight = 375;
constexpr int kNotesHeight = 2600;
constexpr int kTimerMs = 2000;

void place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(twips_to_px(left), twips_to_px(top), twips_to_px(width), twips_to_px(height));
}

template <typename W> W* make(QWidget* parent, const char* name)
{
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QPlainTextEdit* make_notes(QWidget* parent, const char* name)
{
    auto* box = make<QPlainTextEdit>(parent, name);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return box;
}

QString shown(const QString& text)
{
    QString out = text;
    return out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// The sample index of simulate_file, lines 1 to 18.
const char* const kSampleIndex[] = {
    "[global]",
    "LastVer=2.14",
    "DateVer=2011/04/21",
    "BugFix=Bugfix2_14.txt",
    "Features=Feature2_14.txt",
    "",
    "[2.14_M3]",
    "Stelmar_generic=Vormex_M3_2_14_Stelmar.hex",
    "Arvena_Compact25=Vormex_M3_2_14_Arvena_Compact25.hex",
    "Arvena_Compact35 = Vormex_M3_2_14_Arvena_Compact35.hex",
    "Arvena_Pellet60=Vormex_M3_2_14_Arvena_Pellet60.hex",
    "  ",
    "Boscalor_Termo80=Vormex_M3_2_14_Boscalor_Termo80.hex",
    "Boscalor_Termo120 =Vormex_M3_2_14_Boscalor_Termo120.hex",
    "Boscalor_Cippato150= Vormex_M3_2_14_Boscalor_Cippato150.hex",
    "  ",
    "Fiammaverde_Idro30=Vormex_M3_2_14_Fiammaverde_Idro30.hex",
    "Fiammaverde_Idro45=Vormex_M3_2_14_Fiammaverde_Idro45.hex",
};

} // namespace

Upgrade_bios_os::Upgrade_bios_os(std::unique_ptr<ClienteFirmware> cliente, QWidget* parent) : QWidget(parent)
{
    if (!cliente)
        cliente = std::make_unique<ClienteHttp>(upgrade_hooks.timeout_ms);
    controllo_ = std::make_shared<ControlloAggiornamento>(static_cast<VistaAggiornamento*>(this), std::move(cliente));
    setWindowTitle(QStringLiteral("Bios/Os Upgrade"));
    resize(twips_to_px(10440), twips_to_px(7125));
    build_controls();
    set_objet_on_form(this, program_settings.font_text_combo, program_settings.font_text_label,
                      program_settings.font_button_tabs);
    redraw_form();
    cancella_campi();
    timer_.setInterval(kTimerMs);
    connect(&timer_, &QTimer::timeout, this, &Upgrade_bios_os::Timer_bios_os_Timer);
    timer_.start();
}

Upgrade_bios_os::~Upgrade_bios_os()
{
    // A check still running goes on without this window and ends at its next step.
    controllo_->stacca_vista();
}

void Upgrade_bios_os::build_controls()
{
    Frame1_ = new QGroupBox(QStringLiteral("Bio/Os Upgrade"), this);
    Frame1_->setObjectName(QStringLiteral("Frame1"));
    Frame2_ = new QGroupBox(QStringLiteral("Internet chk"), this);
    Frame2_->setObjectName(QStringLiteral("Frame2"));
    Frame3_ = new QGroupBox(QStringLiteral("Note"), this);
    Frame3_->setObjectName(QStringLiteral("Frame3"));
    Frame1_->resize(twips_to_px(kFrameWidth), twips_to_px(kFrame1Height));
    Frame2_->resize(twips_to_px(kFrameWidth), twips_to_px(kFrame2Height));
    Frame3_->resize(twips_to_px(kFrameWidth), twips_to_px(kFrame3Height));

    const char* const labels[] = {"Numero di serie:", "Revisione FW:", "Revisione HW:", "Revisione FW ModBus:",
                                  "Customer:",        "Tipo Caldaia:", "Revisione FW nuova:", "Nota:",
                                  "Bugfix:",          "Feature:"};
    QWidget* const parents[] = {Frame1_, Frame1_, Frame1_, Frame1_, Frame1_, Frame1_, Frame2_, Frame2_, Frame3_, Frame3_};
    for (int i = 0; i < 10; ++i) {
        auto* label = new QLabel(QString::fromUtf8(labels[i]), parents[i]);
        label->setObjectName(control_array_name(QStringLiteral("Label_bios"), i));
        Label_bios_[static_cast<size_t>(i)] = label;
    }

    QLineEdit** const identity[] = {&BIOS_Numero_serie_, &BIOS_Revisione_FW_, &BIOS_Revisione_HW_,
                                    &BIOS_Revisione_FW_modbus_, &BIOS_Customer_, &BIOS_Boiler_};
    const char* const identity_names[] = {"BIOS_Numero_serie", "BIOS_Revisione_FW", "BIOS_Revisione_HW",
                                          "BIOS_Revisione_FW_modbus", "BIOS_Customer", "BIOS_Boiler"};
    for (int i = 0; i < 6; ++i) {
        const int top = 360 + i * 380;
        *identity[i] = make<QLineEdit>(Frame1_, identity_names[i]);
        (*identity[i])->setEnabled(false);
        place(Label_bios_[static_cast<size_t>(i)], kInside, top + 15, kLabelWidth, kRowHeight - 30);
        place(*identity[i], kBoxLeft, top, kBoxWidth, kRowHeight);
    }

    Bios_chk_upg_ = make<QPushButton>(Frame2_, "Bios_chk_upg");
    Bios_chk_upg_->setText(QStringLiteral("Controlla aggiornamenti Internet"));
    place(Bios_chk_upg_, kInside, 300, kInsideWidth, kButtonHeight);
    connect(Bios_chk_upg_, &QPushButton::clicked, this, [c = controllo_] { c->Bios_chk_upg_Click(); });
    txtStato_ = make<QLineEdit>(Frame2_, "txtStato");
    txtStato_->setReadOnly(true); // typed characters are dropped
    place(txtStato_, kInside, 780, kInsideWidth, kRowHeight);
    place(Label_bios_[6], kInside, 1215, kLabelWidth, kRowHeight - 30);
    BIOS_Revisione_NewFW_ = make<QLineEdit>(Frame2_, "BIOS_Revisione_NewFW");
    BIOS_Revisione_NewFW_->setEnabled(false);
    place(BIOS_Revisione_NewFW_, kBoxLeft, 1200, kBoxWidth, kRowHeight);
    place(Label_bios_[7], kInside, 1590, kLabelWidth, kRowHeight - 30);
    BIOS_FW_nota_ = make<QPlainTextEdit>(Frame2_, "BIOS_FW_nota");
    BIOS_FW_nota_->setEnabled(false);
    place(BIOS_FW_nota_, kInside, 1860, kInsideWidth, 960);
    BIOS_Run_Upgrade_ = make<QPushButton>(Frame2_, "BIOS_Run_Upgrade");
    BIOS_Run_Upgrade_->setText(QStringLiteral("Aggiorna Vormex"));
    place(BIOS_Run_Upgrade_, kInside, 2940, kInsideWidth, kButtonHeight);
    // Nothing is ever sent to the controller: the button has no action.

    place(Label_bios_[8], kInside, 300, kLabelWidth, kRowHeight - 30);
    BIOS_FW_bugfix_ = make_notes(Frame3_, "BIOS_FW_bugfix");
    BIOS_FW_bugfix_->setReadOnly(true);
    place(BIOS_FW_bugfix_, kInside, 570, kInsideWidth, kNotesHeight);
    place(Label_bios_[9], kInside, 3300, kLabelWidth, kRowHeight - 30);
    BIOS_FW_features_ = make_notes(Frame3_, "BIOS_FW_features");
    BIOS_FW_features_->setReadOnly(true);
    place(BIOS_FW_features_, kInside, 3570, kInsideWidth, kNotesHeight);

    Frame2_->hide();
    Frame3_->hide();
    BIOS_Run_Upgrade_->hide();
}

void Upgrade_bios_os::redraw_form()
{
    const Qt::WindowStates state = window_frame(this)->windowState();
    if (state & Qt::WindowMinimized)
        return;
    Frame1_->move(0, twips_to_px(kGap));
    Frame2_->move(0, twips_to_px(kGap + kFrame1Height + kGap));
    Frame3_->move(twips_to_px(kFrameWidth + kGap), twips_to_px(kGap));
    if (!(state & Qt::WindowMaximized))
        resize(twips_to_px(kFrameWidth + kFrameWidth + 300),
               twips_to_px(kFrame1Height + kFrame2Height + 600));
}

void Upgrade_bios_os::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    redraw_form();
}

void Upgrade_bios_os::cancella_campi()
{
    for (QLineEdit* box : {BIOS_Numero_serie_, BIOS_Revisione_FW_, BIOS_Revisione_HW_, BIOS_Revisione_FW_modbus_,
                           BIOS_Customer_, BIOS_Boiler_, txtStato_})
        box->clear();
    for (QPlainTextEdit* box : {BIOS_FW_nota_, BIOS_FW_bugfix_, BIOS_FW_features_})
        box->clear();
    BIOS_Revisione_NewFW_->setText(QStringLiteral("--"));
    BIOS_Run_Upgrade_->hide();
}

void Upgrade_bios_os::simulate_file()
{
    LineArray& righe = controllo_->righe();
    int i = 1;
    for (const char* line : kSampleIndex)
        righe[i++] = QLatin1String(line);
}

void Upgrade_bios_os::Timer_bios_os_Timer()
{
    if (!connesso_TCP) {
        Frame2_->hide();
        Frame3_->hide();
        cancella_campi();
        return;
    }
    const info_scheda& s = scheda_connessa;
    BIOS_Numero_serie_->setText(s.serial);
    BIOS_Revisione_FW_->setText(s.Firmware_ver);
    BIOS_Revisione_HW_->setText(get_enum_string(s.tipo_scheda, tipi_dispositivo));
    BIOS_Revisione_FW_modbus_->setText(s.Modbus_protocol_ver);
    BIOS_Customer_->setText(nome_costruttore(s.costruttore));
    BIOS_Boiler_->setText(nome_modello(s.costruttore, s.modello));
    Frame2_->show();
}

void Upgrade_bios_os::testo_stato(const QString& text)
{
    txtStato_->setText(text);
}

void Upgrade_bios_os::nuova_revisione(const QString& text)
{
    BIOS_Revisione_NewFW_->setText(text);
}

void Upgrade_bios_os::nota(const QString& text)
{
    BIOS_FW_nota_->setPlainText(shown(text));
}

void Upgrade_bios_os::bugfix(const QString& text)
{
    BIOS_FW_bugfix_->setPlainText(shown(text));
}

void Upgrade_bios_os::features(const QString& text)
{
    BIOS_FW_features_->setPlainText(shown(text));
}

void Upgrade_bios_os::mostra_note(bool visible)
{
    Frame3_->setHidden(!visible);
}

void Upgrade_bios_os::mostra_aggiorna(bool visible)
{
    BIOS_Run_Upgrade_->setHidden(!visible);
}

void Upgrade_bios_os::abilita_controllo(bool enabled)
{
    Bios_chk_upg_->setEnabled(enabled);
}
