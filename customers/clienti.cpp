/*
 * Runs the customer window: a list, an editor, a report, a replica panel and a sort-and-search
 * panel, all laid on the same rectangle and switched by mostra_pannello. aggiorna_griglia refills
 * the list from the database as a whole. A double click goes through apri_riga and prepara_cliente
 * to the editor, and conferma writes what it holds and returns to the list. Between those steps
 * modo_cliente_ says whether a customer is being changed (1) or added (2), while riga_cliente_ and
 * scheda_letta_ hold the row and its fields as first shown. The main window is reached through
 * clienti_hooks, whose entries may be unset.
 */
#include "customers/clienti.h"

#include "coreui/windowframe.h"
#include "core/localdb.h"
#include "core/programlog.h"
#include "core/programsettings.h"
#include "core/services.h"
#include "coreui/languageui.h"
#include "coreui/widgetnames.h"
#include "customers/archivioclienti.h"
#include "customers/campofiltrato.h"
#include "customers/clientihooks.h"
#include "customers/editorcliente.h"
#include "customers/filtricampi.h"
#include "customers/listaclienti.h"
#include "customers/pannelloreplica.h"
#include "customers/pannelloreport.h"
#include "customers/testiclienti.h"
#include "link/tcplink.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Design sizes in twips.
constexpr int kLarghezzaFinestra = 16710;
constexpr int kAltezzaFinestra = 9060;
constexpr int kLarghezzaPulsante = 2055;
constexpr int kAltezzaPulsante = 375;
constexpr int kLarghezzaOrdine = 4200;
constexpr int kColonneLarghezze = 30; // list columns whose widths are kept
constexpr int kColonnaOpzioni = 3200;
constexpr int kRigaOpzioni = 400;
constexpr int kOpzioniPerRiga = 4;
constexpr double kPuntiTitolo = 13.5;

// Integer division: fractions of a pixel are dropped, so sums are best done in twips and converted
// once at the end.
int px(int twips)
{
    return twips / kTwipsPerPixel;
}

// The position is the panel number used with Frame_cli: 0 the list, 1 the editor, 2 the report, 3
// the replica, 4 sort and search.
const char* const kTitoliPannelli[Clienti::kPannelli] = {
    "Clienti", "Clienti", "MY Sql Output Data", "MY SqlLocal<---->server replica", "Ordinamento e ricerca"};

struct PulsanteLista {
    const char* nome;
    const char* testo;
    int left;
};
// The order counts: crea_pannello_lista connects the buttons by position, and redraw_form uses
// position 4 for the one that depends on modo_R.
const PulsanteLista kPulsantiLista[] = {
    {"Add_cliente", "Crea nuovo cliente", 240},   {"Del_cliente", "Cancella cliente", 2400},
    {"Connessione_db", "Apre connessione", 4560}, {"My_SQL_info", "MySQL server data", 6720},
    {"Replica_Mysql", "Replica clienti", 8880},
};
constexpr int kLeftOrdine = 11400;

// The serial of the report is cut or padded with blanks to this many characters.
constexpr int kLunghezzaQvserial = 21;
// The error of a read without a current row.
const QString kNessunRecord = QStringLiteral("3021 Either BOF or EOF is True, or the current record has been "
                                             "deleted. Requested operation requires a current record.");

// Widths used while the main window has handed in no settings table.
std::array<qint32, 31> larghezze_locali{};

// Returns a view of the table in use and not a copy, so salva_larghezze writes straight into the
// main window's settings when they are there. The local table lasts as long as the program.
std::span<qint32> larghezze()
{
    return clienti_hooks.COL_Width_CLI.empty() ? std::span<qint32>(larghezze_locali)
                                               : clienti_hooks.COL_Width_CLI;
}

