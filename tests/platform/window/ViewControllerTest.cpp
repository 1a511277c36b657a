/*
 * Tests the presentation stack of ViewController on the Window. It covers presenting and
 * dismissing screens, the order of lifecycle hooks, deletion of dismissed screens, refusal of a
 * second presentation, replacing the root, timers bound to a screen, orientation turns and
 * overlays. LoggingScreen appends each hook call and its own destruction to the fixture's shared
 * log, so a test can compare the whole sequence at once. Animated transitions take transitionMs of
 * fake time, moved on by advance().
 */
#include "YarroTest.h"
#include "time/Timer.h"
#include "window/ViewController.h"
#include "window/Window.h"

#include <QPointer>

namespace {
// A screen that writes its lifecycle into a shared log.
class LoggingScreen : public ViewController
{
public:
    // The log is held by pointer and must outlive the screen, since the destructor writes to it.
    // Orientations default to landscape only.
    LoggingScreen(QString name, QStringList* log, unsigned orientations = Orientation::Landscape)
        : m_name(std::move(name)), m_log(log), m_orientations(orientations) {}
    // Logging here shows where in the sequence a dismissed screen is deleted.
    ~LoggingScreen() override { *m_log << m_name + ":destroyed"; }
    // Lets a test choose portrait only, which makes the window turn while this screen is on top.
    unsigned supportedInterfaceOrientations() const override { return m_orientations; }

protected:
    void viewDidLoad() override { *m_log << m_name + ":load"; }
    void viewWillAppear(bool) override { *m_log << m_name + ":willAppear"; }
    void viewDidAppear(bool) override { *m_log << m_name + ":didAppear"; }
    void viewWillDisappear(bool) override { *m_log << m_name + ":willDisappear"; }
    void viewDidDisappear(bool) override { *m_log << m_name + ":didDisappear"; }

private:
    QString m_name;
    QStringList* m_log;
    unsigned m_orientations;
};
}

class ViewControllerTest : public YarroTest
{
protected:
    QStringList log;
};

TEST_F(ViewControllerTest, PresentAndDismissRunTheHooksInOrderAndDestroyTheDismissed)
{
    auto* root = new LoggingScreen("root", &log);
    window()->setRootViewController(root);
    // Setting the root loads and shows it at once, with no transition.
    EXPECT_EQ(log, (QStringList{"root:load", "root:willAppear", "root:didAppear"}));

    log.clear();
    auto* detail = new LoggingScreen("detail", &log);
    bool presented = false;
    // The presented and presenting links are set at once, but with animation the completion runs
    // only after transitionMs.
    root->presentViewController(detail, true, [&] { presented = true; log << "presented"; });
    EXPECT_FALSE(presented);
    EXPECT_EQ(root->presentedViewController(), detail);
    EXPECT_EQ(detail->presentingViewController(), root);
    advance(ViewController::transitionMs);
    EXPECT_TRUE(presented);
    EXPECT_EQ(detail->geometry(), window()->rect());
    // The new screen loads first. Then the will-hooks run before the did-hooks, the outgoing
    // screen ahead of the incoming one in each pair, and the completion comes last.
    EXPECT_EQ(log, (QStringList{"detail:load", "root:willDisappear", "detail:willAppear",
                                "root:didDisappear", "detail:didAppear", "presented"}));
    EXPECT_EQ(window()->topViewController(), detail);

    log.clear();
    QPointer<ViewController> watch(detail);
    bool dismissed = false;
    // Dismissing from the presented screen closes that screen itself.
    detail->dismissViewController(true, [&] { dismissed = true; log << "dismissed"; });
    // One millisecond short of the transition, nothing has finished yet.
    advance(ViewController::transitionMs - 1);
    EXPECT_FALSE(dismissed);
    advance(1);
    EXPECT_TRUE(dismissed);
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // This mirrors presenting but has no load step. The dismissed screen is destroyed only after
    // the completion has run.
    EXPECT_EQ(log, (QStringList{"detail:willDisappear", "root:willAppear", "detail:didDisappear",
                                "root:didAppear", "dismissed", "detail:destroyed"}));
}

TEST_F(ViewControllerTest, DismissingFromThePresenterTakesEveryScreenAbove)
{
    auto* root = new LoggingScreen("root", &log);
    window()->setRootViewController(root);
    auto* a = new LoggingScreen("a", &log);
    auto* b = new LoggingScreen("b", &log);
    root->presentViewController(a, false);
    a->presentViewController(b, false);
    EXPECT_EQ(window()->topViewController(), b);

    QPointer<ViewController> pa(a), pb(b);
    bool done = false;
    // Called on root, which presents a, so both a and b above it are removed and deleted.
    root->dismissViewController(false, [&] { done = true; });
    flushEvents();
    EXPECT_TRUE(done);
    EXPECT_TRUE(pa.isNull());
    EXPECT_TRUE(pb.isNull());
    EXPECT_EQ(window()->topViewController(), root);
}

