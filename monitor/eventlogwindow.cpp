/*
 * Shows the connected controller's stored events in a grid and lets the user choose how many to
 * fetch, purge them or export them. A choice of count or time format goes to EventLogState, which
 * marks a request in the shared table and returns the interval for the poll timer. Each tick asks
 * the state for a fill; once one is done the timer stops and its texts replace the grid. Row 0
 * holds the column titles. Destroying the window withdraws its request.
 */
#include "monitor/eventlogwindow.h"

#include "core/programsettings.h"
#include "coreui/languageui.h"
#include "core/language.h"
#include "core/textfile.h"
#include "datawindow/twips.h"
#include "datawindow/windowtexts.h"
#include "link/identity.h"
#include "link/richieste.h"
#include "link/tcplink.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace {

constexpr WindowText kEventLogTexts[] = {
    {"FORM", "form_caption", "Log eventi", on_window(), TextPath::Unicode},
    {"FORM", "Frame_LogE", "Log eventi", on_control("Frame_LogE"), TextPath::Unicode},
    {"FORM", "SOLO_Vormex", "Solo eventi in memoria Vormex", on_control("Command1"), TextPath::Unicode},
    {"FORM", "Export_SDF", "Esporta SDF", on_control("Command2"), TextPath::Unicode},
    {"FORM", "Label_eventi", "Scarica gli ultimi eventi:", on_control("Label_eventi"), TextPath::CodePage},
    {"FORM", "DT_LocalTime", "Local Time", on_control("DT_LocalTime"), TextPath::Unicode},
    {"FORM", "DT_UTC", "UTC Time", on_control("DT_UTC"), TextPath::Unicode},
};

const char* const kTitleDefaults[kEventGridColumns] = {"Data e ora",   "ID evento", "Descrizione evento",
                                                       "Dato 1",       "Dato 2",    "Informazioni aggiuntive"};

template <typename W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

// Members are initialised in the order the class declares them, and the controls after frame_ take
// it as their parent, so frame_ must stay declared first.
EventLogWindow::EventLogWindow(QWidget* parent)
    : QWidget(parent),
      frame_(named(new QGroupBox(QStringLiteral("Log eventi"), this), "Frame_LogE")),
      label_(named(new QLabel(QStringLiteral("Scarica gli ultimi eventi:"), frame_), "Label_eventi")),
      count_(named(new QComboBox(frame_), "DW_NumeroEventi")),
      local_(named(new QRadioButton(QStringLiteral("Local Time"), frame_), "DT_LocalTime")),
      utc_(named(new QRadioButton(QStringLiteral("UTC"), frame_), "DT_UTC")),
      purge_(named(new QPushButton(QStringLiteral("Solo eventi in memoria Vormex"), frame_), "Command1")),
      export_(named(new QPushButton(QStringLiteral("Esporta SDF"), frame_), "Command2")),
      grid_(named(new QTableWidget(frame_), "MSFlexGrid1"))
{
    setObjectName(kEventLogWindow);
    setWindowTitle(QStringLiteral("Log eventi"));
    timer_.setObjectName(QStringLiteral("Timer_logdati"));
    // All six titles must exist before set_language, which assigns them by index and leaves them
    // alone when set_window_language returns false.
    for (const char* t : kTitleDefaults)
        titles_.append(QString::fromUtf8(t));
    set_twips_geometry(label_, {300, 250, 2400, 300});
    set_twips_geometry(count_, {2700, 200, 1200, 315});
    set_twips_geometry(local_, {4200, 200, 1600, 300});
    set_twips_geometry(utc_, {5900, 200, 1400, 300});
    set_twips_geometry(purge_, {7500, 150, 3200, 400});
    set_twips_geometry(export_, {10900, 150, 1800, 400});
    grid_->setColumnCount(kEventGridColumns);
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    local_->setChecked(true);
    resize(twips_to_px(17000), twips_to_px(7500));

    // Opening: texts, the count list, the first request.
    set_objet_on_form(this, program_settings.font_text_combo, program_settings.font_text_label,
                      program_settings.font_button_tabs);
    redraw_form();
    set_language();
    // Without a link the list stays empty, and the ask_download that ends the constructor returns
    // at once.
    if (connesso_TCP) {
        count_->addItems(event_count_entries(scheda_connessa.MAX_EVENTI));
        count_->setCurrentIndex(0);
    }
    show_rows({titles_});
    connect(count_, &QComboBox::activated, this, [this] { ask_download(); });
    // Dates reach the grid as finished text, so switching between local time and UTC takes a new
    // fill.
    connect(local_, &QRadioButton::clicked, this, [this] { ask_download(); });
    connect(utc_, &QRadioButton::clicked, this, [this] { ask_download(); });
    connect(purge_, &QPushButton::clicked, this, &EventLogWindow::purge_clicked);
    connect(export_, &QPushButton::clicked, this, &EventLogWindow::export_clicked);
    connect(&timer_, &QTimer::timeout, this, &EventLogWindow::Timer_logdati_Timer);
    ask_download();
}

