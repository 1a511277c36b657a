#pragma once

#include <QtGlobal>

// What a screen hosting an FMGVideoPlayView hears from it.
class FMGVideoPlayViewDelegate
{
public:
    virtual ~FMGVideoPlayViewDelegate();

    // The full-screen toggle or the back button was used: true to enter full screen, false to
    // leave it. The host moves the player into its FullViewController and back.
    virtual void videoplayViewSwitchOrientation(bool fullScreen) = 0;
    // The player has moved on by itself to the episode at this index of its list.
    virtual void videoplayViewPlayNo(qint64 playNo) = 0;
};
