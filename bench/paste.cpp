// A long paste: 20,000 characters pasted (Ctrl+V, through the clipboard)
// into a box of each kind of the program's data windows, a number with its
// unit and a whole number of the general parameters and a dotted address of
// the network settings. The reference is typing ten characters into the
// same box in the same run. The figure is the longest the event loop stood
// still meanwhile (a paste runs in one turn of it, so the poll and the
// repaints wait that long), median of the runs. A figure that cannot be
// taken here is named as not measured, and the benchmark goes on.
//
//   bench_paste [--runs 5] [--length 20000]

#include "bench/benchsupport.h"

#include "core/programsettings.h"
#include "editors/pargen.h"
#include "settings/network.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kTypedReference = 10;

// Milliseconds one call of act holds the event loop.
double held_ms(const std::function<void()>& act)
{
    QElapsedTimer clock;
    clock.start();
    act();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

void key(QLineEdit* box, int code, Qt::KeyboardModifiers modifiers, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
    QCoreApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
    QCoreApplication::sendEvent(box, &release);
}

// The whole text selected, then the clipboard's text pasted over it.
void paste(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QGuiApplication::clipboard()->setText(text);
    key(box, Qt::Key_V, Qt::ControlModifier);
}

// The whole text selected, then ten characters typed over it, key by key.
void type_ten(QLineEdit* box, const QString& characters)
{
    box->setFocus();
    box->selectAll();
    for (int i = 0; i < kTypedReference; ++i) {
        const QChar c = characters.at(i % characters.size());
        key(box, c.unicode(), Qt::NoModifier, QString(c));
    }
}

struct Kind {
    const char* what;
    QWidget* window;
    const char* box;
    QString characters; // what the box takes, typed for the reference
};

void measure(const Kind& kind, int runs, int length)
{
    auto* box = kind.window->findChild<QLineEdit*>(QLatin1String(kind.box));
    if (!box || box->isReadOnly()) {
        std::printf("%s: not measured: the box %s takes no input here\n", kind.what, kind.box);
        return;
    }
    QString long_text;
    const QString piece = kind.characters + QStringLiteral("ab -\t");
    while (long_text.size() < length)
        long_text += piece;
    long_text.truncate(length);
    QGuiApplication::clipboard()->setText(long_text);
    if (QGuiApplication::clipboard()->text() != long_text) {
        std::printf("%s: not measured: the clipboard does not keep the text here\n", kind.what);
        return;
    }
    std::vector<double> pasted;
    std::vector<double> typed;
    for (int r = 0; r < runs; ++r) {
        typed.push_back(held_ms([&] { type_ten(box, kind.characters); }));
        QCoreApplication::processEvents();
        pasted.push_back(held_ms([&] { paste(box, long_text); }));
        QCoreApplication::processEvents();
    }
    std::printf("%s: the box holds %lld characters of %d pasted\n", kind.what,
                static_cast<long long>(box->text().size()), length);
    report(QStringLiteral("%1, event loop held by a paste of %2 characters against ten typed")
               .arg(QLatin1String(kind.what))
               .arg(length),
           figures_of(pasted).median, figures_of(typed).median, QStringLiteral("ms"));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int runs = int_option(arguments, QStringLiteral("--runs"), 5);
    const int length = int_option(arguments, QStringLiteral("--length"), 20000);

    // The network addresses take keys in service mode only.
    program_settings.modo_E = true;
    auto pargen = std::make_unique<Pargen>();
    auto network = std::make_unique<Network_config>();
    pargen->show();
    network->show();
    QCoreApplication::processEvents();

    const QString digits = QStringLiteral("0123456789");
    const Kind kinds[] = {
        {"number with its unit", pargen.get(), "Temp_SET_0", digits},
        {"whole number", pargen.get(), "TRicetta_inuso", digits},
        {"dotted address", network.get(), "TX_NTP", QStringLiteral("192.168.1.10")},
    };
    for (const Kind& kind : kinds)
        measure(kind, runs, length);
    return 0;
}
