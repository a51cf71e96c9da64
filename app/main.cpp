#include "core/programlog.h"
#include "core/programsettings.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarvel"));

    program_settings.program_path = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    program_settings.app_path = QDir::currentPath() + QLatin1Char('/');
    program_settings.language_path = program_settings.program_path + QStringLiteral("language/");

    write_log_program(QStringLiteral("********************* Start program************************************"));
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    const int rc = QApplication::exec();
    write_log_program(QStringLiteral("chiusura() Program ending...."));
    write_log_program(QStringLiteral("Program terminated correct"));
    return rc;
}
