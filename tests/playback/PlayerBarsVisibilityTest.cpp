// When the player's bars are seen, on plain widgets and the manual clock, without a player.
#include "PlayerBarsVisibility.h"

#include "YarroTest.h"
#include "time/Timer.h"
#include "views/ViewTag.h"

#include <QWidget>

namespace {

class PlayerBarsVisibilityTest : public YarroTest
{
protected:
    void SetUp() override
    {
        YarroTest::SetUp();
        for (QWidget* bar : {toolBar, topBar})
            PlayerBarsVisibility::setAlpha(bar, 0);
    }

    void expectBars(double alpha, bool takeTouches)
    {
        for (QWidget* bar : {toolBar, topBar}) {
            EXPECT_DOUBLE_EQ(PlayerBarsVisibility::alphaOf(bar), alpha);
            EXPECT_EQ(bar->testAttribute(Qt::WA_TransparentForMouseEvents), !takeTouches);
        }
    }

    // The test's top-level widgets go when it ends.
    QWidget* player = new QWidget;
    QWidget* toolBar = new QWidget(player);
    QWidget* topBar = new QWidget(player);
    QWidget* slider = new QWidget(toolBar);
    PlayerBarsVisibility bars{toolBar, topBar, slider};
};

// The list ends while the bars are on their way out and the show timer runs: they stand at once,
// taking touches, nothing left running takes them away, and the first toggle after only clears
// the mark.
TEST_F(PlayerBarsVisibilityTest, TheEndOfTheListStopsAFadeOutAndTheShowTimerAndOutlastsOneToggle)
{
    bars.tapAction();
    bars.addShowTimer();
    advance(PlayerBarsVisibility::fadeMs);
    expectBars(PlayerBarsVisibility::barAlpha, true);
    bars.tapAction(); // fading out
    advance(PlayerBarsVisibility::fadeMs / 2);

    bars.standAfterEndOfList();
    EXPECT_EQ(tag(slider), 100);
    EXPECT_EQ(bars.showTimer(), nullptr);
    expectBars(PlayerBarsVisibility::barAlpha, true);
    advance(20000);
    expectBars(PlayerBarsVisibility::barAlpha, true);

    // The tap is swallowed as a toggle but starts the auto-hide, which does hide them.
    bars.tapAction();
    EXPECT_EQ(tag(slider), 20);
    EXPECT_FALSE(bars.isShowToolView());
    expectBars(PlayerBarsVisibility::barAlpha, true);
    ASSERT_NE(bars.tapTimer(), nullptr);
    advance(6000);
    EXPECT_EQ(bars.tapTimer(), nullptr);
    advance(PlayerBarsVisibility::fadeMs);
    expectBars(0, false);
}

} // namespace