// The list's rows carry their row identity as a last column, which no view shows.
class ModelloClienti final : public QSqlQueryModel {
public:
    using QSqlQueryModel::QSqlQueryModel;
    // The identity column is left out of the count and not of the data: a query of six fields
    // ending with kColonnaRiga shows five, while record() still has the sixth for riga_corrente.
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        const int n = QSqlQueryModel::columnCount(parent);
        return n > 0 && record().fieldName(n - 1) == QLatin1String(kColonnaRiga) ? n - 1 : n;
    }
};

// Gives the widget back so that it can be created, named and stored in one expression.
template <typename W> W* con_nome(W* w, const QString& nome)
{
    w->setObjectName(nome);
    return w;
}

} // namespace

Clienti::Clienti(QWidget* parent) : QWidget(parent)
{
    setObjectName(kClientiWindow);
    setWindowTitle(QStringLiteral("Elenco clienti"));
    for (int i = 0; i < kPannelli; ++i) {
        const QString nome = control_array_name(QStringLiteral("Frame_cli"), i);
        auto* frame = con_nome(new QGroupBox(QLatin1String(kTitoliPannelli[i]), this), nome);
        // The rule is tied to the object's name, so it matches the box and not the widgets inside
        // it.
        frame->setStyleSheet(QStringLiteral("#%1 { font-size: %2pt; }").arg(nome).arg(kPuntiTitolo));
        // A panel shown over another (sort and search over the list) covers it.
        frame->setAutoFillBackground(true);
        frame->hide();
        frame_cli_[static_cast<std::size_t>(i)] = frame;
    }
    crea_pannello_lista();
    editor_ = new EditorCliente(Frame_cli(1));
    (new QVBoxLayout(Frame_cli(1)))->addWidget(editor_);
    crea_pannello_ricerca();
    // The first callback leaves the panel and rereads the list. The second lets a close of the
    // window go ahead if it was put off while the report ran.
    report_ = std::make_unique<PannelloReport>(
        Frame_cli(2),
        [this] {
            mostra_pannello(0, {2});
            aggiorna_griglia();
        },
        [this] { fine_report(); });
    replica_ = std::make_unique<PannelloReplica>(Frame_cli(3), [this] {
        mostra_pannello(0, {3});
        aggiorna_griglia();
    });
    Frame_cli(0)->show();
    resize(px(kLarghezzaFinestra), px(kAltezzaFinestra));

    connect(editor_->BT_Conferma(), &QPushButton::clicked, this, [this] { conferma(); });
    connect(editor_->BT_annulla(), &QPushButton::clicked, this, [this] { torna_alla_lista(); });
    connect(editor_->Screen_dati(), &QPushButton::clicked, this, [this] { editor_->scambia_dati(); });
    connect(editor_->BT_update_Mysql(), &QPushButton::clicked, this,
            [this] { aggiorna_server(); });

    // Opening the window.
    set_objet_on_form(this, program_settings.font_text_combo, program_settings.font_text_label,
                      program_settings.font_button_tabs);
    // Placed after all panels exist, since the layout touches each of them, and after the fonts
    // are set, since it sizes the search headings to their text.
    redraw_form();
    set_language();
    set_default_user_data();
    aggiorna_griglia();
    cancella_campi();
}

// Defined here, where PannelloReport and PannelloReplica are complete types, as std::unique_ptr
// needs to delete them.
Clienti::~Clienti() = default;

