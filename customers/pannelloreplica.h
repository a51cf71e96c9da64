#pragma once
// The replica panel of the customer window: the two pass check boxes, the
// OK button that starts the replica or leaves, the state box and the report
// box, which the customer update on the server also writes.

#include "customers/replica.h"

#include <QElapsedTimer>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTextEdit;

class PannelloReplica final : public VistaReplica {
public:
    PannelloReplica(QGroupBox* frame, std::function<void()> esci);

    // Shows the panel idle.
    void apri();
    void redraw(int frame_w, int frame_h);
    void click_ok();

    void mostra(const QString& testo) override;
    void accoda(const QString& testo) override;
    void imposta_stato(StatoReport s) override;
    StatoReport stato() const { return stato_; }

private:
    // The report scrolled to its last line and the window painted now.
    void mostra_fine();

    std::function<void()> esci_;
    QGroupBox* frame_;
    QElapsedTimer pittura_; // since the report was last painted during a run
    StatoReport stato_ = StatoReport::Idle;
    QLineEdit* TXT_replicacount_ = nullptr;
    QPushButton* BT_replica_ = nullptr;
    QCheckBox* OPT_write_replica_ = nullptr;
    QCheckBox* OPT_read_replica_ = nullptr;
    QTextEdit* MSQ_MY_replica_ = nullptr;
};
