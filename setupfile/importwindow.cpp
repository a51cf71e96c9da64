/*
 * Runs the import dialog, from choosing a file to showing the outcome. A click on the import
 * button gathers the options into a SceltaImport, and esegui_import returns an EsitoImport whose
 * lists and messages fill the controls. The flags in dal_file_ remember which of the three list
 * boxes hold text from a file's header rather than from the user. Header lists are dropped when
 * another file is chosen or imported, while typed ones stay.
 */
#include "setupfile/importwindow.h"

#include "core/messages.h"
#include "core/programsettings.h"
#include "coreui/languageui.h"
#include "setupfile/setupfiledialogs.h"
#include "setupfile/setuptexts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
constexpr int kFrame1Height = 7815;
constexpr int kFrame2Width = 4335;
constexpr int kFrame2Height = 6735;
// Names are case-sensitive here, so every spelling of the extension is listed.
const QString kFilter = QStringLiteral("Text (*.txt *.Txt *.TXT)");
} // namespace

ImportRicetteWindow::ImportRicetteWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Import_ricette"));
    options_ = build_options_frame(this, kFrame1Height);
    auto* frame2 = placed<QGroupBox>(this, "Frame2", 0, twips(100), twips(kFrame2Width), twips(kFrame2Height));
    frame2_ = frame2;
    const int w = twips(kFrame2Width) - 20;
    placed<QLabel>(frame2, "Label_nomefile", 10, 20, w, 20);
    import_nomefile_ = placed<QLineEdit>(frame2, "Import_nomefile", 10, 40, w, 22);
    // A line edit has no clicked signal, so eventFilter watches its mouse events.
    import_nomefile_->installEventFilter(this);
    placed<QLabel>(frame2, "Label_file_result", 10, 72, w, 20);
    import_analisi_ = placed<QPlainTextEdit>(frame2, "Import_analisi", 10, 92, w, 290);
    import_analisi_->setReadOnly(true);
    import_analisi_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Gives Option_import_0 at height 392 and Option_import_1 at 416.
    for (int i = 0; i < 2; ++i) {
        const QByteArray name = "Option_import_" + QByteArray::number(i);
        option_import_[static_cast<std::size_t>(i)] = placed<QRadioButton>(frame2, name.constData(), 10,
                                                                           392 + i * 24, w, 22);
    }
    option_import_[0]->setChecked(true);
    // A list the user edits is the user's.
    for (std::size_t i = 0; i < liste().size(); ++i)
        connect(liste()[i], &QLineEdit::textEdited, this, [this, i] { dal_file_[i] = false; });
    // A child of the window, not of the frame, so it starts at 0, 0 and redraw_form puts it below
    // frame2_.
    import_file_ = placed<QPushButton>(this, "Import_file", 0, 0, twips(kFrame2Width), 30);
    connect(import_file_, &QPushButton::clicked, this, &ImportRicetteWindow::Import_file_Click);

    set_objet_on_form(this, program_settings.font_text_combo, program_settings.font_text_label,
                      program_settings.font_button_tabs);
    set_import_initial_captions(this);
    set_language();
    // Needs both frames and the import button, so it can run only after they are created.
    redraw_form();
    cancella_campi();
}

void ImportRicetteWindow::set_language()
{
    set_window_language(this, import_text_set());
}

void ImportRicetteWindow::redraw_form()
{
    // A minimized window is not laid out. The resize below comes back through resizeEvent, and the
    // flag stops that second pass.
    if (isMinimized() || in_redraw_)
        return;
    in_redraw_ = true;
    options_.frame->move(0, twips(100));
    frame2_->move(options_.frame->width() + twips(70), twips(100));
    import_file_->move(frame2_->x(), frame2_->y() + frame2_->height() + 10);
    // A maximized window keeps its size; otherwise the window is fitted to the two frames and
    // their margins.
    if (!isMaximized())
        resize(options_.frame->width() + frame2_->width() + twips(240), options_.frame->height() + twips(600));
    in_redraw_ = false;
}

// The order clock events, recipes, valves is also the index order of dal_file_, of liste_dal_file
// and of the arrays in Import_file_Click, so they must change together.
std::array<QLineEdit*, 3> ImportRicetteWindow::liste() const
{
    return {options_.orologio, options_.ricette, options_.valvole};
}

void ImportRicetteWindow::cancella_campi()
{
    import_nomefile_->clear();
    import_analisi_->clear();
    for (QLineEdit* box : liste())
        box->clear();
    // Empty boxes belong to no file, so the next import starts without marks.
    dal_file_ = {};
}

// A box emptied here keeps its mark until the next successful import or until the user types in
// it, which makes the list the user's.
void ImportRicetteWindow::Import_nomefile_Click()
{
    // Choosing reads no file: the last import stays in force until the
    // chosen file is imported, and a cancelled choice changes nothing.
    const QString chosen = setup_file_dialogs().open_file(this, cartella_setup_predefinita(), kFilter);
    if (chosen.isEmpty())
        return;
    import_nomefile_->setText(chosen);
    // The lists an earlier file's header gave are that file's: the chosen
    // file's header gives them again.
    for (std::size_t i = 0; i < liste().size(); ++i)
        if (dal_file_[i])
            liste()[i]->clear();
}

void ImportRicetteWindow::Import_file_Click()
{
    // Nothing of the import before stays in sight while this one runs.
    import_analisi_->clear();
    SceltaImport s;
    leggi_opzioni(options_, s);
    s.nome_file = import_nomefile_->text();
    s.compatto = option_import_[1]->isChecked();
    // A list an earlier file's header gave, whatever file the name now
    // gives, is taken from this file's header, as an empty one is.
    QString* lists[] = {&s.orologio, &s.ricette, &s.valvole};
    // Only the copy in s is emptied. If a header gave recipes 1 to 3 and the user then typed event
    // 2, the recipes go in empty and the event list stays 2.
    for (std::size_t i = 0; i < liste().size(); ++i)
        if (dal_file_[i])
            lists[i]->clear();
    const EsitoImport esito = esegui_import(s);
    // A failed import shows its message and leaves the list boxes and their marks as they were.
    if (!esito.riuscito) {
        import_analisi_->setPlainText(messaggio(esito.messaggio));
        return;
    }
    const QString texts[] = {esito.orologio, esito.ricette, esito.valvole};
    for (std::size_t i = 0; i < liste().size(); ++i) {
        // Setting the text from code does not emit textEdited, so the handler that marks a list as
        // the user's does not run here.
        liste()[i]->setText(texts[i]);
        dal_file_[i] = esito.liste_dal_file[i];
    }
    // The success text comes first, and empty parts are left out so that they add no blank lines.
    QStringList analisi{testo_import_riuscito()};
    for (const QString& part : {esito.liste, esito.avviso})
        if (!part.isEmpty())
            analisi << part;
    import_analisi_->setPlainText(analisi.join(QStringLiteral("\r\n")));
}

// Laying out again after each resize also places the frames once a minimized window is restored.
void ImportRicetteWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    redraw_form();
}

bool ImportRicetteWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == import_nomefile_ && event->type() == QEvent::MouseButtonRelease) {
        Import_nomefile_Click();
        // Returning false lets the line edit handle the release as well, after the file dialog has
        // closed.
        return false;
    }
    return QWidget::eventFilter(watched, event);
}
