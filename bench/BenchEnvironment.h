#pragma once

#include <QByteArray>
#include <QtGlobal>

// What a bench program starts with, before its application is made: the offscreen platform
// (unless one is chosen), and the loadable modules and the artwork of this build, so that the
// screens it measures play and draw as the program's do.
inline void prepareBenchEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("YARRO_MODULES"))
        qputenv("YARRO_MODULES", YARRO_BENCH_MODULES);
    if (qEnvironmentVariableIsEmpty("YARRO_RESOURCES"))
        qputenv("YARRO_RESOURCES", YARRO_BENCH_RESOURCES);
}
