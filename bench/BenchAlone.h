#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <cstdio>
#include <string>
#include <vector>

// Benchmarks that measure the whole process (its resident memory) run each of their instances in
// a process of their own, started from the bench program itself, so that nothing measured before
// has grown the process first. Declared beside the benchmark, at namespace scope:
//     const BenchAlone residentAlone("BM_HomeResident");
// A run of the whole program (no filter chosen) measures the others in the program's own process
// and then each instance of these in a fresh one; a run that chooses its benchmarks
// (--benchmark_filter) runs them where it is, as asked.
//
// An instance with the argument "display:1" runs on a virtual X display of its own (Xvfb and
// openbox, tests/support/VirtualDisplay, started by the child's main through
// VirtualDisplay::prepareProcess, YARRO_TEST_DISPLAY=virtual), where what the program maps of the
// display's OpenGL counts in its memory; the others offscreen.
class BenchAlone
{
public:
    explicit BenchAlone(std::string benchmark) { all().push_back(std::move(benchmark)); }

    static std::vector<std::string>& all()
    {
        static std::vector<std::string> names;
        return names;
    }

    // A filter (Google Benchmark's regular expression) matching every instance of these benchmarks.
    static std::string pattern()
    {
        std::string alternatives;
        for (const std::string& name : all())
            alternatives += (alternatives.empty() ? "" : "|") + name;
        return "^(" + alternatives + ")(/|$)";
    }

    // Runs each instance of these benchmarks in a process of its own, this program with
    // arguments beside a filter of that instance alone, its output going where this program's
    // goes. Returns how many of them failed (missed an aim, stopped with an error, or could not
    // be started).
    static int runEachInstance(const QStringList& arguments)
    {
        int failed = 0;
        if (instances().isEmpty()) {
            std::printf("benchmarks run alone: this program listed none of %s\n", pattern().c_str());
            return 1;
        }
        for (const QString& instance : instances()) {
            std::fflush(stdout);
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            if (instance.contains(QLatin1String("/display:1"))) {
                QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                environment.insert(QStringLiteral("YARRO_TEST_DISPLAY"), QStringLiteral("virtual"));
                environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
                child.setProcessEnvironment(environment);
            }
            child.start(QCoreApplication::applicationFilePath(),
                        QStringList(arguments) << "--benchmark_filter=^" + escaped(instance) + "$");
            if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
                ++failed;
        }
        std::printf("benchmarks run alone: %d, %s\n", int(instances().size()),
                    failed ? ("MISSED or failed " + std::to_string(failed)).c_str() : "all met");
        return failed;
    }

private:
    // The names of the instances of these benchmarks, as this program lists them.
    static QStringList instances()
    {
        static const QStringList names = [] {
            QProcess list;
            list.start(QCoreApplication::applicationFilePath(),
                       {"--benchmark_list_tests=true", QString::fromStdString("--benchmark_filter=" + pattern())});
            list.waitForFinished(-1);
            return QString::fromUtf8(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        }();
        return names;
    }

    // name with the characters a regular expression gives a meaning escaped.
    static QString escaped(const QString& name)
    {
        QString out;
        for (const QChar c : name) {
            if (QStringLiteral(".[]{}()\\*+?|^$").contains(c))
                out += '\\';
            out += c;
        }
        return out;
    }
};
