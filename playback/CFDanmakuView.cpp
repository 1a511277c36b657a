/*
 * Shows a time-sorted list of bullet comments over the picture. A repeating tick calls
 * getCurrentTime, which reads the play time from the delegate, picks the comments due since the
 * last tick and passes each to playDanmaku. playDanmaku makes a label and finds it a scrolling row
 * or a centred row; when every row is held, the comment is dropped from the timeline. One shared
 * frame timer steps every scrolling label to its interpolated x, and centred labels end through a
 * delayed call tagged with a generation. m_subDanmakuInfos holds every comment on screen and is
 * what moveFrame, pause, resume and clear go through.
 */
#include "CFDanmakuView.h"

#include "CFDanmaku.h"
#include "CFDanmakuDelegate.h"
#include "CFDanmakuInfo.h"
#include "time/Animation.h"
#include "time/Clock.h"
#include "time/Timer.h"
#include "views/Label.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace {

// A gap of this many points or less between two comments of a row counts as running into it.
constexpr double kRunIntoGap = 10;
// A row comment with this many seconds or less left is as good as gone.
constexpr double kLeavingSeconds = 1;

// Rounds to the nearest millisecond, so 2.5 s gives 2500; NaN or an infinite time gives 0.
qint64 toMilliseconds(double seconds)
{
    return std::isfinite(seconds) ? std::llround(seconds * 1000) : 0;
}

bool isCentred(const CFDanmaku& danmaku)
{
    return danmaku.position == CFDanmaku::CenterTop || danmaku.position == CFDanmaku::CenterBottom;
}

// What of a comment shows: its first maxCommentLength characters (a picture counts as one), cut
// between whole characters, and an ellipsis in place of the rest. A comment is one line across
// the picture; a longer one would be laid out and drawn into a label of millions of pixels on
// the main thread.
AttributedString shownContent(const AttributedString& content)
{
    // room counts down what is still allowed, in QString sizes (UTF-16 units), and a run is kept
    // whole while it fits. With 100 allowed, a 95-unit run followed by a 10-unit run shows all of
    // the first, 5 of the second, then an ellipsis.
    qsizetype room = CFDanmakuView::maxCommentLength;
    AttributedString shown;
    // The ellipsis takes the look of the text before it.
    const AttributedString::Run* lastText = nullptr;
    for (const AttributedString::Run& run : content.runs()) {
        const qsizetype length = run.isImage() ? 1 : run.text.size();
        if (length <= room) {
            if (run.isImage()) {
                shown.appendImage(run.image, run.imageBounds);
            } else {
                shown.append(run.text, run.font, run.color);
                lastText = &run;
            }
            room -= length;
            continue;
        }
        if (run.isImage()) {
            if (lastText)
                shown.append(QString(QChar(0x2026)), lastText->font, lastText->color);
            break;
        }
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, run.text);
        graphemes.setPosition(room);
        // When room falls inside a grapheme (a surrogate pair, or a base with combining marks),
        // the cut steps back to the boundary before it; toPreviousBoundary gives -1 when there is
        // none, hence the floor of 0. If earlier runs used the room up exactly, room is 0 here and
        // this run shows as a lone ellipsis in its own look.
        const qsizetype cut = graphemes.isAtBoundary() ? room : std::max<qsizetype>(0, graphemes.toPreviousBoundary());
        shown.append(run.text.left(cut) + QChar(0x2026), run.font, run.color);
        break;
    }
    return shown;
}

} // namespace

CFDanmakuView::CFDanmakuView(const QRectF& frame, QWidget* parent)
    : View(frame, parent)
{
    setObjectName(QStringLiteral("danmakuView"));
    setUserInteractionEnabled(false);
}

// Both timers go first, so no tick or frame step runs while the rest of the view is torn down.
CFDanmakuView::~CFDanmakuView()
{
    m_timer.reset();
    m_frameTimer.reset();
}

