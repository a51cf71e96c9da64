#include "tests/support/ptypair.h"

#include "core/wait.h"
#include "tests/support/helperprocess.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QStandardPaths>

PtyPair::~PtyPair()
{
    end_helper(socat_);
}

bool PtyPair::start()
{
    const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
    if (!dir_.isValid() || socat.isEmpty())
        return false;
    own_helper(socat_);
    socat_.start(socat, {QStringLiteral("pty,raw,echo=0,link=") + master_end(),
                         QStringLiteral("pty,raw,echo=0,link=") + device_end()});
    if (!socat_.waitForStarted(kHelperReadyMs))
        return false;
    // The links appear without any event of ours: the folder's watcher wakes the wait.
    const QFileSystemWatcher watcher({dir_.path()});
    return wait_until([this] { return QFileInfo::exists(master_end()) && QFileInfo::exists(device_end()); }, kHelperReadyMs);
}

void PtyPair::pull_out()
{
    if (socat_.state() == QProcess::NotRunning)
        return;
    end_helper(socat_);
    // The device nodes go with the adapter. Killed, socat leaves its links
    // behind, and the pty number they name may already serve another pair.
    QFile::remove(master_end());
    QFile::remove(device_end());
}
