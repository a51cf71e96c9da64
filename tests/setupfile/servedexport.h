#pragma once
// An export driven as in the program: a timer ticks it, and the link serves
// every parameter read it asks for at once.

#include "link/richieste.h"
#include "setupfile/setupexport.h"

#include <QObject>
#include <QTimer>

inline void serve_export_reads(QTimer& ticker, SetupExport& exporter)
{
    QObject::connect(&ticker, &QTimer::timeout, [&exporter] {
        exporter.tick();
        for (int c = 1; c < kRichiesteColumns; ++c)
            if (richieste_query[3][c] == 1)
                richieste_query[3][c] = 2;
    });
    ticker.start(1);
}
