// The program itself, started as a user starts it, with settings or a data folder it cannot use.
#include "YarroTest.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

class MainTest : public ::testing::Test
{
protected:
    struct Exit
    {
        int code = -1;
        QString errors;
    };
    // Runs the program with the settings text and the data folder given, offscreen.
    Exit start(const QByteArray& settings, const QString& home)
    {
        const QString config = m_dir.path() + "/yarro.conf";
        QFile file(config);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(settings);
        file.close();
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("YARRO_HOME", home);
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(YARRO_PROGRAM), {"--config", config});
        // A program that does not stop on its own has passed its checks: that is a failure here.
        if (!program.waitForFinished(60000)) {
            program.kill();
            program.waitForFinished();
            return {};
        }
        return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
                QString::fromUtf8(program.readAllStandardError())};
    }
    QTemporaryDir m_dir;
};

TEST_F(MainTest, SettingsThatCannotWorkEndItWithTheirNames)
{
    const Exit exit = start("DesKey=abc\nApiBaseUrl=ftp://127.0.0.1/v\n", m_dir.path() + "/home");
    EXPECT_EQ(exit.code, 2);
    EXPECT_TRUE(exit.errors.contains("DesKey")) << exit.errors.toStdString();
    EXPECT_TRUE(exit.errors.contains("ApiBaseUrl")) << exit.errors.toStdString();
    EXPECT_FALSE(exit.errors.contains("abc")) << "the key itself is not shown";
    EXPECT_FALSE(QFileInfo::exists(m_dir.path() + "/home")) << "nothing is stored";
}

TEST_F(MainTest, ADataFolderThatCannotBeUsedEndsItWithItsName)
{
    const QString file = m_dir.path() + "/a-file";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    for (const QString& home : {file, file + "/yarro"}) {
        const Exit exit = start("", home);
        EXPECT_EQ(exit.code, 1) << home.toStdString();
        EXPECT_EQ(exit.errors.count(QLatin1String("yarro: ")), 1) << exit.errors.toStdString();
        EXPECT_TRUE(exit.errors.contains(home)) << exit.errors.toStdString();
    }
}

} // namespace
