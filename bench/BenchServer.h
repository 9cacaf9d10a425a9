#pragma once

// The development server a benchmark runs against, started once per benchmark program, and the
// keep-alive thread its clients share.
#include "net/LMTimer.h"

#include "support/DevServerProcess.h"

#include <stdexcept>

// The first call's arguments start the server; later calls return the same one.
inline DevServerProcess &benchServer(const QStringList &arguments = {})
{
    static DevServerProcess process(QStringLiteral(KATALOG_SOURCE_DIR), arguments);
    static const bool started = process.start();
    if (!started)
        throw std::runtime_error("the development server did not start");
    return process;
}

inline TTimer &benchTimer()
{
    static TTimer timer;
    return timer;
}
