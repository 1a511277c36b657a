#pragma once

#include <QPointer>
#include <QtGlobal>

#include <memory>

class CFDanmaku;
class Label;

// A bullet comment while it is on screen: its label, the seconds it still has, and the row it
// takes. The engine also keeps here how the label moves and which scheduled end is its own.
class CFDanmakuInfo
{
public:
    // Gone once the label is removed from the engine's view.
    QPointer<Label> playLabel;
    double leftTime = 0;
    std::shared_ptr<CFDanmaku> danmaku;
    // The row, counted from 0.
    qint64 lineCount = 0;

    // A scrolling comment's motion: from fromX at startMs (clock time) to toX over durationMs.
    bool moving = false;
    double fromX = 0;
    double toX = 0;
    qint64 startMs = 0;
    qint64 durationMs = 0;
    // Grows with every end scheduled for a centred comment; only the newest end counts.
    quint64 endGeneration = 0;
};
