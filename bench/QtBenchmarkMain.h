#pragma once

#include "BenchAims.h"
#include "BenchApplication.h"

#include <benchmark/benchmark.h>

// The entry of a bench program: an application on the offscreen platform (unless one is chosen),
// the modules of this build, then the benchmarks named on the command line, each result checked
// against its aims (BenchAims.h). Returns 1 when an aim is missed or a benchmark fails.
inline int runQtBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Screens that play load the media engine from the build folder's modules.
    if (qEnvironmentVariableIsEmpty("YARRO_MODULES"))
        qputenv("YARRO_MODULES", YARRO_BENCH_MODULES);
    BenchApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    AimReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.allMet() ? 0 : 1;
}
