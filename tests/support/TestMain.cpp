// The one main of every test program: an offscreen Qt application around GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's loadable modules, from this build.
    if (qEnvironmentVariableIsEmpty("YARRO_MODULES"))
        qputenv("YARRO_MODULES", YARRO_TEST_MODULES);
    // The program's resources, from the source tree (test programs live apart from the program).
    if (qEnvironmentVariableIsEmpty("YARRO_RESOURCES"))
        qputenv("YARRO_RESOURCES", YARRO_TEST_RESOURCES);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
