/*
 * Builds the editor's controls from the table campi_cliente() and moves text between them and a
 * SchedaCliente. The constructor walks the table once; crea_controllo() makes each control and
 * records it in controlli_ beside its table entry. scheda(), mostra() and svuota() then loop over
 * that list and reach the record through the entry's member pointer, so no field is named in them.
 * imposta_liste() instead finds the combos by object name, and it replaces their text, so a record
 * has to be shown after the lists are filled.
 */
#include "customers/editorcliente.h"

#include "coreui/widgetnames.h"
#include "customers/campofiltrato.h"
#include "customers/testiclienti.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kEtichettaDataCreazione = 29;
constexpr int kColonneCampi = 2; // label-and-field pairs per row in the frames

// Types without a case, Versione among them, get no key filter; Scelta never comes here because
// combos take no filter.
FiltroTasti filtro_di(TipoCampo tipo)
{
    switch (tipo) {
    case TipoCampo::Codice:
        return FiltroTasti::Bloccato;
    case TipoCampo::Password:
        return FiltroTasti::Password;
    case TipoCampo::Data:
        return FiltroTasti::Data;
    default:
        return FiltroTasti::Nessuno;
    }
}

QPushButton* pulsante(const char* nome, const QString& testo, QWidget* parent)
{
    auto* b = new QPushButton(testo, parent);
    b->setObjectName(QLatin1String(nome));
    return b;
}

QGroupBox* riquadro(const char* nome, QWidget* parent)
{
    auto* g = new QGroupBox(parent);
    g->setObjectName(QLatin1String(nome));
    // The layout installs itself on the box, and the constructor's casts of layout() to
    // QGridLayout rely on it.
    new QGridLayout(g);
    return g;
}

} // namespace

QString testo_etichetta(int n)
{
    if (n == kEtichettaDataCreazione)
        return QStringLiteral("Data creazione");
    return testo_predefinito(on_element("Label1", n));
}

EditorCliente::EditorCliente(QWidget* parent)
    : QWidget(parent), principali_(riquadro("Dati_pricipali", this)),
      produzione_(riquadro("Dati_produzione", this)),
      conferma_(pulsante("BT_Conferma", QStringLiteral("Crea/modifica"), this)),
      annulla_(pulsante("BT_annulla", QStringLiteral("Annulla"), this)),
      screen_dati_(pulsante("Screen_dati", QStringLiteral("<< >>"), this)),
      update_mysql_(pulsante("BT_update_Mysql", QStringLiteral("Update MySQL"), this))
{
    auto* griglia = new QGridLayout(this);
    int pannello = 0; // fields placed on the panel itself
    std::array<int, 2> nei_riquadri{};
    for (const CampoCliente& campo : campi_cliente()) {
        QGroupBox* riquadro = campo.posto == PostoCampo::Principali   ? principali_
                              : campo.posto == PostoCampo::Produzione ? produzione_
                                                                      : nullptr;
        QWidget* contenitore = riquadro ? static_cast<QWidget*>(riquadro) : this;
        auto* etichetta = new QLabel(testo_etichetta(campo.etichetta), contenitore);
        etichetta->setObjectName(control_array_name(QStringLiteral("Label1"), campo.etichetta));
        QWidget* controllo = crea_controllo(campo, contenitore);
        etichetta->setBuddy(controllo);
        if (!riquadro) {
            // Three label-and-field pairs fit in a row, each two columns wide: the fifth field,
            // with pannello at 4, goes to row 1, label in column 2 and control in column 3.
            const int riga = pannello / 3;
            const int colonna = (pannello % 3) * 2;
            griglia->addWidget(etichetta, riga, colonna);
            griglia->addWidget(controllo, riga, colonna + 1);
            ++pannello;
            continue;
        }
        // A reference, so the increment below advances the count of the frame this field belongs
        // to; each frame fills its own grid from the top.
        int& n = nei_riquadri[riquadro == principali_ ? 0 : 1];
        auto* layout = static_cast<QGridLayout*>(riquadro->layout());
        layout->addWidget(etichetta, n / kColonneCampi, (n % kColonneCampi) * 2);
        layout->addWidget(controllo, n / kColonneCampi, (n % kColonneCampi) * 2 + 1);
        ++n;
    }
    // Rounds up to the first row below the panel's own fields: 7 fields occupy rows 0 to 2, and (7
    // + 2) / 3 gives row 3.
    const int riga_riquadri = (pannello + 2) / 3;
    // The two frames share one place; one of them is shown at a time.
    griglia->addWidget(principali_, riga_riquadri, 0, 1, 6);
    griglia->addWidget(produzione_, riga_riquadri, 0, 1, 6);
    griglia->setRowStretch(riga_riquadri, 1);
    auto* pulsanti = new QHBoxLayout;
    for (QPushButton* b : {conferma_, annulla_, screen_dati_, update_mysql_})
        pulsanti->addWidget(b);
    pulsanti->addStretch(1);
    griglia->addLayout(pulsanti, riga_riquadri + 1, 0, 1, 6);
    for (QGroupBox* r : {principali_, produzione_}) {
        auto* g = static_cast<QGridLayout*>(r->layout());
        // rowCount() used as an index is one past the last row, so an empty row takes the spare
        // height and the fields stay together at the top.
        g->setRowStretch(g->rowCount(), 1);
        // The field columns share the frame's width alike.
        for (int colonna = 1; colonna < kColonneCampi * 2; colonna += 2)
            g->setColumnStretch(colonna, 1);
    }
    mostra_principali();
}