// The cast records whether the delegate is a QObject; only then can delegate() notice its
// destruction through the QPointer. Any other delegate is kept as a plain pointer and has to
// outlive the view.
void CFDanmakuView::setDelegate(CFDanmakuDelegate* delegate)
{
    m_delegate = delegate;
    m_delegateObject = dynamic_cast<QObject*>(delegate);
    m_delegateIsObject = m_delegateObject != nullptr;
}

CFDanmakuDelegate* CFDanmakuView::delegate() const
{
    // m_delegateIsObject stays true after the QPointer clears, which tells a destroyed QObject
    // delegate apart from one that never was a QObject.
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr;
    return m_delegate;
}

bool CFDanmakuView::isPrepared() const
{
    // getSpeedFromLabel divides by m_duration, rows are placed by m_lineHeight, and the scrolling
    // rows are counted against m_maxShowLineCount.
    return !m_danmakus.isEmpty() && m_lineHeight != 0 && m_duration != 0 && m_maxShowLineCount != 0;
}

void CFDanmakuView::prepareDanmakus(const QList<Danmaku>& danmakus)
{
    m_danmakus.clear();
    for (const Danmaku& danmaku : danmakus)
        if (danmaku)
            m_danmakus.append(danmaku);
    // Null entries are dropped. The sort is stable, so equal times keep their given order, and
    // getCurrentTime relies on the order to stop at the first comment past its span.
    std::stable_sort(m_danmakus.begin(), m_danmakus.end(),
                     [](const Danmaku& a, const Danmaku& b) { return a->timePoint < b->timePoint; });
}

// ---------------------------------------------------------------------------------------------
// Run control

void CFDanmakuView::start()
{
    // resume clears the pause and schedules another start a tick later. This call then goes on to
    // create the timer, so the later start finds it running and returns.
    if (m_isPauseing)
        resume();
    if (!isPrepared() || m_timer)
        return;
    m_timer = std::make_unique<Timer>();
    m_timer->start(tickMs, true, [this] { getCurrentTime(); });
    m_timer->fire();
}

void CFDanmakuView::pause()
{
    if (!m_timer || !m_timer->isActive())
        return;
    m_isPauseing = true;
    m_isPlaying = false;
    m_timer.reset();
    // Scrolling labels stop where they stand. Pending ends of centred comments still fire, but
    // endCenterDanmaku ignores them while paused, and resume schedules new ones.
    freezeMotions();
}

void CFDanmakuView::resume()
{
    if (!isPrepared() || m_isPlaying || !m_isPauseing)
        return;
    m_isPauseing = false;
    // Each comment on screen takes up again for the seconds it had left. A scrolling label frozen
    // at x 300 with 4 s left moves from 300 to its left exit over 4000 ms; a centred one gets a
    // fresh end after its leftTime.
    const QList<Info> infos = m_subDanmakuInfos;
    for (const Info& info : infos) {
        if (isCentred(*info->danmaku))
            performCenterAnimationWithDuration(info->leftTime, info);
        else
            performAnimationWithDuration(info->leftTime, info);
    }
    after(tickMs, this, [this] { start(); });
}

void CFDanmakuView::stop()
{
    // The timeline and the scrolling rows go, and with no comments isPrepared fails, so start does
    // nothing until prepareDanmakus runs again. Labels on screen keep their motions and centred
    // ends. Forgetting the shown span makes the next tick start afresh.
    m_isPauseing = false;
    m_isPlaying = false;
    m_timer.reset();
    m_danmakus.clear();
    m_linesDict.clear();
    m_shownFrom.reset();
    m_shownUntil.reset();
}

// Everything on screen goes and the engine counts as paused, but the timeline is kept. A later
// start resumes with nothing to restart and ticks again from the current play time.
void CFDanmakuView::clear()
{
    m_timer.reset();
    m_frameTimer.reset();
    m_linesDict.clear();
    m_isPauseing = true;
    m_isPlaying = false;
    // Nothing is left on screen, so nothing holds a row or waits for its end any more.
    m_subDanmakuInfos.clear();
    m_centerTopLinesDict.clear();
    m_centerBottomLinesDict.clear();
    m_shownFrom.reset();
    m_shownUntil.reset();
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children)
        delete child;
}

