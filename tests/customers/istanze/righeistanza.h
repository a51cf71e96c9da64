#pragma once
// A second program instance on the customers' data folder, as the tests run
// it (the peer istanza_clienti): its process and the lines it printed.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

struct RigheIstanza {
    std::unique_ptr<QProcess> processo = std::make_unique<QProcess>();
    QStringList righe;

    void leggi()
    {
        while (processo->canReadLine())
            righe.append(QString::fromUtf8(processo->readLine()).trimmed());
    }
    // The lines that begin so, without that beginning.
    QStringList con(const QString& inizio) const
    {
        QStringList out;
        for (const QString& r : righe)
            if (r.startsWith(inizio))
                out.append(r.mid(inizio.size()));
        return out;
    }
};