EventLogWindow::~EventLogWindow()
{
    richieste_query[kLogERow][kEventLogColumn] = 0;
}

void EventLogWindow::redraw_form()
{
    if (isMinimized())
        return;
    const int w = px_to_twips(width());
    const int h = px_to_twips(height());
    // At the opening size of 17000 x 7500 twips the frame is 16800 wide and the grid 16300, just
    // enough for the columns, which add up to 16200.
    set_twips_geometry(frame_, {0, 100, w - 200, h - 600});
    set_twips_geometry(grid_, {300, 600, w - 700, h - 1300});
    for (int c = 0; c < kEventGridColumns; ++c)
        grid_->setColumnWidth(c, twips_to_px(kEventGridWidths[c]));
}

void EventLogWindow::set_language()
{
    if (!set_window_language(this, {"LogE", false, kEventLogTexts}))
        return;
    for (int c = 0; c < kEventGridColumns; ++c)
        titles_[c] = converti_testo_lingua(get_field(QStringLiteral("DATAGRID"), QStringLiteral("Column%1").arg(c + 1),
                                                     righe_file, QString::fromUtf8(kTitleDefaults[c]), 1));
    // Still false on the call from the constructor, where show_rows runs later; afterwards row 0
    // is retitled in place and the event rows stay.
    if (grid_->rowCount() > 0)
        for (int c = 0; c < kEventGridColumns; ++c)
            grid_->setItem(0, c, new QTableWidgetItem(titles_[c]));
}

void EventLogWindow::ask_download()
{
    if (!connesso_TCP)
        return;
    // Starting a running timer restarts it, so a new choice waits a full interval again.
    timer_.start(state_.ask_download(count_->currentText()));
}

void EventLogWindow::purge_clicked()
{
    if (state_.purge())
        timer_.start(1000);
}

void EventLogWindow::export_clicked()
{
    esporta_eventi_SDF(utc_->isChecked());
}

void EventLogWindow::Timer_logdati_Timer()
{
    const EventLogState::Fill fill = state_.tick(utc_->isChecked(), titles_);
    if (!fill.done)
        return;
    timer_.stop();
    // setChecked does not emit clicked, so the new request is made by hand. It must follow the
    // stop above, or its timer would be stopped too.
    if (fill.switch_to_utc) {
        utc_->setChecked(true);
        ask_download();
    }
    // No rows means the read failed; the grid then keeps what it showed.
    if (!fill.rows.isEmpty())
        show_rows(fill.rows);
}

void EventLogWindow::show_rows(const QVector<QStringList>& rows)
{
    // Old items go first, since a row with fewer than six texts would otherwise keep cells of the
    // previous fill.
    grid_->clearContents();
    grid_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < kEventGridColumns && c < rows[r].size(); ++c)
            grid_->setItem(r, c, new QTableWidgetItem(rows[r][c]));
}

void EventLogWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    redraw_form();
}
