#pragma once

#include "FMGVideoPlayViewDelegate.h"
#include "window/ViewController.h"

#include <QRect>

class FMGVideoPlayView;

// A play page as far as the player sees it: the player inline in a column of the page, moved into
// a full-screen container and back as the detail pages do.
class PlayPage : public ViewController, public FMGVideoPlayViewDelegate
{
public:
    // The column where the player lies inline (a detail page has its player right of a column of
    // its own).
    explicit PlayPage(QRect columnFrame = QRect(0, 0, 667, 375));

    // The page's player, inline at the top of the column, shown.
    FMGVideoPlayView* addPlayer();

    void videoplayViewSwitchOrientation(bool fullScreen) override;
    void videoplayViewPlayNo(qint64) override {}

    QWidget* column = nullptr;
    FMGVideoPlayView* player = nullptr;
};