QWidget* EditorCliente::crea_controllo(const CampoCliente& campo, QWidget* parent)
{
    // Only the address of the table entry is kept, so the table behind campi_cliente() must
    // outlive the editor.
    Controllo c{&campo};
    QWidget* w = nullptr;
    if (campo.tipo == TipoCampo::Scelta) {
        c.combo = new QComboBox(parent);
        // Text outside the list is accepted but NoInsert keeps it out of the list. This must
        // precede the use of lineEdit(), which is null on a combo that is not editable.
        c.combo->setEditable(true);
        c.combo->setInsertPolicy(QComboBox::NoInsert);
        // Wide enough for the longest entry of its list, and sharing the
        // frame's width with the text boxes for the text a row holds.
        c.combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        c.combo->setSizePolicy(QSizePolicy::Expanding, c.combo->sizePolicy().verticalPolicy());
        c.combo->lineEdit()->setMaxLength(campo.lunghezza);
        w = c.combo;
    } else {
        c.box = new QLineEdit(parent);
        // No more than the column holds, here and on the server.
        if (campo.lunghezza > 0)
            c.box->setMaxLength(campo.lunghezza);
        applica_filtro(c.box, filtro_di(campo.tipo));
        // The version box can't be edited by the user, yet it is in controlli_ like the others, so
        // scheda() still returns its text.
        c.box->setEnabled(campo.tipo != TipoCampo::Versione);
        if (campo.tipo == TipoCampo::Codice)
            codice_ = c.box;
        w = c.box;
    }
    // The name has to match the controllo of a SezioneOpzioni for imposta_liste() to find the
    // combo.
    w->setObjectName(QLatin1String(campo.controllo));
    controlli_.push_back(c);
    return w;
}

QString EditorCliente::testo(const Controllo& c) const
{
    // Exactly one of box and combo is set, as crea_controllo() leaves it.
    return c.box ? c.box->text() : c.combo->currentText();
}

void EditorCliente::imposta(const Controllo& c, const QString& testo)
{
    QLineEdit* riga = c.box ? c.box : c.combo->lineEdit();
    const int lunghezza = c.campo->lunghezza;
    if (lunghezza > 0) {
        // A stored value longer than its column (an older database, the
        // server) is shown whole and marked; it may be shortened, not lengthened.
        const bool oltre = testo.size() > lunghezza;
        // The limit is raised before the text is set, because QLineEdit cuts text beyond its
        // maximum length. With a column of 20, a text of 25 sets the limit to 25 and colours the
        // field; the next text that fits brings back 20 and clears the colour and tooltip.
        riga->setMaxLength(oltre ? static_cast<int>(testo.size()) : lunghezza);
        riga->setToolTip(oltre ? QStringLiteral("Testo più lungo della colonna (%1 caratteri, al massimo %2): "
                                                "va accorciato per salvarlo")
                                     .arg(testo.size())
                                     .arg(lunghezza)
                               : QString());
        riga->setStyleSheet(oltre ? QStringLiteral("QLineEdit { background-color: #ffd0d0; }") : QString());
    }
    if (c.box)
        imposta_testo(c.box, testo);
    else
        c.combo->setEditText(testo);
}

SchedaCliente EditorCliente::scheda() const
{
    SchedaCliente s;
    // Fields are collected as they stand, without trimming or checks; a member of the record with
    // no control keeps its default value.
    for (const Controllo& c : controlli_)
        s.*(c.campo->valore) = testo(c);
    return s;
}

void EditorCliente::mostra(const SchedaCliente& scheda)
{
    for (const Controllo& c : controlli_)
        imposta(c, scheda.*(c.campo->valore));
}

void EditorCliente::svuota()
{
    // The code box is told apart by its pointer, so the code survives while combos and the other
    // boxes are emptied through imposta(), which also removes any overlong mark.
    for (const Controllo& c : controlli_)
        if (c.box != codice_)
            imposta(c, QString());
}

void EditorCliente::imposta_liste(const ListeOpzioni& liste)
{
    // Lists that were not loaded leave the combos as they are instead of emptying them.
    if (!liste.caricate)
        return;
    const std::span<const SezioneOpzioni> sezioni = sezioni_opzioni();
    // Section i and liste.liste[i] are paired by index alone, so both must keep the same order and
    // the lists must be at least as many as the sections.
    for (std::size_t i = 0; i < sezioni.size(); ++i) {
        auto* combo = findChild<QComboBox*>(QLatin1String(sezioni[i].controllo));
        if (!combo)
            continue;
        combo->clear();
        combo->addItems(liste.liste[i]);
        // Index -1 leaves an empty list with no selection; otherwise the first entry replaces
        // whatever text the combo showed.
        combo->setCurrentIndex(liste.liste[i].isEmpty() ? -1 : 0);
    }
}

void EditorCliente::mostra_principali()
{
    principali_->show();
    produzione_->hide();
}

void EditorCliente::scambia_dati()
{
    // isHidden() tells the frame's own state. isVisible() would also be false while the panel or
    // window around it is hidden, and the swap would then go wrong.
    const bool principali = !principali_->isHidden();
    principali_->setHidden(principali);
    produzione_->setHidden(!principali);
}