void Clienti::crea_pannello_lista()
{
    QGroupBox* frame = Frame_cli(0);
    Label2_ = con_nome(new QLabel(QStringLiteral("Nessun cliente / No customer data"), frame),
                       QStringLiteral("Label2"));
    QFont grande = Label2_->font();
    grande.setPointSizeF(kPuntiTitolo);
    Label2_->setFont(grande);
    didascalia_griglia_ = con_nome(new QLabel(frame), QStringLiteral("DataGrid_clienti_caption"));
    modello_ = new ModelloClienti(this);
    griglia_ = con_nome(new QTableView(frame), QStringLiteral("DataGrid_clienti"));
    griglia_->setModel(modello_);
    griglia_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    griglia_->setSelectionBehavior(QAbstractItemView::SelectRows);
    griglia_->setSelectionMode(QAbstractItemView::SingleSelection);
    griglia_->setWordWrap(false);
    // Stays hidden until a query has succeeded. Label2_ lies on the same rectangle and is what the
    // user sees until then.
    griglia_->hide();
    for (const PulsanteLista& p : kPulsantiLista)
        fila_pulsanti_.push_back(
            con_nome(new QPushButton(QLatin1String(p.testo), frame), QLatin1String(p.nome)));
    Ordine_ = con_nome(new QCheckBox(QStringLiteral("Ordina per Data o Nome+Cognome"), frame),
                       QStringLiteral("Ordine"));
    Ordine_->setChecked(true);

    connect(griglia_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { apri_riga(i.row()); });
    // A click on a column heading does not sort: it opens the sort-and-search panel over the list,
    // which stays visible below.
    connect(griglia_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this] { mostra_pannello(4, {}); });
    // This signal also comes when the program sets the widths, which is why applica_larghezze
    // raises a flag that salva_larghezze checks.
    connect(griglia_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { salva_larghezze(); });
    connect(fila_pulsanti_[0], &QPushButton::clicked, this, [this] { aggiungi_cliente(); });
    connect(fila_pulsanti_[1], &QPushButton::clicked, this, [this] { cancella_cliente(); });
    connect(fila_pulsanti_[2], &QPushButton::clicked, this, [this] { connetti(); });
    connect(fila_pulsanti_[3], &QPushButton::clicked, this, [this] { apri_report(); });
    connect(fila_pulsanti_[4], &QPushButton::clicked, this, [this] {
        mostra_pannello(3, {0, 1, 2});
        replica_->apri();
    });
    connect(Ordine_, &QCheckBox::clicked, this, [this] { aggiorna_griglia(); });
}

void Clienti::crea_pannello_ricerca()
{
    QGroupBox* frame = Frame_cli(4);
    const auto intestazione = [this, frame](int n, const char* testo, int top) {
        auto* l = con_nome(new QLabel(QLatin1String(testo), frame),
                           control_array_name(QStringLiteral("Label1"), n));
        QFont f = l->font();
        f.setPointSizeF(kPuntiTitolo);
        l->setFont(f);
        l->move(px(240), px(top));
        intestazioni_ricerca_.push_back(l);
    };
    // Places option i in a grid of four to a row. With i = 5 and a top of 900 it goes to column 1,
    // row 1: left 240 + 3200 = 3440 and top 900 + 400 = 1300 twips.
    const auto posto = [](QWidget* w, int i, int top) {
        w->setGeometry(px(240 + (i % kOpzioniPerRiga) * kColonnaOpzioni),
                       px(top + (i / kOpzioniPerRiga) * kRigaOpzioni), px(kColonnaOpzioni - 100),
                       px(kRigaOpzioni - 40));
    };
    intestazione(31, "Ordinamento", 400);
    int i = 0;
    // The position of each button in ordini_ is the number that aggiorna_griglia puts in the
    // request, so it has to follow opzioni_ordine(). Radio buttons with the same parent exclude
    // one another.
    for (const OpzioneOrdine& o : opzioni_ordine()) {
        auto* r = con_nome(new QRadioButton(QLatin1String(o.didascalia), frame), QLatin1String(o.controllo));
        posto(r, i++, 900);
        ordini_.push_back(r);
    }
    // With one button checked from the start, a refill always finds an order.
    ordini_.front()->setChecked(true);
    intestazione(30, "Ricerca", 2300);
    i = 0;
    // The positions in filtri_ match those of richiesta.filtri in the same way, and that array
    // needs a place for each filter.
    for (const FiltroLista& f : filtri_lista()) {
        // A doubled ampersand is the stored form of one shown ampersand.
        auto* c =
            con_nome(new QCheckBox(QString::fromLatin1(f.didascalia), frame), QLatin1String(f.controllo));
        posto(c, i++, 2800);
        filtri_.push_back(c);
    }
    TXT_Ricerca_ = con_nome(new QLineEdit(frame), QStringLiteral("TXT_Ricerca"));
    TXT_Ricerca_->setGeometry(px(240), px(4200), px(6000), px(kAltezzaPulsante));
    BT_Ordinamento_ =
        con_nome(new QPushButton(QStringLiteral("OK"), frame), QStringLiteral("BT_Ordinamento"));
    // Ticking an option does not touch the list. The choices are read at the next refill, which OK
    // starts.
    connect(BT_Ordinamento_, &QPushButton::clicked, this, [this] {
        Frame_cli(4)->hide();
        aggiorna_griglia();
    });
}

