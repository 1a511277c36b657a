// The one main of every test program: an offscreen Qt application around GoogleTest.
#include <gtest/gtest.h>

#include "VirtualDisplay.h"
#include "web/WebView.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Test programs of the desktop run on a virtual X server of their own.
    VirtualDisplay::prepareProcess(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's loadable modules, from this build.
    if (qEnvironmentVariableIsEmpty("YARRO_MODULES"))
        qputenv("YARRO_MODULES", YARRO_TEST_MODULES);
    // The program's resources, from the source tree (test programs live apart from the program).
    if (qEnvironmentVariableIsEmpty("YARRO_RESOURCES"))
        qputenv("YARRO_RESOURCES", YARRO_TEST_RESOURCES);
    // Web pages in tests see made-up cameras and microphones, never the machine's: a page that
    // asks for one finds it, so only the web view's refusal keeps it out.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --use-fake-device-for-media-stream");
    ::testing::InitGoogleTest(&argc, argv);
    WebView::prepareProcess();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
