#pragma once

#include "BenchAims.h"
#include "BenchApplication.h"
#include "BenchEnvironment.h"

#include <benchmark/benchmark.h>

// The entry of a bench program: the bench environment (BenchEnvironment.h), then the benchmarks
// named on the command line, each result checked against its aims (BenchAims.h). Returns 1 when
// an aim is missed or a benchmark fails.
inline int runQtBenchmarks(int argc, char** argv)
{
    prepareBenchEnvironment();
    BenchApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    AimReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.allMet() ? 0 : 1;
}
