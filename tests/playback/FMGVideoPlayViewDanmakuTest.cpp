// The player's bullet comments: the engine over the picture, its timeline from the bundled list,
// and the play time the player answers. Without media.
#include "PlayerFixture.h"

#include "CFDanmaku.h"
#include "CFDanmakuInfo.h"
#include "ResourcesAt.h"
#include "base/Resources.h"
#include "time/Timer.h"
#include "views/Label.h"
#include "views/Slider.h"

#include <QFontMetricsF>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace {

using FMGVideoPlayViewDanmakuTest = PlayerTest;

// Builds one raw list entry, putting the "m" and "p" keys in only when their values are valid, so
// passing {} leaves the key out entirely rather than storing an empty value.
QVariantMap entry(const QVariant& m, const QVariant& p)
{
    QVariantMap fields;
    if (m.isValid())
        fields.insert(QStringLiteral("m"), m);
    if (p.isValid())
        fields.insert(QStringLiteral("p"), p);
    return fields;
}

TEST_F(FMGVideoPlayViewDanmakuTest, TheEngineCoversThePlayerWithThePlayersSettings)
{
    view->setupDanmakuView();
    CFDanmakuView* danmaku = view->danmakuView();
    ASSERT_NE(danmaku, nullptr);
    EXPECT_EQ(danmaku->parentWidget(), view);
    // The engine's frame starts at the view's origin and spans its bounds size, so it lies over
    // the whole picture.
    EXPECT_EQ(danmaku->frame(), QRectF(QPointF(0, 0), view->boundsSize()));
    EXPECT_EQ(danmaku->duration(), 6.5);
    EXPECT_EQ(danmaku->centerDuration(), 2.5);
    EXPECT_EQ(danmaku->lineHeight(), 17);
    EXPECT_EQ(danmaku->lineMargin(), 0);
    EXPECT_EQ(danmaku->maxShowLineCount(), 8);
    EXPECT_EQ(danmaku->maxCenterLineCount(), 1);
    EXPECT_EQ(danmaku->delegate(), static_cast<CFDanmakuDelegate*>(view));
    // The engine is expected to take no user interaction of its own.
    EXPECT_FALSE(danmaku->isUserInteractionEnabled());

    // It follows the player into full screen.
    view->setFrame(QRectF(0, 0, 667, 375));
    EXPECT_EQ(danmaku->frame(), QRectF(0, 0, 667, 375));
}

TEST_F(FMGVideoPlayViewDanmakuTest, TheTimelineComesFromTheBundledList)
{
    view->setupDanmakuView();
    view->setupDanmakuData();
    const auto& danmakus = view->danmakuView()->danmakus();
    // The bundled list is expected to hold more than 20 entries, and the engine keeps them sorted
    // by time point.
    ASSERT_GT(danmakus.size(), 20);
    EXPECT_TRUE(std::is_sorted(danmakus.begin(), danmakus.end(),
                               [](const auto& a, const auto& b) { return a->timePoint < b->timePoint; }));
    EXPECT_TRUE(view->danmakuView()->isPrepared());

    // Played on the slider's clock: the slider at 0 is play time 0.
    view->danmakuView()->start();
    ASSERT_NE(view->danmakuView()->timer(), nullptr);
    // The slider runs over 120 seconds of play time. The last time point is floored to tenths
    // before dividing: 95.37 becomes 95.3, so the slider sits at 0.7942 and the play time does not
    // pass that entry. One tick must then put at least one bullet comment on screen.
    view->progressSlider()->setValue(std::floor(danmakus.last()->timePoint * 10) / 10 / 120);
    advance(CFDanmakuView::tickMs);
    EXPECT_FALSE(view->danmakuView()->subDanmakuInfos().isEmpty());
}

TEST_F(FMGVideoPlayViewDanmakuTest, WithoutTheListTheTimelineIsEmpty)
{
    QTemporaryDir emptyResources;
    // Resources are read from an empty folder only while setupDanmakuData runs, and are restored
    // before the checks.
    ResourcesAt resources(emptyResources.path());
    view->setupDanmakuView();
    view->setupDanmakuData();
    resources.restore();
    EXPECT_TRUE(view->danmakuView()->danmakus().isEmpty());
    view->danmakuView()->start();
    // With nothing to show, start sets up no timer.
    EXPECT_EQ(view->danmakuView()->timer(), nullptr);
}

