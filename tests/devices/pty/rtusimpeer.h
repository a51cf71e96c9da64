#pragma once
// The RTU device simulator as a test peer: started on the device end of a
// socat pty pair with a seed file, its log of requests and writes read line
// by line.

#include "tests/support/ptypair.h"
#include "tests/support/ptypeer.h"
#include "tests/support/testsupport.h"

class RtuSimPeer : public PtyPeer {
public:
    ::testing::AssertionResult start(PtyPair& ptys, const QByteArray& seed, const QString& settings)
    {
        const QString path = ptys.filePath(QStringLiteral("seed.txt"));
        write_file(path, seed);
        return PtyPeer::start(QStringLiteral(RTU_SIM), {QStringLiteral("--device"), ptys.device_end(),
                                                        QStringLiteral("--seed"), path, QStringLiteral("--settings"),
                                                        settings});
    }
};
