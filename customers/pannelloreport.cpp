#include "customers/pannelloreport.h"

#include "core/programsettings.h"
#include "core/services.h"
#include "core/wait.h"
#include "coreui/widgetnames.h"
#include "customers/archivioclienti.h"
#include "customers/campofiltrato.h"
#include "customers/clientihooks.h"
#include "customers/posti.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextEdit>

QString serial_MySql;

namespace {

// Design places in twips.
constexpr int kAltezza = kAltezzaCasella;
constexpr int kRiga1 = 400;
constexpr int kRiga2 = 900;
constexpr int kTopReport = 1450;
constexpr int kGiorniPrima = 4;
constexpr std::array<int, 6> kColonneGriglia{4000, 1000, 3500, 1500, 1500, 4700};
const char* const kColonne[] = {"Data e ora", "ID evento", "Descrizione evento", "Dato 1", "Dato 2",
                                "Informazioni aggiuntive"};

QString testo_data(const QDate& d)
{
    return QLocale().toString(d, formato_data_breve());
}

} // namespace

QString testo_box(QString testo)
{
    return testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void accoda_box(QTextEdit* box, const QString& testo)
{
    QTextCursor fine(box->document());
    fine.movePosition(QTextCursor::End);
    fine.insertText(testo_box(testo));
}

void dipingi_stato(QLineEdit* box, StatoReport s)
{
    const quint32 c = colore_stato(s);
    const QColor colore(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                        static_cast<int>((c >> 16) & 0xFF));
    box->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; color: black; }").arg(colore.name()));
}

PannelloReport::PannelloReport(QGroupBox* frame, std::function<void()> esci, std::function<void()> finito)
    : frame_(frame), esci_(std::move(esci)), finito_(std::move(finito))
{
    const char* const etichette[] = {"Seriale:", "Data inizio:", "Data fine:"};
    const int left_etichette[] = {240, 4200, 7500};
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(QLatin1String(etichette[i]), frame);
        l->setObjectName(control_array_name(QStringLiteral("Label_sql"), i));
        l->setGeometry(px(left_etichette[i]), px(kRiga1), px(1200), px(kAltezza));
    }
    Serial_no_ = casella("Serial_no", 1500, kRiga1, 2500);
    Data_inizio_ = casella("Data_inizio", 5450, kRiga1, 1800);
    Data_fine_ = casella("Data_fine", 8750, kRiga1, 1800);
    // Only what a date of the regional or ISO form holds reaches the date boxes.
    for (QLineEdit* d : {Data_inizio_, Data_fine_})
        applica_filtro(d, FiltroTasti::Data);
    const QDate oggi = clock_service().local_now().date();
    Data_inizio_->setText(testo_data(oggi.addDays(-kGiorniPrima)));
    Data_fine_->setText(testo_data(oggi));
    DT_LocalTime_ = posto(new QRadioButton(QStringLiteral("LocalTime"), frame), "DT_LocalTime", 10800, kRiga1, 1400);
    DT_UTC_ = posto(new QRadioButton(QStringLiteral("UTC"), frame), "DT_UTC", 12300, kRiga1, 1000);
    DT_LocalTime_->setChecked(true);
    BT_OK_ = posto(new QPushButton(QStringLiteral("OK"), frame), "BT_OK", 13500, kRiga1 - 30, 1200, 375);
    TXT_recordcount_ = casella("TXT_recordcount", 240, kRiga2, 3000);
    TXT_recordcount_->setText(QStringLiteral("Record Data"));
    TXT_recordcount_->setAlignment(Qt::AlignCenter);
    TXT_recordcount_->setEnabled(false);
    imposta_stato(StatoReport::Idle);
    const char* const opzioni[][2] = {{"OPT_eventi", "Visualizza eventi"},
                                      {"OPT_runtime", "Visualizza runtime"},
                                      {"OPT_get_error", "Analizza errori"}};
    int left = 3500;
    for (const auto& o : opzioni) {
        auto* c = posto(new QCheckBox(QLatin1String(o[1]), frame), o[0], left, kRiga2, 2200);
        c->setChecked(true);
        c->hide();
        left += 2300;
    }
    MSQ_MY_Sql_ = posto(new QTextEdit(frame), "MSQ_MY_Sql", 120, kTopReport, 2000, 2000);
    MSQ_MY_Sql_->setReadOnly(true);
    MSFlexGrid1_ = new QTableWidget(1, static_cast<int>(kColonneGriglia.size()), frame);
    MSFlexGrid1_->setObjectName(QStringLiteral("MSFlexGrid1"));
    for (int c = 0; c < MSFlexGrid1_->columnCount(); ++c) {
        MSFlexGrid1_->setHorizontalHeaderItem(c, new QTableWidgetItem(QLatin1String(kColonne[c])));
        MSFlexGrid1_->setColumnWidth(c, px(kColonneGriglia[static_cast<std::size_t>(c)]));
    }
    MSFlexGrid1_->hide();
    QObject::connect(BT_OK_, &QPushButton::clicked, frame, [this] { click_ok(); });
}

