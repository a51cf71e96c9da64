#pragma once
// A serial line for tests: socat joins two pseudo-terminals whose links lie in
// a temporary folder, "ttyS0" (what the program opens as port 1) and "device"
// (where a simulated device listens).

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class PtyPair {
public:
    ~PtyPair();
    // Starts socat and waits for both links; false when that fails.
    bool start();
    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }
    QString master_end() const { return dir_.filePath(QStringLiteral("ttyS0")); }
    QString device_end() const { return dir_.filePath(QStringLiteral("device")); }
    // Kills socat, as a cable pulled out: both ptys and their links go with
    // it. Returns once it has ended.
    void pull_out();

private:
    QTemporaryDir dir_;
    QProcess socat_;
};
