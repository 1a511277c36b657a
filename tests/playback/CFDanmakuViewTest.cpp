/*
 * Tests CFDanmakuView, the bullet-comment layer, on the manual clock, with a fake delegate in
 * place of the player. Each test sets the play time and buffering flag on the fake, then starts
 * the view or moves the clock on by ticks, and reads back which comments went on screen, their
 * rows and their frames. The fixture builds one 400 by 200 view with a 4 s crossing time, a 2.5 s
 * centred time, 17-point rows with a 3-point margin, eight scrolling rows and one centred row.
 * Helpers read the view's child labels, the comments it has just shown, and the info record it
 * keeps for each comment on screen.
 */
#include "CFDanmaku.h"
#include "CFDanmakuDelegate.h"
#include "CFDanmakuInfo.h"
#include "CFDanmakuView.h"
#include "YarroTest.h"
#include "time/Timer.h"
#include "views/Label.h"

#include <QFontMetrics>
#include <QImage>
#include <QPixmap>

#include <functional>
#include <memory>

// The view asks its delegate for the play time and buffering state, and the fake answers from two
// public fields, so a test changes what the next tick sees just by assigning them.
class FakeDanmakuHost : public CFDanmakuDelegate
{
public:
    double danmakuViewGetPlayTime(CFDanmakuView*) override { return playTime; }
    bool danmakuViewIsBuffering(CFDanmakuView*) override { return buffering; }

    double playTime = 0;
    bool buffering = false;
};

namespace {

// The view's size; expected frames below are worked out from these two numbers.
constexpr double kWidth = 400;
constexpr double kHeight = 200;

} // namespace

class CFDanmakuViewTest : public YarroTest
{
protected:
    void SetUp() override
    {
        YarroTest::SetUp();
        // Each test gets a fresh view, so rows, timeline and timers never carry over from one case
        // to the next.
        view = std::make_unique<CFDanmakuView>(QRectF(0, 0, kWidth, kHeight));
        view->setDelegate(&host);
        view->setDuration(4);
        view->setCenterDuration(2.5);
        view->setLineHeight(17);
        view->setLineMargin(3);
        // Eight scrolling rows at 17 + 3 points take 160 of the 200 points; tests that need a full
        // row lower this count themselves.
        view->setMaxShowLineCount(8);
        view->setMaxCenterLineCount(1);
    }
    void TearDown() override
    {
        view.reset();
        YarroTest::TearDown();
    }

    // Comments default to scrolling from the right, in 15-point white text. They are shared
    // pointers, so tests can find one again by identity in the timeline or in the info records.
    static CFDanmakuView::Danmaku comment(double seconds, qint64 position = CFDanmaku::FromRight,
                                          const QString& text = QStringLiteral("弹幕"))
    {
        auto danmaku = std::make_shared<CFDanmaku>();
        danmaku->timePoint = seconds;
        danmaku->position = position;
        danmaku->contentStr = AttributedString(text, Label::systemFont(15), Qt::white);
        return danmaku;
    }

    // Only direct children are counted, and each comment on screen is one label, so this counts
    // the comments shown.
    QList<Label*> labels() const { return view->findChildren<Label*>(Qt::FindDirectChildrenOnly); }
    QList<double> shownTimes() const
    {
        QList<double> times;
        for (const auto& danmaku : view->currentDanmakus())
            times.append(danmaku->timePoint);
        return times;
    }
    // Returns null once a comment has left the screen or was never placed, which several tests use
    // to check that a comment is gone.
    CFDanmakuView::Info infoOf(const CFDanmakuView::Danmaku& danmaku) const
    {
        for (const auto& info : view->subDanmakuInfos())
            if (info->danmaku == danmaku)
                return info;
        return nullptr;
    }
    // The view's tick: the manual clock a tick on, at a new play time.
    void tickAt(double playTime)
    {
        // The play time is set before the clock moves, so the tick that fires reads the new time.
        host.playTime = playTime;
        advance(CFDanmakuView::tickMs);
    }

