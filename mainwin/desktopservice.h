#pragma once
// Opening a file in the program the desktop associates with it (the system
// text editor for the program log), and a web address in the default
// browser. The windows reach it through this small interface so tests can
// record what would open.

#include <QString>

class DesktopService {
public:
    virtual ~DesktopService() = default;
    // Opens the file without waiting; false when nothing could start.
    virtual bool open_file(const QString& path) = 0;
    // Opens a web address in the default browser; false when none could start.
    virtual bool open_address(const QString& address) = 0;
};

DesktopService& desktop_service();
void set_desktop_service(DesktopService* service); // nullptr restores the system one
