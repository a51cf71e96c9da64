#pragma once
// Opening a file in the program the desktop associates with it (the system
// text editor for the program log). The window reaches it through this small
// interface so tests can record what would open.

#include <QString>

class DesktopService {
public:
    virtual ~DesktopService() = default;
    // Opens the file without waiting; false when nothing could start.
    virtual bool open_file(const QString& path) = 0;
};

DesktopService& desktop_service();
void set_desktop_service(DesktopService* service); // nullptr restores the system one
