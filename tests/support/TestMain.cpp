// The one main of every test program: an offscreen Qt application around GoogleTest.
#include <gtest/gtest.h>

#include "WebView.h"

#include <QApplication>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's loadable modules, from this build.
    if (qEnvironmentVariableIsEmpty("YARRO_MODULES"))
        qputenv("YARRO_MODULES", YARRO_TEST_MODULES);
    ::testing::InitGoogleTest(&argc, argv);
    WebView::prepareProcess();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