void CFDanmakuView::sendDanmakuSource(const Danmaku& danmaku)
{
    playDanmaku(danmaku);
}

// ---------------------------------------------------------------------------------------------
// Ticks

void CFDanmakuView::getCurrentTime()
{
    CFDanmakuDelegate* host = delegate();
    // A buffering host skips the whole tick: leftTime does not count down and the shown span
    // stays.
    if (host && host->danmakuViewIsBuffering(this))
        return;
    for (const Info& info : std::as_const(m_subDanmakuInfos))
        info->leftTime -= tickMs / 1000.0;
    m_currentDanmakus.clear();

    const double playTime = host ? host->danmakuViewGetPlayTime(this) : 0.0;
    // The play time is rounded to a tenth of a second and held in milliseconds. For example, 12.34
    // s gives 123 tenths, so t is 12300 and until is 12800.
    const qint64 t = std::isfinite(playTime) ? std::llround(playTime * 10) * 100 : 0;
    qint64 from = t;
    const qint64 until = t + tickMs;
    // Playing on (by up to a tick past the last span): go on where the last tick stopped.
    if (m_shownFrom && t >= *m_shownFrom && t <= *m_shownUntil + tickMs)
        from = *m_shownUntil;
    m_shownFrom = t;
    m_shownUntil = std::max(from, until);

    for (const Danmaku& danmaku : std::as_const(m_danmakus)) {
        const qint64 at = toMilliseconds(danmaku->timePoint);
        if (at < from)
            continue;
        if (at >= until)
            break;
        m_currentDanmakus.append(danmaku);
    }
    const QList<Danmaku> due = m_currentDanmakus;
    for (const Danmaku& danmaku : due)
        playDanmaku(danmaku);
}

void CFDanmakuView::playDanmaku(const Danmaku& danmaku)
{
    if (!danmaku)
        return;
    if (danmaku->position != CFDanmaku::FromRight && !isCentred(*danmaku))
        return;
    auto* label = new Label(this);
    label->setAttributedText(shownContent(danmaku->contentStr));
    label->sizeToFit();
    label->show();
    if (danmaku->position == CFDanmaku::FromRight)
        playFromRightDanmaku(danmaku, label);
    else
        playCenterDanmaku(danmaku, label);
}

void CFDanmakuView::dropDanmaku(const Danmaku& danmaku, Label* label)
{
    // m_danmakus matches by pointer, so a dropped comment leaves the timeline for good and a later
    // jump back does not show it again.
    m_danmakus.removeAll(danmaku);
    delete label;
}

// ---------------------------------------------------------------------------------------------
// Scrolling rows

void CFDanmakuView::playFromRightDanmaku(const Danmaku& danmaku, Label* label)
{
    auto info = std::make_shared<CFDanmakuInfo>();
    info->playLabel = label;
    info->leftTime = m_duration;
    info->danmaku = danmaku;
    const QSizeF size = label->boundsSize();
    label->setFrame(QRectF(QPointF(boundsSize().width(), 0), size));

    if (m_linesDict.isEmpty()) {
        info->lineCount = 0;
        addAnimationToViewWithInfo(info);
        return;
    }
    // Rows are opened from 0 upwards only at the end, so the keys run 0 to rows-1 without gaps. A
    // finished comment stays in its row with leftTime 0, and isRunInto treats a second or less
    // left as gone, so its row is free again.
    const qint64 rows = m_linesDict.size();
    for (qint64 row = 0; row < rows; ++row) {
        const Info last = m_linesDict.value(row);
        if (!last || !judgeIsRunintoWithFirstDanmakuInfo(last, label)) {
            info->lineCount = row;
            addAnimationToViewWithInfo(info);
            return;
        }
    }
    if (rows < m_maxShowLineCount) {
        info->lineCount = rows;
        addAnimationToViewWithInfo(info);
        return;
    }
    dropDanmaku(danmaku, label);
}

