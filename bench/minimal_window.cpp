// The reference of the start-up and idle benchmarks: a bare QMainWindow of
// the same Qt and the same size as the program's main window, shown and left
// to its event loop.

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Minimal window"));
    window.resize(956, 713); // the program's 14340 x 10695 twips
    window.show();
    return QApplication::exec();
}
