#pragma once
// The options frame the export and import dialogs share: the parameter
// boxes, the clock list, the recipe list and parts, the climate box and the
// valve list, laid out in twips as designed.

#include <QList>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

constexpr int kTwipsPerPixel = 15;
constexpr int twips(int t) { return t / kTwipsPerPixel; }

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