QLineEdit* PannelloReport::casella(const char* nome, int left, int top, int width)
{
    return posto(new QLineEdit(frame_), nome, left, top, width);
}

void PannelloReport::redraw(int frame_w, int frame_h)
{
    const int top = kTopReport;
    const int w = frame_w - 250;
    const int h = std::max(0, frame_h - top - 250);
    MSQ_MY_Sql_->setGeometry(px(120), px(top), px(w), px(h));
    MSFlexGrid1_->setGeometry(px(120), px(top + h), px(w), px(1500));
}

void PannelloReport::apri()
{
    imposta_stato(StatoReport::Idle);
    TXT_recordcount_->clear();
    Serial_no_->setText(serial_MySql);
    MSQ_MY_Sql_->setPlainText(QStringLiteral("Select data and press OK"));
}

void PannelloReport::ferma()
{
    if (stato_ == StatoReport::Running)
        imposta_stato(StatoReport::Ended); // a stop request, seen by the running report
}

void PannelloReport::click_ok()
{
    if (stato_ == StatoReport::Running) {
        ferma();
        return;
    }
    if (stato_ != StatoReport::Idle) {
        esci_();
        return;
    }
    // A box that holds no date keeps the focus.
    for (QLineEdit* d : {Data_inizio_, Data_fine_})
        if (!data_report(d->text())) {
            d->setFocus();
            return;
        }
    imposta_stato(StatoReport::Running);
    RichiestaReport r;
    r.serial_dotted = serial_MySql;
    r.inizio = Data_inizio_->text();
    r.fine = Data_fine_->text();
    r.utc = DT_UTC_->isChecked();
    if (clienti_hooks.server_report)
        r.server = clienti_hooks.server_report();
    r.server.driver = program_settings.ODBC_MYSQL_CONNECTOR;
    r.modo_E = program_settings.modo_E;
    in_corso_ = true;
    init_MySql_DB(*this, r);
    in_corso_ = false;
    if (finito_)
        finito_();
}

void PannelloReport::mostra(const QString& testo)
{
    MSQ_MY_Sql_->setPlainText(testo_box(testo));
}

void PannelloReport::accoda(const QString& testo)
{
    accoda_box(MSQ_MY_Sql_, testo);
}

void PannelloReport::conteggio(const QString& testo)
{
    TXT_recordcount_->setText(testo);
}

void PannelloReport::imposta_stato(StatoReport s)
{
    stato_ = s;
    dipingi_stato(TXT_recordcount_, s);
}

void PannelloReport::lascia_eventi()
{
    process_pending_events();
}

void PannelloReport::apri_file(const QString& path)
{
    if (clienti_hooks.apri_file)
        clienti_hooks.apri_file(path);
}