bool CFDanmakuView::isRunInto(double remaining, double behindX, double rowSpeed, double behindSpeed)
{
    if (remaining <= kLeavingSeconds)
        return false;
    // Worked case for a view 600 wide and a 6.5 s crossing. A row comment 50 wide moves at 100
    // points a second; a new label 180 wide starts at x 600 and moves at 120. With 3 s left, 600 -
    // 100*3 = 300 and 600 - 120*3 = 240, both above 10, so there is no run-in. With 6 s left, 600
    // - 600 = 0, so the row is held.
    if (behindX - rowSpeed * remaining <= kRunIntoGap)
        return true;
    if (behindSpeed <= rowSpeed)
        return false;
    return behindX - behindSpeed * remaining <= kRunIntoGap;
}

bool CFDanmakuView::judgeIsRunintoWithFirstDanmakuInfo(const Info& info, Label* behindLabel) const
{
    if (!info || !behindLabel)
        return false;
    return isRunInto(info->leftTime, behindLabel->frame().x(), getSpeedFromLabel(info->playLabel),
                     getSpeedFromLabel(behindLabel));
}

double CFDanmakuView::getSpeedFromLabel(const Label* label) const
{
    // A label crosses from x = view width to x = -label width in m_duration seconds. A 600 wide
    // view and a 50 wide label over 6.5 s give 100 points a second. A null label counts as 0 wide.
    const double labelWidth = label ? label->boundsSize().width() : 0.0;
    return (boundsSize().width() + labelWidth) / m_duration;
}

void CFDanmakuView::addAnimationToViewWithInfo(const Info& info)
{
    Label* label = info->playLabel;
    const double y = double(info->lineCount) * (m_lineHeight + m_lineMargin);
    label->setFrame(QRectF(QPointF(boundsSize().width(), y), label->boundsSize()));
    m_subDanmakuInfos.append(info);
    m_linesDict.insert(info->lineCount, info);
    performAnimationWithDuration(info->leftTime, info);
}

void CFDanmakuView::performAnimationWithDuration(double seconds, const Info& info)
{
    m_isPlaying = true;
    m_isPauseing = false;
    Label* label = info->playLabel;
    if (!label)
        return;
    // The motion runs from wherever the label stands now to fully off the left edge. A leftTime
    // that has run below zero gives 0 ms, which the next frame step treats as finished.
    info->moving = true;
    info->fromX = label->frame().x();
    info->toX = -label->boundsSize().width();
    info->startMs = Clock::current().now();
    info->durationMs = std::max<qint64>(0, toMilliseconds(seconds));
    if (!m_frameTimer) {
        m_frameTimer = std::make_unique<Timer>();
        m_frameTimer->start(Animation::frameMs, true, [this] { moveFrame(); });
    }
}

double CFDanmakuView::currentX(const CFDanmakuInfo& info, qint64 now) const
{
    // With a duration of 0 the label jumps to the end. Otherwise x is linear in elapsed time and
    // clamped to both ends: going from 600 to -50 over 6500 ms, 3250 ms in gives 275.
    if (info.durationMs <= 0)
        return info.toX;
    const double t = std::clamp(double(now - info.startMs) / double(info.durationMs), 0.0, 1.0);
    return info.fromX + (info.toX - info.fromX) * t;
}

void CFDanmakuView::moveFrame()
{
    const qint64 now = Clock::current().now();
    bool anyMoving = false;
    // The loop works on a copy because removeInfo shrinks m_subDanmakuInfos inside it. Centred
    // comments never set moving and are skipped.
    const QList<Info> infos = m_subDanmakuInfos;
    for (const Info& info : infos) {
        if (!info->moving)
            continue;
        Label* label = info->playLabel;
        if (!label) {
            info->moving = false;
            removeInfo(info);
            continue;
        }
        const QRectF frame = label->frame();
        if (now - info->startMs >= info->durationMs) {
            // Across: the label goes, and its row is free for whatever comes next.
            info->moving = false;
            // The info stays in m_linesDict; a leftTime of 0 is what lets isRunInto treat the row
            // as free.
            info->leftTime = 0;
            removeInfo(info);
            delete label;
            continue;
        }
        label->setFrame(QRectF(QPointF(currentX(*info, now), frame.y()), frame.size()));
        anyMoving = true;
    }
    if (!anyMoving)
        m_frameTimer.reset();
}

