// What the sanitizer build passes over in the web engine, and what it still reports: each case
// runs this test program again as a child that does one thing wrong, and reads the child's
// report. Only a sanitizer build has anything to check.
#include "FakePeer.h"
#include "TestWait.h"
#include "TestWeb.h"
#include "YarroTest.h"
#include "web/WebView.h"
#include "web/WebViewDelegate.h"
#include "window/Window.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

#include <cstdlib>

namespace {
const char* const childVariable = "YARRO_SANITIZER_CHILD";

// A size no one else leaks, to know the child's own leak in the report.
constexpr std::size_t leakedBytes = 4243;

struct Small
{
    int value = 0;
};
struct Large : Small
{
    int more[20] = {};
};

// Keeps a block of its own when a page has finished, and forgets it.
class LeakingDelegate : public WebViewDelegate
{
public:
    void webViewDidFinishLoad(WebView*) override
    {
        static_cast<volatile char*>(std::malloc(leakedBytes))[0] = 1;
        finished = true;
    }
    bool finished = false;
};

struct ChildRun
{
    int exitCode = -1;
    QString err;
};

// Runs the child case of this test program named test, to its end.
ChildRun runChild(const QString& test)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(childVariable, "1");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SanitizerChild." + test});
    child.closeWriteChannel();
    child.waitForFinished(240000);
    return {child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1,
            QString::fromLocal8Bit(child.readAllStandardError())};
}

bool sanitizerBuild()
{
#ifdef __SANITIZE_ADDRESS__
    return true;
#else
    return false;
#endif
}
} // namespace

// The child cases, run only as a child.
class SanitizerChild : public YarroTest
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty(childVariable))
            GTEST_SKIP() << "run by SanitizerRulesTest as a child";
        YarroTest::SetUp();
    }
};

// A page opened and closed, with a leak of ours in the web view's call-back at the end of its load.
TEST_F(SanitizerChild, LeakInAPageCallBack)
{
    FakePeer peer;
    peer.on("/a", Reply::html("<title>A</title>"));
    LeakingDelegate delegate;
    auto* view = new WebView(QRectF(0, 0, 400, 300), window());
    view->setDelegate(&delegate);
    view->show();
    view->loadRequest(QUrl(peer.url("/a")));
    ASSERT_TRUE(waitUntil([&] { return delegate.finished; }, webWaitMs));
    delete view;
}

// A page opened and closed, then an object of ours deleted under a smaller type than it was made.
TEST_F(SanitizerChild, SizedDeleteOfTheWrongType)
{
    FakePeer peer;
    peer.on("/a", Reply::html("<title>A</title>"));
    auto* view = new WebView(QRectF(0, 0, 400, 300), window());
    view->show();
    view->loadRequest(QUrl(peer.url("/a")));
    ASSERT_TRUE(waitUntil([&] { return view->title() == "A"; }, webWaitMs));
    delete view;
    Small* volatile wrong = new Large;
    delete wrong;
}

class SanitizerRulesTest : public YarroTest
{
protected:
    void SetUp() override
    {
        if (!sanitizerBuild())
            GTEST_SKIP() << "a sanitizer build's rules";
        YarroTest::SetUp();
    }
};

// What the engine leaves at exit is passed over, a leak of ours is not, though it was made in a
// call-back the engine called.
TEST_F(SanitizerRulesTest, OurLeakInAnEngineCallBackIsReportedAndTheEnginesOwnAreNot)
{
    const ChildRun run = runChild("LeakInAPageCallBack");
    EXPECT_NE(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString("Direct leak of %1 byte(s) in 1 object(s)").arg(leakedBytes)))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QRegularExpression("in (LeakingDelegate::)?webViewDidFinishLoad\\b.*SanitizerRulesTest.cpp")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString("SUMMARY: AddressSanitizer: %1 byte(s) leaked in 1 allocation(s).")
                                     .arg(leakedBytes)))
        << run.err.toStdString();
}

// The engine's deletes under a smaller type are passed over, one of ours is not.
TEST_F(SanitizerRulesTest, OurSizedDeleteOfTheWrongTypeIsReportedAndTheEnginesAreNot)
{
    const ChildRun run = runChild("SizedDeleteOfTheWrongType");
    EXPECT_NE(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("ERROR: AddressSanitizer: new-delete-type-mismatch")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("SanitizerChild_SizedDeleteOfTheWrongType_Test::TestBody")) << run.err.toStdString();
    // The first report is ours: the engine's, when the page closed, came before it.
    const qsizetype first = run.err.indexOf("new-delete-type-mismatch");
    EXPECT_EQ(run.err.indexOf("libQt6WebEngineCore", first), -1) << run.err.toStdString();
}
