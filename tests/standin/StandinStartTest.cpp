// What the stand-in writes on its standard error as it starts.
#include "StandinProcess.h"

#include "YarroTest.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>

using StandinStartTest = YarroTest;

// On a machine without a runtime folder in its environment, Qt says so while the stand-in makes
// its application: chatter of a library, shown only with --verbose, as in the program.
TEST_F(StandinStartTest, WithoutARuntimeFolderItWritesOnlyItsOwnLines)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("XDG_RUNTIME_DIR");
    environment.remove("QT_QPA_PLATFORM");  // as ./run starts it
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "--verbose" : "plain");
        StandinProcess standin(dir.filePath("standin.conf"), environment,
                               verbose ? QStringList{"--verbose"} : QStringList{});
        ASSERT_TRUE(standin.waitForLine("yarro-standin: ready", 60000)) << standin.lines().join('\n').toStdString();
        QStringList start;
        for (const QString& line : standin.lines()) {
            start.append(line);
            if (line == "yarro-standin: ready")
                break;
        }
        const QString text = start.join('\n');
        if (verbose) {
            // The line is there to be hidden: the check below sees what the stand-in writes.
            EXPECT_TRUE(text.contains("XDG_RUNTIME_DIR")) << text.toStdString();
            continue;
        }
        EXPECT_FALSE(text.contains("XDG_RUNTIME_DIR")) << text.toStdString();
        for (const QString& line : start)
            EXPECT_TRUE(line.startsWith("yarro-standin: ")) << line.toStdString();
    }
}