void CFDanmakuView::freezeMotions()
{
    const qint64 now = Clock::current().now();
    for (const Info& info : std::as_const(m_subDanmakuInfos)) {
        if (!info->moving)
            continue;
        // Each label is first set to its interpolated x, so resume starts from the spot the label
        // had reached.
        info->moving = false;
        if (Label* label = info->playLabel) {
            const QRectF frame = label->frame();
            label->setFrame(QRectF(QPointF(currentX(*info, now), frame.y()), frame.size()));
        }
    }
    m_frameTimer.reset();
}

void CFDanmakuView::removeInfo(const Info& info)
{
    m_subDanmakuInfos.removeAll(info);
}

// ---------------------------------------------------------------------------------------------
// Centred rows

CFDanmakuView::LinesDict& CFDanmakuView::centerDictFor(const Danmaku& danmaku)
{
    return danmaku->position == CFDanmaku::CenterBottom ? m_centerBottomLinesDict : m_centerTopLinesDict;
}

void CFDanmakuView::playCenterDanmaku(const Danmaku& danmaku, Label* label)
{
    auto info = std::make_shared<CFDanmakuInfo>();
    info->playLabel = label;
    info->leftTime = m_centerDuration;
    info->danmaku = danmaku;
    LinesDict& dict = centerDictFor(danmaku);

    if (dict.isEmpty()) {
        info->lineCount = 0;
        addCenterAnimation(info, dict);
        return;
    }
    const qint64 rows = dict.size();
    // The first freed (null) row is reused; centred rows get no run-in test and stay held until
    // endCenterDanmaku frees them.
    for (qint64 row = 0; row < rows; ++row) {
        if (!dict.value(row)) {
            info->lineCount = row;
            addCenterAnimation(info, dict);
            return;
        }
    }
    if (rows < m_maxCenterLineCount) {
        info->lineCount = rows;
        addCenterAnimation(info, dict);
        return;
    }
    dropDanmaku(danmaku, label);
}

void CFDanmakuView::addCenterAnimation(const Info& info, LinesDict& centerDict)
{
    Label* label = info->playLabel;
    const QSizeF size = label->boundsSize();
    const double step = double(info->lineCount) * (m_lineHeight + m_lineMargin);
    // The label is centred across the view. In the bottom area, rows count upward from the bottom
    // edge. For a 600 by 337.5 view and a 200 by 20 label in row 0, x is 200, and y is 317.5 at
    // the bottom or 0 at the top. The two areas are told apart by the map's address.
    const double x = (boundsSize().width() - size.width()) / 2;
    const double y = &centerDict == &m_centerBottomLinesDict ? boundsSize().height() - size.height() - step : step;
    label->setFrame(QRectF(QPointF(x, y), size));
    centerDict.insert(info->lineCount, info);
    m_subDanmakuInfos.append(info);
    performCenterAnimationWithDuration(info->leftTime, info);
}

void CFDanmakuView::performCenterAnimationWithDuration(double seconds, const Info& info)
{
    // Only the newest end scheduled for a comment counts: one scheduled before a pause and
    // resume would end it early, and free a row another comment may hold by then.
    const quint64 generation = ++info->endGeneration;
    after(std::max<qint64>(0, toMilliseconds(seconds)), this,
          [this, info, generation] { endCenterDanmaku(info, generation); });
}

void CFDanmakuView::endCenterDanmaku(const Info& info, quint64 generation)
{
    // An end is ignored while paused (resume schedules a new one), when a newer schedule has
    // replaced it, or when the info has already left the screen, as after clear.
    if (m_isPauseing || info->endGeneration != generation || !m_subDanmakuInfos.contains(info))
        return;
    LinesDict& dict = centerDictFor(info->danmaku);
    // The row is freed only if this comment still holds it.
    if (dict.value(info->lineCount) == info)
        dict.insert(info->lineCount, nullptr);
    delete info->playLabel.data();
    removeInfo(info);
}
