#pragma once
// The options frame the export and import dialogs share: the parameter
// boxes, the clock list, the recipe list and parts, the climate box and the
// valve list, laid out in twips as designed.

#include "datawindow/twips.h"

#include <QList>

#include <array>

class QCheckBox;
class QCloseEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

constexpr int twips(int t) { return twips_to_px(t); }

struct OptionsFrame {
    QGroupBox* frame = nullptr;
    std::array<QCheckBox*, 8> pargen{};
    std::array<QCheckBox*, 9> ricette_opz{};
    QCheckBox* zentacontrol = nullptr;
    QLineEdit* orologio = nullptr;
    QLineEdit* ricette = nullptr;
    QLineEdit* valvole = nullptr;
};

// Builds Frame1 in the window, height_twips high (width 5775 twips); the
// clock and recipe lists accept digits, blanks and backspace only.
OptionsFrame build_options_frame(QWidget* window, int height_twips);

// What the export and print dialogs share besides the frame: the state of a
// running job (button disabled, "Wait..." shown and the hourglass, or all
// three back), and a close asked for while the job waits.
void mostra_occupato(QWidget* window, QPushButton* button, QLabel* wait, bool occupato);
// The "Wait..." label of a running job with the count of the controller's
// blocks received so far; the job's end gives it back its own text.
void mostra_blocchi(QLabel* wait, int ricevuti, int attesi);
// The two frames side by side from 100 twips down, 70 twips apart; in the
// normal state the window fits them (100 twips wider, 600 twips taller than
// the first frame). Nothing while the window is minimised.
void disponi_frame(QWidget* window, QWidget* frame1, QWidget* frame2);

// A close asked for while the job runs: a job that waits for the controller
// gives up at once, and the window goes (its MDI frame where it has one) once
// the job has ended, never under it.
class ChiusuraInAttesa {
public:
    // Before the job.
    void job_inizia() { in_corso_ = true; }
    // From the close event: true, with the event ignored (and the job told
    // to give up if it waits), while the job runs.
    template <class Job> bool rinvia(QCloseEvent* event, Job& job);
    // After the job: closes the window when a close waited for it.
    void job_finito(QWidget* window);

private:
    void ignora(QCloseEvent* event);
    bool in_corso_ = false;
    bool chiusura_ = false;
};

template <class Job> bool ChiusuraInAttesa::rinvia(QCloseEvent* event, Job& job)
{
    if (!in_corso_ && !job.in_attesa())
        return false;
    if (job.in_attesa())
        job.abbandona();
    ignora(event);
    return true;
}

// Copies the frame's ticks and lists into a choice of the export or import.
template <class Scelta> void leggi_opzioni(const OptionsFrame& f, Scelta& s);

// A control of the window: objectName set, placed in pixels.
template <class W> W* placed(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

#include <QCheckBox>
#include <QLineEdit>

template <class Scelta> void leggi_opzioni(const OptionsFrame& f, Scelta& s)
{
    for (std::size_t i = 0; i < s.pargen.size(); ++i)
        s.pargen[i] = f.pargen[i]->isChecked();
    for (std::size_t i = 0; i < s.ricette_opz.size(); ++i)
        s.ricette_opz[i] = f.ricette_opz[i]->isChecked();
    s.zentacontrol = f.zentacontrol->isChecked();
    s.orologio = f.orologio->text();
    s.ricette = f.ricette->text();
    s.valvole = f.valvole->text();
}