// A hook that is not set counts as false. The answer is asked for anew at each call and not kept,
// so a change shows at the next layout or refill.
bool Clienti::modo_R() const
{
    return clienti_hooks.modo_R && clienti_hooks.modo_R();
}

void Clienti::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    redraw_form();
}

void Clienti::closeEvent(QCloseEvent* event)
{
    // The report runs inside its button's click and lets events run: the
    // window must outlive it.
    if (report_->in_corso()) {
        // The close is refused for now and remembered. When the report ends, fine_report closes
        // the window.
        report_->ferma();
        chiudi_dopo_report_ = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void Clienti::ferma_report()
{
    report_->ferma();
}

void Clienti::fine_report()
{
    if (!chiudi_dopo_report_)
        return;
    // Cleared before close() is called, so the request is used up once and the end of a later
    // report does not close the window again.
    chiudi_dopo_report_ = false;
    // The close the user asked for, on what they asked it of: the window's frame when it has one.
    window_frame(this)->close();
}

void Clienti::redraw_form()
{
    // A minimized window has no useful size, so the layout waits for the next resize.
    if (isMinimized())
        return;
    const int w = width() * kTwipsPerPixel;
    const int h = height() * kTwipsPerPixel;
    for (QGroupBox* f : frame_cli_)
        f->setGeometry(0, px(50), px(w - 200), px(h - 800));
    // Visibility is set again at each layout, so the three buttons tied to modo_R follow it
    // without a restart.
    const bool r = modo_R();
    fila_pulsanti_[4]->setVisible(r);
    editor_->Screen_dati()->setVisible(r);
    editor_->BT_update_Mysql()->setVisible(r);

    const int frame_w = Frame_cli(0)->width() * kTwipsPerPixel;
    const int frame_h = Frame_cli(0)->height() * kTwipsPerPixel;
    const QRect lista(px(50), px(300), px(frame_w - 100), px(frame_h - kAltezzaPulsante - 400));
    // In pixels, unlike the twip constants. The grid and Label2_ start this much lower than the
    // caption, and their bottom edge stays where it was.
    constexpr int kAltezzaDidascalia = 20;
    didascalia_griglia_->setGeometry(lista.left(), lista.top(), lista.width(), kAltezzaDidascalia);
    griglia_->setGeometry(lista.adjusted(0, kAltezzaDidascalia, 0, 0));
    Label2_->setGeometry(lista.adjusted(0, kAltezzaDidascalia, 0, 0));
    Label2_->setAlignment(Qt::AlignCenter);
    // Before rounding, the list ends at 300 + frame_h - 775 = frame_h - 475. The buttons start at
    // h - 1225, which is frame_h - 425 because the frame is 800 lower than the window, so a gap of
    // 50 twips remains.
    const int top = px(h - kAltezzaPulsante - 850);
    for (std::size_t i = 0; i < fila_pulsanti_.size(); ++i)
        fila_pulsanti_[i]->setGeometry(px(kPulsantiLista[i].left), top, px(kLarghezzaPulsante),
                                       px(kAltezzaPulsante));
    Ordine_->setGeometry(px(kLeftOrdine), top, px(kLarghezzaOrdine), px(kAltezzaPulsante));

    report_->redraw(Frame_cli(2)->width() * kTwipsPerPixel, Frame_cli(2)->height() * kTwipsPerPixel);
    replica_->redraw(Frame_cli(3)->width() * kTwipsPerPixel, Frame_cli(3)->height() * kTwipsPerPixel);

    // The headings fit their text in the fonts the settings gave them.
    for (QLabel* l : intestazioni_ricerca_)
        l->adjustSize();
    const int ricerca_w = Frame_cli(4)->width() * kTwipsPerPixel;
    const int ricerca_h = Frame_cli(4)->height() * kTwipsPerPixel;
    BT_Ordinamento_->setGeometry(px(ricerca_w - 1500 - 240), px(ricerca_h - kAltezzaPulsante - 240), px(1500),
                                 px(kAltezzaPulsante));
}

void Clienti::set_language()
{
    // When no texts were applied, the saved title and caption stay as they are.
    if (!set_window_language(this, testi_finestra_clienti()))
        return;
    // Kept because aggiungi_cliente replaces both texts and apri_riga has to put them back in the
    // current language.
    titolo_editor_ = Frame_cli(1)->title();
    testo_conferma_ = editor_->BT_Conferma()->text();
}

void Clienti::cancella_campi()
{
    TXT_Ricerca_->clear();
}

void Clienti::set_default_user_data()
{
    editor_->imposta_liste(carica_liste_opzioni());
}

void Clienti::aggiorna_griglia()
{
    // Emptied first, so that each early return below leaves an empty list and not rows that may be
    // out of date.
    modello_->clear();
    didascalia_griglia_->setText(QStringLiteral("Seriali Quarvel "));
    RichiestaLista richiesta;
    richiesta.modo_R = modo_R();
    // Asks for the row identity as an extra column; riga_corrente depends on it.
    richiesta.con_riga = true;
    for (std::size_t i = 0; i < ordini_.size(); ++i)
        if (ordini_[i]->isChecked())
            richiesta.ordine = static_cast<int>(i);
    for (std::size_t i = 0; i < filtri_.size(); ++i)
        richiesta.filtri[i] = filtri_[i]->isChecked();
    richiesta.ricerca = TXT_Ricerca_->text();
    const StatementLista s = statement_lista(richiesta);
    if (!s.valido()) {
        notifier().message(s.errore);
        return;
    }
    // A database another program held or that could not be read before is
    // taken up again here; one locked or damaged is said so.
    const auto fallito = [](const LocalDb::Result& r) {
        const QString errore = r.error_number + QLatin1Char(' ') + r.error_text;
        write_log_program(QStringLiteral("aggiorna_griglia() ERROR ") + errore);
        notifier().message(QStringLiteral("aggiorna_griglia() ") + errore);
    };
    if (const LocalDb::Result pronto = LocalDb::ready(); !pronto) {
        fallito(pronto);
        return;
    }
    const QSqlDatabase db = conn_localdb();
    registra_confronto_testo(db);
    QSqlQuery q(db);
    bool ok = q.prepare(s.sql);
    for (const QVariant& v : s.valori)
        q.addBindValue(v);
    // exec is skipped when prepare failed, so lastError() still describes the prepare.
    ok = ok && q.exec();
    if (!ok) {
        fallito(LocalDb::error_of(q.lastError()));
        return;
    }
    // The model takes the query over, and q is not to be used after this.
    modello_->setQuery(std::move(q));
    // SQLite does not report the size of a result, so the model loads rows in blocks. Fetching to
    // the end makes rowCount() the true number of customers, which the checks on the current row
    // and apri_report rely on.
    while (modello_->canFetchMore())
        modello_->fetchMore();
    griglia_->show();
    griglia_->raise();
    applica_larghezze();
}

void Clienti::applica_larghezze()
{
    // While this is up, the resize signals caused below are ignored. Otherwise the first column
    // set would make salva_larghezze store the widths of columns not yet restored.
    applico_larghezze_ = true;
    const std::span<qint32> w = larghezze();
    // The smallest of the three limits keeps the index inside both the view and the table: 12
    // visible columns with 31 stored widths give 12.
    const int n = std::min({kColonneLarghezze, modello_->columnCount(), static_cast<int>(w.size())});
    // A column without a stored width fits its contents.
    for (int i = 0; i < n; ++i) {
        if (w[static_cast<std::size_t>(i)] > 0)
            griglia_->setColumnWidth(i, larghezza_pixel(w[static_cast<std::size_t>(i)]));
        else
            griglia_->resizeColumnToContents(i);
    }
    applico_larghezze_ = false;
}

void Clienti::salva_larghezze()
{
    if (applico_larghezze_)
        return;
    const std::span<qint32> w = larghezze();
    const int n = std::min({kColonneLarghezze, modello_->columnCount(), static_cast<int>(w.size())});
    // One drag stores the widths of all visible columns, not just of the one that was moved.
    for (int i = 0; i < n; ++i) {
        qint32& stored = w[static_cast<std::size_t>(i)];
        stored = larghezza_da_salvare(stored, griglia_->columnWidth(i));
    }
}

QString Clienti::codice_corrente()
{
    const QModelIndex corrente = griglia_->currentIndex();
    // The row is compared with the model as well, since a refill may have left fewer rows than the
    // index refers to.
    if (!corrente.isValid() || corrente.row() >= modello_->rowCount())
        return QString();
    const QModelIndex codice = modello_->index(corrente.row(), 0);
    // As a side effect the current cell moves to column 0 of the same row, where the code is. The
    // row does not change, so calling riga_corrente afterwards gives the same customer.
    griglia_->setCurrentIndex(codice);
    return modello_->data(codice).toString();
}

std::optional<RigaCliente> Clienti::riga_corrente() const
{
    const QModelIndex corrente = griglia_->currentIndex();
    if (!corrente.isValid() || corrente.row() >= modello_->rowCount())
        return std::nullopt;
    bool ok = false;
    // Read through record() because the identity column lies beyond columnCount(), where index()
    // gives no valid index. A missing or non-numeric value clears ok and gives nothing.
    const RigaCliente riga = modello_->record(corrente.row()).value(QLatin1String(kColonnaRiga)).toLongLong(&ok);
    return ok ? std::optional<RigaCliente>(riga) : std::nullopt;
}

void Clienti::mostra_pannello(int mostrato, std::initializer_list<int> nascosti)
{
    // Only the panels named are hidden. Any other stays as it was, and raise() puts the one shown
    // on top, since all share one rectangle.
    for (int i : nascosti)
        Frame_cli(i)->hide();
    Frame_cli(mostrato)->show();
    Frame_cli(mostrato)->raise();
}

void Clienti::torna_alla_lista()
{
    mostra_pannello(0, {1});
    aggiorna_griglia();
}

// Mode 1 loads the row in riga_cliente_, mode 2 prepares an empty form with a proposed code and
// today's date. False comes back only in mode 1, when the row could not be read, after the user
// has been told.
bool Clienti::prepara_cliente(int modo)
{
    editor_->mostra_principali();
    QLineEdit* codice = editor_->Customer_codice();
    if (modo == 1) {
        const LetturaCliente lettura = leggi_cliente(riga_cliente_);
        if (lettura.esito != EsitoLettura::Trovato) {
            notifier().message(lettura.esito == EsitoLettura::Assente
                                   ? QStringLiteral("Codice cliente: %1 non trovato").arg(codice->text())
                                   : lettura.errore);
            return false;
        }
        editor_->mostra(lettura.scheda);
        // What the editor shows now, read back as the save will read it.
        scheda_letta_ = editor_->scheda();
        // Kept for aggiorna_server: the editor shows Null as an empty box, so its fields alone
        // could not tell Null from an empty text.
        colonne_null_ = lettura.colonne_null;
        return true;
    }
    if (modo == 2) {
        imposta_testo(codice, prossimo_codice());
        editor_->svuota();
        const QDateTime adesso = clock_service().local_now();
        const QLocale locale;
        // The box has to exist under this name, because imposta_testo uses the pointer without a
        // check. The time is written even at midnight, in the form data_digitata tries first.
        imposta_testo(editor_->findChild<QLineEdit*>(QStringLiteral("customer_Data_creazione")),
                      locale.toString(adesso.date(), formato_data_breve()) + QLatin1Char(' ') +
                          locale.toString(adesso.time(), formato_ora_lunga()));
    }
    return true;
}

bool Clienti::inserisci_nuovo_cliente()
{
    const SchedaCliente scheda = editor_->scheda();
    qint64 codice = 0;
    const EsitoArchivio e = inserisci_cliente(scheda, &codice);
    if (!e) {
        notifier().message(e.errore);
        return false;
    }
    const QString salvato = QString::number(codice);
    // The insert may have given another code. If 42 was taken meanwhile and the highest is 57, the
    // row is saved as 58, the box is corrected and the user is told.
    if (salvato != scheda.codice.trimmed()) {
        imposta_testo(editor_->Customer_codice(), salvato);
        notifier().message(QStringLiteral("Il codice %1 è già di un altro cliente: il nuovo cliente è salvato con il "
                                          "codice %2")
                               .arg(scheda.codice.trimmed(), salvato));
    }
    return true;
}

bool Clienti::modifica_cliente()
{
    // The leading :: picks the register's function over this method of the same name. Passing
    // scheda_letta_ limits the update to fields the user changed.
    const EsitoArchivio e = ::modifica_cliente(editor_->scheda(), riga_cliente_, scheda_letta_);
    if (!e)
        notifier().message(e.errore);
    return e.ok;
}

void Clienti::apri_riga(int riga)
{
    // The number is only checked here; the customer comes from the grid's current row, which the
    // double click has just set.
    if (riga < 0)
        return;
    const QString codice = codice_corrente();
    const std::optional<RigaCliente> r = riga_corrente();
    if (codice.isEmpty() || !r)
        return;
    // Set before the read because prepara_cliente quotes this box when the row is not found.
    imposta_testo(editor_->Customer_codice(), codice);
    riga_cliente_ = *r;
    modo_cliente_ = 1;
    // The row could not be loaded, so the list is read again and shows what is there now.
    if (!prepara_cliente(1)) {
        torna_alla_lista();
        return;
    }
    // An empty title means nothing has been saved yet, so aggiungi_cliente has not replaced the
    // texts and there is nothing to put back.
    if (!titolo_editor_.isEmpty()) {
        Frame_cli(1)->setTitle(titolo_editor_);
        editor_->BT_Conferma()->setText(testo_conferma_);
    }
    mostra_pannello(1, {0});
}

void Clienti::aggiungi_cliente()
{
    // Saved only if still empty: on a second call the frame may already carry the title for
    // adding, which would then be kept as the normal one.
    if (titolo_editor_.isEmpty()) {
        titolo_editor_ = Frame_cli(1)->title();
        testo_conferma_ = editor_->BT_Conferma()->text();
    }
    modo_cliente_ = 2;
    prepara_cliente(2);
    Frame_cli(1)->setTitle(QStringLiteral("Aggiunge Cliente"));
    editor_->BT_Conferma()->setText(QStringLiteral("Aggiunge"));
    mostra_pannello(1, {0, 2});
}

void Clienti::conferma()
{
    // A mode other than 1 or 2 has nothing to write and counts as done.
    const bool scritto = modo_cliente_ == 2   ? inserisci_nuovo_cliente()
                         : modo_cliente_ == 1 ? modifica_cliente()
                                              : true;
    // A failed write keeps the editor open with what was typed.
    if (scritto)
        torna_alla_lista();
}

void Clienti::aggiorna_server()
{
    const bool nuovo = modo_cliente_ == 2;
    // Filled only for an existing customer, with its fields and Null columns as first read. For a
    // new one it stays empty.
    std::optional<ClienteAperto> aperto;
    if (modo_cliente_ == 1)
        aperto = ClienteAperto{scheda_letta_, colonne_null_};
    Aggiorna_dati_clienti(*replica_, editor_->scheda(), nuovo, aperto);
}

void Clienti::cancella_cliente()
{
    const QString codice = codice_corrente();
    const std::optional<RigaCliente> r = riga_corrente();
    // Code and row are taken before the question, so the answer applies to the customer that was
    // selected when it was asked. Without a selection no question appears.
    if (!codice.isEmpty() && r &&
        notifier().ask_yes_no(QStringLiteral("Delete user ?"), QStringLiteral("Delete"))) {
        const EsitoArchivio e = ::cancella_cliente(*r, codice);
        if (!e)
            notifier().message(e.errore);
    }
    // Runs in every case, after a No or an error as well, so the list matches the table.
    aggiorna_griglia();
}

void Clienti::connetti()
{
    // One connection at a time: while it is open, the button just says so.
    if (connesso_TCP) {
        notifier().message(QStringLiteral("Connessione aperta"));
        return;
    }
    const QString codice = codice_corrente();
    const std::optional<RigaCliente> riga = riga_corrente();
    if (codice.isEmpty())
        return;
    // A customer deleted since the list was drawn (by another instance) is
    // told as the list's row it is; the list then shows what is left.
    if (riga) {
        const LocalDb::Result r = LocalDb::query(QStringLiteral("SELECT rowid FROM customer WHERE rowid = ?"), {*riga});
        if (!r) {
            notifier().message(r.error_number + QLatin1Char(' ') + r.error_text);
            return;
        }
        if (r.rows.isEmpty()) {
            notifier().message(
                QStringLiteral("Codice cliente: %1 non trovato: il cliente è stato cancellato").arg(codice));
            aggiorna_griglia();
            return;
        }
    }
    // The row picked is the customer: an older file may give two one code.
    if (clienti_hooks.autoconnect_on_load)
        clienti_hooks.autoconnect_on_load(codice, riga);
}

void Clienti::apri_report()
{
    // Static, so that without a hook the serial last read is still there at the next click. It
    // starts as blanks, which the check further down refuses.
    static QString serial_locale = QString(kLunghezzaQvserial, QLatin1Char(' '));
    // A reference, so the serial read below also reaches the main window's variable when the hook
    // gives one.
    QString& cliente_Qvserial = clienti_hooks.cliente_Qvserial ? *clienti_hooks.cliente_Qvserial : serial_locale;
    if (modello_->rowCount() == 0) {
        notifier().message(kNessunRecord);
        return;
    }
    const QString codice = codice_corrente();
    const std::optional<RigaCliente> riga = riga_corrente();
    // With rows in the list but none selected, the query is skipped and the serial from before is
    // used.
    if (!codice.isEmpty() && riga) {
        const LocalDb::Result r =
            LocalDb::query(QStringLiteral("select Qvserial from customer where rowid = ?"), {*riga});
        if (!r) {
            notifier().message(r.error_number + QLatin1Char(' ') + r.error_text);
            return;
        }
        if (r.rows.isEmpty()) {
            notifier().message(kNessunRecord);
            return;
        }
        // A twelve-digit serial gets 9 blanks to reach 21 characters; they are trimmed off again
        // before the check.
        cliente_Qvserial =
            r.rows.first().value(0).toString().left(kLunghezzaQvserial).leftJustified(kLunghezzaQvserial);
    }
    // The serial reaches the server's statements and a file name: twelve
    // hexadecimal digits, nothing else.
    const QString serial = cliente_Qvserial.trimmed();
    if (!seriale_valido(serial)) {
        notifier().message(QStringLiteral("Invalid serial data"));
        return;
    }
    // Set before the panel opens, so the report starts with the serial that has just passed the
    // check.
    serial_MySql = format_serial_dotted(serial);
    mostra_pannello(2, {0, 1});
    report_->apri();
}
