#pragma once
// The record editor's controls on the customer window's panel 1: one control
// per field of the customer table, the two frames of main and production
// data and the editor's buttons. It only shows and collects fields; the
// window decides what happens with them.

#include "customers/opzionicliente.h"
#include "customers/schedacliente.h"

#include <QWidget>

#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class EditorCliente final : public QWidget {
public:
    explicit EditorCliente(QWidget* parent = nullptr);

    SchedaCliente scheda() const;
    void mostra(const SchedaCliente& scheda);
    // Empties every field but the code; the combos keep their lists.
    void svuota();
    // Fills the option lists, selecting each list's first entry.
    void imposta_liste(const ListeOpzioni& liste);

    QLineEdit* Customer_codice() const { return codice_; }
    // Main data shown, production data hidden.
    void mostra_principali();
    // Shows the hidden one of the two frames and hides the other.
    void scambia_dati();

    QGroupBox* Dati_pricipali() const { return principali_; }
    QGroupBox* Dati_produzione() const { return produzione_; }
    QPushButton* BT_Conferma() const { return conferma_; }
    QPushButton* BT_annulla() const { return annulla_; }
    QPushButton* Screen_dati() const { return screen_dati_; }
    QPushButton* BT_update_Mysql() const { return update_mysql_; }

private:
    struct Controllo {
        const CampoCliente* campo;
        QLineEdit* box = nullptr;
        QComboBox* combo = nullptr;
    };
    QWidget* crea_controllo(const CampoCliente& campo, QWidget* parent);
    QString testo(const Controllo& c) const;
    void imposta(const Controllo& c, const QString& testo);

    std::vector<Controllo> controlli_;
    QLineEdit* codice_ = nullptr;
    QGroupBox* principali_;
    QGroupBox* produzione_;
    QPushButton* conferma_;
    QPushButton* annulla_;
    QPushButton* screen_dati_;
    QPushButton* update_mysql_;
};

// The design text of a label of the customer window, Label1_<n>.
QString testo_etichetta(int n);
