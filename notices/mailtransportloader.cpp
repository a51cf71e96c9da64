/*
 * Tries the module file in one folder after another and asks its factory function for a transport,
 * returning the first whose interface version matches. Each failed attempt leaves a reason, and
 * the reasons are joined into one message if no folder works. The folders are the override list
 * when that is set, otherwise the usual two.
 */
#include "notices/mailtransportloader.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace {

// Being a local static, the list is built on first use; the reference lets the setter replace its
// contents.
QStringList& folders_override()
{
    static QStringList folders;
    return folders;
}

QString loading_failed(const QString& why)
{
    return QStringLiteral("The mail transport could not be loaded: ") + why;
}

} // namespace

QStringList mail_transport_folders()
{
    if (!folders_override().isEmpty())
        return folders_override();
    QStringList folders{QCoreApplication::applicationDirPath(), QStringLiteral(QUARVEL_MAIL_TRANSPORT_BUILD_DIR)};
    // The two paths can be the same, and a repeated folder would only repeat its error.
    folders.removeDuplicates();
    return folders;
}

void set_mail_transport_folders(const QStringList& folders)
{
    folders_override() = folders;
}

// failure is written without a null check, and only when nothing was loaded.
std::unique_ptr<MailTransport> load_mail_transport(QString* failure)
{
    // The library stays loaded for the rest of the run: transports made by it
    // may outlive any one QLibrary object.
    QStringList errors;
    for (const QString& folder : mail_transport_folders()) {
        QLibrary library(QDir(folder).filePath(QStringLiteral(QUARVEL_MAIL_TRANSPORT_FILE)));
        if (!library.load()) {
            errors.append(library.errorString());
            continue;
        }
        const auto factory = reinterpret_cast<MailTransportFactory>(library.resolve(QUARVEL_MAIL_TRANSPORT_FACTORY));
        if (!factory) {
            errors.append(library.errorString());
            continue;
        }
        int module_version = 0;
        std::unique_ptr<MailTransport> transport(factory(kMailTransportVersion, &module_version));
        // A transport that reports another version is destroyed at the end of this pass, while its
        // library is still loaded.
        if (transport && module_version == kMailTransportVersion)
            return transport;
        errors.append(QStringLiteral("%1 is version %2, the program needs version %3")
                          .arg(library.fileName())
                          .arg(module_version)
                          .arg(kMailTransportVersion));
    }
    if (errors.isEmpty())
        errors.append(QStringLiteral("no folder to look in"));
    *failure = loading_failed(errors.join(QStringLiteral("; ")));
    return nullptr;
}
