/*
 * Lays out the options frame, shows whether a job is running and how far it has got, and holds
 * back a close until that job ends. build_options_frame stacks its groups downwards with one
 * running y; the labels and boxes get object names but no text here, and the tables in
 * setuptexts.cpp address them by those names. mostra_blocchi and mostra_occupato share a property
 * on the wait label that keeps its own text. For a close, rinvia records the request through
 * ignora and job_finito carries it out.
 */
#include "setupfile/setupoptionsframe.h"

#include "coreui/windowframe.h"
#include "setupfile/numberlists.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVariant>

namespace {

constexpr int kLeft = 10;
constexpr int kRight = 195;
constexpr int kFullWidth = 365;
constexpr int kColumnWidth = 180;
constexpr int kRow = 20;

// Swallows every typed character but digits, the blank and backspace.
class ListKeyFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys that type no text, such as the arrows, pass through; the test also keeps at(0)
        // below from reading an empty string.
        if (key->text().isEmpty())
            return false;
        const bool backspace = key->key() == Qt::Key_Backspace;
        return !tasto_lista_ammesso(key->text().at(0), backspace);
    }
};

QLabel* heading(QWidget* parent, const char* name, int y)
{
    auto* label = placed<QLabel>(parent, name, kLeft, y, kFullWidth, kRow);
    label->setStyleSheet(QStringLiteral("color: blue;"));
    return label;
}

void rule(QWidget* parent, int y)
{
    auto* line = placed<QFrame>(parent, "", kLeft, y, kFullWidth, 2);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
}

template <std::size_t N>
void boxes(QWidget* parent, std::array<QCheckBox*, N>& out, const char* array, int left_count, int y)
{
    // The first left_count boxes go in the left column and the rest start again at row 0 on the
    // right: with 4 of 9 on the left, box 5 lands in row 1. leggi_opzioni copies the ticks by the
    // same index, so the index ties a box to its meaning.
    for (std::size_t i = 0; i < N; ++i) {
        const bool left = static_cast<int>(i) < left_count;
        const int row = left ? static_cast<int>(i) : static_cast<int>(i) - left_count;
        const QByteArray name = QByteArray(array) + '_' + QByteArray::number(static_cast<int>(i));
        out[i] = placed<QCheckBox>(parent, name.constData(), left ? kLeft : kRight, y + row * kRow, kColumnWidth,
                                   kRow);
        out[i]->setChecked(true);
    }
}

QLineEdit* list_box(QWidget* parent, const char* name, int y, QObject* filter)
{
    auto* box = placed<QLineEdit>(parent, name, kLeft, y, kFullWidth, 22);
    if (filter)
        box->installEventFilter(filter);
    return box;
}

} // namespace

OptionsFrame build_options_frame(QWidget* window, int height_twips)
{
    OptionsFrame f;
    f.frame = placed<QGroupBox>(window, "Frame1", 0, twips(100), twips(5775), twips(height_twips));
    QWidget* p = f.frame;
    // The frame owns the filter, so it lives as long as the boxes it watches.
    auto* filter = new ListKeyFilter(p);
    int y = 18;
    heading(p, "Label_Top_Pargen", y);
    boxes(p, f.pargen, "Export_pargen", 4, y + kRow);
    // Heading and four rows of boxes, then a gap of 4: y goes from 18 to 122.
    y += 5 * kRow + 4;
    rule(p, y);
    heading(p, "Label_Top_orologio", y + 4);
    placed<QLabel>(p, "Label_PRorologio", kLeft, y + 4 + kRow, kFullWidth, kRow);
    f.orologio = list_box(p, "Export_orologio", y + 4 + 2 * kRow, filter);
    // The 28 covers the list box, 22 high, and a gap of 6: 122 becomes 194.
    y += 4 + 2 * kRow + 28;
    rule(p, y);
    heading(p, "Label_Top_ricette", y + 4);
    placed<QLabel>(p, "Label_Ricette", kLeft, y + 4 + kRow, kFullWidth, kRow);
    f.ricette = list_box(p, "Export_ricette", y + 4 + 2 * kRow, filter);
    y += 4 + 2 * kRow + 26;
    boxes(p, f.ricette_opz, "Export_ricette_opz", 4, y);
    // Five rows, since the right column holds boxes 4 to 8.
    y += 5 * kRow + 4;
    rule(p, y);
    heading(p, "Label_Top_valvole", y + 4);
    f.zentacontrol = placed<QCheckBox>(p, "Export_Zentacontrol", kLeft, y + 4 + kRow, kColumnWidth, kRow);
    f.zentacontrol->setChecked(true);
    placed<QLabel>(p, "Label_valvole", kLeft, y + 4 + 2 * kRow, kFullWidth, kRow);
    f.valvole = list_box(p, "Export_valvole", y + 4 + 3 * kRow, nullptr);
    return f;
}

namespace {
// The label's own text, kept while it shows the count of the blocks.
constexpr const char* kTestoProprio = "quarvel_testo_proprio";
} // namespace

void mostra_blocchi(QLabel* wait, int ricevuti, int attesi)
{
    // Saved on the first count only; later counts are added to the saved text, so they replace one
    // another instead of piling up.
    if (!wait->property(kTestoProprio).isValid())
        wait->setProperty(kTestoProprio, wait->text());
    wait->setText(wait->property(kTestoProprio).toString() +
                  QStringLiteral(" blocchi ricevuti %1 di %2").arg(ricevuti).arg(attesi));
}

void mostra_occupato(QWidget* window, QPushButton* button, QLabel* wait, bool occupato)
{
    if (const QVariant proprio = wait->property(kTestoProprio); proprio.isValid()) {
        wait->setText(proprio.toString());
        // An invalid QVariant removes the property, so the next job saves the label's text afresh.
        wait->setProperty(kTestoProprio, QVariant());
    }
    button->setEnabled(!occupato);
    wait->setVisible(occupato);
    if (occupato)
        window->setCursor(Qt::WaitCursor);
    else
        window->unsetCursor();
}

void disponi_frame(QWidget* window, QWidget* frame1, QWidget* frame2)
{
    if (window->isMinimized())
        return;
    frame1->move(0, twips(100));
    frame2->move(frame1->width() + twips(70), twips(100));
    if (!window->isMaximized())
        window->resize(frame1->width() + frame2->width() + twips(100), frame1->height() + twips(600));
}

void ChiusuraInAttesa::ignora(QCloseEvent* event)
{
    chiusura_ = true;
    event->ignore();
}

void ChiusuraInAttesa::job_finito(QWidget* window)
{
    // Cleared first, or rinvia would put off the close queued below as well.
    in_corso_ = false;
    if (!chiusura_)
        return;
    chiusura_ = false;
    QPointer<QWidget> target = window_frame(window);
    // The zero timer closes from the event loop, after this call has returned; the QPointer covers
    // a window destroyed before then.
    QTimer::singleShot(0, target, [target] {
        if (target)
            target->close();
    });
}
