#include "customers/pannelloreplica.h"

#include "customers/pannelloreport.h"
#include "customers/posti.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>

namespace {

// Design places in twips.
constexpr int kAltezza = kAltezzaCasella;
constexpr int kRiga = 400;
constexpr int kTopReport = 1000;

} // namespace

PannelloReplica::PannelloReplica(QGroupBox* frame, std::function<void()> esci)
    : esci_(std::move(esci)), frame_(frame)
{
    TXT_replicacount_ = posto(new QLineEdit(QStringLiteral("Record Data"), frame), "TXT_replicacount", 240, kRiga, 3000);
    TXT_replicacount_->setAlignment(Qt::AlignCenter);
    TXT_replicacount_->setEnabled(false);
    OPT_write_replica_ = posto(new QCheckBox(QStringLiteral("Scrivi aggiornamenti sul server"), frame),
                               "OPT_write_replica", 3500, kRiga, 3600);
    OPT_read_replica_ = posto(new QCheckBox(QStringLiteral("Leggi aggiornamenti dal server"), frame),
                              "OPT_read_replica", 7300, kRiga, 3600);
    OPT_write_replica_->setChecked(true);
    OPT_read_replica_->setChecked(true);
    BT_replica_ = posto(new QPushButton(QStringLiteral("OK"), frame), "BT_replica", 11200, kRiga - 30, 1200, 375);
    MSQ_MY_replica_ = posto(new QTextEdit(frame), "MSQ_MY_replica", 120, kTopReport, 2000, 2000);
    MSQ_MY_replica_->setReadOnly(true);
    imposta_stato(StatoReport::Idle);
    QObject::connect(BT_replica_, &QPushButton::clicked, frame, [this] { click_ok(); });
}

void PannelloReplica::redraw(int frame_w, int frame_h)
{
    MSQ_MY_replica_->setGeometry(px(120), px(kTopReport), px(frame_w - 250),
                                 px(std::max(0, frame_h - kTopReport - 250)));
}

void PannelloReplica::apri()
{
    imposta_stato(StatoReport::Idle);
    TXT_replicacount_->clear();
    MSQ_MY_replica_->setPlainText(QStringLiteral("Select data and press OK"));
}

void PannelloReplica::click_ok()
{
    if (stato_ == StatoReport::Idle) {
        imposta_stato(StatoReport::Running);
        replica_local_server(*this, OPT_write_replica_->isChecked(), OPT_read_replica_->isChecked());
    } else if (stato_ == StatoReport::Running) {
        imposta_stato(StatoReport::Ended);
    } else {
        esci_();
    }
}

void PannelloReplica::mostra(const QString& testo)
{
    MSQ_MY_replica_->setPlainText(testo_box(testo));
}

void PannelloReplica::accoda(const QString& testo)
{
    accoda_box(MSQ_MY_replica_, testo);
    // The run holds the window's thread: the report is painted as it goes,
    // scrolled to its last line, a few times a second.
    constexpr qint64 kIntervalloPittura = 100;
    if (pittura_.isValid() && pittura_.elapsed() < kIntervalloPittura)
        return;
    mostra_fine();
    pittura_.start();
}

void PannelloReplica::mostra_fine()
{
    QScrollBar* barra = MSQ_MY_replica_->verticalScrollBar();
    barra->setValue(barra->maximum());
    if (frame_->isVisible())
        frame_->repaint();
}

void PannelloReplica::imposta_stato(StatoReport s)
{
    stato_ = s;
    dipingi_stato(TXT_replicacount_, s);
    if (s == StatoReport::Ended) {
        mostra_fine();
        pittura_.invalidate();
    }
}