    FakeDanmakuHost host;
    std::unique_ptr<CFDanmakuView> view;
};

TEST_F(CFDanmakuViewTest, EachTickShowsTheCommentsDueOnceEach)
{
    // Given out of order; the view sorts them on prepare.
    view->prepareDanmakus({comment(3.5), comment(2.9), comment(3.0), comment(3.2), comment(3.49), comment(0.3)});
    ASSERT_EQ(view->danmakus().first()->timePoint, 0.3) << "sorted by time";

    struct Step
    {
        double playTime;
        QList<double> shown;
    };
    const QList<Step> steps = {
        {3.04, {3.0, 3.2, 3.49}}, // read as 3.0: [3.0, 3.5); the one at 3.5 waits
        {3.54, {3.5}},            // on from where the last tick stopped
        {3.54, {}},               // a player standing still shows nothing again
        {3.96, {}},
        {2.9, {2.9, 3.0, 3.2}},   // a jump back: its comments come again
        {0.3, {0.3}},             // a comment exactly at the play time shows
    };
    // The first step is read by start itself, with no tick, which is why the loop only ticks from
    // the second step on.
    host.playTime = steps.first().playTime;
    view->start();
    ASSERT_NE(view->timer(), nullptr);
    for (qsizetype i = 0; i < steps.size(); ++i) {
        if (i > 0)
            tickAt(steps[i].playTime);
        EXPECT_EQ(shownTimes(), steps[i].shown) << "play time " << steps[i].playTime;
    }
    // Six comments went in and some were shown twice, yet the timeline still holds six, so showing
    // a comment never removes it.
    EXPECT_EQ(view->danmakus().size(), 6) << "showing a comment keeps it in the timeline";
}

TEST_F(CFDanmakuViewTest, ACommentIsNeverSkippedWhenThePlayTimeRunsAheadOfTheTicks)
{
    view->prepareDanmakus({comment(1.0), comment(1.5), comment(1.6), comment(2.3)});
    host.playTime = 1.0;
    view->start();
    EXPECT_EQ(shownTimes(), (QList<double>{1.0}));
    tickAt(1.7); // the ticks came late: [1.5, 1.7) was not covered by either window on its own
    EXPECT_EQ(shownTimes(), (QList<double>{1.5, 1.6}));
    tickAt(3.5); // far ahead: a jump, not a late tick
    EXPECT_TRUE(shownTimes().isEmpty());
}

TEST_F(CFDanmakuViewTest, BufferingLetsTheTickPass)
{
    view->prepareDanmakus({comment(0.0), comment(1.0)});
    view->start();
    ASSERT_EQ(labels().size(), 1);
    // The one comment at 0 s is on screen; its seconds left are read here so the change can be
    // measured against them.
    const double left = view->subDanmakuInfos().first()->leftTime;
    host.buffering = true;
    tickAt(1.0);
    EXPECT_EQ(labels().size(), 1);
    // While buffering, a tick shows nothing new and does not count down the comment's time.
    EXPECT_EQ(view->subDanmakuInfos().first()->leftTime, left);
    host.buffering = false;
    tickAt(1.0);
    EXPECT_EQ(labels().size(), 2);
    // Only the second tick counted, so the time left fell by one tick's half second, and the
    // comment at 1.0 s came on.
    EXPECT_EQ(view->subDanmakuInfos().first()->leftTime, left - 0.5);
}

