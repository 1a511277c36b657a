// The one main of every test program: an offscreen Qt application around GoogleTest.
#include <gtest/gtest.h>

#include "WebView.h"

#include <QApplication>

#ifdef YARRO_LSAN_SUPPRESSIONS
// The sanitizer build: leaks inside Qt that are not ours are listed in tests/lsan.supp, and
// undefined behaviour is reported with its stack. LSAN_OPTIONS and UBSAN_OPTIONS still add to these.
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" YARRO_LSAN_SUPPRESSIONS;
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1";
}
#endif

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
    WebView::prepareProcess();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