TEST_F(FMGVideoPlayViewDanmakuTest, EntriesWithoutTextOrTimeAndPlaceAreLeftOut)
{
    const QVariantList list = {
        entry(QStringLiteral("好看"), QStringLiteral("2500,1")),
        entry({}, QStringLiteral("1000,0")),                      // no text
        entry(QStringLiteral("no place"), QStringLiteral("1000")), // no ","
        entry(QStringLiteral("no time"), {}),
        entry(42, QStringLiteral("1000,0")),                      // text that is not a text
        entry(QStringLiteral("list"), QVariantList{1000, 0}),
        QStringLiteral("not an entry"),
        entry(QStringLiteral("前方高能"), QStringLiteral("1200.5,0,extra")),
        entry(QStringLiteral("odd"), QStringLiteral("abc,xyz")),
    };
    // Nine entries go in and three come out, in list order rather than sorted. "p" holds
    // milliseconds and a position: "2500,1" gives 2.5 s at CenterTop, and "1200.5,0,extra" gives
    // 1.2005 s from the right with the third part ignored. "abc,xyz" gives time 0 and position 0,
    // while a missing comma, a non-text "m" or a list "p" drops the entry.
    const auto danmakus = FMGVideoPlayView::danmakusFromList(list);
    ASSERT_EQ(danmakus.size(), 3);
    EXPECT_EQ(danmakus[0]->timePoint, 2.5);
    EXPECT_EQ(danmakus[0]->position, CFDanmaku::CenterTop);
    EXPECT_DOUBLE_EQ(danmakus[1]->timePoint, 1.2005);
    EXPECT_EQ(danmakus[1]->position, CFDanmaku::FromRight);
    EXPECT_EQ(danmakus[2]->timePoint, 0);
    EXPECT_EQ(danmakus[2]->position, 0);

    // The text in the size-15 system font and an opaque colour, then an emoticon.
    const auto& runs = danmakus[0]->contentStr.runs();
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].text, QStringLiteral("好看"));
    EXPECT_EQ(runs[0].font.pixelSize(), 15);
    EXPECT_EQ(runs[0].color.alpha(), 255);
    ASSERT_TRUE(runs[1].isImage());
    EXPECT_FALSE(runs[1].image.isNull()) << "a bundled emoticon";
    const double line = QFontMetricsF(Label::systemFont(15)).height();
    // The emoticon is 1.5 lines square and raised 0.3 of a line. With a line height of 18 its
    // bounds are (0, -5.4, 27, 27).
    EXPECT_EQ(runs[1].imageBounds, QRectF(0, -0.3 * line, 1.5 * line, 1.5 * line));
}

TEST_F(FMGVideoPlayViewDanmakuTest, ThePlayTimeIsTheSliderOverTwoMinutes)
{
    view->setupDanmakuView();
    CFDanmakuView* danmaku = view->danmakuView();
    danmaku->prepareDanmakus(FMGVideoPlayView::danmakusFromList(
        {entry(QStringLiteral("一"), QStringLiteral("0,0")), entry(QStringLiteral("二"), QStringLiteral("90000,0"))}));

    view->progressSlider()->setValue(0.5);
    // The play time is the slider value times 120 seconds: 0.5 gives 60.
    EXPECT_EQ(view->danmakuViewGetPlayTime(danmaku), 60);
    EXPECT_FALSE(view->danmakuViewIsBuffering(danmaku));
    view->onTimeCount();
    // Each onTimeCount call moves the slider by 1/1200, which is 0.1 s of the 120.
    EXPECT_DOUBLE_EQ(view->progressSlider()->value(), 0.5 + 1.0 / 1200);

    // The slider at its end stops the engine.
    danmaku->start();
    ASSERT_NE(danmaku->timer(), nullptr);
    // At 1, the play time is 120 s. One tick then drops the timer and empties the engine's list.
    view->progressSlider()->setValue(1);
    advance(CFDanmakuView::tickMs);
    EXPECT_EQ(danmaku->timer(), nullptr);
    EXPECT_TRUE(danmaku->danmakus().isEmpty());
}

} // namespace
