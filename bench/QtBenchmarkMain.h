#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

// The entry of a bench program: an application on the offscreen platform (unless one is chosen),
// the modules of this build, then the benchmarks named on the command line.
inline int runQtBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Screens that play load the media engine from the build folder's modules.
    if (qEnvironmentVariableIsEmpty("YARRO_MODULES"))
        qputenv("YARRO_MODULES", YARRO_BENCH_MODULES);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
