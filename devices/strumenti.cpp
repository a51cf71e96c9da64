/*
 * Builds a window of four gas-analyser frames side by side and refreshes it through a handshake on
 * one cell of richieste_query. Setting the cell to 1 asks for the device table; a tick that finds
 * 2 sets it back to 1, hands the table and the four chosen ranges to gas_readout and shows the
 * texts that come back. The constructor, kDesigns, kFrameLefts and set_tag share one order of
 * analysers, matched by index alone. Without a TCP connection the boxes show "--".
 */
#include "devices/strumenti.h"

#include "coreui/windowframe.h"
#include "datawindow/twips.h"
#include "link/datamap_arrays.h"
#include "link/identity.h"
#include "link/richieste.h"
#include "link/tcplink.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// A tick only polls the request cell, so the values change at most once per interval, and later
// when the answer takes longer.
constexpr int kTickMs = 1000;
const QString kEmpty = QStringLiteral("--");

QRect twips(int left, int top, int width, int height)
{
    return {twips_to_px(left), twips_to_px(top), twips_to_px(width), twips_to_px(height)};
}

// This window writes 0 (nothing wanted) or 1 (table wanted) and acts only on 2. The result is a
// reference into the shared table, so assigning to cell() changes the request at once.
qint16& cell()
{
    return richieste_query[kStrumentiRow][kStrumentiColumn];
}

// One analyser frame as designed, left to right.
struct AnalyserDesign {
    const char* frame;
    const char* caption;
    QColor colour;
    const char* top;
    const char* list;
    const char* bottom;
    const char* unit;
    // Only a view of the texts: their array lives as long as kDesigns because that is
    // brace-initialised at namespace scope. A design built inside a function and returned would
    // leave this dangling.
    std::initializer_list<const char*> entries;
};

const AnalyserDesign kDesigns[] = {
    {"OPE214E_Nox", "Nox volume", QColor(224, 224, 224), "OPE_214_out", "LB_OPE214_range", "OPE_214_ppm", "ppm Nox",
     {"25 ppm", "50 ppm", "100 ppm", "250 ppm", "500 ppm", "1000 ppm", "2500 ppm", "5000 ppm", "10000 ppm"}},
    {"OPE324E_O2", "O2 Percentage", QColor(128, 255, 128), "OPE_324_out", "LB_OPE324_range", "OPE_324_per",
     "% vol O2", {"5 %", "10 %", "25 %"}},
    {"PIR2000_Co2", "C02 percentage", QColor(255, 192, 128), "PIR_Co2_out", "LB_Co2_range", "PIR_Co2_per",
     "% vol Co2", {"5 %", "15 %", "25 %"}},
    {"PIR2000_Co", "C0 percentage", QColor(255, 255, 128), "PIR_Co_out", "LB_C0_range", "PIR_Co_per", "% vol C0",
     {"2 %", "6 %", "10 %"}},
};
// Frames start 2280 twips apart, leaving 105 between neighbours: the first ends at 120 + 2175 =
// 2295, the next starts at 2400.
constexpr int kFrameLefts[] = {120, 2400, 4680, 6960};
constexpr int kFrameWidth = 2175;
constexpr int kFrameHeight = 3495;

QLineEdit* value_box(QWidget* parent, const char* name, const QRect& place)
{
    auto* box = new QLineEdit(kEmpty, parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(place);
    box->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("Arial"), 18, QFont::Bold);
    box->setFont(font);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Text, QColor(255, 0, 0));
    box->setPalette(palette);
    return box;
}

} // namespace

Strumenti::Strumenti(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(kStrumentiWindow);
    setWindowTitle(QStringLiteral("Strumentazione / Test instruments"));
    frame1_ = new QGroupBox(QStringLiteral("Horiba"), this);
    frame1_->setObjectName(QStringLiteral("Frame1"));
    // Makes 9255 by 3855 twips. The last analyser frame ends at 6960 + 2175 = 9135 across and 240
    // + 3495 = 3735 down, so 120 stay free on both sides.
    frame1_->setGeometry(twips(0, 100, kFrameLefts[3] + kFrameWidth + 120, kFrameHeight + 360));
    nox_ = build_analyser(0);
    o2_ = build_analyser(1);
    co2_ = build_analyser(2);
    co_ = build_analyser(3);
    timer_.setObjectName(QStringLiteral("Timer_MBIO"));
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, [this] { timer_tick(); });
    timer_.start();

    redraw_form();
    set_tag();
    if (!connesso_TCP) {
        timer_.stop();
        cancella_campi();
        cell() = 0;
    } else {
        cell() = 1; // the readout asks for the device table itself
    }
}

