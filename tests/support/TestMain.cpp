// The one main of every test program: an offscreen Qt application around GoogleTest.
#include <gtest/gtest.h>

#include "VirtualDisplay.h"
#include "WebView.h"

#include <QApplication>

#ifdef YARRO_LSAN_SUPPRESSIONS
// The sanitizer build: leaks inside Qt that are not ours are listed in tests/lsan.supp, and
// undefined behaviour is reported with its stack. LSAN_OPTIONS and UBSAN_OPTIONS still add to these.
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" YARRO_LSAN_SUPPRESSIONS;
}

// Qt WebEngine (6.4) deletes some of its own objects under a smaller type than it made them with,
// which the sized-delete check reports from inside the engine on every page closed; that one
// check is off. ASAN_OPTIONS still adds to this.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1";
}
#endif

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
    ::testing::InitGoogleTest(&argc, argv);
    WebView::prepareProcess();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
