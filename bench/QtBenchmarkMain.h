#pragma once

#include "BenchAims.h"
#include "BenchAlone.h"
#include "BenchApplication.h"
#include "BenchEnvironment.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

// The entry of a bench program: the bench environment (BenchEnvironment.h), then the benchmarks
// named on the command line, each result checked against its aims (BenchAims.h). With no filter
// chosen, the benchmarks that measure the whole process run after the others, each instance in a
// process of its own (BenchAlone.h). Returns 1 when an aim is missed or a benchmark fails.
inline int runQtBenchmarks(int argc, char** argv)
{
    prepareBenchEnvironment();
    BenchApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const bool chosen = qEnvironmentVariableIsSet("BENCHMARK_FILTER") ||
                        std::any_of(arguments.begin(), arguments.end(), [](const QString& argument) {
                            return argument.startsWith("--benchmark_filter") ||
                                   argument.startsWith("--benchmark_list_tests");
                        });
    const bool alone = !chosen && !BenchAlone::all().empty();
    std::vector<char*> args(argv, argv + argc);
    std::string others = "--benchmark_filter=-" + BenchAlone::pattern();
    if (alone)
        args.push_back(others.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    AimReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    int failedAlone = 0;
    if (alone) {
        // The children are given this run's arguments but its output file, which this process
        // writes.
        QStringList passed;
        for (const QString& argument : arguments)
            if (!argument.startsWith("--benchmark_out"))
                passed << argument;
        failedAlone = BenchAlone::runEachInstance(passed);
    }
    benchmark::Shutdown();
    return reporter.allMet() && failedAlone == 0 ? 0 : 1;
}
