#pragma once

#include <benchmark/benchmark.h>

#include <ostream>
#include <string>
#include <vector>

// The aims of a bench program's benchmarks: a counter of a benchmark at most or at least a bound.
// An aim is declared beside its benchmark, at namespace scope:
//     const BenchAim scrollAim("BM_PosterGridScroll", "frames_per_s", BenchAim::AtLeast, 60);
// and checked against every result of that benchmark (with repetitions, against their median),
// or only against the instances whose name holds a given part ("list:2"). AimReporter prints
// each check under the results; the program then fails (runQtBenchmarks returns 1) when a result
// missed its aim or gave no figure for it, or when a benchmark stopped with an error.
class BenchAim
{
public:
    enum Bound { AtMost, AtLeast };

    BenchAim(std::string benchmark, std::string counter, Bound bound, double limit, std::string instances = {})
    {
        all().push_back({std::move(benchmark), std::move(counter), bound, limit, std::move(instances)});
    }

    struct Entry
    {
        std::string benchmark;
        std::string counter;
        Bound bound;
        double limit;
        std::string instances; // a part of the names of the instances it holds for; empty: all
    };
    static std::vector<Entry>& all()
    {
        static std::vector<Entry> entries;
        return entries;
    }
};

// The console's report, each result followed by its aims' checks; a summary at the end.
class AimReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) {
                ++m_failed;
                continue;
            }
            // One figure per benchmark: the median of its repetitions when it has several.
            if (run.run_type == Run::RT_Aggregate ? run.aggregate_name != "median" : run.repetitions > 1)
                continue;
            const std::string name = run.benchmark_name();
            for (const BenchAim::Entry& aim : BenchAim::all()) {
                if (aim.benchmark != run.run_name.function_name || name.find(aim.instances) == std::string::npos)
                    continue;
                const auto counter = run.counters.find(aim.counter);
                if (counter == run.counters.end()) {
                    ++m_missed;
                    GetOutputStream() << "  aim: " << name << " gave no " << aim.counter << ": MISSED\n";
                    continue;
                }
                const double value = counter->second.value;
                const bool met = aim.bound == BenchAim::AtMost ? value <= aim.limit : value >= aim.limit;
                if (!met)
                    ++m_missed;
                GetOutputStream() << "  aim: " << name << " " << aim.counter << " " << value
                                  << (aim.bound == BenchAim::AtMost ? ", at most " : ", at least ") << aim.limit
                                  << ": " << (met ? "met" : "MISSED") << "\n";
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        GetOutputStream() << "aims: " << (m_missed ? "MISSED " + std::to_string(m_missed) : std::string("all met"))
                          << (m_failed ? ", " + std::to_string(m_failed) + " benchmarks failed" : std::string())
                          << "\n";
    }

    bool allMet() const { return m_missed == 0 && m_failed == 0; }

private:
    int m_missed = 0;
    int m_failed = 0;
};