Strumenti::~Strumenti()
{
    // Withdraws the request whatever state it is in. The timer is a member and goes with the
    // window, so no later tick sets the cell to 1 again.
    cell() = 0;
}

Strumenti::Analyser Strumenti::build_analyser(int n)
{
    const AnalyserDesign& d = kDesigns[n];
    Analyser a;
    a.frame = new QGroupBox(QLatin1String(d.caption), frame1_);
    a.frame->setObjectName(QLatin1String(d.frame));
    a.frame->setGeometry(twips(kFrameLefts[n], 240, kFrameWidth, kFrameHeight));
    // Without this Qt would not paint the palette's Window colour behind the frame.
    a.frame->setAutoFillBackground(true);
    QPalette palette = a.frame->palette();
    palette.setColor(QPalette::Window, d.colour);
    a.frame->setPalette(palette);
    a.top = value_box(a.frame, d.top, twips(240, 360, 1695, 495));
    auto* range_label = new QLabel(QStringLiteral("Range"), a.frame);
    range_label->setGeometry(twips(240, 960, 1695, 255));
    a.ranges = new QComboBox(a.frame);
    a.ranges->setObjectName(QLatin1String(d.list));
    a.ranges->setEditable(true);
    a.ranges->setGeometry(twips(240, 1230, 1695, 345));
    // Both buttons have the same parent, so Qt keeps them mutually exclusive without a button
    // group.
    if (n == 0) {
        auto* no = new QRadioButton(QStringLiteral("No"), a.frame);
        no->setGeometry(twips(240, 1680, 800, 285));
        no->setChecked(true);
        auto* nox = new QRadioButton(QStringLiteral("Nox"), a.frame);
        nox->setGeometry(twips(1080, 1680, 855, 285));
    }
    auto* unit = new QLabel(QLatin1String(d.unit), a.frame);
    unit->setGeometry(twips(240, 2520, 1695, 285));
    unit->setAlignment(Qt::AlignCenter);
    a.bottom = value_box(a.frame, d.bottom, twips(240, 2880, 1695, 495));
    return a;
}

void Strumenti::set_tag()
{
    Analyser* analysers[] = {&nox_, &o2_, &co2_, &co_};
    for (int n = 0; n < 4; ++n) {
        QComboBox* list = analysers[n]->ranges;
        // Emptied first so that a repeated call does not double the entries; it also drops the
        // range the user had picked or typed.
        list->clear();
        for (const char* entry : kDesigns[n].entries)
            list->addItem(QLatin1String(entry));
        list->setCurrentIndex(0);
    }
}

void Strumenti::redraw_form()
{
    const QWidget* outer = window_frame(this);
    if (outer->isMinimized())
        return;
    frame1_->move(0, twips_to_px(100));
    // A maximised window keeps its size; only the position of the inner frame is set again.
    if (!outer->isMaximized())
        resize(frame1_->width() + twips_to_px(200), frame1_->height() + twips_to_px(520));
}

void Strumenti::cancella_campi()
{
    for (Analyser* a : {&nox_, &o2_, &co2_, &co_}) {
        a->top->setText(kEmpty);
        a->bottom->setText(kEmpty);
    }
}

void Strumenti::show_texts(Analyser& a, const GasTexts& texts)
{
    a.top->setText(texts.top);
    a.bottom->setText(texts.bottom);
}

void Strumenti::timer_tick()
{
    if (!connesso_TCP) {
        cancella_campi();
        return;
    }
    // Until the table has been answered the boxes keep their last texts.
    if (cell() != 2)
        return;
    // Asks again before the readout is checked. Were this done after the check, an empty readout
    // would leave the cell at 2 and the following ticks would work on the table without a new
    // request.
    cell() = 1;
    // The list is editable, so the range comes from its current text and not from its index.
    const GasRanges ranges{range_value(nox_.ranges->currentText()), range_value(o2_.ranges->currentText()),
                           range_value(co2_.ranges->currentText()), range_value(co_.ranges->currentText())};
    const auto readout = gas_readout(num_dispositivi_RS485, RS485_MB_IO, analyser_interface_type(), ranges);
    if (!readout)
        return;
    show_texts(nox_, readout->nox);
    show_texts(o2_, readout->o2);
    show_texts(co2_, readout->co2);
    show_texts(co_, readout->co);
}

QLineEdit* Strumenti::box(const QString& name) const
{
    return findChild<QLineEdit*>(name);
}

QComboBox* Strumenti::range_list(const QString& name) const
{
    return findChild<QComboBox*>(name);
}
