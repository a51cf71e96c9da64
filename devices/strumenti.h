#pragma once
// The gas-analyser window: the four readings of the analysers behind the
// controller's expansion bus, each as a fraction of full scale and as a
// concentration in the range picked for it. Reads the IO-device table through
// row 15, column 15 of the request-flag table; writes nothing.

#include "devices/gasanalyser.h"

#include <QTimer>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLineEdit;

inline const QString kStrumentiWindow = QStringLiteral("Strumenti");
constexpr int kStrumentiRow = 15;
constexpr int kStrumentiColumn = 15;

class Strumenti : public QWidget {
public:
    explicit Strumenti(QWidget* parent = nullptr);
    ~Strumenti() override;

    void set_tag();
    void redraw_form();
    void cancella_campi();
    void timer_tick(); // Timer_MBIO

    QTimer& timer() { return timer_; }
    QLineEdit* box(const QString& name) const;
    QComboBox* range_list(const QString& name) const;

private:
    struct Analyser {
        QGroupBox* frame = nullptr;
        QLineEdit* top = nullptr;
        QLineEdit* bottom = nullptr;
        QComboBox* ranges = nullptr;
    };
    Analyser build_analyser(int n);
    void show_texts(Analyser& a, const GasTexts& texts);

    QGroupBox* frame1_ = nullptr;
    Analyser nox_, o2_, co2_, co_;
    QTimer timer_;
};