TEST_F(CFDanmakuViewTest, RunningIntoTheRowsLastComment)
{
    struct Case
    {
        double remaining, behindX, rowSpeed, behindSpeed;
        bool runsInto;
        const char* why;
    };
    // The cases sit on either side of each cutoff: 1.0 s left is still "gone", and a faster
    // comment at 195 runs into the row's last one where 194 does not.
    const Case cases[] = {
        {1.0, 400, 200, 500, false, "a comment with a second or less left is as good as gone"},
        {0.5, 0, 200, 200, false, "even when touching"},
        {2.0, 400, 195, 100, true, "the gap behind it is 10 points"},
        {2.0, 400, 196, 100, true, "less than 10 points"},
        {2.0, 400, 190, 190, false, "as fast, 20 points behind"},
        {2.0, 400, 150, 195, true, "faster: it would come within 10 points before that one leaves"},
        {2.0, 400, 150, 194, false, "faster, but that one leaves first"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFDanmakuView::isRunInto(c.remaining, c.behindX, c.rowSpeed, c.behindSpeed), c.runsInto) << c.why;
}

TEST_F(CFDanmakuViewTest, ScrollingCommentsTakeRowsAndOneWithoutRoomIsDroppedForGood)
{
    // Two rows for three comments at the same time: the third finds no room.
    view->setMaxShowLineCount(2);
    const auto first = comment(0, CFDanmaku::FromRight, QStringLiteral("第一条"));
    const auto second = comment(0, CFDanmaku::FromRight, QStringLiteral("第二条"));
    const auto third = comment(0, CFDanmaku::FromRight, QStringLiteral("第三条"));
    view->prepareDanmakus({first, second, third, comment(3.0)});
    view->start();

    ASSERT_EQ(labels().size(), 2);
    ASSERT_TRUE(infoOf(first) && infoOf(second));
    EXPECT_EQ(infoOf(first)->lineCount, 0);
    EXPECT_EQ(infoOf(second)->lineCount, 1);
    EXPECT_EQ(infoOf(first)->playLabel->frame().topLeft(), QPointF(kWidth, 0));
    // Row 1 sits one row height plus one margin down: 17 + 3 = 20.
    EXPECT_EQ(infoOf(second)->playLabel->frame().topLeft(), QPointF(kWidth, 17 + 3));
    EXPECT_FALSE(view->danmakus().contains(third)) << "dropped from the timeline";
    EXPECT_EQ(view->linesDict().size(), 2);
    // A dropped comment does not stop playback.
    EXPECT_TRUE(view->isPlaying());

    // Six ticks on (3 s, one left of 4): the row comment has a second left, so a new one takes
    // row 0 though it would touch it.
    for (double playTime : {0.5, 1.0, 1.5, 2.0, 2.5, 3.0})
        tickAt(playTime);
    // The first two comments are still crossing with a second left, and the one at 3.0 s is the
    // third record.
    ASSERT_EQ(view->subDanmakuInfos().size(), 3);
    const auto latest = view->subDanmakuInfos().last();
    EXPECT_EQ(latest->danmaku->timePoint, 3.0);
    EXPECT_EQ(latest->lineCount, 0);

    // A jump back shows the first two again, never the dropped one.
    tickAt(0.0);
    for (const auto& info : view->subDanmakuInfos())
        EXPECT_NE(info->danmaku, third);
}

TEST_F(CFDanmakuViewTest, AScrollingCommentCrossesAtAnEvenSpeedAndLeavesItsRowFree)
{
    view->setMaxShowLineCount(1);
    view->prepareDanmakus({comment(0), comment(5.0)});
    view->start();
    ASSERT_EQ(labels().size(), 1);
    QPointer<Label> label = labels().first();
    const double width = label->boundsSize().width();
    // Buffering holds the count of its seconds left, not its motion.
    host.buffering = true;
    // The clock runs 2 s while buffering: no new comment comes, but the label keeps moving.
    advance(2000);
    // Halfway through 4 s, x has gone from 400 to (400 − width) / 2, the midpoint between the
    // right edge and −width, where the label is fully off the left edge.
    EXPECT_NEAR(label->frame().x(), (kWidth - width) / 2, 1.0);
    advance(2000);
    // QPointer turns null once the label is deleted, so this shows the view deleted it after the 4
    // s crossing.
    EXPECT_TRUE(label.isNull()) << "gone once across";
    EXPECT_TRUE(view->subDanmakuInfos().isEmpty());

    // The row still names it, but the next comment gets the row.
    host.buffering = false;
    tickAt(5.0);
    EXPECT_EQ(labels().size(), 1);
    // Both comments stay in the timeline; the first one's row entry did not block the one at 5.0
    // s.
    EXPECT_EQ(view->danmakus().size(), 2);
}

TEST_F(CFDanmakuViewTest, PauseFreezesTheCommentsAndResumeGoesOnFromThere)
{
    view->prepareDanmakus({comment(0), comment(0, CFDanmaku::CenterTop)});
    view->start();
    ASSERT_EQ(labels().size(), 2);
    const auto scrolling = view->subDanmakuInfos().first();
    const auto centred = view->subDanmakuInfos().last();
    QPointer<Label> moving = scrolling->playLabel;
    QPointer<Label> standing = centred->playLabel;

    // After 1 s, x = 400 + (−width − 400) / 4, a quarter of the way across.
    advance(1000); // two ticks: 3 s left of 4, and 1.5 s of 2.5
    view->pause();
    const double x = moving->frame().x();
    EXPECT_NEAR(x, kWidth + (-moving->boundsSize().width() - kWidth) / 4, 0.01) << "where it stood at the pause";
    EXPECT_TRUE(view->isPauseing());
    EXPECT_FALSE(view->isPlaying());
    // Pausing drops the tick timer instead of only ignoring its ticks.
    EXPECT_EQ(view->timer(), nullptr);
    advance(5000);
    EXPECT_EQ(moving->frame().x(), x) << "frozen where it was";
    ASSERT_FALSE(standing.isNull()) << "a centred comment's end does nothing while paused";
    // 3 s left from 4, after the two ticks before the pause.
    EXPECT_EQ(scrolling->leftTime, 3.0);

    view->resume();
    EXPECT_FALSE(view->isPauseing());
    EXPECT_TRUE(view->isPlaying());
    advance(1400);
    // After the resume the label covers the rest of the way, from x to −width, in the 3 s it had
    // left; after 1.4 s it is 1.4/3 of the way there.
    EXPECT_NEAR(moving->frame().x(), x + (-moving->boundsSize().width() - x) * 1.4 / 3, 1.0);
    EXPECT_NE(view->timer(), nullptr) << "ticking again half a second after the resume";
    EXPECT_FALSE(standing.isNull());
    // 1.6 s after the resume, past the 1.5 s the centred comment had left.
    advance(200);
    EXPECT_TRUE(standing.isNull()) << "ended 1.5 s after the resume";
    // The row key stays in the map with a null value once its comment ends.
    EXPECT_EQ(view->centerTopLinesDict().value(0), nullptr);
}

TEST_F(CFDanmakuViewTest, AnEndScheduledBeforeAPauseDoesNotEndTheCommentEarly)
{
    const auto first = comment(0, CFDanmaku::CenterTop, QStringLiteral("一"));
    view->prepareDanmakus({first, comment(20.0)});
    view->start();   // its end is due at 2.5 s
    advance(700);    // one tick: 2 s left
    view->pause();
    view->resume();  // a new end at 0.7 + 2 s
    // Had the end set at start still held, the comment would be gone by now.
    advance(1850);   // 2.55 s: the first end has come and gone
    ASSERT_NE(infoOf(first), nullptr);
    EXPECT_EQ(view->centerTopLinesDict().value(0), infoOf(first));
    advance(200);    // 2.75 s
    EXPECT_EQ(infoOf(first), nullptr);
    EXPECT_EQ(view->centerTopLinesDict().value(0), nullptr);

    const auto second = comment(0, CFDanmaku::CenterTop, QStringLiteral("二"));
    // A comment sent directly is shown at once, whatever the play time, and takes the freed top
    // row.
    view->sendDanmakuSource(second);
    ASSERT_NE(infoOf(second), nullptr);
    EXPECT_EQ(view->centerTopLinesDict().value(0), infoOf(second));
}

TEST_F(CFDanmakuViewTest, CentredCommentsStandInTheirRowForTheirTime)
{
    const auto top = comment(0, CFDanmaku::CenterTop, QStringLiteral("顶部"));
    const auto secondTop = comment(0.2, CFDanmaku::CenterTop);
    const auto bottom = comment(0, CFDanmaku::CenterBottom, QStringLiteral("底部"));
    view->prepareDanmakus({top, secondTop, bottom, comment(3.0, CFDanmaku::CenterTop)});
    view->start();

    ASSERT_TRUE(infoOf(top) && infoOf(bottom));
    const QRectF topFrame = infoOf(top)->playLabel->frame();
    const QRectF bottomFrame = infoOf(bottom)->playLabel->frame();
    // Centred comments sit at the horizontal middle, x 200; the top one at y 0, the bottom one
    // with its bottom edge on the view's bottom, 200.
    EXPECT_DOUBLE_EQ(topFrame.center().x(), kWidth / 2);
    EXPECT_EQ(topFrame.y(), 0);
    EXPECT_DOUBLE_EQ(bottomFrame.center().x(), kWidth / 2);
    EXPECT_DOUBLE_EQ(bottomFrame.bottom(), kHeight);
    // One row at the top: the second top comment within 2.5 s is dropped for good.
    EXPECT_EQ(infoOf(secondTop), nullptr);
    EXPECT_FALSE(view->danmakus().contains(secondTop));

    QPointer<Label> topLabel = infoOf(top)->playLabel;
    // Exactly the centred time of 2.5 s, after which the top comment's label is gone.
    advance(2500);
    EXPECT_TRUE(topLabel.isNull());
    EXPECT_TRUE(view->centerTopLinesDict().contains(0));
    EXPECT_EQ(view->centerTopLinesDict().value(0), nullptr) << "the row is free";
    // The comment at 3.0 s takes the freed row.
    tickAt(3.0);
    ASSERT_EQ(view->subDanmakuInfos().size(), 1);
    EXPECT_EQ(view->centerTopLinesDict().value(0), view->subDanmakuInfos().first());
}

TEST_F(CFDanmakuViewTest, StartNeedsCommentsAndRows)
{
    struct Case
    {
        const char* what;
        std::function<void(CFDanmakuView&)> unprepare;
    };
    const Case cases[] = {
        {"no comments", [](CFDanmakuView& v) { v.prepareDanmakus({}); }},
        {"no row height", [](CFDanmakuView& v) { v.setLineHeight(0); }},
        {"no crossing time", [](CFDanmakuView& v) { v.setDuration(0); }},
        {"no scrolling rows", [](CFDanmakuView& v) { v.setMaxShowLineCount(0); }},
    };
    for (const Case& c : cases) {
        // Each case builds its own view. None sets a centred time or centred row count, yet
        // isPrepared holds before the change, so only the four settings the cases undo are needed
        // to start.
        CFDanmakuView engine(QRectF(0, 0, kWidth, kHeight));
        engine.setDelegate(&host);
        engine.setDuration(4);
        engine.setLineHeight(17);
        engine.setMaxShowLineCount(8);
        engine.prepareDanmakus({comment(0)});
        ASSERT_TRUE(engine.isPrepared());
        c.unprepare(engine);
        EXPECT_FALSE(engine.isPrepared()) << c.what;
        engine.start();
        EXPECT_EQ(engine.timer(), nullptr) << c.what;
        // Start on an unprepared view creates no timer and no labels.
        EXPECT_TRUE(engine.findChildren<Label*>().isEmpty()) << c.what;
    }
}

TEST_F(CFDanmakuViewTest, PauseAndResumeOutOfTurnChangeNothing)
{
    view->prepareDanmakus({comment(0)});
    // Pause before start does nothing, and resume without a pause does not start playback.
    view->pause();
    EXPECT_FALSE(view->isPauseing());
    view->resume();
    EXPECT_FALSE(view->isPlaying());
    EXPECT_EQ(view->timer(), nullptr);

    view->start();
    view->resume(); // playing, not paused
    EXPECT_TRUE(view->isPlaying());
    EXPECT_FALSE(view->isPauseing());
    ASSERT_NE(view->timer(), nullptr);
}

TEST_F(CFDanmakuViewTest, ACommentOfAnUnknownPlaceShowsNothing)
{
    // Positions 3 and −1 are neither scrolling nor centred, so the view places them nowhere.
    view->sendDanmakuSource(comment(0, 3));
    view->sendDanmakuSource(comment(0, -1));
    EXPECT_TRUE(labels().isEmpty());
    EXPECT_TRUE(view->subDanmakuInfos().isEmpty());
}

TEST_F(CFDanmakuViewTest, StopEmptiesTheTimelineAndLetsTheCommentsOnScreenFinish)
{
    view->prepareDanmakus({comment(0), comment(0, CFDanmaku::CenterBottom), comment(1.0)});
    view->start();
    ASSERT_EQ(labels().size(), 2);
    view->stop();
    EXPECT_TRUE(view->danmakus().isEmpty());
    EXPECT_TRUE(view->linesDict().isEmpty());
    EXPECT_EQ(view->timer(), nullptr);
    EXPECT_FALSE(view->isPlaying());
    // Stop empties the timeline and rows but leaves the two labels already on screen.
    EXPECT_EQ(labels().size(), 2);
    // 4 s covers both the scrolling crossing and the 2.5 s centred time.
    advance(4000);
    EXPECT_TRUE(labels().isEmpty());
    EXPECT_TRUE(view->subDanmakuInfos().isEmpty());
}

TEST_F(CFDanmakuViewTest, ClearTakesEverythingOffScreenAndFreesEveryRow)
{
    view->prepareDanmakus({comment(0), comment(0, CFDanmaku::CenterTop), comment(0, CFDanmaku::CenterBottom),
                           comment(5.0, CFDanmaku::CenterTop)});
    view->start();
    ASSERT_EQ(labels().size(), 3);
    view->clear();
    EXPECT_TRUE(labels().isEmpty());
    // Clear leaves the view paused, not stopped, and removes its timer.
    EXPECT_TRUE(view->isPauseing());
    EXPECT_FALSE(view->isPlaying());
    EXPECT_EQ(view->timer(), nullptr);
    EXPECT_TRUE(view->subDanmakuInfos().isEmpty());
    EXPECT_TRUE(view->linesDict().isEmpty());
    // With no timer, nothing moves or shows during these 5 s.
    advance(5000);

    // Started again, the top row is there for the next comment.
    host.playTime = 5.0;
    // Starting again at 5.0 s shows the centred comment that was due then, in a top row clear has
    // freed.
    view->start();
    ASSERT_EQ(labels().size(), 1);
    EXPECT_EQ(view->centerTopLinesDict().value(0), view->subDanmakuInfos().first());
}

TEST_F(CFDanmakuViewTest, ALongCommentShowsItsBeginningAndAnEllipsis)
{
    // Written out rather than read from the view, so that a changed limit shows here.
    constexpr qsizetype most = 100;
    // U+2026, the horizontal ellipsis, ends each cut text.
    const QString ellipsis(QChar(0x2026));
    const QString face = QString::fromUtf8("😀");  // two UTF-16 units, one character
    const QString combined = QString::fromUtf8("e\u0301");  // e and a combining accent: one character
    QPixmap picture(12, 12);
    picture.fill(Qt::yellow);
    struct Case
    {
        const char* what;
        QString text;
        bool withPicture;
        QString shown;  // U+FFFC for the picture
    };
    const Case cases[] = {
        {"as long as allowed", QString(most, u'弹'), false, QString(most, u'弹')},
        {"one too many", QString(most + 1, u'弹'), false, QString(most, u'弹') + ellipsis},
        {"a flood", QString(200000, u'弹'), false, QString(most, u'弹') + ellipsis},
        {"a two-unit character across the limit", QString(most - 1, u'a') + face + "b", false,
         QString(most - 1, u'a') + ellipsis},
        {"an accented letter across the limit", QString(most - 1, u'a') + combined + "b", false,
         QString(most - 1, u'a') + ellipsis},
        {"a short comment keeps its picture", QStringLiteral("好"), true, QStringLiteral("好") + QChar(0xFFFC)},
        {"text that fills the room leaves none for the picture", QString(most, u'弹'), true,
         QString(most, u'弹') + ellipsis},
        {"a long comment loses its picture", QString(200000, u'弹'), true, QString(most, u'弹') + ellipsis},
    };
    // Each case runs for a scrolling and a centred comment, since both are cut.
    for (const qint64 position : {qint64(CFDanmaku::FromRight), qint64(CFDanmaku::CenterBottom)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (position == CFDanmaku::FromRight ? ", scrolling" : ", centred"));
            // Clearing first leaves exactly one label, the one for this case.
            view->clear();
            auto danmaku = comment(0, position, c.text);
            if (c.withPicture)
                danmaku->contentStr.appendImage(picture, QRectF(0, -3, 17, 17));
            view->sendDanmakuSource(danmaku);
            ASSERT_EQ(labels().size(), 1);
            const Label* label = labels().first();
            const QString shown = label->attributedText().string();
            EXPECT_EQ(shown.size(), c.shown.size());
            // Only the first 200 units are printed on failure, since a flood case would otherwise
            // dump 200,000 characters.
            EXPECT_TRUE(shown == c.shown) << shown.left(2 * most).toStdString();
            // The label is as wide as what it shows, however long the comment.
            const AttributedString expected(c.shown, Label::systemFont(15), Qt::white);
            // The 20-point slack covers the label's own padding beyond the text's measured width.
            EXPECT_LE(label->boundsSize().width(), expected.size().width() + 20);
            // Cutting works on what the label shows; the comment keeps its full text and picture.
            EXPECT_EQ(danmaku->contentStr.string().size(), c.text.size() + (c.withPicture ? 1 : 0))
                << "the comment itself stays whole";
        }
    }
}

