#pragma once

#include "views/View.h"

#include <QList>
#include <QMap>
#include <QPointer>

#include <memory>
#include <optional>

class CFDanmaku;
class CFDanmakuDelegate;
class CFDanmakuInfo;
class Label;
class Timer;

// The bullet-comment engine and its view: every half second it asks its delegate for the play
// time and shows the comments that fall due, scrolling from the right edge to the left in rows,
// or standing centred at the top or the bottom for a while. A comment finds no room when every
// row is taken; it is then dropped for good.
//
// Times are compared in whole milliseconds (the comments' times are given so): the play time is
// read to a tenth of a second, and each tick shows the comments from where the last one stopped
// up to half a second past that time, so a comment shows once however the ticks fall against the
// play time, and a player standing still shows nothing twice; a jump back (or far ahead) starts
// afresh from the new time, so the comments after it come again.
//
// Everything runs on the program's clock: the ticks, the motions (one frame step for all of
// them) and the ends of the centred comments. The view takes no touches and has no background.
class CFDanmakuView : public View
{
    Q_OBJECT
public:
    using Danmaku = std::shared_ptr<CFDanmaku>;
    using Info = std::shared_ptr<CFDanmakuInfo>;
    // Row number to the comment last placed in it; a centred row holds null once it is free.
    using LinesDict = QMap<qint64, Info>;

    explicit CFDanmakuView(const QRectF& frame, QWidget* parent = nullptr);
    ~CFDanmakuView() override;

    // Not owned; a delegate that is a QObject is forgotten when it is destroyed.
    void setDelegate(CFDanmakuDelegate* delegate);
    CFDanmakuDelegate* delegate() const;

    // Seconds a scrolling comment takes to cross.
    void setDuration(double seconds) { m_duration = seconds; }
    double duration() const { return m_duration; }
    // Seconds a centred comment stays.
    void setCenterDuration(double seconds) { m_centerDuration = seconds; }
    double centerDuration() const { return m_centerDuration; }
    // The height of a row, and the gap between rows.
    void setLineHeight(double height) { m_lineHeight = height; }
    double lineHeight() const { return m_lineHeight; }
    void setLineMargin(double margin) { m_lineMargin = margin; }
    double lineMargin() const { return m_lineMargin; }
    // Rows for scrolling comments, and rows in each centred area (top, bottom).
    void setMaxShowLineCount(qint64 count) { m_maxShowLineCount = count; }
    qint64 maxShowLineCount() const { return m_maxShowLineCount; }
    void setMaxCenterLineCount(qint64 count) { m_maxCenterLineCount = count; }
    qint64 maxCenterLineCount() const { return m_maxCenterLineCount; }

    bool isPlaying() const { return m_isPlaying; }
    bool isPauseing() const { return m_isPauseing; }
    // Comments, a row height, a crossing time and scrolling rows are all there.
    bool isPrepared() const;

    // The timeline, sorted by time (comments of equal time keep their order).
    void prepareDanmakus(const QList<Danmaku>& danmakus);
    const QList<Danmaku>& danmakus() const { return m_danmakus; }
    const QList<Danmaku>& currentDanmakus() const { return m_currentDanmakus; }
    const QList<Info>& subDanmakuInfos() const { return m_subDanmakuInfos; }
    const LinesDict& linesDict() const { return m_linesDict; }
    const LinesDict& centerTopLinesDict() const { return m_centerTopLinesDict; }
    const LinesDict& centerBottomLinesDict() const { return m_centerBottomLinesDict; }
    // The half-second tick while it runs (null otherwise).
    Timer* timer() const { return m_timer.get(); }

    void start();
    void pause();
    void resume();
    void stop();
    void clear();
    // Shows one comment at once, outside the timeline.
    void sendDanmakuSource(const Danmaku& danmaku);

    // One tick.
    void getCurrentTime();
    void playDanmaku(const Danmaku& danmaku);
    // Whether the label, starting at the right edge, would come within 10 points of the comment
    // last placed in a row before that one leaves.
    bool judgeIsRunintoWithFirstDanmakuInfo(const Info& info, Label* behindLabel) const;
    // The same for a row comment with remaining seconds, the new label's left edge and the two
    // speeds (points a second).
    static bool isRunInto(double remaining, double behindX, double rowSpeed, double behindSpeed);
    // Points a second: (view width + label width) / duration.
    double getSpeedFromLabel(const Label* label) const;

    // Ticks come every this many milliseconds; the play time is read with one decimal.
    static constexpr qint64 tickMs = 500;
    // The most characters of a comment that show (a picture counts as one); a longer comment
    // shows that many and an ellipsis.
    static constexpr qsizetype maxCommentLength = 100;

private:
    void playFromRightDanmaku(const Danmaku& danmaku, Label* label);
    void addAnimationToViewWithInfo(const Info& info);
    void performAnimationWithDuration(double seconds, const Info& info);
    void playCenterDanmaku(const Danmaku& danmaku, Label* label);
    void addCenterAnimation(const Info& info, LinesDict& centerDict);
    void performCenterAnimationWithDuration(double seconds, const Info& info);
    void endCenterDanmaku(const Info& info, quint64 generation);
    LinesDict& centerDictFor(const Danmaku& danmaku);
    void dropDanmaku(const Danmaku& danmaku, Label* label);
    void moveFrame();
    double currentX(const CFDanmakuInfo& info, qint64 now) const;
    void freezeMotions();
    void removeInfo(const Info& info);

    CFDanmakuDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;

    bool m_isPlaying = false;
    bool m_isPauseing = false;
    QList<Danmaku> m_danmakus;
    QList<Danmaku> m_currentDanmakus;
    QList<Info> m_subDanmakuInfos;
    LinesDict m_linesDict;
    LinesDict m_centerTopLinesDict;
    LinesDict m_centerBottomLinesDict;
    std::unique_ptr<Timer> m_timer;
    std::unique_ptr<Timer> m_frameTimer;
    double m_duration = 0;
    double m_centerDuration = 0;
    double m_lineHeight = 0;
    double m_lineMargin = 0;
    qint64 m_maxShowLineCount = 0;
    qint64 m_maxCenterLineCount = 0;
    // The span of play time, in whole milliseconds, the last tick covered: [from, until).
    std::optional<qint64> m_shownFrom;
    std::optional<qint64> m_shownUntil;
};
