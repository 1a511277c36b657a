#pragma once

class CFDanmakuView;

// What the bullet-comment engine asks its host: the play time and whether it is buffering.
class CFDanmakuDelegate
{
public:
    virtual ~CFDanmakuDelegate();

    // The play time in seconds.
    virtual double danmakuViewGetPlayTime(CFDanmakuView* danmakuView) = 0;
    // While buffering the engine lets its ticks pass.
    virtual bool danmakuViewIsBuffering(CFDanmakuView* danmakuView) = 0;
};
