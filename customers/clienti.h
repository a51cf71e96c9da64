#pragma once
// The customer window "Clienti": the list of the local customer table on
// panel 0, the record editor on panel 1, the server-data report and the
// replica on panels 2 and 3, sort and search on panel 4. Only one panel is
// worked on at a time.

#include "customers/archivioclienti.h"

#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class EditorCliente;
class PannelloReplica;
class PannelloReport;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSqlQueryModel;
class QTableView;

inline const QString kClientiWindow = QStringLiteral("Clienti");

class Clienti final : public QWidget {
public:
    static constexpr int kPannelli = 5;

    explicit Clienti(QWidget* parent = nullptr);
    ~Clienti() override;

    // Public operations of the window.
    void aggiorna_griglia();
    void set_language();
    void redraw_form();
    void cancella_campi();
    // 1 loads the customer of the row last opened (false when it cannot be
    // read), 2 a blank record with the next code; both show the main data frame.
    bool prepara_cliente(int modo);
    bool inserisci_nuovo_cliente();
    bool modifica_cliente();
    void set_default_user_data();

    // The code of the list's current row; empty when there is none.
    QString codice_corrente();
    // The row identity of the list's current row; nothing when there is none.
    std::optional<RigaCliente> riga_corrente() const;
    int modo_cliente() const { return modo_cliente_; }
    // Asks a running server-data report to stop at its next stop test, as
    // its OK button does; the program's end asks it so.
    void ferma_report();

    QGroupBox* Frame_cli(int i) const { return frame_cli_[static_cast<std::size_t>(i)]; }
    QTableView* DataGrid_clienti() const { return griglia_; }
    QSqlQueryModel* modello() const { return modello_; }
    EditorCliente* editor() const { return editor_; }
    PannelloReport* report() const { return report_.get(); }
    PannelloReplica* replica() const { return replica_.get(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    // A close while a report runs asks the report to stop; the window closes
    // once the report has ended.
    void closeEvent(QCloseEvent* event) override;

private:
    void crea_pannello_lista();
    void crea_pannello_ricerca();
    void mostra_pannello(int mostrato, std::initializer_list<int> nascosti);
    void torna_alla_lista();
    void applica_larghezze();
    void salva_larghezze();
    bool modo_R() const;

    void apri_riga(int riga);
    void aggiungi_cliente();
    void conferma();
    void cancella_cliente();
    void aggiorna_server();
    void connetti();
    void apri_report();
    void fine_report();

    std::array<QGroupBox*, kPannelli> frame_cli_{};
    QTableView* griglia_ = nullptr;
    QLabel* didascalia_griglia_ = nullptr;
    QSqlQueryModel* modello_ = nullptr;
    QLabel* Label2_ = nullptr;
    QCheckBox* Ordine_ = nullptr;
    std::vector<QPushButton*> fila_pulsanti_; // the bottom row of the list panel
    std::vector<QRadioButton*> ordini_;
    std::vector<QCheckBox*> filtri_;
    std::vector<QLabel*> intestazioni_ricerca_; // "Ordinamento" and "Ricerca"
    QLineEdit* TXT_Ricerca_ = nullptr;
    QPushButton* BT_Ordinamento_ = nullptr;
    EditorCliente* editor_ = nullptr;
    std::unique_ptr<PannelloReport> report_;
    std::unique_ptr<PannelloReplica> replica_;
    QString titolo_editor_;  // the editor panel's caption while editing a row
    QString testo_conferma_; // BT_Conferma's caption while editing a row
    int modo_cliente_ = 0;
    RigaCliente riga_cliente_ = 0; // the row the editor shows in mode 1
    SchedaCliente scheda_letta_;   // that row's fields as the editor showed them when opened
    QStringList colonne_null_;     // and the columns it held as Null then
    bool chiudi_dopo_report_ = false;
    bool applico_larghezze_ = false;
};