TEST_F(ViewControllerTest, PresentingTwiceRefusesTheSecondScreen)
{
    auto* root = new LoggingScreen("root", &log);
    window()->setRootViewController(root);
    auto* first = new LoggingScreen("first", &log);
    auto* second = new LoggingScreen("second", &log);
    QPointer<ViewController> watch(second);
    bool secondShown = false;
    root->presentViewController(first, false);
    // root already presents first, so this call is refused. Its completion never runs, and second
    // is deleted.
    root->presentViewController(second, false, [&] { secondShown = true; });
    flushEvents();
    EXPECT_FALSE(secondShown);
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(root->presentedViewController(), first);
}

TEST_F(ViewControllerTest, DismissingAScreenThatIsNotPresentedDoesNothing)
{
    auto* root = new LoggingScreen("root", &log);
    window()->setRootViewController(root);
    bool called = false;
    // root presents nothing, so the dismissal does nothing, not even its completion, and root
    // stays in place.
    root->dismissViewController(false, [&] { called = true; });
    flushEvents();
    EXPECT_FALSE(called);
    EXPECT_EQ(window()->rootViewController(), root);
}

TEST_F(ViewControllerTest, ReplacingTheRootTearsDownTheWholeOldStack)
{
    auto* oldRoot = new LoggingScreen("old", &log);
    window()->setRootViewController(oldRoot);
    auto* a = new LoggingScreen("a", &log);
    auto* b = new LoggingScreen("b", &log);
    oldRoot->presentViewController(a, false);
    a->presentViewController(b, false);
    QPointer<ViewController> po(oldRoot), pa(a), pb(b);

    auto* newRoot = new LoggingScreen("new", &log);
    // Replacing the root deletes the old root and every screen stacked on it, then shows the new
    // root.
    window()->setRootViewController(newRoot);
    flushEvents();
    EXPECT_TRUE(po.isNull());
    EXPECT_TRUE(pa.isNull());
    EXPECT_TRUE(pb.isNull());
    EXPECT_EQ(window()->rootViewController(), newRoot);
    EXPECT_EQ(window()->topViewController(), newRoot);
    EXPECT_TRUE(newRoot->isVisible());
}

TEST_F(ViewControllerTest, TimersOfADismissedScreenDoNotFire)
{
    auto* root = new LoggingScreen("root", &log);
    window()->setRootViewController(root);
    auto* detail = new LoggingScreen("detail", &log);
    root->presentViewController(detail, false);
    int fired = 0;
    // The timer takes detail as its context, so once detail is deleted the callback no longer
    // fires.
    after(1000, detail, [&] { ++fired; });
    detail->dismissViewController(false);
    // 2000 ms is well past the 1000 ms delay, so the timer would have fired had it survived.
    advance(2000);
    EXPECT_EQ(fired, 0);
}

TEST_F(ViewControllerTest, APortraitOnlyScreenTurnsTheCanvasWhileOnTop)
{
    // A landscape size of 568x320, so the turn shows up as swapped width and height.
    setSetting("ScreenSize", "568x320");
    auto* root = new LoggingScreen("root", &log);
    window()->setRootViewController(root);
    EXPECT_EQ(window()->size(), QSize(568, 320));

    auto* portrait = new LoggingScreen("portrait", &log, Orientation::Portrait);
    root->presentViewController(portrait, false);
    // isPortrait changes as soon as the screen is presented, but the window's size follows only
    // once the window system's resize is handled.
    EXPECT_TRUE(window()->isPortrait());
    // The window system answers the turn.
    flushEvents();
    EXPECT_EQ(window()->size(), QSize(320, 568));
    EXPECT_EQ(portrait->size(), QSize(320, 568));

    // With the portrait screen gone, the landscape-only root is on top again and the window turns
    // back.
    portrait->dismissViewController(false);
    flushEvents();
    EXPECT_FALSE(window()->isPortrait());
    EXPECT_EQ(window()->size(), QSize(568, 320));
    EXPECT_EQ(root->size(), QSize(568, 320));
}

TEST_F(ViewControllerTest, OverlaysStayAboveNewlyPresentedScreens)
{
    auto* root = new LoggingScreen("root", &log);
    window()->setRootViewController(root);
    auto* overlay = new QWidget;
    overlay->setGeometry(10, 10, 50, 50);
    // Overlays are kept above screens, so a screen presented later still lies beneath it at (20,
    // 20).
    window()->addOverlay(overlay);
    root->presentViewController(new LoggingScreen("top", &log), false);
    EXPECT_EQ(window()->childAt(20, 20), overlay);
}