// What a cut comment looks like: the label ends in a drawn ellipsis, right after the last
// character that shows.
TEST_F(CFDanmakuViewTest, ACutCommentEndsInADrawnEllipsis)
{
    view->sendDanmakuSource(comment(0, CFDanmaku::CenterTop, QString(200000, u'弹')));
    ASSERT_EQ(labels().size(), 1);
    Label* label = labels().first();
    // Black background, so only the label's white text shows up as bright pixels.
    QImage image(label->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    // The label alone, over black: white text, no background.
    label->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QFontMetrics metrics(Label::systemFont(15));
    const int ellipsis = metrics.horizontalAdvance(QChar(0x2026));
    const int character = metrics.horizontalAdvance(QChar(u'弹'));
    // The label must be wider than the ellipsis plus one character, or the two column ranges below
    // would run off its left edge.
    ASSERT_GT(image.width(), ellipsis + character);
    // White pixels between the columns from and to (counted from the right end of the label),
    // in the rows from top to bottom.
    const auto inked = [&](int from, int to, int top, int bottom) {
        // Columns are counted back from the right edge, so inked(ellipsis, 0, …) covers the last
        // ellipsis-width of columns.
        int count = 0;
        for (int x = image.width() - from; x < image.width() - to; ++x)
            for (int y = top; y < bottom; ++y)
                count += qGray(image.pixel(x, y)) > 128;
        return count;
    };
    const int middle = image.height() / 2;
    // Dots on the baseline, nothing above them.
    EXPECT_GT(inked(ellipsis, 0, middle, image.height()), 0) << "the ellipsis";
    EXPECT_EQ(inked(ellipsis, 0, 0, middle), 0) << "the ellipsis";
    // The character before it reaches into the upper half, with more than 10 bright pixels there.
    EXPECT_GT(inked(ellipsis + character, ellipsis, 0, middle), 10) << "the last character before it";
}
