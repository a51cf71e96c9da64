/*
 * Opens files and addresses through Qt's desktop services, behind a replaceable object.
 */
#include "mainwin/desktopservice.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

class SystemDesktop final : public DesktopService {
public:
    bool open_file(const QString& path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
    bool open_address(const QString& address) override { return QDesktopServices::openUrl(QUrl(address)); }
};

SystemDesktop system_desktop;
DesktopService* current = &system_desktop;

} // namespace

DesktopService& desktop_service() { return *current; }
// The service is not owned: it must live until another one is set.
void set_desktop_service(DesktopService* service) { current = service ? service : &system_desktop; }
